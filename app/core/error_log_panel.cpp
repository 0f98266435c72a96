/*
 * Connects the error log to the two main windows and to their shared viewer panel. Each analysis
 * calls begin_error_log, which empties the buffer and marks the mode's log path as unwritten.
 * error_log_not_written attaches a reason to that mark, and a successful write through
 * write_log_file removes it. display_error_log checks the mark: a marked path shows the in-memory
 * buffer, with the reason line when one is set, while an unmarked path is reread from disk first.
 * The single viewer lives in panels.error_log_panel; it is loaded on first use and discarded by
 * its CLOSE button or its close box.
 */
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/error_log.h"
#include "app/core/folders.h"
#include "app/core/panels.h"
#include "app/core/record_commands.h"
#include "app/core/varnel.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Both viewers carry their text box and CLOSE button under the same numbers.
static_assert(+STATERRLOG_TEXTBOX == +DYNAERRLOG_TEXTBOX && +STATERRLOG_CLOSE == +DYNAERRLOG_CLOSE);

// Compares the whole path text with kNoFile.
bool is_none(const char* path) { return std::string(path) == kNoFile; }

std::string error_log_path() { return mode_log_folder() + kErrorLogFileName; }

// The error_log.err files whose mode's last analysis began and did not write them, with
// why when the analysis ended early (empty otherwise).
std::map<std::string, std::string> unwritten_logs;

// Uses the static viewer's control number for either viewer, which the static_assert above allows.
// Any existing lines are removed before the new text is set.
void fill_viewer(const char* text) {
  const int viewer = panels.error_log_panel;
  int lines = 0;
  ui::get_num_text_box_lines(viewer, STATERRLOG_TEXTBOX, lines);
  if (lines > 0) ui::delete_text_box_lines(viewer, STATERRLOG_TEXTBOX, 0, -1);
  ui::reset_text_box(viewer, STATERRLOG_TEXTBOX, text);
}

void discard_viewer() {
  // Zero in panels.error_log_panel means no viewer is loaded, so the next button press loads a
  // fresh one.
  if (panels.error_log_panel > 0) ui::discard_panel(panels.error_log_panel);
  panels.error_log_panel = 0;
}

// Both writers: the finishing text, the file with its backup, and what the operator is told.
void write_log_file(const std::string& err_path, bool with_causes) {
  // The finishing step runs before the write so that an appended "No errors" is part of the file.
  // A write failure below sets its own diagnostic line after this one.
  if (finish_error_log_text())
    set_diagnostic_line("Diagnostic Message:  See 'error_log.err' for details of failed items.");
  sys::FileResult why;
  const ErrorLogWrite written =
      write_error_log_file(err_path, app_folder() + kErrorLogBackupName, with_causes, &why);
  // A file refused for what it is (a folder, a device, a FIFO) is named so.
  const std::string reason = sys::kind_refusal_text(why);
  // An empty reason gives no parenthesis, e.g. "Unable to write 'error_log.err'.".
  const std::string because = reason.empty() ? "" : " (" + reason + ")";
  // Only a successful write clears the unwritten mark. After a failed write the viewer keeps
  // showing the buffer rather than a file from an earlier run.
  if (written == ErrorLogWrite::Written) unwritten_logs.erase(err_path);
  switch (written) {
    case ErrorLogWrite::BackupFailed:
      set_diagnostic_line(("Diagnostic Message:  Unable to write 'error_log.bak'" + because +
                           "; the previous 'error_log.err' is kept.")
                              .c_str());
      break;
    case ErrorLogWrite::WriteFailed:
      set_diagnostic_line(("Diagnostic Message:  Unable to write 'error_log.err'" + because + ".").c_str());
      break;
    case ErrorLogWrite::Written:
      break;
  }
}

}  // namespace

void begin_error_log() {
  clear_error_log_text();
  // operator[] creates the entry when it is missing and empties any reason left by an earlier run.
  // This run therefore counts as unwritten until write_log_file succeeds.
  unwritten_logs[error_log_path()].clear();
}

void error_log_not_written(std::string_view why) { unwritten_logs[error_log_path()] = why; }

void write_error_log() {
  const bool dynamic = app_settings.app_mode == 1;
  // app_mode 1 pairs the ADS-B path with the NMEA path; any other mode pairs it with the UAT path.
  // With both at kNoFile nothing is written, and the unwritten mark stays.
  if (is_none(adsb_file_path) && is_none(dynamic ? nmea_file_path : uat_file_path)) return;
  write_log_file(error_log_path(), true);
}

void write_error_log_plain() { write_log_file(app_folder() + kErrorLogFileName, false); }

int read_error_log() {
  if (read_error_log_file(error_log_path())) return 0;
  // errno is saved before set_diagnostic_line, which could change it.
  const int error = errno;
  set_diagnostic_line("Diagnostic Message:  Unable to open 'error_log.err'.");
  return error;
}

int display_error_log(int panel, int control, int event, void*, int, int) {
  // Only commit events on a real panel are handled.
  if (event != ui::kEventCommit || panel <= 0) return 0;
  if (panel == panels.error_log_panel && control == STATERRLOG_CLOSE) {
    // This button empties the buffer only in mode 1; the close box empties it in every mode.
    if (app_settings.app_mode == 1) clear_error_log_text();
    discard_viewer();
    return 0;
  }
  const bool static_button = panel == panels.ADSB && control == ADSB_ERRLOGBTN;
  const bool dynamic_button = panel == panels.DYNA_MAIN && control == DYNA_MAIN_ERRLOGBTN;
  if (!static_button && !dynamic_button) return 0;
  if (panels.error_log_panel == 0) {
    // Loaded once: a viewer already open, from either window, is reused and refilled.
    const int viewer = static_button ? ui::load_panel(0, kVarnelUir, STATERRLOG) : ui::load_panel(0, kDynamicMainUir, DYNAERRLOG);
    // -1 reports a panel that could not be loaded.
    if (viewer <= 0) return -1;
    panels.error_log_panel = viewer;
  }
  if (dynamic_button) {
    // While the file is read, the dynamic window is marked busy with DYNAREAD showing; both are
    // undone after filling.
    set_dynamic_ui_busy(1);
    ui::display_panel(panels.DYNAREAD);
  }
  // The viewer says why it is empty, not only the main window's status line.
  const auto unwritten = unwritten_logs.find(error_log_path());
  // A marked path is not read at all, so the buffer is shown as the analysis left it.
  const int read_error = unwritten != unwritten_logs.end() ? 0 : read_error_log();
  // A failed read shows the open error in the viewer, e.g. "Unable to open '.../error_log.err': No
  // such file or directory.", while the buffer keeps its earlier text.
  if (read_error != 0)
    fill_viewer(("Unable to open '" + error_log_path() + "': " + std::strerror(read_error) + ".").c_str());
  else if (unwritten != unwritten_logs.end() && !unwritten->second.empty())
    fill_viewer(("The last analysis wrote no error log: " + unwritten->second +
                 (error_log_text[0] != '\0' ? "\n" : "") + error_log_text)
                    .c_str());
  else
    fill_viewer(error_log_text);
  if (dynamic_button) {
    ui::hide_panel(panels.DYNAREAD);
    set_dynamic_ui_busy(0);
  }
  ui::display_panel(panels.error_log_panel);
  return 0;
}

int panel_error_log(int panel, int event, void*, int, int) {
  // The check for 0 keeps a close event on panel 0 from matching when no viewer is loaded.
  if (event != ui::kEventClose || panel != panels.error_log_panel || panel == 0) return 0;
  clear_error_log_text();
  discard_viewer();
  return 0;
}

void register_error_log_callbacks() {
  ui::register_callback("display_error_log", display_error_log);
  ui::register_callback("panel_error_log", panel_error_log);
}

}  // namespace varnel
