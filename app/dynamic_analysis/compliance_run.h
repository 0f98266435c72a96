// The compliance test (the performance report) over the loaded dynamic log.
#pragma once

#include "app/dynamic_analysis/pass_frame.h"

namespace varnel {

// Passes 1 to 5 in the order the run calls them; an entry without a function is skipped.
struct CompliancePass {
  const char* name;
  PassFunction run;
};
inline constexpr int kCompliancePassCount = 5;
extern const CompliancePass kCompliancePasses[kCompliancePassCount];

// Pass 0, then passes 1 to 5 on path, stepping the progress dialog (when one is shown)
// before each. "PASS", the first other answer, or nullptr when Cancel was pressed at a
// step. Leaves the run's decoded lines in decode_store.
const char* run_compliance_passes(const char* path);

// Callback of DYNAMICREP_STARTBUTTON (commit only): pass 0, then passes 1 to 5 under the
// progress dialog "Analyzing Data" with its Cancel. The first answer other than "PASS"
// is shown on the diagnostic line and ends the run with nothing written; after six
// "PASS" answers the error log is written, then the report copy of the log. Always 0.
int start_compliance_test(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

}  // namespace varnel
