/*
 * Relays each accepted loopback connection to a new connection on the target port, all on one
 * thread that polls the listener, the wake pipe and both ends of every pair. Bytes from a client
 * always pass through. stall() arms a byte budget under mutex_. The thread takes each counted read
 * off that budget, and when it reaches zero it sets held_. Target ends then stay out of the poll
 * until release() clears held_ and wakes the thread.
 */
#include "tools/sim/tcp_relay.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/sim/stream_util.h"

namespace varnel::sim {

namespace {

int connect_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int on = 1;
  // TCP_NODELAY sends small replies at once, so the relay adds no Nagle delay to a test's timing.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

TcpRelay::TcpRelay(std::uint16_t target_port) : target_port_(target_port) {
  listen_ = detail::listen_with_wake(&port_, wake_);
  if (listen_ < 0) return;
  thread_ = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
  stop_ = true;
  detail::wake(wake_);
  if (thread_.joinable()) thread_.join();
  detail::close_fd(listen_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
}

void TcpRelay::stall(std::size_t after) {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_ = true;
  // A new generation makes a read that was sized under an earlier stall leave the new budget
  // untouched.
  ++generation_;
  stall_after_ = after;
}

void TcpRelay::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    held_ = false;
  }
  // The wake is needed because the thread may be waiting in a poll that watches no target end, and
  // target data alone would never end that poll.
  detail::wake(wake_);
}

void TcpRelay::run() {
  struct Pair {
    int client;
    int target;
  };
  std::vector<Pair> pairs;
  std::vector<char> buf(65536);
  while (!stop_) {
    bool held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held = held_;
    }
    std::vector<pollfd> p{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const Pair& pair : pairs) {
      p.push_back({pair.client, POLLIN, 0});
      // While held, a target end asks for no events and the loop below skips it, so its data waits
      // in the kernel.
      p.push_back({pair.target, static_cast<short>(held ? 0 : POLLIN), 0});
    }
    if (::poll(p.data(), p.size(), -1) < 0 && errno != EINTR) break;
    if (stop_) break;
    if (p[1].revents & POLLIN) {
      // Drains every wake byte; the pipe is non-blocking, so the read stops when it is empty.
      while (::read(wake_[0], buf.data(), buf.size()) > 0) {
      }
    }
    std::vector<bool> dead(pairs.size(), false);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const pollfd& from_client = p[2 + 2 * i];
      const pollfd& from_target = p[3 + 2 * i];
      if (from_client.revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::recv(pairs[i].client, buf.data(), buf.size(), 0);
        if (n <= 0 || !detail::write_fully(pairs[i].target, std::string(buf.data(), static_cast<std::size_t>(n)))) {
          dead[i] = true;
          continue;
        }
      }
      if (held || !(from_target.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      std::size_t want = buf.size();
      // Bytes count towards a stall only when it was asked for before they were taken.
      unsigned counted = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (armed_) {
          // Reading no more than the remaining budget puts the stall exactly at the byte asked
          // for: after stall(10), with 4096 bytes waiting, 10 pass and the rest are held.
          want = std::min(want, stall_after_);
          counted = generation_;
        }
        if (armed_ && want == 0) {
          armed_ = false;
          held_ = held = true;
          continue;
        }
      }
      ssize_t n = ::recv(pairs[i].target, buf.data(), want, 0);
      if (n <= 0 || !detail::write_fully(pairs[i].client, std::string(buf.data(), static_cast<std::size_t>(n)))) {
        dead[i] = true;
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (armed_ && counted == generation_) {
        stall_after_ -= static_cast<std::size_t>(n);
        if (stall_after_ == 0) {
          armed_ = false;
          held_ = held = true;
        }
      }
    }
    // Erasing from the back keeps the indices of pairs not yet visited valid.
    for (std::size_t i = pairs.size(); i-- > 0;) {
      if (!dead[i]) continue;
      ::close(pairs[i].client);
      ::close(pairs[i].target);
      pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A new pair joins the poll set on the next pass.
    if (p[0].revents & POLLIN) {
      int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      int target = connect_loopback(target_port_);
      if (target < 0) {
        ::close(client);
        continue;
      }
      int on = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      pairs.push_back({client, target});
    }
  }
  for (const Pair& pair : pairs) {
    ::close(pair.client);
    ::close(pair.target);
  }
}

}  // namespace varnel::sim
