// Text files in the program's own formats: lines end in CR LF, text is single-byte
// (Windows-1252) and kept as bytes, and readers bound every line they take in.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace varnel::sys {

inline constexpr char kLineEnd[] = "\r\n";

// Writes the line followed by CR LF. False on a write error.
bool write_line(std::FILE* f, std::string_view line);

// Reads one line into buf (which holds max_chars + 1 bytes), without its CR LF or LF.
// At most max_chars bytes are kept; the rest of a longer line is read and dropped.
// Returns the number of bytes stored, -1 at end of file with nothing read, -2 on a read error.
long read_line(std::FILE* f, char* buf, std::size_t max_chars);
// The same into a string.
long read_line(std::FILE* f, std::string& out, std::size_t max_chars);

// read_line over one buffer: for files read from start to end a line at a time (long
// logs), without a lock and a call per byte. Reads the file it is given and nothing else.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  // As read_line.
  long read(char* buf, std::size_t max_chars);

 private:
  bool fill();
  std::FILE* file_;
  std::size_t pos_ = 0;
  std::size_t length_ = 0;
  bool error_ = false;
  char buffer_[65536];
};

// Why a file was refused for what it is, for who may write it, for the link it is reached
// through, for whose it is where it sits, or, for a write in place, because the state folder
// that keeps its old text meanwhile cannot be used, before anything of it was opened for
// writing or changed.
enum class Refusal { None, Folder, NotRegular, NoWrite, Link, SharedFile, StateFolder };

// What a file operation came to, with its reason carried as a value rather than in errno
// (which any later call may change): success, a refusal, or the system's error number.
class FileResult {
 public:
  FileResult() = default;  // success
  static FileResult failed(int error) { return FileResult(error != 0 ? error : EIO, Refusal::None); }
  static FileResult refused(Refusal why) { return FileResult(0, why); }
  // A link the kernel's guard for shared folders would not follow for this process: another
  // user's link in a sticky folder that others may write. link names it.
  static FileResult refused_link(std::string link) {
    FileResult result(0, Refusal::Link);
    result.named_ = std::move(link);
    return result;
  }
  // A file the kernel's guard for shared folders would not let this process write: in a
  // sticky folder that others may write, a file of neither this process's user nor the
  // folder's owner. file names it.
  static FileResult refused_shared_file(std::string file) {
    FileResult result(0, Refusal::SharedFile);
    result.named_ = std::move(file);
    return result;
  }
  // A write in place whose old text cannot be kept: the state folder (its path, empty where
  // no home gives one) cannot be used, or the copy or record in it (its path) could not be
  // made, written or named; why says for what ("it is another user's", the system's text),
  // error is the system's number for it (EPERM, ENOENT, or what making it failed with).
  static FileResult refused_state_folder(std::string folder, std::string why, int error) {
    FileResult result(error != 0 ? error : EIO, Refusal::StateFolder);
    result.named_ = std::move(folder);
    result.why_ = std::move(why);
    return result;
  }
  explicit operator bool() const { return error_ == 0 && refusal_ == Refusal::None; }
  Refusal refusal() const { return refusal_; }
  // The system's error number; for a refusal the one the system would give (EISDIR, EINVAL,
  // EACCES; for the state folder the one it was given); 0 on success.
  int error() const;
  // For a message: "it is a folder", "it is not a regular file", for a refused link "it is
  // reached through " the link ", another user's link in a shared folder", for a refused
  // file "it is " the file ", another user's file in a shared folder", for the state folder
  // "its old text cannot be kept in " the folder ": " and why, or the system's text
  // ("Permission denied", "No space left on device"); empty on success.
  std::string reason() const;

 private:
  FileResult(int error, Refusal why) : error_(error), refusal_(why) {}
  int error_ = 0;
  Refusal refusal_ = Refusal::None;
  std::string named_;  // the link, file or folder a refusal names
  std::string why_;    // why the state folder cannot be used
};

// Opens a file the program reads by name. The open does not wait (a FIFO without a writer,
// or a device, would hold it for ever) and only a regular file is taken: anything else is
// refused with errno EISDIR for a folder, else EINVAL. -1 or nullptr with errno set.
int open_regular(const char* path);
std::FILE* open_regular_file(const char* path);  // as fopen(path, "rb")
// Why open_regular failed, from the errno it set (read at once): a folder or another kind
// of file refused, else the system's error.
FileResult open_regular_failure(int error);

// Reads a whole file of at most max_bytes (as open_regular opens it). False if it cannot be
// opened or read, or is larger (errno EFBIG): a larger file is never read further than that.
bool read_file(const std::string& path, std::string& out, std::size_t max_bytes);

// Why open_regular or read_file (with that bound) refused a file, from its errno, for a
// message: "it is larger than 64 KB", "it is a folder", "it is not a regular file" or the
// system's text.
std::string refusal_text(int error, std::size_t max_bytes);

// The reason a file was refused for what it is, for the link it is reached through, for
// whose it is in a shared folder or for a state folder that cannot keep its old text, for a
// message: "it is a folder", "it is not a regular file", or the refused link, file or state
// folder named (see FileResult::reason); empty for anything else.
std::string kind_refusal_text(const FileResult& result);

}  // namespace varnel::sys
