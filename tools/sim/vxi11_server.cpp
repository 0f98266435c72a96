/*
 * Runs a simulated VXI-11 instrument on loopback. One listening socket answers port mapper GETPORT
 * calls and the other carries the core channel. Each has an accept thread that starts one worker
 * thread per connection. A worker reads RPC records and decodes each in handle_call, which answers
 * through core_, the shared Vxi11Device; a false result closes the connection. Shutdown sets
 * stop_, stops core_, writes the wake pipe and shuts down open sockets, so accept loops, waiting
 * device reads and blocked record reads all return before any thread is joined. raise_interrupt
 * keeps one outgoing TCP connection per interrupt channel generation.
 */
#include "tools/sim/vxi11_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/io/rpc.h"
#include "platform/io/testing.h"
#include "tools/sim/stream_util.h"

namespace varnel::sim {

namespace {

using io::detail::Deadline;
namespace rpc = io::rpc;

}  // namespace

Vxi11Server::Vxi11Server(LineDevice& device) : Vxi11Server(device, Options{}) {}

Vxi11Server::Vxi11Server(LineDevice& device, Options options)
    : options_(std::move(options)),
      core_(device, options_, [this](const Vxi11Device::InterruptChannel& c, const std::string& h) {
        raise_interrupt(c, h);
      }) {
  mapper_listen_ = detail::listen_loopback(&mapper_port_);
  core_listen_ = detail::listen_loopback(&core_port_);
  // On failure both listeners are closed and no thread starts, so the destructor has nothing to
  // join.
  if (!ok() || !detail::make_wake_pipe(wake_)) {
    detail::close_fd(mapper_listen_);
    detail::close_fd(core_listen_);
    return;
  }
  if (options_.serve_this_process) {
    // Saved so the destructor can restore it; that restore is guarded by ok(), as this set is.
    previous_mapper_port_ = io::testing::portmapper_port();
    io::testing::set_portmapper_port(mapper_port_);
  }
  mapper_thread_ = std::thread([this] { accept_loop(mapper_listen_, true); });
  core_thread_ = std::thread([this] { accept_loop(core_listen_, false); });
}

Vxi11Server::~Vxi11Server() {
  // stop_ is set before waking, so accept loops and workers see it; core_.stop ends reads blocked
  // in the device.
  stop_ = true;
  core_.stop();
  detail::wake(wake_);
  drop_connections();
  if (mapper_thread_.joinable()) mapper_thread_.join();
  if (core_thread_.joinable()) core_thread_.join();
  // Accept threads are already joined, so no new worker appears after the swap. Workers are joined
  // without mutex_ held because each worker takes mutex_ as its last step; joining under the lock
  // would deadlock.
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.thread.join();
  if (options_.serve_this_process && ok()) io::testing::set_portmapper_port(previous_mapper_port_);
  detail::close_fd(mapper_listen_);
  detail::close_fd(core_listen_);
  detail::close_fd(intr_fd_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
}

std::string Vxi11Server::resource() const { return "TCPIP::127.0.0.1::" + options_.device_name + "::INSTR"; }

void Vxi11Server::drop_connections() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // shutdown, not close: the worker still owns the descriptor and closes it itself, while
    // shutdown makes its blocked receive fail.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  core_.drop_connections();
}

std::size_t Vxi11Server::connection_threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workers_.size();
}

void Vxi11Server::join_finished() {
  // Runs under mutex_. done is set under the same mutex as a worker's last step, so joining a done
  // thread waits only for its return. std::list keeps the remaining Workers' addresses valid for
  // their self pointers.
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
}

void Vxi11Server::raise_interrupt(const Vxi11Device::InterruptChannel& channel, const std::string& handle) {
  std::lock_guard<std::mutex> lock(intr_mutex_);
  // A new generation closes the old connection, so the next request connects to the channel's
  // current address.
  if (intr_generation_ != channel.generation) {
    detail::close_fd(intr_fd_);
    intr_generation_ = channel.generation;
  }
  if (intr_fd_ < 0) {
    // With no connection, every raise tries to connect once. A failed connect drops that service
    // request silently; the next raise tries again.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Address and port arrive in host order and are converted here.
    addr.sin_addr.s_addr = htonl(channel.address);
    addr.sin_port = htons(channel.port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    intr_fd_ = fd;
  }
  rpc::XdrWriter w;
  static std::atomic<std::uint32_t> xid{0x53510000};
  rpc::begin_call(w, ++xid, channel.program, channel.version, rpc::kDeviceIntrSrq);
  w.opaque(handle.data(), handle.size());
  // On a failed send the connection is closed, and the next raise reconnects.
  if (rpc::send_record(intr_fd_, w.bytes(), Deadline::in_ms(1000)) < 0) detail::close_fd(intr_fd_);
  // Replies on this channel are not waited for; drop whatever came back.
  char scrap[256];
  if (intr_fd_ >= 0) {
    // Non-blocking reads drain any replies so they do not pile up in the receive buffer.
    while (::recv(intr_fd_, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
    }
  }
}

void Vxi11Server::accept_loop(int listen_fd, bool mapper) {
  while (!stop_) {
    pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Blocks without a timeout until a connection arrives or the destructor writes the wake pipe;
    // any poll error except EINTR ends the loop.
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (stop_) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    int on = 1;
    // Turns off Nagle's algorithm so small RPC replies go out at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mutex_);
    // Ended workers are reaped only when a new connection arrives; connection_threads can
    // therefore count a few that already ended.
    join_finished();
    open_fds_.push_back(fd);
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([this, fd, mapper, self = &w] { serve(fd, mapper, self); });
  }
}

void Vxi11Server::serve(int fd, bool mapper, Worker* self) {
  rpc::RecordReader reader;
  while (!stop_) {
    std::vector<std::uint8_t> call;
    // A worker waits indefinitely; only a peer close, an error or the shutdown from
    // drop_connections ends it.
    if (reader.receive(fd, &call, Deadline::never()) < 0) break;
    if (!handle_call(fd, call, mapper)) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removed before close, so drop_connections never shuts down a reused descriptor number.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  }
  ::close(fd);
  // Only core connections report closing; mapper connections do not.
  if (!mapper) core_.connection_closed();
  std::lock_guard<std::mutex> lock(mutex_);
  self->done = true;
}

bool Vxi11Server::handle_call(int fd, const std::vector<std::uint8_t>& message, bool mapper) {
  rpc::XdrReader r(message);
  rpc::CallHeader call;
  if (!rpc::read_call(r, &call)) return false;
  rpc::XdrWriter w;
  // Builds the reply header with the call's xid and accept_stat and appends the results. A reply
  // not sent within 2 s returns false, which closes the connection.
  auto send = [&](std::uint32_t accept_stat, const rpc::XdrWriter* results) {
    rpc::XdrWriter out;
    rpc::begin_reply(out, call.xid, accept_stat);
    std::vector<std::uint8_t> bytes = out.bytes();
    if (results) bytes.insert(bytes.end(), results->bytes().begin(), results->bytes().end());
    return rpc::send_record(fd, bytes, Deadline::in_ms(2000)) >= 0;
  };

  std::uint32_t want_program = mapper ? rpc::kPortmapProgram : rpc::kCoreProgram;
  std::uint32_t want_version = mapper ? rpc::kPortmapVersion : rpc::kCoreVersion;
  // ONC RPC accept_stat codes: 1 program unavailable, 2 version mismatch, 3 procedure unavailable,
  // 4 garbage arguments.
  if (call.program != want_program) return send(1, nullptr);
  if (call.version != want_version) return send(2, nullptr);
  if (call.procedure == 0) return send(0, &w);  // NULL procedure

  if (mapper) {
    if (call.procedure != rpc::kPortmapGetPort) return send(3, nullptr);
    // GETPORT arguments: program, version, protocol, then a port that is ignored.
    std::uint32_t program = r.u32(), version = r.u32(), protocol = r.u32();
    r.u32();
    if (!r.ok()) return send(4, nullptr);
    bool ours = program == rpc::kCoreProgram && version == rpc::kCoreVersion && protocol == rpc::kProtocolTcp;
    // Only the core program over TCP gets a port; anything else gets 0. After
    // advertise_core_port(5025), clients are pointed at 5025 instead of core_port_.
    std::uint16_t port = advertised_port_ ? advertised_port_.load() : core_port_;
    w.u32(ours ? port : 0);
    return send(0, &w);
  }

  switch (call.procedure) {
    case rpc::kCreateLink: {
      r.i32();  // client id
      r.u32();  // lock device
      r.u32();  // lock time-out
      std::string name;
      // Of the create_link arguments only the name is used; a name over opaque's 256-byte limit
      // counts as garbage arguments.
      if (!r.opaque(&name, 256)) return send(4, nullptr);
      Vxi11Device::LinkReply link = core_.create_link(name);
      w.i32(link.error);
      w.i32(link.link);
      // Abort channel port 0.
      w.u32(0);  // no abort channel
      w.u32(link.max_receive_size);
      return send(0, &w);
    }
    case rpc::kDeviceWrite: {
      const std::int32_t link = r.i32();
      r.u32();  // io time-out
      r.u32();  // lock time-out
      std::uint32_t flags = r.u32();
      std::string data;
      if (!r.opaque(&data, rpc::kMaxRecord)) return send(4, nullptr);
      core_.write(data, (flags & rpc::kFlagEnd) != 0, link);
      w.i32(rpc::kErrNone);
      // Reports the whole data as written.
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
      Vxi11Device::ReadReply reply;
      // A false read closes the connection without any reply.
      if (!core_.read(request, io_timeout, flags, static_cast<std::uint8_t>(term), &reply)) return false;
      w.i32(reply.error);
      w.u32(reply.reason);
      w.opaque(reply.data.data(), reply.data.size());
      // With close_after set, the reply is sent and then the connection closes.
      return send(0, &w) && !reply.close_after;
    }
    case rpc::kDeviceReadStb:
      w.i32(rpc::kErrNone);
      w.u32(core_.read_status_byte());
      return send(0, &w);
    case rpc::kDeviceTrigger:
    case rpc::kDeviceRemote:
    case rpc::kDeviceLocal:
      core_.event(call.procedure == rpc::kDeviceTrigger  ? "TRIGGER"
                  : call.procedure == rpc::kDeviceRemote ? "REMOTE"
                                                         : "LOCAL");
      w.i32(rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceClear:
      core_.clear();
      w.i32(rpc::kErrNone);
      return send(0, &w);
    // Locks are accepted and have no effect.
    case rpc::kDeviceLock:
    case rpc::kDeviceUnlock:
      w.i32(rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceEnableSrq: {
      r.i32();
      std::uint32_t enable = r.u32();
      std::string handle;
      // The service request handle is limited to 40 bytes.
      if (!r.opaque(&handle, 40)) return send(4, nullptr);
      core_.enable_service_requests(enable != 0, handle);
      w.i32(rpc::kErrNone);
      return send(0, &w);
    }
    case rpc::kCreateIntrChan: {
      Vxi11Device::InterruptChannel channel;
      channel.address = r.u32();
      std::uint32_t port = r.u32();
      channel.program = r.u32();
      channel.version = r.u32();
      std::uint32_t family = r.u32();
      if (!r.ok()) return send(4, nullptr);
      // Ports above 65535 become 0, which create_interrupt_channel refuses as not supported.
      channel.port = port > 65535 ? 0 : static_cast<std::uint16_t>(port);
      w.i32(core_.create_interrupt_channel(channel, family));
      return send(0, &w);
    }
    case rpc::kDestroyIntrChan:
      w.i32(core_.destroy_interrupt_channel());
      return send(0, &w);
    case rpc::kDestroyLink:
      core_.destroy_link();
      w.i32(rpc::kErrNone);
      return send(0, &w);
    case rpc::kDeviceDoCmd:
      // do_cmd is always refused.
      w.i32(rpc::kErrNotSupported);
      return send(0, &w);
    default:
      // Unknown core procedures get procedure unavailable.
      return send(3, nullptr);
  }
}

}  // namespace varnel::sim
