// The conversion exports take a decoded reply apart through this splitter: the value of
// field k of the last text split is slot k.
#pragma once

namespace codec {

inline constexpr int kParsedFieldSlots = 80;
inline constexpr int kParsedFieldWidth = 40;  // a value keeps at most 39 characters
inline constexpr int kParsedFieldsTracked = 40;

extern char parsed_fields[kParsedFieldSlots][kParsedFieldWidth];

// Splits "label=value" items separated by ";" (or CR, LF, CR LF) into parsed_fields. An
// empty text changes nothing; any other text first clears every slot. A field without "="
// ends the splitting.
void Split_Parsed_Fields(const char* text);

}  // namespace codec
