/*
 * Keeps a log file that never ends in a torn line. open resets the byte counters. append writes
 * each piece in full and notes where its last LF ends. When a write fails, append cuts the file
 * back to that point and sets skip_rest_, so the next Continues piece drops the cut line's tail.
 * close syncs before closing.
 */
#include "platform/sys/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/write_door.h"

namespace varnel::sys {

using detail::last_error;
using detail::with_errno;

FileResult LogFile::open(const std::string& path) {
  close();
  end_ = whole_ = 0;
  skip_rest_ = false;
  return with_errno(open_for_writing(path, O_RDWR, fd_));
}

FileResult LogFile::append(std::string_view bytes, Piece piece) {
  if (fd_ < 0) return with_errno(FileResult::failed(EBADF));
  if (piece == Piece::Begins) skip_rest_ = false;
  if (skip_rest_) {
    // The rest of a line cut after a failed piece: dropped up to and including its LF.
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return {};
    bytes.remove_prefix(lf + 1);
    skip_rest_ = false;
  }
  std::size_t done = 0;
  FileResult result;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; nothing was written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero counts as EIO, so the loop cannot spin.
      result = n < 0 ? last_error() : FileResult::failed(EIO);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  end_ += static_cast<long long>(done);
  const std::size_t lf = bytes.substr(0, done).rfind('\n');
  // Say end_ was 10 and "ab\ncd" is written whole: end_ becomes 15, lf is 2, and whole_ is
  // 15-(5-2-1)=13, just past the LF.
  if (lf != std::string_view::npos) whole_ = end_ - static_cast<long long>(done - lf - 1);
  // If ftruncate or lseek fails, end_ keeps the torn length.
  if (!result) {
    if (end_ != whole_ && ::ftruncate(fd_, static_cast<off_t>(whole_)) == 0 &&
        ::lseek(fd_, static_cast<off_t>(whole_), SEEK_SET) >= 0)
      end_ = whole_;
    // Unless the piece ended a line, its last line goes on in the next piece.
    skip_rest_ = bytes.empty() || bytes.back() != '\n';
  }
  return with_errno(result);
}

FileResult LogFile::close() {
  if (fd_ < 0) return {};
  FileResult result = ::fsync(fd_) == 0 ? FileResult() : last_error();
  if (::close(fd_) != 0 && result) result = last_error();
  fd_ = -1;
  return with_errno(result);
}

}  // namespace varnel::sys
