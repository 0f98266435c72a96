#include "tools/sim/rpcgen/rpcgen_instrument.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/io/rpc.h"
#include "platform/io/testing.h"
#include "tools/fixtures/hang_bound.h"
#include "tools/sim/stream_util.h"
#include "vxi11_core.h"  // made by rpcgen

extern char** environ;
// The dispatch rpcgen makes for the core program.
extern "C" void device_core_1(struct svc_req* request, SVCXPRT* transport);

namespace varnel::sim {

namespace {

namespace rpc = io::rpc;

// The turn of the instruments on this machine's rpcbind: an abstract socket name. Any user can
// take it (a lock file in /tmp belongs to whoever made it first, and root's shuts out everyone
// else), nothing is left in the file system, the kernel frees it when its holder dies, and it
// is one per network namespace, as the loopback rpcbind is.
constexpr char kTurnName[] = "varnel-vxi11-rpcbind";
// Each holder keeps the turn for one test; waiting longer means a holder that does not end.
constexpr auto kTurnWait = varnel::testing::kHangBound;
constexpr std::uint16_t kRpcbindPort = 111;

RpcgenInstrument* g_instrument = nullptr;

bool rpcbind_answers() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(kRpcbindPort);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Starts rpcbind, which goes into the background itself. Without -h: rpcbind -h 127.0.0.1
// crashes on Debian 12.
bool start_rpcbind(std::string* why) {
  const char* path = nullptr;
  for (const char* p : {"/usr/sbin/rpcbind", "/sbin/rpcbind"}) {
    if (::access(p, X_OK) == 0) {
      path = p;
      break;
    }
  }
  if (!path) {
    *why = "rpcbind is not installed";
    return false;
  }
  if (::geteuid() != 0) {
    *why = "rpcbind is not running, and starting it needs root";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *why = std::string("rpcbind could not be started: ") + std::strerror(rc);
    return false;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // It answers in a moment; the bound only ends a wait for one that never does.
  if (varnel::testing::wait_until(rpcbind_answers, varnel::testing::kHangBound, std::chrono::milliseconds(20)))
    return true;
  *why = "rpcbind was started but does not answer";
  return false;
}

// Waits for the turn; the socket that holds it, or -1 with the reason.
int take_turn(std::string* why) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, kTurnName, sizeof kTurnName - 1);  // sun_path[0] = 0: abstract
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + sizeof kTurnName);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *why = std::string("no socket for the turn on rpcbind: ") + std::strerror(errno);
    return -1;
  }
  int error = EADDRINUSE;
  const bool bound = varnel::testing::wait_until([&] {
    error = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 ? 0 : errno;
    return error != EADDRINUSE;
  }, kTurnWait, std::chrono::milliseconds(10));
  if (bound && error == 0) return fd;
  if (error != EADDRINUSE) {
    *why = std::string("no turn on rpcbind: ") + std::strerror(error);
  } else {
    *why = "another process kept the turn on rpcbind (the abstract socket @" + std::string(kTurnName) +
           ") for " + std::to_string(std::chrono::ceil<std::chrono::seconds>(kTurnWait).count()) + " s";
  }
  ::close(fd);
  return -1;
}

std::set<int> connection_fds(int listen_fd) {
  std::set<int> fds;
  for (int i = 0; i < svc_max_pollfd; ++i) {
    if (svc_pollfd[i].fd >= 0 && svc_pollfd[i].fd != listen_fd) fds.insert(svc_pollfd[i].fd);
  }
  return fds;
}

std::string text(const char* data, unsigned size) { return std::string(data ? data : "", data ? size : 0); }

}  // namespace

bool RpcgenInstrument::available(std::string* why) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  return rpcbind_answers() || start_rpcbind(why);
}

RpcgenInstrument::RpcgenInstrument(LineDevice& device, Vxi11Device::Options options)
    : core_(device, std::move(options), [this](const Vxi11Device::InterruptChannel& c, const std::string& h) {
        raise_interrupt(c, h);
      }) {
  if (!available(&error_)) return;
  if (g_instrument) {  // its lock would wait for ever on the one this process holds
    error_ = "another rpcgen instrument lives in this process";
    return;
  }
  lock_fd_ = take_turn(&error_);
  if (lock_fd_ < 0) return;
  listen_fd_ = detail::listen_with_wake(&port_, wake_);
  if (listen_fd_ < 0) {
    error_ = "no listening socket";
    return;
  }
  SVCXPRT* listener = svc_vc_create(listen_fd_, 0, 0);
  if (!listener) {
    error_ = "svc_vc_create failed";
    return;
  }
  listener_ = listener;
  g_instrument = this;
  // Protocol 0: registered with rpcbind below, under the port the tests choose.
  if (!svc_register(listener, DEVICE_CORE, DEVICE_CORE_VERSION, device_core_1, 0)) {
    error_ = "svc_register failed";
    return;
  }
  pmap_unset(DEVICE_CORE, DEVICE_CORE_VERSION);  // left by a run that was killed
  if (!pmap_set(DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, port_)) {
    error_ = "rpcbind refused the registration";
    return;
  }
  previous_mapper_port_ = io::testing::portmapper_port();
  io::testing::set_portmapper_port(kRpcbindPort);
  serving_ = true;
  thread_ = std::thread([this] { run(); });
}

RpcgenInstrument::~RpcgenInstrument() {
  core_.stop();
  stop_ = true;
  detail::wake(wake_);
  if (thread_.joinable()) thread_.join();
  if (listener_) {
    shut_down_connections();
    // One more round lets the library see the ends and free its connections.
    std::vector<pollfd> fds(svc_pollfd, svc_pollfd + svc_max_pollfd);
    int n = ::poll(fds.data(), fds.size(), 100);
    if (n > 0) svc_getreq_poll(fds.data(), n);
    svc_unregister(DEVICE_CORE, DEVICE_CORE_VERSION);
    if (serving_) pmap_unset(DEVICE_CORE, DEVICE_CORE_VERSION);
    svc_destroy(static_cast<SVCXPRT*>(listener_));  // closes listen_fd_
    listen_fd_ = -1;
  }
  if (serving_) io::testing::set_portmapper_port(previous_mapper_port_);
  {
    std::lock_guard<std::mutex> lock(intr_mutex_);
    if (intr_client_) clnt_destroy(static_cast<CLIENT*>(intr_client_));
  }
  if (g_instrument == this) g_instrument = nullptr;
  detail::close_fd(listen_fd_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
  detail::close_fd(lock_fd_);
}

std::string RpcgenInstrument::resource() const {
  return "TCPIP::127.0.0.1::" + core_.options().device_name + "::INSTR";
}

void RpcgenInstrument::advertise_core_port(std::uint16_t port) {
  pmap_unset(DEVICE_CORE, DEVICE_CORE_VERSION);
  pmap_set(DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, port);
}

void RpcgenInstrument::drop_connections() {
  core_.drop_connections();  // a read waiting on the serving thread gives up
  drop_ = true;
  detail::wake(wake_);
}

void RpcgenInstrument::shut_down_connections() {
  for (int fd : connection_fds(listen_fd_)) ::shutdown(fd, SHUT_RDWR);
}

void RpcgenInstrument::run() {
  while (!stop_) {
    std::vector<pollfd> fds(svc_pollfd, svc_pollfd + svc_max_pollfd);
    fds.push_back({wake_[0], POLLIN, 0});
    int n = ::poll(fds.data(), fds.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stop_) break;
    if (fds.back().revents) {
      --n;
      char scrap[16];
      while (::read(wake_[0], scrap, sizeof scrap) > 0) {
      }
      if (drop_.exchange(false)) shut_down_connections();
    }
    if (n <= 0) continue;
    std::set<int> before = connection_fds(listen_fd_);
    svc_getreq_poll(fds.data(), n);
    std::set<int> after = connection_fds(listen_fd_);
    for (int fd : before) {
      if (!after.count(fd)) core_.connection_closed();
    }
  }
}

void RpcgenInstrument::raise_interrupt(const Vxi11Device::InterruptChannel& channel, const std::string& handle) {
  std::lock_guard<std::mutex> lock(intr_mutex_);
  if (intr_client_ && intr_generation_ != channel.generation) {
    clnt_destroy(static_cast<CLIENT*>(intr_client_));
    intr_client_ = nullptr;
  }
  intr_generation_ = channel.generation;
  if (!intr_client_) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(channel.address);
    addr.sin_port = htons(channel.port);
    int sock = RPC_ANYSOCK;
    intr_client_ = clnttcp_create(&addr, channel.program, channel.version, &sock, 0, 0);
    if (!intr_client_) return;
  }
  Device_SrqParms parms{};
  parms.handle.handle_len = static_cast<unsigned>(handle.size());
  parms.handle.handle_val = const_cast<char*>(handle.data());
  // A zero time-out sends the call without waiting for a reply, as the channel expects.
  timeval none{0, 0};
  clnt_call(static_cast<CLIENT*>(intr_client_), DEVICE_INTR_SRQ, reinterpret_cast<xdrproc_t>(xdr_Device_SrqParms),
            reinterpret_cast<char*>(&parms), reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void)), nullptr, none);
}

}  // namespace varnel::sim

// --- The procedures rpcgen's dispatch calls ---

using varnel::sim::g_instrument;
using varnel::sim::Vxi11Device;

namespace {

Vxi11Device& core() { return g_instrument->core(); }

}  // namespace

extern "C" {

bool_t create_link_1_svc(Create_LinkParms* args, Create_LinkResp* result, struct svc_req*) {
  *result = {};
  Vxi11Device::LinkReply link = core().create_link(args->device ? args->device : "");
  result->error = link.error;
  result->lid = link.link;
  result->maxRecvSize = link.max_receive_size;
  return TRUE;
}

bool_t device_write_1_svc(Device_WriteParms* args, Device_WriteResp* result, struct svc_req*) {
  *result = {};
  core().write(varnel::sim::text(args->data.data_val, args->data.data_len), (args->flags & varnel::io::rpc::kFlagEnd) != 0);
  result->size = args->data.data_len;
  return TRUE;
}

bool_t device_read_1_svc(Device_ReadParms* args, Device_ReadResp* result, struct svc_req* request) {
  *result = {};
  Vxi11Device::ReadReply reply;
  int fd = request->rq_xprt->xp_fd;
  if (!core().read(static_cast<std::uint32_t>(args->requestSize), static_cast<std::uint32_t>(args->io_timeout),
                   static_cast<std::uint32_t>(args->flags), static_cast<std::uint8_t>(args->termChar), &reply)) {
    ::shutdown(fd, SHUT_RDWR);  // no reply; the library closes the connection
    return FALSE;
  }
  result->error = reply.error;
  result->reason = static_cast<long>(reply.reason);
  if (!reply.data.empty()) {
    result->data.data_val = static_cast<char*>(std::malloc(reply.data.size()));
    if (!result->data.data_val) return FALSE;
    std::memcpy(result->data.data_val, reply.data.data(), reply.data.size());
    result->data.data_len = static_cast<unsigned>(reply.data.size());
  }
  // Goes away after this reply: nothing more is read, so the library closes next round.
  if (reply.close_after) ::shutdown(fd, SHUT_RD);
  return TRUE;
}

bool_t device_readstb_1_svc(Device_GenericParms*, Device_ReadStbResp* result, struct svc_req*) {
  *result = {};
  result->stb = core().read_status_byte();
  return TRUE;
}

bool_t device_trigger_1_svc(Device_GenericParms*, Device_Error* result, struct svc_req*) {
  *result = {};
  core().event("TRIGGER");
  return TRUE;
}

bool_t device_clear_1_svc(Device_GenericParms*, Device_Error* result, struct svc_req*) {
  *result = {};
  core().clear();
  return TRUE;
}

bool_t device_remote_1_svc(Device_GenericParms*, Device_Error* result, struct svc_req*) {
  *result = {};
  core().event("REMOTE");
  return TRUE;
}

bool_t device_local_1_svc(Device_GenericParms*, Device_Error* result, struct svc_req*) {
  *result = {};
  core().event("LOCAL");
  return TRUE;
}

bool_t device_lock_1_svc(Device_LockParms*, Device_Error* result, struct svc_req*) {
  *result = {};
  return TRUE;
}

bool_t device_unlock_1_svc(Device_Link*, Device_Error* result, struct svc_req*) {
  *result = {};
  return TRUE;
}

bool_t device_enable_srq_1_svc(Device_EnableSrqParms* args, Device_Error* result, struct svc_req*) {
  *result = {};
  core().enable_service_requests(args->enable != 0, varnel::sim::text(args->handle.handle_val, args->handle.handle_len));
  return TRUE;
}

bool_t device_docmd_1_svc(Device_DocmdParms*, Device_DocmdResp* result, struct svc_req*) {
  *result = {};
  result->error = varnel::io::rpc::kErrNotSupported;
  return TRUE;
}

bool_t destroy_link_1_svc(Device_Link*, Device_Error* result, struct svc_req*) {
  *result = {};
  core().destroy_link();
  return TRUE;
}

bool_t create_intr_chan_1_svc(Device_RemoteFunc* args, Device_Error* result, struct svc_req*) {
  *result = {};
  Vxi11Device::InterruptChannel channel;
  channel.address = static_cast<std::uint32_t>(args->hostAddr);
  channel.port = args->hostPort;
  channel.program = static_cast<std::uint32_t>(args->progNum);
  channel.version = static_cast<std::uint32_t>(args->progVers);
  result->error = core().create_interrupt_channel(channel, static_cast<std::uint32_t>(args->progFamily));
  return TRUE;
}

bool_t destroy_intr_chan_1_svc(void*, Device_Error* result, struct svc_req*) {
  *result = {};
  result->error = core().destroy_interrupt_channel();
  return TRUE;
}

int device_core_1_freeresult(SVCXPRT*, xdrproc_t xdr_result, caddr_t result) {
  xdr_free(xdr_result, result);
  return 1;
}

// The instrument calls the interrupt channel; it never serves it.
bool_t device_intr_srq_1_svc(Device_SrqParms*, void*, struct svc_req*) { return FALSE; }

int device_intr_1_freeresult(SVCXPRT*, xdrproc_t, caddr_t) { return 1; }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VARNEL_ADDRESS_SANITIZER)
// The RPC library loses a few bytes in every rpcbind registration; they are not ours.
__attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libtirpc.so\n";
}
#endif
#undef VARNEL_ADDRESS_SANITIZER

}  // extern "C"
