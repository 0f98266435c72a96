// Mode 5 level 1 replies and level 2 reports as plain field values in hex text, and the
// position words of level 2 reports. Nothing in the system calls them yet; the library
// carries them for its users.
#pragma once

namespace codec {

// Level 1 reply fields: format, then six values whose meaning depends on the format group.
struct M5L1ReplyFields {
  unsigned short format;
  unsigned short field[6];
};

// Level 2 report fields: type 0-4, then up to seven values in the type's order.
struct M5L2ReportFields {
  unsigned short type;
  unsigned short field[7];
};

// 36-bit reply word as 9 upper-case hex digits; "--" for formats 10-15 and above 23.
const char* Parse_Inter_M5L1_Reply(const unsigned short* fields);
// Reply word (9 hex digits, optional "0x") of the given format to labelled text, or "--".
const char* Parse_Trans_M5_Reply(int format, const char* reply);
// Report payload as 20 upper-case hex digits; "--" for a type above 4. `alt` holds two
// altitudes in feet, `pos` longitude then latitude in signed degrees.
const char* Parse_Inter_M5L2_Report(const unsigned short* fields, const long* alt, const double* pos);
// Received 108-bit report (27 hex digits, optional "0x") to labelled text, or "--".
const char* Parse_Trans_M5_Report(const char* report);

// Position word of `degrees` as 5 (types 0-2) or 6 (types 3, 4) hex digits into text (at
// least 7 characters); axis 0 longitude, 1 latitude. Other types or axes leave text alone.
void Degrees_to_Hex(short type, double degrees, char* text, short axis);
// Signed degrees of a position word given as hex text; 0.0 for a type outside 0-4.
double Calc_Decimal_to_Degree(const char* text, int axis, short type);

// Stored reply and report words back to their state at load; for tests.
void reset_mode5_words_to_load();

}  // namespace codec
