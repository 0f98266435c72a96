// Low-level driver of the Calder ramp test set: serial session, framed commands and
// replies, identity and options, and every command of the instrument as one table row
// (calder_commands.def) run by one engine. The module buffers and the UAT flag are shared
// by every session: one command (write and read) at a time, one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/io/codes.h"

namespace varnel {

using CalderStatus = long;

// Range code of argument n, counting the session as argument 1.
constexpr CalderStatus calder_param_error(int n) { return io::make_status(0xBFFC0000u + static_cast<unsigned>(n)); }
inline constexpr CalderStatus kCalderIdentityFailed = io::make_status(0xBFFC0011);
inline constexpr CalderStatus kCalderBadResponse = io::make_status(0xBFFC0012);

inline constexpr int kCalderCommandSize = 252;
inline constexpr int kCalderReplySize = 1420;
inline constexpr int kCalderMaxRead = 1024;
inline constexpr int kCalderHistoryRecords = 4;
inline constexpr int kCalderMessageSlot = 50;
inline constexpr int kCalderTimeSlot = 20;

// Identity fields as the sequences keep them.
struct CalderIdentity {
  char maker[20];
  char model[100];
  char serial[20];
  char firmware[20];
};

struct CalderHistory {
  long count[kCalderHistoryRecords];
  char message[kCalderHistoryRecords][kCalderMessageSlot];
  char time[kCalderHistoryRecords][kCalderTimeSlot];
  short antenna[kCalderHistoryRecords];
  short type[kCalderHistoryRecords];
};

// Module state, visible for the tests.
extern char calder_command_buffer[kCalderCommandSize];
extern char calder_reply_buffer[kCalderReplySize];
extern std::uint32_t calder_bytes_read;
extern int calder_uat_flag;

// The identity prefix an open with idQuery compares: maker, comma, model digits.
inline constexpr char kCalderIdPrefix[] = "CALDERTEK,600";

CalderStatus Calder_init(const char* resource, short id_query, short reset, io::Session* vi);
CalderStatus Calder_writeInstrData(io::Session vi, const char* command);
CalderStatus Calder_readInstrData(io::Session vi, long count, char* buffer, long* bytes_read);
CalderStatus Calder_reset(io::Session vi);
CalderStatus Calder_close(io::Session vi);
CalderStatus Calder_read_IDN(io::Session vi, CalderIdentity* id);
CalderStatus Calder_read_OPT(io::Session vi, short* ms, short* tcas, short* uat);
CalderStatus Calder_read_Bytes_Available(io::Session vi, long* count);
// text: room for 256 bytes.
CalderStatus Calder_errorMessage(io::Session vi, long status, char* text);

CalderStatus Calder_Xpdr_Antenna_Gain(io::Session vi, double gain1, double gain2, double gain3);
// Entries past the records found keep what the caller had in them (the first ones are
// cleared); messages and times are cut to their slots.
CalderStatus Calder_read_History_Data(io::Session vi, CalderHistory* history);
// Parses a history reply into history as the query does (for tests and the monitors).
void calder_parse_history(const char* reply, CalderHistory* history);

// The table commands: Calder_<name>(session, arguments...). Text outputs take their
// caller's size and are cut to it.
#define VARNEL_CALDER_LIST(...) __VA_OPT__(, ) __VA_ARGS__
#define CALDER_COMMAND(name, params, args, ...) CalderStatus Calder_##name(io::Session vi VARNEL_CALDER_LIST params);
#include "app/instruments/calder/calder_commands.def"
#undef CALDER_COMMAND

}  // namespace varnel
