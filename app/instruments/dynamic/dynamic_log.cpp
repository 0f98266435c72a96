/*
 * DynamicLog wraps one sys::LogFile and keeps its path. Squitter lines are scrambled and ended
 * with CR LF, NMEA text is scrambled as received, and the trailer is written plain. open_temp_log
 * backs up and removes an older temporary log before opening a new one. copy_log_file streams one
 * file into another through sys::rewrite_file, and dated_log_name builds a log's final name.
 */
#include "app/instruments/dynamic/dynamic_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/core/data_file.h"
#include "app/core/folders.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/sys/log_file.h"

namespace varnel {

DynamicLog::~DynamicLog() { close(); }

bool DynamicLog::open(const std::string& path) {
  // path_ is set even when the open fails.
  path_ = path;
  return static_cast<bool>(file_.open(path));
}

bool DynamicLog::write_line(std::string_view line) {
  // Only one final LF is dropped, so the CR LF added below is the line's single ending.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::string out(line);
  scramble_data_text(out);
  out += "\r\n";
  return static_cast<bool>(file_.append(out, sys::LogFile::Piece::Begins));
}

bool DynamicLog::write_scrambled(std::string_view text) {
  std::string out(text);
  scramble_data_text(out);
  return static_cast<bool>(file_.append(out));
}

bool DynamicLog::write_plain(std::string_view text) {
  return static_cast<bool>(file_.append(text, sys::LogFile::Piece::Begins));
}

bool DynamicLog::close() { return static_cast<bool>(file_.close()); }

sys::FileResult copy_log_file(const std::string& source, const std::string& target) {
  std::FILE* in = sys::open_regular_file(source.c_str());
  if (!in) return sys::FileResult::failed(errno);
  const sys::FileResult ok = sys::rewrite_file(target, [in](std::FILE* out) {
    char buffer[65536];
    for (;;) {
      const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
      if (n > 0 && std::fwrite(buffer, 1, n, out) != n) return false;
      // A short read ends the copy. The copy succeeds only when that short read was end of file
      // and not a read error.
      if (n < sizeof buffer) return std::ferror(in) == 0;
    }
  });
  // The source is closed whatever rewrite_file returned.
  std::fclose(in);
  return ok;
}

TempLogResult open_temp_log(DynamicLog& log, const char* base, const char* extension) {
  const std::string folder = dynamic_log_folder();
  const std::string path = folder + base + extension;
  std::error_code ec;
  // An error while checking existence counts as no file, so no backup is made.
  if (std::filesystem::exists(path, ec)) {
    // When the backup fails, the old log is neither removed nor opened.
    if (!copy_log_file(path, folder + base + ".bak")) return TempLogResult::kBackupFailed;
    sys::remove_file(path);
  }
  return log.open(path) ? TempLogResult::kOpen : TempLogResult::kOpenFailed;
}

std::string dated_log_name(const char* prefix, std::string_view date, std::string_view time, const char* extension) {
  std::string d(date), t(time);
  std::replace(d.begin(), d.end(), '-', '_');
  std::replace(t.begin(), t.end(), ':', '_');
  return dynamic_log_folder() + prefix + d + "_" + t + extension;
}

}  // namespace varnel
