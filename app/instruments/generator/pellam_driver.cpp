/*
 * Drives the Pellam generator through an I/O session: it opens the command or the NMEA serial
 * session, sends commands framed with CR LF, reads replies into the shared reply buffer and parses
 * the few replies handled by hand. Route commands check values given in feet and mph against
 * bounds, then send them in metres and km/h. Each row of pellam_commands.def becomes one function
 * run by run_command_args through kPellamDriver, using the same module buffers. The transcript is
 * opened at the end of Pellam_init, closed by Pellam_close, and written only while
 * comm_debug_enabled is set.
 */
#include "app/instruments/generator/pellam_driver.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/core/config_file.h"
#include "app/core/folders.h"
#include "app/core/varnel.h"
#include "app/instruments/command_table.h"
#include "platform/io/session.h"
#include "platform/sys/clock.h"
#include "platform/sys/textfile.h"
#include "platform/sys/log_file.h"

namespace varnel {

char pellam_command_buffer[kPellamBufferSize];
char pellam_output_buffer[kPellamBufferSize];
// One byte beyond kPellamBufferSize, so a reply of the full read count still has room for its
// terminator.
char pellam_reply_buffer[kPellamBufferSize + 1];
// Bytes received by the last Pellam_readInstrData; it is reset to 0 before each read, so a failed
// read leaves only what did arrive.
long pellam_bytes_read = 0;

namespace {

// The command session gets 30 s to open, 5 s per read and 4000-byte buffers; the serial session
// opens with no open timeout, then uses 5 ms and 4096 bytes.
constexpr std::uint32_t kOpenTimeoutMs = 30000;
constexpr std::uint32_t kTimeoutMs = 5000;
constexpr std::uint32_t kBufferBytes = 4000;
constexpr std::uint32_t kSerialTimeoutMs = 5;
constexpr std::uint32_t kSerialBufferBytes = 4096;

// Kept at its last whole line when a write fails.
sys::LogFile transcript;

// Texts for this driver's own status codes, handed to driver_error_message by Pellam_errorMessage;
// the third entry has the code of kPellamBadResponse.
constexpr io::StatusText kOwnStatusTexts[] = {
    {io::make_status(0xBFFC0800), "ERROR: Opening the specified file"},
    {io::make_status(0xBFFC0801), "ERROR: Writing to the specified file"},
    {io::make_status(0xBFFC0803), "ERROR: Interpreting the instrument's response"},
    {io::make_status(0xBFFC09F0), "ERROR: Instrument configuration error"},
};

void transcribe(const char* bytes, std::size_t n) {
  // Nothing is written while diagnostics are off or before open_transcript has opened the file.
  if (!comm_debug_enabled || !transcript.is_open() || n == 0) return;
  transcript.append(std::string_view(bytes, n));
}

// Beside the settings: varnel.cfg in the program folder, or its copy in the user's private
// folder when the program folder cannot be written. Without either there is no place.
void open_transcript() {
  if (config_file_path().empty()) return;
  const std::string path = std::string(folder_part(config_file_path())) + kPellamTranscriptName;
  transcript.open(path);
}

PellamStatus write_raw(io::Session vi, const char* bytes, std::size_t n) {
  std::uint32_t sent = 0;
  return io::write(vi, bytes, static_cast<std::uint32_t>(n), &sent);
}

// One read into the reply buffer, terminated after the bytes that arrived.
PellamStatus read_direct_reply(io::Session vi, int count, bool transcribed) {
  std::memset(pellam_reply_buffer, 0, sizeof pellam_reply_buffer);
  std::uint32_t got = 0;
  const PellamStatus s = io::read(vi, pellam_reply_buffer, static_cast<std::uint32_t>(count), &got);
  end_reply(pellam_reply_buffer, sizeof pellam_reply_buffer, static_cast<long>(got));
  // The reply is transcribed by strlen, so a reply with an embedded zero byte is logged only up to
  // it, and failed reads are never transcribed.
  if (s >= 0 && transcribed) transcribe(pellam_reply_buffer, std::strlen(pellam_reply_buffer));
  return s;
}

PellamStatus driver_read(io::Session vi, int count) {
  std::memset(pellam_reply_buffer, 0, sizeof pellam_reply_buffer);
  long got = 0;
  const PellamStatus s = Pellam_readInstrData(vi, count, pellam_reply_buffer, &got);
  end_reply(pellam_reply_buffer, sizeof pellam_reply_buffer, got);
  return s;
}

PellamStatus pellam_query(io::Session vi, const CommandRow& row) {
  // Driver-path rows stop on a failed write and read row.read bytes through Pellam_readInstrData;
  // every other path reads directly and transcribes only for kDirectTranscribed.
  if (row.path == CommandRead::kDriver) {
    const PellamStatus w = Pellam_writeInstrData(vi, pellam_command_buffer);
    if (w < 0) return w;
    return driver_read(vi, row.read);
  }
  // A failed write of a direct-read query shows as a failed or timed-out read.
  Pellam_writeInstrData(vi, pellam_command_buffer);
  return read_direct_reply(vi, row.read, row.path == CommandRead::kDirectTranscribed);
}

constexpr CommandDriver kPellamDriver{pellam_command_buffer, sizeof pellam_command_buffer, Pellam_writeInstrData,
                                      pellam_query, pellam_reply_buffer};

}  // namespace

int Pellam_invalidViReal64Range(double value, double minimum, double maximum) {
  // Written as a negated range test so that NaN, for which every comparison is false, counts as
  // invalid.
  return !(value >= minimum && value <= maximum);
}

PellamStatus Pellam_init(const char* resource, short id_query, short reset, io::Session* vi) {
  *vi = 0;
  // Parameter errors count resource as 1, so a bad id_query is 2 and a bad reset is 3.
  if (id_query != 0 && id_query != 1) return pellam_param_error(2);
  if (reset != 0 && reset != 1) return pellam_param_error(3);
  io::Session rm = 0;
  PellamStatus s = io::open_default_rm(&rm);
  if (s != 0) return s;
  const std::string_view res(resource ? resource : "");
  s = io::open(rm, res, io::kNoLock, kOpenTimeoutMs, vi);
  if (s != 0) {
    io::close(rm);
    *vi = 0;
    return s;
  }
  // The session kind is chosen by substring: a resource containing ASRL is serial, and one
  // containing TCPIP but not ASRL is TCP; any other resource keeps the default attributes.
  const bool serial = res.find("ASRL") != std::string_view::npos;
  const bool tcp = !serial && res.find("TCPIP") != std::string_view::npos;
  if (serial || tcp) {
    // Each failed step hands the resource manager, the session and the status to init_clean_up and
    // returns what it gives.
    if ((s = io::set_attribute(*vi, io::kAttrTimeout, kTimeoutMs)) < 0) return init_clean_up(rm, vi, s);
    if ((s = io::set_buffer(*vi, io::kReadBuf | io::kWriteBuf, kBufferBytes)) < 0) return init_clean_up(rm, vi, s);
    // Serial sessions flush writes when the buffer fills and never flush reads, while TCP sessions
    // flush both on each access.
    const io::AttrValue wr = serial ? io::kFlushWhenFull : io::kFlushOnAccess;
    const io::AttrValue rd = serial ? io::kFlushDisable : io::kFlushOnAccess;
    if ((s = io::set_attribute(*vi, io::kAttrWrBufOperMode, wr)) < 0) return init_clean_up(rm, vi, s);
    if ((s = io::set_attribute(*vi, io::kAttrRdBufOperMode, rd)) < 0) return init_clean_up(rm, vi, s);
    if (serial && (s = io::set_attribute(*vi, io::kAttrAsrlEndIn, io::kEndTermChar)) < 0)
      return init_clean_up(rm, vi, s);
    if ((s = io::set_attribute(*vi, io::kAttrTermCharEnable, 1)) < 0) return init_clean_up(rm, vi, s);
    if ((s = io::set_attribute(*vi, io::kAttrTermChar, '\n')) < 0) return init_clean_up(rm, vi, s);
  }
  if (id_query) {
    if ((s = write_raw(*vi, "*IDN?\r\n", 7)) < 0) return init_clean_up(rm, vi, s);
    if ((s = read_direct_reply(*vi, kPellamBufferSize, false)) < 0) return init_clean_up(rm, vi, s);
    // kPellamIdPrefix is exactly 18 characters, so the reply must begin with the whole prefix;
    // whatever follows it is not compared.
    if (std::strncmp(pellam_reply_buffer, kPellamIdPrefix, 18) != 0)
      return init_clean_up(rm, vi, kPellamIdentityFailed);
  }
  if (reset && (s = Pellam_reset(*vi)) < 0) return init_clean_up(rm, vi, s);
  // The transcript opens only after identification and reset, so neither of them appears in it.
  if (comm_debug_enabled) open_transcript();
  return s;
}

// Opens the NMEA port with no open timeout, a 5 ms read timeout, no flow control and no end
// character in either direction, then discards both buffers. id_query is ignored, and reset acts
// only when it is exactly 1.
PellamStatus Pellam_init_Serial(const char* resource, short /*id_query*/, short reset, io::Session* vi) {
  *vi = 0;
  io::Session rm = 0;
  PellamStatus s = io::open_default_rm(&rm);
  if (s != 0) return s;
  s = io::open(rm, resource ? resource : "", io::kNoLock, 0, vi);
  if (s != 0) {
    io::close(rm);
    *vi = 0;
    return s;
  }
  if ((s = io::set_attribute(*vi, io::kAttrTimeout, kSerialTimeoutMs)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_buffer(*vi, io::kReadBuf | io::kWriteBuf, kSerialBufferBytes)) < 0)
    return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrAsrlFlowControl, io::kFlowNone)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrAsrlEndOut, io::kEndNone)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrAsrlEndIn, io::kEndNone)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrWrBufOperMode, io::kFlushWhenFull)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::set_attribute(*vi, io::kAttrRdBufOperMode, io::kFlushDisable)) < 0) return init_clean_up(rm, vi, s);
  if (reset == 1 && (s = Pellam_reset(*vi)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::flush(*vi, io::kWriteBufDiscard)) < 0) return init_clean_up(rm, vi, s);
  if ((s = io::flush(*vi, io::kReadBufDiscard)) < 0) return init_clean_up(rm, vi, s);
  return s;
}

PellamStatus Pellam_writeInstrData(io::Session vi, const char* command) {
  // The command is cut so that it and its CR LF fit the output buffer.
  const std::size_t n = strnlen(command, kPellamBufferSize - 3);
  std::memcpy(pellam_output_buffer, command, n);
  std::memcpy(pellam_output_buffer + n, "\r\n", 3);
  const PellamStatus s = write_raw(vi, pellam_output_buffer, n + 2);
  if (s < 0) return s;
  // Each successful write waits 0.1 s before it returns; a failed write is neither delayed nor
  // transcribed.
  sys::delay_seconds(0.1);
  transcribe(pellam_output_buffer, n + 2);
  return s;
}

PellamStatus Pellam_readInstrData(io::Session vi, long count, char* buffer, long* bytes_read) {
  pellam_bytes_read = 0;
  if (count < 0) count = 0;
  std::uint32_t got = 0;
  // The buffer is not terminated here; driver_read terminates its own copy afterwards.
  const PellamStatus s = io::read(vi, buffer, static_cast<std::uint32_t>(count), &got);
  pellam_bytes_read = static_cast<long>(got);
  if (bytes_read) *bytes_read = pellam_bytes_read;
  if (s >= 0) transcribe(buffer, got);
  return s;
}

PellamStatus Pellam_reset(io::Session vi) { return write_raw(vi, "GPS:SYST:FACTORYRESET\r\n", 23); }

PellamStatus Pellam_selfTest(io::Session vi, short* result, char* message) {
  PellamStatus s = write_raw(vi, "*TST?", 5);
  if (s < 0) return s;
  s = read_direct_reply(vi, kPellamBufferSize, false);
  if (s < 0) return s;
  // "<code>,\"<message>\""
  char* end = nullptr;
  const long code = std::strtol(pellam_reply_buffer, &end, 10);
  // A reply such as 0,"passed" gives result 0 and message passed; a reply without a leading number
  // followed by a comma and a quote gives kPellamBadResponse.
  if (end == pellam_reply_buffer || *end != ',' || end[1] != '"') return kPellamBadResponse;
  *result = static_cast<short>(code);
  const char* text = end + 2;
  const char* close = std::strchr(text, '"');
  // Without a closing quote, the rest of the reply, line ending included, is taken as the message.
  const std::size_t len = close ? static_cast<std::size_t>(close - text) : std::strlen(text);
  bounded_copy(message, 256, text, len);
  return s;
}

PellamStatus Pellam_revisionQuery(io::Session vi, char* software, char* firmware) {
  PellamStatus s = write_raw(vi, "*IDN?", 5);
  if (s < 0) return s;
  s = read_direct_reply(vi, kPellamBufferSize, false);
  if (s < 0) return s;
  const char* p = pellam_reply_buffer;
  // Skips three commas to reach the fourth field, so a reply A,B,C,D gives firmware D up to the
  // line ending; fewer than three commas gives kPellamBadResponse.
  for (int i = 0; i < 3 && p; ++i) {
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  if (!p) return kPellamBadResponse;
  bounded_copy(firmware, 20, p, std::strcspn(p, "\r\n"));
  std::snprintf(software, 20, "1.00");
  return s;
}

PellamStatus Pellam_errorMessage(io::Session vi, long status, char* text) {
  return static_cast<PellamStatus>(driver_error_message(vi, status, text, kOwnStatusTexts));
}

PellamStatus Pellam_close(io::Session vi) {
  io::AttrValue rm = 0, user = 0;
  // The resource manager opened by Pellam_init is found through the session's attribute; if either
  // attribute read fails, nothing is closed.
  PellamStatus s = io::get_attribute(vi, io::kAttrRmSession, &rm);
  if (s < 0) return s;
  s = io::get_attribute(vi, io::kAttrUserData, &user);
  if (s < 0) return s;
  s = io::close(vi);
  io::close(static_cast<io::Session>(rm));
  if (comm_debug_enabled && transcript.is_open()) {
    transcript.close();
  }
  return s;
}

PellamStatus Pellam_read_IP(io::Session vi, char* text, std::size_t size) {
  PellamStatus s = io::flush(vi, io::kWriteBufDiscard);
  if (s < 0) return s;
  if ((s = io::flush(vi, io::kReadBufDiscard)) < 0) return s;
  // The query ends with LF only, and up to 20 bytes are read after a 0.1 s wait.
  if ((s = write_raw(vi, "GPS:IP?\n", 8)) < 0) return s;
  sys::delay_seconds(0.1);
  s = driver_read(vi, 20);
  // When nothing arrived, text is left as it was, even though the status may be a success.
  if (pellam_reply_buffer[0]) bounded_copy(text, size, pellam_reply_buffer, std::strlen(pellam_reply_buffer));
  return s;
}

PellamStatus Pellam_read_Sim_ETim(io::Session vi, long* seconds) {
  std::snprintf(pellam_command_buffer, sizeof pellam_command_buffer, "GPS:SIM:ETIM?");
  Pellam_writeInstrData(vi, pellam_command_buffer);
  const PellamStatus s = read_direct_reply(vi, 50, false);
  if (s < 0) return s;
  *seconds = 0;
  // A quoted reply "01:02:03" gives 1*3600 + 2*60 + 3 = 3723: strtol stops at each colon and at
  // the closing quote, and a missing colon leaves the later parts at 0.
  if (pellam_reply_buffer[0] == '"') {
    char hms[20] = "";
    bounded_copy(hms, sizeof hms, pellam_reply_buffer + 1, std::strlen(pellam_reply_buffer + 1));
    const long hours = std::strtol(hms, nullptr, 10);
    const char* c1 = std::strchr(hms, ':');
    const long minutes = c1 ? std::strtol(c1 + 1, nullptr, 10) : 0;
    const char* c2 = c1 ? std::strchr(c1 + 1, ':') : nullptr;
    const long secs = c2 ? std::strtol(c2 + 1, nullptr, 10) : 0;
    *seconds = hours * 3600 + minutes * 60 + secs;
  }
  transcribe(pellam_reply_buffer, std::strlen(pellam_reply_buffer));
  return s;
}

namespace {

// The route commands' feet to metres (five decimals, not the exact 1 / 0.3048).
constexpr double kRouteFeetPerMetre = 3.28084;
// Dividing by this turns miles per hour into km/h, so 100 mph is sent as about 160.9345.
constexpr double kMphPerKmh = 0.621371;

struct Bound {
  double min, max;
};
// Bounds are in the caller's units and are checked before conversion; with kRouteFeetPerMetre, the
// offset bound of ±5905.512 ft is ±1800 m and the acceleration bound of ±328.084 is ±100.
constexpr Bound kOffset{-5905.512, 5905.512}, kSpeed{0.001, 1150.003}, kAccel{-328.084, 328.084},
    kLength{0.0, 328083.99};

// Checks values against bounds in order; the code of the first that fails, counting
// from parameter first.
template <std::size_t N>
PellamStatus check_bounds(const double (&values)[N], const Bound (&bounds)[N], int first) {
  // Parameters count from first: with first set to 3 in Pellam_Rout_Add_Point, a speed of 0 (below
  // 0.001) fails at index 4 and gives pellam_param_error(7).
  for (std::size_t i = 0; i < N; ++i)
    if (Pellam_invalidViReal64Range(values[i], bounds[i].min, bounds[i].max))
      return pellam_param_error(first + static_cast<int>(i));
  return 0;
}

// Writes a route command: head, the quoted name, then the formatted values.
PellamStatus write_route(io::Session vi, const char* head, const char* name, const char* values) {
  if (!name) return pellam_param_error(2);
  // A name containing a control character, DEL, a semicolon or a double quote is refused as
  // parameter 2, and so is a command too long for the buffer.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    if (*p < 0x20 || *p == 0x7F || *p == ';' || *p == '"') return pellam_param_error(2);
  const int n = std::snprintf(pellam_command_buffer, sizeof pellam_command_buffer, "%s \"%s\",%s", head, name, values);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof pellam_command_buffer) return pellam_param_error(2);
  return Pellam_writeInstrData(vi, pellam_command_buffer);
}

}  // namespace

PellamStatus Pellam_Rout_Add_Point(io::Session vi, const char* name, double latitude, double longitude,
                                   double altitude_ft, double offset_ft, double speed_mph, double accel_ftps2,
                                   double length_ft) {
  const double values[] = {latitude, longitude, altitude_ft, offset_ft, speed_mph, accel_ftps2, length_ft};
  const Bound bounds[] = {{-90.0, 90.0}, {-180.0, 180.0}, {-3281.0, 100000.0}, kOffset, kSpeed, kAccel, kLength};
  if (const PellamStatus bad = check_bounds(values, bounds, 3)) return bad;
  char text[256];
  // Values go out in metres and km/h, so an altitude of 3280.84 ft is sent as 1000.000.
  std::snprintf(text, sizeof text, "%.10f,%.10f,%.3f,%.3f,%.5f,%.3f,%.3f", latitude, longitude,
                altitude_ft / kRouteFeetPerMetre, offset_ft / kRouteFeetPerMetre, speed_mph / kMphPerKmh,
                accel_ftps2 / kRouteFeetPerMetre, length_ft / kRouteFeetPerMetre);
  return write_route(vi, "GPS:ROUT:ADD:POINT", name, text);
}

PellamStatus Pellam_Rout_Add_Wayp(io::Session vi, const char* name, double offset_ft, double speed_mph,
                                  double accel_ftps2, double length_ft) {
  const double values[] = {offset_ft, speed_mph, accel_ftps2, length_ft};
  const Bound bounds[] = {kOffset, kSpeed, kAccel, kLength};
  if (const PellamStatus bad = check_bounds(values, bounds, 3)) return bad;
  char text[128];
  std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f,%.3f", offset_ft / kRouteFeetPerMetre,
                speed_mph / kMphPerKmh, accel_ftps2 / kRouteFeetPerMetre, length_ft / kRouteFeetPerMetre);
  return write_route(vi, "GPS:ROUT:ADD:WAYP", name, text);
}

// ---- The table commands ----

namespace {

constexpr const char* kRfPorts[] = {"DIRECT", "COUPLER"};
constexpr const char* kSbasModes[] = {"AUTO", "OFF"};
constexpr const char* kOnOff[] = {"ON", "OFF"};
constexpr const char* kScenarioTypes[] = {"STATIC", "DYNAMIC", "TRAJECTORY"};
constexpr const char* kERefWords[] = {"OFF*", "ON*"};
constexpr const char* kRSrcWords[] = {"INT*", "EXT*"};
constexpr const char* kTSrcWords[] = {"AUTO*", "EXT*"};
constexpr const char* kUnits[] = {"IMPERIAL", "METRIC", "AERO/IM*", "AERO/SI*"};
constexpr const char* kMotionModels[] = {"PEDESTRIAN", "AUTOMOTIVE", "MARINE", "LOW_PERFORMANCE_AIRCRAFT",
                                         "HIGH_PERFORMANCE_AIRCRAFT", "CUSTOM", "UNLIMITED"};

}  // namespace

// Each row becomes Pellam_<name>(vi, params...), which holds its row as a static constexpr
// CommandRow and runs it through kPellamDriver; VARNEL_PELLAM_LIST adds the comma only when the
// list is not empty.
#define PELLAM_COMMAND(name, params, args, ...)                               \
  PellamStatus Pellam_##name(io::Session vi VARNEL_PELLAM_LIST params) {      \
    using namespace command_rows;                                             \
    static constexpr CommandRow kRow{__VA_ARGS__};                            \
    return run_command_args(kRow, kPellamDriver, vi VARNEL_PELLAM_LIST args); \
  }
// Driver-only rows are defined here like any other row, but the slot wrapper gives them no
// counterpart.
#define PELLAM_DRIVER_ONLY PELLAM_COMMAND
#include "app/instruments/generator/pellam_commands.def"
#undef PELLAM_DRIVER_ONLY
#undef PELLAM_COMMAND

}  // namespace varnel
