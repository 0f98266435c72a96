// Text files in the program's own formats: lines end in CR LF, text is single-byte
// (Windows-1252) and kept as bytes, and readers bound every line they take in.
#pragma once

#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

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

// Why a file was refused for what it is or for who may write it, before anything of it was
// opened for writing or changed.
enum class Refusal { None, Folder, NotRegular, NoWrite };

// What a file operation came to, with its reason carried as a value rather than in errno
// (which any later call may change): success, a refusal, or the system's error number.
class FileResult {
 public:
  FileResult() = default;  // success
  static FileResult failed(int error) { return FileResult(error != 0 ? error : EIO, Refusal::None); }
  static FileResult refused(Refusal why) { return FileResult(0, why); }
  explicit operator bool() const { return error_ == 0 && refusal_ == Refusal::None; }
  Refusal refusal() const { return refusal_; }
  // The system's error number; for a refusal the one the system would give (EISDIR, EINVAL,
  // EACCES); 0 on success.
  int error() const;
  // For a message: "it is a folder", "it is not a regular file", or the system's text
  // ("Permission denied", "No space left on device"); empty on success.
  std::string reason() const;

 private:
  FileResult(int error, Refusal why) : error_(error), refusal_(why) {}
  int error_ = 0;
  Refusal refusal_ = Refusal::None;
};

// Opens a file the program reads by name. The open does not wait (a FIFO without a writer,
// or a device, would hold it for ever) and only a regular file is taken: anything else is
// refused with errno EISDIR for a folder, else EINVAL. -1 or nullptr with errno set.
int open_regular(const char* path);
std::FILE* open_regular_file(const char* path);  // as fopen(path, "rb")
// Why open_regular failed, from the errno it set (read at once): a folder or another kind
// of file refused, else the system's error.
FileResult open_regular_failure(int error);
// Syncs a written file before it counts as saved; Sync::No leaves them out for a scratch
// copy that is made again at every use (a map's work file): after a crash it holds nothing
// that is not copied again.
enum class Sync { Yes, No };

// Opens path as std::fopen(path, mode) would, for callers that keep a file open across many
// calls (the test executive's file table) or write as data arrives (the instruments'
// dumps), where a whole-file rewrite does not fit. mode is "r", "w" or "a", each with an
// optional "+" and "b" in either order: "r" reads, "w" creates or cuts to length 0, "a"
// creates and appends, "+" adds the other direction. A mode that only reads takes a file as
// open_regular does. A mode that writes follows the rule of may_write: the path is looked at
// first (symlinks followed as rewrite_file follows them) and only a regular file this
// process may write is opened, written in place (so its owner, mode, links and attributes
// stay), or a missing one created new ("w" and "a"; never one made meanwhile by someone
// else); a folder, FIFO or device is never opened. nullptr when refused or failed, the
// reason in *result when given (and in errno); an unknown mode fails with EINVAL.
std::FILE* open_file(const std::string& path, const char* mode, FileResult* result = nullptr);
// open_file(path, "wb").
std::FILE* create_regular_file(const char* path, FileResult* result = nullptr);
// Ends the writing of a stream from open_file: flushed, synced (Sync::Yes) and closed, each
// step checked, and any write of the stream that failed before (unchecked by the caller)
// counted, so success means the bytes are in the file. The stream is closed either way.
FileResult finish_file(std::FILE* f, Sync sync = Sync::Yes);

// True when a file can be made in folder: tried with a hidden probe file that is removed at
// once (".varnel_write_" and six letters).
bool folder_accepts_files(const std::string& folder);

// The one rule for whether this process may write an existing file by name (symlinks
// followed): refused for a folder or any other file that is not regular, and for a file
// this process may not write, judged as the system judges its writes, except that root,
// whom the bits do not stop, is refused a file without any write bit. A missing file may
// be written (created). Nothing is opened. rewrite_file, create_regular_file and
// LogFile::open apply this same rule before they open anything.
FileResult may_write(const std::string& path);

// Reads a whole file of at most max_bytes (as open_regular opens it). False if it cannot be
// opened or read, or is larger (errno EFBIG): a larger file is never read further than that.
bool read_file(const std::string& path, std::string& out, std::size_t max_bytes);

// Why open_regular or read_file (with that bound) refused a file, from its errno, for a
// message: "it is larger than 64 KB", "it is a folder", "it is not a regular file" or the
// system's text.
std::string refusal_text(int error, std::size_t max_bytes);

// The reason a file was refused for what it is, for a message: "it is a folder" or "it is
// not a regular file" for a target refused for what it is; empty for anything else.
std::string kind_refusal_text(const FileResult& result);

// Replaces path with what the writer writes. A new file, or one whose place a new file can
// take whole (a folder this process may write, the old file's owner, group and mode given
// to the new one, no other hard link to it and no extended attribute on it, which a rename
// would split off or drop), is replaced atomically: the writer fills a temporary file in
// the target's folder, which is flushed, synced and renamed over the target only when every
// step succeeded, and the folder is then synced so the new name survives a power loss; on
// any failure the temporary file is removed and the target is left exactly as it was. Any
// other file this process may write (a writable file in a folder it may not write, another
// user's file it may write, a file with links or attributes) is written in place: the
// writer fills an unnamed temporary file first (a failing writer, or one that reads the
// target, leaves the file as it was), the space of the new text is reserved (a full disk
// fails here, the file untouched), the old text is kept aside, and the new text is written
// over the old from its start, synced, and only then is the file cut to its new length; a
// failure after the first byte written puts the old text back. Only a kill or a power loss
// during that copy (or a failure of the putting back itself) can leave a file that is
// neither text.
// A symlink is followed: the file it resolves to is replaced in its own folder (a dangling
// link gets its target created), so the link stays. A new file gets the mode the umask
// gives. Refused, untouched and without waiting, under the rule of may_write: an existing
// target that is not a regular file and a file this process may not write.
// Sync::No leaves out the syncs (see Sync). The result carries the reason of a failure;
// errno is set to its error() as well.
FileResult rewrite_file(const std::string& path, const std::function<bool(std::FILE*)>& writer,
                        Sync sync = Sync::Yes);
// The same for a text at hand; a file that already holds exactly that text (and that the
// writer overload would take) is left as it is, without a write.
FileResult rewrite_file(const std::string& path, std::string_view content);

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
  // create_regular_file opens it.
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

// True for the name of rewrite_file's temporary file: ".tmp" and six of [0-9a-z].
bool is_rewrite_temporary(std::string_view name);
// True for a name mkstemps gives: stem, six letters or digits, suffix.
bool is_stamped_name(std::string_view name, std::string_view stem, std::string_view suffix);
// Removes from folder the regular files of this user whose names match takes: what a
// crash between writing a temporary file and renaming it leaves. The number removed.
int remove_leftovers(const std::string& folder, const std::function<bool(std::string_view name)>& match);

namespace testing {
// Where a rewrite is made to fail while a ScopedRewriteFault lives: making the temporary
// file (as a failed open), writing it (the writer's stream writes to a full device, also
// where the file is written in place), its sync (in place: after the new text was copied
// in, so the old text is put back), or the final rename. The failures are real ones to
// every caller, root included.
enum class RewriteFault { None, Create, Write, Sync, Rename };
class ScopedRewriteFault {
 public:
  explicit ScopedRewriteFault(RewriteFault fault);
  ~ScopedRewriteFault();
  ScopedRewriteFault(const ScopedRewriteFault&) = delete;
  ScopedRewriteFault& operator=(const ScopedRewriteFault&) = delete;

 private:
  RewriteFault previous_;
};
}  // namespace testing

}  // namespace varnel::sys
