/*
 * Drives the 7936 over the three GPIB sessions that init opens: configuration, data and control. A
 * call may first select the controller by sending 0x00 0x62 on the configuration session; callers
 * that have just selected pass false to skip this. Bytes go out with millisecond pauses on the
 * platform clock. Reads ask with 0x04 0x00 and then take flag-and-character pairs. init must
 * succeed before any other call, and close zeroes the handles.
 */
#include "driver/testsys/switch/controller7936.h"

#include "driver/testsys/pause.h"
#include "platform/io/session.h"

namespace quorvin::testsys {

namespace {
namespace io = varnel::io;
}  // namespace

Status Controller7936::write(Session s, const unsigned char* bytes, std::size_t count) {
  return io::write(s, bytes, static_cast<std::uint32_t>(count), nullptr);
}

Status Controller7936::select() {
  const unsigned char bytes[] = {0x00, 0x62};
  return write(config_, bytes, sizeof bytes);
}

// A failed open or attribute step closes the resource manager and zeroes every handle, so the next
// init starts fresh. All three attribute calls run, and the last negative status among them is
// returned.
Status Controller7936::init() {
  Status s = io::open_default_rm(&rm_);
  if (s < 0) return s;
  Session* const sessions[] = {&config_, &control_, &data_};
  const char* const resources[] = {"GPIB0::3::15", "GPIB0::3::0", "GPIB0::3::5"};
  for (int i = 0; i < 3; ++i) {
    s = io::open(rm_, resources[i], io::kNoLock, 0, sessions[i]);
    if (s < 0) {
      io::close(rm_);
      rm_ = config_ = control_ = data_ = 0;
      return s;
    }
  }
  const Status steps[] = {io::set_attribute(config_, io::kAttrTimeout, 10000),
                          io::set_buffer(config_, io::kReadBuf | io::kWriteBuf, 4000),
                          io::set_attribute(config_, io::kAttrWrBufOperMode, io::kFlushOnAccess)};
  for (Status step : steps)
    if (step < 0) s = step;
  if (s >= 0) s = reset();
  if (s < 0) {
    io::close(rm_);
    rm_ = config_ = control_ = data_ = 0;
  }
  return s;
}

Status Controller7936::rs232_setup(short value, short flag) {
  Status s = select();
  if (s < 0) return s;
  pause_ms(1);
  // config's (1, 0) sends 0x08 0x01; flag 1 would give 0x08 0x81.
  const unsigned char bytes[] = {0x08, static_cast<unsigned char>((value & 0xFF) | (flag == 1 ? 0x80 : 0))};
  s = write(data_, bytes, sizeof bytes);
  pause_ms(5);
  return s;
}

Status Controller7936::send_char(unsigned char c, bool with_select, bool pause_after) {
  if (with_select) {
    const Status s = select();
    if (s < 0) return s;
  }
  pause_ms(1);
  const Status s = write(data_, &c, 1);
  if (pause_after) pause_ms(5);
  return s;
}

Status Controller7936::send_string(const char* text, int length, bool with_select) {
  Status s = 0;
  if (with_select && (s = select()) < 0) return s;
  pause_ms(1);
  // Writes one byte at a time with 1 ms after each; the first failure stops the loop and is
  // returned.
  for (int i = 0; i < length; ++i) {
    s = write(data_, reinterpret_cast<const unsigned char*>(text + i), 1);
    pause_ms(1);
    if (s < 0) break;
  }
  return s;
}

Status Controller7936::read_chars(char* buffer, int count, bool with_select) {
  if (count < 1 || count > 1792 || !buffer) return param_error(2);
  Status s = 0;
  if (with_select && (s = select()) < 0) return s;
  pause_ms(1);
  const unsigned char ask[] = {0x04, 0x00};
  if ((s = write(data_, ask, sizeof ask)) < 0) return s;
  pause_ms(1);
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char pair[2] = {};
    std::uint32_t got = 0;
    s = io::read(data_, pair, 2, &got);
    if (s < 0) return s;
    // Each pair is flags then a character; the flags must have 0x04, and 0x01 ends the text
    // without storing its character. Flags 0x04 'R', 0x04 'S', 0x05 store "RS" and return 2. An
    // error partway through returns the error and drops the count.
    if (got < 2 || (pair[0] & 0x04) == 0) return io::kErrorInputProtocol;
    if (pair[0] & 0x01) break;
    buffer[stored++] = static_cast<char>(pair[1]);
  }
  return stored;
}

Status Controller7936::reset() {
  Status s = select();
  if (s < 0) return s;
  pause_ms(1);
  const unsigned char bytes[] = {0x00, 0x00};
  s = write(control_, bytes, sizeof bytes);
  pause_ms(100);
  return s;
}

Status Controller7936::close() {
  // Only the configuration session's close status is returned. All handles go to 0, so a later
  // init reopens everything.
  const Status s = io::close(config_);
  io::close(data_);
  io::close(control_);
  if (rm_) io::close(rm_);
  rm_ = config_ = data_ = control_ = 0;
  return s;
}

}  // namespace quorvin::testsys
