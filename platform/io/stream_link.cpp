/*
 * Buffered reading and direct writing over one non-blocking descriptor. read copies bytes out of
 * buf_ between head_ and tail_; only when that window is empty does it call fill. fill polls until
 * the deadline and reads one batch into the start of buf_. write first checks that the peer is
 * still there, then loops over raw_write and waits for POLLOUT whenever the descriptor would
 * block. peer_gone_ is latched by fill on end of file or hang-up, so every later read and write
 * reports kErrorConnLost at once.
 */
#include "platform/io/stream_link.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace varnel::io::detail {

namespace {
constexpr std::uint32_t kDefaultInputBuffer = 4096;
}

// One fill reads at most the buffer size, 4096 bytes, until set_input_buffer changes it.
StreamLink::StreamLink(int fd) : fd_(fd), buf_(kDefaultInputBuffer) {}

StreamLink::~StreamLink() {
  // The descriptor is owned, so destroying the link closes it.
  if (fd_ >= 0) ::close(fd_);
}

std::uint32_t StreamLink::available() const {
  int pending = 0;
  // A failed FIONREAD counts as nothing pending. For example, 10 bytes still buffered plus 30
  // pending in the kernel gives 40.
  if (ioctl(fd_, FIONREAD, &pending) != 0 || pending < 0) pending = 0;
  return static_cast<std::uint32_t>(tail_ - head_) + static_cast<std::uint32_t>(pending);
}

Status StreamLink::fill(const Deadline& deadline) {
  while (true) {
    if (peer_gone_) return kErrorConnLost;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, deadline.remaining_ms());
    if (r < 0) {
      if (errno == EINTR) continue;
      return kErrorIo;
    }
    if (r == 0) return kErrorTimeout;
    // POLLNVAL means the descriptor is not open, so reading would be pointless.
    if (p.revents & POLLNVAL) return kErrorIo;
    // read calls fill only after buf_ is fully consumed, so overwriting from index 0 loses no
    // bytes.
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n > 0) {
      head_ = 0;
      tail_ = static_cast<std::size_t>(n);
      return kSuccess;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // poll saw an event without data (a hang-up shows as POLLHUP with EOF or EIO next)
      if (p.revents & (POLLHUP | POLLERR)) {
        peer_gone_ = true;
        return kErrorConnLost;
      }
      // Without this check, a descriptor that keeps polling readable but yields nothing would spin
      // until the deadline only by chance.
      if (deadline.passed()) return kErrorTimeout;
      continue;
    }
    // End of file or an error: the peer closed, or the device went away.
    if (n == 0 || errno == EIO || errno == ECONNRESET || errno == ENXIO || errno == ENODEV) {
      peer_gone_ = true;
      return kErrorConnLost;
    }
    return kErrorIo;
  }
}

// The term character is copied and counted in *got. If fill fails partway, *got still covers every
// byte already copied. With count 0 the result is kSuccessMaxCount without touching the
// descriptor.
Status StreamLink::read(std::uint8_t* buf, std::uint32_t count, std::uint32_t* got,
                        const ReadRequest& request) {
  std::uint32_t n = 0;
  Status status = kSuccess;
  while (true) {
    while (head_ < tail_ && n < count) {
      std::uint8_t b = buf_[head_++];
      buf[n++] = b;
      if (request.stop_at_term_char && b == request.term_char) {
        *got = n;
        return kSuccessTermChar;
      }
    }
    if (n == count) {
      status = kSuccessMaxCount;
      break;
    }
    status = fill(request.deadline);
    if (status != kSuccess) break;
  }
  *got = n;
  return status;
}

bool StreamLink::peer_closed() const {
  pollfd p{fd_, POLLRDHUP, 0};
  // The zero time-out makes this a check only. POLLRDHUP reports that the peer has shut down its
  // sending side.
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

ssize_t StreamLink::raw_write(const std::uint8_t* buf, std::size_t count) {
  return ::write(fd_, buf, count);
}

// With count 0 the loop is skipped and kSuccess comes back, but only after the peer check.
Status StreamLink::write(const std::uint8_t* buf, std::uint32_t count, std::uint32_t* sent,
                         const WriteRequest& request) {
  std::uint32_t n = 0;
  // A send to a peer that has closed still succeeds once (the bytes only go to our own
  // buffer), so ask first whether the peer has gone.
  if (peer_gone_ || peer_closed()) {
    *sent = 0;
    return kErrorConnLost;
  }
  while (n < count) {
    ssize_t w = raw_write(buf + n, count - n);
    if (w > 0) {
      n += static_cast<std::uint32_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      int r = ::poll(&p, 1, request.deadline.remaining_ms());
      if (r == 0) {
        *sent = n;
        return kErrorTimeout;
      }
      // Hang-up or error only counts as a lost connection when the descriptor is not also
      // writable; otherwise the loop tries the write again.
      if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) {
        *sent = n;
        return kErrorConnLost;
      }
      continue;
    }
    *sent = n;
    // These errors mean the other end is gone. Unlike fill, this does not latch peer_gone_;
    // peer_closed catches the state on the next write.
    if (w < 0 && (errno == EPIPE || errno == ECONNRESET || errno == EIO || errno == ENXIO ||
                  errno == ENODEV)) {
      return kErrorConnLost;
    }
    return kErrorIo;
  }
  *sent = n;
  return kSuccess;
}

Status StreamLink::discard_input() {
  head_ = tail_ = 0;
  // Clears our buffer first and then asks the subclass to drop what the kernel holds.
  drop_system_input();
  return kSuccess;
}

// Writes go straight to the descriptor, so no output is held at this level.
Status StreamLink::flush_output(bool) { return kSuccess; }

Status StreamLink::set_input_buffer(std::uint32_t size) {
  // Bytes already taken in are kept; the buffer only grows to hold them.
  std::vector<std::uint8_t> next(std::max<std::size_t>(size, tail_ - head_));
  std::memcpy(next.data(), buf_.data() + head_, tail_ - head_);
  tail_ -= head_;
  head_ = 0;
  buf_.swap(next);
  return kSuccess;
}

}  // namespace varnel::io::detail
