/*
 * Runs the compliance test over the loaded ADS-B log as six steps under one shared progress
 * dialog. Step 0 finds the valid data window, and steps 1 to 5 call the pass table in order with
 * that window. The run stops at the first answer other than kPassOk or at Cancel. end_run closes
 * the dialog, clears decode_store and releases the busy state on every exit of the start callback.
 */
#include "app/dynamic_analysis/compliance_run.h"

#include <cstdio>
#include <cstring>

#include "app/core/aircraft_summary.h"
#include "app/core/busy_lock.h"
#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/pass_integrity.h"
#include "app/dynamic_analysis/pass_kinematics.h"
#include "app/dynamic_analysis/pass_missing.h"
#include "app/dynamic_analysis/pass_other.h"
#include "app/dynamic_analysis/pass_summary.h"
#include "app/dynamic_analysis/report_file.h"
#include "app/dynamic_analysis/valid_window.h"
#include "app/ui/dynamic_main_uir.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

const CompliancePass kCompliancePasses[kCompliancePassCount] = {
    {"missing elements", check_missing_elements},
    {"integrity and accuracy", check_integrity_accuracy},
    {"kinematics", check_kinematics},
    {"other checks", check_other_items},
    {"summary pages", fill_summary_pages},
};

namespace {

// Pass 0, the data window, plus the five table passes.
constexpr int kPassTotal = 6;

void end_run() {
  if (progress_state.handle != 0) ui::discard_progress_dialog(progress_state.handle);
  progress_state.handle = 0;
  // The decoded texts are the run's alone; a later run may see another file under this name.
  decode_store.clear();
  set_dynamic_ui_busy(0);
}

// Also records the answer in the global progress_cancelled, which the start callback resets.
bool stepped_and_cancelled(int percent) {
  progress_cancelled = ui::update_progress_dialog(progress_state.handle, percent) == 1;
  return progress_cancelled != 0;
}

}  // namespace

const char* run_compliance_passes(const char* loaded_path) {
  // The report copy renames the loaded file; every pass reads the one it started with.
  char path[kPathSize];
  // The local copy keeps every step on the starting name even after the report copy renames the
  // file under loaded_path.
  std::snprintf(path, sizeof path, "%s", loaded_path);
  // Pass 0's window: its end_line (line count - 200) is the passes' stop_line.
  int first_line = 0, last_line = 0, end_line = 0;
  for (int k = 0; k < kPassTotal; ++k) {
    progress_state.progress_step = k;
    // The dialog is stepped before each step runs, for example 100 * 3 / 6 = 50 percent before
    // step 3, so Cancel takes effect between passes.
    if (progress_state.handle != 0 && stepped_and_cancelled(100 * k / kPassTotal)) return nullptr;
    const char* result = kPassOk;
    if (k == 0)
      result = find_valid_data_window(path, &first_line, &last_line, &end_line);
    else if (kCompliancePasses[k - 1].run != nullptr)
      result = kCompliancePasses[k - 1].run(path, first_line, last_line, end_line);
    // The first pass that does not answer kPassOk ends the run, and its text becomes the result.
    if (std::strcmp(result, kPassOk) != 0) return result;
  }
  return kPassOk;
}

int start_compliance_test(int panel, int control, int event, void*, int, int) {
  // The reset runs before the event filter, so any callback event clears an earlier Cancel.
  progress_cancelled = 0;
  if (event != ui::kEventCommit || panel != panels.DYNAMICREP || control != DYNAMICREP_STARTBUTTON) return 0;
  set_dynamic_ui_busy(1);
  progress_state.progress_total = kPassTotal;
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
  read_aircraft_summary();
  // Discards a dialog left from an earlier run before a new one is created.
  if (progress_state.handle != 0) ui::discard_progress_dialog(progress_state.handle);
  progress_state.handle = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
  if (progress_state.handle > 0) ui::set_panel_position(progress_state.handle, 180, 345);
  begin_error_log();
  std::memset(failed_test_flags, 0, sizeof failed_test_flags);
  aircraft_summary.test_date[0] = '\0';
  aircraft_summary.test_time[0] = '\0';
  decode_store.clear();

  const char* result = run_compliance_passes(adsb_file_path);
  if (result == nullptr || std::strcmp(result, kPassOk) != 0) {
    if (result != nullptr) {
      char message[100];
      std::snprintf(message, sizeof message, "Diagnostic Message:  %s", result);
      ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, message);
    }
    // Cancel gives a nullptr result, so a fixed text stands in for it in the log note.
    error_log_not_written(result != nullptr ? result : "Cancel was pressed.");
    end_run();
    return 0;
  }
  progress_state.progress_step = kPassTotal;
  write_error_log();
  write_report_file();
  // Fills the bar to 100 percent after both files are written; a Cancel pressed now changes
  // nothing.
  stepped_and_cancelled(100);
  end_run();
  return 0;
}

}  // namespace varnel
