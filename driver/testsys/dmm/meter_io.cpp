/*
 * Gives both meter drivers their session handling, command and reply text, reply parsing and
 * chunked file transfer, all over the platform io calls. The manager that open_session opens is
 * closed with the session either through close_session after a failed init, or through
 * close_with_manager, which finds it again from the session's attribute. write_format and
 * read_text keep commands and replies in bounded buffers, and parse_number and parse_integer turn
 * reply text into values.
 */
#include "driver/testsys/dmm/meter_io.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/io/session.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace quorvin::testsys::meter {

namespace io = varnel::io;

Status open_session(std::string_view resource, Session* rm, Session* vi) {
  *vi = 0;
  Status s = io::open_default_rm(rm);
  if (s < 0) return s;
  s = io::open(*rm, resource, io::kNoLock, 0, vi);
  if (s < 0) {
    io::close(*rm);
    *vi = 0;
    return s;
  }
  // All four settings are made, in this order, before any status is looked at. The first failure
  // is returned and the session is left open.
  const Status steps[] = {
      io::set_attribute(*vi, io::kAttrTimeout, 10000),
      io::set_buffer(*vi, io::kReadBuf | io::kWriteBuf, 4000),
      io::set_attribute(*vi, io::kAttrWrBufOperMode, io::kFlushOnAccess),
      io::set_attribute(*vi, io::kAttrRdBufOperMode, io::kFlushOnAccess),
  };
  for (Status step : steps)
    if (step < 0) return step;
  return 0;
}

Status close_session(Session rm, Session vi, Status status) {
  if (vi) io::close(vi);
  if (rm) io::close(rm);
  return status;
}

Status close_with_manager(Session vi) {
  io::AttrValue rm = 0;
  // If the manager cannot be found, vi is left open.
  Status s = io::get_attribute(vi, io::kAttrRmSession, &rm);
  if (s < 0) return s;
  s = io::close(vi);
  // The manager's close status is ignored.
  io::close(static_cast<Session>(rm));
  return s;
}

Status write_text(Session vi, std::string_view text) {
  return io::write(vi, text.data(), static_cast<std::uint32_t>(text.size()), nullptr);
}

Status write_format(Session vi, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return kInterpretReply;
  return write_text(vi, std::string_view(buffer, static_cast<std::size_t>(n)));
}

Status read_text(Session vi, char* buffer, std::size_t capacity, std::uint32_t* count) {
  std::uint32_t n = 0;
  // A zero capacity has no room for the terminator, so nothing is read.
  if (capacity == 0) return kInterpretReply;
  const Status s = io::read(vi, buffer, static_cast<std::uint32_t>(capacity - 1), &n);
  // The clamp keeps the terminator inside the buffer should the read report more than was asked.
  // Example: capacity 14 asks for 13 bytes and ends the text at the count read.
  buffer[n < capacity ? n : capacity - 1] = '\0';
  if (count) *count = n;
  return s;
}

bool parse_number(const char* text, double* value, const char** end) {
  if (!text) return false;
  char* stop = nullptr;
  errno = 0;
  // strtod skips leading blanks and also accepts hexadecimal, inf and nan. The loop below refuses
  // these when any x, n or i is among the characters used. Example: +1.234E+0 is taken whole.
  const double v = std::strtod(text, &stop);
  if (stop == text) return false;
  // Hexadecimal and "inf"/"nan" texts are no meter readings.
  for (const char* p = text; p < stop; ++p)
    if (*p == 'x' || *p == 'X' || *p == 'n' || *p == 'N' || *p == 'i' || *p == 'I') return false;
  *value = v;
  if (end) *end = stop;
  return true;
}

bool parse_integer(const char* text, long base, long* value, const char** end) {
  if (!text) return false;
  char* stop = nullptr;
  errno = 0;
  const long v = std::strtol(text, &stop, static_cast<int>(base));
  // Text with no digits, or a value beyond long, is refused. Example: 17 in base 8 gives 15.
  if (stop == text || errno == ERANGE) return false;
  *value = v;
  if (end) *end = stop;
  return true;
}

Status read_to_file(Session vi, const char* file_name, long count, long* count_out, std::size_t chunk) {
  if (count_out) *count_out = 0;
  // A new dump takes the old one's place only once it is complete: a failed one leaves it.
  varnel::sys::NewFile dump;
  if (!file_name || !dump.open(file_name)) return kFileOpen;
  std::FILE* const f = dump.stream();
  // Unbuffered: each chunk is written as it is read, so the count is what was written and a
  // full disk shows at the chunk it hit.
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::vector<char> buffer(chunk);
  Status s = 0;
  long total = 0;
  for (;;) {
    // Each pass asks for a whole chunk, or for the remaining count when it fits in one (0 when
    // count is not positive).
    const std::uint32_t want = static_cast<std::uint32_t>(count < static_cast<long>(chunk) ? (count > 0 ? count : 0) : static_cast<long>(chunk));
    std::uint32_t got = 0;
    s = io::read(vi, buffer.data(), want, &got);
    const std::size_t written = got ? std::fwrite(buffer.data(), 1, got, f) : 0;
    total += static_cast<long>(written);
    // A short file write ends the transfer with kFileWrite.
    if (written < got) {
      s = kFileWrite;
      break;
    }
    // The loop ends after the pass in which the remaining count fits in a chunk, the read status
    // is zero or negative, or the read stopped at the termination character. Example: count 1200
    // and chunk 512 with positive statuses ask for 512, 512, then 176.
    if (count <= static_cast<long>(chunk) || s <= 0 || s == io::kSuccessTermChar) break;
    count -= static_cast<long>(chunk);
  }
  if (count_out) *count_out = total;
  // Done only once its bytes are in the file.
  if (!dump.finish() && s >= 0) s = kFileWrite;
  return s;
}

Status write_from_file(Session vi, const char* file_name, long count, long* count_out, std::size_t chunk) {
  if (count_out) *count_out = 0;
  std::FILE* f = file_name ? varnel::sys::open_regular_file(file_name) : nullptr;
  if (!f) return kFileOpen;
  std::vector<char> buffer(chunk);
  Status s = 0;
  long total = 0;
  while (!std::feof(f)) {
    const std::size_t got = std::fread(buffer.data(), 1, chunk, f);
    std::uint32_t sent = 0;
    // The last piece, when the count fits in a chunk or the file ran short, is trimmed to the
    // count and sent with the session's own END setting.
    if (count <= static_cast<long>(chunk) || got < chunk) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count > 0 ? count : 0), got);
      s = io::write(vi, buffer.data(), static_cast<std::uint32_t>(n), &sent);
      total += sent;
      break;
    }
    io::AttrValue end_enable = 1;
    io::get_attribute(vi, io::kAttrSendEndEnable, &end_enable);
    // Earlier chunks go with END off, so the device sees one message, and the previous setting is
    // restored afterwards; if it cannot be read, 1 is restored. Example: count 1000 and chunk 512
    // send 512 bytes without END, then 488.
    io::set_attribute(vi, io::kAttrSendEndEnable, 0);
    s = io::write(vi, buffer.data(), static_cast<std::uint32_t>(chunk), &sent);
    io::set_attribute(vi, io::kAttrSendEndEnable, end_enable);
    total += sent;
    if (s < 0) break;
    count -= static_cast<long>(chunk);
  }
  if (count_out) *count_out = total;
  // A dump is kept: done only once its bytes are in the file.
  if (!varnel::sys::finish_file(f) && s >= 0) s = kFileWrite;
  return s;
}

}  // namespace quorvin::testsys::meter
