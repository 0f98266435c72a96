// Decoders of the 56-bit ME field of extended squitters (DF 17/18/19) into decoded text.
// Each returns its own static result text (or a constant "--" for refused input), valid until
// its next call; they keep CPR frames and NIC supplements between calls, so one thread only.
#pragma once

namespace codec {

// DO-260B ADS-B (DF 17; DF 18 with CF 0/1; DF 19 with AF 0). `ca` is CA, CF or AF.
const char* Parse_Trans_MS_ME_Field_260B(short df, unsigned short ca, const char* me);

// TIS-B (DF 18 with CF 2-5). `imf` receives 0/1, or 2 when the message carries no IMF bit;
// it is left alone when the input is refused.
const char* Parse_Trans_MS_ME_Field_TISB(short df, unsigned short bit6_8, const char* me, short* imf);

// ADS-R (DF 18 with CF 6). `imf` as for TIS-B.
const char* Parse_Trans_MS_ME_Field_ADSR(short df, unsigned short bit6_8, const char* me, short* imf);

// DO-260A (version 1) formats; nothing in the library calls it. Empty text for formats it
// does not take, "--" only for a malformed ME text.
const char* Parse_Trans_MS_ME_Field_260A(short df, unsigned short cf, const char* me);

// The decoders' own memory (CPR frames, last position type codes) back to its state at load.
// The shared state words are reset separately (state.h). For tests.
void reset_es_memory_to_load();

}  // namespace codec
