// The multimeter layer: up to two meters, slot 1 or 2, each declared by a type text when
// opened ("HP34401A", "HP3478A", "SIMULATED" (an operator prompt), "NOT INSTALLED").
// Every operation returns a status: 0, a negative error, a positive warning; driver
// statuses pass through unchanged.
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/range_check.h"

namespace quorvin {

using testsys::Status;

inline constexpr Status kDmmFunctionNotAvailable = -1000;
inline constexpr Status kDmmInvalidDevice = -1001;
inline constexpr Status kDmmNotInstalled = -1002;
inline constexpr Status kDmmAbortFlagSet = -1003;
inline constexpr Status kDmmParameter1 = -1005;
inline constexpr Status kDmmParameter2 = -1006;
inline constexpr Status kDmmNotInitialized = testsys::make_status(0x3FFFFC01);
inline constexpr Status kDmmUnstable = testsys::make_status(0x3FFFFC02);

// Texts are at most 19, 14, 9, 9, 40 and 40 characters; a longer one is refused with
// 0xBFFC0000 + its argument number and nothing is stored.
Status DMM_init(short slot, const char* type, const char* part_number, const char* option, const char* bus,
                const char* primary_address, const char* secondary_address);
Status DMM_conf(short slot, short function, double range, short resolution, short display, short auto_range,
                short auto_zero, short trigger_mode);
Status DMM_checkTerminals(short slot, short* terminals);
Status DMM_readInstrData(short slot, double* reading);
Status DMM_Average(short slot, long count, double* average);
Status DMM_Equalize(short slot, double tolerance, double* reading);
Status DMM_AverageMeasure(short slot, long count, double* average);
Status DMM_EqualizeMeasurement(short slot, double tolerance, double* reading);
Status DMM_reset(short slot);
Status DMM_close(short slot);
// Text outputs: room for 256 characters each.
Status DMM_selfTest(short slot, short* result, char* message);
Status DMM_errorQuery(short slot, long* code, char* message);
Status DMM_errorMessage(short slot, Status code, char* message);
Status DMM_revisionQuery(short slot, char* driver_revision, char* instrument_revision);
void _dmm_entry_point(char* module_name);

QUORVIN_RANGE_CHECKS(DMM_)

namespace testsys {
// Back to the state at load (tests).
void dmm_reset_layer();
}  // namespace testsys

}  // namespace quorvin
