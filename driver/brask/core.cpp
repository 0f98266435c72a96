/*
 * Opens sessions to the test set, sets up each link (GPIB, serial, TCP/IP) and carries commands
 * and replies through state shared by the whole module. Brask_init opens the resource manager and
 * the session and applies the link's attributes. It can check an "OK" answer and reset, then
 * records the link so later writes follow that link's protocol. Brask_writeInstrData keeps the
 * last command in OutBuffer, and Brask_readInstrData resends it after a failed read, so every read
 * must follow the write of its own command. waittime is shared: each write waits for it and then
 * sets it for the next one. File transfers and the range checks used by the command functions
 * close the file.
 */
#include "driver/brask/core.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"
#include "driver/codec/state.h"
#include "platform/sys/clock.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace brask {

int current_mode = kModeNone;
// The last command without its line end; a failed read resends it, and a reply equal to it is
// reported as an echo.
char OutBuffer[kOutBufferSize] = {};
char InBuffer[kInBufferSize] = {};
int bytesRead = 0;
// Seconds to wait before a reply or a status poll: a write uses it and then sets 0.1 (serial
// query, TCP/IP) or 0.06 (GPIB poll), and the identity and option queries set it back to 0.08.
double waittime = 0.08;
// Emptied at the start of every read and filled from a reply by split_reply.
ValueSlots Buffer = {};

namespace {

constexpr char kNakByte = 0x15;
// A failed write, or a failed serial acknowledgement read, is tried once more.
constexpr int kAttempts = 2;
// With the 0.06 s wait set after a poll, 16 polls give a command about a second to complete.
constexpr int kCompletionPolls = 16;
// Status-byte bits; 0x10 + 0x20 = 48, the service-request mask written during GPIB set-up.
constexpr std::uint16_t kMessageAvailable = 0x10;
constexpr std::uint16_t kEventSummary = 0x20;

// The link of each open session: every session keeps its own protocol.
enum class Link { kNone, kGpib, kSerial, kTcpip };
struct SessionLink {
  ViSession vi = 0;
  Link link = Link::kNone;
};
constexpr int kTrackedSessions = 32;
SessionLink g_links[kTrackedSessions];
// Slot overwritten when all 32 slots are taken; it advances round robin.
int g_next_link = 0;

// Session 0 and untracked sessions count as kNone, so writes to them get neither a serial
// acknowledgement nor a GPIB completion poll.
Link link_of(ViSession vi) {
  if (vi == 0) return Link::kNone;
  for (const SessionLink& s : g_links)
    if (s.vi == vi) return s.link;
  return Link::kNone;
}

// An existing entry is updated first so a session is never listed twice, then a free slot (vi 0)
// is taken, and only then a slot is overwritten.
void remember_link(ViSession vi, Link link) {
  for (SessionLink& s : g_links)
    if (s.vi == vi) {
      s.link = link;
      return;
    }
  for (SessionLink& s : g_links)
    if (s.vi == 0) {
      s = {vi, link};
      return;
    }
  g_links[g_next_link] = {vi, link};  // more open sessions than tracked: reuse the oldest
  g_next_link = (g_next_link + 1) % kTrackedSessions;
}

void forget_link(ViSession vi) {
  for (SessionLink& s : g_links)
    if (s.vi == vi) s = {};
}

// Checked in this order without case; "ASRL1::INSTR" gives kSerial, and a resource naming none of
// the three gets kNone and no set-up.
Link link_of_resource(std::string_view resource) {
  if (contains_nocase(resource, "GPIB")) return Link::kGpib;
  if (contains_nocase(resource, "ASRL")) return Link::kSerial;
  if (contains_nocase(resource, "TCPIP")) return Link::kTcpip;
  return Link::kNone;
}

long write_line(ViSession vi, std::string_view line) {
  std::uint32_t sent = 0;
  return io().write(vi, line.data(), static_cast<std::uint32_t>(line.size()), &sent);
}

// GPIB gets a 2000 ms time-out and the others 5000 ms; all get 4000-byte buffers, then their own
// attributes, stopping at the first failure. Serial and TCP/IP reads end at '\n'.
long set_up_link(ViSession vi, Link link) {
  struct Setting {
    vio::Attr attr;
    vio::AttrValue value;
  };
  constexpr Setting kGpib[] = {{vio::kAttrWrBufOperMode, vio::kFlushOnAccess},
                               {vio::kAttrRdBufOperMode, vio::kFlushOnAccess},
                               {vio::kAttrSendEndEnable, 1}};
  constexpr Setting kSerial[] = {{vio::kAttrWrBufOperMode, vio::kFlushWhenFull},
                                 {vio::kAttrRdBufOperMode, vio::kFlushDisable},
                                 {vio::kAttrAsrlEndIn, vio::kEndTermChar},
                                 {vio::kAttrTermCharEnable, 1},
                                 {vio::kAttrTermChar, '\n'}};
  constexpr Setting kTcpip[] = {{vio::kAttrWrBufOperMode, vio::kFlushOnAccess},
                                {vio::kAttrRdBufOperMode, vio::kFlushOnAccess},
                                {vio::kAttrTermCharEnable, 1},
                                {vio::kAttrTermChar, '\n'}};
  const Setting* settings = nullptr;
  std::size_t count = 0;
  vio::AttrValue timeout = 5000;
  switch (link) {
    case Link::kGpib:
      settings = kGpib, count = std::size(kGpib), timeout = 2000;
      break;
    case Link::kSerial:
      settings = kSerial, count = std::size(kSerial);
      break;
    case Link::kTcpip:
      settings = kTcpip, count = std::size(kTcpip);
      break;
    case Link::kNone:
      return 0;
  }
  long status = io().set_attribute(vi, vio::kAttrTimeout, timeout);
  if (failed(status)) return status;
  status = io().set_buffer(vi, vio::kReadBuf | vio::kWriteBuf, 4000);
  if (failed(status)) return status;
  for (std::size_t i = 0; i < count; ++i) {
    status = io().set_attribute(vi, settings[i].attr, settings[i].value);
    if (failed(status)) return status;
  }
  // Only GPIB uses the event set-up and the completion protocol.
  if (link != Link::kGpib) return status;
  // Operation complete raises the event-summary bit; service requests on it and on
  // message-available are what the write protocol polls.
  status = io().enable_event(vi, vio::kEventServiceRequest, vio::kQueue, 0);
  if (failed(status)) return status;
  status = write_line(vi, "*ESE 1\r\n");
  if (failed(status)) return status;
  return write_line(vi, "*SRE 48\r\n");
}

// A '?' anywhere in the command marks it as a query.
bool is_query(std::string_view command) { return command.find('?') != std::string_view::npos; }

// The serial acknowledgement: "COMMAND RECEIVED" must start within its first 20 characters.
long check_acknowledgement(std::string_view ack, long read_status) {
  const std::size_t at = find_nocase(ack, "COMMAND RECEIVED");
  // A missing or late phrase wins over the NAK test, so a NAK reply without the phrase gives
  // kNotInThisMode.
  if (at == std::string_view::npos || at >= 20) return kNotInThisMode;
  if (!ack.empty() && ack[0] == kNakByte) return kNak;
  return read_status;
}

// Watches message-available after a query and event-summary after a command, stopping at the first
// poll that shows the bit; a failed status read counts as not seen.
long poll_completion(ViSession vi, bool query, long opc_status) {
  const std::uint16_t bit = query ? kMessageAvailable : kEventSummary;
  bool seen = false;
  for (int poll = 0; poll < kCompletionPolls && !seen; ++poll) {
    varnel::sys::delay_seconds(waittime);
    std::uint16_t stb = 0;
    seen = !failed(io().read_status_byte(vi, &stb)) && (stb & bit) != 0;
  }
  // Set whether or not completion was seen.
  waittime = 0.06;
  return seen ? opc_status : kNoCompletion;
}

// The event-summary bit of an earlier "*OPC" stays latched until the event status register
// is read; reading it (not "*CLS", which would also empty the error queue) lets the next
// completion poll wait for its own command.
void clear_event_status(ViSession vi) {
  if (failed(write_line(vi, "*ESR?\r\n"))) return;
  char register_text[33] = {};
  std::uint32_t got = 0;
  // The register's value is discarded; only the read matters.
  io().read(vi, register_text, sizeof register_text - 1, &got);
}

std::string_view trim(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

constexpr std::size_t kIdentityText = 100;  // caller's buffers of the identity texts

}  // namespace

// Closes the session when given, then the manager, and returns the status it was given so callers
// pass the original failure on.
long Brask_initCleanUp(ViSession rm, ViSession* session, long status) {
  if (session) {
    io().close(*session);
    *session = 0;
  }
  io().close(rm);
  return status;
}

long Brask_init(const char* resource, short id_query, short reset, ViSession* session) {
  // Parameters are checked before anything is opened; *session stays 0 on every failure.
  if (Brask_invalidViBooleanRange(id_query)) return param_out_of_range(2);
  if (Brask_invalidViBooleanRange(reset)) return param_out_of_range(3);
  if (!session) return param_out_of_range(4);
  *session = 0;
  const std::string_view res = resource ? resource : "";

  ViSession rm = 0;
  long status = io().open_default_rm(&rm);
  if (failed(status)) return status;
  ViSession vi = 0;
  status = io().open(rm, res, vio::kNoLock, 0, &vi);
  if (failed(status)) {
    io().close(rm);
    return status;
  }

  const Link link = link_of_resource(res);
  status = set_up_link(vi, link);
  if (failed(status)) return Brask_initCleanUp(rm, &vi, status);

  // Nothing is sent first: the answer is read as it arrives and passes only if it begins with
  // "OK".
  if (id_query) {
    char answer[513] = {};
    std::uint32_t got = 0;
    status = io().read(vi, answer, 512, &got);
    if (failed(status)) return Brask_initCleanUp(rm, &vi, status);
    if (got < 2 || answer[0] != 'O' || answer[1] != 'K')
      return Brask_initCleanUp(rm, &vi, kIdentityQueryFailed);
  }
  remember_link(vi, link);
  if (reset) {
    if (id_query) varnel::sys::delay_seconds(0.08);
    status = Brask_reset(vi);
    if (failed(status)) {
      // The link was already recorded, so a failed reset must remove it before the session closes.
      forget_link(vi);
      return Brask_initCleanUp(rm, &vi, status);
    }
  }
  // Codec state is reset only once the session is fully open.
  codec::reset_state_on_session_open();
  *session = vi;
  return status;
}

long Brask_writeInstrData(ViSession vi, const char* writeBuffer) {
  if (!writeBuffer) return param_out_of_range(2);
  // strnlen stops at kCommandMax + 1, so a longer command is caught without scanning it all.
  const std::string_view command(writeBuffer, strnlen(writeBuffer, kCommandMax + 1));
  if (command.size() > static_cast<std::size_t>(kCommandMax)) return param_out_of_range(2);
  char line[kOutBufferSize];
  std::memcpy(line, command.data(), command.size());
  std::memcpy(line + command.size(), "\r\n", 2);
  const std::string_view whole(line, command.size() + 2);
  // Reads and queries pass OutBuffer itself; the texts are then equal and no overlapping copy
  // happens.
  if (command != std::string_view(OutBuffer)) copy_bounded(OutBuffer, command);

  const Link link = link_of(vi);
  // Clears the latched event bit before a GPIB command; the buffer reset is skipped because it
  // sends no "*OPC" and so has no completion to wait for.
  if (link == Link::kGpib && !is_query(command) && !command.starts_with(":SYST:RES:CBUF")) clear_event_status(vi);
  long status = 0;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Serial discards both buffers before each attempt so the acknowledgement read belongs to this
    // command.
    if (link == Link::kSerial) {
      status = io().flush(vi, vio::kWriteBufDiscard);
      if (failed(status)) return status;
      status = io().flush(vi, vio::kReadBufDiscard);
      if (failed(status)) return status;
    }
    status = write_line(vi, whole);
    if (failed(status)) {
      if (attempt < kAttempts) continue;
      return status;
    }
    // Other links leave the loop after the first successful write.
    if (link != Link::kSerial) break;
    if (is_query(command)) {
      // The reply is read by the caller.
      varnel::sys::delay_seconds(waittime);
      waittime = 0.1;
      return status;
    }
    // A serial command always returns here: the acknowledgement decides the result.
    char ack[81] = {};
    std::uint32_t got = 0;
    const long read_status = io().read(vi, ack, 80, &got);
    if (failed(read_status)) {
      if (attempt < kAttempts) continue;
      return read_status;
    }
    return check_acknowledgement(std::string_view(ack, got), read_status);
  }

  // Reached only after a successful write on GPIB, TCP/IP or an untracked session.
  switch (link) {
    case Link::kGpib: {
      // The communication-buffer reset clears the status registers as well: no completion.
      if (command.starts_with(":SYST:RES:CBUF")) return status;
      const long opc = write_line(vi, "*OPC\r\n");
      if (failed(opc)) return opc;
      // Returns the "*OPC" write status once the bit is seen, kNoCompletion otherwise.
      return poll_completion(vi, is_query(command), opc);
    }
    case Link::kTcpip:
      varnel::sys::delay_seconds(waittime);
      waittime = 0.1;
      return status;
    default:
      return status;
  }
}

// The text ends at the first line feed; a carriage return before it stays, and Brask_read_IDN uses
// it to find its last field.
long Brask_readInstrData(ViSession vi, std::int32_t numberBytesToRead, char* readBuffer,
                         std::int32_t* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  // Cleared even when a parameter is rejected.
  std::memset(Buffer, 0, sizeof Buffer);
  if (numberBytesToRead < 0) return param_out_of_range(2);
  if (!readBuffer) return param_out_of_range(3);

  const auto size = static_cast<std::uint32_t>(numberBytesToRead);
  // Whatever happens, the caller gets a terminated text within the size it asked for.
  const auto terminate = [&](std::uint32_t at) {
    if (size > 0) readBuffer[at < size ? at : size - 1] = '\0';
  };
  std::uint32_t got = 0;
  long status = io().read(vi, readBuffer, size, &got);
  // One resend of OutBuffer and one more read; a second failure ends the call.
  if (failed(status)) {
    terminate(0);
    const long resent = Brask_writeInstrData(vi, OutBuffer);
    if (failed(resent)) return resent;
    got = 0;
    status = io().read(vi, readBuffer, size, &got);
    if (failed(status)) {
      terminate(0);
      return status;
    }
  }
  const void* lf = std::memchr(readBuffer, '\n', got);
  // No line feed within the bytes read: the text is kept, *numBytesRead stays 0 and Buffer stays
  // empty.
  if (!lf) {
    terminate(got);
    return kNotInThisMode;
  }
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - readBuffer);
  readBuffer[length] = '\0';
  if (numBytesRead) *numBytesRead = static_cast<std::int32_t>(length);
  const std::string_view reply(readBuffer, length);
  // A NAK reply is not split.
  if (!reply.empty() && reply[0] == kNakByte) return kNak;
  split_reply(reply, Buffer);
  // Buffer is already filled when an echo is reported.
  if (reply == std::string_view(OutBuffer)) return kEchoedCommand;
  return status;
}

// Uses a 500 ms time-out; success sets 5000 ms, not the earlier value. "M,D,S,C\r" gives mfg "M",
// desc "D", sn "S" and cmdset "C", each trimmed.
long Brask_read_IDN(ViSession vi, char* mfg, char* desc, char* sn, char* cmdset) {
  copy_bounded(OutBuffer, "*IDN?");
  vio::AttrValue previous_timeout = 5000;
  const bool known_timeout = !failed(io().get_attribute(vi, vio::kAttrTimeout, &previous_timeout));
  long status = io().set_attribute(vi, vio::kAttrTimeout, 500);
  waittime = 0.08;
  if (!failed(status)) status = Brask_writeInstrData(vi, OutBuffer);
  std::int32_t got = 0;
  if (!failed(status)) status = Brask_readInstrData(vi, 150, InBuffer, &got);
  if (failed(status)) {
    // A failed query must not leave the short identity time-out behind.
    if (known_timeout) io().set_attribute(vi, vio::kAttrTimeout, previous_timeout);
    return status;
  }
  bytesRead = got;
  status = io().set_attribute(vi, vio::kAttrTimeout, 5000);

  char* const outputs[] = {mfg, desc, sn, cmdset};
  for (char* o : outputs)
    if (o) o[0] = '\0';
  std::string_view reply(InBuffer, static_cast<std::size_t>(got));
  // Only the first 99 characters are parsed, so a carriage return beyond them gives
  // kConfigurationError.
  if (reply.size() > kIdentityText - 1) reply = reply.substr(0, kIdentityText - 1);
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = reply.find(',');
    // Fields parsed before a missing comma keep their values.
    if (comma == std::string_view::npos) return kConfigurationError;
    if (outputs[i]) copy_bounded(outputs[i], kIdentityText, trim(reply.substr(0, comma)));
    reply.remove_prefix(comma + 1);
  }
  const std::size_t cr = reply.find('\r');
  if (cr == std::string_view::npos) return kConfigurationError;
  if (cmdset) copy_bounded(cmdset, kIdentityText, trim(reply.substr(0, cr)));
  return status;
}

long Brask_read_OPT(ViSession vi, short* trans_m5, short* inter, short* inter_m5, short* tacan,
                    short* adsbo) {
  copy_bounded(OutBuffer, "*OPT?");
  waittime = 0.08;
  long status = Brask_writeInstrData(vi, OutBuffer);
  if (failed(status)) return status;
  std::int32_t got = 0;
  status = Brask_readInstrData(vi, 150, InBuffer, &got);
  if (failed(status)) return status;
  bytesRead = got;
  const std::string_view reply(InBuffer, static_cast<std::size_t>(got));
  const struct {
    short* flag;
    const char* token;
  } kTokens[] = {{trans_m5, "TM5"}, {inter, "INT"}, {inter_m5, "IM5"}, {tacan, "TAC"}, {adsbo, "ADSBO"}};
  // A flag is 1 when its token appears anywhere in the reply, in any case.
  for (const auto& t : kTokens)
    if (t.flag) *t.flag = contains_nocase(reply, t.token) ? 1 : 0;
  return status;
}

// "*RST" goes straight to the session: no acknowledgement and no completion poll.
long Brask_reset(ViSession vi) {
  const long status = write_line(vi, "*RST\r\n");
  if (failed(status)) return status;
  codec::reset_opstatus_subtype();
  varnel::sys::delay_seconds(0.08);
  return status;
}

long Brask_selfTest(ViSession, short*, char*) { return kSelfTestNotSupported; }
long Brask_errorQuery(ViSession, long*, char*) { return kErrorQueryNotSupported; }

// The I/O library's description is tried first; describe_status is used only when the library
// doesn't know the code. message needs 256 bytes.
long Brask_errorMessage(ViSession vi, long statusCode, char* message) {
  constexpr std::size_t kMessage = 256;
  if (!message) return param_out_of_range(3);
  statusCode = vio::normalized_status(statusCode);
  if (io().status_description(vi, statusCode, message, kMessage) != vio::kWarnUnknownStatus) return 0;
  return describe_status(statusCode, message, kMessage) ? 0 : vio::kWarnUnknownStatus;
}

long Brask_close(ViSession vi) {
  vio::AttrValue rm = 0;
  // The manager is read before the session closes, because it can't be read afterwards.
  long status = io().get_attribute(vi, vio::kAttrRmSession, &rm);
  if (failed(status)) return status;
  long first_failure = 0;
  if (link_of(vi) == Link::kGpib) {
    // A failed disable must not keep the session and its manager open.
    status = io().disable_event(vi, vio::kEventServiceRequest, vio::kQueue);
    if (failed(status)) first_failure = status;
  }
  forget_link(vi);
  status = io().close(vi);
  // A failed session close leaves the manager open.
  if (!failed(status)) status = io().close(static_cast<ViSession>(rm));
  return first_failure ? first_failure : status;
}

// The event queue is disabled on every exit; the status byte is read only for service-request
// events, and a failed context close wins over the disable result.
long Brask_waitOnVisaEvent(ViSession vi, std::uint32_t event_type, std::int32_t timeout_ms,
                           short* status_byte) {
  vio::Session context = 0;
  long status = io().wait_on_event(vi, event_type, static_cast<std::uint32_t>(timeout_ms), nullptr, &context);
  if (failed(status)) {
    io().disable_event(vi, event_type, vio::kQueue);
    return status;
  }
  if (event_type == vio::kEventServiceRequest) {
    std::uint16_t stb = 0;
    status = io().read_status_byte(vi, &stb);
    if (failed(status)) {
      io().close(context);
      io().disable_event(vi, event_type, vio::kQueue);
      return status;
    }
    if (status_byte) *status_byte = static_cast<short>(stb);
  }
  const long closed = io().close(context);
  const long disabled = io().disable_event(vi, event_type, vio::kQueue);
  return failed(closed) ? closed : disabled;
}

namespace {
constexpr std::uint32_t kFileBlock = 512;
// Each block written waits this one second.
constexpr double kFileBlockWait = 1.0;

struct File {
  explicit File(const char* name) : f(name ? varnel::sys::open_regular_file(name) : nullptr) {}
  ~File() {
    if (f) std::fclose(f);
  }
  std::FILE* f;
};
}  // namespace

// Reads 512-byte blocks until the count is covered or a read ends. With count 1200, reads start at
// 1200, 688 and 176 bytes remaining, and the third is the last. Each read asks for a full block.
long Brask_readToFile(ViSession vi, const char* filename, std::int32_t count, std::int32_t* ret_count) {
  if (ret_count) *ret_count = 0;
  // A new dump takes the old one's place only once it is complete: a failed one leaves it.
  varnel::sys::NewFile dump;
  if (!filename || !dump.open(filename)) return kFileOpen;
  std::FILE* const f = dump.stream();
  // Unbuffered: each block is written as it is read, so the count is what was written and a
  // full disk shows at the block it hit.
  std::setvbuf(f, nullptr, _IONBF, 0);
  long status = 0;
  std::int64_t remaining = count;
  char block[kFileBlock];
  for (;;) {
    const bool more_after = remaining > kFileBlock;
    std::uint32_t got = 0;
    status = io().read(vi, block, kFileBlock, &got);
    const std::size_t written = std::fwrite(block, 1, got, f);
    if (ret_count) *ret_count += static_cast<std::int32_t>(written);
    if (written < got) {
      status = kFileWrite;
      break;
    }
    remaining -= got;
    // A status of 0 or below ends the loop, as does the term-char status; other positive statuses
    // keep reading.
    if (!more_after || status <= 0 || status == vio::kSuccessTermChar) break;
  }
  // Done only once its bytes are in the file.
  if (!dump.finish() && status >= 0) return kFileWrite;
  return status;
}

// Sends count bytes in blocks; with count 1100 that is 512 and 512 without the end mark, then 76
// with it. A short read from the file sends what was read and stops.
long Brask_writeFromFile(ViSession vi, const char* filename, std::int32_t count, std::int32_t* ret_count) {
  if (ret_count) *ret_count = 0;
  File file(filename);
  if (!file.f) return kFileOpen;
  long status = 0;
  std::int64_t remaining = count;
  char block[kFileBlock];
  while (remaining > 0) {
    const bool last = remaining <= kFileBlock;
    const std::size_t want = last ? static_cast<std::size_t>(remaining) : kFileBlock;
    const std::size_t n = std::fread(block, 1, want, file.f);
    const bool short_block = n < want;
    // Blocks before the last are sent without the end mark.
    vio::AttrValue send_end = 1;
    const bool hold_end = !last && !short_block;
    if (hold_end) {
      io().get_attribute(vi, vio::kAttrSendEndEnable, &send_end);
      io().set_attribute(vi, vio::kAttrSendEndEnable, 0);
    }
    std::uint32_t sent = 0;
    status = io().write(vi, block, static_cast<std::uint32_t>(n), &sent);
    // The end-mark setting read before the write is restored.
    if (hold_end) io().set_attribute(vi, vio::kAttrSendEndEnable, send_end);
    varnel::sys::delay_seconds(kFileBlockWait);
    if (ret_count) *ret_count += static_cast<std::int32_t>(sent);
    if (failed(status) || !hold_end) break;
    remaining -= static_cast<std::int64_t>(n);
  }
  return status;
}

// Returns every shared value to its load state and forgets every session's link, so later writes
// get no link protocol until Brask_init.
void reset_driver_to_load() {
  current_mode = kModeNone;
  std::memset(OutBuffer, 0, sizeof OutBuffer);
  std::memset(InBuffer, 0, sizeof InBuffer);
  bytesRead = 0;
  waittime = 0.08;
  std::memset(Buffer, 0, sizeof Buffer);
  for (SessionLink& s : g_links) s = {};
  g_next_link = 0;
}

// Each check returns 1 when the value is outside the inclusive bounds.
short Brask_invalidViBooleanRange(short value) { return value != 0 && value != 1; }
short Brask_invalidViInt16Range(short value, short min, short max) { return value < min || value > max; }
short Brask_invalidViInt32Range(std::int32_t value, std::int32_t min, std::int32_t max) {
  return value < min || value > max;
}
short Brask_invalidViUInt8Range(std::uint8_t value, std::uint8_t min, std::uint8_t max) {
  return value < min || value > max;
}
short Brask_invalidViUInt16Range(std::uint16_t value, std::uint16_t min, std::uint16_t max) {
  return value < min || value > max;
}
short Brask_invalidViUInt32Range(std::uint32_t value, std::uint32_t min, std::uint32_t max) {
  return value < min || value > max;
}

namespace {
// Tolerant comparison: a value this close to a bound (relative to the bound's magnitude)
// counts as equal to it. Scaling by the value instead would let an infinite value pass.
constexpr double kRelativeTolerance = 1e-12;
// A bound of 1000 gives 1e-9; any bound of magnitude up to 1 gives 1e-12.
double tolerance(double bound) { return kRelativeTolerance * std::fmax(1.0, std::fabs(bound)); }
}  // namespace

short Brask_invalidViReal32Range(float value, float min, float max) {
  // The float value and bounds are widened and checked as doubles.
  return Brask_invalidViReal64Range(value, min, max);
}
short Brask_invalidViReal64Range(double value, double min, double max) {
  // NaN and infinite values are rejected whatever the bounds.
  if (!std::isfinite(value)) return 1;
  return value < min - tolerance(min) || value > max + tolerance(max);
}

}  // namespace brask
