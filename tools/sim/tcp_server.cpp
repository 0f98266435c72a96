/*
 * Serves a LineDevice on one loopback TCP connection at a time. The thread accepts a client, hands
 * each received chunk to the device and writes its responses after their delays, then accepts the
 * next client when that connection ends. conn_, guarded by conn_mutex_, lets other threads send
 * bytes, shut the connection down or query it while it is served. busy_ spans the time from taking
 * a connection or bytes until they are handled, for wait_idle.
 */
#include "tools/sim/tcp_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "tools/sim/stream_util.h"

namespace varnel::sim {

TcpServer::TcpServer(LineDevice& device, std::uint16_t port, std::string address)
    : device_(device), address_(std::move(address)) {
  port_ = port;
  listen_ = detail::listen_with_wake(&port_, wake_, address_.c_str());
  if (listen_ < 0) return;
  device_.attach(this);
  thread_ = std::thread([this] { run(); });
}

TcpServer::~TcpServer() {
  device_.detach(this);
  stop_ = true;
  detail::wake(wake_);
  if (thread_.joinable()) thread_.join();
  detail::close_fd(listen_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
}

std::string TcpServer::resource() const { return "TCPIP::" + address_ + "::" + std::to_string(port_) + "::SOCKET"; }

void TcpServer::drop_connection() {
  std::lock_guard<std::mutex> lock(conn_mutex_);
  // shutdown leaves the descriptor to the serving thread, whose recv then returns zero or fails
  // and ends the session.
  if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
}

bool TcpServer::wait_delivered(Millis timeout) {
  bool lost = false;
  const bool ended = varnel::testing::wait_until([&] {
    int unacknowledged = 0;
    std::lock_guard<std::mutex> lock(conn_mutex_);
    // SIOCOUTQ gives the bytes the peer has not yet acknowledged; no connection, or a failed
    // ioctl, ends the wait with false.
    lost = conn_ < 0 || ::ioctl(conn_, SIOCOUTQ, &unacknowledged) != 0;
    return lost || unacknowledged == 0;
  }, timeout);
  return ended && !lost;
}

bool TcpServer::wait_idle(Millis bound) {
  return varnel::testing::wait_until([&] {
    std::lock_guard<std::mutex> lock(conn_mutex_);
    // busy_ is looked at last: what is gone from the sockets was taken by the thread,
    // which was busy before it took it.
    return !detail::input_waiting(listen_) && !detail::input_waiting(conn_) && !busy_;
  }, bound, std::chrono::microseconds(200));
}

void TcpServer::send_unsolicited(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(conn_mutex_);
  if (conn_ < 0 || bytes.empty()) return;
  if (detail::write_fully(conn_, bytes)) device_.transcript().add(Transcript::Direction::Sent, bytes);
}

void TcpServer::run() {
  while (!stop_) {
    pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (stop_) return;
    if (!(p[0].revents & POLLIN)) continue;
    // busy_ is set before accept, so wait_idle never finds the listener empty while the new
    // connection is still unmarked.
    busy_ = true;
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      busy_ = false;
      continue;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    serve(fd);
    busy_ = false;
  }
}

void TcpServer::serve(int fd) {
  {
    std::lock_guard<std::mutex> lock(conn_mutex_);
    conn_ = fd;
  }
  ++connections_;
  // The device is reset and told CONNECT before any byte from the new client is read.
  device_.reset_input();
  device_.control("CONNECT");
  char buf[4096];
  bool open = true;
  while (open && !stop_) {
    // Cleared before waiting, so wait_idle sees the session as idle between chunks.
    busy_ = false;
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    if (stop_) break;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    busy_ = true;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    for (const Response& r : device_.receive(std::string_view(buf, static_cast<std::size_t>(n)))) {
      detail::sleep_unless(r.delay, stop_);
      // Responses go out through send_unsolicited, which takes conn_mutex_ and records each fully
      // written chunk in the transcript.
      send_unsolicited(r.bytes);
      if (r.disconnect) {
        open = false;
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(conn_mutex_);
    conn_ = -1;
  }
  ::close(fd);
  device_.control("DISCONNECT");
}

}  // namespace varnel::sim
