// A log file written while something runs, through the one write door.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// A log written while something runs: each piece is appended in unbuffered writes, so a
// full disk or a lost file shows at the piece it happened. A piece that cannot be written
// whole cuts the file back to the end of its last whole line (its last LF), so no log ends
// in a torn line. The rest of the cut line comes with the next piece of the same stream:
// its bytes up to and including its next LF are dropped, so no line shows its tail alone.
// Every result carries its reason (and sets errno as well).
class LogFile {
 public:
  // How a piece stands to the one before it: more of the same stream, cut anywhere (text
  // as read from a link), or a text of its own that begins a line (a trailer).
  enum class Piece { Continues, Begins };

  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() { close(); }

  // Creates the file, or cuts an existing one to length 0, for reading and writing, as
  // open_file's "w+" opens it (under the rule of may_write, links followed as it follows
  // them). A log is written in place as it runs, not replaced when it ends, so what it
  // holds at a crash is on disk.
  FileResult open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  FileResult append(std::string_view bytes, Piece piece = Piece::Continues);
  // Synced and closed; a failure means the log's end may not be on disk.
  FileResult close();

 private:
  int fd_ = -1;
  long long end_ = 0;    // bytes in the file
  long long whole_ = 0;  // where its last whole line ends
  bool skip_rest_ = false;  // a cut line's rest is still to come
};

}  // namespace varnel::sys
