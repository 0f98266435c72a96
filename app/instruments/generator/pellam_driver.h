// Low-level driver of the Pellam GPS generator: the command session (TCP port 5025) and
// the NMEA serial session, commands framed with CR LF, the transcript tmp_debug.txt when
// diagnostics are on, and every command of the generator as one table row
// (pellam_commands.def) run by the shared command engine. The module buffers and the
// transcript are shared by every session: one command (write and read) at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/io/codes.h"

namespace varnel {

using PellamStatus = long;

constexpr PellamStatus pellam_param_error(int n) { return io::make_status(0xBFFC0000u + static_cast<unsigned>(n)); }
inline constexpr PellamStatus kPellamIdentityFailed = io::make_status(0xBFFC0011);
inline constexpr PellamStatus kPellamBadResponse = io::make_status(0xBFFC0803);

inline constexpr int kPellamBufferSize = 512;
inline constexpr char kPellamTranscriptName[] = "tmp_debug.txt";
// What an open with idQuery compares with the first 18 characters of "*IDN?".
inline constexpr char kPellamIdPrefix[] = "Pellam Inc,PG-7700";

// Module state, visible for the tests.
extern char pellam_command_buffer[kPellamBufferSize];
extern char pellam_output_buffer[kPellamBufferSize];
extern char pellam_reply_buffer[kPellamBufferSize + 1];
extern long pellam_bytes_read;

PellamStatus Pellam_init(const char* resource, short id_query, short reset, io::Session* vi);
PellamStatus Pellam_init_Serial(const char* resource, short id_query, short reset, io::Session* vi);
PellamStatus Pellam_writeInstrData(io::Session vi, const char* command);
PellamStatus Pellam_readInstrData(io::Session vi, long count, char* buffer, long* bytes_read);
PellamStatus Pellam_reset(io::Session vi);
// message: room for 256 bytes.
PellamStatus Pellam_selfTest(io::Session vi, short* result, char* message);
// Texts of 20 bytes or more.
PellamStatus Pellam_revisionQuery(io::Session vi, char* software, char* firmware);
// text: room for 256 bytes.
PellamStatus Pellam_errorMessage(io::Session vi, long status, char* text);
PellamStatus Pellam_close(io::Session vi);
// 1 when value is below minimum, above maximum or not a number.
int Pellam_invalidViReal64Range(double value, double minimum, double maximum);

// Hand-written commands.
// The address the generator gives on its NMEA port; text holds what arrived (cut to size).
PellamStatus Pellam_read_IP(io::Session vi, char* text, std::size_t size);
// Elapsed simulation time in seconds ("hh:mm:ss" in quotes), 0 for another reply.
PellamStatus Pellam_read_Sim_ETim(io::Session vi, long* seconds);
// Altitude, offset, acceleration and length in feet, speed in miles per hour.
PellamStatus Pellam_Rout_Add_Point(io::Session vi, const char* name, double latitude, double longitude,
                                   double altitude_ft, double offset_ft, double speed_mph, double accel_ftps2,
                                   double length_ft);
PellamStatus Pellam_Rout_Add_Wayp(io::Session vi, const char* name, double offset_ft, double speed_mph,
                                  double accel_ftps2, double length_ft);

// The table commands: Pellam_<name>(session, arguments...). Text outputs take their
// caller's size and are cut to it.
#define VARNEL_PELLAM_LIST(...) __VA_OPT__(, ) __VA_ARGS__
#define PELLAM_COMMAND(name, params, args, ...) PellamStatus Pellam_##name(io::Session vi VARNEL_PELLAM_LIST params);
#define PELLAM_DRIVER_ONLY PELLAM_COMMAND
#include "app/instruments/generator/pellam_commands.def"
#undef PELLAM_DRIVER_ONLY
#undef PELLAM_COMMAND

}  // namespace varnel
