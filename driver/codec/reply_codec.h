// Mode S downlink replies: the decoder of received replies and squitters, and the encoder
// that builds a reply from its fields for the test set's reply table. Both work on one word
// set per downlink format, so bits the encoder does not pack keep what the last reply of
// that format held.
#pragma once

namespace codec {

// The format number and up to four short fields in format order, as the driver interface
// passes them to the encoders.
struct ModeSFieldSet {
  unsigned short format;
  unsigned short field[4];
};

// Decodes a reply (14 or 28 hex digits, optional "0x") of DF 0, 4, 5, 11, 16-21 into
// "DF=..; .." items; "--" for anything else. Static result, valid until the next call.
const char* Parse_Trans_MS_DF_Reply(const char* reply);

// Encodes DF 0, 4, 5, 11, 16, 17, 20 or 21 as 14 or 28 upper-case hex digits; "--" for any
// other format. `address` is the AP (or AA) word, `altitude` feet (DF 0, 4, 16, 20). `data`
// is the MV/ME/MB field text (DF 16, 17, 20, 21), normalised in place to its 14 digits: its
// buffer must hold 15 characters. Static result, valid until the next call.
const char* Parse_Inter_MS_DF_Reply(const ModeSFieldSet* fields, const unsigned long* address,
                                    const long* altitude, char* data);

// Word sets and the remembered altitude code back to their state at load; for tests.
void reset_reply_words_to_load();

}  // namespace codec
