/*
 * Finds the nationality mark and country of a 24-bit aircraft address, and builds the registration
 * text shown for it. lookup_icao_address scans kAddressBlocks from the end for the first block
 * whose masked address matches. It then hands the address bits below the mask to that block's
 * decoder, which writes the mark's characters to follow the prefix and returns a status.
 * registration_text keeps the mark and country only for status 0. The decoders share letter
 * helpers, and the United States decoder also uses int_to_text.
 */
#include "app/capture/icao_address.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace varnel {

namespace {

// Decoders write the mark's characters after the prefix (asterisks where a position
// cannot be decoded) into text and return the status.
using RegistrationDecoder = int (*)(uint32_t offset, char* text);

// letter_from_0 maps 0 to 'A' and letter_from_1 maps 1 to 'A'. Neither limits v, so callers check
// the range first.
char letter_from_0(uint32_t v) { return static_cast<char>('A' + v); }
char letter_from_1(uint32_t v) { return static_cast<char>('A' + v - 1); }

// Three five-bit groups, each a letter counted from 1; false when any group is not one.
bool three_groups(uint32_t offset, char* text) {
  bool all = true;
  for (int i = 0; i < 3; ++i) {
    // The groups sit at bits 10-14, 5-9 and 0-4; offset 0x0421 gives groups 1, 1 and 1, which is
    // "AAA".
    const uint32_t v = (offset >> (10 - 5 * i)) & 0x1F;
    if (v >= 1 && v <= 26) {
      text[i] = letter_from_1(v);
    } else {
      text[i] = '*';
      all = false;
    }
  }
  text[3] = '\0';
  return all;
}

// value written as `digits` base-26 letters counted from 0, most significant first.
void base26_letters(uint32_t value, int digits, char* text) {
  // Filled from the last position backward; value 27 with 3 digits gives "ABB".
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = letter_from_0(value % 26);
    value /= 26;
  }
  text[digits] = '\0';
}

// A failed group keeps its asterisk, so a partly decodable mark is still shown, with status 1.
int decode_mark_three_letters(uint32_t offset, char* text) { return three_groups(offset, text) ? 0 : 1; }

// Unlike decode_mark_three_letters, any bad group replaces the whole mark with "***".
int decode_mark_denmark(uint32_t offset, char* text) {
  if (three_groups(offset, text)) return 0;
  std::strcpy(text, "***");
  return 1;
}

// Sweden uses the Denmark rule unchanged.
int decode_mark_sweden(uint32_t offset, char* text) { return decode_mark_denmark(offset, text); }

int decode_mark_switzerland(uint32_t offset, char* text) {
  // Offset 0 is refused, and so is any offset above 17575, the largest three-letter base-26 value
  // ("ZZZ"); offset 1 gives "AAB".
  if (offset == 0 || offset > 17575) {
    std::strcpy(text, "***");
    return 1;
  }
  base26_letters(offset, 3, text);
  return 0;
}

int decode_mark_france(uint32_t offset, char* text) {
  static constexpr char kFirst[8] = {'B', 0, 'G', 'H', 'O', 0, 0, 0};
  // Bits 15-17 choose the first letter. A zero entry in kFirst means that value has no letter, and
  // the whole mark becomes "****".
  const char first = kFirst[(offset >> 15) & 7];
  if (first == 0) {
    std::strcpy(text, "****");
    return 1;
  }
  text[0] = first;
  int status = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t v = (offset >> (10 - 5 * i)) & 0x1F;
    // Each later group counts from 0 ('A'), and only values 26 to 31 fail. A bad group shows '*'
    // while the other groups still print.
    text[1 + i] = v <= 25 ? letter_from_0(v) : '*';
    if (v > 25) status = 1;
  }
  text[4] = '\0';
  return status;
}

int decode_mark_canada(uint32_t offset, char* text) {
  // Valid offsets are 1 to 52728, three runs of 17576; offset 1 gives "FAAA" and offset 17577
  // gives "GAAA".
  if (offset == 0 || offset > 52728) {
    std::strcpy(text, "****");
    return 1;
  }
  const uint32_t m = offset - 1;
  text[0] = "FGI"[m / 17576];
  base26_letters(m % 17576, 3, text + 1);
  return 0;
}

// n is the 18-bit offset inside the German block, which k splits into sixteen runs of 16384. Each
// run uses its own scheme, and any position a run does not set keeps the asterisk written first.
int decode_mark_germany(uint32_t n, char* text) {
  std::strcpy(text, "****");
  const uint32_t k = n / 16384;
  if (k == 0) {
    // Run 0 splits into 'A' below 0x2000 and 'B' from 0x2000 up, and both halves decode their low
    // 13 bits the same way.
    text[0] = n < 0x2000 ? 'A' : 'B';
    const uint32_t r = n & 0x1FFF;
    if (r == 0) {
      text[0] = '*';
      return 1;
    }
    // r counts from 1. m/676 picks the second letter counting from 'P', and only eleven steps (P
    // to Z) are allowed. n = 1 gives "APAA" and n = 0x2001 gives "BPAA".
    const uint32_t m = r - 1;
    const uint32_t q = m / 676;
    if (q > 10) return 1;
    text[1] = static_cast<char>('P' + q);
    text[2] = letter_from_0((m % 676) / 26);
    text[3] = letter_from_0(m % 26);
    return 0;
  }
  if (k == 1 || k == 2) {
    text[0] = k == 1 ? 'A' : 'B';
    int status = 0;
    // Runs 1 and 2 read a four-bit group at bits 10-13, then two five-bit groups, each counted
    // from 1. A zero group leaves its asterisk and sets status 1.
    const uint32_t v1 = (n >> 10) & 0xF;
    if (v1 >= 1 && v1 <= 15) {
      text[1] = letter_from_1(v1);
    } else {
      status = 1;
    }
    for (int i = 0; i < 2; ++i) {
      const uint32_t v = (n >> (5 - 5 * i)) & 0x1F;
      if (v >= 1 && v <= 26) {
        text[2 + i] = letter_from_1(v);
      } else {
        status = 1;
      }
    }
    return status;
  }
  if (k == 10 || k == 13 || k == 14) {
    text[0] = letter_from_1(k);
    std::strcpy(text + 1, "???");
    return 2;
  }
  // This slice of run 15 is refused, and the mark stays "****".
  if (k == 15 && n >= 0x3E9E8 && n <= 0x3EFFF) return 1;
  if (k == 15 && n >= 0x3F000) {
    text[0] = 'X';
    text[1] = 'X';
    // From 0x3F000 the mark is "XX" plus two letters. r/26 picks the third letter from 1 to 26,
    // and the remainder, which must be nonzero, picks the fourth.
    const uint32_t r = n & 0xFFF;
    const uint32_t q = r / 26;
    if (q == 0 || q > 26) return 1;
    text[2] = letter_from_1(q);
    const uint32_t s = r - 26 * q;
    if (s == 0) return 1;
    text[3] = letter_from_1(s);
    return 0;
  }
  // The remaining runs subtract a run base, then read s as a first letter from "CEFGHIKLO" in
  // steps of 17576, followed by three base-26 letters. n = 0xC000 gives s = 0 and "CAAA".
  const uint32_t s = n - (k <= 9 ? 0xC000u : k <= 12 ? 0x10000u : 0x18000u);
  const uint32_t first = s / 17576;
  if (first > 8) return 1;
  text[0] = "CEFGHIKLO"[first];
  base26_letters(s % 17576, 3, text + 1);
  return 0;
}

int decode_mark_poland(uint32_t offset, char* text) {
  // Bits 12-14 must equal 1 to give 'L'; bits 5-9 pick the second letter from five accepted
  // values.
  text[0] = ((offset >> 12) & 7) == 1 ? 'L' : '?';
  switch ((offset >> 5) & 0x1F) {
    case 1: text[1] = 'O'; break;
    case 2: text[1] = 'P'; break;
    case 9: text[1] = 'L'; break;
    case 10: text[1] = 'K'; break;
    case 11: text[1] = 'M'; break;
    default: text[1] = '?'; break;
  }
  const uint32_t v = offset & 0x1F;
  text[2] = v >= 1 && v <= 26 ? letter_from_1(v) : '*';
  text[3] = '\0';
  // Only the last letter affects the status; a '?' in the first two positions still returns 0.
  return text[2] == '*' ? 1 : 0;
}

int decode_mark_korea(uint32_t offset, char* text) {
  // All four characters come straight from bit fields: hex nibbles at bits 11-14, 4-7 and 0-3, and
  // an octal digit from bits 8-10. Every offset decodes with status 0.
  static constexpr char kHex[] = "0123456789ABCDEF";
  text[0] = kHex[(offset >> 11) & 0xF];
  text[1] = static_cast<char>('0' + ((offset >> 8) & 7));
  text[2] = kHex[(offset >> 4) & 0xF];
  text[3] = kHex[offset & 0xF];
  text[4] = '\0';
  return 0;
}

int decode_mark_australia(uint32_t offset, char* text) {
  // Offsets below 46656, which fit in three base-36 places, are decoded; any larger offset gives
  // "?" with status 1.
  if (offset >= 46656) {
    std::strcpy(text, "?");
    return 1;
  }
  for (int i = 2; i >= 0; --i) {
    const uint32_t d = offset % 36;
    // Values 0 to 25 are letters and 26 to 35 are the digits 0 to 9, so offset 0 gives "AAA" and
    // offset 26 gives "AA0".
    text[i] = d < 26 ? letter_from_0(d) : static_cast<char>('0' + d - 26);
    offset /= 36;
  }
  text[3] = '\0';
  return 0;
}

// Only offsets 1 to 915399 are decoded. Offset 74565 traces as a first digit 1, then digits 7, 2
// and 2 from the three buckets, leaving r = 12 and the letter 'M': "1722M".
int decode_mark_us(uint32_t n, char* text) {
  if (n == 0 || n > 915399) {
    std::strcpy(text, "*****");
    return 1;
  }
  static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I, no O
  std::size_t len = 0;
  // Appends one decimal digit. Only buf[0] is kept, so every caller passes a value from 0 to 9.
  const auto digit = [&](uint32_t d) {
    char buf[34];
    int_to_text(static_cast<int32_t>(d), buf, 10);
    text[len++] = buf[0];
  };
  // An r from 1 to 600 becomes one or two letters. (r-1)/25 picks the first letter, and a nonzero
  // (r-1)%25 adds a second. So r = 1 gives "A", r = 2 gives "AA" and r = 26 gives "B".
  const auto letters = [&](uint32_t r) {
    text[len++] = kLetters[(r - 1) / 25];
    if ((r - 1) % 25 != 0) text[len++] = kLetters[(r - 1) % 25 - 1];
  };
  // The first character is a digit taken from the quotient by 101711. The loop then either ends
  // the mark with letters or adds one digit per bucket, narrowing r each time.
  digit((n - 1) / 101711 + 1);
  uint32_t r = (n - 1) % 101711;
  static constexpr uint32_t kBucket[] = {10111, 951, 35};
  for (uint32_t bucket : kBucket) {
    if (r == 0) break;
    if (r <= 600) {
      letters(r);
      r = 0;
      break;
    }
    r -= 601;
    digit(r / bucket);
    r %= bucket;
  }
  // After the third bucket r is below 35: a value of 1 to 24 adds one letter, and 25 to 34 adds a
  // digit.
  if (r != 0) {
    if (r <= 24) {
      text[len++] = kLetters[r - 1];
    } else {
      digit(r - 25);
    }
  }
  text[len] = '\0';
  return 0;
}

enum BlockMask : uint32_t {
  // Each mask keeps the bits that fix a block. k1K leaves 10 low bits for the offset, k4K leaves
  // 12, k32K 15, k256K 18, k512K 19 and k1M 20.
  k1K = 0xFFFC00,
  k4K = 0xFFF000,
  k32K = 0xFF8000,
  k256K = 0xFC0000,
  k512K = 0xF80000,
  k1M = 0xF00000,
};

struct AddressBlock {
  uint32_t value;
  uint32_t mask;
  const char* prefix;  // nullptr: no nationality mark
  const char* country;
  // With a nullptr decoder the lookup returns status 2 and shows the prefix followed by "?".
  RegistrationDecoder decoder;
};

// In ascending order of block start; a regional or reserved block comes before the State
// blocks inside it, so a scan from the end finds the smallest block.
constexpr AddressBlock kAddressBlocks[] = {
    {0x004000, k1K, "Z-", "Zimbabwe", nullptr},  // 0
    {0x006000, k4K, "C9-", "Mozambique", nullptr},  // 1
    {0x008000, k32K, "ZS-", "South Africa", nullptr},  // 2
    {0x010000, k32K, "SU-", "Egypt", nullptr},  // 3
    {0x018000, k32K, "5A-", "Libyan Arab Jam.", nullptr},  // 4
    {0x020000, k32K, "CN-", "Morocco", nullptr},  // 5
    {0x028000, k32K, "TS-", "Tunisia", nullptr},  // 6
    {0x030000, k1K, "A2-", "Botswana", nullptr},  // 7
    {0x032000, k4K, "9U-", "Burundi", nullptr},  // 8
    {0x034000, k4K, "TJ-", "Cameroon", nullptr},  // 9
    {0x035000, k1K, "D6-", "Comoros", nullptr},  // 10
    {0x036000, k4K, "TN-", "Congo", nullptr},  // 11
    {0x038000, k4K, "TU-", "Cote d'Ivoire", nullptr},  // 12
    {0x03E000, k4K, "TR-", "Gabon", nullptr},  // 13
    {0x040000, k4K, "ET-", "Ethiopia", nullptr},  // 14
    {0x042000, k4K, "3C-", "Equatorial Guinea", nullptr},  // 15
    {0x044000, k4K, "9G-", "Ghana", nullptr},  // 16
    {0x046000, k4K, "3X-", "Guinea", nullptr},  // 17
    {0x048000, k1K, "J5-", "Guinea-Bissau", nullptr},  // 18
    {0x04A000, k1K, "7P-", "Lesotho", nullptr},  // 19
    {0x04C000, k4K, "5Y-", "Kenya", nullptr},  // 20
    {0x050000, k4K, "A8-", "Liberia", nullptr},  // 21
    {0x054000, k4K, "5R-", "Madagascar", nullptr},  // 22
    {0x058000, k4K, "7Q-", "Malawi", nullptr},  // 23
    {0x05A000, k1K, "8Q-", "Maldives", nullptr},  // 24
    {0x05C000, k4K, "TZ-", "Mali", nullptr},  // 25
    {0x05E000, k1K, "5T-", "Mauritania", nullptr},  // 26
    {0x060000, k1K, "3B-", "Mauritius", nullptr},  // 27
    {0x062000, k4K, "5U-", "Niger", nullptr},  // 28
    {0x064000, k4K, "5N-", "Nigeria", nullptr},  // 29
    {0x068000, k4K, "5X-", "Uganda", nullptr},  // 30
    {0x06A000, k1K, "A7-", "Qatar", nullptr},  // 31
    {0x06C000, k4K, "TL-", "Central African R", nullptr},  // 32
    {0x06E000, k4K, "9XR-", "Rwanda", nullptr},  // 33
    {0x070000, k4K, "6V-", "Senegal", nullptr},  // 34
    {0x074000, k1K, "S7-", "Seychelles", nullptr},  // 35
    {0x076000, k1K, "9L-", "Sierra Leone", nullptr},  // 36
    {0x078000, k4K, "6O-", "Somalia", nullptr},  // 37
    {0x07A000, k1K, "3D-", "Swaziland", nullptr},  // 38
    {0x07C000, k4K, "ST-", "Sudan", nullptr},  // 39
    {0x080000, k4K, "5H-", "U Rep of Tanzania", nullptr},  // 40
    {0x084000, k4K, "TT-", "Chad", nullptr},  // 41
    {0x088000, k4K, "5V-", "Togo", nullptr},  // 42
    {0x08A000, k4K, "9J-", "Zambia", nullptr},  // 43
    {0x08C000, k4K, "9Q-", "DR Congo", nullptr},  // 44
    {0x090000, k4K, "D2-", "Angola", nullptr},  // 45
    {0x094000, k1K, "TY-", "Benin", nullptr},  // 46
    {0x096000, k1K, "D4-", "Cape Verde", nullptr},  // 47
    {0x098000, k1K, "J2-", "Djibouti", nullptr},  // 48
    {0x09A000, k4K, "C5-", "Gambia", nullptr},  // 49
    {0x09C000, k4K, "XT-", "Burkina Faso", nullptr},  // 50
    {0x09E000, k1K, "S9-", "Sao Tome & Princi", nullptr},  // 51
    {0x0A0000, k32K, "7T-", "Algeria", nullptr},  // 52
    {0x0A8000, k4K, "C6-", "Bahamas", nullptr},  // 53
    {0x0AA000, k1K, "8P-", "Barbados", nullptr},  // 54
    {0x0AB000, k1K, "V3-", "Belize", nullptr},  // 55
    {0x0AC000, k4K, "HK-", "Colombia", nullptr},  // 56
    {0x0AE000, k4K, "TI-", "Costa Rica", nullptr},  // 57
    {0x0B0000, k4K, "CU-", "Cuba", nullptr},  // 58
    {0x0B2000, k4K, "YS-", "El Salvador", nullptr},  // 59
    {0x0B4000, k4K, "TG-", "Guatemala", nullptr},  // 60
    {0x0B6000, k4K, "8R-", "Guyana", nullptr},  // 61
    {0x0B8000, k4K, "HH-", "Haiti", nullptr},  // 62
    {0x0BA000, k4K, "HR-", "Honduras", nullptr},  // 63
    {0x0BC000, k1K, "J8-", "St V. the Grenadi", nullptr},  // 64
    {0x0BE000, k4K, "6Y-", "Jamaica", nullptr},  // 65
    {0x0C0000, k4K, "YN-", "Nicaragua", nullptr},  // 66
    {0x0C2000, k4K, "HP-", "Panama", nullptr},  // 67
    {0x0C4000, k4K, "HI-", "Dominican Rep.", nullptr},  // 68
    {0x0C6000, k4K, "9Y-", "Trinidad & Tobago", nullptr},  // 69
    {0x0C8000, k4K, "PZ-", "Suriname", nullptr},  // 70
    {0x0CA000, k1K, "V2-", "Antigua & Barbuda", nullptr},  // 71
    {0x0CC000, k1K, "J3-", "Grenada", nullptr},  // 72
    {0x0D0000, k32K, "XA-", "Mexico", nullptr},  // 73
    {0x0D8000, k32K, "YV-", "Venezuela", nullptr},  // 74
    {0x100000, k1M, "RA-", "Russian Fed.", nullptr},  // 75
    {0x200000, k512K, nullptr, "AFI Region", nullptr},  // 76
    {0x201000, k1K, "V5-", "Namibia", nullptr},  // 77
    {0x202000, k1K, "E3-", "Eritrea", nullptr},  // 78
    {0x280000, k512K, nullptr, "SAM Region", nullptr},  // 79
    {0x300000, k256K, "I-", "Italy", nullptr},  // 80
    {0x340000, k256K, "EC-", "Spain", nullptr},  // 81
    {0x380000, k256K, "F-", "France", &decode_mark_france},  // 82
    {0x3C0000, k256K, "D-", "Germany", &decode_mark_germany},  // 83
    {0x400000, k256K, "G-", "United Kingdom", nullptr},  // 84
    {0x440000, k32K, "OE-", "Austria", nullptr},  // 85
    {0x448000, k32K, "OO-", "Belgium", &decode_mark_three_letters},  // 86
    {0x450000, k32K, "LZ-", "Bulgaria", nullptr},  // 87
    {0x458000, k32K, "OY-", "Denmark", &decode_mark_denmark},  // 88
    {0x460000, k32K, "OH-", "Finland", nullptr},  // 89
    {0x468000, k32K, "SX-", "Greece", &decode_mark_three_letters},  // 90
    {0x470000, k32K, "HA-", "Hungary", nullptr},  // 91
    {0x478000, k32K, "LN-", "Norway", nullptr},  // 92
    {0x480000, k32K, "PH-", "Netherlands", nullptr},  // 93
    {0x488000, k32K, "SP-", "Poland", &decode_mark_poland},  // 94
    {0x490000, k32K, "CR-", "Portugal", nullptr},  // 95
    {0x498000, k32K, "OK-", "Czech Republic", nullptr},  // 96
    {0x4A0000, k32K, "YR-", "Romania", nullptr},  // 97
    {0x4A8000, k32K, "SE-", "Sweden", &decode_mark_sweden},  // 98
    {0x4B0000, k32K, "HB-", "Switzerland", &decode_mark_switzerland},  // 99
    {0x4B8000, k32K, "TC-", "Turkey", &decode_mark_three_letters},  // 100
    {0x4C0000, k32K, "YU-", "Serbia", nullptr},  // 101
    {0x4C8000, k1K, "5B-", "Cyprus", nullptr},  // 102
    {0x4CA000, k4K, "EI-", "Ireland", nullptr},  // 103
    {0x4CC000, k4K, "TF-", "Iceland", nullptr},  // 104
    {0x4D0000, k1K, "LX-", "Luxembourg", nullptr},  // 105
    {0x4D2000, k1K, "9H-", "Malta", nullptr},  // 106
    {0x4D4000, k1K, "3A-", "Monaco", nullptr},  // 107
    {0x500000, k1M, nullptr, "EUR/NAT Regions", nullptr},  // 108
    {0x500000, k1K, "T7-", "San Marino", nullptr},  // 109
    {0x501000, k1K, "ZA-", "Albania", nullptr},  // 110
    {0x501C00, k1K, "9A-", "Croatia", nullptr},  // 111
    {0x502C00, k1K, "YL-", "Latvia", nullptr},  // 112
    {0x503C00, k1K, "LY-", "Lithuania", nullptr},  // 113
    {0x504C00, k1K, "ER-", "Rep of Moldova", nullptr},  // 114
    {0x505C00, k1K, "OM-", "Slovakia", nullptr},  // 115
    {0x506C00, k1K, "S5-", "Slovenia", nullptr},  // 116
    {0x507C00, k1K, "UK-", "Uzbekistan", nullptr},  // 117
    {0x508000, k32K, "UR-", "Ukraine", nullptr},  // 118
    {0x510000, k1K, "EW-", "Belarus", nullptr},  // 119
    {0x511000, k1K, "ES-", "Estonia", nullptr},  // 120
    {0x512000, k1K, "Z3-", "FYR. of Macedonia", nullptr},  // 121
    {0x513000, k1K, "E7-", "Bosnia/Herzegovin", nullptr},  // 122
    {0x514000, k1K, "4L-", "Georgia", nullptr},  // 123
    {0x515000, k1K, "EY-", "Tajikistan", nullptr},  // 124
    {0x516000, k1K, "4O-", "Montenegro", nullptr},  // 125
    {0x600000, k512K, nullptr, "MID Region", nullptr},  // 126
    {0x600000, k1K, "EK-", "Armenia", nullptr},  // 127
    {0x600800, k1K, "4K-", "Azerbaijan", nullptr},  // 128
    {0x601000, k1K, "EX-", "Kyrgyzstan", nullptr},  // 129
    {0x601800, k1K, "EZ-", "Turkmenistan", nullptr},  // 130
    {0x680000, k512K, nullptr, "Asia Region", nullptr},  // 131
    {0x680000, k1K, "A5-", "Bhutan", nullptr},  // 132
    {0x681000, k1K, "V6-", "Micronesia,Fed St", nullptr},  // 133
    {0x682000, k1K, "JU-", "Mongolia", nullptr},  // 134
    {0x683000, k1K, "UP-", "Kazakhstan", nullptr},  // 135
    {0x684000, k1K, "T8-", "Palau", nullptr},  // 136
    {0x700000, k4K, "YA-", "Afghanistan", nullptr},  // 137
    {0x702000, k4K, "S2-", "Bangladesh", nullptr},  // 138
    {0x704000, k4K, "XY-", "Myanmar", nullptr},  // 139
    {0x706000, k4K, "9K-", "Kuwait", nullptr},  // 140
    {0x708000, k4K, "RDPL-", "Lao Peoples Dem R", nullptr},  // 141
    {0x70A000, k4K, "9N-", "Nepal", nullptr},  // 142
    {0x70C000, k1K, "A4O-", "Oman", nullptr},  // 143
    {0x70E000, k4K, "XU-", "Cambodia", nullptr},  // 144
    {0x710000, k32K, "HZ-", "Saudi Arabia", nullptr},  // 145
    {0x718000, k32K, "HL", "Rep of Korea", &decode_mark_korea},  // 146
    {0x720000, k32K, "P-", "DPR of Korea", nullptr},  // 147
    {0x728000, k32K, "YI-", "Iraq", nullptr},  // 148
    {0x730000, k32K, "EP-", "Iran, Islamic Rep", nullptr},  // 149
    {0x738000, k32K, "4X-", "Israel", nullptr},  // 150
    {0x740000, k32K, "JY-", "Jordan", nullptr},  // 151
    {0x748000, k32K, "OD-", "Lebanon", nullptr},  // 152
    {0x750000, k32K, "9M-", "Malaysia", nullptr},  // 153
    {0x758000, k32K, "RP-", "Philippines", nullptr},  // 154
    {0x760000, k32K, "AP-", "Pakistan", nullptr},  // 155
    {0x768000, k32K, "9V-", "Singapore", nullptr},  // 156
    {0x770000, k32K, "4R-", "Sri Lanka", nullptr},  // 157
    {0x778000, k32K, "YK-", "Syrian Arab Rep", nullptr},  // 158
    {0x780000, k256K, "B-", "China", nullptr},  // 159
    {0x7C0000, k256K, "VH-", "Australia", &decode_mark_australia},  // 160
    {0x800000, k256K, "VT-", "India", nullptr},  // 161
    {0x840000, k256K, "JA", "Japan", nullptr},  // 162
    {0x880000, k32K, "HS-", "Thailand", nullptr},  // 163
    {0x888000, k32K, "XV-", "Viet Nam", nullptr},  // 164
    {0x890000, k4K, "7O-", "Yemen", nullptr},  // 165
    {0x894000, k4K, "A9C-", "Bahrain", nullptr},  // 166
    {0x895000, k1K, "V8-", "Brunei Darussalam", nullptr},  // 167
    {0x896000, k4K, "A6-", "United Arab Emira", nullptr},  // 168
    {0x897000, k1K, "H4-", "Solomon Islands", nullptr},  // 169
    {0x898000, k4K, "P2-", "Papua New Guinea", nullptr},  // 170
    {0x899000, k1K, nullptr, "ICAO(2)", nullptr},  // 171
    {0x8A0000, k32K, "PK-", "Indonesia", nullptr},  // 172
    {0x900000, k1M, nullptr, "NAM/PAC Regions", nullptr},  // 173
    {0x900000, k1K, "V7-", "Marshall Islands", nullptr},  // 174
    {0x901000, k1K, "E5-", "Cook Islands", nullptr},  // 175
    {0x902000, k1K, "5W-", "Samoa", nullptr},  // 176
    {0xA00000, k1M, "N", "United States", &decode_mark_us},  // 177
    {0xB00000, k1M, nullptr, "Reserved", nullptr},  // 178
    {0xC00000, k256K, "C-", "Canada", &decode_mark_canada},  // 179
    {0xC80000, k32K, "ZK-", "New Zealand", nullptr},  // 180
    {0xC88000, k4K, "DQ-", "Fiji", nullptr},  // 181
    {0xC8A000, k1K, "C2-", "Nauru", nullptr},  // 182
    {0xC8C000, k1K, "J6-", "Saint Lucia", nullptr},  // 183
    {0xC8D000, k1K, "A3-", "Tonga", nullptr},  // 184
    {0xC8E000, k1K, "T3-", "Kiribati", nullptr},  // 185
    {0xC90000, k1K, "YJ-", "Vanuatu", nullptr},  // 186
    {0xD00000, k1M, nullptr, "Reserved", nullptr},  // 187
    {0xE00000, k256K, "LQ-", "Argentina", nullptr},  // 188
    {0xE40000, k256K, "PP-", "Brazil", nullptr},  // 189
    {0xE80000, k4K, "CC-", "Chile", nullptr},  // 190
    {0xE84000, k4K, "HC-", "Ecuador", nullptr},  // 191
    {0xE88000, k4K, "ZP-", "Paraguay", nullptr},  // 192
    {0xE8C000, k4K, "OB-", "Peru", nullptr},  // 193
    {0xE90000, k4K, "CX-", "Uruguay", nullptr},  // 194
    {0xE94000, k4K, "CP-", "Bolivia", nullptr},  // 195
    {0xEC0000, k256K, nullptr, "CAR region", nullptr},  // 196
    {0xF00000, k1M, nullptr, "Reserved", nullptr},  // 197
    {0xF00000, k32K, nullptr, "ICAO(1)", nullptr},  // 198
    {0xF09000, k1K, nullptr, "ICAO(2)", nullptr},  // 199
};
// Guards the row count, so adding or removing a block means changing this number too.
static_assert(sizeof(kAddressBlocks) / sizeof(kAddressBlocks[0]) == 200);

// snprintf truncates to size and always terminates the output.
void copy_out(char* out, std::size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

}  // namespace

int lookup_icao_address(int32_t address, char* mark, char* country) {
  // An address wider than 24 bits, or a negative one, skips the scan below and ends as "Reserved"
  // with status 3.
  const uint32_t a = static_cast<uint32_t>(address) & 0xFFFFFF;
  // Both 0 and 0xFFFFFF are refused before any block is tried.
  if (address == 0 || static_cast<uint32_t>(address) == 0xFFFFFF) {
    copy_out(mark, kIcaoMarkSize, "*");
    copy_out(country, kIcaoCountrySize, "(Invalid)");
    return 1;
  }
  const AddressBlock* row = nullptr;
  if (static_cast<uint32_t>(address) <= 0xFFFFFF) {
    // Scanning from the last row finds the most specific match. For example, 0x500123 matches both
    // the EUR/NAT row 108 and the San Marino row 109, and the scan meets row 109 first.
    for (std::size_t i = std::size(kAddressBlocks); i-- > 0;) {
      if ((a & kAddressBlocks[i].mask) == kAddressBlocks[i].value) {
        row = &kAddressBlocks[i];
        break;
      }
    }
  }
  if (row == nullptr) {
    copy_out(mark, kIcaoMarkSize, "?");
    copy_out(country, kIcaoCountrySize, "Reserved");
    return 3;
  }
  // Stays "?" when the block has no decoder, so the mark shows the prefix followed by "?".
  char decoded[8] = "?";
  // The decoder gets only the offset inside the block; for the United States row, 0xA12345 passes
  // 0x012345.
  const int status = row->decoder != nullptr ? row->decoder(a & ~row->mask & 0xFFFFFF, decoded) : 2;
  char full[kIcaoMarkSize];
  // A block without a prefix shows only the decoded characters; full is cut at kIcaoMarkSize.
  std::snprintf(full, sizeof full, "%s%s", row->prefix != nullptr ? row->prefix : "", decoded);
  copy_out(mark, kIcaoMarkSize, full);
  copy_out(country, kIcaoCountrySize, row->country);
  return status;
}

void registration_text(int32_t address, char* text, std::size_t size) {
  char mark[kIcaoMarkSize];
  char country[kIcaoCountrySize];
  // Any nonzero status, including 2 for a block without a decoder, yields "Invalid Address"
  // instead of the mark.
  if (lookup_icao_address(address, mark, country) == 0) {
    std::snprintf(text, size, "%s %s", mark, country);
  } else {
    std::snprintf(text, size, "%s", "Invalid Address");
  }
}

// Digits are collected least significant first in rev, whose 34 places cover 32 binary digits.
// They are then copied out in reverse after any sign.
void int_to_text(int32_t value, char* text, int base) {
  // A base outside 2 to 36 gives an empty text.
  if (base < 2 || base > 36) {
    text[0] = '\0';
    return;
  }
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  char rev[34];
  int n = 0;
  // Widening to 64 bits lets INT32_MIN be negated; -255 in base 16 gives "-ff".
  int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
  do {
    rev[n++] = kDigits[v % base];
    v /= base;
  } while (v != 0);
  int len = 0;
  if (value < 0) text[len++] = '-';
  while (n > 0) text[len++] = rev[--n];
  text[len] = '\0';
}

}  // namespace varnel
