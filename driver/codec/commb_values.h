// Small value decoders shared by the Comm-B register decoders and the extended-squitter
// decoders: each appends one code text (e.g. "Valid (0x1)") to a decoded text, without a
// separator; the caller writes "; label=" first.
#pragma once

#include "driver/codec/decode_text.h"

namespace codec {

// Two-state texts: 0 gives the first text, any other value the second with "(0x1)".
void Decode_Invalid_Valid(unsigned short value, DecodeText& text);
void Decode_False_True(unsigned short value, DecodeText& text);
void Decode_NotAvail_Avail(unsigned short value, DecodeText& text);
void Decode_NotActive_Active(unsigned short value, DecodeText& text);
void Decode_Inactive_Active(unsigned short value, DecodeText& text);
void Decode_Ok_Fail(unsigned short value, DecodeText& text);
// "No Data (0x0)", else "Change (0xN)".
void Decode_StatusChange(unsigned short value, DecodeText& text);
// 0..3 named, others "Reserved (0xN)".
void Decode_AntennaType(unsigned short value, DecodeText& text);
// 0..3 named, others append nothing.
void Decode_AudioOutput(unsigned short value, DecodeText& text);
// 0..3 named, others as 3 ("Fail (0x3)").
void Decode_ParamMonitor(unsigned short value, DecodeText& text);

// Appends the "; VHF <channel> ..." items of one 16-bit VHF channel field (first MB bit is the
// field's most significant bit).
void Decode_VhfChanData(unsigned short channel, unsigned short field, DecodeText& text);

// 6-bit ICAO character codes to text (at most 10 characters). Returns a static text that
// stays valid until the next call.
char* Character_Decode(const unsigned short* codes, unsigned short count);

}  // namespace codec
