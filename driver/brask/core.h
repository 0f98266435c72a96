// The test set's session and I/O core: opening a session over GPIB, serial or TCP/IP, the
// write protocol (serial acknowledgement, GPIB completion polling), the read and reply
// split, identity, capabilities, reset, status texts and close. Every command function of
// the driver is built on these.
#pragma once

#include <cstdint>

#include "driver/brask/reply.h"
#include "driver/brask/session.h"
#include "driver/brask/status.h"

namespace brask {

// Instrument mode that selects the command prefix of mode-dependent commands.
enum BraskMode : int {
  kModeNone = 0,
  kModeInt = 1,
  kModeTran = 2,
  kModeTac = 4,
  kModeCw = 6,
  kModeAdsbo = 7
};

// Written by the interface layer before each mode-dependent call; read by the commands.
extern int current_mode;

inline constexpr int kCommandMax = 197;     // characters of one command text
inline constexpr int kOutBufferSize = 200;  // the command, CR LF and the terminator
inline constexpr int kInBufferSize = 1025;  // 1024 bytes of reply and a terminator

// The driver's one set of buffers, shared by all sessions (calls never overlap).
extern char OutBuffer[kOutBufferSize];
extern char InBuffer[kInBufferSize];
extern int bytesRead;
// Seconds waited after a serial query or a TCP/IP write and before each GPIB poll.
extern double waittime;
// Value n of the last reply is Buffer[n - 1].
extern ValueSlots Buffer;

long Brask_init(const char* resource, short id_query, short reset, ViSession* session);
long Brask_read_IDN(ViSession vi, char* mfg, char* desc, char* sn, char* cmdset);
long Brask_read_OPT(ViSession vi, short* trans_m5, short* inter, short* inter_m5, short* tacan, short* adsbo);
long Brask_writeInstrData(ViSession vi, const char* writeBuffer);
long Brask_readInstrData(ViSession vi, std::int32_t numberBytesToRead, char* readBuffer,
                         std::int32_t* numBytesRead);
long Brask_reset(ViSession vi);
long Brask_selfTest(ViSession vi, short* testResult, char* testMessage);
long Brask_errorQuery(ViSession vi, long* errorCode, char* errorMessage);
// message holds at least 256 bytes.
long Brask_errorMessage(ViSession vi, long statusCode, char* message);
long Brask_close(ViSession vi);
long Brask_initCleanUp(ViSession rm, ViSession* session, long status);

// Template operations of the driver (no caller in the system): waiting for an event with
// its status byte, and moving a file's bytes from or to the instrument in 512-byte blocks.
long Brask_waitOnVisaEvent(ViSession vi, std::uint32_t event_type, std::int32_t timeout_ms,
                           short* status_byte);
long Brask_readToFile(ViSession vi, const char* filename, std::int32_t count, std::int32_t* ret_count);
long Brask_writeFromFile(ViSession vi, const char* filename, std::int32_t count, std::int32_t* ret_count);

// Back to the state at load: buffers, wait time, mode and every session's link (tests).
void reset_driver_to_load();

// Range tests: 1 when the value is invalid, 0 otherwise; bounds inclusive.
short Brask_invalidViBooleanRange(short value);
short Brask_invalidViInt16Range(short value, short min, short max);
short Brask_invalidViInt32Range(std::int32_t value, std::int32_t min, std::int32_t max);
short Brask_invalidViUInt8Range(std::uint8_t value, std::uint8_t min, std::uint8_t max);
short Brask_invalidViUInt16Range(std::uint16_t value, std::uint16_t min, std::uint16_t max);
short Brask_invalidViUInt32Range(std::uint32_t value, std::uint32_t min, std::uint32_t max);
// Values within a tiny relative tolerance of a bound are valid; NaN and infinities never are.
short Brask_invalidViReal32Range(float value, float min, float max);
short Brask_invalidViReal64Range(double value, double min, double max);

}  // namespace brask
