/*
 * Drives one Calder over a serial session through the io layer. Every exchange uses the shared
 * buffers: set_command or snprintf fills calder_command_buffer, Calder_writeInstrData discards
 * pending I/O and sends it with a newline, and read_reply fills calder_reply_buffer. One command
 * therefore has to finish before the next begins. Identity, options and history replies are parsed
 * here, and each row of calder_commands.def becomes a Calder_<name> run through kCalderDriver.
 * Calder_read_OPT refreshes calder_uat_flag, which Calder_Xpdr_Antenna_Gain depends on.
 */
#include "app/instruments/calder/calder_driver.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "app/core/helpers.h"
#include "app/instruments/command_table.h"
#include "platform/io/session.h"
#include "platform/sys/clock.h"

namespace varnel {

char calder_command_buffer[kCalderCommandSize];
char calder_reply_buffer[kCalderReplySize];
// Count of bytes from the last Calder_readInstrData, reset to 0 at the start of each read.
std::uint32_t calder_bytes_read = 0;
// Set only by Calder_read_OPT. It decides whether an antenna gain command carries a third value.
int calder_uat_flag = 0;

namespace {

// Applied as the session's I/O timeout at open.
constexpr std::uint32_t kCalderTimeoutMs = 500;
constexpr std::uint32_t kCalderBufferBytes = 4000;

// The write buffer is discarded first; if that fails, the read buffer is left untouched.
CalderStatus discard_buffers(io::Session vi) {
  CalderStatus s = io::flush(vi, io::kWriteBufDiscard);
  if (s < 0) return s;
  return io::flush(vi, io::kReadBufDiscard);
}

// Reads up to count bytes into the reply buffer, its text ending after them.
CalderStatus read_reply(io::Session vi, long count) {
  long got = 0;
  const CalderStatus s = Calder_readInstrData(vi, count, calder_reply_buffer, &got);
  end_reply(calder_reply_buffer, sizeof calder_reply_buffer, got);
  return s;
}

// Writes the command buffer and reads up to count bytes into the reply buffer.
CalderStatus query(io::Session vi, int count) {
  const CalderStatus s = Calder_writeInstrData(vi, calder_command_buffer);
  // A failed write skips the read, so the reply buffer keeps its previous text.
  if (s < 0) return s;
  return read_reply(vi, count);
}

// Commands longer than the buffer are cut to fit rather than refused.
void set_command(const char* text) { bounded_copy(calder_command_buffer, sizeof calder_command_buffer, text, std::strlen(text)); }

}  // namespace

CalderStatus Calder_init(const char* resource, short id_query, short reset, io::Session* vi) {
  *vi = 0;
  io::Session rm = 0;
  CalderStatus s = io::open_default_rm(&rm);
  if (s != 0) return s;
  // A null resource is opened as an empty text. If the open fails, the resource manager is closed
  // so nothing stays open.
  s = io::open(rm, resource ? resource : "", io::kNoLock, 0, vi);
  if (s != 0) {
    io::close(rm);
    *vi = 0;
    return s;
  }
  if ((s = io::set_attribute(*vi, io::kAttrTimeout, kCalderTimeoutMs)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_buffer(*vi, io::kReadBuf | io::kWriteBuf, kCalderBufferBytes)) < 0)
    return init_clean_up(rm, vi, s);
  // With the termination character set to newline and enabled, a read ends at the instrument's
  // line end instead of waiting for the full count or the timeout.
  if ((s = io::set_attribute(*vi, io::kAttrTermChar, '\n')) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrTermCharEnable, 1)) < 0) return init_clean_up(rm, vi, s);
  if (id_query) {
    // The 513-byte zeroed buffer gets at most 512 bytes, so the reply always stays terminated for
    // strncmp.
    char id[513] = {};
    std::uint32_t got = 0;
    if ((s = io::write(*vi, "*IDN?\n", 6, &got)) < 0) return init_clean_up(rm, vi, s);
    if ((s = io::read(*vi, id, 512, &got)) < 0) return init_clean_up(rm, vi, s);
    // Compares the 13 characters of kCalderIdPrefix, so any model number that starts with those
    // digits passes.
    if (std::strncmp(id, kCalderIdPrefix, 13) != 0) return init_clean_up(rm, vi, kCalderIdentityFailed);
  }
  if (reset && (s = Calder_reset(*vi)) < 0) return init_clean_up(rm, vi, s);
  const CalderStatus flushed = discard_buffers(*vi);
  if (flushed < 0) return flushed;
  // Returns the last attribute or reset status, which can be a nonnegative warning rather than 0.
  return s;
}

CalderStatus Calder_writeInstrData(io::Session vi, const char* command) {
  // Stale bytes from earlier exchanges are discarded before every command, so the read that
  // follows sees only the new reply.
  const CalderStatus d = discard_buffers(vi);
  if (d < 0) return d;
  char line[kCalderCommandSize + 2];
  // The command is cut to 252 bytes. The newline then fits in line, which holds up to 253 bytes
  // plus spare room.
  const std::size_t n = strnlen(command, kCalderCommandSize);
  std::memcpy(line, command, n);
  line[n] = '\n';
  std::uint32_t sent = 0;
  const CalderStatus s = io::write(vi, line, static_cast<std::uint32_t>(n + 1), &sent);
  // The 0.1 s pause runs after every write, whether it succeeded or failed.
  sys::delay_seconds(0.1);
  return s;
}

CalderStatus Calder_readInstrData(io::Session vi, long count, char* buffer, long* bytes_read) {
  calder_bytes_read = 0;
  // A negative count becomes an empty read. buffer must hold count bytes, because it is
  // zero-filled first.
  if (count < 0) count = 0;
  std::memset(buffer, 0, static_cast<std::size_t>(count));
  std::uint32_t got = 0;
  const CalderStatus s = io::read(vi, buffer, static_cast<std::uint32_t>(count), &got);
  calder_bytes_read = got;
  if (bytes_read) *bytes_read = static_cast<long>(got);
  return s;
}

CalderStatus Calder_reset(io::Session vi) {
  std::uint32_t sent = 0;
  const CalderStatus s = io::write(vi, "*RST\n", 5, &sent);
  // Gives the instrument 2 s after *RST before the next command.
  sys::delay_seconds(2.0);
  return s;
}

CalderStatus Calder_close(io::Session vi) {
  io::AttrValue rm = 0, user = 0;
  // The resource manager's session is read before vi is closed, because the attribute can no
  // longer be read afterwards.
  CalderStatus s = io::get_attribute(vi, io::kAttrRmSession, &rm);
  if (s < 0) return s;
  s = io::get_attribute(vi, io::kAttrUserData, &user);
  if (s < 0) return s;
  s = io::close(vi);
  // The manager opened in Calder_init is closed as well; only vi's close status is returned.
  io::close(static_cast<io::Session>(rm));
  return s;
}

CalderStatus Calder_read_IDN(io::Session vi, CalderIdentity* id) {
  set_command("*IDN?");
  Calder_writeInstrData(vi, calder_command_buffer);
  // Up to 150 bytes are read. A reply of "CALDERTEK,6000,123,1.2\r\n" gives maker CALDERTEK, model
  // 6000, serial 123 and firmware 1.2.
  const CalderStatus s = read_reply(vi, 150);
  if (s < 0) return s;
  // Fields are cut to their texts; a missing field leaves its text empty.
  const std::string_view reply(calder_reply_buffer);
  std::string_view rest = reply;
  auto next = [&rest](bool last) {
    // The first three fields end at a comma. The last ends at the first blank or line-end
    // character, which keeps the line end out of firmware.
    std::size_t end = last ? rest.find_first_of(" \t\r\n") : rest.find(',');
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view field = rest.substr(0, end);
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
    return field;
  };
  const std::string_view maker = next(false), model = next(false), serial = next(false), firmware = next(true);
  bounded_copy(id->maker, sizeof id->maker, maker.data(), maker.size());
  bounded_copy(id->model, sizeof id->model, model.data(), model.size());
  bounded_copy(id->serial, sizeof id->serial, serial.data(), serial.size());
  bounded_copy(id->firmware, sizeof id->firmware, firmware.data(), firmware.size());
  return s;
}

CalderStatus Calder_read_OPT(io::Session vi, short* ms, short* tcas, short* uat) {
  set_command("*OPT?");
  // The reply has at most 50 bytes, and each flag is taken from a search of it for its word.
  CalderStatus s = query(vi, 50);
  if (s < 0) return s;
  *ms = contains_nocase(calder_reply_buffer, "MS");
  *tcas = contains_nocase(calder_reply_buffer, "TCAS");
  *uat = contains_nocase(calder_reply_buffer, "UAT");
  calder_uat_flag = *uat;
  return s;
}

CalderStatus Calder_read_Bytes_Available(io::Session vi, long* count) {
  io::AttrValue n = 0;
  const CalderStatus s = io::get_attribute(vi, io::kAttrAsrlAvailNum, &n);
  // count keeps its value when the attribute read fails.
  if (s >= 0) *count = static_cast<long>(n);
  return s;
}

CalderStatus Calder_errorMessage(io::Session vi, long status, char* text) {
  return static_cast<CalderStatus>(driver_error_message(vi, status, text));
}

CalderStatus Calder_Xpdr_Antenna_Gain(io::Session vi, double gain1, double gain2, double gain3) {
  short ms = 0, tcas = 0, uat = 0;
  // The options are read first so calder_uat_flag matches this instrument before the command is
  // built.
  const CalderStatus s = Calder_read_OPT(vi, &ms, &tcas, &uat);
  if (s < 0) return s;
  const double gains[3] = {gain1, gain2, gain3};
  for (int i = 0; i < 3; ++i)
    if (!(gains[i] >= 0.0 && gains[i] <= 20.9)) return calder_param_error(i + 2);
  // Without UAT only two gains are sent, although gain3 is still range-checked.
  if (calder_uat_flag)
    std::snprintf(calder_command_buffer, sizeof calder_command_buffer, "XPDR:ANT:GAIN %.1f, %.1f, %.1f", gain1, gain2,
                  gain3);
  else
    std::snprintf(calder_command_buffer, sizeof calder_command_buffer, "XPDR:ANT:GAIN %.1f, %.1f", gain1, gain2);
  return Calder_writeInstrData(vi, calder_command_buffer);
}

void calder_parse_history(const char* reply, CalderHistory* h) {
  std::string_view r(reply);
  // "COUN=--" marks an empty history, and h is left completely untouched.
  if (r.find("COUN=--") != std::string_view::npos) return;
  // Text between the first "=" and the first ";" (or CR when allowed); false when the
  // record is cut short.
  auto value = [&r](bool cr_ends, std::string_view* out, std::size_t* end) {
    const std::size_t eq = r.find('=');
    std::size_t stop = r.find(';');
    if (stop == std::string_view::npos && cr_ends) stop = r.find('\r');
    // Fails when either delimiter is missing or the "=" comes after the delimiter, for example a
    // ";" before the next "=".
    if (eq == std::string_view::npos || stop == std::string_view::npos || eq > stop) return false;
    *out = r.substr(eq + 1, stop - eq - 1);
    *end = stop;
    return true;
  };
  // Skips the delimiter and the character after it. Past the end, the rest becomes empty and the
  // loop stops.
  auto drop_past = [&r](std::size_t pos) { r = pos + 2 <= r.size() ? r.substr(pos + 2) : std::string_view{}; };
  int i = 0;
  std::size_t marker = r.find("COUN=");
  while (!r.empty() && i < kCalderHistoryRecords && marker != std::string_view::npos) {
    std::string_view v;
    std::size_t end = 0;
    if (!value(false, &v, &end)) return;
    // The count field is parsed in decimal; non-numeric text gives 0.
    h->count[i] = std::strtol(std::string(v).c_str(), nullptr, 10);
    drop_past(end);

    const std::size_t hex = r.find("0x");
    const std::size_t semi = r.find(';');
    if (hex == std::string_view::npos || semi == std::string_view::npos || hex > semi) return;
    // The message is the text after "0x" up to the next ";", cut to 49 characters.
    bounded_copy(h->message[i], kCalderMessageSlot, r.data() + hex + 2, semi - hex - 2);
    drop_past(semi);

    if (!value(false, &v, &end)) return;
    const double ms = std::strtod(std::string(v).c_str(), nullptr);
    // The time is given in milliseconds and printed as seconds. Adding half a millisecond rounds
    // up: 1234.2 ms gives "1.235" where the plain value would print "1.234".
    std::snprintf(h->time[i], kCalderTimeSlot, "%.3f", ms / 1000.0 + 0.0005);
    drop_past(end);

    std::size_t chan_end = std::string_view::npos;
    if (value(true, &v, &end)) {
      // Only "TOP" gives 0. Any other word, or a field that cannot be parsed, gives 1.
      h->antenna[i] = v == "TOP" ? 0 : 1;
      chan_end = end;
    } else {
      h->antenna[i] = 1;
    }
    // The loop keeps going only while a "CHAN=" is still found in the rest. In that case the
    // antenna value has to have ended at a ";".
    marker = r.find("CHAN=");
    if (marker != std::string_view::npos) {
      if (chan_end == std::string_view::npos || r[chan_end] != ';') return;  // record ends here
      drop_past(chan_end);
    }
    // Without a TYPE field the loop starts over without advancing i, so the next record is written
    // into the same entry.
    if (r.substr(0, 5) != "TYPE=") continue;
    const bool has_semi = r.find(';') != std::string_view::npos;
    if (!value(true, &v, &end)) return;
    h->type[i] = static_cast<short>(std::strtol(std::string(v).c_str(), nullptr, 10));
    // An entry counts as complete only after its type is read.
    ++i;
    // A type that ends at a line end instead of ";" makes it the last record.
    if (has_semi && r[end] == ';')
      drop_past(end);
    else
      r = {};
  }
}

CalderStatus Calder_read_History_Data(io::Session vi, CalderHistory* h) {
  set_command(":I:VARNL:HIST:DATA?");
  CalderStatus s = Calder_writeInstrData(vi, calder_command_buffer);
  if (s < 0) return s;
  // Reads up to 1024 bytes, which fits the 1420-byte reply buffer with room to terminate.
  s = read_reply(vi, kCalderMaxRead);
  if (s < 0) return s;
  // Only the first entry's count, message and time and the first two antennas are cleared; types
  // keep the caller's values.
  h->count[0] = 0;
  h->message[0][0] = '\0';
  h->time[0][0] = '\0';
  h->antenna[0] = h->antenna[1] = 0;
  calder_parse_history(calder_reply_buffer, h);
  return s;
}

// ---- The table commands ----

namespace {

// Choice lists that rows take through CHOICES, their counts taken from each array's size.
constexpr const char* kFlowTexts[] = {"SYST:SER:FCON NONE", "SYST:SER:FCON XON", "SYST:SER:FCON HARD"};
constexpr const char* kConnectTexts[] = {"SYST:ANT:CONN DIR", "SYST:ANT:CONN ANT", "SYST:ANT:CONN COUP"};
constexpr const char* kPowerUnits[] = {"DBM", "DBW", "W"};
constexpr const char* kDistanceUnits[] = {"FEET", "MET", "METERS"};
constexpr const char* kDownlinkFormats[] = {"DF17", "DF18", "DF19"};
constexpr const char* kHistoryStateTexts[] = {":I:VARNL:HIST:STOP", ":I:VARNL:HIST:STAR"};
constexpr const char* kHistorySyncTexts[] = {":I:VARNL:HIST:SYNC OFF", ":I:VARNL:HIST:SYNC ON"};
constexpr const char* kEastWest[] = {"EAST", "WEST"};
constexpr const char* kNorthSouth[] = {"NORT", "SOUT"};
constexpr const char* kUf4StateTexts[] = {"XPDR:MEAS:STOP", "XPDR:MEAS:MS:UF4:STAR"};
constexpr const char* kAntennaSelectTexts[] = {"XPDR:ANT:SEL TOP", "XPDR:ANT:SEL BOTT"};
constexpr const char* kAddressStateTexts[] = {"XPDR:ADDR:STAT AUTO", "XPDR:ADDR:STAT MAN"};
constexpr const char* kRegisterQueries[] = {
    "ADSB:MON:BD05?",     "ADSB:MON:BD06?",     "ADSB:MON:BD08?",     "ADSB:MON:BD09?",
    "ADSB:MON:BD0A?",     "ADSB:MON:BD61:ST1?", "ADSB:MON:BD61:ST2?", "ADSB:MON:BD62:ST0?",
    "ADSB:MON:BD62:ST1?", "ADSB:MON:BD65:AIR?", "ADSB:MON:BD65:SUR?"};
constexpr const char* kPayloadQueries[] = {"UAT:ADSB:MON:PTC0?", "UAT:ADSB:MON:PTC1?", "UAT:ADSB:MON:PTC2?"};

// A table query reads as many bytes as its row's read field gives.
CalderStatus calder_query(io::Session vi, const CommandRow& row) { return query(vi, row.read); }

// Binds the table engine to this module's shared buffers and its framed write and query functions.
constexpr CommandDriver kCalderDriver{calder_command_buffer, sizeof calder_command_buffer, Calder_writeInstrData,
                                      calder_query, calder_reply_buffer};

}  // namespace

// The remaining macro arguments of each row form one static constexpr CommandRow, which
// run_command_args applies to the session and the caller's arguments.
#define CALDER_COMMAND(name, params, args, ...)                               \
  CalderStatus Calder_##name(io::Session vi VARNEL_CALDER_LIST params) {      \
    using namespace command_rows;                                             \
    static constexpr CommandRow kRow{__VA_ARGS__};                            \
    return run_command_args(kRow, kCalderDriver, vi VARNEL_CALDER_LIST args); \
  }
// Expands to the row's choice pointer and count, both taken from one array.
#define CHOICES(x) .choices = x, .choice_count = static_cast<int>(std::size(x))
#include "app/instruments/calder/calder_commands.def"
#undef CHOICES
#undef CALDER_COMMAND

}  // namespace varnel
