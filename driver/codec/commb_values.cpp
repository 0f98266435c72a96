/*
 * Turns raw register field values into readable text: small two- and four-state code tables
 * appended to a DecodeText, the per-channel VHF frequency items, and 6-bit character codes. The
 * state decoders share two helpers that pick a text by value. The VHF decoder extracts bit ranges
 * numbered from the field's top bit and builds each item label in one reused buffer.
 * Character_Decode writes into a single static buffer, so each call overwrites the previous
 * result.
 */
#include "driver/codec/commb_values.h"

#include <string_view>

#include "driver/codec/number_format.h"

namespace codec {

namespace {

// Only exactly zero selects `off`; every nonzero value, even 2 or 0xFFFF, selects `on`.
void two_state(unsigned short value, DecodeText& text, std::string_view off, std::string_view on) {
  text.append(value == 0 ? off : on);
}

// Texts of codes 0-3; a code past the table gets `rest` followed by "(0xN)" when rest is set.
void four_state(unsigned short value, DecodeText& text, const std::string_view (&names)[4],
                std::string_view rest) {
  if (value < 4) {
    text.append(names[value]);
  } else if (!rest.empty()) {
    // With rest set to "Reserved ", these four appends produce the "Reserved (0xN)" form that
    // Decode_AntennaType gives for codes past the table.
    text.append(rest);
    text.append("(");
    text.append(num::code(value));
    text.append(")");
  }
}

constexpr char kCharNoCode = '*';

}  // namespace

void Decode_Invalid_Valid(unsigned short v, DecodeText& t) {
  two_state(v, t, "Invalid (0x0)", "Valid (0x1)");
}
void Decode_False_True(unsigned short v, DecodeText& t) { two_state(v, t, "False (0x0)", "True (0x1)"); }
void Decode_NotAvail_Avail(unsigned short v, DecodeText& t) {
  two_state(v, t, "Not Avail (0x0)", "Avail (0x1)");
}
void Decode_NotActive_Active(unsigned short v, DecodeText& t) {
  two_state(v, t, "Not Active (0x0)", "Active (0x1)");
}
void Decode_Inactive_Active(unsigned short v, DecodeText& t) {
  two_state(v, t, "Inactive (0x0)", "Active (0x1)");
}
void Decode_Ok_Fail(unsigned short v, DecodeText& t) { two_state(v, t, "Ok (0x0)", "Fail (0x1)"); }

void Decode_StatusChange(unsigned short v, DecodeText& t) {
  if (v == 0) {
    t.append("No Data (0x0)");
    return;
  }
  t.append("Change (");
  t.append(num::code(v));
  t.append(")");
}

void Decode_AntennaType(unsigned short v, DecodeText& t) {
  static constexpr std::string_view kNames[4] = {"Invalid (0x0)", "Mode S Bottom (0x1)", "Mode S Top (0x2)",
                                                 "GNSS (0x3)"};
  four_state(v, t, kNames, "Reserved ");
}

void Decode_AudioOutput(unsigned short v, DecodeText& t) {
  static constexpr std::string_view kNames[4] = {"Unknown (0x0)", "Nobody (0x1)", "Headphones (0x2)",
                                                 "Loudspeaker (0x3)"};
  // An empty rest means codes 4 and above append nothing at all.
  four_state(v, t, kNames, {});
}

void Decode_ParamMonitor(unsigned short v, DecodeText& t) {
  static constexpr std::string_view kNames[4] = {"No Data (0x0)", "Active (0x1)", "Inactive (0x2)",
                                                 "Fail (0x3)"};
  // Codes 4 and above are clamped to 3 before lookup, so they read as "Fail (0x3)" rather than
  // being dropped.
  four_state(v < 4 ? v : 3, t, kNames, {});
}

void Decode_VhfChanData(unsigned short channel, unsigned short field, DecodeText& text) {
  // The channel's bits are numbered F1 (first sent, top of `field`) to F16, and every
  // quantity is read with its lowest-numbered bit least significant.
  auto reversed = [field](int from, int to) {
    unsigned v = 0;
    // The loop runs from `to` down to `from`, so F_to is shifted in first and ends up most
    // significant, while F_from ends up least significant. F_i sits at bit 16-i, so F1 is bit 15.
    // For reversed(1,2) on field 0x4000, F2=1 and F1=0, giving 2.
    for (int i = to; i >= from; --i) v = (v << 1) | ((field >> (16 - i)) & 1u);
    return v;
  };
  // Every label_for call shares this buffer, overwrites it and returns a view into it. Four head
  // characters, up to five digits and the longest suffix (10 characters) fit in 32.
  char label[32];
  auto label_for = [&](std::string_view what) {
    std::string_view head = "VHF ";
    char* p = label;
    for (char c : head) *p++ = c;
    p = num::put_dec(p, label + 12, channel);  // at most five digits: they fit
    for (char c : what) *p++ = c;
    return std::string_view(label, static_cast<std::size_t>(p - label));
  };
  auto freq_item = [&](float step, unsigned count) {
    const float product = step * static_cast<float>(count);
    // The frequency in MHz is 118 plus step times count; for example, 25kHz steps with a count of
    // 40 give 119.000.
    const float mhz = 118.0f + product;
    text.item(label_for(" Freq"), "");
    text.append(num::fixed(mhz, 3));
    text.append("kHz");
  };

  const unsigned mode = reversed(1, 2);
  // Mode 2 reads twelve bits, F4..F15, at 8.33kHz steps and has no Active item.
  if (mode == 2) {
    text.item(label_for(" Freq Mode"), "8.33kHz");
    freq_item(0.00833f, reversed(4, 15));
    return;
  }
  text.item(label_for(" Freq Mode"), mode == 0 ? "25kHz" : "VDL");
  freq_item(0.025f, reversed(6, 15));
  // Modes 1 and 3, both labelled VDL, add an Active item written in lowercase hex and in decimal.
  if (mode != 0) {
    const unsigned active = reversed(2, 5);
    text.item(label_for(" Active"), "0x");
    text.append(num::digits(active, num::Radix::HexLower));
    text.append(" (");
    text.append(num::dec(active));
    text.append(")");
  }
}

char* Character_Decode(const unsigned short* codes, unsigned short count) {
  static char character_text[11];
  // The clamp keeps the terminator at index 10, inside the 11-byte buffer; a null pointer yields
  // an empty string.
  if (count > 10) count = 10;
  if (codes == nullptr) count = 0;
  for (unsigned short i = 0; i < count; ++i) {
    const unsigned short c = codes[i];
    char out = kCharNoCode;
    // Codes 1..26 map to A..Z, 32 and 48..57 stay as space and digits, 0 becomes '-', and anything
    // else becomes kCharNoCode.
    if (c >= 1 && c <= 26) {
      out = static_cast<char>('A' + c - 1);
    } else if (c == 32 || (c >= 48 && c <= 57)) {
      out = static_cast<char>(c);
    } else if (c == 0) {
      out = '-';
    }
    character_text[i] = out;
  }
  character_text[count] = '\0';
  return character_text;
}

}  // namespace codec
