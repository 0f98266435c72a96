// Mode S uplink interrogations as the test set's transponder-mode interrogation table holds
// them: the data text is the interrogation without its first four bits and without AP.
#pragma once

#include "driver/codec/reply_codec.h"

namespace codec {

// Encodes UF 0, 4, 5, 11 (7 digits, bits 5-32) or 16, 20, 21 (21 digits, bits 5-88); "--"
// for other formats. `address` is the AP word. `data` is the MU/MA field text (UF 16, 20,
// 21), normalised in place to 14 digits: its buffer must hold 15 characters. Static result,
// valid until the next call.
const char* Parse_Config_MS_UF_Interrogation(const ModeSFieldSet* fields, const unsigned long* address,
                                             char* data);

// Decodes a data text of 7 or 21 digits (optional "0x") for the given format into labelled
// items; "--" for another length or format. When the length is right the text is rewritten
// in place as "0", the digits and "000000": its buffer must hold 29 characters. Static
// result, valid until the next call.
const char* Parse_Read_MS_UF_Interrogation(short format, char* data);

// Word sets back to their state at load; for tests.
void reset_interrogation_words_to_load();

}  // namespace codec
