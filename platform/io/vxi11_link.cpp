// VXI-11 instruments over the network: the core channel for I/O and control, the
// interrupt channel for service requests.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/io/net.h"
#include "platform/io/rpc.h"
#include "platform/io/testing.h"

namespace varnel::io::detail {

namespace {

// Extra time given to a reply beyond the instrument's own I/O time-out.
constexpr long long kReplyMarginMs = 500;
// Data asked for or sent per call, so that no record passes what either side accepts.
constexpr std::uint32_t kMaxChunk = static_cast<std::uint32_t>(rpc::kMaxData);

// Maps VXI-11 device error codes to layer statuses. Any code not listed becomes kErrorIo.
Status device_status(std::int32_t error) {
  switch (error) {
    case rpc::kErrNone: return kSuccess;
    case rpc::kErrIoTimeout: return kErrorTimeout;
    case rpc::kErrLocked: return kErrorRsrcLocked;
    case rpc::kErrNotSupported:
    case rpc::kErrNoChannel: return kErrorNsupOper;
    case rpc::kErrNotAccessible:
    case rpc::kErrInvalidAddress: return kErrorRsrcNotFound;
    case rpc::kErrSyntax:
    case rpc::kErrParameter: return kErrorInvParameter;
    case rpc::kErrOutOfResources: return kErrorAlloc;
    case rpc::kErrInvalidLink: return kErrorConnLost;
    default: return kErrorIo;
  }
}

// Link to one VXI-11 device. connect asks the port mapper for the core port, opens that TCP
// connection and runs create_link. After that, every operation goes through call, which sends one
// RPC record and waits for the reply carrying the same xid. Service requests use a second channel:
// enable_service_requests opens a listener that the instrument connects back to, and
// wait_service_request accepts that connection and counts the interrupt calls. lost_ is latched by
// call, so later calls fail at once.
class Vxi11Link final : public Link {
 public:
  explicit Vxi11Link(const ResourceName& name) : name_(name) {}

  ~Vxi11Link() override {
    // Only a link the instrument granted is ours to destroy: the id of a refused or
    // unanswered request may be another client's link.
    if (linked_ && !lost_) {
      // The one-second deadline bounds how long destruction can wait on an instrument that no
      // longer answers. The interrupt channel is destroyed before the link it belongs to.
      Deadline d = Deadline::after_ms(1000);
      if (intr_listen_ >= 0) call_error(rpc::kDestroyIntrChan, rpc::XdrWriter(), d);
      rpc::XdrWriter w;
      w.u32(link_id_);
      call_error(rpc::kDestroyLink, w, d);
    }
    // Closes whichever of the three descriptors were opened.
    for (int fd : {core_, intr_listen_, intr_conn_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  Status connect(const Deadline& deadline, Detail* detail) {
    std::uint16_t port = 0;
    Status s = ask_port_mapper(deadline, &port, detail);
    // Throughout this class a negative status means failure; warnings and successes pass on.
    if (s < 0) return s;
    core_ = tcp_connect(name_.host, port, deadline, &address_, detail);
    // The status comes from detail, so this relies on tcp_connect having recorded its failure
    // there.
    if (core_ < 0) return detail->status;
    int on = 1;
    setsockopt(core_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    rpc::XdrWriter w;
    // The create_link arguments are the process id as client id, no lock and a zero lock time-out,
    // then the device name.
    w.i32(static_cast<std::int32_t>(getpid()));
    w.u32(0);  // no lock
    w.u32(0);
    w.text(name_.device);
    std::vector<std::uint8_t> reply;
    s = call(rpc::kCreateLink, w, deadline, &reply);
    if (s < 0) {
      detail->status = s;
      detail->text = "The instrument at " + name_.host + " did not answer the link request.";
      return s;
    }
    rpc::XdrReader r(reply);
    std::int32_t error = r.i32();
    link_id_ = r.u32();
    r.u32();  // abort port
    std::uint32_t max_receive = r.u32();
    // ok is checked once after all four fields are read, so a reply too short for any of them
    // counts as malformed.
    if (!r.ok()) return protocol_error(detail);
    if (error != rpc::kErrNone) {
      detail->status = kErrorRsrcNotFound;
      detail->text = "The instrument at " + name_.host + " refused a link to device \"" + name_.device +
                     "\" (error " + std::to_string(error) + ").";
      return detail->status;
    }
    // The clamp bounds each write chunk. For example, an instrument reporting 0 gets 1-byte
    // chunks, and one reporting more than kMaxChunk gets kMaxChunk.
    max_receive_ = std::clamp<std::uint32_t>(max_receive, 1, kMaxChunk);
    // Set only after the instrument grants the link, so a refused connect never sends destroy_link
    // for a borrowed id.
    linked_ = true;
    return kSuccess;
  }

  // Each device_read asks for at most kMaxChunk bytes. The loop ends at the term character, END, a
  // device error, a transport failure or the deadline. With count 0 no call is made and
  // kSuccessMaxCount is returned.
  Status read(std::uint8_t* buf, std::uint32_t count, std::uint32_t* got, const ReadRequest& request) override {
    std::uint32_t n = 0;
    Status status = kSuccessMaxCount;
    while (n < count) {
      rpc::XdrWriter w;
      w.u32(link_id_);
      w.u32(std::min(count - n, kMaxChunk));
      w.u32(io_timeout(request.deadline));
      w.u32(0);  // lock time-out
      w.u32(request.stop_at_term_char ? rpc::kFlagTermCharSet : 0);
      w.u32(request.term_char);
      std::vector<std::uint8_t> reply;
      status = call(rpc::kDeviceRead, w, reply_deadline(request.deadline), &reply);
      if (status < 0) break;
      rpc::XdrReader r(reply);
      std::int32_t error = r.i32();
      std::uint32_t reason = r.u32();
      std::string data;
      // The bound count - n keeps an oversized reply from overrunning the caller's buffer.
      if (!r.opaque(&data, count - n)) {
        status = kErrorInputProtocol;
        break;
      }
      // Data that arrive with a device error are still copied and counted in *got.
      std::memcpy(buf + n, data.data(), data.size());
      n += static_cast<std::uint32_t>(data.size());
      if (error != rpc::kErrNone) {
        status = device_status(error);
        break;
      }
      if (reason & rpc::kReasonTermChar) {
        status = kSuccessTermChar;
        break;
      }
      if (reason & rpc::kReasonEnd) {
        status = kSuccess;
        break;
      }
      status = kSuccessMaxCount;
      // A chunk that filled count ends the loop at the while test. So the deadline only turns an
      // unfinished read into a time-out.
      if (request.deadline.passed() && n < count) {
        status = kErrorTimeout;
        break;
      }
    }
    *got = n;
    return status;
  }

  Status write(const std::uint8_t* buf, std::uint32_t count, std::uint32_t* sent, const WriteRequest& request) override {
    std::uint32_t n = 0;
    Status status = kSuccess;
    // The do-while sends one record even for count 0. That empty chunk counts as last, so it
    // carries END when send_end is set.
    do {
      std::uint32_t chunk = std::min(count - n, max_receive_);
      bool last = n + chunk == count;
      rpc::XdrWriter w;
      w.u32(link_id_);
      w.u32(io_timeout(request.deadline));
      w.u32(0);
      // END goes only on the final chunk. For example, 2500 bytes with max_receive_ 1024 become
      // chunks of 1024, 1024 and 452, and only the 452-byte chunk carries END.
      w.u32(last && request.send_end ? rpc::kFlagEnd : 0);
      w.opaque(buf + n, chunk);
      std::vector<std::uint8_t> reply;
      status = call(rpc::kDeviceWrite, w, reply_deadline(request.deadline), &reply);
      if (status < 0) break;
      rpc::XdrReader r(reply);
      std::int32_t error = r.i32();
      std::uint32_t size = r.u32();
      if (!r.ok() || size > chunk) {
        status = kErrorOutputProtocol;
        break;
      }
      // A short acceptance is allowed; the next chunk starts at the first byte the instrument did
      // not take.
      n += size;
      if (error != rpc::kErrNone) {
        status = device_status(error);
        break;
      }
      // Partial writes are retried until the deadline passes.
      if (size < chunk && request.deadline.passed()) {
        status = kErrorTimeout;
        break;
      }
    } while (n < count);
    *sent = n;
    return status;
  }

  // Device data wait on the instrument rather than here, so there is nothing local to discard or
  // flush.
  Status discard_input() override { return kSuccess; }
  Status flush_output(bool) override { return kSuccess; }

  Status get_text_attribute(Attr attr, std::string* text) override {
    if (attr == kAttrTcpipHostname) *text = name_.host;
    else if (attr == kAttrTcpipAddr) *text = address_;
    else if (attr == kAttrTcpipDeviceName) *text = name_.device;
    else return kErrorNsupAttr;
    return kSuccess;
  }

  Status read_status_byte(std::uint16_t* stb, const ReadRequest& request) override {
    std::vector<std::uint8_t> reply;
    Status s = call(rpc::kDeviceReadStb, generic(request.deadline), reply_deadline(request.deadline), &reply);
    if (s < 0) return s;
    rpc::XdrReader r(reply);
    std::int32_t error = r.i32();
    std::uint32_t value = r.u32();
    if (!r.ok()) return kErrorInputProtocol;
    if (error != rpc::kErrNone) return device_status(error);
    *stb = static_cast<std::uint16_t>(value & 0xFF);
    return kSuccess;
  }

  Status trigger(const WriteRequest& request) override {
    return call_error(rpc::kDeviceTrigger, generic(request.deadline), reply_deadline(request.deadline));
  }

  Status clear(const WriteRequest& request) override {
    return call_error(rpc::kDeviceClear, generic(request.deadline), reply_deadline(request.deadline));
  }

  bool has_service_requests() const override { return true; }

  Status enable_service_requests(bool on, const WriteRequest& request) override {
    Deadline d = reply_deadline(request.deadline);
    // The interrupt channel opens on the first enable and stays open when requests are disabled.
    if (on && intr_listen_ < 0) {
      Status s = open_interrupt_channel(d);
      if (s < 0) return s;
    }
    rpc::XdrWriter w;
    w.u32(link_id_);
    w.u32(on ? 1 : 0);
    std::string handle = std::to_string(link_id_);
    // The handle is the link id in decimal text.
    w.opaque(handle.data(), handle.size());
    return call_error(rpc::kDeviceEnableSrq, w, d);
  }

  Status wait_service_request(const Deadline& deadline) override {
    while (true) {
      // Requests counted earlier by take_interrupt are handed out before waiting for more.
      if (pending_srq_ > 0) {
        --pending_srq_;
        return kSuccess;
      }
      if (intr_listen_ < 0) return kErrorNotEnabled;
      pollfd p[2] = {{intr_listen_, POLLIN, 0}, {intr_conn_, POLLIN, 0}};
      // Until the instrument connects back, only the listener is polled and p[1] is ignored.
      int r = ::poll(p, intr_conn_ >= 0 ? 2 : 1, deadline.remaining_ms());
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return r == 0 ? kErrorTimeout : kErrorIo;
      if (p[0].revents & POLLIN) {
        int fd = ::accept4(intr_listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
          // A new connection replaces the old one. Its reader is reset so that part of a record
          // from the old stream is not joined to the new one.
          if (intr_conn_ >= 0) ::close(intr_conn_);
          intr_conn_ = fd;
          intr_reader_ = rpc::RecordReader();
        }
      }
      if (intr_conn_ >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) take_interrupt();
    }
  }

 private:
  Status protocol_error(Detail* detail) {
    detail->status = kErrorInputProtocol;
    detail->text = "The instrument at " + name_.host + " sent a malformed reply.";
    return detail->status;
  }

  // The instrument's own time-out for one call: what is left of ours.
  static std::uint32_t io_timeout(const Deadline& d) {
    // An infinite deadline is sent as the largest 32-bit value.
    if (d.infinite()) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(d.remaining_ms());
  }
  static Deadline reply_deadline(const Deadline& d) {
    // The reply wait gets 500 ms more than the instrument's own time-out, so the instrument's
    // time-out reply can still arrive. For example, with 2000 ms left the instrument is told 2000
    // and the reply is awaited for 2500.
    return d.infinite() ? Deadline::never() : Deadline::in_ms(d.remaining_ms() + kReplyMarginMs);
  }

  // Argument order is link id, flags, lock time-out, then I/O time-out.
  rpc::XdrWriter generic(const Deadline& d) const {
    rpc::XdrWriter w;
    w.u32(link_id_);
    w.u32(0);  // flags
    w.u32(0);  // lock time-out
    w.u32(io_timeout(d));
    return w;
  }

  Status ask_port_mapper(const Deadline& deadline, std::uint16_t* port, Detail* detail) {
    std::string ignored;
    // A one-shot connection, closed after a single call and reply.
    int fd = tcp_connect(name_.host, testing::portmapper_port(), deadline, &ignored, detail);
    if (fd < 0) {
      detail->text = "No VXI-11 instrument answers at " + name_.host + " (port mapper: " + detail->text + ")";
      return detail->status;
    }
    rpc::XdrWriter w;
    std::uint32_t xid = ++xid_;
    rpc::begin_call(w, xid, rpc::kPortmapProgram, rpc::kPortmapVersion, rpc::kPortmapGetPort);
    w.u32(rpc::kCoreProgram);
    w.u32(rpc::kCoreVersion);
    w.u32(rpc::kProtocolTcp);
    w.u32(0);
    std::vector<std::uint8_t> reply;
    Status s = rpc::send_record(fd, w.bytes(), deadline);
    if (s >= 0) s = rpc::RecordReader().receive(fd, &reply, deadline);
    ::close(fd);
    if (s < 0) {
      detail->status = s;
      detail->text = "The port mapper at " + name_.host + " did not answer.";
      return s;
    }
    rpc::XdrReader r(reply);
    if (!rpc::accept_reply(r, xid)) return protocol_error(detail);
    std::uint32_t p = r.u32();
    // Port 0 means the core program is not registered; values above 65535 cannot be a TCP port.
    if (!r.ok() || p == 0 || p > 65535) {
      detail->status = kErrorRsrcNotFound;
      detail->text = "No VXI-11 instrument is registered at " + name_.host + ".";
      return detail->status;
    }
    *port = static_cast<std::uint16_t>(p);
    return kSuccess;
  }

  // One call on the core channel; *reply gets the results.
  Status call(std::uint32_t procedure, const rpc::XdrWriter& args, const Deadline& deadline,
              std::vector<std::uint8_t>* reply) {
    // Once lost_ is set, every call fails at once without touching the socket.
    if (lost_ || core_ < 0) return kErrorConnLost;
    std::uint32_t xid = ++xid_;
    rpc::XdrWriter w;
    rpc::begin_call(w, xid, rpc::kCoreProgram, rpc::kCoreVersion, procedure);
    std::vector<std::uint8_t> message = w.bytes();
    message.insert(message.end(), args.bytes().begin(), args.bytes().end());
    Status s = rpc::send_record(core_, message, deadline);
    while (s >= 0) {
      s = core_reader_.receive(core_, reply, deadline);
      if (s < 0) break;
      rpc::XdrReader header(*reply);
      if (header.u32() != xid) continue;  // the late answer to a call that timed out here
      rpc::XdrReader r(*reply);
      if (!rpc::accept_reply(r, xid)) return kErrorInputProtocol;
      // Keep only the results.
      reply->erase(reply->begin(), reply->begin() + static_cast<std::ptrdiff_t>(r.position()));
      return kSuccess;
    }
    // A time-out does not mark the link lost, because the late reply is skipped by xid on the next
    // call. Transport and protocol failures latch lost_, so later calls and the destructor leave
    // the instrument alone.
    if (s == kErrorConnLost || s == kErrorIo || s == kErrorInputProtocol) lost_ = true;
    return s;
  }

  Status call_error(std::uint32_t procedure, const rpc::XdrWriter& args, const Deadline& deadline) {
    std::vector<std::uint8_t> reply;
    Status s = call(procedure, args, deadline, &reply);
    if (s < 0) return s;
    rpc::XdrReader r(reply);
    std::int32_t error = r.i32();
    return r.ok() ? device_status(error) : kErrorInputProtocol;
  }

  Status open_interrupt_channel(const Deadline& deadline) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The listener is bound to the local address of the core connection, the address the
    // instrument already reaches us on.
    if (getsockname(core_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return kErrorIo;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kErrorIo;
    sockaddr_in bind_to = local;
    // Port 0 lets the kernel choose the port; the getsockname below reads back the chosen one.
    bind_to.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&bind_to), sizeof bind_to) != 0 || ::listen(fd, 2) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&bind_to), &len) != 0) {
      ::close(fd);
      return kErrorIo;
    }
    rpc::XdrWriter w;
    w.u32(ntohl(local.sin_addr.s_addr));
    w.u32(ntohs(bind_to.sin_port));
    w.u32(rpc::kInterruptProgram);
    w.u32(rpc::kInterruptVersion);
    w.u32(0);  // over TCP
    Status s = call_error(rpc::kCreateIntrChan, w, deadline);
    // If the instrument refuses, the listener is closed, so a later enable starts afresh.
    if (s < 0) {
      ::close(fd);
      return s;
    }
    intr_listen_ = fd;
    return kSuccess;
  }

  // Reads the interrupt calls that arrived; each device_intr_srq is one service request.
  void take_interrupt() {
    while (true) {
      std::vector<std::uint8_t> message;
      // The zero deadline makes this a drain. A time-out means no complete record is left, and any
      // other failure closes the connection until wait_service_request accepts a new one.
      Status s = intr_reader_.receive(intr_conn_, &message, Deadline::in_ms(0));
      if (s == kErrorTimeout) return;
      if (s < 0) {
        ::close(intr_conn_);
        intr_conn_ = -1;
        return;
      }
      rpc::XdrReader r(message);
      rpc::CallHeader call;
      if (rpc::read_call(r, &call) && call.program == rpc::kInterruptProgram &&
          call.procedure == rpc::kDeviceIntrSrq) {
        ++pending_srq_;
        rpc::XdrWriter reply;
        rpc::begin_reply(reply, call.xid, 0);
        // The reply is best effort: its result is ignored, and a short 100 ms deadline keeps a
        // stalled instrument from blocking the wait.
        rpc::send_record(intr_conn_, reply.bytes(), Deadline::in_ms(100));
      }
    }
  }

  ResourceName name_;
  std::string address_;
  int core_ = -1;
  rpc::RecordReader core_reader_;
  bool linked_ = false;  // create_link granted link_id_
  bool lost_ = false;
  std::uint32_t link_id_ = 0;
  std::uint32_t max_receive_ = 1024;
  // Incremented before each call, so the first xid used is one past this value.
  std::uint32_t xid_ = 0x56490000;
  int intr_listen_ = -1;
  int intr_conn_ = -1;
  rpc::RecordReader intr_reader_;
  // Service requests received but not yet returned by wait_service_request.
  int pending_srq_ = 0;
};

}  // namespace

std::unique_ptr<Link> open_vxi11(const ResourceName& name, const Deadline& deadline, Detail* detail) {
  auto link = std::make_unique<Vxi11Link>(name);
  // An object that never linked only closes its descriptors when dropped here; detail holds the
  // reason for the failure.
  if (link->connect(deadline, detail) < 0) return nullptr;
  return link;
}

}  // namespace varnel::io::detail
