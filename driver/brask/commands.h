// The test set's command functions. Each takes the session first and returns a
// BraskStatusCode; argument n after the session is parameter n + 1 of the out-of-range
// codes. The rows live in the *.def tables next to this header.
#pragma once

#include "driver/brask/core.h"
#include "driver/brask/reply.h"

namespace brask {

#define BRASK_COMMAND(name, params, args, row) long name params;
#include "driver/brask/adsbo_commands.def"
#include "driver/brask/comsec_commands.def"
#include "driver/brask/interrogator_commands.def"
#include "driver/brask/setup_commands.def"
#include "driver/brask/system_commands.def"
#undef BRASK_COMMAND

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

// Measurement of the extended squitters of one kind (fmt 1..11); data holds 80 bytes.
long Brask_read_AdsbO_Meas_MS_Ext_Squitter(ViSession vi, short fmt, short* dataflag, char* data, long* cnttop,
                                           long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                           double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                           double* currcomb, double* mincomb, double* maxcomb);

}  // namespace brask
