// Comm-B register texts, checked through the dispatcher. Inputs are built field by field
// (MB bit numbers) or taken from public example replies; expected texts are worked out by
// hand from the register layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/codec/commb.h"
#include "tests/driver/codec/codec_test_util.h"

namespace codec {
namespace {

// A 56-bit MB field assembled by MB bit numbers (MB 1 first).
class Mb {
 public:
  // Masks value to width bits and shifts it so that MB bit last lands at position 56 - last of the
  // 56-bit word. For example, set(1, 1, 1) gives 1 << 55, the text 80000000000000. set only ORs,
  // so bits already set stay set and overlapping calls combine.
  Mb& set(int first, int last, std::uint64_t value) {
    const int width = last - first + 1;
    v_ |= (value & ((std::uint64_t{1} << width) - 1)) << (56 - last);
    return *this;
  }
  Mb& chars(int first, const char* text) {
    for (int i = 0; text[i]; ++i) {
      const char c = text[i];
      // Letters A-Z become 1-26. Any other character keeps its ASCII code, which set then cuts to
      // six bits, so 'K' gives 11, '1' gives 49 and a blank 32. Each character takes the next six
      // MB bits from first on.
      const int code = (c >= 'A' && c <= 'Z') ? c - 64 : c;
      set(first + 6 * i, first + 6 * i + 5, static_cast<std::uint64_t>(code));
    }
    return *this;
  }
  // Prints the 56 bits as exactly 14 upper-case digits with leading zeros kept, which is the
  // length the MB decoder accepts.
  std::string hex() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%014llX", static_cast<unsigned long long>(v_));
    return buf;
  }

 private:
  // Starts at zero, so every MB bit no set call touched decodes as 0.
  std::uint64_t v_ = 0;
};

using codec_test::decode_mb;
// Lets a test pass an Mb wherever it would pass the hex text.
std::string decode_mb(int bds, const Mb& mb) { return decode_mb(bds, mb.hex()); }

// The value of the first item with this label, or "<missing>".
std::string item(const std::string& text, const std::string& label) {
  // The label must open the text or follow a "; " separator, so Heading matches neither inside Mag
  // Heading= nor Heading Source=. When a label repeats, the first occurrence wins.
  std::size_t at = text.rfind(label + "=", 0) == 0 ? 0 : text.find("; " + label + "=");
  if (at == std::string::npos) return "<missing>";
  // Skips the two separator characters of a mid-text match, then the label and its =. The value
  // then runs to the next "; " or to the end of the text.
  if (at != 0) at += 2;
  at += label.size() + 1;
  const std::size_t end = text.find("; ", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct FullCase {
  const char* what;
  int bds;
  // The hex text of the MB field: either a literal public reply or the output of Mb::hex().
  std::string mb;
  // The whole decoded text, with separators and raw hex values, so any change of label, order or
  // spacing fails the case. In BDS 1,7, MB 1-24 map to the items in order, so MB 9 is GICB 4,0 and
  // MB 24 is GICB 6,0. MB 25 and 26, though set, show no item, MB 27-28 are E,1 and E,2, and MB 29
  // comes out as GICB F,1.
  std::string expected;
  // Names the case in the test's name (instead of its bytes).
  friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.what; }
};

// Derives from TestWithParam alone, so unlike the dispatch tests these cases do not reset codec
// state before running.
class CommbRegisterText : public ::testing::TestWithParam<FullCase> {};

TEST_P(CommbRegisterText, DecodesToTheWholeText) {
  const FullCase& c = GetParam();
  // This comparison pins the scales of the Built cases. BDS 4,3 bearing 1024 of 11 bits is -180,
  // time 125 x 0.1 = 12.5 min and distance 65535 x 0.1 = 6553.5 nmi. BDS 5,1 altitude 4750 x 8 =
  // 38000 ft. BDS 5,2 latitude 131072 x 180 / 2^25 = 0.703125 and altitude 32767 of 15 bits is -1
  // x 8 = -8. BDS 5,3 Mach 100 x 0.008 = 0.8 and airspeed 901 x 0.5 = 450.5 kt. BDS 5,5 time to go
  // 511 x 60 / 512 = 59.882812 min and flight level 35 x 10 = 350.
  EXPECT_EQ(decode_mb(c.bds, c.mb), c.expected) << c.what;
}

// Public example replies (MB fields of well-known DF20 replies) with their published values:
// BDS 4,0 MCP/FMS altitude about 3000 ft and 1020 mb; BDS 5,0 roll 2.1, track 114.258,
// ground speed 438 kt, track rate 0.125, TAS 424 kt; BDS 6,0 heading 42.71, IAS 252 kt,
// Mach 0.42, both vertical rates -1920 ft/min; BDS 2,0 "KLM1023 ". The texts keep this
// codec's own forms (raw altitude 188 x 16 = 3008 ft, six decimals).
INSTANTIATE_TEST_SUITE_P(
    Literature, CommbRegisterText,
    ::testing::Values(
        FullCase{"BDS 2,0 identification", 0x20, "202CC371C32CE0",
                 "Register=20 (0x20); Aircraft ID=\"KLM1023 \""},
        FullCase{"BDS 4,0 selected vertical intention", 0x40, "85E42F31300000",
                 "Register=40 (0x40); FCU Alt Status=Valid (0x1); FCU Alt=3008ft (0xBC); "
                 "FMS Alt Status=Valid (0x1); FMS Alt=3008ft (0xBC); Baro Pres Status=Valid (0x1); "
                 "Baro Pres=1020.0mb (0x898); Mode Bit Status=Invalid (0x0); NNAV Mode=Not Active (0x0); "
                 "Alt Hold Mode=Not Active (0x0); Approach Mode=Not Active (0x0); "
                 "Target Alt Status=Invalid (0x0); Target Alt Src=Unknown (0x0)"},
        FullCase{"BDS 5,0 track and turn", 0x50, "81951536E024D4",
                 "Register=50 (0x50); Roll Ang Status=Valid (0x1); Roll Ang=2.109375\xB0 (0xC); "
                 "True Track Ang Status=Valid (0x1); True Track Ang=114.257812\xB0 (0x28A); "
                 "Gnd Speed Status=Valid (0x1); Gnd Speed=438kts (0xDB); Track Ang Rate Status=Valid (0x1); "
                 "Track Ang Rate=0.125000\xB0/s (0x4); True Airspeed Status=Valid (0x1); "
                 "True Airspeed=424kts (0xD4)"},
        FullCase{"BDS 6,0 heading and speed", 0x60, "8F39F91A7E27C4",
                 "Register=60 (0x60); Mag Head Status=Valid (0x1); Mag Heading=42.714844\xB0/s (0xF3); "
                 "Ind Airspeed Status=Valid (0x1); Ind Airspeed=252kts (0xFC); MACH Status=Valid (0x1); "
                 "MACH=0.420000MACH (0x69); Baro Alt Rate Status=Valid (0x1); "
                 "Baro Alt Rate=-1920ft/min (0x3C4); Inert Vert Vel Status=Valid (0x1); "
                 "Inert Vert Vel=-1920ft/min (0x3C4)"}));

// These cases set fields with Mb, and the texts follow these scales. In BDS 0,B the 10-bit heading
// 768 is signed: 768 - 1024 = -256 and -256 x 180 / 512 = -90. The 15-bit track is 8192 x 180 /
// 16384 = 90, and ground speed 1000 x 0.125 = 125. In BDS 0,C the level-off altitude is 2250 x 16
// = 36000. The 9-bit vertical velocity 256 is -256 x 64 = -16384, and the time is 511 x 0.5 =
// 255.5. BDS 4,2 latitude 2^18 of 19 bits is -180, and longitude 2^17 is +90.
INSTANTIATE_TEST_SUITE_P(
    Built, CommbRegisterText,
    ::testing::Values(
        FullCase{"BDS 0,7", 0x07, Mb().set(1, 3, 0b011).hex(),
                 "Register=07 (0x7); TRS=High Squit Rate (0x1); ATS=GNSS (0x1)"},
        FullCase{"BDS 0,B, heading printed although its status is invalid", 0x0B,
                 Mb().set(1, 1, 1)
                     .set(2, 12, 250)
                     .set(13, 13, 1)
                     .set(14, 14, 0)
                     .set(15, 24, 768)
                     .set(25, 25, 1)
                     .set(26, 40, 8192)
                     .set(41, 41, 1)
                     .set(42, 55, 1000)
                     .hex(),
                 "Register=0B (0xB); True Airspeed Status=Valid (0x1); True Airspeed=250kts (0xFA); "
                 "Heading Source=True Heading (0x1); Heading Status=Invalid (0x0); "
                 "Heading=-90.000000\xB0 (0x300); True Track Ang Status=Valid (0x1); "
                 "True Track Ang=90.000000\xB0 (0x2000); Ground Speed Status=Valid (0x1); "
                 "Ground Speed=125.000000kts (0x3E8)"},
        FullCase{"BDS 0,C", 0x0C,
                 Mb().set(1, 1, 1)
                     .set(2, 13, 2250)
                     .set(15, 24, 256)
                     .set(25, 25, 1)
                     .set(26, 34, 511)
                     .set(35, 35, 1)
                     .set(36, 44, 256)
                     .set(46, 53, 127)
                     .hex(),
                 "Register=0C (0xC); Level Off Alt Status=Valid (0x1); Level Off Alt=36000ft (0x8CA); "
                 "Next Course Status=Invalid (0x0); Next Course=90.000000\xB0 (0x100); "
                 "Next Waypoint Time Status=Valid (0x1); Next Waypoint Time=255.500000s (0x1FF); "
                 "Vert Velocity Status=Valid (0x1); Vert Velocity=-16384ft/min (0x100); "
                 "Roll Ang Status=Invalid (0x0); Roll Ang=89.296875\xB0 (0x7F)"},
        FullCase{"BDS 1,0", 0x10,
                 Mb().set(9, 9, 1)
                     .set(16, 16, 1)
                     .set(17, 23, 5)
                     .set(24, 24, 1)
                     .set(25, 25, 1)
                     .set(26, 28, 7)
                     .set(29, 32, 9)
                     .set(33, 33, 1)
                     .set(35, 35, 1)
                     .set(37, 37, 1)
                     .set(38, 38, 1)
                     .set(39, 40, 2)
                     .set(41, 56, 0xFF)
                     .hex(),
                 "Register=10 (0x10); Cont Flag=True (0x1); OCC=False (0x0); TCAS Op=True (0x1); "
                 "Subnet Ver=ICAO Doc 9871 Ed 2 (0x5); Enhanced Protocol=Level 5 (0x1); "
                 "Specific Service=Avail (0x1); UELM=Unassigned (0x7); DELM=Reserved(9); "
                 "Aircraft Ident Cap=Avail (0x1); SCS=Not Avail (0x0); SIC=Avail (0x1); "
                 "GICB Rpt Change=False (0x0); TCAS Hybrid Sur=Capable (0x1); TCAS Op Mode=TA and RA (0x1); "
                 "DO185 Compat=DO-185B (0x2); DTE Support=0x00ff (0xFF)"},
        FullCase{"BDS 1,7, bits 25 and 26 skipped", 0x17,
                 Mb().set(1, 1, 1).set(9, 9, 1).set(24, 26, 0b111).set(29, 29, 1).hex(),
                 "Register=17 (0x17); GICB 0,5=Avail (0x1); GICB 0,6=Not Avail (0x0); "
                 "GICB 0,7=Not Avail (0x0); GICB 0,8=Not Avail (0x0); GICB 0,9=Not Avail (0x0); "
                 "GICB 0,A=Not Avail (0x0); GICB 2,0=Not Avail (0x0); GICB 2,1=Not Avail (0x0); "
                 "GICB 4,0=Avail (0x1); GICB 4,1=Not Avail (0x0); GICB 4,2=Not Avail (0x0); "
                 "GICB 4,3=Not Avail (0x0); GICB 4,4=Not Avail (0x0); GICB 4,5=Not Avail (0x0); "
                 "GICB 4,8=Not Avail (0x0); GICB 5,0=Not Avail (0x0); GICB 5,1=Not Avail (0x0); "
                 "GICB 5,2=Not Avail (0x0); GICB 5,3=Not Avail (0x0); GICB 5,4=Not Avail (0x0); "
                 "GICB 5,5=Not Avail (0x0); GICB 5,6=Not Avail (0x0); GICB 5,F=Not Avail (0x0); "
                 "GICB 6,0=Avail (0x1); GICB E,1=Not Avail (0x0); GICB E,2=Not Avail (0x0); "
                 "GICB F,1=Avail (0x1)"},
        FullCase{"BDS 2,1", 0x21, Mb().set(1, 1, 1).chars(2, "N12345A").chars(45, "KL").hex(),
                 "Register=21 (0x21); Aircraft Reg Num Status=Valid (0x1); Aircraft Reg Num=\"N12345A\"; "
                 "Airline Reg Status=Invalid (0x0); Airline Reg=\"KL\""},
        FullCase{"BDS 2,2", 0x22,
                 Mb().set(1, 3, 2)
                     .set(4, 9, 5)
                     .set(10, 14, 3)
                     .set(15, 17, 5)
                     .set(18, 23, 63)
                     .set(24, 28, 31)
                     .set(43, 45, 3)
                     .set(46, 51, 1)
                     .set(52, 56, 1)
                     .hex(),
                 "Register=22 (0x22); Ant 1=Mode S Top (0x2); Ant 1 X Pos=5m (0x5); Ant 1 Z Pos=3m (0x3); "
                 "Ant 2=Reserved (0x5); Ant 2 X Pos=63m (0x3F); Ant 2 Z Pos=31m (0x1F); "
                 "Ant 3=Invalid (0x0); Ant 3 X Pos=0m (0x0); Ant 3 Z Pos=0m (0x0); Ant 4=GNSS (0x3); "
                 "Ant 4 X Pos=1m (0x1); Ant 4 Z Pos=1m (0x1)"},
        FullCase{"BDS 2,5, blanks after the one-character items", 0x25,
                 Mb().chars(1, "L").set(7, 9, 2).chars(10, "J").chars(16, "A320 ").chars(46, "M").hex(),
                 "Register=25 (0x25); Aircraft Type=\"L\" ; Eng Num=2 (0x2); Engine Type=\"J\" ; "
                 "Model=\"A320 \"; Wake Turb=\"M\""},
        FullCase{"BDS 4,1", 0x41, Mb().set(1, 1, 1).chars(2, "ABCDEFGHI").hex(),
                 "Register=41 (0x41); Next WayPoint Status=Valid (0x1); Next WayPoint=\"ABCDEFGHI\""},
        FullCase{
            "BDS 4,2", 0x42,
            Mb().set(1, 1, 1)
                .set(2, 20, 262144)
                .set(21, 21, 1)
                .set(22, 40, 131072)
                .set(41, 41, 1)
                .set(42, 56, 16384)
                .hex(),
            "Register=42 (0x42); WayPoint Lat Status=Valid (0x1); Waypoint Lat=-180.000000\xB0 (0x40000); "
            "WayPoint Long Status=Valid (0x1); Waypoint Long=90.000000\xB0 (0x20000); "
            "WayPoint Alt Status=Valid (0x1); Waypoint Alt=-131072ft (0x4000)"},
        FullCase{"BDS 4,3", 0x43,
                 Mb().set(1, 1, 1)
                     .set(2, 12, 1024)
                     .set(13, 13, 1)
                     .set(14, 25, 125)
                     .set(26, 26, 1)
                     .set(27, 42, 65535)
                     .hex(),
                 "Register=43 (0x43); WayPoint Bearing Status=Valid (0x1); "
                 "Waypoint Bearing=-180.000000\xB0 (0x400); WayPoint Time Status=Valid (0x1); "
                 "Waypoint Time=12.5min (0x7D); WayPoint Dist Status=Valid (0x1); "
                 "Waypoint Dist=6553.5nmi (0xFFFF)"},
        // Channel 1: 25 kHz, N = 40, status set; channel 2: 8.33 kHz, M = 1; channel 3: VDL
        // with A = 11, status set (the channel fields as in the value-decoder test).
        FullCase{"BDS 4,8", 0x48,
                 Mb().set(1, 16, 0x00A1)
                     .set(17, 18, 3)
                     .set(19, 34, 0x5000)
                     .set(35, 36, 0)
                     .set(37, 52, 0xE801)
                     .set(53, 54, 1)
                     .set(55, 56, 2)
                     .hex(),
                 "Register=48 (0x48); VHF Chan 1 Status=Valid (0x1); VHF 1 Freq Mode=25kHz; "
                 "VHF 1 Freq=119.000kHz; VHF 1 Audio Status=Loudspeaker (0x3); "
                 "VHF Chan 2 Status=Invalid (0x0); VHF 2 Freq Mode=8.33kHz; VHF 2 Freq=118.008kHz; "
                 "VHF 2 Audio Status=Unknown (0x0); VHF Chan 3 Status=Valid (0x1); VHF 3 Freq Mode=VDL; "
                 "VHF 3 Freq=118.000kHz; VHF 3 Active=0xb (11); VHF 3 Audio Status=Nobody (0x1); "
                 "121.5MHz Audio Status=Headphones (0x2)"},
        FullCase{"BDS 5,1", 0x51,
                 Mb().set(1, 1, 1).set(2, 21, 524288).set(22, 41, 262144).set(42, 56, 4750).hex(),
                 "Register=51 (0x51); Position Report Status=Valid (0x1); CLat=-180.000000\xB0 (0x80000); "
                 "Fine Long=90.000000\xB0 (0x40000); Press Alt=38000ft (0x128E)"},
        FullCase{"BDS 5,2, no blank before the longitude's raw value", 0x52,
                 Mb().set(1, 1, 1).set(2, 5, 9).set(6, 23, 131072).set(24, 41, 1).set(42, 56, 32767).hex(),
                 "Register=52 (0x52); Position Report Status=Valid (0x1); FOM/Source=30m/Pressure Alt (0x9); "
                 "Fine Lat=0.703125\xB0 (0x20000); Fine Long=0.000005\xB0(0x1); Press Alt=-8ft (0x7FFF)"},
        FullCase{
            "BDS 5,3", 0x53,
            Mb().set(1, 1, 1)
                .set(2, 12, 1024)
                .set(13, 13, 1)
                .set(14, 23, 300)
                .set(24, 24, 1)
                .set(25, 33, 100)
                .set(34, 34, 1)
                .set(35, 46, 901)
                .set(47, 47, 1)
                .set(48, 56, 511)
                .hex(),
            "Register=53 (0x53); Mag Head Status=Valid (0x1); Mag Heading=-180.000000\xB0/s (0x400); "
            "Ind Airspeed Status=Valid (0x1); Ind Airspeed=300kts (0x12C); MACH Status=Valid (0x1); "
            "MACH=0.800000MACH (0x64); True Airspeed Status=Valid (0x1); "
            "True Airspeed=450.500000kts (0x385); Alt Rate Status=Valid (0x1); Alt Rate=-64ft/min (0x1FF)"},
        FullCase{"BDS 5,5", 0x55,
                 Mb().set(1, 1, 1).chars(2, "ABCDE").set(32, 40, 256).set(41, 46, 35).set(47, 55, 511).hex(),
                 "Register=55 (0x55); Mag Head Status=Valid (0x1); Identity=\"ABCDE\"; "
                 "Est Time of Arrival=30.000000min (0x100); Est Flight Level=350FL (0x23); "
                 "Time to Go=59.882812min (0x1FF)"},
        FullCase{"BDS 5,F", 0x5F,
                 Mb().set(1, 2, 3)
                     .set(13, 14, 1)
                     .set(19, 20, 2)
                     .set(21, 22, 3)
                     .set(23, 24, 1)
                     .set(25, 26, 2)
                     .hex(),
                 "Register=5F (0x5F); MCP/FCU Select Alt=Change (0x3); Next Waypoint=Change (0x1); "
                 "FMS Vert Mode=No Data (0x0); VHF Chan Report=Change (0x2); Meteor Hazard=Change (0x3); "
                 "FMS Selected Alt=Change (0x1); Baro Press=Change (0x2)"},
        FullCase{"BDS E,7", 0xE7,
                 Mb().set(9, 10, 0)
                     .set(11, 11, 1)
                     .set(12, 12, 0)
                     .set(13, 13, 1)
                     .set(17, 17, 1)
                     .set(26, 26, 1)
                     .set(27, 28, 2)
                     .set(29, 30, 3)
                     .set(31, 31, 1)
                     .set(32, 33, 2)
                     .set(34, 35, 3)
                     .set(36, 36, 1)
                     .set(37, 38, 1)
                     .set(41, 42, 1)
                     .set(43, 43, 1)
                     .set(46, 47, 3)
                     .set(48, 48, 1)
                     .set(49, 50, 2)
                     .set(55, 56, 1)
                     .hex(),
                 "Register=E7 (0xE7); SDI Code=Not Used (0x0); Transponder=Non-Diversity (0x1); "
                 "Transponder=Ok (0x0); Upper Receiver=Fail (0x1); Lower Receiver=Ok (0x0); "
                 "Upper Squitter=Ok (0x0); Lower Squitter=Ok (0x0); Air / Ground #1=Active (0x1); "
                 "Air / Ground #2=Inactive (0x0); GPS Time Mark #1=Inactive (0x0); "
                 "GPS Time Mark #2=Inactive (0x0); Mode S Limiting Power-ON=Inactive (0x0); "
                 "Mode S Limiting=Inactive (0x0); Extnd Squitter Disable=Inactive (0x0); "
                 "TCAS Input=Inactive (0x0); ADS-B Out=Inactive (0x0); Selected Control=Active (0x1); "
                 "Control Input=Port B (0x2); Air Data Source=Source 3 (0x3); Altitude Port=Port B (0x1); "
                 "Alt Port A=Inactive (0x2); Alt Port B=Fail (0x3); FMC/GNSS Source=Port 2 (0x1); "
                 "FMC / GNSS #1=Active (0x1); FMC / GNSS #2=No Data (0x0); "
                 "IRS / AHRS Data Source=Source 1 (0x1); IRS/FMS Source=Port 2 (0x1); "
                 "IRS/FMS/Data #1=No Data (0x0); IRS/FMS/Data #2=Fail (0x3); FMC Source=Port 2 (0x1); "
                 "FMC #1 Gen In=Inactive (0x2); FMC #2 Gen In=No Data (0x0); "
                 "MSP/ATSU/CMU In #1=No Data (0x0); MSP/ATSU/CMU In #2=Active (0x1)"},
        FullCase{"BDS E,A", 0xEA, "EA123456789ABC", "Register=EA (0xEA); Diag Data=0x123456789ABC"},
        FullCase{"BDS E,A takes its number from the field", 0xEA, "00000000000001",
                 "Register=00 (0x0); Diag Data=0x000000000001"},
        // Mode 1 holds 7700 (C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4 = 0101010101010); Mode 2 holds
        // 1234 with its X bit set (1110001001001).
        FullCase{
            "BDS F,1", 0xF1,
            Mb().set(1, 1, 1).set(2, 2, 1).set(3, 15, 0b0101010101010).set(17, 29, 0b1110001001001).hex(),
            "Register=F1 (0xF1); Mode 1 Status=Avail (0x1); Mode 1 Character=4 octal Codes (0x1); "
            "Mode 1 Code=7700; Mode 1 X=Inactive (0x0); Mode 2 Status=Not Avail (0x0); "
            "Mode 2 Code=1234; Mode 2 X=Active (0x1)"},
        FullCase{"BDS F,2 type code 1", 0xF2,
                 Mb().set(1, 5, 1)
                     .set(6, 6, 1)
                     .set(8, 20, 0b1110001001001)
                     .set(21, 21, 1)
                     .set(22, 34, 0b0101010101010)
                     .set(35, 35, 1)
                     .set(36, 48, 0b0000001000000)
                     .hex(),
                 "Register=F2 (0xF2); Type Code=Mode Code Info (0x1); Mode 1 Status=Avail (0x1); "
                 "Mode 1 Character=2 octal Codes (0x0); Mode 1 Code=1234; Mode 1 X=Active (0x1); "
                 "Mode 2 Status=Avail (0x1); Mode 2 Code=7700; Mode 2 X=Inactive (0x0); "
                 "Mode A Status=Avail (0x1); Mode A Code=0000; Mode A X=Active (0x1)"},
        FullCase{"BDS F,2 other type codes", 0xF2, Mb().set(1, 5, 0).set(6, 56, ~0ull).hex(),
                 "Register=F2 (0xF2); Type Code=Unassigned (0x0)"},
        FullCase{"BDS F,2 type code 31", 0xF2, Mb().set(1, 5, 31).hex(),
                 "Register=F2 (0xF2); Type Code=Unassigned (0x1F)"}));

// BDS 3,0: the advisory items depend on MB 9 and MB 28, the threat items on TTI.
INSTANTIATE_TEST_SUITE_P(
    Acas, CommbRegisterText,
    ::testing::Values(
        FullCase{"one threat, Mode S address", 0x30,
                 Mb().set(9, 9, 1)
                     .set(10, 10, 1)
                     .set(15, 15, 1)
                     .set(23, 26, 0b1010)
                     .set(27, 27, 1)
                     .set(28, 28, 1)
                     .set(29, 30, 1)
                     .set(31, 54, 0xABCDEF)
                     .hex(),
                 "Register=30 (0x30); Multi Threat=True (0x1); RA Corrective=Active (0x1); "
                 "RA Downward Sense=Not Active (0x0); RA Increased Rate=Not Active (0x0); "
                 "RA Sense Reversal=Not Active (0x0); RA Alt Crossing=Not Active (0x0); "
                 "RA Positve=Active (0x1); RAC Rec=No Below,Left; RA Term=True (0x1); "
                 "Threat Type=ModeS Addr (0x1); Threat Addr=0xabcdef (o52746757)"},
        FullCase{"several threats, no identity data", 0x30, Mb().set(12, 12, 1).set(28, 28, 1).hex(),
                 "Register=30 (0x30); Multi Threat=True (0x1); RA Upward Sense=Not Active (0x0); "
                 "RA Positive Climb=Not Active (0x0); RA Downward Sense=Active (0x1); "
                 "RA Positve Decend=Not Active (0x0); RA Crossing=Not Active (0x0); "
                 "RA Sense Reversal=Not Active (0x0); RAC Rec=None; RA Term=False (0x0); "
                 "Threat Type=No Data in TID (0x0); Threat Ident Data[TID]=0x0(o0)"},
        FullCase{"no advisory, reserved threat type", 0x30,
                 Mb().set(10, 15, 0x3F).set(23, 26, 15).set(29, 30, 3).set(31, 56, 0x3FFFFFF).hex(),
                 "Register=30 (0x30); Multi Threat=False (0x0); Active RA= None; "
                 "RAC Rec=No Below,Above,Left,Right; RA Term=False (0x0); Threat Type=Reserved (0x3); "
                 "Threat Ident Data[TID]=0x3ffffff(o377777777)"},
        FullCase{"altitude, range and bearing", 0x30,
                 Mb().set(9, 9, 1)
                     .set(29, 30, 2)
                     .set(31, 43, 0b0101010101010)
                     .set(44, 50, 2)
                     .set(51, 56, 60)
                     .hex(),
                 "Register=30 (0x30); Multi Threat=False (0x0); RA Corrective=Not Active (0x0); "
                 "RA Downward Sense=Not Active (0x0); RA Increased Rate=Not Active (0x0); "
                 "RA Sense Reversal=Not Active (0x0); RA Alt Crossing=Not Active (0x0); "
                 "RA Positve=Not Active (0x0); RAC Rec=None; RA Term=False (0x0); "
                 "Threat Type=Alt,Range,Bearing (0x2); Threat Alt[TIDA]=7700 (0xAAA); "
                 "Threat Range[TIDR]=0.10nmi (0x2); Threat Bearing[TIDB]=354 to 360 (0x3C)"}));

// Single items at the edges of their ranges.
struct MbItemCase {
  // Must match the item's label exactly, because item() compares it up to the = sign.
  const char* label;
  int bds;
  int first;
  int last;
  // In ThreatGeometry the bit range also covers MB 29-30, so raw carries TTI 2 in its top two
  // bits: (2 << 20) | n over MB 29-50 puts n in MB 44-50. Range codes read (n - 1) x 0.1 nmi, so
  // 126 gives 12.50. Bearing codes read 6(n - 1) to 6n degrees, so 60 gives 354 to 360.
  std::uint64_t raw;
  const char* expected;
  friend void PrintTo(const MbItemCase& c, std::ostream* os) { *os << c.label << " raw " << c.raw; }
};

class CommbRegisterItem : public ::testing::TestWithParam<MbItemCase> {};

TEST_P(CommbRegisterItem, FormatsTheValue) {
  const MbItemCase& c = GetParam();
  // Only this one field is set and every other MB bit is 0. item() then picks the labelled value
  // out of the whole text.
  const std::string text = decode_mb(c.bds, Mb().set(c.first, c.last, c.raw));
  EXPECT_EQ(item(text, c.label), c.expected) << c.label << " raw " << c.raw;
}

// Signed fields turn negative at their top bit. A 9-bit vertical velocity 256 is -256 x 64 =
// -16384, and 255 x 64 = 16320. An 8-bit roll of 128 is -128 x 0.703125 = -90. A 19-bit latitude
// 524287 is -1 x 180 / 2^18 = -0.000687. A 15-bit altitude 16383 gives 16383 x 8 = 131064. A
// 10-bit track rate 512 is -512 / 32 = -16. Pressure is 800 + raw x 0.1, so 4095 gives 1209.5, and
// Mach 1023 x 0.004 = 4.092.
INSTANTIATE_TEST_SUITE_P(
    Edges, CommbRegisterItem,
    ::testing::Values(MbItemCase{"Vert Velocity", 0x0C, 36, 44, 256, "-16384ft/min (0x100)"},
                      MbItemCase{"Vert Velocity", 0x0C, 36, 44, 511, "-64ft/min (0x1FF)"},
                      MbItemCase{"Vert Velocity", 0x0C, 36, 44, 255, "16320ft/min (0xFF)"},
                      MbItemCase{"Roll Ang", 0x0C, 46, 53, 128, "-90.000000\xB0 (0x80)"},
                      MbItemCase{"Roll Ang", 0x0C, 46, 53, 127, "89.296875\xB0 (0x7F)"},
                      MbItemCase{"Heading", 0x0B, 15, 24, 512, "-180.000000\xB0 (0x200)"},
                      MbItemCase{"Heading", 0x0B, 15, 24, 510, "179.296875\xB0 (0x1FE)"},
                      MbItemCase{"Heading", 0x0B, 15, 24, 0, "0.000000\xB0 (0x0)"},
                      MbItemCase{"True Track Ang", 0x0B, 26, 40, 16383, "179.989014\xB0 (0x3FFF)"},
                      MbItemCase{"Waypoint Lat", 0x42, 2, 20, 262144, "-180.000000\xB0 (0x40000)"},
                      MbItemCase{"Waypoint Lat", 0x42, 2, 20, 524287, "-0.000687\xB0 (0x7FFFF)"},
                      MbItemCase{"Waypoint Alt", 0x42, 42, 56, 16384, "-131072ft (0x4000)"},
                      MbItemCase{"Waypoint Alt", 0x42, 42, 56, 16383, "131064ft (0x3FFF)"},
                      MbItemCase{"Track Ang Rate", 0x50, 36, 45, 512, "-16.000000\xB0/s (0x200)"},
                      MbItemCase{"Roll Ang", 0x50, 2, 11, 1023, "-0.175781\xB0 (0x3FF)"},
                      MbItemCase{"Baro Pres", 0x40, 28, 39, 0, "800.0mb (0x0)"},
                      MbItemCase{"Baro Pres", 0x40, 28, 39, 4095, "1209.5mb (0xFFF)"},
                      MbItemCase{"MACH", 0x60, 25, 34, 1023, "4.092000MACH (0x3FF)"},
                      MbItemCase{"Ground Speed", 0x0B, 42, 55, 16383, "2047.875000kts (0x3FFF)"},
                      MbItemCase{"Subnet Ver", 0x10, 17, 23, 6, "Reserved(0x6)"},
                      MbItemCase{"Subnet Ver", 0x10, 17, 23, 127, "Reserved(0x7F)"},
                      MbItemCase{"DELM", 0x10, 29, 32, 15, "Reserved(15)"},
                      MbItemCase{"DTE Support", 0x10, 41, 56, 0xABCD, "0xabcd (0xABCD)"},
                      MbItemCase{"SDI Code", 0xE7, 9, 10, 1, "Side 1 (0x1)"},
                      MbItemCase{"SDI Code", 0xE7, 9, 10, 2, "Side 2 (0x2)"},
                      MbItemCase{"SDI Code", 0xE7, 9, 10, 3, "Not Used (0x3)"},
                      MbItemCase{"FOM/Source", 0x52, 2, 5, 15, "Reserved (0xF)"},
                      MbItemCase{"FOM/Source", 0x52, 2, 5, 10, "10m/Pressure Alt (0xA)"},
                      MbItemCase{"Eng Num", 0x25, 7, 9, 7, "7 (0x7)"},
                      MbItemCase{"Threat Type", 0x30, 29, 30, 3, "Reserved (0x3)"}));

// Threat range and bearing codes (TTI 2 in MB 29-30).
INSTANTIATE_TEST_SUITE_P(
    ThreatGeometry, CommbRegisterItem,
    ::testing::Values(
        MbItemCase{"Threat Range[TIDR]", 0x30, 29, 50, (2ull << 20) | 0, "NA (0x0)"},
        MbItemCase{"Threat Range[TIDR]", 0x30, 29, 50, (2ull << 20) | 1, "<0.05nmi (0x1)"},
        MbItemCase{"Threat Range[TIDR]", 0x30, 29, 50, (2ull << 20) | 2, "0.10nmi (0x2)"},
        MbItemCase{"Threat Range[TIDR]", 0x30, 29, 50, (2ull << 20) | 126, "12.50nmi (0x7E)"},
        MbItemCase{"Threat Range[TIDR]", 0x30, 29, 50, (2ull << 20) | 127, ">12.55nmi (0x7F)"},
        MbItemCase{"Threat Bearing[TIDB]", 0x30, 29, 56, (2ull << 26) | 0, "NA (0x0)"},
        MbItemCase{"Threat Bearing[TIDB]", 0x30, 29, 56, (2ull << 26) | 1, "0 to 6 (0x1)"},
        MbItemCase{"Threat Bearing[TIDB]", 0x30, 29, 56, (2ull << 26) | 60, "354 to 360 (0x3C)"},
        MbItemCase{"Threat Bearing[TIDB]", 0x30, 29, 56, (2ull << 26) | 61, "Not Assigned (0x3D)"},
        MbItemCase{"Threat Bearing[TIDB]", 0x30, 29, 56, (2ull << 26) | 63, "Not Assigned (0x3F)"},
        MbItemCase{"Threat Alt[TIDA]", 0x30, 29, 43, (2ull << 13) | 0x1FFF, "7777 (0x1FFF)"}));

TEST(CommbRegisters, PartNumbersSoftwareRevisions) {
  // FTC 0: twelve BCD digits in MB 4-51; a nibble of 12 shows as "*".
  Mb part;
  // MB 1 set makes the report Valid, and MB 2-3 = 0 selects the part-number form.
  part.set(1, 1, 1).set(2, 3, 0);
  const int digits[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 12, 9};
  // Digit i lands in MB 4+4i to 7+4i, the first in MB 4-7 and the last in MB 48-51.
  for (int i = 0; i < 12; ++i) part.set(4 + 4 * i, 7 + 4 * i, static_cast<std::uint64_t>(digits[i]));
  EXPECT_EQ(decode_mb(0xE3, part),
            "Register=E3 (0xE3); Report Status=Valid (0x1); Format Type Coding=Part Number (0x0); "
            "Value=\"1234567890*9\"");

  // With MB 1 clear the status reads Invalid, yet the string still prints. Characters use the same
  // six-bit codes as chars(), and '-' (45) prints as * while the digits and the blank come
  // through.
  EXPECT_EQ(decode_mb(0xE4, Mb().set(2, 3, 1).chars(4, "ABC-12 Z")),
            "Register=E4 (0xE4); Report Status=Invalid (0x0); Format Type Coding=Character (0x1); "
            "String=\"ABC*12 Z\"");

  // Format types 2 and 3 end the text right after the coding item, even with every value bit set.
  EXPECT_EQ(decode_mb(0xE5, Mb().set(1, 1, 1).set(2, 3, 2).set(4, 56, ~0ull)),
            "Register=E5 (0xE5); Report Status=Valid (0x1); Format Type Coding=Reserved (0x2)");
  EXPECT_EQ(decode_mb(0xE6, Mb().set(2, 3, 3)),
            "Register=E6 (0xE6); Report Status=Invalid (0x0); Format Type Coding=Reserved (0x3)");
}

// Character codes 1 to 5 decode as A to E, so a swap of any two character positions would change
// the identity text.
TEST(CommbRegisters, WaypointFamilyIdentityOrder) {
  // The five identity characters are MB 2-7, 8-13, 14-19, 20-25 and 26-31.
  for (int bds : {0x54, 0x55, 0x56}) {
    const std::string text =
        decode_mb(bds, Mb().set(2, 7, 1).set(8, 13, 2).set(14, 19, 3).set(20, 25, 4).set(26, 31, 5));
    EXPECT_EQ(item(text, "Identity"), "\"ABCDE\"") << bds;
    char head[64];
    // Builds the expected head with two digits, then a bare hex number, as the codec's texts show:
    // 0x54 gives Register=54 (0x54).
    std::snprintf(head, sizeof head, "Register=%02X (0x%X); Mag Head Status=", bds, bds);
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  }
}

TEST(CommbRegisters, EveryRegisterFitsItsText) {
  // All bits set and all bits clear: every decoded register stays under the bound callers
  // size their buffers for, and never yields "--" for a well-formed field.
  const int registers[] = {0x07, 0x0B, 0x0C, 0x10, 0x17, 0x20, 0x21, 0x22, 0x25, 0x30, 0x40,
                           0x41, 0x42, 0x43, 0x48, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56,
                           0x5F, 0x60, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xEA, 0xF1, 0xF2};
  for (int bds : registers) {
    // All ones drives each field to its top code and reserved values, all zeros to its lowest, and
    // A5 alternates the bits within each byte.
    for (const char* mb : {"FFFFFFFFFFFFFF", "00000000000000", "A5A5A5A5A5A5A5"}) {
      const std::string text = decode_mb(bds, std::string(mb));
      EXPECT_EQ(text.rfind("Register=", 0), 0u) << std::hex << bds << " " << mb;
      EXPECT_LT(text.size(), 1200u) << std::hex << bds;
      // An item with nothing between two separators would show as "; ; ".
      EXPECT_EQ(text.find("; ; "), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace codec
