// The error log: finding lines of the last analysis in error_log_text, written with the
// possible causes of each failed dynamic test item to error_log.err in the mode's log
// folder; the previous file survives as error_log.bak in the program folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/textfile.h"

namespace varnel {

inline constexpr std::size_t kErrorLogTextSize = 512000;
// Terminated text of finding lines, each ended by a line feed.
extern char error_log_text[kErrorLogTextSize];

inline constexpr int kFailedTestCount = 20;
// One flag per cause row, 1 = that item failed in the last compliance test.
extern int32_t failed_test_flags[kFailedTestCount];

struct FailedTestCause {
  char test[50];
  char parameter[50];
  char causes[1024];  // lines separated by line feeds
};
extern const FailedTestCause kFailedTestCauses[kFailedTestCount];

inline constexpr char kErrorLogFileName[] = "error_log.err";
inline constexpr char kErrorLogBackupName[] = "error_log.bak";

// Empties error_log_text (every byte).
void clear_error_log_text();

// The file's text: the buffer, then (with_causes) the block of every flagged cause row;
// line ends CR LF.
std::string error_log_file_text(bool with_causes = true);

// Appends "No errors" to a buffer shorter than 30 characters. Returns true when the
// operator should be pointed at the file (30 characters or more, and no "No errors").
bool finish_error_log_text();

// Copies a non-empty err_path to bak_path, then replaces err_path with the file text;
// both atomically. When the backup cannot be written the old log is kept as it is, so
// that no analysis leaves the operator without the previous log. why (when given) gets the
// failed step's result: its reason.
enum class ErrorLogWrite { Written, BackupFailed, WriteFailed };
ErrorLogWrite write_error_log_file(const std::string& err_path, const std::string& bak_path,
                                   bool with_causes = true, sys::FileResult* why = nullptr);

// Fills error_log_text from the file (lines of at most 1,024 characters, the rest of a
// longer line dropped, as much as the buffer holds; stops early on abort_flag). False,
// with the buffer unchanged, when the file cannot be opened.
bool read_error_log_file(const std::string& err_path);

// At the start of every analysis (a static analysis, a compliance test): empties
// error_log_text. Until this analysis writes the mode's error_log.err (a compliance test
// that ends with a message, or Cancel, writes none), that file holds an earlier
// analysis's findings, and the viewer shows what this analysis left in error_log_text
// instead: never an earlier run's "No errors" after a run that judged nothing.
void begin_error_log();
// An analysis that ends early (a compliance test that ends with a message, or is cancelled)
// writes no error log: the viewer then opens with one line that says so and why (the
// message, or the cancel), above what the analysis left in error_log_text.
void error_log_not_written(std::string_view why);
// At the end of every analysis: writes the mode's error_log.err (nothing when no data file
// of the mode is loaded) and points the operator at it when it lists failed items. A log
// or backup that cannot be written is said on the diagnostic line.
void write_error_log();
// The older writer, which nothing calls: the buffer alone (no cause blocks) to
// error_log.err in the program folder, whatever is loaded; otherwise as write_error_log.
void write_error_log_plain();
// Fills error_log_text from the mode's error_log.err; a file that cannot be opened is
// reported on the diagnostic line and the buffer keeps its text. Returns 0, or the errno of
// the failed open.
int read_error_log();
// The error-log buttons of both main windows and the viewers' CLOSE buttons: the mode's
// error_log.err, or, when the mode's last analysis did not write it, error_log_text.
int display_error_log(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
// Panel callback of both viewers: the close box.
int panel_error_log(int panel, int event, void* callback_data, int event_data1, int event_data2);

void register_error_log_callbacks();

}  // namespace varnel
