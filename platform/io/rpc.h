// ONC RPC over TCP as VXI-11 uses it: XDR encoding, record marking, call and reply
// headers. Shared by the VXI-11 client and the instrument simulator's server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/link.h"

namespace varnel::io::rpc {

inline constexpr std::uint32_t kPortmapProgram = 100000;
inline constexpr std::uint32_t kPortmapVersion = 2;
inline constexpr std::uint32_t kPortmapGetPort = 3;
inline constexpr std::uint32_t kProtocolTcp = 6;

inline constexpr std::uint32_t kCoreProgram = 0x0607AF;
inline constexpr std::uint32_t kCoreVersion = 1;
inline constexpr std::uint32_t kInterruptProgram = 0x0607B1;
inline constexpr std::uint32_t kInterruptVersion = 1;

enum CoreProcedure : std::uint32_t {
  kCreateLink = 10,
  kDeviceWrite = 11,
  kDeviceRead = 12,
  kDeviceReadStb = 13,
  kDeviceTrigger = 14,
  kDeviceClear = 15,
  kDeviceRemote = 16,
  kDeviceLocal = 17,
  kDeviceLock = 18,
  kDeviceUnlock = 19,
  kDeviceEnableSrq = 20,
  kDeviceDoCmd = 22,
  kDestroyLink = 23,
  kCreateIntrChan = 25,
  kDestroyIntrChan = 26,
  kDeviceIntrSrq = 30,
};

// Flags of device_write / device_read.
inline constexpr std::uint32_t kFlagWaitLock = 0x01;
inline constexpr std::uint32_t kFlagEnd = 0x08;
inline constexpr std::uint32_t kFlagTermCharSet = 0x80;
// Reasons a device_read ended.
inline constexpr std::uint32_t kReasonRequestCount = 0x01;
inline constexpr std::uint32_t kReasonTermChar = 0x02;
inline constexpr std::uint32_t kReasonEnd = 0x04;
// Device_ErrorCode values.
inline constexpr std::int32_t kErrNone = 0;
inline constexpr std::int32_t kErrSyntax = 1;
inline constexpr std::int32_t kErrNotAccessible = 3;
inline constexpr std::int32_t kErrInvalidLink = 4;
inline constexpr std::int32_t kErrParameter = 5;
inline constexpr std::int32_t kErrNoChannel = 6;
inline constexpr std::int32_t kErrNotSupported = 8;
inline constexpr std::int32_t kErrOutOfResources = 9;
inline constexpr std::int32_t kErrLocked = 11;
inline constexpr std::int32_t kErrNoLock = 12;
inline constexpr std::int32_t kErrIoTimeout = 15;
inline constexpr std::int32_t kErrIo = 17;
inline constexpr std::int32_t kErrInvalidAddress = 21;
inline constexpr std::int32_t kErrAbort = 23;
inline constexpr std::int32_t kErrChannelEstablished = 29;

// Largest record either side accepts.
inline constexpr std::size_t kMaxRecord = 1 << 20;
// Room beside the data in the record of one device_write call or device_read reply: the
// call or reply header with the largest authentication bodies (400 bytes each) and the
// fixed words of the arguments or results. More data than kMaxData per call would make
// a record the other side refuses.
inline constexpr std::size_t kMaxHeaders = 1024;
inline constexpr std::size_t kMaxData = kMaxRecord - kMaxHeaders;

class XdrWriter {
 public:
  void u32(std::uint32_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void opaque(const void* data, std::size_t size);  // variable length: size, bytes, padding
  void text(const std::string& s) { opaque(s.data(), s.size()); }
  const std::vector<std::uint8_t>& bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

class XdrReader {
 public:
  XdrReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit XdrReader(const std::vector<std::uint8_t>& v) : XdrReader(v.data(), v.size()) {}
  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  // Variable-length opaque of at most max bytes.
  bool opaque(std::string* out, std::size_t max);
  // Skips an opaque_auth (flavor and body).
  bool skip_auth();
  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// A call header with AUTH_NULL credentials.
void begin_call(XdrWriter& w, std::uint32_t xid, std::uint32_t program, std::uint32_t version,
                std::uint32_t procedure);
// Reads a reply header; true when it is the reply to xid, accepted and successful, the
// reader then standing at the results.
bool accept_reply(XdrReader& r, std::uint32_t xid);

struct CallHeader {
  std::uint32_t xid = 0;
  std::uint32_t program = 0;
  std::uint32_t version = 0;
  std::uint32_t procedure = 0;
};
// Reads a call header; false when the message is not a well-formed call.
bool read_call(XdrReader& r, CallHeader* call);
// Reply headers: accept_stat 0 success, 1 program unavailable, 2 program mismatch,
// 3 procedure unavailable, 4 garbage arguments.
void begin_reply(XdrWriter& w, std::uint32_t xid, std::uint32_t accept_stat);

// One record (all its fragments) over a stream socket.
Status send_record(int fd, const std::vector<std::uint8_t>& payload, const detail::Deadline& deadline);

// Takes records off one stream socket. A receive that ends half-way through a record (a
// time-out) keeps what came, and the next receive goes on from there: a stalled record is
// finished, never its rest read as the start of another. A record over kMaxRecord leaves
// the stream unusable: every later receive fails with kErrorInputProtocol.
class RecordReader {
 public:
  Status receive(int fd, std::vector<std::uint8_t>* payload, const detail::Deadline& deadline);

 private:
  std::vector<std::uint8_t> record_;  // fragments so far
  std::uint8_t mark_[4] = {};
  std::size_t mark_got_ = 0;  // bytes of the fragment's mark so far
  std::size_t body_left_ = 0;
  bool in_body_ = false;
  bool last_ = false;
  bool broken_ = false;
};

}  // namespace varnel::io::rpc
