/*
 * Keeps the findings of an analysis in one terminated text buffer, with a failure flag for each
 * row of a table of causes, and turns them into the error log file. error_log_file_text builds the
 * disk text from the buffer. It then adds a Failed Test / Parameter / Possible Causes block for
 * each flagged row of kFailedTestCauses. finish_error_log_text settles the buffer before it is
 * written, and write_error_log_file copies any non-empty existing log to the backup path before it
 * replaces the log. read_error_log_file refills the buffer from a log on disk, replacing whatever
 * an analysis left in it.
 */
#include "app/core/error_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/core/helpers.h"
#include "app/core/varnel.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

char error_log_text[kErrorLogTextSize];
int32_t failed_test_flags[kFailedTestCount];

#define VARNEL_GPS_CAUSES                                           \
  "Component and/or software compatibility with position source.\n" \
  "Improper system configuration.\n"                                \
  "Intermittent loss of GPS service."

// Row i is the text printed for failed_test_flags[i], so the two arrays are matched by index
// alone. The shared GPS causes text is pasted into ten rows through the macro, one of them with
// extra lines.
const FailedTestCause kFailedTestCauses[kFailedTestCount] = {
    {"Missing Element", "NIC", VARNEL_GPS_CAUSES},
    {"Missing Element", "NACV", VARNEL_GPS_CAUSES},
    {"Missing Element", "NACP", VARNEL_GPS_CAUSES},
    {"Missing Element", "SIL", VARNEL_GPS_CAUSES},
    {"Missing Element", "SDA", VARNEL_GPS_CAUSES},
    {"Missing Element", "Flight ID", "Flight ID not configured in avionics."},
    {"Missing Element", "Baro Alt", "Loss of data from barometric pressure altitude source."},
    {"Missing Element", "Geo Alt", "Loss of geometric altitude data from GPS."},
    {"Missing Element", "Emitter Category", "Emitter category not configured into avionics."},
    {"Integrity/Accuracy", "NIC",
     VARNEL_GPS_CAUSES "\nAltitude source is GNSS instead of Barometric.\nTransponder switch at ON instead of ALT."},
    {"Integrity/Accuracy", "NACV", VARNEL_GPS_CAUSES},
    {"Integrity/Accuracy", "NACP", VARNEL_GPS_CAUSES},
    {"Integrity/Accuracy", "SIL", VARNEL_GPS_CAUSES},
    {"Integrity/Accuracy", "SDA", VARNEL_GPS_CAUSES},
    {"Kinematics", "Position Delta", "Data loss due to host computer sleep or hibernation."},
    {"Kinematics", " ", "Component and/or software (version) compatibility."},
    {"Other Checks", "Air-on-Gnd", "Squat switch issue.\nGPS stall speed setting incorrect."},
    {"Other Checks", "Emitter Category", "Inappropriate emitter category transmitted."},
    {"Other Checks", "Mode 3/A",
     "Improper pilot input.\nIn UAT, Mode 3/A or Callsign logic transmit function disabled or input device not "
     "providing data."},
    {"Other Checks", "Flight ID", "Flight ID not properly entered."},
};

#undef VARNEL_GPS_CAUSES

namespace {

// Bounded short of the last byte, so a buffer with no terminator still yields at most
// kErrorLogTextSize - 1 characters.
std::size_t text_length() { return strnlen(error_log_text, kErrorLogTextSize - 1); }

// LF line ends as CR LF on disk.
void append_disk_text(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      out += sys::kLineEnd;
    else
      out += c;
  }
}

}  // namespace

void clear_error_log_text() { std::memset(error_log_text, 0, sizeof error_log_text); }

std::string error_log_file_text(bool with_causes) {
  std::string out;
  append_disk_text(out, std::string_view(error_log_text, text_length()));
  // with_causes sits in the loop condition, so false adds no blocks at all. Only a flag of exactly
  // 1 counts; every other value is skipped.
  for (int i = 0; with_causes && i < kFailedTestCount; ++i) {
    if (failed_test_flags[i] != 1) continue;
    const FailedTestCause& c = kFailedTestCauses[i];
    // The block is built with LF ends and converted by append_disk_text like the buffer. For
    // example, row 5 yields the lines "Failed Test:  Missing Element", "Parameter:  Flight ID" and
    // its single cause.
    std::string block = "\nFailed Test:  ";
    block += c.test;
    block += "\nParameter:  ";
    block += c.parameter;
    block += "\nPossible Causes:\n";
    block += c.causes;
    block += '\n';
    append_disk_text(out, block);
  }
  return out;
}

bool finish_error_log_text() {
  const std::size_t n = text_length();
  // Under 30 characters counts as no findings. "No errors" is copied with its terminator right
  // after the text, which always fits in the large buffer. For example, an empty buffer becomes
  // exactly "No errors" and the result is false.
  if (n < 30) {
    std::memcpy(error_log_text + n, "No errors", sizeof "No errors");
    return false;
  }
  // A longer text points the operator at the file unless it already contains "No errors" in any
  // letter case.
  return !contains_nocase(std::string_view(error_log_text, n), "No errors");
}

ErrorLogWrite write_error_log_file(const std::string& err_path, const std::string& bak_path, bool with_causes,
                                   sys::FileResult* why) {
  sys::FileResult result;
  struct stat st{};
  // Only an existing regular file with content is backed up; a missing, empty or non-regular log
  // goes straight to the write.
  if (::stat(err_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    std::string old;
    // The read limit is the stat size plus one. A failed read takes errno as its reason, and the
    // backup is rewritten only after a successful read.
    result = sys::read_file(err_path, old, static_cast<std::size_t>(st.st_size) + 1)
                 ? sys::rewrite_file(bak_path, old)
                 : sys::FileResult::failed(errno);
    // Returning here leaves err_path untouched, so the previous log survives.
    if (!result) {
      if (why) *why = result;
      return ErrorLogWrite::BackupFailed;
    }
  }
  result = sys::rewrite_file(err_path, error_log_file_text(with_causes));
  // why gets the write's result whether it succeeded or failed.
  if (why) *why = result;
  return result ? ErrorLogWrite::Written : ErrorLogWrite::WriteFailed;
}

bool read_error_log_file(const std::string& err_path) {
  std::FILE* f = sys::open_regular_file(err_path.c_str());
  if (!f) return false;
  // Cleared only after the open succeeded, so a failed open keeps the old text.
  clear_error_log_text();
  constexpr std::size_t kLineMax = 1024;
  char line[kLineMax + 1];
  std::size_t n = 0;
  long got;
  // The loop runs only while abort_flag is 0; a negative read_line result ends it.
  while (!abort_flag && (got = sys::read_line(f, line, kLineMax)) >= 0) {
    const std::size_t len = static_cast<std::size_t>(got);
    // One byte is kept back for the terminator: the line plus its line feed may bring n to at most
    // kErrorLogTextSize - 1, where the terminator then goes.
    if (n + len + 1 > kErrorLogTextSize - 1) break;  // what fits, whole lines only
    std::memcpy(error_log_text + n, line, len);
    n += len;
    error_log_text[n++] = '\n';
  }
  error_log_text[n] = '\0';
  std::fclose(f);
  return true;
}

}  // namespace varnel
