/*
 * Names the copy by swapping the loaded file's extension for .rep, reads the aircraft summary
 * form, and copies through copy_data_file; on success it makes the copy the loaded file and shows
 * its name.
 */
#include "app/dynamic_analysis/report_file.h"

#include <string>

#include "app/core/aircraft_summary.h"
#include "app/core/data_file.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/record_write.h"
#include "app/core/varnel.h"
#include "app/ui/dynamic_main_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

void write_report_file() {
  const std::string source = adsb_file_path;
  if (source == kNoFile) return;
  const std::size_t dot = source.rfind('.');
  const std::size_t slash = source.rfind('/');
  // The last dot must follow the last slash: "/logs/run1.txt" gives "/logs/run1.rep", while
  // "/a.b/run1" writes nothing.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  const std::string copy = source.substr(0, dot) + ".rep";
  if (copy.size() >= kPathSize) return;

  read_aircraft_summary();
  sys::FileResult why;
  const CopyResult result = copy_data_file(source, copy, TrailerKind::Dynamic, false, &why);
  // Only a failed write shows the popup; other failures return silently.
  if (result == CopyResult::WriteFailed) report_write_outcome(WriteOutcome::WriteFailed, "File", false, why);
  if (result != CopyResult::Done) return;
  copy_text(adsb_file_path, copy);
  if (panels.DYNA_MAIN != 0) ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE, std::string(file_name_part(copy)));
}

}  // namespace varnel
