/*
 * Writes CR LF lines and reads lines with a bound on each, opens files by name only when they are
 * regular, reads whole files up to a size limit, and turns errors and refusals into message text.
 * read_line and LineReader keep the same rules for line ends and cut lines; LineReader reads
 * through its own 64 KB buffer instead of a byte at a time. open_regular underlies
 * open_regular_file and read_file, and the errno it sets feeds refusal_text and
 * open_regular_failure.
 */
#include "platform/sys/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace varnel::sys {

bool write_line(std::FILE* f, std::string_view line) {
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
  return std::fwrite(kLineEnd, 1, 2, f) == 2;
}

long read_line(std::FILE* f, char* buf, std::size_t max_chars) {
  std::size_t n = 0;
  bool any = false;
  int c;
  int prev = EOF;
  bool cut = false;
  // One lock per line instead of one per byte: long logs are read a line at a time.
  flockfile(f);
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Bytes past max_chars are consumed but dropped, so the next call starts at the following
    // line.
    if (n < max_chars)
      buf[n++] = static_cast<char>(c);
    else
      cut = true;
    prev = c;
  }
  funlockfile(f);
  // A read error discards what was gathered, even a partial line; plain end of file keeps it.
  if (c == EOF && std::ferror(f)) {
    buf[0] = '\0';
    return -2;
  }
  // A CR just before the LF belongs to the line end; a CR that only happens to be the last
  // byte kept of a longer line is data.
  if (c == '\n' && prev == '\r' && !cut && n > 0) --n;
  // With max_chars 2, "ab\r\n" keeps "ab" with the CR cut, so no byte is taken off; with max_chars
  // 3 it keeps "ab\r" and the CR is taken off, leaving "ab".
  buf[n] = '\0';
  // A line of only "\n" returns 0; any tells it apart from end of file (-1).
  if (!any) return -1;
  return static_cast<long>(n);
}

long read_line(std::FILE* f, std::string& out, std::size_t max_chars) {
  // The extra byte is for the terminator; a negative result leaves out empty.
  std::vector<char> buf(max_chars + 1);
  const long r = read_line(f, buf.data(), max_chars);
  out.assign(buf.data(), r > 0 ? static_cast<std::size_t>(r) : 0);
  return r;
}

bool LineReader::fill() {
  pos_ = 0;
  length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  // An error is recorded only when fread gave nothing and the stream reports one.
  if (length_ == 0 && std::ferror(file_)) error_ = true;
  return length_ > 0;
}

long LineReader::read(char* out, std::size_t max_chars) {
  std::size_t n = 0;
  bool any = false, cut = false, ended = false;
  char last = '\0';
  // Each pass copies up to the next LF or the buffer's end, so a line spanning several refills is
  // joined; end of file without an LF still ends the line.
  while (pos_ < length_ || fill()) {
    const char* start = buffer_ + pos_;
    const std::size_t avail = length_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    const std::size_t take = lf != nullptr ? static_cast<std::size_t>(lf - start) : avail;
    any = true;
    // max_chars - n cannot underflow, since n never exceeds max_chars.
    const std::size_t keep = std::min(take, max_chars - n);
    std::memcpy(out + n, start, keep);
    n += keep;
    if (keep < take) cut = true;
    // An LF at the buffer's start (take 0) keeps the previous buffer's last byte, so a CR split
    // from its LF by a refill is still seen.
    if (take > 0) last = start[take - 1];
    pos_ += take;
    if (lf != nullptr) {
      ++pos_;
      ended = true;
      break;
    }
  }
  if (!ended && error_) {
    out[0] = '\0';
    return -2;
  }
  // A CR just before the LF belongs to the line end; a CR that only happens to be the last
  // byte kept of a longer line is data.
  if (ended && last == '\r' && !cut && n > 0) --n;
  out[n] = '\0';
  if (!any) return -1;
  return static_cast<long>(n);
}

int open_regular(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // When fstat itself failed, st stays zeroed and the result is EINVAL.
    const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = e;
    return -1;
  }
  // Regular files never block; readers that poll need not be surprised by EAGAIN either.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* open_regular_file(const char* path) {
  const int fd = open_regular(path);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

bool read_file(const std::string& path, std::string& out, std::size_t max_bytes) {
  out.clear();
  const int fd = open_regular(path.c_str());
  if (fd < 0) return false;
  // The size the file claims is only a hint (files under /sys claim a page); the read
  // itself stops one byte past the bound.
  struct stat st{};
  // The size is used only to reserve, and only when it fits the bound.
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::size_t>(st.st_size) <= max_bytes)
    out.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  int err = 0;
  while (true) {
    const std::size_t left = max_bytes - out.size();
    // With max_bytes 100 and 100 bytes read, left is 0 and the next read asks for 1 byte: 0 means
    // the file fits, 1 means it is larger (EFBIG).
    const ssize_t got = ::read(fd, chunk, left < sizeof chunk ? left + 1 : sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (got == 0) break;
    if (static_cast<std::size_t>(got) > left) {
      err = EFBIG;
      break;
    }
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (err == 0) return true;
  // On any failure out is emptied and errno restored, since close may have changed it.
  out.clear();
  errno = err;
  return false;
}

std::string refusal_text(int error, std::size_t max_bytes) {
  switch (error) {
    case EFBIG:
      // Whole megabytes or kilobytes are named so: 65536 gives "64 KB", 1048576 gives "1 MB", 1500
      // gives "1500 bytes".
      if (max_bytes >= (1u << 20) && max_bytes % (1u << 20) == 0)
        return "it is larger than " + std::to_string(max_bytes >> 20) + " MB";
      if (max_bytes >= 1024 && max_bytes % 1024 == 0) return "it is larger than " + std::to_string(max_bytes >> 10) + " KB";
      return "it is larger than " + std::to_string(max_bytes) + " bytes";
    case EISDIR:
      return "it is a folder";
    case EINVAL:
      return "it is not a regular file";
    default:
      return std::strerror(error);
  }
}

std::string kind_refusal_text(const FileResult& result) {
  const Refusal why = result.refusal();
  // NoWrite and plain system errors give empty text; only refusals for what the file is, its link,
  // its owner or the state folder give a reason.
  return why == Refusal::Folder || why == Refusal::NotRegular || why == Refusal::Link ||
                 why == Refusal::SharedFile || why == Refusal::StateFolder
             ? result.reason()
             : std::string();
}

int FileResult::error() const {
  // Refusals map to a fixed errno; StateFolder and None give the stored number, which is 0 on
  // success.
  switch (refusal_) {
    case Refusal::Folder:
      return EISDIR;
    case Refusal::NotRegular:
      return EINVAL;
    case Refusal::NoWrite:
    case Refusal::Link:
    case Refusal::SharedFile:
      return EACCES;
    case Refusal::StateFolder:
    case Refusal::None:
      break;
  }
  return error_;
}

std::string FileResult::reason() const {
  switch (refusal_) {
    case Refusal::Folder:
      return "it is a folder";
    case Refusal::NotRegular:
      return "it is not a regular file";
    case Refusal::NoWrite:
      return std::strerror(EACCES);
    case Refusal::Link:
      return "it is reached through " + named_ + ", another user's link in a shared folder";
    case Refusal::SharedFile:
      return "it is " + named_ + ", another user's file in a shared folder";
    case Refusal::StateFolder:
      // The folder is named only when known; the why text always follows the colon.
      return "its old text cannot be kept" + (named_.empty() ? std::string() : " in " + named_) + ": " + why_;
    case Refusal::None:
      break;
  }
  return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

FileResult open_regular_failure(int error) {
  // EISDIR and EINVAL are the errnos open_regular sets for a wrong kind of file; anything else
  // stays a system error.
  return error == EISDIR   ? FileResult::refused(Refusal::Folder)
         : error == EINVAL ? FileResult::refused(Refusal::NotRegular)
                           : FileResult::failed(error);
}

}  // namespace varnel::sys
