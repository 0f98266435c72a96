// Driver of the 3478A multimeter (single-letter program codes, each command ending with
// LF). Same template as the 34401A driver; the function numbers are the multimeter
// layer's. Needs trigger, device clear and the end-of-message mark: VXI-11 here.
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/range_check.h"

namespace quorvin {

using testsys::Session;
using testsys::Status;

Status hp3478a_init(Session* vi, const char* resource, unsigned short id_query, unsigned short reset);
Status hp3478a_setup(Session vi, short auto_zero, short display_mode, const char* text, short digits);
Status hp3478a_config(Session vi, short function, short auto_range, double range, short trigger);
Status hp3478a_measure(Session vi, double* reading);
Status hp3478a_checkTerminals(Session vi, short* terminals);
Status hp3478a_reset(Session vi);
// message: room for 256 characters.
Status hp3478a_selfTest(Session vi, short* result, char* message);
Status hp3478a_errorQuery(Session vi, long* code, char* message);
// Sends text (at most 50 characters) with a line feed, built in the driver's own buffer.
Status hp3478a_writeInstrData(Session vi, const char* text);
Status hp3478a_readInstrData(Session vi, short max_count, char* buffer, long* count);
Status hp3478a_errorMessage(Session vi, Status code, char* message);
Status hp3478a_revisionQuery(Session vi, char* driver_revision, char* instrument_revision);
Status hp3478a_close(Session vi);
Status hp3478a_initCleanUp(Session rm, Session* vi, Status status);
// The meter's F code of a layer function number (99 for none), and the R code of a range.
short hp3478a_DetermineFunction(short function);
short hp3478a_DetermineRange(double range);
Status hp3478a_readToFile(Session vi, const char* file_name, long count, long* count_out);
Status hp3478a_writeFromFile(Session vi, const char* file_name, long count, long* count_out);

QUORVIN_RANGE_CHECKS(hp3478a_)

}  // namespace quorvin
