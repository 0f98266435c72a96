// The two logs of a dynamic test (the ADS-B squitter log and the generator's NMEA log),
// written while the acquisition runs as sys::LogFile writes them: a full disk or a lost file
// shows at the piece it happened, and a log that cannot take a piece whole keeps its last
// whole line.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/textfile.h"
#include "platform/sys/log_file.h"

namespace varnel {

class DynamicLog {
 public:
  DynamicLog() = default;
  DynamicLog(const DynamicLog&) = delete;
  DynamicLog& operator=(const DynamicLog&) = delete;
  ~DynamicLog();

  // Creates (truncates) the file for reading and writing.
  bool open(const std::string& path);
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return path_; }
  // A logged squitter line (its final LF optional): scrambled, ended by CR LF; a line of
  // its own, so nothing of it is taken for the rest of a line cut before.
  bool write_line(std::string_view line);
  // Text as received (NMEA): every byte but CR and LF scrambled, line ends kept.
  bool write_scrambled(std::string_view text);
  // Plain text (the trailer), beginning a line of its own.
  bool write_plain(std::string_view text);
  // False when the file could not be closed cleanly.
  bool close();

 private:
  sys::LogFile file_;
  std::string path_;
};

enum class TempLogResult { kOpen, kBackupFailed, kOpenFailed };

// The temporary log dynamic_log/<base><extension>: an existing one is first copied to
// <base>.bak (replacing an older copy) and removed.
TempLogResult open_temp_log(DynamicLog& log, const char* base, const char* extension);

// Copies a log file to target (as sys::rewrite_file replaces it). Failed, with its reason,
// when it could not be copied (a source that cannot be read: errno as open_regular left it).
sys::FileResult copy_log_file(const std::string& source, const std::string& target);

// dynamic_log/<prefix><MM_DD_YYYY>_<HH_MM_SS><extension> of the given date and time texts
// ("MM-DD-YYYY", "HH:MM:SS"): every "-" and ":" becomes "_".
std::string dated_log_name(const char* prefix, std::string_view date, std::string_view time, const char* extension);

}  // namespace varnel
