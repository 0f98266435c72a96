// Driver of the 34401A multimeter (SCPI). Every function takes the session first (the
// open gives it) and returns a status; an argument out of range gives 0xBFFC0000 + its
// number (the session is 1) before anything is written. Commands end with CR LF unless
// noted; the meter needs the end-of-message mark, so it runs over VXI-11 (GPIB is not
// available on this system).
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/range_check.h"

namespace quorvin {

using testsys::Session;
using testsys::Status;

Status hp34401a_init(const char* resource, unsigned short id_query, unsigned short reset, Session* vi);
Status hp34401a_conf(Session vi, short function, short auto_range, double range, short resolution);
Status hp34401a_confTrig(Session vi, short source, short auto_delay, double delay, long trigger_count,
                         long sample_count);
Status hp34401a_confAperTime(Session vi, short function, double aperture);
Status hp34401a_confIntegratTime(Session vi, short function, double cycles);
Status hp34401a_confMisc(Session vi, short auto_zero, double bandwidth, short impedance_auto);
Status hp34401a_waitForTrigger(Session vi);
Status hp34401a_softTrig(Session vi);
Status hp34401a_abortMeas(Session vi);
Status hp34401a_beeper(Session vi, short state, short beep_now);
Status hp34401a_singleMeas(Session vi, double* reading);
// readings must hold the trigger count x sample count the meter is set to.
Status hp34401a_multiMeas(Session vi, long timeout_ms, short* count, double* readings);
Status hp34401a_fetchMeas(Session vi, short* count, double* readings, long timeout_ms);
Status hp34401a_actMathOp(Session vi, short function, short state);
Status hp34401a_confNull(Session vi, double offset);
Status hp34401a_confDbMeas(Session vi, double reference);
Status hp34401a_confDbmMeas(Session vi, short resistance);
Status hp34401a_confLimitTest(Session vi, double upper, double lower);
Status hp34401a_display(Session vi, short state, const char* text, short clear);
Status hp34401a_checkTerminals(Session vi, short* terminals);
Status hp34401a_checkScpiVersion(Session vi, short* year, short* revision);
Status hp34401a_calSecure(Session vi, const char* code, short state);
Status hp34401a_calCode(Session vi, const char* code);
Status hp34401a_calStamp(Session vi, const char* message);
Status hp34401a_calibrate(Session vi, double value, short* result);
Status hp34401a_selfTest(Session vi, short* result, char* message);
Status hp34401a_errorQuery(Session vi, long* code, char* message);

Status hp34401a_writeInstrData(Session vi, const char* text);
Status hp34401a_readInstrData(Session vi, short max_count, char* buffer, long* count);
Status hp34401a_reset(Session vi);
Status hp34401a_defaultInstrSetup(Session vi);
// driver and instrument revision: room for 256 characters each.
Status hp34401a_revisionQuery(Session vi, char* driver_revision, char* instrument_revision);
// message: room for 256 characters.
Status hp34401a_errorMessage(Session vi, Status code, char* message);
Status hp34401a_close(Session vi);
Status hp34401a_initCleanUp(Session rm, Session* vi, Status status);
Status hp34401a_checkInstrStatus(Session vi);
// Index of the first of table[first..last] equal to text ignoring case; nonzero when none.
Status hp34401a_stringToInt(const char* const table[], short first, short last, const char* text,
                            short* index);
Status hp34401a_readToFile(Session vi, const char* file_name, long count, long* count_out);
Status hp34401a_writeFromFile(Session vi, const char* file_name, long count, long* count_out);

QUORVIN_RANGE_CHECKS(hp34401a_)

}  // namespace quorvin
