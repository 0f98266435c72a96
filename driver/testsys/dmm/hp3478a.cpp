/*
 * Drives the 3478A meter with its single-letter program codes over the shared meter helpers. init
 * opens the session and may reset it; setup and config turn arguments into code strings; measure,
 * checkTerminals, selfTest and errorQuery trigger or send a code and read the reply. Each command
 * passes through writeInstrData, which builds it with its line feed in the file-wide g_command
 * before writing, so concurrent calls on any session would share that buffer. Argument checks
 * return param_error with the argument's number before any I/O.
 */
#include "driver/testsys/dmm/hp3478a.h"

#include <cstdio>
#include <cstring>

#include "driver/testsys/dmm/meter_io.h"
#include "driver/testsys/pause.h"
#include "driver/testsys/utility/utility.h"
#include "platform/io/session.h"

namespace quorvin {

namespace {

namespace io = varnel::io;
using testsys::first_bad;
using testsys::kInterpretReply;
using testsys::kMessage;
using testsys::not_boolean;
using testsys::out_of_range;
namespace meter = testsys::meter;

// The command buffer: 50 characters, the line feed and the terminator.
char g_command[52];

// Manual-range limits by F code (index 1..7); F code 7 has no upper limit.
struct FCodeRange {
  double lo, hi;
};
// Row 0 is never read, because config checks that the F code is 1..7 before indexing. Example: F
// code 3 allows a manual range of 0 to 3e7.
constexpr FCodeRange kRangeByFCode[] = {{0, 0},   {0, 300}, {0, 300}, {0, 3e7},
                                        {0, 3e7}, {0, 3},   {0, 3},   {0, 1e308}};

// Writes the text, read back into the reply after a pause of wait_ms.
Status command_then_read(Session vi, const char* command, double wait_ms, char* reply, std::size_t capacity) {
  Status s = hp3478a_writeInstrData(vi, command);
  if (s < 0) return s;
  testsys::pause_ms(wait_ms);
  return meter::read_text(vi, reply, capacity);
}

// Texts for bits 0..5 of the E reply, indexed by bit number in errorQuery.
constexpr const char* kErrorBits[] = {"Bad Checksums\n",      "Failed RAM Selftest\n", "Failed ROM Selftest\n",
                                      "A/D slope Error\n",    "A/D Failed Selftest\n", "A/D Link Failure\n"};

}  // namespace

short hp3478a_DetermineFunction(short function) {
  // Layer numbering 0..7 to F codes; 2 (ratio) has none.
  constexpr short kCodes[] = {2, 1, 99, 6, 5, 3, 4, 7};
  // Example: function 0 gives F code 2 and function 4 gives 5. Numbers outside 0..7, and function
  // 2, give 99, which config refuses.
  return function >= 0 && function <= 7 ? kCodes[function] : 99;
}

short hp3478a_DetermineRange(double range) {
  // The code starts at -2 and rises by one for each bound the range exceeds, so the first bound at
  // or above the range picks it; anything beyond 3000000 gives 7. Example: 10 exceeds 0.03, 0.3
  // and 3 and is within 30, giving 1; 0.02 gives -2.
  constexpr double kBounds[] = {0.03, 0.3, 3, 30, 300, 3000, 30000, 300000, 3000000};
  short code = -2;
  for (double bound : kBounds) {
    if (range <= bound) return code;
    ++code;
  }
  return 7;
}

Status hp3478a_init(Session* vi, const char* resource, unsigned short id_query, unsigned short reset) {
  if (!vi) return testsys::param_error(1);
  *vi = 0;
  if (Status s = first_bad(3, {not_boolean(id_query), not_boolean(reset)})) return s;
  if (!resource) return testsys::param_error(2);
  Session rm = 0;
  Status s = meter::open_session(resource, &rm, vi);
  // No session was opened, and open_session has already closed the manager if the resource failed,
  // so the status goes back with nothing to clean up.
  if (*vi == 0) return s;
  // The meter is never asked to identify itself; a requested query only turns a success into the
  // kIdQueryNotSupported status.
  if (s >= 0 && id_query) s = testsys::kIdQueryNotSupported;
  if (s >= 0 && reset) s = hp3478a_reset(*vi);
  // A failed setting or reset closes both sessions through initCleanUp, which zeroes *vi.
  if (s < 0) return hp3478a_initCleanUp(rm, vi, s);
  return s;
}

Status hp3478a_setup(Session vi, short auto_zero, short display_mode, const char* text, short digits) {
  // The checks number auto_zero as argument 2 through digits as 5. Text matters only in display
  // mode 2, where it must exist and hold at most 12 characters.
  if (Status s = first_bad(2, {not_boolean(auto_zero), out_of_range<short>(display_mode, 0, 2),
                               display_mode == 2 && (!text || std::strlen(text) > 12),
                               out_of_range<short>(digits, 3, 5)}))
    return s;
  char command[64];
  // Example: auto_zero 1 and digits 5 give Z1N5D3 in mode 0, Z1D1N5 in mode 1, and Z1N5D2HELLO in
  // mode 2 with text HELLO. Twelve text characters keep the command under writeInstrData's 50.
  switch (display_mode) {
    case 0: std::snprintf(command, sizeof command, "Z%dN%dD3", auto_zero, digits); break;
    case 1: std::snprintf(command, sizeof command, "Z%dD1N%d", auto_zero, digits); break;
    default: std::snprintf(command, sizeof command, "Z%dN%dD2%s", auto_zero, digits, text); break;
  }
  return hp3478a_writeInstrData(vi, command);
}

Status hp3478a_config(Session vi, short function, short auto_range, double range, short trigger) {
  const short f = hp3478a_DetermineFunction(function);
  // This also refuses the 99 of an unmapped function number.
  if (out_of_range<short>(f, 1, 7)) return testsys::param_error(2);
  if (not_boolean(auto_range)) return testsys::param_error(3);
  short range_code = 0;
  // Only a manual range is checked against the F code's limits and turned into an R code.
  if (auto_range == 0) {
    if (out_of_range(range, kRangeByFCode[f].lo, kRangeByFCode[f].hi)) return testsys::param_error(4);
    range_code = hp3478a_DetermineRange(range);
  }
  if (out_of_range<short>(trigger, 1, 5)) return testsys::param_error(5);
  char command[32];
  // Example: function 0, manual range 10 and trigger 1 give F2R1T1; with auto range the command is
  // F2RAT1.
  if (auto_range)
    std::snprintf(command, sizeof command, "F%dRAT%d", f, trigger);
  else
    std::snprintf(command, sizeof command, "F%dR%dT%d", f, range_code, trigger);
  return hp3478a_writeInstrData(vi, command);
}

Status hp3478a_measure(Session vi, double* reading) {
  if (!reading) return testsys::param_error(2);
  // The trigger makes the meter take a reading, which is then read as at most 13 characters and
  // parsed as a decimal number.
  Status s = io::assert_trigger(vi, io::kTriggerProtDefault);
  if (s < 0) return s;
  char reply[14];
  s = meter::read_text(vi, reply, sizeof reply);
  // A failed read zeroes the reading; an unparsable reply leaves it unchanged and returns
  // kInterpretReply.
  if (s < 0) {
    *reading = 0.0;
    return s;
  }
  return meter::parse_number(reply, reading) ? s : kInterpretReply;
}

Status hp3478a_checkTerminals(Session vi, short* terminals) {
  if (!terminals) return testsys::param_error(2);
  Status s = io::assert_trigger(vi, io::kTriggerProtDefault);
  if (s < 0) return s;
  testsys::pause_ms(10);
  // The reading the trigger produced is read and dropped, with its status ignored, so the bytes
  // read after B are B's reply.
  char discard[20];
  meter::read_text(vi, discard, sizeof discard);
  testsys::pause_ms(10);
  s = hp3478a_writeInstrData(vi, "B");
  if (s < 0) return s;
  testsys::pause_ms(10);
  unsigned char status[5] = {};
  std::uint32_t n = 0;
  s = io::read(vi, status, sizeof status, &n);
  if (s < 0) return s;
  if (n < sizeof status) return kInterpretReply;
  *terminals = static_cast<short>((status[1] >> 4) & 1);
  return s;
}

Status hp3478a_reset(Session vi) {
  char reply[51];
  Status s = hp3478a_writeInstrData(vi, "H1");
  if (s < 0) return s;
  // The reply to H1 is read into a local buffer and dropped; the returned status is the read's.
  return meter::read_text(vi, reply, sizeof reply);
}

Status hp3478a_selfTest(Session vi, short* result, char* message) {
  if (Status s = first_bad(2, {!result, !message})) return s;
  Status s = io::device_clear(vi);
  if (s < 0) return s;
  // The meter's self test takes a second; the operator can still abort and the screen stays live.
  WaitTime(1.0);
  char reply[11];
  // The E reply is parsed in base 16, while errorQuery parses the same code in base 8. A value of
  // 0 is PASS and any other value is FAIL.
  s = command_then_read(vi, "E", 10, reply, sizeof reply);
  if (s < 0) return s;
  long v = 0;
  if (!meter::parse_integer(reply, 16, &v)) return kInterpretReply;
  *result = static_cast<short>(v);
  std::snprintf(message, kMessage, "%s", v == 0 ? "PASS" : "FAIL");
  return s;
}

Status hp3478a_errorQuery(Session vi, long* code, char* message) {
  if (Status s = first_bad(2, {!code, !message})) return s;
  char reply[11];
  Status s = command_then_read(vi, "E", 10, reply, sizeof reply);
  if (s < 0) return s;
  long v = 0;
  // Example: the octal reply 17 gives 15.
  if (!meter::parse_integer(reply, 8, &v)) return kInterpretReply;
  *code = v;
  std::snprintf(message, kMessage, "%s", "NO ERRORS");
  // Each set bit overwrites the message, so the highest set bit's text is the one left. Example:
  // reply 5 (bits 0 and 2) leaves Failed ROM Selftest, while the code keeps the whole value.
  for (int bit = 0; bit < 6; ++bit)
    if (v & (1L << bit)) std::snprintf(message, kMessage, "%s", kErrorBits[bit]);
  return s;
}

Status hp3478a_writeInstrData(Session vi, const char* text) {
  if (!text) return testsys::param_error(2);
  const std::size_t n = std::strlen(text);
  // At most 50 characters are allowed, so the line feed and terminator fit in the 52-byte buffer.
  // Example: F2R1T1 is sent as 7 bytes, not counting the terminator.
  if (n > sizeof g_command - 2) return testsys::param_error(2);
  std::memcpy(g_command, text, n);
  g_command[n] = '\n';
  g_command[n + 1] = '\0';
  return meter::write_text(vi, std::string_view(g_command, n + 1));
}

Status hp3478a_readInstrData(Session vi, short max_count, char* buffer, long* count) {
  // The buffer is filled raw, with no terminator, and *count gets the bytes stored even when the
  // read fails.
  if (Status s = first_bad(2, {max_count < 0, !buffer, !count})) return s;
  *count = 0;
  std::uint32_t n = 0;
  const Status s = io::read(vi, buffer, static_cast<std::uint32_t>(max_count), &n);
  *count = static_cast<long>(n);
  return s;
}

Status hp3478a_errorMessage(Session vi, Status code, char* message) {
  if (!message) return testsys::param_error(3);
  return io::describe_driver_status(vi, code, testsys::hp3478a_texts(), message, kMessage);
}

Status hp3478a_revisionQuery(Session, char* driver_revision, char* instrument_revision) {
  if (Status s = first_bad(2, {!driver_revision, !instrument_revision})) return s;
  std::snprintf(driver_revision, kMessage, "%s", "HP3478A.lib, Ver 1.2");
  std::snprintf(instrument_revision, kMessage, "%s", "NA");
  // The texts are fixed and the session is unused; the status is the not-supported warning.
  return testsys::kRevisionQueryNotSupported;
}

Status hp3478a_close(Session vi) { return meter::close_with_manager(vi); }

Status hp3478a_initCleanUp(Session rm, Session* vi, Status status) {
  // With a null vi only the manager is closed. The status passed in is returned, so init can hand
  // it on.
  meter::close_session(rm, vi ? *vi : 0, status);
  if (vi) *vi = 0;
  return status;
}

Status hp3478a_readToFile(Session vi, const char* file_name, long count, long* count_out) {
  return meter::read_to_file(vi, file_name, count, count_out, 512);
}

Status hp3478a_writeFromFile(Session vi, const char* file_name, long count, long* count_out) {
  return meter::write_from_file(vi, file_name, count, count_out, 512);
}

}  // namespace quorvin
