/*
 * XDR encoding and decoding of 32-bit words and variable-length opaques, the ONC RPC call and
 * reply headers built on them, and record marking over a stream socket. A client writes a call
 * with XdrWriter and begin_call, sends it with send_record, receives the answer through one
 * RecordReader per socket, and checks it with accept_reply before reading the results. A server
 * goes the other way, through read_call and begin_reply. XdrReader failures are sticky, so a run
 * of reads can be checked once through ok().
 */
#include "platform/io/rpc.h"

#include "platform/io/net.h"

namespace varnel::io::rpc {

// Big-endian: 0x01020304 becomes the bytes 01 02 03 04.
void XdrWriter::u32(std::uint32_t v) {
  out_.push_back(static_cast<std::uint8_t>(v >> 24));
  out_.push_back(static_cast<std::uint8_t>(v >> 16));
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
  out_.push_back(static_cast<std::uint8_t>(v));
}

// Length word, bytes, then zero padding to a multiple of four: 5 bytes take 4 + 5 + 3 = 12. The
// padding rule holds because every earlier write leaves out_ four-aligned.
void XdrWriter::opaque(const void* data, std::size_t size) {
  u32(static_cast<std::uint32_t>(size));
  const auto* p = static_cast<const std::uint8_t*>(data);
  out_.insert(out_.end(), p, p + size);
  while (out_.size() % 4) out_.push_back(0);
}

std::uint32_t XdrReader::u32() {
  // Written as a subtraction so pos_ + 4 cannot overflow. After the first failure every later read
  // returns 0 and leaves ok_ false.
  if (!ok_ || size_ - pos_ < 4) {
    ok_ = false;
    return 0;
  }
  const std::uint8_t* p = data_ + pos_;
  pos_ += 4;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool XdrReader::opaque(std::string* out, std::size_t max) {
  std::uint32_t n = u32();
  // Rounds up to the next multiple of four, so n = 5 gives padded = 8. Both the limit and the
  // padded size are checked before any byte is copied.
  std::size_t padded = (static_cast<std::size_t>(n) + 3) & ~std::size_t{3};
  if (!ok_ || n > max || size_ - pos_ < padded) {
    ok_ = false;
    return false;
  }
  out->assign(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += padded;
  return true;
}

// The flavor word is discarded. A body over 400 bytes fails the reader.
bool XdrReader::skip_auth() {
  u32();
  std::string body;
  return opaque(&body, 400);
}

void begin_call(XdrWriter& w, std::uint32_t xid, std::uint32_t program, std::uint32_t version,
                std::uint32_t procedure) {
  w.u32(xid);
  w.u32(0);  // CALL
  w.u32(2);  // RPC version
  w.u32(program);
  w.u32(version);
  w.u32(procedure);
  w.u32(0);  // credentials: AUTH_NULL
  w.u32(0);
  w.u32(0);  // verifier: AUTH_NULL
  w.u32(0);
}

// The final r.ok() matters: a failed read returns 0, which would otherwise pass as SUCCESS.
bool accept_reply(XdrReader& r, std::uint32_t xid) {
  if (r.u32() != xid) return false;
  if (r.u32() != 1) return false;  // REPLY
  if (r.u32() != 0) return false;  // MSG_ACCEPTED
  if (!r.skip_auth()) return false;
  return r.u32() == 0 && r.ok();   // SUCCESS
}

bool read_call(XdrReader& r, CallHeader* call) {
  call->xid = r.u32();
  // Message type must be CALL (0) and the RPC version 2.
  if (r.u32() != 0 || r.u32() != 2) return false;
  call->program = r.u32();
  call->version = r.u32();
  call->procedure = r.u32();
  return r.skip_auth() && r.skip_auth() && r.ok();
}

void begin_reply(XdrWriter& w, std::uint32_t xid, std::uint32_t accept_stat) {
  w.u32(xid);
  w.u32(1);  // REPLY
  w.u32(0);  // MSG_ACCEPTED
  w.u32(0);  // verifier: AUTH_NULL
  w.u32(0);
  w.u32(accept_stat);
  // Only version 1 is offered, as both the low and the high version.
  if (accept_stat == 2) {  // supported versions: low and high
    w.u32(1);
    w.u32(1);
  }
}

// Sends one fragment with the last-fragment bit set. A 10-byte payload gets the mark 0x8000000A.
Status send_record(int fd, const std::vector<std::uint8_t>& payload, const detail::Deadline& deadline) {
  std::vector<std::uint8_t> record;
  record.reserve(payload.size() + 4);
  std::uint32_t mark = 0x80000000u | static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) record.push_back(static_cast<std::uint8_t>(mark >> shift));
  record.insert(record.end(), payload.begin(), payload.end());
  return detail::send_all(fd, record.data(), record.size(), deadline);
}

Status RecordReader::receive(int fd, std::vector<std::uint8_t>* payload, const detail::Deadline& deadline) {
  payload->clear();
  while (!broken_) {
    std::size_t got = 0;
    if (!in_body_) {
      // The mark can arrive in pieces. mark_got_ keeps what a timed-out receive got, so the next
      // call resumes inside the mark.
      Status s = detail::receive_exact(fd, mark_ + mark_got_, sizeof mark_ - mark_got_, deadline, &got);
      mark_got_ += got;
      if (s < 0) return s;
      mark_got_ = 0;
      std::uint32_t word = (std::uint32_t{mark_[0]} << 24) | (std::uint32_t{mark_[1]} << 16) |
                           (std::uint32_t{mark_[2]} << 8) | mark_[3];
      body_left_ = word & 0x7FFFFFFFu;
      last_ = (word & 0x80000000u) != 0;
      // The limit covers all fragments so far plus this one. Going over leaves the loop and marks
      // the stream broken.
      if (record_.size() + body_left_ > kMaxRecord) break;
      record_.resize(record_.size() + body_left_);
      in_body_ = true;
    }
    if (body_left_ > 0) {
      // Fills the tail of record_ from size() - body_left_, so a receive after a time-out
      // continues at the first missing byte.
      Status s = detail::receive_exact(fd, record_.data() + record_.size() - body_left_, body_left_, deadline, &got);
      body_left_ -= got;
      if (s < 0) return s;
    }
    in_body_ = false;
    // Without the last bit the loop reads the mark of the next fragment into the same record.
    if (last_) {
      payload->swap(record_);
      record_.clear();
      return kSuccess;
    }
  }
  broken_ = true;
  return kErrorInputProtocol;
}

}  // namespace varnel::io::rpc
