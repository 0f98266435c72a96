/*
 * Checks the decoders that append a named value and its raw hex to a DecodeText, plus the
 * character decoder and the VHF channel decoder. The two-state and multi-state decoders all go
 * through one parameterized test. Each of its cases pairs a decoder, a raw value and the full text
 * that decoder must leave in a fresh buffer. The other tests check how appends join earlier items,
 * how they stay inside the buffer, and how the VHF items are built.
 */
#include "driver/codec/commb_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codec {
namespace {

using ValueFn = void (*)(unsigned short, DecodeText&);

// The text is built in a local 128-byte buffer and copied into a std::string before returning,
// because c_str() points into buf, which ends with the call.
std::string run(ValueFn fn, unsigned short value) {
  char buf[128];
  DecodeText text(buf, sizeof buf);
  fn(value, text);
  return text.c_str();
}

// One row of the parameterized suites. The same decoder appears in several rows with different
// values, so name is what tells the rows apart in failure output.
struct ValueCase {
  const char* name;
  ValueFn fn;
  unsigned short value;
  const char* expected;
  // Names the case in the test's name (instead of its bytes).
  friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name << " " << c.value; }
};

class CommbValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CommbValueTest, AppendsTheCodeText) {
  const ValueCase& c = GetParam();
  // Streaming the name and value tells which row failed when two rows share a decoder.
  EXPECT_EQ(run(c.fn, c.value), c.expected) << c.name << " " << c.value;
}

// The second value of each pair is nonzero but not always 1 (2, 0xFFFF, 64). Any nonzero input is
// expected to read as the second state and to print as 0x1.
INSTANTIATE_TEST_SUITE_P(
    TwoState, CommbValueTest,
    ::testing::Values(ValueCase{"Invalid_Valid", Decode_Invalid_Valid, 0, "Invalid (0x0)"},
                      ValueCase{"Invalid_Valid", Decode_Invalid_Valid, 1, "Valid (0x1)"},
                      ValueCase{"False_True", Decode_False_True, 0, "False (0x0)"},
                      ValueCase{"False_True", Decode_False_True, 2, "True (0x1)"},
                      ValueCase{"NotAvail_Avail", Decode_NotAvail_Avail, 0, "Not Avail (0x0)"},
                      ValueCase{"NotAvail_Avail", Decode_NotAvail_Avail, 1, "Avail (0x1)"},
                      ValueCase{"NotActive_Active", Decode_NotActive_Active, 0, "Not Active (0x0)"},
                      ValueCase{"NotActive_Active", Decode_NotActive_Active, 0xFFFF, "Active (0x1)"},
                      ValueCase{"Inactive_Active", Decode_Inactive_Active, 0, "Inactive (0x0)"},
                      ValueCase{"Inactive_Active", Decode_Inactive_Active, 64, "Active (0x1)"},
                      ValueCase{"Ok_Fail", Decode_Ok_Fail, 0, "Ok (0x0)"},
                      ValueCase{"Ok_Fail", Decode_Ok_Fail, 1, "Fail (0x1)"}));

// Out-of-range inputs are covered per decoder. StatusChange prints the raw value for any nonzero
// code, and AntennaType prints Reserved with the whole raw value (5, 0xABC). AudioOutput appends
// nothing for 4, and ParamMonitor reports 9 as Fail with 0x3.
INSTANTIATE_TEST_SUITE_P(
    MultiState, CommbValueTest,
    ::testing::Values(ValueCase{"StatusChange", Decode_StatusChange, 0, "No Data (0x0)"},
                      ValueCase{"StatusChange", Decode_StatusChange, 1, "Change (0x1)"},
                      ValueCase{"StatusChange", Decode_StatusChange, 3, "Change (0x3)"},
                      ValueCase{"StatusChange", Decode_StatusChange, 255, "Change (0xFF)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 0, "Invalid (0x0)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 1, "Mode S Bottom (0x1)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 2, "Mode S Top (0x2)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 3, "GNSS (0x3)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 5, "Reserved (0x5)"},
                      ValueCase{"AntennaType", Decode_AntennaType, 0xABC, "Reserved (0xABC)"},
                      ValueCase{"AudioOutput", Decode_AudioOutput, 0, "Unknown (0x0)"},
                      ValueCase{"AudioOutput", Decode_AudioOutput, 1, "Nobody (0x1)"},
                      ValueCase{"AudioOutput", Decode_AudioOutput, 2, "Headphones (0x2)"},
                      ValueCase{"AudioOutput", Decode_AudioOutput, 3, "Loudspeaker (0x3)"},
                      ValueCase{"AudioOutput", Decode_AudioOutput, 4, ""},
                      ValueCase{"ParamMonitor", Decode_ParamMonitor, 0, "No Data (0x0)"},
                      ValueCase{"ParamMonitor", Decode_ParamMonitor, 1, "Active (0x1)"},
                      ValueCase{"ParamMonitor", Decode_ParamMonitor, 2, "Inactive (0x2)"},
                      ValueCase{"ParamMonitor", Decode_ParamMonitor, 3, "Fail (0x3)"},
                      ValueCase{"ParamMonitor", Decode_ParamMonitor, 9, "Fail (0x3)"}));

// The item with empty text leaves the buffer ending in "Status=". The decoder's text then lands
// right after it, with no separator of its own.
TEST(CommbValues, AppendWithoutSeparator) {
  char buf[64];
  DecodeText text(buf, sizeof buf);
  text.item("A", "1");
  text.item("Status", "");
  Decode_Invalid_Valid(1, text);
  EXPECT_STREQ(text.c_str(), "A=1; Status=Valid (0x1)");
}

// "Reserved (0x1234)" is 17 characters, so an 8-byte buffer keeps the first 7 plus the terminator.
TEST(CommbValues, AppendStaysInsideTheBuffer) {
  char buf[8];
  DecodeText text(buf, sizeof buf);
  Decode_AntennaType(0x1234, text);
  EXPECT_STREQ(text.c_str(), "Reserve");
}

// count is passed apart from codes, so it can be smaller than codes.size(); in the last case, 0
// gives an empty string.
struct CharCase {
  std::vector<unsigned short> codes;
  unsigned short count;
  const char* expected;
};

// From the rows, codes 1 to 26 map to A to Z, 32 to a space, 48 to 57 to digits and 0 to '-'.
// Every other code, such as 27, 31, 33, 47, 58, 63 or anything from 64 up, gives '*'. The
// twelve-code row expects ten letters, so output stops after ten characters.
TEST(CommbValues, CharacterDecode) {
  const CharCase cases[] = {
      {{20, 5, 19, 20, 32, 49, 50, 51}, 8, "TEST 123"},
      {{0, 27}, 2, "-*"},
      {{1, 26, 31, 32, 33, 47, 48, 57, 58, 63}, 10, "AZ* **09**"},
      {{64, 255, 0xFFFF}, 3, "***"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12, "ABCDEFGHIJ"},
      {{1, 2, 3}, 0, ""},
  };
  for (const CharCase& c : cases) {
    EXPECT_STREQ(Character_Decode(c.codes.data(), c.count), c.expected) << c.expected;
  }
}

// Decoding eight codes and then one must give just "Z", with no tail of the earlier, longer text
// left in the returned string.
TEST(CommbValues, CharacterDecodeClearsTheEarlierText) {
  const unsigned short long_codes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const unsigned short short_codes[] = {26};
  Character_Decode(long_codes, 8);
  EXPECT_STREQ(Character_Decode(short_codes, 1), "Z");
}

// Channel field from the bits F1..F16 given as (bit number) list: F1 is the top bit.
unsigned short channel_field(std::initializer_list<int> set_bits) {
  // Example: channel_field({9, 11}) sets bits 16-9 = 7 and 16-11 = 5, giving 0x80 | 0x20 = 0xA0.
  // F16 maps to bit 0 and F1 to 0x8000.
  unsigned v = 0;
  for (int f : set_bits) v |= 1u << (16 - f);
  return static_cast<unsigned short>(v);
}

struct VhfCase {
  unsigned short channel;
  unsigned short field;
  const char* expected;
};

// From the rows, N counts up from F6 as its lowest bit, and each step adds 0.025 to 118.000 in
// modes 0, 1 and 3. So N = 40 gives 119.000, and N = 1023 gives 118 + 25.575 = 143.575. Mode 2
// with M = 1 gives 118.008.
TEST(CommbValues, VhfChannelItems) {
  const VhfCase cases[] = {
      // Mode 0 (F1 = F2 = 0), N = 40 from F6 up: bits of 40 are F9 and F11.
      {1, channel_field({9, 11}), "; VHF 1 Freq Mode=25kHz; VHF 1 Freq=119.000kHz"},
      // Mode 2 (F2), M = 1 (F4).
      {1, channel_field({2, 4}), "; VHF 1 Freq Mode=8.33kHz; VHF 1 Freq=118.008kHz"},
      // Mode 3 (F1, F2): VDL; A = F2 + 2 F3 + 8 F5 = 11; N = 0.
      {2, channel_field({1, 2, 3, 5}), "; VHF 2 Freq Mode=VDL; VHF 2 Freq=118.000kHz; VHF 2 Active=0xb (11)"},
      // Mode 1 (F1) with the status bit F16 set: A = 0; N = 1023 gives 143.575.
      {3, channel_field({1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
       "; VHF 3 Freq Mode=VDL; VHF 3 Freq=143.575kHz; VHF 3 Active=0x0 (0)"},
      // Mode 0 ignores F3 and the status bit.
      {1, channel_field({3, 16}), "; VHF 1 Freq Mode=25kHz; VHF 1 Freq=118.000kHz"},
  };
  for (const VhfCase& c : cases) {
    char buf[256];
    DecodeText text(buf, sizeof buf);
    // The leading R shows that the decoder appends to existing text and starts every item, the
    // first included, with "; ".
    text.append("R");
    Decode_VhfChanData(c.channel, c.field, text);
    EXPECT_EQ(std::string(text.c_str()), std::string("R") + c.expected) << std::hex << c.field;
  }
}

}  // namespace
}  // namespace codec
