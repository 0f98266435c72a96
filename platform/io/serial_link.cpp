// Serial ports through termios.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/io/port_map.h"
#include "platform/io/stream_link.h"

namespace varnel::io::detail {

namespace {

// Device numbers of pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
// The two bounds are inclusive: the constructor treats a descriptor whose device major lies
// between them, such as 136 or 143 but not 144, as a pseudo-terminal.
constexpr unsigned kPtySlaveMajorLast = 143;

// Pairs a numeric rate with its termios speed constant; the set_attribute validation and apply
// both look rates up in kBauds.
struct BaudCode {
  AttrValue baud;
  speed_t code;
};

constexpr BaudCode kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// Linear search of kBauds. On a hit it stores the code and returns true. On a miss it leaves *code
// untouched and returns false, which lets apply keep its B9600 fallback. For example, 19200 gives
// B19200, while 14400 gives false.
bool baud_code(AttrValue baud, speed_t* code) {
  for (const auto& b : kBauds) {
    if (b.baud == baud) {
      *code = b.code;
      return true;
    }
  }
  return false;
}

// Holds the framing the session asks for, kept apart from the device state so that a refused
// change leaves it untouched; the defaults are 9600 baud, 8N1 and no flow control.
struct LineConfig {
  AttrValue baud = 9600;
  AttrValue data_bits = 8;
  AttrValue parity = kParityNone;
  AttrValue stop_bits = kStopOne;
  AttrValue flow = kFlowNone;
  AttrValue xon = 0x11;
  AttrValue xoff = 0x13;
};

// Serial session over a terminal descriptor: termios framing, END_IN/END_OUT handling and the
// serial attributes, layered on the stream reads and writes of StreamLink.
class SerialLink final : public StreamLink {
 public:
  // If fstat fails, pseudo_terminal_ stays false and the descriptor is configured as a real port.
  SerialLink(int fd, std::string path) : StreamLink(fd), path_(std::move(path)) {
    struct stat st {};
    pseudo_terminal_ = fstat(fd, &st) == 0 && major(st.st_rdev) >= kPtySlaveMajorFirst &&
                       major(st.st_rdev) <= kPtySlaveMajorLast;
  }

  // Pushes the default config_ to the device; open_serial calls it once after construction and
  // treats a negative result as a failed open.
  Status configure() { return apply(config_); }

  Status read(std::uint8_t* buf, std::uint32_t count, std::uint32_t* got,
              const ReadRequest& request) override {
    // Termination is on when either the session flag or END_IN asks for it, so the default END_IN
    // of kEndTermChar stops reads at the term character even when kAttrTermCharEnable is off.
    ReadRequest r = request;
    r.stop_at_term_char = request.stop_at_term_char || end_in_ == kEndTermChar;
    return StreamLink::read(buf, count, got, r);
  }

  Status write(const std::uint8_t* buf, std::uint32_t count, std::uint32_t* sent,
               const WriteRequest& request) override {
    Status s = StreamLink::write(buf, count, sent, request);
    // The END step follows only a write that succeeded with send_end set; a negative status
    // returns at once.
    if (s < 0 || !request.send_end) return s;
    if (end_out_ == kEndTermChar) {
      std::uint32_t extra = 0;
      // The term character goes out in a second write with its own count, so *sent counts only the
      // caller's bytes; the status of this second write becomes the result.
      s = StreamLink::write(&request.term_char, 1, &extra, request);
    } else if (end_out_ == kEndBreak) {
      // The result of tcsendbreak is not checked, so s stays the status of the data write.
      tcsendbreak(fd(), 0);
    }
    return s;
  }

  Status flush_output(bool discard) override {
    // Without discard there is nothing to push, because writes go straight to the descriptor; with
    // discard, bytes still queued in the driver are dropped.
    if (discard) tcflush(fd(), TCOFLUSH);
    return kSuccess;
  }

  Status set_attribute(Attr attr, AttrValue v) override {
    // Changes are staged on a copy and reach config_ only after apply accepts them, so a refused
    // setting leaves both the device and the recorded state as they were.
    LineConfig next = config_;
    switch (attr) {
      case kAttrAsrlBaud: {
        speed_t code;
        if (!baud_code(v, &code)) return kErrorNsupAttrState;
        next.baud = v;
        break;
      }
      case kAttrAsrlDataBits:
        if (v < 5 || v > 8) return kErrorNsupAttrState;
        next.data_bits = v;
        break;
      case kAttrAsrlParity:
        if (v > kParitySpace) return kErrorNsupAttrState;
        next.parity = v;
        break;
      case kAttrAsrlStopBits:
        if (v != kStopOne && v != kStopTwo) return kErrorNsupAttrState;
        next.stop_bits = v;
        break;
      case kAttrAsrlFlowControl:
        // Flow control is a bit set of XON/XOFF and RTS/CTS, alone or together; any other value is
        // refused.
        if (v != kFlowNone && v != kFlowXonXoff && v != kFlowRtsCts && v != (kFlowXonXoff | kFlowRtsCts)) {
          return kErrorNsupAttrState;
        }
        next.flow = v;
        break;
      case kAttrAsrlXonChar:
        if (v > 255) return kErrorNsupAttrState;
        next.xon = v;
        break;
      case kAttrAsrlXoffChar:
        if (v > 255) return kErrorNsupAttrState;
        next.xoff = v;
        break;
      // END_IN and END_OUT change only how read and write behave, not termios, so they are stored
      // directly without apply.
      case kAttrAsrlEndIn:
        if (v != kEndNone && v != kEndTermChar) return kErrorNsupAttrState;
        end_in_ = v;
        return kSuccess;
      case kAttrAsrlEndOut:
        if (v != kEndNone && v != kEndTermChar && v != kEndBreak) return kErrorNsupAttrState;
        end_out_ = v;
        return kSuccess;
      // The number of waiting bytes comes from available() on each query and cannot be set.
      case kAttrAsrlAvailNum:
        return kErrorAttrReadOnly;
      default:
        return kErrorNsupAttr;
    }
    Status s = apply(next);
    if (s == kSuccess) config_ = next;
    return s;
  }

  Status get_attribute(Attr attr, AttrValue* v) override {
    switch (attr) {
      case kAttrAsrlBaud: *v = config_.baud; return kSuccess;
      case kAttrAsrlDataBits: *v = config_.data_bits; return kSuccess;
      case kAttrAsrlParity: *v = config_.parity; return kSuccess;
      case kAttrAsrlStopBits: *v = config_.stop_bits; return kSuccess;
      case kAttrAsrlFlowControl: *v = config_.flow; return kSuccess;
      case kAttrAsrlXonChar: *v = config_.xon; return kSuccess;
      case kAttrAsrlXoffChar: *v = config_.xoff; return kSuccess;
      case kAttrAsrlEndIn: *v = end_in_; return kSuccess;
      case kAttrAsrlEndOut: *v = end_out_; return kSuccess;
      case kAttrAsrlAvailNum: *v = available(); return kSuccess;
      default: return kErrorNsupAttr;
    }
  }

 protected:
  // Drops bytes the driver has received that no read has taken yet.
  void drop_system_input() override { tcflush(fd(), TCIFLUSH); }

 private:
  // Raw line, the given framing. A pseudo-terminal has no wire: it keeps 8 data bits and
  // no parity whatever it is told (and refuses some requests for them), so there the
  // session remembers those settings without handing them on.
  Status apply(const LineConfig& c) {
    // Starts from the current attributes so that fields this code leaves alone keep their values;
    // cfmakeraw then turns off echo, line editing and signal characters.
    termios t{};
    if (tcgetattr(fd(), &t) != 0) return kErrorIo;
    cfmakeraw(&t);
    // CLOCAL ignores the modem-control lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // Clears every framing bit first, so a change from odd to even parity, for example, leaves no
    // stale PARODD.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // set_attribute limits data_bits to 5..8, so the index is 0..3; for example, 7 selects CS7.
    t.c_cflag |= kSizes[c.data_bits - 5];
    if (c.parity == kParityOdd) t.c_cflag |= PARENB | PARODD;
    if (c.parity == kParityEven) t.c_cflag |= PARENB;
    if (c.parity == kParityMark) t.c_cflag |= PARENB | PARODD | CMSPAR;
    if (c.parity == kParitySpace) t.c_cflag |= PARENB | CMSPAR;
    if (c.parity != kParityNone) t.c_iflag |= INPCK;
    // Runs after the size and parity bits were set and overrides them, while config_ still reads
    // back the values that were asked for.
    if (pseudo_terminal_) {
      t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
      t.c_cflag |= CS8;
      t.c_iflag &= ~INPCK;
    }
    if (c.stop_bits == kStopTwo) t.c_cflag |= CSTOPB;
    if (c.flow & kFlowRtsCts) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (c.flow & kFlowXonXoff) t.c_iflag |= IXON | IXOFF;
    // The XON/XOFF characters are written even when software flow control is off; they act only
    // with IXON/IXOFF.
    t.c_cc[VSTART] = static_cast<cc_t>(c.xon);
    t.c_cc[VSTOP] = static_cast<cc_t>(c.xoff);
    // With both at zero, a read returns at once with whatever bytes are queued, even none.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t code = B9600;
    // The return value is ignored, so a rate missing from the table keeps B9600.
    baud_code(c.baud, &code);
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    // EINVAL from tcsetattr becomes an unsupported-state error; any other failure becomes an I/O
    // error.
    if (tcsetattr(fd(), TCSANOW, &t) != 0) return errno == EINVAL ? kErrorNsupAttrState : kErrorIo;
    return kSuccess;
  }

  std::string path_;
  bool pseudo_terminal_ = false;
  LineConfig config_;
  // END_IN starts as kEndTermChar, so reads stop at the term character until it is changed.
  AttrValue end_in_ = kEndTermChar;
  AttrValue end_out_ = kEndNone;
};

}  // namespace

// Maps the COM number to a device path, opens it, checks that it is a terminal, locks it,
// configures it and empties its input. Each failure fills *detail and returns null.
std::unique_ptr<Link> open_serial(const ResourceName& name, Detail* detail) {
  std::string path = com_port_path(name.com);
  if (path.empty()) {
    detail->status = kErrorRsrcNotFound;
    detail->text = "COM" + std::to_string(name.com) + " is not a serial port of this system (see the COM-port map).";
    return nullptr;
  }
  // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps open from
  // waiting on modem lines.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    // EBUSY reports the port as busy; every other open error reports it as not found.
    detail->status = err == EBUSY ? kErrorRsrcBusy : kErrorRsrcNotFound;
    detail->text = "COM" + std::to_string(name.com) + " (" + path + ") cannot be opened: " + std::strerror(err) + ".";
    return nullptr;
  }
  if (!isatty(fd)) {
    ::close(fd);
    detail->status = kErrorRsrcNotFound;
    detail->text = "COM" + std::to_string(name.com) + " (" + path + ") is not a terminal device.";
    return nullptr;
  }
  // Linux lets a terminal open twice; a port search must not write into a port another
  // session (of this or another process, or the driver library's copy of this layer) holds.
  // The lock goes with the descriptor when the session closes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before close can change it; EWOULDBLOCK means another holder has the lock,
    // and any other error is quoted.
    const int err = errno;
    ::close(fd);
    detail->status = kErrorRsrcBusy;
    detail->text = "COM" + std::to_string(name.com) + " (" + path + ") is in use" +
                   (err == EWOULDBLOCK ? std::string(" by another session.") : ": " + std::string(std::strerror(err)) + ".");
    return nullptr;
  }
  auto link = std::make_unique<SerialLink>(fd, path);
  Status s = link->configure();
  // A negative status from apply, such as kErrorIo or kErrorNsupAttrState, becomes the open's
  // status.
  if (s < 0) {
    detail->status = s;
    detail->text = "COM" + std::to_string(name.com) + " (" + path + ") refused the line settings.";
    return nullptr;
  }
  // Discards input already pending, so the first read sees only what arrives after the open.
  link->discard_input();
  return link;
}

}  // namespace varnel::io::detail
