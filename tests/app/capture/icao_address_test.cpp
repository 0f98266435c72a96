/*
 * Checks lookup_icao_address, registration_text, int_to_text and strip_char against tables of
 * inputs. The lookup fills a mark buffer and a country buffer and returns a status that each row
 * checks. registration_text builds on the lookup and writes "Invalid Address" where no
 * registration results. The helper tests cover bases, signs and the edge cases of empty or
 * all-stripped text.
 */
#include "app/capture/icao_address.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/capture/capture_text.h"

namespace varnel {
namespace {

// One row: the address, the expected mark and country, and the expected return status.
struct LookupCase {
  int32_t address;
  const char* mark;
  const char* country;
  int status;
};

TEST(IcaoAddress, MarksAndCountriesOfTheAllocationTable) {
  // Worked rows: Belgium 0x448421 is 0x448000 + (1<<10)+(1<<5)+1, three 5-bit groups of 1 giving
  // AAA, and all-zero groups give "***"; Switzerland offset 17575 = 25·676 + 25·26 + 25 gives
  // HB-ZZZ while offset 0 is refused; Australia offset 46655 = 36³ − 1 gives VH-999. In the
  // N-number run, 0xA00001 is N1, the next addresses extend it to N1A and N1AA, and N1ZZ at
  // 0xA00259 precedes N10.
  const LookupCase cases[] = {
      {0x000000, "*", "(Invalid)", 1},
      {0xFFFFFF, "*", "(Invalid)", 1},
      {0x000001, "?", "Reserved", 3},
      // Smallest block wins where a regional block holds a State block.
      {0x504C00, "ER-?", "Rep of Moldova", 2},
      {0x500000, "T7-?", "San Marino", 2},
      {0x508000 + 5, "UR-?", "Ukraine", 2},
      {0x5FFFFF, "?", "EUR/NAT Regions", 2},
      {0xF00000, "?", "ICAO(1)", 2},
      {0xF10000, "?", "Reserved", 2},
      {0x06E000, "9XR-?", "Rwanda", 2},
      {0x840000, "JA?", "Japan", 2},
      {0x87FFFF, "JA?", "Japan", 2},
      // United States: the N-number sequence.
      {0xA00001, "N1", "United States", 0},
      {0xA00002, "N1A", "United States", 0},
      {0xA00003, "N1AA", "United States", 0},
      {0xA0001A, "N1AZ", "United States", 0},
      {0xA0001B, "N1B", "United States", 0},
      {0xA00259, "N1ZZ", "United States", 0},
      {0xA0025A, "N10", "United States", 0},
      {0xADF7C7, "N99999", "United States", 0},
      {0xADF7C8, "N*****", "United States", 1},
      {0xA00000, "N*****", "United States", 1},
      // Canada.
      {0xC00001, "C-FAAA", "Canada", 0},
      {0xC0CDF8, "C-IZZZ", "Canada", 0},
      {0xC0CDF9, "C-****", "Canada", 1},
      // Three letters from five-bit groups.
      {0x448421, "OO-AAA", "Belgium", 0},
      {0x448000, "OO-***", "Belgium", 1},
      {0x468000 + (2 << 10) + (26 << 5) + 27, "SX-BZ*", "Greece", 1},
      {0x458421, "OY-AAA", "Denmark", 0},
      {0x458401, "OY-***", "Denmark", 1},
      {0x4A8000 + (1 << 10) + (1 << 5), "SE-***", "Sweden", 1},
      // Switzerland counts in base 26 from AAA.
      {0x4B0001, "HB-AAB", "Switzerland", 0},
      {0x4B0000 + 17575, "HB-ZZZ", "Switzerland", 0},
      {0x4B0000, "HB-***", "Switzerland", 1},
      // Germany by sub-block.
      {0x3C4421, "D-AAAA", "Germany", 0},
      {0x3CC000, "D-CAAA", "Germany", 0},
      {0x3E8000, "D-J???", "Germany", 2},
      {0x3C0001, "D-APAA", "Germany", 0},
      {0x3C2001, "D-BPAA", "Germany", 0},
      {0x3C0000, "D-****", "Germany", 1},
      {0x3C0000 + 11 * 676 + 1, "D-A***", "Germany", 1},
      {0x3C0000 + 0x3E9E8, "D-****", "Germany", 1},
      {0x3C0000 + 0x3F000 + 26 + 1, "D-XXAA", "Germany", 0},
      {0x3C0000 + 0x3F000 + 26, "D-XXA*", "Germany", 1},
      {0x3C0000 + 0x3F000 + 3, "D-XX**", "Germany", 1},
      // Last mark of the running sequence: D-OZZZ just below the reserved range.
      {0x3C0000 + 0x3E9E7, "D-OZZZ", "Germany", 0},
      // France: first letter by bits 17-15.
      {0x380000, "F-BAAA", "France", 0},
      {0x380000 + (2u << 15) + (25 << 10) + (25 << 5) + 25, "F-GZZZ", "France", 0},
      {0x380000 + (1u << 15), "F-****", "France", 1},
      {0x380000 + (4u << 15) + 26, "F-OAA*", "France", 1},
      // Poland.
      {0x488000 + (1 << 12) + (2 << 5) + 1, "SP-LPA", "Poland", 0},
      {0x488000 + (3 << 12) + (3 << 5) + 1, "SP-??A", "Poland", 0},
      {0x488000 + (1 << 12) + (1 << 5), "SP-LO*", "Poland", 1},
      // Korea and Australia.
      {0x718000 + 0x1234, "HL2234", "Rep of Korea", 0},
      {0x7C0000, "VH-AAA", "Australia", 0},
      {0x7C0000 + 46655, "VH-999", "Australia", 0},
      {0x7CB640, "VH-?", "Australia", 1},
  };
  for (const auto& c : cases) {
    // Both buffers start as "junk", so a lookup that leaves either one unwritten fails its string
    // check.
    char mark[kIcaoMarkSize] = "junk";
    char country[kIcaoCountrySize] = "junk";
    // The address is streamed in hex so a failing row can be found in the table.
    EXPECT_EQ(lookup_icao_address(c.address, mark, country), c.status) << std::hex << c.address;
    EXPECT_STREQ(mark, c.mark) << std::hex << c.address;
    EXPECT_STREQ(country, c.country) << std::hex << c.address;
  }
}

// Only an address with a full registration gives mark and country joined by a space; Japan's block
// (status 2 above) and address 0 both give "Invalid Address".
TEST(IcaoAddress, RegistrationTextOrInvalidAddress) {
  // 52 characters hold any mark, a space and any country with room to spare.
  char text[52];
  registration_text(0xA00001, text, sizeof text);
  EXPECT_STREQ(text, "N1 United States");
  registration_text(0x840000, text, sizeof text);
  EXPECT_STREQ(text, "Invalid Address");
  registration_text(0, text, sizeof text);
  EXPECT_STREQ(text, "Invalid Address");
}

// Digits above 9 are lower case and negatives get a leading minus, INT32_MIN giving "-80000000" in
// base 16; bases 2 and 36 work, while 1 and 37 give an empty string.
TEST(IntToText, BasesAndSigns) {
  struct Case {
    int32_t value;
    int base;
    const char* text;
  } cases[] = {{0, 10, "0"},       {7, 10, "7"},   {-42, 10, "-42"},         {255, 16, "ff"},
               {35, 36, "z"},      {5, 2, "101"},  {INT32_MIN, 16, "-80000000"}, {10, 1, ""},
               {10, 37, ""}};
  for (const auto& c : cases) {
    // 34 characters fit the longest case: 32 binary digits, a sign and the terminator.
    char text[34] = "junk";
    int_to_text(c.value, text, c.base);
    EXPECT_STREQ(text, c.text) << c.value << " base " << c.base;
  }
}

// Runs of the character are removed from each end ("**KLM1023*" loses all three); inner copies
// stay, a leading space shields a quote behind it, and a string made only of the character becomes
// empty.
TEST(StripChar, RemovesTheCharacterAtBothEndsOnly) {
  struct Case {
    const char* in;
    char c;
    const char* out;
  } cases[] = {{"\"A1B2\"", '"', "A1B2"}, {"**KLM1023*", '*', "KLM1023"}, {"a*b", '*', "a*b"},
               {"\"", '"', ""},          {"\"\"\"", '"', ""},          {"", '"', ""},
               {" \"x\" ", '"', " \"x\" "}};
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    strip_char(text, c.c);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace varnel
