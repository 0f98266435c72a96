// Pass 0 of the compliance test: the part of a dynamic log that the checks judge.
#pragma once

#include "app/dynamic_analysis/pass_frame.h"

namespace varnel {

// Reads the whole log once. The window starts at the line where the aircraft's ground
// speed (from its own airborne positions) has stopped rising and ends before the first
// position more than 15 and less than 25 nmi from that start. Lines are counted from 1
// over all lines, trailer included. end_line is the line count - 200 (0 for 200 lines or
// fewer): the passes stop there. Also takes the test date and time, the military flag,
// flight ID and tail number from the trailer (no other summary entry: those the
// operator may have edited). "PASS", "Unable To Open File!!!" (outputs untouched),
// "No valid ADS-B data found!!!" or "Cancelled".
const char* find_valid_data_window(const char* path, int* first_line, int* last_line, int* end_line);

}  // namespace varnel
