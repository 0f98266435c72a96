/*
 * Implements the HP 34401A driver over a message-based session. Each call checks its arguments
 * first and returns a parameter status without any I/O when one fails. Otherwise it formats SCPI
 * text ending in CR LF and sends it through the meter I/O helpers. Queries read back a reply of at
 * most 256 bytes and parse it into numbers or text. Small integer codes from the caller (function,
 * resolution, trigger source, terminals, auto-zero, off/on) are indexes into keyword tables, so
 * the range checks keep each index inside its table.
 */
#include "driver/testsys/dmm/hp34401a.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "driver/testsys/dmm/meter_io.h"
#include "platform/io/session.h"

namespace quorvin {

namespace {

namespace io = varnel::io;
using testsys::first_bad;
using testsys::kInterpretReply;
using testsys::out_of_range;
namespace meter = testsys::meter;

// Indexed by function codes 0 to 10. kRangeByFunction follows the same order, and codes 9 and 10
// are configured without range or resolution.
constexpr const char* kFunctions[] = {"VOLT:AC", "VOLT", "VOLT:RAT", "CURR:AC", "CURR", "RES",
                                      "FRES",    "FREQ", "PER",      "CONT",    "DIOD"};
constexpr const char* kResolutions[] = {"MAX", "DEF", "MIN"};
constexpr const char* kMathFunctions[] = {"NULL", "AVER", "DB", "DBM", "LIM"};
constexpr const char* kTriggerSources[] = {"IMM", "EXT", "BUS"};
constexpr const char* kTerminals[] = {"REAR", "FRON"};
constexpr const char* kAutoZero[] = {"OFF", "ON", "ONCE"};
constexpr const char* kOffOn[] = {"OFF", "ON"};

struct FunctionRange {
  bool checked;
  double lo, hi;
};
// Manual range limits per function code, for example 0 to 3 for CURR. The three entries with
// checked false accept any range.
constexpr FunctionRange kRangeByFunction[] = {
    {true, 0, 750}, {true, 0, 1000},   {false, 0, 0},        {true, 0, 3},  {true, 0, 3}, {true, 0, 1e8},
    {true, 0, 1e8}, {true, 3, 300000}, {true, 3.3e-6, 0.33}, {false, 0, 0}, {false, 0, 0}};

// Size of every reply buffer; read_text is given this size, so a longer reply is cut.
constexpr std::size_t kReply = 256;

// A null text counts as too long and is refused with the same parameter status.
bool text_too_long(const char* text, std::size_t max) { return !text || std::strlen(text) > max; }

// Writes the query and reads its reply (cut at 255 characters).
Status query(Session vi, const char* command, char* reply) {
  Status s = meter::write_format(vi, "%s\r\n", command);
  if (s < 0) return s;
  return meter::read_text(vi, reply, kReply);
}

// A query whose reply is one integer.
Status query_short(Session vi, const char* command, short* value) {
  char reply[kReply];
  Status s = query(vi, command, reply);
  if (s < 0) return s;
  long v = 0;
  if (!meter::parse_integer(reply, 10, &v)) return kInterpretReply;
  *value = static_cast<short>(v);
  return s;
}

// count numbers separated by single characters.
bool parse_readings(const char* text, short count, double* readings) {
  const char* p = text;
  for (short i = 0; i < count; ++i) {
    if (i > 0) {
      if (*p == '\0') return false;
      ++p;
    }
    if (!meter::parse_number(p, &readings[i], &p)) return false;
  }
  return true;
}

// The expected number of readings is trigger count times sample count. For example, a reply
// "+1.00000000E+00,+5" gives 5 and a 5 * 24 + 256 = 376 byte buffer. The caller's readings array
// must hold that many values.
Status read_multiple(Session vi, const char* fetch, long timeout_ms, short* count, double* readings) {
  char reply[kReply];
  Status s = query(vi, ":TRIG:COUN?;:SAMP:COUN?", reply);
  if (s < 0) return s;
  double trigger_count = 0;
  long sample_count = 0;
  const char* p = nullptr;
  // The trigger count is read as a number and the sample count as an integer after one separator
  // character.
  if (!meter::parse_number(reply, &trigger_count, &p) || *p == '\0' ||
      !meter::parse_integer(p + 1, 10, &sample_count))
    return kInterpretReply;
  const double product = trigger_count * static_cast<double>(sample_count);
  // The readings come back as one short count: anything else cannot be a true count.
  if (!(product >= 1.0 && product < 32768.0)) return kInterpretReply;
  const short n = static_cast<short>(product);
  *count = n;

  s = meter::write_format(vi, "%s\r\n", fetch);
  if (s < 0) return s;
  io::AttrValue previous = 0;
  io::get_attribute(vi, io::kAttrTimeout, &previous);
  // The timeout applies to the fetch's read only; the previous value is restored right after,
  // whether or not the read succeeded.
  io::set_attribute(vi, io::kAttrTimeout, static_cast<io::AttrValue>(timeout_ms));
  // Room for every reading the meter holds ("+1.23456789E+00," is 16 characters).
  std::vector<char> data(static_cast<std::size_t>(n) * 24 + kReply);
  s = meter::read_text(vi, data.data(), data.size());
  io::set_attribute(vi, io::kAttrTimeout, previous);
  // Any negative read status is reported as the timeout error.
  if (s < 0) return io::kErrorTimeout;
  return parse_readings(data.data(), n, readings) ? s : kInterpretReply;
}

}  // namespace

Status hp34401a_init(const char* resource, unsigned short id_query, unsigned short reset, Session* vi) {
  // The session is cleared before anything else, so every failure returns with a zero session.
  if (!vi) return testsys::param_error(4);
  *vi = 0;
  if (Status s = first_bad(2, {testsys::not_boolean(id_query), testsys::not_boolean(reset)})) return s;
  if (!resource) return testsys::param_error(1);
  Session rm = 0;
  Status s = meter::open_session(resource, &rm, vi);
  // When no session opened there is nothing to clean up, and the open status is returned as is.
  if (*vi == 0) return s;
  if (s >= 0 && id_query) {
    char reply[kReply];
    s = meter::write_text(*vi, "*IDN?");
    if (s >= 0) s = meter::read_text(*vi, reply, kReply);
    // Only the first 22 characters of the identity reply are compared, so any firmware field after
    // them is accepted.
    if (s >= 0 && std::strncmp(reply, "HEWLETT-PACKARD,34401A", 22) != 0) s = testsys::kIdentityQueryFailed;
  }
  if (s >= 0 && reset) s = hp34401a_reset(*vi);
  // A failed identity check or reset closes the session and the manager, and zeroes *vi.
  if (s < 0) return hp34401a_initCleanUp(rm, vi, s);
  return s;
}

Status hp34401a_conf(Session vi, short function, short auto_range, double range, short resolution) {
  // Auto range must be 0 or 1. For example, function 1 with auto range 0, range 10 and resolution
  // 1 sends ":CONF:VOLT 10.000000,DEF".
  if (Status s = first_bad(2, {out_of_range<short>(function, 0, 10), testsys::not_boolean(auto_range)})) return s;
  const FunctionRange& limit = kRangeByFunction[function];
  // The range is checked only when auto range is off and the function has limits; it is sent with
  // six decimals.
  if (auto_range == 0 && limit.checked && out_of_range(range, limit.lo, limit.hi)) return testsys::param_error(4);
  // Resolution is checked even for codes 9 and 10, which never send it.
  if (out_of_range<short>(resolution, 0, 2)) return testsys::param_error(5);
  if (function >= 9) return meter::write_format(vi, ":CONF:%s\r\n", kFunctions[function]);
  if (auto_range) return meter::write_format(vi, ":CONF:%s AUTO,%s\r\n", kFunctions[function], kResolutions[resolution]);
  return meter::write_format(vi, ":CONF:%s %.6f,%s\r\n", kFunctions[function], range, kResolutions[resolution]);
}

Status hp34401a_confTrig(Session vi, short source, short auto_delay, double delay, long trigger_count,
                         long sample_count) {
  // With auto delay on, the delay value is still range-checked but not sent.
  if (Status s = first_bad(2, {out_of_range<short>(source, 0, 2), testsys::not_boolean(auto_delay),
                               out_of_range(delay, 0.0, 3600.0), out_of_range(trigger_count, 1L, 50000L),
                               out_of_range(sample_count, 1L, 50000L)}))
    return s;
  if (auto_delay)
    return meter::write_format(vi, ":TRIG:SOUR %s;COUN %ld;DEL:AUTO ON;:SAMP:COUN %ld\r\n",
                               kTriggerSources[source], trigger_count, sample_count);
  return meter::write_format(vi, ":TRIG:SOUR %s;DEL %.6f;COUN %ld;:SAMP:COUN %ld\r\n", kTriggerSources[source],
                             delay, trigger_count, sample_count);
}

Status hp34401a_confAperTime(Session vi, short function, double aperture) {
  // Only FREQ and PER (codes 7 and 8) take an aperture, from 1e-5 to 1.0.
  if (Status s = first_bad(2, {out_of_range<short>(function, 7, 8), out_of_range(aperture, 1e-5, 1.0)})) return s;
  return meter::write_format(vi, ":%s:APER %.6f\r\n", kFunctions[function], aperture);
}

Status hp34401a_confIntegratTime(Session vi, short function, double cycles) {
  // Only VOLT, CURR, RES and FRES take a number of power-line cycles, from 0.02 to 100. Any other
  // function fails the first check.
  const bool integrating = function == 1 || function == 4 || function == 5 || function == 6;
  if (Status s = first_bad(2, {!integrating, out_of_range(cycles, 0.02, 100.0)})) return s;
  return meter::write_format(vi, ":%s:NPLC %.6f\r\n", kFunctions[function], cycles);
}

Status hp34401a_confMisc(Session vi, short auto_zero, double bandwidth, short impedance_auto) {
  if (Status s = first_bad(2, {out_of_range<short>(auto_zero, 0, 2), out_of_range(bandwidth, 3.0, 200.0),
                               testsys::not_boolean(impedance_auto)}))
    return s;
  // The three settings go out in order, and the first negative status skips the rest.
  Status s = meter::write_format(vi, ":ZERO:AUTO %s\r\n", kAutoZero[auto_zero]);
  if (s >= 0) s = meter::write_format(vi, ":INP:IMP:AUTO %s\r\n", kOffOn[impedance_auto]);
  if (s >= 0) s = meter::write_format(vi, ":DET:BAND %.6f\r\n", bandwidth);
  return s;
}

// Arm, software trigger and abort are single unchecked writes.
Status hp34401a_waitForTrigger(Session vi) { return meter::write_text(vi, ":INIT\r\n"); }
Status hp34401a_softTrig(Session vi) { return meter::write_text(vi, "*TRG\r\n"); }
Status hp34401a_abortMeas(Session vi) { return meter::write_text(vi, ":ABOR\r\n"); }

Status hp34401a_beeper(Session vi, short state, short beep_now) {
  if (Status s = first_bad(2, {testsys::not_boolean(state), testsys::not_boolean(beep_now)})) return s;
  // When beep_now is set, the beep follows the state change in the same command line.
  if (beep_now) return meter::write_format(vi, "SYST:BEEP:STAT %s;:SYST:BEEP\r\n", kOffOn[state]);
  return meter::write_format(vi, "SYST:BEEP:STAT %s\r\n", kOffOn[state]);
}

// One initiate-and-fetch exchange parsed as a single number; the query status is kept on success.
Status hp34401a_singleMeas(Session vi, double* reading) {
  if (!reading) return testsys::param_error(2);
  char reply[kReply];
  Status s = query(vi, ":INIT;:FETC?", reply);
  if (s < 0) return s;
  return meter::parse_number(reply, reading) ? s : kInterpretReply;
}

Status hp34401a_multiMeas(Session vi, long timeout_ms, short* count, double* readings) {
  // Timeouts from 0 to 16960 ms are accepted; read_multiple sets the timeout for the fetch.
  if (Status s = first_bad(2, {out_of_range(timeout_ms, 0L, 16960L), !count, !readings})) return s;
  return read_multiple(vi, ":INIT;:FETC?", timeout_ms, count, readings);
}

Status hp34401a_fetchMeas(Session vi, short* count, double* readings, long timeout_ms) {
  // Fetches readings already taken without initiating a new measurement.
  if (Status s = first_bad(2, {!count, !readings, out_of_range(timeout_ms, 0L, 16960L)})) return s;
  return read_multiple(vi, ":FETC?", timeout_ms, count, readings);
}

Status hp34401a_actMathOp(Session vi, short function, short state) {
  if (Status s = first_bad(2, {out_of_range<short>(function, 0, 4), testsys::not_boolean(state)})) return s;
  // The state is sent as the number 0 or 1.
  return meter::write_format(vi, ":CALC:FUNC %s;STAT %d\r\n", kMathFunctions[function], state);
}

Status hp34401a_confNull(Session vi, double offset) {
  // The offset and the limits below are sent without a range check.
  return meter::write_format(vi, ":CALC:NULL:OFFS %.6f\r\n", offset);
}

Status hp34401a_confDbMeas(Session vi, double reference) {
  if (out_of_range(reference, 0.0, 200.0)) return testsys::param_error(2);
  return meter::write_format(vi, ":CALC:DB:REF %.6f\r\n", reference);
}

Status hp34401a_confDbmMeas(Session vi, short resistance) {
  // Reference resistances from 0 to 8000 are accepted.
  if (out_of_range<short>(resistance, 0, 8000)) return testsys::param_error(2);
  return meter::write_format(vi, ":CALC:DBM:REF %d\r\n", resistance);
}

Status hp34401a_confLimitTest(Session vi, double upper, double lower) {
  return meter::write_format(vi, ":CALC:LIM:UPP %.6f;LOW %.6f\r\n", upper, lower);
}

Status hp34401a_display(Session vi, short state, const char* text, short clear) {
  // Text of at most 12 characters. With clear set, the text is not sent and the display text is
  // cleared instead.
  if (Status s = first_bad(2, {testsys::not_boolean(state), text_too_long(text, 12), testsys::not_boolean(clear)}))
    return s;
  if (clear) return meter::write_format(vi, ":DISP:TEXT:CLE;:DISP:STAT %d\r\n", state);
  return meter::write_format(vi, ":DISP:TEXT \"%s\";:DISP:STAT %d\r\n", text, state);
}

Status hp34401a_checkTerminals(Session vi, short* terminals) {
  if (!terminals) return testsys::param_error(2);
  char reply[kReply];
  Status s = query(vi, ":ROUTE:TERM?", reply);
  if (s < 0) return s;
  char word[8] = {};
  // Only the first word of up to 7 characters is matched, case-insensitively: REAR gives 0 and
  // FRON gives 1.
  std::sscanf(reply, "%7s", word);
  short index = 0;
  // An unmatched reply leaves *terminals unwritten, while the query's own status is still
  // returned.
  if (hp34401a_stringToInt(kTerminals, 0, 1, word, &index) == 0) *terminals = index;
  return s;
}

Status hp34401a_checkScpiVersion(Session vi, short* year, short* revision) {
  if (Status s = first_bad(2, {!year, !revision})) return s;
  char reply[kReply];
  Status s = query(vi, ":SYST:VERS?", reply);
  if (s < 0) return s;
  long y = 0, r = 0;
  const char* p = nullptr;
  // Two integers separated by any one character; for example, "1991.0" gives year 1991 and
  // revision 0.
  if (!meter::parse_integer(reply, 10, &y, &p) || *p == '\0' || !meter::parse_integer(p + 1, 10, &r))
    return kInterpretReply;
  *year = static_cast<short>(y);
  *revision = static_cast<short>(r);
  return s;
}

Status hp34401a_calSecure(Session vi, const char* code, short state) {
  if (Status s = first_bad(2, {text_too_long(code, 12), testsys::not_boolean(state)})) return s;
  // The code is sent unquoted after the state number.
  return meter::write_format(vi, ":CAL:SEC:STAT %d,%s\r\n", state, code);
}

Status hp34401a_calCode(Session vi, const char* code) {
  if (text_too_long(code, 12)) return testsys::param_error(2);
  return meter::write_format(vi, ":CAL:SEC:CODE %s\r\n", code);
}

Status hp34401a_calStamp(Session vi, const char* message) {
  if (text_too_long(message, 40)) return testsys::param_error(2);
  return meter::write_format(vi, ":CAL:STR \"%s\"\r\n", message);
}

Status hp34401a_calibrate(Session vi, double value, short* result) {
  if (!result) return testsys::param_error(3);
  char command[kReply];
  // Sends the calibration value and the calibration query together, then reads the integer result.
  std::snprintf(command, sizeof command, ":CAL:VAL %.6f;:CAL?", value);
  return query_short(vi, command, result);
}

Status hp34401a_selfTest(Session vi, short* result, char* message) {
  if (Status s = first_bad(2, {!result, !message})) return s;
  const Status s = query_short(vi, "*TST?", result);
  // The message is the result in decimal, for example "0".
  if (s >= 0) std::snprintf(message, kReply, "%d", *result);
  return s;
}

Status hp34401a_errorQuery(Session vi, long* code, char* message) {
  if (Status s = first_bad(2, {!code, !message})) return s;
  char reply[kReply];
  Status s = query(vi, ":SYST:ERR?", reply);
  if (s < 0) return s;
  long v = 0;
  const char* p = nullptr;
  // A reply such as -113,"Undefined header" gives code -113 and the message Undefined header,
  // without the quotes. A reply without a comma after the code, or without two quotes, fails.
  if (!meter::parse_integer(reply, 10, &v, &p) || *p != ',') return kInterpretReply;
  const char* open = std::strchr(p, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close) return kInterpretReply;
  *code = v;
  std::snprintf(message, kReply, "%.*s", static_cast<int>(close - open - 1), open + 1);
  return s;
}

Status hp34401a_writeInstrData(Session vi, const char* text) {
  if (!text) return testsys::param_error(2);
  return meter::write_text(vi, text);
}

Status hp34401a_readInstrData(Session vi, short max_count, char* buffer, long* count) {
  if (Status s = first_bad(2, {max_count < 0, !buffer, !count})) return s;
  std::uint32_t n = 0;
  // A raw read of up to max_count bytes with no terminator added; *count is written even when the
  // read fails.
  const Status s = io::read(vi, buffer, static_cast<std::uint32_t>(max_count), &n);
  *count = static_cast<long>(n);
  return s;
}

Status hp34401a_reset(Session vi) {
  // Clears status, then resets the instrument, then sets a 10000 ms timeout, stopping at the first
  // negative status.
  Status s = meter::write_text(vi, "*CLS\r\n");
  if (s >= 0) s = hp34401a_defaultInstrSetup(vi);
  if (s >= 0) s = io::set_attribute(vi, io::kAttrTimeout, 10000);
  return s;
}

Status hp34401a_defaultInstrSetup(Session vi) { return meter::write_text(vi, "*RST"); }

Status hp34401a_revisionQuery(Session vi, char* driver_revision, char* instrument_revision) {
  if (Status s = first_bad(2, {!driver_revision, !instrument_revision})) return s;
  // The driver text is fixed and is written even if the query below fails.
  std::snprintf(driver_revision, kReply, "%s", "hp34401a.lib, Rev 1.2");
  char reply[kReply];
  Status s = meter::write_text(vi, "*IDN?");
  if (s >= 0) s = meter::read_text(vi, reply, kReply);
  if (s < 0) return s;
  const char* field = reply;
  // The instrument revision is everything after the third comma of the identity reply, up to the
  // line end; for example, "A,B,C,D" gives "D". Fewer than three commas fail.
  for (int commas = 0; commas < 3 && field; ++commas) {
    field = std::strchr(field, ',');
    if (field) ++field;
  }
  if (!field) return kInterpretReply;
  const std::size_t length = std::strcspn(field, "\r\n");
  std::snprintf(instrument_revision, kReply, "%.*s", static_cast<int>(length), field);
  return s;
}

Status hp34401a_errorMessage(Session vi, Status code, char* message) {
  if (!message) return testsys::param_error(3);
  // The code is looked up in this driver's status texts through the session helper.
  return io::describe_driver_status(vi, code, testsys::hp34401a_texts(), message, kReply);
}

Status hp34401a_close(Session vi) { return meter::close_with_manager(vi); }

Status hp34401a_initCleanUp(Session rm, Session* vi, Status status) {
  // Closes the session and its manager, then zeroes *vi when given, and returns the status it was
  // handed.
  meter::close_session(rm, vi ? *vi : 0, status);
  if (vi) *vi = 0;
  return status;
}

// Always succeeds without querying the instrument.
Status hp34401a_checkInstrStatus(Session) { return 0; }

// Searches table entries first to last inclusive, ignoring case and skipping null entries. It
// returns 0 at the first match, and kInterpretReply for no match or a null argument.
Status hp34401a_stringToInt(const char* const table[], short first, short last, const char* text, short* index) {
  if (!table || !text || !index) return testsys::kInterpretReply;
  for (short i = first; i <= last; ++i) {
    if (table[i] && strcasecmp(table[i], text) == 0) {
      *index = i;
      return 0;
    }
  }
  return testsys::kInterpretReply;
}

Status hp34401a_readToFile(Session vi, const char* file_name, long count, long* count_out) {
  return meter::read_to_file(vi, file_name, count, count_out, 256);
}

Status hp34401a_writeFromFile(Session vi, const char* file_name, long count, long* count_out) {
  return meter::write_from_file(vi, file_name, count, count_out, 256);
}

}  // namespace quorvin
