#include "app/static_analysis/static_analysis.h"

#include <string>

#include "app/capture/data_tables.h"
#include "app/shell/error_log.h"
#include "app/shell/panels.h"
#include "app/shell/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

// Until the comparison of the captured values is built here, a run starts the error log
// afresh and writes it, so the shell's error-log file and viewer see every run.
int run_static_analysis(int, int, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  if (std::string(adsb_file_path) == kNoFile && std::string(uat_file_path) == kNoFile) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  No files loaded!!!");
    int lines = 0;
    ui::get_num_text_box_lines(panels.REPORT, REPORT_TEXTBOX, lines);
    if (lines > 0) ui::delete_text_box_lines(panels.REPORT, REPORT_TEXTBOX, 0, -1);
    return 0;
  }
  clear_error_log_text();
  clear_adsb_data();
  clear_uat_data();
  write_error_log();
  return 0;
}

}  // namespace varnel
