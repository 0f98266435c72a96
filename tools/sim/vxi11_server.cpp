#include "tools/sim/vxi11_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/io/rpc.h"
#include "platform/io/testing.h"
#include "tools/sim/stream_util.h"

namespace varnel::sim {

namespace {

using io::detail::Deadline;
namespace rpc = io::rpc;

constexpr std::uint32_t kMaxReadWaitMs = 60000;

int listen_loopback(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

// The error word alone, the reply of most core procedures.
void error_only(rpc::XdrWriter& w, std::int32_t error) { w.i32(error); }

}  // namespace

Vxi11Server::Vxi11Server(LineDevice& device) : Vxi11Server(device, Options{}) {}

Vxi11Server::Vxi11Server(LineDevice& device, Options options) : device_(device), options_(std::move(options)) {
  mapper_listen_ = listen_loopback(&mapper_port_);
  core_listen_ = listen_loopback(&core_port_);
  if (!ok() || !detail::make_wake_pipe(wake_)) {
    detail::close_fd(mapper_listen_);
    detail::close_fd(core_listen_);
    return;
  }
  if (options_.serve_this_process) {
    previous_mapper_port_ = io::testing::portmapper_port();
    io::testing::set_portmapper_port(mapper_port_);
  }
  device_.attach(this);
  mapper_thread_ = std::thread([this] { accept_loop(mapper_listen_, true); });
  core_thread_ = std::thread([this] { accept_loop(core_listen_, false); });
}

Vxi11Server::~Vxi11Server() {
  device_.detach(this);
  stop_ = true;
  detail::wake(wake_);
  drop_connections();
  if (mapper_thread_.joinable()) mapper_thread_.join();
  if (core_thread_.joinable()) core_thread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  if (options_.serve_this_process && ok()) io::testing::set_portmapper_port(previous_mapper_port_);
  detail::close_fd(mapper_listen_);
  detail::close_fd(core_listen_);
  detail::close_fd(intr_fd_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
}

std::string Vxi11Server::resource() const { return "TCPIP::127.0.0.1::" + options_.device_name + "::INSTR"; }

void Vxi11Server::drop_connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  drop_requested_ = true;
  output_changed_.notify_all();
}

void Vxi11Server::send_unsolicited(const std::string& bytes) {
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  output_.push_back(Message{std::chrono::steady_clock::now(), bytes, false});
  output_changed_.notify_all();
}

void Vxi11Server::service_request() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!srq_enabled_ || intr_port_ == 0) return;
  if (intr_fd_ < 0) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(intr_addr_);
    addr.sin_port = htons(intr_port_);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    intr_fd_ = fd;
  }
  rpc::XdrWriter w;
  static std::uint32_t xid = 0x53510000;
  rpc::begin_call(w, ++xid, intr_prog_, intr_vers_, rpc::kDeviceIntrSrq);
  w.opaque(srq_handle_.data(), srq_handle_.size());
  if (rpc::send_record(intr_fd_, w.bytes(), Deadline::in_ms(1000)) < 0) detail::close_fd(intr_fd_);
  // Replies on this channel are not waited for; drop whatever came back.
  char scrap[256];
  if (intr_fd_ >= 0) {
    while (::recv(intr_fd_, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
    }
  }
}

void Vxi11Server::accept_loop(int listen_fd, bool mapper) {
  while (!stop_) {
    pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (stop_) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd, mapper] { serve(fd, mapper); });
  }
}

void Vxi11Server::serve(int fd, bool mapper) {
  while (!stop_) {
    std::vector<std::uint8_t> call;
    if (rpc::receive_record(fd, &call, Deadline::never()) < 0) break;
    if (!handle_call(fd, call, mapper)) break;
  }
  bool had_link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
    had_link = !mapper;
  }
  ::close(fd);
  if (had_link && !stop_) device_.control("DISCONNECT");
}

void Vxi11Server::queue_responses(const std::vector<Response>& responses) {
  // mutex_ held by the caller
  auto now = std::chrono::steady_clock::now();
  for (const Response& r : responses) {
    if (r.bytes.empty() && !r.disconnect) continue;
    output_.push_back(Message{now + r.delay, r.bytes, r.disconnect});
  }
  output_changed_.notify_all();
}

bool Vxi11Server::handle_call(int fd, const std::vector<std::uint8_t>& message, bool mapper) {
  rpc::XdrReader r(message);
  rpc::CallHeader call;
  if (!rpc::read_call(r, &call)) return false;
  rpc::XdrWriter w;
  auto send = [&](std::uint32_t accept_stat, const rpc::XdrWriter* results) {
    rpc::XdrWriter out;
    rpc::begin_reply(out, call.xid, accept_stat);
    std::vector<std::uint8_t> bytes = out.bytes();
    if (results) bytes.insert(bytes.end(), results->bytes().begin(), results->bytes().end());
    return rpc::send_record(fd, bytes, Deadline::in_ms(2000)) >= 0;
  };

  std::uint32_t want_program = mapper ? rpc::kPortmapProgram : rpc::kCoreProgram;
  std::uint32_t want_version = mapper ? rpc::kPortmapVersion : rpc::kCoreVersion;
  if (call.program != want_program) return send(1, nullptr);
  if (call.version != want_version) return send(2, nullptr);
  if (call.procedure == 0) return send(0, &w);  // NULL procedure

  if (mapper) {
    if (call.procedure != rpc::kPortmapGetPort) return send(3, nullptr);
    std::uint32_t program = r.u32(), version = r.u32(), protocol = r.u32();
    r.u32();
    if (!r.ok()) return send(4, nullptr);
    bool ours = program == rpc::kCoreProgram && version == rpc::kCoreVersion && protocol == rpc::kProtocolTcp;
    w.u32(ours ? core_port_ : 0);
    return send(0, &w);
  }

  switch (call.procedure) {
    case rpc::kCreateLink: {
      r.i32();  // client id
      r.u32();  // lock device
      r.u32();  // lock time-out
      std::string name;
      if (!r.opaque(&name, 256)) return send(4, nullptr);
      std::string a = name, b = options_.device_name;
      for (auto* s : {&a, &b}) {
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      std::int32_t lid = 0;
      std::int32_t error = rpc::kErrNone;
      if (a != b) {
        error = rpc::kErrNotAccessible;
      } else {
        std::lock_guard<std::mutex> lock(mutex_);
        lid = next_link_++;
        ++links_;
        drop_requested_ = false;
      }
      if (error == rpc::kErrNone) {
        device_.reset_input();
        device_.control("CONNECT");
      }
      w.i32(error);
      w.i32(lid);
      w.u32(0);  // no abort channel
      w.u32(options_.max_receive_size);
      return send(0, &w);
    }
    case rpc::kDeviceWrite: {
      r.i32();  // link
      r.u32();  // io time-out
      r.u32();  // lock time-out
      r.u32();  // flags
      std::string data;
      if (!r.opaque(&data, rpc::kMaxRecord)) return send(4, nullptr);
      std::vector<Response> responses = device_.receive(data);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_responses(responses);
      }
      w.i32(rpc::kErrNone);
      w.u32(static_cast<std::uint32_t>(data.size()));
      return send(0, &w);
    }
    case rpc::kDeviceRead: {
      r.i32();
      std::uint32_t request = r.u32();
      std::uint32_t io_timeout = r.u32();
      r.u32();
      std::uint32_t flags = r.u32();
      std::uint32_t term = r.u32();
      if (!r.ok()) return send(4, nullptr);
      std::unique_lock<std::mutex> lock(mutex_);
      auto until = std::chrono::steady_clock::now() + Millis{std::min(io_timeout, kMaxReadWaitMs)};
      while (!stop_ && !drop_requested_) {
        auto now = std::chrono::steady_clock::now();
        if (!output_.empty() && output_.front().ready <= now) break;
        if (now >= until) break;
        auto wake_at = until;
        if (!output_.empty()) wake_at = std::min(wake_at, output_.front().ready);
        output_changed_.wait_until(lock, wake_at);
      }
      if (stop_ || drop_requested_) return false;
      if (output_.empty() || output_.front().ready > std::chrono::steady_clock::now()) {
        lock.unlock();
        w.i32(rpc::kErrIoTimeout);
        w.u32(0);
        w.opaque("", 0);
        return send(0, &w);
      }
      Message& m = output_.front();
      if (m.bytes.empty() && m.disconnect) {  // a disconnect without bytes
        output_.pop_front();
        return false;
      }
      std::size_t n = std::min<std::size_t>(request, m.bytes.size());
      std::uint32_t reason = 0;
      if (flags & rpc::kFlagTermCharSet) {
        std::size_t at = m.bytes.find(static_cast<char>(term & 0xFF));
        if (at != std::string::npos && at < n) {
          n = at + 1;
          reason |= rpc::kReasonTermChar;
        }
      }
      std::string data = m.bytes.substr(0, n);
      m.bytes.erase(0, n);
      bool close_after = false;
      if (m.bytes.empty()) {
        reason |= rpc::kReasonEnd;
        close_after = m.disconnect;
        output_.pop_front();
      } else if (n == request) {
        reason |= rpc::kReasonRequestCount;
      }
      lock.unlock();
      device_.transcript().add(Transcript::Direction::Sent, data);
      w.i32(rpc::kErrNone);
      w.u32(reason);
      w.opaque(data.data(), data.size());
      return send(0, &w) && !close_after;
    }
    case rpc::kDeviceReadStb:
      w.i32(rpc::kErrNone);
      w.u32(device_.control("READSTB"));
      return send(0, &w);
    case rpc::kDeviceTrigger:
      device_.control("TRIGGER");
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceClear: {
      device_.control("CLEAR");
      std::lock_guard<std::mutex> lock(mutex_);
      output_.clear();
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    }
    case rpc::kDeviceRemote:
    case rpc::kDeviceLocal:
      device_.control(call.procedure == rpc::kDeviceRemote ? "REMOTE" : "LOCAL");
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceLock:
    case rpc::kDeviceUnlock:
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceEnableSrq: {
      r.i32();
      std::uint32_t enable = r.u32();
      std::string handle;
      if (!r.opaque(&handle, 40)) return send(4, nullptr);
      std::lock_guard<std::mutex> lock(mutex_);
      srq_enabled_ = enable != 0;
      srq_handle_ = handle;
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    }
    case rpc::kCreateIntrChan: {
      std::uint32_t addr = r.u32(), port = r.u32(), prog = r.u32(), vers = r.u32(), family = r.u32();
      if (!r.ok()) return send(4, nullptr);
      std::lock_guard<std::mutex> lock(mutex_);
      std::int32_t error = rpc::kErrNone;
      if (family != 0 || port == 0 || port > 65535) {
        error = rpc::kErrNotSupported;
      } else {
        detail::close_fd(intr_fd_);
        intr_addr_ = addr;
        intr_port_ = static_cast<std::uint16_t>(port);
        intr_prog_ = prog;
        intr_vers_ = vers;
      }
      error_only(w, error);
      return send(0, &w);
    }
    case rpc::kDestroyIntrChan: {
      std::lock_guard<std::mutex> lock(mutex_);
      detail::close_fd(intr_fd_);
      std::int32_t error = intr_port_ ? rpc::kErrNone : rpc::kErrNoChannel;
      intr_port_ = 0;
      error_only(w, error);
      return send(0, &w);
    }
    case rpc::kDestroyLink:
      error_only(w, rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceDoCmd:
      error_only(w, rpc::kErrNotSupported);
      return send(0, &w);
    default:
      return send(3, nullptr);
  }
}

}  // namespace varnel::sim
