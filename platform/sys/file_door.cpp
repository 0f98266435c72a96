/*
 * Opens files as C streams from fopen-style mode text, refusing folders and anything that is not a
 * regular file. A read-only mode goes through open_regular. A writing mode is first vetted by
 * may_write, then opened non-blocking, checked with fstat, truncated only after that, and set back
 * to blocking before fdopen. On every failure errno is set from the FileResult and, when why is
 * given, the result is stored there; success stores an empty result. finish_file flushes,
 * optionally syncs and closes a stream.
 */
#include "platform/sys/file_door.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnel::sys {

namespace {

struct Mode {
  bool reads = false;
  bool writes = false;
  bool create = false;
  bool cut = false;
  bool append = false;
};

// Accepts 'r', 'w' or 'a', then at most one 'b' and one '+' in either order: "r+b" gives reads and
// writes, while "rbb" and "rx" fail.
bool parse_mode(const char* text, Mode& m) {
  if (!text) return false;
  switch (text[0]) {
    case 'r':
      m.reads = true;
      break;
    case 'w':
      m.writes = m.create = m.cut = true;
      break;
    case 'a':
      m.writes = m.create = m.append = true;
      break;
    default:
      return false;
  }
  bool binary = false, plus = false;
  for (const char* p = text + 1; *p; ++p) {
    bool& seen = *p == 'b' ? binary : plus;
    if ((*p != 'b' && *p != '+') || seen) return false;
    seen = true;
  }
  if (plus) m.reads = m.writes = true;
  return true;
}

// errno takes the result's error code, so callers that check only errno still see why it failed.
std::FILE* fail(FileResult result, FileResult* why) {
  if (why) *why = result;
  errno = result.error();
  return nullptr;
}

// errno is saved before close, which may overwrite it; the descriptor is closed so a failed fdopen
// does not leak it.
std::FILE* stream_of(int fd, const char* mode, FileResult* why) {
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int e = errno;
    ::close(fd);
    return fail(FileResult::failed(e), why);
  }
  if (why) *why = FileResult();
  return f;
}

FileResult kind_refusal(const struct stat& st) {
  return FileResult::refused(S_ISDIR(st.st_mode) ? Refusal::Folder : Refusal::NotRegular);
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode, FileResult* why) {
  Mode m;
  if (!parse_mode(mode, m)) return fail(FileResult::failed(EINVAL), why);
  if (!m.writes) {
    const int fd = open_regular(path.c_str());
    if (fd < 0) {
      const int e = errno;
      // An EINVAL from open_regular is reported as a non-regular-file refusal, not as a plain
      // failure.
      return fail(e == EISDIR ? FileResult::refused(Refusal::Folder)
                  : e == EINVAL ? FileResult::refused(Refusal::NotRegular)
                                : FileResult::failed(e),
                  why);
    }
    return stream_of(fd, mode, why);
  }
  // Looked at first: opening a device for writing already acts on it (a serial port raises
  // its modem lines to the instrument), and a FIFO would wait for a reader.
  if (const FileResult look = may_write(path); !look) return fail(look, why);
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from becoming
  // the controlling one.
  const int flags = (m.reads ? O_RDWR : O_WRONLY) | (m.create ? O_CREAT : 0) | (m.append ? O_APPEND : 0) |
                    O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    const int e = errno;
    // Swapped for a FIFO since the look: without a reader the open answers at once.
    if (e == ENXIO) return fail(FileResult::refused(Refusal::NotRegular), why);
    return fail(e == EISDIR ? FileResult::refused(Refusal::Folder) : FileResult::failed(e), why);
  }
  struct stat st{};
  FileResult opened;
  if (::fstat(fd, &st) != 0)
    opened = FileResult::failed(errno);
  else if (!S_ISREG(st.st_mode))
    opened = kind_refusal(st);
  else if (m.cut && ::ftruncate(fd, 0) != 0)  // cut only once it is known to be a file
    opened = FileResult::failed(errno);
  if (!opened) {
    ::close(fd);
    return fail(opened, why);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return stream_of(fd, mode, why);
}

// The first error wins: fsync is skipped after a failed flush, and fclose always runs, so the
// stream is released either way.
FileResult finish_file(std::FILE* f, Sync sync) {
  if (!f) return FileResult::failed(EBADF);
  int error = 0;
  if (std::fflush(f) != 0) error = errno;
  if (error == 0 && sync == Sync::Yes && ::fsync(::fileno(f)) != 0) error = errno;
  if (std::fclose(f) != 0 && error == 0) error = errno;
  return error == 0 ? FileResult() : FileResult::failed(error);
}

// Probes by creating and removing a unique file, e.g. "out" becomes "out/.varnel_write_XXXXXX" for
// mkstemp to fill.
bool folder_accepts_files(const std::string& folder) {
  std::string probe = folder;
  if (probe.empty() || probe.back() != '/') probe += '/';
  probe += ".varnel_write_XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace varnel::sys
