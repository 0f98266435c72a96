// Comm-B register decoders: every register is a table of fields read by one engine; only
// what does not fit a row (BDS 3,0, E,3-E,6, E,A and the type-code gate of F,2) is coded
// by hand, and that code also hands its regular pieces to the engine.
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/codec/bits.h"
#include "driver/codec/commb.h"
#include "driver/codec/commb_values.h"
#include "driver/codec/number_format.h"

namespace codec {

namespace {

// The MB field as one number, MB 1 in bit 55 (undoes the half-word exchange of the pair).
std::uint64_t mb_value(const MbWords& w) {
  // flip32bitword exchanges the halves back, so w0 holds MB 1-24 in its low 24 bits, which are
  // placed at bits 32-55; w1 fills bits 0-31 with MB 25-56.
  const std::uint32_t w0 = flip32bitword(w[0]);
  const std::uint32_t w1 = flip32bitword(w[1]);
  return (static_cast<std::uint64_t>(w0 & 0xFFFFFFu) << 32) | w1;
}

// MB bits first..last, first bit most significant.
std::uint32_t mb_bits(std::uint64_t mb, int first, int last) {
  const int width = last - first + 1;
  // Shifts the last bit down to bit 0 and keeps width bits; for example, MB 2-12 shifts by 44 and
  // keeps 11 bits. Callers keep 1 <= first <= last <= 56, and a field wider than 32 bits keeps
  // only its low 32 in the result.
  return static_cast<std::uint32_t>((mb >> (56 - last)) & ((std::uint64_t{1} << width) - 1));
}

constexpr std::string_view kDeg = "\xB0";
constexpr std::string_view kDegPerSec = "\xB0/s";

// A list of code texts by raw value. A value past the list, or listed with an empty text,
// prints `rest` followed by the value (raw hex, or decimal) and ")". An empty `rest` prints
// nothing more for such a value.
struct CodeTable {
  // Indexed by the raw value; an empty entry counts as not listed, as kSdi does for 0.
  std::span<const std::string_view> names;
  std::string_view rest = {};
  // Prints the value after rest with num::dec instead of num::code.
  bool rest_decimal = false;
};

// Picks the branch of decode_field that formats a row, and with it the Field members that row
// reads.
enum class Kind : std::uint8_t {
  Value,        // a shared value decoder
  Codes,        // a code table
  Integer,      // raw x scale (integer arithmetic), unit, " (raw)"
  Fixed,        // raw x scale in single precision, unit, gap, "(raw)"
  FixedDouble,  // the same in double precision
  Chars,        // 6-bit character codes in double quotes
  Identity,     // 13-bit identity code as its four octal digits
  DteHex,       // "0x" + four lower-case digits + " (raw)"
  VhfChannel,   // the items of one VHF channel field
};

using ValueFn = void (*)(unsigned short, DecodeText&);

// One row of a register table: a label, an MB bit range and the members its Kind reads. Members a
// shorthand does not set keep the defaults below.
struct Field {
  std::string_view label;
  std::uint8_t first;
  std::uint8_t last;
  Kind kind;
  ValueFn value = nullptr;
  const CodeTable* codes = nullptr;
  double scale = 1.0;
  double fold = 0.0;  // values at or above it lose twice it (two's complement); 0: none
  double offset = 0.0;
  std::string_view unit = {};
  // Digits after the point for Fixed and FixedDouble; six unless a row asks for fewer.
  std::uint8_t decimals = 6;
  std::string_view raw_gap = " ";  // between the unit and the parenthesised raw value
  bool trailing_blank = false;     // characters: a blank after the closing quote
  std::uint8_t channel = 0;        // VHF channel number
};

// Writes gap, then the raw value in num::code form inside parentheses; an empty gap puts the
// parenthesis right after the unit.
void append_raw_paren(DecodeText& t, std::string_view gap, std::uint32_t raw) {
  t.append(gap);
  t.append("(");
  t.append(num::code(raw));
  t.append(")");
}

// kSubnet lists six names, so raw 7 prints "Reserved(" + num::code(7) + ")", and kDelm prints the
// value in decimal instead. A table with an empty rest writes nothing for an unlisted value,
// leaving the item with only its label.
void append_codes(DecodeText& t, const CodeTable& table, std::uint32_t raw) {
  if (raw < table.names.size() && !table.names[raw].empty()) {
    t.append(table.names[raw]);
    return;
  }
  if (table.rest.empty()) return;
  t.append(table.rest);
  if (table.rest_decimal) {
    t.append(num::dec(raw));
  } else {
    t.append(num::code(raw));
  }
  t.append(")");
}

// Reads count 6-bit codes from MB first on into a ten-slot array, which Character_Decode turns
// into text that is then quoted. The longest row here, BDS 4,1 with 54 bits, has nine codes, so no
// code is dropped.
void append_chars(DecodeText& t, std::uint64_t mb, int first, int count) {
  unsigned short codes[10] = {};
  for (int i = 0; i < count && i < 10; ++i) {
    codes[i] = static_cast<unsigned short>(mb_bits(mb, first + 6 * i, first + 6 * i + 5));
  }
  t.append("\"");
  t.append(Character_Decode(codes, static_cast<unsigned short>(count)));
  t.append("\"");
}

void decode_field(const Field& f, std::uint64_t mb, DecodeText& t) {
  // raw keeps only the low 32 bits of a wider field. Chars rows, whose fields reach 48 bits, read
  // mb themselves and do not use raw.
  const std::uint32_t raw = mb_bits(mb, f.first, f.last);
  // A VHF channel row has no label, because its decoder writes the items for the channel.
  if (f.kind != Kind::VhfChannel) t.item(f.label, "");
  switch (f.kind) {
    case Kind::Value:
      f.value(static_cast<unsigned short>(raw), t);
      break;
    case Kind::Codes:
      append_codes(t, *f.codes, raw);
      break;
    case Kind::Integer: {
      // Integer rows have whole scales. With a fold, the product is read as two's complement: Vert
      // Velocity (9 bits, x64, fold 16384) turns raw 511 into 32704 - 32768 = -64 ft/min, and raw
      // 256 into -16384.
      long v = static_cast<long>(raw) * static_cast<long>(f.scale);
      const long fold = static_cast<long>(f.fold);
      if (fold != 0 && v >= fold) v -= 2 * fold;
      t.append(num::dec(v));
      t.append(f.unit);
      append_raw_paren(t, f.raw_gap, raw);
      break;
    }
    case Kind::Fixed: {
      // The offset is added before the fold test. Heading (10 bits, x0.3515625, fold 180) turns
      // raw 512 into 180.0, folded to -180.0, and raw 1023 into 359.6484375, folded to -0.3515625.
      // Baro Pres (x0.1 + 800, one decimal) turns raw 2132 into 1013.2.
      float v = static_cast<float>(raw) * static_cast<float>(f.scale) + static_cast<float>(f.offset);
      if (f.fold != 0.0 && v >= static_cast<float>(f.fold)) v -= static_cast<float>(2.0 * f.fold);
      t.append(num::fixed(v, f.decimals));
      t.append(f.unit);
      append_raw_paren(t, f.raw_gap, raw);
      break;
    }
    case Kind::FixedDouble: {
      // Used for the 19- and 20-bit position rows. Their raw x scale is exact in double, but it
      // needs more significant bits than a float's 24 to carry six decimals.
      double v = static_cast<double>(raw) * f.scale + f.offset;
      if (f.fold != 0.0 && v >= f.fold) v -= 2.0 * f.fold;
      t.append(num::fixed(v, f.decimals));
      t.append(f.unit);
      append_raw_paren(t, f.raw_gap, raw);
      break;
    }
    case Kind::Chars:
      // The character count is the width divided by 6; for example, MB 9-56 gives eight.
      append_chars(t, mb, f.first, (f.last - f.first + 1) / 6);
      if (f.trailing_blank) t.append(" ");
      break;
    case Kind::Identity:
      // Grey2Code returns the digits A B C D in 4-bit groups, so four hex digits print the octal
      // code: code 7700 prints "7700".
      t.append(num::digits(Grey2Code(raw), num::Radix::HexLower, 4));
      break;
    case Kind::DteHex:
      t.append("0x");
      // Four digits cover the 16-bit DTE field, MB 41-56; the parentheses repeat the value in
      // num::code form.
      t.append(num::digits(raw, num::Radix::HexLower, 4));
      append_raw_paren(t, " ", raw);
      break;
    case Kind::VhfChannel:
      Decode_VhfChanData(f.channel, static_cast<unsigned short>(raw), t);
      break;
  }
}

// Appends the items in table order and clears nothing, so the caller decides what precedes them.
void decode_fields(std::span<const Field> fields, std::uint64_t mb, DecodeText& t) {
  for (const Field& f : fields) decode_field(f, mb, t);
}

// Shorthands for the rows of the register tables.
constexpr Field value(std::string_view label, int first, int last, ValueFn fn) {
  return {.label = label,
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::Value,
          .value = fn};
}
// A one-bit field read by a shared value decoder.
constexpr Field bit(std::string_view label, int mb, ValueFn fn) { return value(label, mb, mb, fn); }
constexpr Field codes(std::string_view label, int first, int last, const CodeTable& table) {
  return {.label = label,
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::Codes,
          .codes = &table};
}
// The whole scale and fold are stored as double and cast back to long in decode_field.
constexpr Field integer(std::string_view label, int first, int last, long scale, std::string_view unit,
                        long fold = 0) {
  return {.label = label,
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::Integer,
          .scale = double(scale),
          .fold = double(fold),
          .unit = unit};
}
constexpr Field fixed(std::string_view label, int first, int last, double scale, std::string_view unit,
                      double fold = 0.0, int decimals = 6) {
  return {.label = label,
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::Fixed,
          .scale = scale,
          .fold = fold,
          .unit = unit,
          .decimals = std::uint8_t(decimals)};
}
// Built from fixed, so decimals stays at six.
constexpr Field fixed_double(std::string_view label, int first, int last, double scale, std::string_view unit,
                             double fold = 0.0) {
  Field f = fixed(label, first, last, scale, unit, fold);
  f.kind = Kind::FixedDouble;
  return f;
}
constexpr Field chars(std::string_view label, int first, int last, bool trailing_blank = false) {
  return {.label = label,
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::Chars,
          .trailing_blank = trailing_blank};
}
constexpr Field identity(std::string_view label, int first, int last) {
  return {.label = label, .first = std::uint8_t(first), .last = std::uint8_t(last), .kind = Kind::Identity};
}
constexpr Field vhf_channel(int channel, int first, int last) {
  return {.label = {},
          .first = std::uint8_t(first),
          .last = std::uint8_t(last),
          .kind = Kind::VhfChannel,
          .channel = std::uint8_t(channel)};
}

// N is deduced from the array, so the span covers every name.
template <std::size_t N>
constexpr CodeTable table(const std::string_view (&names)[N], std::string_view rest = {},
                          bool decimal = false) {
  return {std::span<const std::string_view>(names, N), rest, decimal};
}

// ---- code tables --------------------------------------------------------------------------

constexpr std::string_view kTrsNames[] = {"No Capability (0x0)", "High Squit Rate (0x1)",
                                          "Low Squit Rate (0x2)", "Reserved (0x3)"};
constexpr std::string_view kAtsNames[] = {"Barometric (0x0)", "GNSS (0x1)"};
constexpr std::string_view kHeadingSourceNames[] = {"Magnetic (0x0)", "True Heading (0x1)"};
constexpr std::string_view kSubnetNames[] = {"Not Avail (0x0)",
                                             "ICAO Doc 9688 [1996] (0x1)",
                                             "ICAO Doc 9688 [1998] (0x2)",
                                             "ICAO Annex 10 Amend 77 (0x3)",
                                             "ICAO Doc 9871 Ed 1 (0x4)",
                                             "ICAO Doc 9871 Ed 2 (0x5)"};
constexpr std::string_view kProtocolNames[] = {"Level 2 to 4 (0x0)", "Level 5 (0x1)"};
constexpr std::string_view kUelmNames[] = {"No Cap (0x0)",
                                           "16 segments in 1 s (0x1)",
                                           "16 segments in 500 ms (0x2)",
                                           "16 segments in 250 ms (0x3)",
                                           "16 segments in 125 ms (0x4)",
                                           "16 segments in 60 ms (0x5)",
                                           "16 segments in 30 ms (0x6)",
                                           "Unassigned (0x7)"};
constexpr std::string_view kDelmNames[] = {"No Cap (0x0)",
                                           "4 segment every second (0x1)",
                                           "8 segment every second (0x2)",
                                           "16 segment every second (0x3)",
                                           "16 segment every 500 ms (0x4)",
                                           "16 segment every 250 ms (0x5)",
                                           "16 segment every 125 ms (0x6)"};
constexpr std::string_view kHybridNames[] = {"Not Capable (0x0)", "Capable (0x1)"};
constexpr std::string_view kTcasModeNames[] = {"TA Only (0x0)", "TA and RA (0x1)"};
constexpr std::string_view kDo185Names[] = {"DO-185 (0x0)", "DO-185A (0x1)", "DO-185B (0x2)",
                                            "Reserved (0x3)"};
constexpr std::string_view kRacNames[] = {"None",
                                          "No Right",
                                          "No Left",
                                          "No Left,Right",
                                          "No Above",
                                          "No Above,Right",
                                          "No Above,Left",
                                          "No Above,Left,Right",
                                          "No Below",
                                          "No Below,Right",
                                          "No Below,Left",
                                          "No Below,Left,Right",
                                          "No Below,Above",
                                          "No Below,Above,Right",
                                          "No Below,Above,Left",
                                          "No Below,Above,Left,Right"};
constexpr std::string_view kThreatTypeNames[] = {"No Data in TID (0x0)", "ModeS Addr (0x1)",
                                                 "Alt,Range,Bearing (0x2)", "Reserved (0x3)"};
constexpr std::string_view kTargetAltSrcNames[] = {"Unknown (0x0)", "Aircraft (0x1)", "FCU/MCP (0x2)",
                                                   "FMS (0x3)"};
constexpr std::string_view kFomNames[] = {"Unknown Accuracy (0x0)",    "18.5km/Pressure Alt (0x1)",
                                          "7.4km/Pressure Alt (0x2)",  "3.7km/Pressure Alt (0x3)",
                                          "1.85km/Pressure Alt (0x4)", "926m/Pressure Alt (0x5)",
                                          "556m/Pressure Alt (0x6)",   "182.5m/Pressure Alt (0x7)",
                                          "92.6m/Pressure Alt (0x8)",  "30m/Pressure Alt (0x9)",
                                          "10m/Pressure Alt (0xA)",    "3m/Pressure Alt (0xB)",
                                          "30m/GNSS Height (0xC)",     "10m/GNSS Height (0xD)",
                                          "3m/GNSS Height (0xE)",      "Reserved (0xF)"};
constexpr std::string_view kFtcNames[] = {"Part Number (0x0)", "Character (0x1)"};
constexpr std::string_view kSdiNames[] = {{}, "Side 1 (0x1)", "Side 2 (0x2)"};
constexpr std::string_view kDiversityNames[] = {"Diversity (0x0)", "Non-Diversity (0x1)"};
constexpr std::string_view kControlInputNames[] = {"Burst Tune (0x0)", "Port A (0x1)", "Port B (0x2)",
                                                   "Port C (0x3)"};
constexpr std::string_view kSourceNames[] = {"No Data (0x0)", "Source 1 (0x1)", "Source 2 (0x2)",
                                             "Source 3 (0x3)"};
constexpr std::string_view kPortABNames[] = {"Port A (0x0)", "Port B (0x1)"};
constexpr std::string_view kPort12Names[] = {"Port 1 (0x0)", "Port 2 (0x1)"};
constexpr std::string_view kModeCharacterNames[] = {"2 octal Codes (0x0)", "4 octal Codes (0x1)"};
constexpr std::string_view kF2TypeNames[] = {{}, "Mode Code Info (0x1)"};

constexpr CodeTable kTrs = table(kTrsNames);
constexpr CodeTable kAts = table(kAtsNames);
constexpr CodeTable kHeadingSource = table(kHeadingSourceNames);
// Only the subnet, DELM, FTC, SDI and F,2 type tables print an unlisted value after their rest
// text. Every other table lists each value its field's bit width can hold.
constexpr CodeTable kSubnet = table(kSubnetNames, "Reserved(");
constexpr CodeTable kProtocol = table(kProtocolNames);
constexpr CodeTable kUelm = table(kUelmNames);
constexpr CodeTable kDelm = table(kDelmNames, "Reserved(", true);
constexpr CodeTable kHybrid = table(kHybridNames);
constexpr CodeTable kTcasMode = table(kTcasModeNames);
constexpr CodeTable kDo185 = table(kDo185Names);
constexpr CodeTable kRac = table(kRacNames);
constexpr CodeTable kThreatType = table(kThreatTypeNames);
constexpr CodeTable kTargetAltSrc = table(kTargetAltSrcNames);
constexpr CodeTable kFom = table(kFomNames);
constexpr CodeTable kFtc = table(kFtcNames, "Reserved (");
constexpr CodeTable kSdi = table(kSdiNames, "Not Used (");
constexpr CodeTable kDiversity = table(kDiversityNames);
constexpr CodeTable kControlInput = table(kControlInputNames);
constexpr CodeTable kSource = table(kSourceNames);
constexpr CodeTable kPortAB = table(kPortABNames);
constexpr CodeTable kPort12 = table(kPort12Names);
constexpr CodeTable kModeCharacter = table(kModeCharacterNames);
constexpr CodeTable kF2Type = table(kF2TypeNames, "Unassigned (");

// ---- register tables ----------------------------------------------------------------------

constexpr ValueFn kValid = Decode_Invalid_Valid;
constexpr ValueFn kTrue = Decode_False_True;
constexpr ValueFn kAvail = Decode_NotAvail_Avail;
constexpr ValueFn kActive = Decode_NotActive_Active;
constexpr ValueFn kInactive = Decode_Inactive_Active;
constexpr ValueFn kOkFail = Decode_Ok_Fail;
constexpr ValueFn kChange = Decode_StatusChange;
constexpr ValueFn kAntenna = Decode_AntennaType;
constexpr ValueFn kAudio = Decode_AudioOutput;
constexpr ValueFn kMonitor = Decode_ParamMonitor;

// Rows name MB bit ranges, with MB 1 as the first bit. Bits that no row names, such as MB 4-56
// here, are not printed.
constexpr Field kReg07[] = {
    codes("TRS", 1, 2, kTrs),
    codes("ATS", 3, 3, kAts),
};

// Each status row prints before the value it qualifies, and the value is decoded and printed
// whatever the status.
constexpr Field kReg0B[] = {
    bit("True Airspeed Status", 1, kValid),
    integer("True Airspeed", 2, 12, 1, "kts"),
    codes("Heading Source", 13, 13, kHeadingSource),
    bit("Heading Status", 14, kValid),
    fixed("Heading", 15, 24, 0.3515625, kDeg, 180),
    bit("True Track Ang Status", 25, kValid),
    fixed("True Track Ang", 26, 40, 0.010986328125, kDeg, 180),
    bit("Ground Speed Status", 41, kValid),
    fixed("Ground Speed", 42, 55, 0.125, "kts"),
};

constexpr Field kReg0C[] = {
    bit("Level Off Alt Status", 1, kValid),       integer("Level Off Alt", 2, 13, 16, "ft"),
    bit("Next Course Status", 14, kValid),        fixed("Next Course", 15, 24, 0.3515625, kDeg, 180),
    bit("Next Waypoint Time Status", 25, kValid), fixed("Next Waypoint Time", 26, 34, 0.5, "s"),
    bit("Vert Velocity Status", 35, kValid),      integer("Vert Velocity", 36, 44, 64, "ft/min", 16384),
    bit("Roll Ang Status", 45, kValid),           fixed("Roll Ang", 46, 53, 0.703125, kDeg, 90),
};

// MB 1-8 and 10-14 have no row. The DTE row is written out in full because no shorthand builds it.
constexpr Field kReg10[] = {
    bit("Cont Flag", 9, kTrue),
    bit("OCC", 15, kTrue),
    bit("TCAS Op", 16, kTrue),
    codes("Subnet Ver", 17, 23, kSubnet),
    codes("Enhanced Protocol", 24, 24, kProtocol),
    bit("Specific Service", 25, kAvail),
    codes("UELM", 26, 28, kUelm),
    codes("DELM", 29, 32, kDelm),
    bit("Aircraft Ident Cap", 33, kAvail),
    bit("SCS", 34, kAvail),
    bit("SIC", 35, kAvail),
    bit("GICB Rpt Change", 36, kTrue),
    codes("TCAS Hybrid Sur", 37, 37, kHybrid),
    codes("TCAS Op Mode", 38, 38, kTcasMode),
    codes("DO185 Compat", 39, 40, kDo185),
    {.label = "DTE Support", .first = 41, .last = 56, .kind = Kind::DteHex},
};

// One availability bit for each listed register, read from MB 1-24 and 27-29; MB 25-26 have no
// row.
constexpr Field kReg17[] = {
    bit("GICB 0,5", 1, kAvail),  bit("GICB 0,6", 2, kAvail),  bit("GICB 0,7", 3, kAvail),
    bit("GICB 0,8", 4, kAvail),  bit("GICB 0,9", 5, kAvail),  bit("GICB 0,A", 6, kAvail),
    bit("GICB 2,0", 7, kAvail),  bit("GICB 2,1", 8, kAvail),  bit("GICB 4,0", 9, kAvail),
    bit("GICB 4,1", 10, kAvail), bit("GICB 4,2", 11, kAvail), bit("GICB 4,3", 12, kAvail),
    bit("GICB 4,4", 13, kAvail), bit("GICB 4,5", 14, kAvail), bit("GICB 4,8", 15, kAvail),
    bit("GICB 5,0", 16, kAvail), bit("GICB 5,1", 17, kAvail), bit("GICB 5,2", 18, kAvail),
    bit("GICB 5,3", 19, kAvail), bit("GICB 5,4", 20, kAvail), bit("GICB 5,5", 21, kAvail),
    bit("GICB 5,6", 22, kAvail), bit("GICB 5,F", 23, kAvail), bit("GICB 6,0", 24, kAvail),
    bit("GICB E,1", 27, kAvail), bit("GICB E,2", 28, kAvail), bit("GICB F,1", 29, kAvail),
};

constexpr Field kReg20[] = {
    chars("Aircraft ID", 9, 56),
};

// Seven characters from MB 2-43 and two from MB 45-56.
constexpr Field kReg21[] = {
    bit("Aircraft Reg Num Status", 1, kValid),
    chars("Aircraft Reg Num", 2, 43),
    bit("Airline Reg Status", 44, kValid),
    chars("Airline Reg", 45, 56),
};

// Each of the four antennas takes 14 bits: a 3-bit type, then a 6-bit X and a 5-bit Z position in
// metres, both unsigned.
constexpr Field kReg22[] = {
    value("Ant 1", 1, 3, kAntenna),         integer("Ant 1 X Pos", 4, 9, 1, "m"),
    integer("Ant 1 Z Pos", 10, 14, 1, "m"), value("Ant 2", 15, 17, kAntenna),
    integer("Ant 2 X Pos", 18, 23, 1, "m"), integer("Ant 2 Z Pos", 24, 28, 1, "m"),
    value("Ant 3", 29, 31, kAntenna),       integer("Ant 3 X Pos", 32, 37, 1, "m"),
    integer("Ant 3 Z Pos", 38, 42, 1, "m"), value("Ant 4", 43, 45, kAntenna),
    integer("Ant 4 X Pos", 46, 51, 1, "m"), integer("Ant 4 Z Pos", 52, 56, 1, "m"),
};

// Aircraft and engine type are single characters, each followed by a blank; the model has five
// characters.
constexpr Field kReg25[] = {
    chars("Aircraft Type", 1, 6, true), integer("Eng Num", 7, 9, 1, ""),
    chars("Engine Type", 10, 15, true), chars("Model", 16, 45),
    chars("Wake Turb", 46, 51),
};

// The baro row is written out to add the 800 offset and one decimal. MB 40-47 and 52-53 have no
// row.
constexpr Field kReg40[] = {
    bit("FCU Alt Status", 1, kValid),
    integer("FCU Alt", 2, 13, 16, "ft"),
    bit("FMS Alt Status", 14, kValid),
    integer("FMS Alt", 15, 26, 16, "ft"),
    bit("Baro Pres Status", 27, kValid),
    {.label = "Baro Pres",
     .first = 28,
     .last = 39,
     .kind = Kind::Fixed,
     .scale = 0.1,
     .offset = 800.0,
     .unit = "mb",
     .decimals = 1},
    bit("Mode Bit Status", 48, kValid),
    bit("NNAV Mode", 49, kActive),
    bit("Alt Hold Mode", 50, kActive),
    bit("Approach Mode", 51, kActive),
    bit("Target Alt Status", 54, kValid),
    codes("Target Alt Src", 55, 56, kTargetAltSrc),
};

constexpr Field kReg41[] = {
    bit("Next WayPoint Status", 1, kValid),
    chars("Next WayPoint", 2, 55),
};

// Latitude and longitude take 19 bits each, fold at 180 and print in double precision. The
// altitude folds at 131072 ft, so raw 32767 prints -8 ft.
constexpr Field kReg42[] = {
    bit("WayPoint Lat Status", 1, kValid),
    fixed_double("Waypoint Lat", 2, 20, 0.0006866455078125, kDeg, 180),
    bit("WayPoint Long Status", 21, kValid),
    fixed_double("Waypoint Long", 22, 40, 0.0006866455078125, kDeg, 180),
    bit("WayPoint Alt Status", 41, kValid),
    integer("Waypoint Alt", 42, 56, 8, "ft", 131072),
};

// Time and distance have no fold and print one decimal, so raw 125 prints 12.5.
constexpr Field kReg43[] = {
    bit("WayPoint Bearing Status", 1, kValid), fixed("Waypoint Bearing", 2, 12, 0.17578125, kDeg, 180),
    bit("WayPoint Time Status", 13, kValid),   fixed("Waypoint Time", 14, 25, 0.1, "min", 0, 1),
    bit("WayPoint Dist Status", 26, kValid),   fixed("Waypoint Dist", 27, 42, 0.1, "nmi", 0, 1),
};

// Each channel's status bit is the last bit of that channel's 16-bit field. It prints before the
// channel's items, which are read from the whole field.
constexpr Field kReg48[] = {
    bit("VHF Chan 1 Status", 16, kValid),
    vhf_channel(1, 1, 16),
    value("VHF 1 Audio Status", 17, 18, kAudio),
    bit("VHF Chan 2 Status", 34, kValid),
    vhf_channel(2, 19, 34),
    value("VHF 2 Audio Status", 35, 36, kAudio),
    bit("VHF Chan 3 Status", 52, kValid),
    vhf_channel(3, 37, 52),
    value("VHF 3 Audio Status", 53, 54, kAudio),
    value("121.5MHz Audio Status", 55, 56, kAudio),
};

// Track angle rate folds at 16, so raw 1023 x 0.03125 = 31.96875 prints as -0.03125.
constexpr Field kReg50[] = {
    bit("Roll Ang Status", 1, kValid),        fixed("Roll Ang", 2, 11, 0.17578125, kDeg, 90),
    bit("True Track Ang Status", 12, kValid), fixed("True Track Ang", 13, 23, 0.17578125, kDeg, 180),
    bit("Gnd Speed Status", 24, kValid),      integer("Gnd Speed", 25, 34, 2, "kts"),
    bit("Track Ang Rate Status", 35, kValid), fixed("Track Ang Rate", 36, 45, 0.03125, kDegPerSec, 16),
    bit("True Airspeed Status", 46, kValid),  integer("True Airspeed", 47, 56, 2, "kts"),
};

// The two 20-bit fields step by 180 / 524288 degrees and fold at 180.
constexpr Field kReg51[] = {
    bit("Position Report Status", 1, kValid),
    fixed_double("CLat", 2, 21, 0.00034332275390625, kDeg, 180),
    fixed_double("Fine Long", 22, 41, 0.00034332275390625, kDeg, 180),
    integer("Press Alt", 42, 56, 8, "ft", 131072),
};

// Fine Lat and Fine Long are 18 bits with no fold, so they print only non-negative values. Fine
// Long has an empty raw gap, so "(" follows the unit directly.
constexpr Field kReg52[] = {
    bit("Position Report Status", 1, kValid),
    codes("FOM/Source", 2, 5, kFom),
    fixed("Fine Lat", 6, 23, 0.00000536441802978515625, kDeg),
    {.label = "Fine Long",
     .first = 24,
     .last = 41,
     .kind = Kind::Fixed,
     .scale = 0.00000536441802978515625,
     .unit = kDeg,
     .raw_gap = ""},
    integer("Press Alt", 42, 56, 8, "ft", 131072),
};

// MACH is 9 bits at 0.008, so raw 100 prints 0.8 with six decimals.
constexpr Field kReg53[] = {
    bit("Mag Head Status", 1, kValid),       fixed("Mag Heading", 2, 12, 0.17578125, kDegPerSec, 180),
    bit("Ind Airspeed Status", 13, kValid),  integer("Ind Airspeed", 14, 23, 1, "kts"),
    bit("MACH Status", 24, kValid),          fixed("MACH", 25, 33, 0.008, "MACH"),
    bit("True Airspeed Status", 34, kValid), fixed("True Airspeed", 35, 46, 0.5, "kts"),
    bit("Alt Rate Status", 47, kValid),      integer("Alt Rate", 48, 56, 64, "ft/min", 16384),
};

// The family decoder reads the same rows for each of BDS 5,4-5,6: five characters, then times in
// steps of 0.1171875 min and a flight level in steps of 10.
constexpr Field kReg5x[] = {
    bit("Mag Head Status", 1, kValid),
    chars("Identity", 2, 31),
    fixed("Est Time of Arrival", 32, 40, 0.1171875, "min"),
    integer("Est Flight Level", 41, 46, 10, "FL"),
    fixed("Time to Go", 47, 55, 0.1171875, "min"),
};

// Each row is a 2-bit status-change code; MB 3-12 and 15-16 have no row.
constexpr Field kReg5F[] = {
    value("MCP/FCU Select Alt", 1, 2, kChange), value("Next Waypoint", 13, 14, kChange),
    value("FMS Vert Mode", 17, 18, kChange),    value("VHF Chan Report", 19, 20, kChange),
    value("Meteor Hazard", 21, 22, kChange),    value("FMS Selected Alt", 23, 24, kChange),
    value("Baro Press", 25, 26, kChange),
};

// The layout matches BDS 5,3 up to MB 23; MACH here is 10 bits at 0.004.
constexpr Field kReg60[] = {
    bit("Mag Head Status", 1, kValid),        fixed("Mag Heading", 2, 12, 0.17578125, kDegPerSec, 180),
    bit("Ind Airspeed Status", 13, kValid),   integer("Ind Airspeed", 14, 23, 1, "kts"),
    bit("MACH Status", 24, kValid),           fixed("MACH", 25, 34, 0.004, "MACH"),
    bit("Baro Alt Rate Status", 35, kValid),  integer("Baro Alt Rate", 36, 45, 32, "ft/min", 16384),
    bit("Inert Vert Vel Status", 46, kValid), integer("Inert Vert Vel", 47, 56, 32, "ft/min", 16384),
};

// Printed for every BDS E,3-E,6 register; the format code in MB 2-3 then selects what follows.
constexpr Field kRegExHead[] = {
    bit("Report Status", 1, kValid),
    codes("Format Type Coding", 2, 3, kFtc),
};
constexpr Field kRegExString[] = {
    chars("String", 4, 51),
};

// MB 1-8 have no row. Two rows are both labelled Transponder: one reads MB 11, the other MB 12.
constexpr Field kRegE7[] = {
    codes("SDI Code", 9, 10, kSdi),
    codes("Transponder", 11, 11, kDiversity),
    bit("Transponder", 12, kOkFail),
    bit("Upper Receiver", 13, kOkFail),
    bit("Lower Receiver", 14, kOkFail),
    bit("Upper Squitter", 15, kOkFail),
    bit("Lower Squitter", 16, kOkFail),
    bit("Air / Ground #1", 17, kInactive),
    bit("Air / Ground #2", 18, kInactive),
    bit("GPS Time Mark #1", 19, kInactive),
    bit("GPS Time Mark #2", 20, kInactive),
    bit("Mode S Limiting Power-ON", 21, kInactive),
    bit("Mode S Limiting", 22, kInactive),
    bit("Extnd Squitter Disable", 23, kInactive),
    bit("TCAS Input", 24, kInactive),
    bit("ADS-B Out", 25, kInactive),
    bit("Selected Control", 26, kInactive),
    codes("Control Input", 27, 28, kControlInput),
    codes("Air Data Source", 29, 30, kSource),
    codes("Altitude Port", 31, 31, kPortAB),
    value("Alt Port A", 32, 33, kMonitor),
    value("Alt Port B", 34, 35, kMonitor),
    codes("FMC/GNSS Source", 36, 36, kPort12),
    value("FMC / GNSS #1", 37, 38, kMonitor),
    value("FMC / GNSS #2", 39, 40, kMonitor),
    codes("IRS / AHRS Data Source", 41, 42, kSource),
    codes("IRS/FMS Source", 43, 43, kPort12),
    value("IRS/FMS/Data #1", 44, 45, kMonitor),
    value("IRS/FMS/Data #2", 46, 47, kMonitor),
    codes("FMC Source", 48, 48, kPort12),
    value("FMC #1 Gen In", 49, 50, kMonitor),
    value("FMC #2 Gen In", 51, 52, kMonitor),
    value("MSP/ATSU/CMU In #1", 53, 54, kMonitor),
    value("MSP/ATSU/CMU In #2", 55, 56, kMonitor),
};

// Each X row rereads the seventh bit of its 13-bit identity field (MB 9 = 3 + 6, MB 23 = 17 + 6),
// the X place in C1 A1 C2 A2 C4 A4 X; it prints after the code item.
constexpr Field kRegF1[] = {
    bit("Mode 1 Status", 1, kAvail),  codes("Mode 1 Character", 2, 2, kModeCharacter),
    identity("Mode 1 Code", 3, 15),   bit("Mode 1 X", 9, kInactive),
    bit("Mode 2 Status", 16, kAvail), identity("Mode 2 Code", 17, 29),
    bit("Mode 2 X", 23, kInactive),
};

// Kept apart so that Bds_Register_F2_Decode can print the type code before testing it.
constexpr Field kRegF2Type[] = {
    codes("Type Code", 1, 5, kF2Type),
};
// Three identity fields follow the 5-bit type code, and each X row is the seventh bit of its
// field: MB 14, 28 and 42.
constexpr Field kRegF2[] = {
    bit("Mode 1 Status", 6, kAvail),  codes("Mode 1 Character", 7, 7, kModeCharacter),
    identity("Mode 1 Code", 8, 20),   bit("Mode 1 X", 14, kInactive),
    bit("Mode 2 Status", 21, kAvail), identity("Mode 2 Code", 22, 34),
    bit("Mode 2 X", 28, kInactive),   bit("Mode A Status", 35, kAvail),
    identity("Mode A Code", 36, 48),  bit("Mode A X", 42, kInactive),
};

// BDS 3,0 pieces.
constexpr Field kReg30Head[] = {
    bit("Multi Threat", 28, kTrue),
};
// The reading of MB 10-15 when MB 9 is clear and MB 28 is set.
constexpr Field kRaSeveralThreats[] = {
    bit("RA Upward Sense", 10, kActive),   bit("RA Positive Climb", 11, kActive),
    bit("RA Downward Sense", 12, kActive), bit("RA Positve Decend", 13, kActive),
    bit("RA Crossing", 14, kActive),       bit("RA Sense Reversal", 15, kActive),
};
// The reading of MB 10-15 when MB 9 is set.
constexpr Field kRaOneThreat[] = {
    bit("RA Corrective", 10, kActive),     bit("RA Downward Sense", 11, kActive),
    bit("RA Increased Rate", 12, kActive), bit("RA Sense Reversal", 13, kActive),
    bit("RA Alt Crossing", 14, kActive),   bit("RA Positve", 15, kActive),
};
// MB 23-30 follow the RA bits; MB 29-30 also choose the layout append_threat_identity reads.
constexpr Field kReg30Middle[] = {
    codes("RAC Rec", 23, 26, kRac),
    bit("RA Term", 27, kTrue),
    codes("Threat Type", 29, 30, kThreatType),
};

// Replaces the text with the register item and appends the table's items.
void decode_register(unsigned bds, std::span<const Field> fields, const MbWords& w, DecodeText& t) {
  // Clearing first drops whatever the text held, including a register item the dispatcher wrote,
  // so the family decoders do not call this.
  t.clear();
  append_register_item(t, bds);
  decode_fields(fields, mb_value(w), t);
}

void append_threat_identity(std::uint64_t mb, DecodeText& t) {
  // In MB 29-30, 1 selects a Mode S address and 2 selects altitude, range and bearing; 0 and 3
  // print MB 31-56 as raw identity data.
  const std::uint32_t tti = mb_bits(mb, 29, 30);
  if (tti == 1) {
    const std::uint32_t address = mb_bits(mb, 31, 54);
    // The 24 address bits give six hex and exactly eight octal digits; MB 55-56 are not shown.
    t.item("Threat Addr", "0x");
    t.append(num::digits(address, num::Radix::HexLower, 6));
    t.append(" (o");
    t.append(num::digits(address, num::Radix::Octal, 8));
    t.append(")");
    return;
  }
  if (tti == 2) {
    const std::uint32_t altitude = mb_bits(mb, 31, 43);
    t.item("Threat Alt[TIDA]", "");
    // The altitude prints as its four code digits, in the same way as an Identity row.
    t.append(num::digits(Grey2Code(altitude), num::Radix::HexLower, 4));
    append_raw_paren(t, " ", altitude);

    const std::uint32_t range = mb_bits(mb, 44, 50);
    t.item("Threat Range[TIDR]", "");
    if (range == 0) {
      t.append("NA");
    } else if (range == 1) {
      t.append("<0.05nmi");
    } else if (range == 127) {
      t.append(">12.55nmi");
    } else {
      // Range steps by 0.1 nmi from raw 2, so raw 26 prints 2.50nmi and raw 126 prints 12.50nmi.
      t.append(num::fixed(static_cast<float>(range - 1) / 10.0f, 2));
      t.append("nmi");
    }
    append_raw_paren(t, " ", range);

    const std::uint32_t sector = mb_bits(mb, 51, 56);
    t.item("Threat Bearing[TIDB]", "");
    if (sector == 0) {
      t.append("NA");
    } else if (sector <= 60) {
      // Six-degree sectors: sector 15 prints "84 to 90"; sectors 61-63 print as not assigned.
      t.append(num::dec(static_cast<long>(sector) * 6 - 6));
      t.append(" to ");
      t.append(num::dec(static_cast<long>(sector) * 6));
    } else {
      t.append("Not Assigned");
    }
    append_raw_paren(t, " ", sector);
    return;
  }
  // The 26 TID bits print as unpadded hex and octal, with no blank before "(o", unlike the
  // address.
  const std::uint32_t tid = mb_bits(mb, 31, 56);
  t.item("Threat Ident Data[TID]", "0x");
  t.append(num::digits(tid, num::Radix::HexLower));
  t.append("(o");
  t.append(num::digits(tid, num::Radix::Octal));
  t.append(")");
}

}  // namespace

// The number is masked to 8 bits and printed as two hex digits, so 0x0B gives "0B", followed by
// its num::code form in parentheses.
void append_register_item(DecodeText& text, unsigned bds) {
  text.item("Register", "");
  text.append(num::hex(bds & 0xFFu, 2));
  text.append(" (");
  text.append(num::code(bds & 0xFFu));
  text.append(")");
}

// Each register with a complete table clears the text, writes its register item and appends its
// rows.
void Bds_Register_07_Decode(const MbWords& w, DecodeText& t) { decode_register(0x07, kReg07, w, t); }
void Bds_Register_0B_Decode(const MbWords& w, DecodeText& t) { decode_register(0x0B, kReg0B, w, t); }
void Bds_Register_0C_Decode(const MbWords& w, DecodeText& t) { decode_register(0x0C, kReg0C, w, t); }
void Bds_Register_10_Decode(const MbWords& w, DecodeText& t) { decode_register(0x10, kReg10, w, t); }
void Bds_Register_17_Decode(const MbWords& w, DecodeText& t) { decode_register(0x17, kReg17, w, t); }
void Bds_Register_20_Decode(const MbWords& w, DecodeText& t) { decode_register(0x20, kReg20, w, t); }
void Bds_Register_21_Decode(const MbWords& w, DecodeText& t) { decode_register(0x21, kReg21, w, t); }
void Bds_Register_22_Decode(const MbWords& w, DecodeText& t) { decode_register(0x22, kReg22, w, t); }
void Bds_Register_25_Decode(const MbWords& w, DecodeText& t) { decode_register(0x25, kReg25, w, t); }
void Bds_Register_40_Decode(const MbWords& w, DecodeText& t) { decode_register(0x40, kReg40, w, t); }
void Bds_Register_41_Decode(const MbWords& w, DecodeText& t) { decode_register(0x41, kReg41, w, t); }
void Bds_Register_42_Decode(const MbWords& w, DecodeText& t) { decode_register(0x42, kReg42, w, t); }
void Bds_Register_43_Decode(const MbWords& w, DecodeText& t) { decode_register(0x43, kReg43, w, t); }
void Bds_Register_48_Decode(const MbWords& w, DecodeText& t) { decode_register(0x48, kReg48, w, t); }
void Bds_Register_50_Decode(const MbWords& w, DecodeText& t) { decode_register(0x50, kReg50, w, t); }
void Bds_Register_51_Decode(const MbWords& w, DecodeText& t) { decode_register(0x51, kReg51, w, t); }
void Bds_Register_52_Decode(const MbWords& w, DecodeText& t) { decode_register(0x52, kReg52, w, t); }
void Bds_Register_53_Decode(const MbWords& w, DecodeText& t) { decode_register(0x53, kReg53, w, t); }
void Bds_Register_5F_Decode(const MbWords& w, DecodeText& t) { decode_register(0x5F, kReg5F, w, t); }
void Bds_Register_60_Decode(const MbWords& w, DecodeText& t) { decode_register(0x60, kReg60, w, t); }
void Bds_Register_E7_Decode(const MbWords& w, DecodeText& t) { decode_register(0xE7, kRegE7, w, t); }
void Bds_Register_F1_Decode(const MbWords& w, DecodeText& t) { decode_register(0xF1, kRegF1, w, t); }

// Appends only: the dispatcher has already written the register item for BDS 5,4-5,6, which share
// these rows.
void Bds_Register_5x_Decode(const MbWords& w, DecodeText& t) { decode_fields(kReg5x, mb_value(w), t); }

void Bds_Register_30_Decode(const MbWords& w, DecodeText& t) {
  const std::uint64_t mb = mb_value(w);
  decode_register(0x30, kReg30Head, w, t);
  // MB 9 set selects the one-threat reading of MB 10-15, and it wins over MB 28 when both bits are
  // set.
  const bool one_threat = mb_bits(mb, 9, 9) != 0;
  const bool several_threats = mb_bits(mb, 28, 28) != 0;
  if (one_threat) {
    decode_fields(kRaOneThreat, mb, t);
  } else if (several_threats) {
    decode_fields(kRaSeveralThreats, mb, t);
  } else {
    // With neither bit set, this single item replaces the six RA bit items.
    t.item("Active RA", " None");
  }
  decode_fields(kReg30Middle, mb, t);
  append_threat_identity(mb, t);
}

void Bds_Register_Ex_Decode(const MbWords& w, DecodeText& t) {
  const std::uint64_t mb = mb_value(w);
  decode_fields(kRegExHead, mb, t);
  // Format codes 2 and 3 print only the head items, whose code table names them Reserved.
  const std::uint32_t ftc = mb_bits(mb, 2, 3);
  if (ftc == 0) {
    // Twelve BCD digits; a nibble above 9 is not a digit.
    char digits[12];
    // Digit i is MB 4+4i to 7+4i, so the last digit ends at MB 51; a nibble such as 0xA prints
    // '*'.
    for (int i = 0; i < 12; ++i) {
      const std::uint32_t d = mb_bits(mb, 4 + 4 * i, 7 + 4 * i);
      digits[i] = d <= 9 ? static_cast<char>('0' + d) : '*';
    }
    t.item("Value", "\"");
    t.append(std::string_view(digits, sizeof digits));
    t.append("\"");
  } else if (ftc == 1) {
    decode_fields(kRegExString, mb, t);
  }
}

void Bds_Register_EA_Decode(const MbWords& w, DecodeText& t) {
  const std::uint64_t mb = mb_value(w);
  t.clear();
  // The register item is taken from MB 1-8 rather than the fixed 0xEA, so this decoder clears the
  // text and writes the item itself.
  append_register_item(t, mb_bits(mb, 1, 8));
  t.item("Diag Data", "0x");
  // The low 48 bits of mb are MB 9-56, printed as 12 digits.
  t.append(num::hex(mb & 0xFFFFFFFFFFFFu, 12));
}

void Bds_Register_F2_Decode(const MbWords& w, DecodeText& t) {
  decode_register(0xF2, kRegF2Type, w, t);
  const std::uint64_t mb = mb_value(w);
  // The mode rows are read only for type code 1; any other code leaves only the register and type
  // items.
  if (mb_bits(mb, 1, 5) == 1) decode_fields(kRegF2, mb, t);
}

}  // namespace codec
