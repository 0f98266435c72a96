/*
 * Descriptor helpers shared by the stream transports: waits that give up when a stop flag is set,
 * complete writes to sockets or other descriptors, wake pipes that let another thread end a
 * blocking poll, and loopback listeners. listen_with_wake pairs a listener with its wake pipe, so
 * the serving thread can poll both and return when wake() writes a byte.
 */
#include "tools/sim/stream_util.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace varnel::sim::detail {

void sleep_unless(Millis delay, const std::atomic<bool>& stop) {
  auto end = std::chrono::steady_clock::now() + delay;
  while (!stop && std::chrono::steady_clock::now() < end) {
    auto left = end - std::chrono::steady_clock::now();
    // Steps of at most 5 ms bound how late a set stop is noticed; a 100 ms delay takes about
    // twenty steps.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, Millis{5}));
  }
}

bool write_fully(int fd, const std::string& bytes) {
  std::size_t n = 0;
  int stalls = 0;
  while (n < bytes.size()) {
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; a pipe or pseudo-terminal is not a
    // socket, so send fails with ENOTSOCK and a plain write takes over.
    ssize_t w = ::send(fd, bytes.data() + n, bytes.size() - n, MSG_NOSIGNAL);
    if (w < 0 && errno == ENOTSOCK) w = ::write(fd, bytes.data() + n, bytes.size() - n);
    if (w > 0) {
      n += static_cast<std::size_t>(w);
      stalls = 0;  // a slow reader is still a reader
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    // 200 stalls of a 10 ms poll give the two-second limit; any progress resets the count.
    if (w < 0 && errno == EAGAIN && ++stalls < 200) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
      continue;
    }
    return false;
  }
  return true;
}

bool make_wake_pipe(int fds[2]) { return ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0; }

void wake(const int fds[2]) {
  if (fds[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(fds[1], &c, 1);
  }
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool input_waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool room_to_write(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
}

int listen_loopback(std::uint16_t* port, const char* address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
    ::close(fd);
    return -1;
  }
  addr.sin_port = htons(*port);
  socklen_t len = sizeof addr;
  // getsockname reads back the port the kernel chose when *port was 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

int listen_with_wake(std::uint16_t* port, int wake_fds[2], const char* address) {
  int fd = listen_loopback(port, address);
  if (fd >= 0 && !make_wake_pipe(wake_fds)) close_fd(fd);
  return fd;
}

}  // namespace varnel::sim::detail
