// The test set's command functions. Each takes the session first and returns a
// BraskStatusCode; argument n after the session is parameter n + 1 of the out-of-range
// codes. The rows live in the *.def tables next to this header.
#pragma once

#include "driver/brask/core.h"
#include "driver/brask/reply.h"

namespace brask {

// A command function that makes no traffic: returns 0, outputs left as they are.
#define BRASK_NO_TRAFFIC(name, params) BRASK_COMMAND(name, params, (vi), ({.noop = true}))

// The pulse variations' hand-written members, variation 0, 1 or 2.
long read_pulse_variation(int variation, ViSession vi, char* pulse, char* mode, double* amp, double* pos,
                          double* width, short* state, long* data, char* action);
long select_variation_pulse(int variation, ViSession vi, const char* type);
long set_variation_position(int variation, ViSession vi, double pos);

#define BRASK_COMMAND(name, params, args, row) long name params;
#define BRASK_VARIATION(prefix, suffix, params, args, row) \
  long prefix##Var##suffix params;                         \
  long prefix##Var2##suffix params;                        \
  long prefix##Var3##suffix params;
#define BRASK_VARIATION_BY(prefix, suffix, params, args, function) BRASK_VARIATION(prefix, suffix, params, args, )
#include "driver/brask/adsbo_commands.def"
#include "driver/brask/comsec_commands.def"
#include "driver/brask/interrogator_commands.def"
#include "driver/brask/setup_commands.def"
#include "driver/brask/system_commands.def"
#include "driver/brask/tacan_commands.def"
#include "driver/brask/transponder_commands.def"
#include "driver/brask/variation_commands.def"
#undef BRASK_COMMAND
#undef BRASK_VARIATION
#undef BRASK_VARIATION_BY

// The generator's top level on the port, then its control word ("ON", "OFF", "CW"; none in
// CW mode).
long Brask_Gen_Power_Top(ViSession vi, short port, const char* state, double dbm);

// The selected reply table; the reply delay is the one of the table's mode.
long Brask_read_Inter_Table(ViSession vi, short* table, char* mode, double* range, double* reply, short* state,
                            short* trigger, char* source, short* efficiency);
// The reply delay of the selected table as a time, in the range and command of its mode.
long Brask_Inter_Table_Reply(ViSession vi, double reply);
// The Mode S entry of the selected table: data of 7 or 21 digits (80 bytes), by format.
long Brask_read_Inter_Table_ModeS(ViSession vi, long* address, char* data, short* dlformat, short* ulformat);
// The 21 numbers of the interrogator status.
inline constexpr int kInterStatusNumbers = 21;
long Brask_read_Inter_Status(ViSession vi, short* s1, short* s2, short* s3, short* s4, short* s5, short* s6,
                             short* s7, short* s8, short* s9, short* s10, short* s11, short* s12, short* s13,
                             short* s14, short* s15, short* s16, short* s17, short* s18, short* s19, short* s20,
                             short* s21);

// Burst squitters: 0 off, 5 Mode S; 9 (Mode 5) is accepted and not commanded.
long Brask_Trans_Burst_Squitter(ViSession vi, long state);
// The PRF of the kind the test mode uses: 2 double (1..400), 4 interlace (1..400), 3 burst
// (1..3800), any other normal (1..10000).
long Brask_Trans_Prf(ViSession vi, short prf, short transmode);

// Mode 4 code: "A", "B", "NONE", "USER", "C1" to "C16", or the presets "ZERO" and "ONE",
// which select the user code and load it with all zeros or all ones.
long Brask_Trans_Mode4(ViSession vi, const char* code);
// The 32-bit user code, sent as a signed decimal number; read back from its hex digits.
long Brask_Trans_Mode4_User(ViSession vi, unsigned long code);
long Brask_read_Trans_Mode4_User(ViSession vi, unsigned long* code);

// The transponder's current interrogation table with its Mode S entry; state 2 marks the
// table the measurements synchronise on. mode and data hold 80 bytes.
long Brask_read_Trans_Table(ViSession vi, short* table, char* mode, short* state, char* data, short* ulformat,
                            long* address);

// Percent reply of a double interrogation on the top (channel 0) or bottom antenna: the first
// reply of the kind transmode names (12 ATCRBS, 5 Mode S, 8 Mode 4; any other leaves those
// outputs) and the second reply.
long Brask_read_Trans_Meas_Reply_Double(ViSession vi, short channel, short transmode, double* currfirst,
                                        double* minfirst, double* maxfirst, double* currsecond, double* minsecond,
                                        double* maxsecond);
// The last Mode S squitter, and the extended squitters of type 0..6 (ACID, ACQ, APOS, AVEL,
// EDR, SPOS, UNK); data holds 80 bytes.
long Brask_read_Trans_Meas_ModeS_Squitter(ViSession vi, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                          long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                          double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                          double* mincomb, double* maxcomb);
long Brask_read_Trans_Meas_ModeS_Ext_Squitter(ViSession vi, short type, short* dataflag, char* data, long* cnttop,
                                              long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                              double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                              double* currcomb, double* mincomb, double* maxcomb);

// TACAN trigger-output location (0..12) in the test set's TACAN mode, as its matrix admits;
// the read-back takes the location of the TACAN mode trigmode (1..6).
long Brask_Gen_Trigger_Out_Location(ViSession vi, short trigger);
long Brask_read_Gen_Trigger_Out(ViSession vi, short trigmode, short* trigger, double* position);
// TACAN generator mode (0, 1, 4..9; 2 and 3 do nothing) and its read-back with the
// configuration; the second reader carries the offsets of all four channel series.
long Brask_Gen_Tacan_Mode(ViSession vi, short tacanmode);
long Brask_read_Tacan_Gen_Mode(ViSession vi, short* tacanmode, double* txfreq, double* rxfreq, short* chan,
                               double* offset);
long Brask_read_Tacan_Gen_Mode2(ViSession vi, short* tacanmode, double* txfreq, double* rxfreq, short* chan,
                                double* offset);

// Selects the measured pulse by name, by the rules of the mode and the test set's set-up.
long Brask_Meas_Pulse(ViSession vi, const char* type);
// Current frequency, power, selected reply spacing and 50 % width of the selected pulse.
long Brask_read_Meas_Pulse(ViSession vi, double* curr_freq, double* curr_pwr, double* spacing, double* width);

// The baud-rate command goes straight to the session with its line end: no acknowledgement,
// no completion poll, `waittime` neither used nor changed.
long Brask_Sys_Serial_Baudrate(ViSession vi, long baud);

// Self-calibration data: up to 21 blocks of 1000 characters joined; data holds 21,001 bytes.
inline constexpr int kCalibrationBlocks = 21;
inline constexpr int kCalibrationBlockSize = 1000;
inline constexpr int kCalibrationDataSize = kCalibrationBlocks * kCalibrationBlockSize + 1;
long Brask_read_Sys_SCalibration_Data(ViSession vi, char* data);

// Serial numbers of the instrument and of its six modules (80-byte texts).
long Brask_read_System_SN(ViSession vi, char* instrument, char* digital, char* top, char* bottom,
                          char* generator, char* control, char* rear_io);

// Squitter history, the oldest entry first: counts, hex squitters without "0x" (49 digits
// at most), time stamps (19 characters at most), channels (0 top, 1 bottom) and, for the
// history with types, the squitter types.
long Brask_read_AdsbO_Meas_History(ViSession vi, unsigned long count[kHistoryEntries],
                                   char data[kHistoryEntries][kHistoryDataSize],
                                   char time[kHistoryEntries][kHistoryTimeSize],
                                   short channel[kHistoryEntries]);
long Brask_read_AdsbO_Meas_HistoryType(ViSession vi, unsigned long count[kHistoryEntries],
                                       char data[kHistoryEntries][kHistoryDataSize],
                                       char time[kHistoryEntries][kHistoryTimeSize],
                                       short channel[kHistoryEntries], short type[kHistoryEntries]);

// One squitter measurement reply (ADS-B Out and transponder): data flag, data without "0x"
// (80 bytes), counts, and the intervals of each antenna; a combined interval is the reply's
// own only when both antennas have one, else the one antenna's.
long read_squitter_measurement(ViSession vi, const char* query_text, short* dataflag, char* data, long* cnttop,
                               long* cntbtm, long* cntcomb, double* currtop, double* mintop, double* maxtop,
                               double* currbtm, double* minbtm, double* maxbtm, double* currcomb, double* mincomb,
                               double* maxcomb);

// Measurement of the extended squitters of one kind (fmt 1..11); data holds 80 bytes.
long Brask_read_AdsbO_Meas_MS_Ext_Squitter(ViSession vi, short fmt, short* dataflag, char* data, long* cnttop,
                                           long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                           double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                           double* currcomb, double* mincomb, double* maxcomb);

}  // namespace brask
