/*
 * TCP helpers for the network back ends, built on non-blocking sockets. tcp_connect resolves an
 * IPv4 host and connects; send_all and receive_exact then move a fixed number of bytes. Each waits
 * in poll() no longer than the deadline's remaining time, and a closed or reset peer becomes
 * kErrorConnLost.
 */
#include "platform/io/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace varnel::io::detail {

int tcp_connect(const std::string& host, std::uint16_t port, const Deadline& deadline,
                std::string* address, Detail* detail) {
  std::string where = host + " port " + std::to_string(port);
  // A malformed host is a naming error and never reaches the resolver.
  if (!valid_host(host)) {
    detail->status = kErrorInvRsrcName;
    detail->text = "Invalid host name.";
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0 || !found) {
    detail->status = kErrorRsrcNotFound;
    detail->text = "Host " + host + " is not known.";
    return -1;
  }
  int fd = -1;
  int err = 0;
  // Tries each resolved address in turn until one connects; err keeps the last failure for the
  // message.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      err = errno;
      // A non-blocking connect reports EINPROGRESS. POLLOUT marks completion, and SO_ERROR then
      // holds its result, 0 on success. A poll that ran out of time counts as ETIMEDOUT.
      if (err == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
          r = ::poll(&p, 1, deadline.remaining_ms());
        } while (r < 0 && errno == EINTR);
        socklen_t len = sizeof err;
        if (r == 0) err = ETIMEDOUT;
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
      if (err != 0) {
        ::close(fd);
        fd = -1;
        continue;
      }
    }
    char text[INET_ADDRSTRLEN] = {0};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    *address = text;
  }
  freeaddrinfo(found);
  if (fd < 0) {
    // Only a time-out on the last tried address gives kErrorTimeout; other failures read as not
    // found.
    detail->status = err == ETIMEDOUT ? kErrorTimeout : kErrorRsrcNotFound;
    detail->text = "No connection to " + where + ": " + std::strerror(err) + ".";
  }
  return fd;
}

Status send_all(int fd, const std::uint8_t* buf, std::size_t count, const Deadline& deadline) {
  std::size_t n = 0;
  while (n < count) {
    ssize_t w = ::send(fd, buf + n, count - n, MSG_NOSIGNAL);
    if (w > 0) {
      n += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    // A full send buffer waits for room; once the deadline has passed, poll returns 0 at once.
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, deadline.remaining_ms());
      if (r == 0) return kErrorTimeout;
      continue;
    }
    // Nothing sent, EPIPE or ECONNRESET means the peer is gone.
    return (w < 0 && errno != EPIPE && errno != ECONNRESET) ? kErrorIo : kErrorConnLost;
  }
  return kSuccess;
}

Status receive_exact(int fd, std::uint8_t* buf, std::size_t count, const Deadline& deadline,
                     std::size_t* got) {
  std::size_t n = 0;
  Status s = kSuccess;
  while (n < count) {
    ssize_t r = ::recv(fd, buf + n, count - n, MSG_DONTWAIT);
    if (r > 0) {
      n += static_cast<std::size_t>(r);
      continue;
    }
    // recv returning 0 means the peer closed before count bytes came.
    if (r == 0) {
      s = kErrorConnLost;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      s = errno == ECONNRESET ? kErrorConnLost : kErrorIo;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, deadline.remaining_ms());
    if (rc == 0) {
      s = kErrorTimeout;
      break;
    }
    if (rc < 0 && errno != EINTR) {
      s = kErrorIo;
      break;
    }
  }
  if (got) *got = n;
  return s;
}

}  // namespace varnel::io::detail
