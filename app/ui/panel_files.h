// The program's eight panel files.
#pragma once

#include "app/ui/data_uir.h"
#include "app/ui/dynamic_instrument_uir.h"
#include "app/ui/dynamic_latency_uir.h"
#include "app/ui/dynamic_main_uir.h"
#include "app/ui/dynamic_report_uir.h"
#include "app/ui/instrument_uir.h"
#include "app/ui/report_uir.h"
#include "app/ui/varnel_uir.h"

namespace varnel {

// Makes all eight loadable by file name; 0, or the toolkit's status of the first that is
// refused.
int register_panel_files();

}  // namespace varnel
