// Raw TCP sockets.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/io/net.h"
#include "platform/io/stream_link.h"

namespace varnel::io::detail {

namespace {

// TCP-socket stream link: reading, writing and input buffering come from StreamLink on the socket
// descriptor. This class adds the TCP on/off options, a read-only port, and two text attributes.
// Those are the host as named and the address text that tcp_connect reported when the link opened.
class SocketLink final : public StreamLink {
 public:
  SocketLink(int fd, const ResourceName& name, std::string address)
      : StreamLink(fd), host_(name.host), port_(name.port), address_(std::move(address)) {}

  // Only no-delay and keep-alive can be set, each at its own option level. Values above 1 are
  // rejected before any system call, so only 0 or 1 reach setsockopt. A refused setsockopt is
  // reported as an unsupported value, not as an I/O error.
  Status set_attribute(Attr attr, AttrValue v) override {
    int option;
    int level = IPPROTO_TCP;
    switch (attr) {
      case kAttrTcpipNoDelay: option = TCP_NODELAY; break;
      case kAttrTcpipKeepAlive: option = SO_KEEPALIVE; level = SOL_SOCKET; break;
      case kAttrTcpipPort: return kErrorAttrReadOnly;
      default: return kErrorNsupAttr;
    }
    if (v > 1) return kErrorNsupAttrState;
    int on = static_cast<int>(v);
    if (setsockopt(fd(), level, option, &on, sizeof on) != 0) return kErrorNsupAttrState;
    return kSuccess;
  }

  Status get_attribute(Attr attr, AttrValue* v) override {
    int option;
    int level = IPPROTO_TCP;
    switch (attr) {
      case kAttrTcpipNoDelay: option = TCP_NODELAY; break;
      case kAttrTcpipKeepAlive: option = SO_KEEPALIVE; level = SOL_SOCKET; break;
      // The port comes from the resource name stored at construction; no system call is made for
      // it.
      case kAttrTcpipPort: *v = port_; return kSuccess;
      default: return kErrorNsupAttr;
    }
    int on = 0;
    socklen_t len = sizeof on;
    if (getsockopt(fd(), level, option, &on, &len) != 0) return kErrorIo;
    *v = on ? 1 : 0;
    return kSuccess;
  }

  Status get_text_attribute(Attr attr, std::string* text) override {
    if (attr == kAttrTcpipHostname) *text = host_;
    else if (attr == kAttrTcpipAddr) *text = address_;
    else return kErrorNsupAttr;
    return kSuccess;
  }

 protected:
  void drop_system_input() override {
    // Whatever already arrived; bounded so a peer that floods cannot hold us here.
    std::uint8_t scrap[4096];
    // At most 256 non-blocking reads of 4096 bytes each, so at most 1 MiB is discarded per call.
    // The loop stops at the first read that finds nothing, fails or sees end of file.
    for (int i = 0; i < 256; ++i) {
      ssize_t n = ::recv(fd(), scrap, sizeof scrap, MSG_DONTWAIT);
      if (n <= 0) break;
    }
  }

  ssize_t raw_write(const std::uint8_t* buf, std::size_t count) override {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    // StreamLink::write then maps EPIPE to kErrorConnLost.
    return ::send(fd(), buf, count, MSG_NOSIGNAL);
  }

 private:
  std::string host_;
  std::uint16_t port_;
  std::string address_;
};

}  // namespace

std::unique_ptr<Link> open_socket(const ResourceName& name, const Deadline& deadline, Detail* detail) {
  std::string address;
  int fd = tcp_connect(name.host, name.port, deadline, &address, detail);
  // On failure only nullptr comes back; any explanation is whatever tcp_connect wrote into detail.
  if (fd < 0) return nullptr;
  int on = 1;
  // No-delay is on from the start, so small commands go out at once. A failure here is ignored and
  // leaves the socket usable.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return std::make_unique<SocketLink>(fd, name, address);
}

}  // namespace varnel::io::detail
