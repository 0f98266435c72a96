// Pass 5 of the compliance test: the summary pages.
#pragma once

#include <string>

namespace varnel {

// Reads the whole log (the window's start line only marks the start of the analysed
// span) up to the stop line and fills the summary fields of REP_PG1 to REP_PG3 from the
// values the aircraft reports steadily (address, link version, capabilities, antenna,
// emitter category; 21 equal readings in a row) and the last flight ID and Mode 3/A
// code; the exceptions table PG3_TBL1 from pass 2's averages; the classification of the
// aircraft summary (also on REP_PG2 and AC_SUMMARY) from the reported category. A
// PassFunction.
const char* fill_summary_pages(const char* path, int start_line, int end_line, int stop_line);

// "MM-DD-YYYY HH:MM:SS" of a date and a time of day in seconds, split in whole
// milliseconds.
std::string date_time_text(int month, int day, int year, double seconds);

}  // namespace varnel
