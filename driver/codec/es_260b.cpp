// The DO-260B decoder and the ADS-R decoder share one engine: ADS-R rebroadcasts DO-260B
// layouts, with "Register=ADS-R", the IMF bit in a few places and its own memory.
#include "driver/codec/bits.h"
#include "driver/codec/es_common.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/es_subfields.h"
#include "driver/codec/es_text.h"
#include "driver/codec/state.h"

namespace codec {

namespace {

using namespace es;

// Memory of one decoder between calls.
struct EsMemory {
  // Held frames for airborne and surface messages are kept apart, so a frame only pairs with one
  // of its own kind.
  CprFramePair airborne;
  CprFramePair surface;
  // 99 means that no position type code has been seen yet.
  std::int32_t last_position_type_code = 99;
};

// Each FlagItem names a one-bit item and the texts for a clear and a set bit; entries given only a
// name leave those texts to FlagItem.
constexpr FlagItem kTime{"Time", "Unsynchronized", "Synchronized"};
constexpr FlagItem kReservedBitA{"Reserved Bit A"};
constexpr FlagItem kVerticalRateSource{"Vertical Rate Source", "Geometric", "Barometric"};
constexpr FlagItem kRaTerminated{"RA Terminated", "Generating", "Terminated"};
constexpr FlagItem kMte{"MTE", "No or One Threat", "Two or More Threats"};
constexpr FlagItem kSelectedAltitudeType{"Selected Altitude Type", "MCP/FCU", "FMS"};
constexpr FlagItem kSelectedHeadingStatus{"Selected Heading Status", "Invalid", "Valid"};
constexpr FlagItem kSelectedHeadingSign{"Selected Heading Sign", "Positive", "Negative"};
constexpr FlagItem kNicBaro{"NIC Baro", "Not Cross-checked", "Cross-checked"};
constexpr FlagItem kMcpFcuModeBit{"MCP/FCU Mode Bit", "Invalid", "Valid"};
constexpr FlagItem kAutopilot{"Autopilot", "Not Engaged", "Engaged"};
constexpr FlagItem kVnavMode{"VNAV Mode", "Not Engaged", "Engaged"};
constexpr FlagItem kAltitudeHoldMode{"Altitude Hold Mode", "Not Engaged", "Engaged"};
constexpr FlagItem kApproachMode{"Approach Mode", "Not Engaged", "Engaged"};
constexpr FlagItem kTcas{"TCAS", "Not Operational", "Operational"};
constexpr FlagItem kLnavMode{"LNAV Mode", "Not Engaged", "Engaged"};
constexpr FlagItem kNicSupplementA{"NIC Supplement A"};
constexpr FlagItem kTrackHeading{"Track/Heading", "Track Angle", "Heading"};
constexpr FlagItem kHrd{"HRD", "True North", "Magnetic North"};
constexpr FlagItem kTcasRa{"TCAS RA", "Inactive", "Active"};
constexpr FlagItem kIdentSwitch{"Ident Switch", "Inactive", "Active"};
constexpr FlagItem kSingleAntenna{"Single Antenna", "Diversity", "Non-Diversity"};
constexpr FlagItem kEsIn1090{"1090ES IN", "Not Capable", "Capable"};
constexpr FlagItem kArv{"ARV", "Not Capable", "Capable"};
constexpr FlagItem kTs{"TS", "Not Capable", "Capable"};
constexpr FlagItem kUatIn{"UAT IN", "Not Capable", "Capable"};
constexpr FlagItem kB2Low{"B2 Low", {}, "Non-Transponder-Based"};
constexpr FlagItem kNicSupplementC{"NIC Supplement C"};
constexpr FlagItem kIntentChange{"Intent Change Flag", "No Change", "Intent Change"};
constexpr FlagItem kAdsrFlagReserved{"ADS-R Flag Reserved"};
constexpr FlagItem kNicSupplementB{"NIC Supplement B"};

// DO-260B and ADS-R keep separate memories, so their frames never pair with each other.
EsMemory memory_260b;  // airborne_cpr_frames_260b, surface_cpr_frames_260b, last_position_type_code
EsMemory memory_adsr;  // the same for ADS-R

// The NIC supplement store in use, as nic_supp_source selects it.
NicSupplements& nic_store_260b() {
  // Source 2 selects the current store, 3 the history store, and any other value the GICB store.
  switch (nic_supp_source) {
    case 2: return NIC_Supp_ADSB_Current;
    case 3: return NIC_Supp_ADSB_History;
    default: return NIC_Supp_ADSB_Gicb;
  }
}
// ADS-R has only two stores: 2 selects the current one, and anything else the history one.
NicSupplements& nic_store_adsr() { return nic_supp_source == 2 ? NIC_Supp_ADSR_Current : NIC_Supp_ADSR_History; }

// Built for one call only. adsr_ is true exactly when imf is non-null, so the DO-260B entry passes
// nullptr and the ADS-R entry passes what imf_output returns. The NIC supplements and frame memory
// are held by reference, so changes persist after the call.
class Engine {
 public:
  Engine(DecodeText& t, const Me& me, EsMemory& memory, NicSupplements& nic, short* imf)
      : t_(t), me_(me), mem_(memory), nic_(nic), imf_(imf), adsr_(imf != nullptr) {}

  // The cases listed cover type codes 0-8, 19 and 23-31, so the default receives exactly 9-18 and
  // 20-22.
  void decode() {
    const unsigned tc = me_.type_code();
    switch (tc) {
      case 0: no_position(); break;
      case 1: case 2: case 3: case 4: identification(tc); break;
      case 5: case 6: case 7: case 8: surface_position(tc); break;
      case 19: velocity(); break;
      case 23: test_message(); break;
      case 24: case 25: case 26: case 27: case 30: unknown_register(t_, tc, false, 0); break;
      case 28: aircraft_status(); break;
      case 29: target_state(); break;
      case 31: operational_status(); break;
      default: airborne_position(tc); break;  // 9-18, 20-22
    }
  }

 private:
  // "Register=" with the register number, or "ADS-R".
  void register_item(std::string_view bds) { t_.append("Register=").append(adsr_ ? "ADS-R" : bds); }
  // Appends a subfield decoder's text as returned, without adding a separator.
  void sub(const char* item) { t_.append(item); }
  // The register, type code and subtype items of a message with subtypes; the unknown-register
  // text instead (and false) when the subtype has no layout.
  bool head(unsigned tc, unsigned st, bool known, std::string_view bds) {
    // Unknown subtypes print the unknown-register text instead of the register item, and the
    // caller stops.
    if (!known) {
      unknown_register(t_, tc, true, st);
      return false;
    }
    register_item(bds);
    type_code_item(t_, tc);
    subtype_item(t_, st);
    return true;
  }
  // ME bit: the IMF bit for ADS-R, a flag otherwise.
  void imf_or_flag(int n, const FlagItem& item) {
    // In ADS-R the same ME bit is the IMF, which imf_item shows and passes through imf_.
    if (adsr_) imf_item(t_, me_.bit(n), imf_);
    else flag(t_, item, me_.bit(n));
  }
  // Reserved fields carry their own names in DO-260B and are plain "Reserved" in ADS-R.
  void reserved(std::string_view name, unsigned value) { raw_item(t_, adsr_ ? "Reserved" : name, value); }
  // Capability-class and operational-mode format codes: DO-260B shows code 0 too.
  bool format_code(std::string_view name, unsigned code) {
    // A non-zero format code prints a Reserved item and returns false, so the caller skips the
    // rest of its block.
    if (code != 0) {
      named(t_, name, "Reserved", code);
      return false;
    }
    if (!adsr_) Piece().label(name).s("(0x0)").to(t_);
    return true;
  }

  // With altitude code 0 the register depends on the last operational-status subtype: 1 selects
  // 06, 0 keeps 05, and any other value prints the unknown-register text. last_opstatus_subtype is
  // shared state that both decoders write.
  void no_position() {
    const unsigned field = me_(9, 20);
    std::string_view bds = "05 (0x5)";
    if (altitude_code(field) == 0) {
      if (last_opstatus_subtype == 1) {
        bds = "06 (0x6)";
      } else if (last_opstatus_subtype != 0) {
        unknown_register(t_, 0, false, 0);
        return;
      }
    }
    register_item(bds);
    t_.append("; Type Code=0 (0x0); No Position Information");
    // Only DO-260B prints the Rc/NIC text for type code 0.
    if (!adsr_) t_.append("; Rc=Unknown; NIC=0");
    if (altitude_code(field) != 0) altitude_item(t_, field);
  }

  void identification(unsigned tc) {
    register_item("08 (0x8)");
    type_code_item(t_, tc);
    identification_items(t_, me_, tc);
  }

  // A change of position type code forgets the NIC supplements.
  void new_position_type(unsigned tc) {
    // A change of position type code, for example from 11 to 12, resets all three supplements to
    // kNoneSeen, so stale supplements never enter the Rc/NIC search.
    if (static_cast<std::int32_t>(tc) != mem_.last_position_type_code) {
      nic_ = NicSupplements{kNoneSeen, kNoneSeen, kNoneSeen};
      mem_.last_position_type_code = static_cast<std::int32_t>(tc);
    }
  }

  void position(unsigned tc, CprFramePair& held, int kind) {
    flag(t_, kCompactPositionReporting, me_.bit(22));
    // When position_items reports no decoded position, the Rc and NIC are printed as NA and the
    // table is not searched.
    if (!position_items(t_, held, me_.bit(22), me_(23, 39), me_(40, 56), 17, kind)) {
      t_.append("; Rc=NA; NIC=NA");
      return;
    }
    // The supplements in use are those gathered so far from operational-status and position
    // messages of this decoder's store.
    const char* rc = Rc_NIC_Search_260B(static_cast<int>(tc), nic_.nic_a, nic_.nic_b, nic_.nic_c);
    if (*rc) t_.append("; ").append(rc);
  }

  void surface_position(unsigned tc) {
    new_position_type(tc);
    register_item("06 (0x6)");
    type_code_item(t_, tc);
    sub(Movement_260B(me_(6, 12)));
    flag(t_, kHeadingGndTrackStatus, me_.bit(13));
    // 7-bit heading in 2.8125-degree steps, printed with 4 decimals and the raw code.
    Piece().s("; Heading/Gnd Track=").fixed(me_(14, 20) * 2.8125, 4).s(kDegree).paren_raw(me_(14, 20)).to(t_);
    imf_or_flag(21, kTime);
    position(tc, mem_.surface, kCprSurface);
  }

  void airborne_position(unsigned tc) {
    new_position_type(tc);
    register_item("05 (0x5)");
    type_code_item(t_, tc);
    sub(Surveillance_Status_260B(me_(6, 7)));
    // DO-260B takes NIC supplement B from ME bit 8. In ADS-R this bit is the IMF, and supplement B
    // comes from the airborne capability block instead.
    if (!adsr_) nic_.nic_b = me_.bit(8);
    imf_or_flag(8, kNicSupplementB);
    altitude_item(t_, me_(9, 20));
    flag(t_, kTime, me_.bit(21));
    position(tc, mem_.airborne, kCprAirborne);
  }

  void velocity() {
    const unsigned st = me_(6, 8);
    if (!head(19, st, st >= 1 && st <= 4, "09 (0x9)")) return;
    imf_or_flag(9, kIntentChange);
    flag(t_, kReservedBitA, me_.bit(10));
    sub(Nav_Accuracy_Category_Velocity_260B(me_(11, 13)));
    velocity_speed_items(t_, me_, st);
    flag(t_, kVerticalRateSource, me_.bit(36));
    vertical_rate_items(t_, me_);
    raw_item(t_, "Reserved Bits B", me_(47, 48));
    baro_difference_items(t_, me_, st);
  }

  void test_message() {
    const unsigned st = me_(6, 8);
    if (st != 0) {
      unknown_register(t_, 23, true, st);
      return;
    }
    // A subtype 0 test message has no register number: DO-260B prints "Test Message" in its place.
    t_.append(adsr_ ? "Register=ADS-R" : "Test Message");
    type_code_item(t_, 23);
    subtype_item(t_, st);
  }

  void aircraft_status() {
    const unsigned st = me_(6, 8);
    // Subtype 2 is decoded as a resolution advisory only in DO-260B. In ADS-R it reaches head with
    // known false and prints the unknown-register text.
    if (st == 2 && !adsr_) {
      resolution_advisory();
      return;
    }
    if (!head(28, st, st == 1, "61 (0x61)")) return;
    sub(Emergency_Priority_State_260B(me_(9, 11)));
    // The 13-bit Mode A field is converted from Gray code and printed as 4 hex digits.
    Piece().s("; Mode A=").hex(Grey2Code(me_(12, 24)), 4).paren_raw(me_(12, 24)).to(t_);
    if (adsr_) {
      // ADS-R takes ME bit 56 as the IMF, so its Reserved field ends at bit 55.
      raw_item(t_, "Reserved", me_(25, 55));
      imf_item(t_, me_.bit(56), imf_);
    } else {
      raw_item(t_, "Reserved", me_(25, 56));
    }
  }

  void resolution_advisory() {
    // known is true, so head always prints its items here and its result needs no check.
    head(28, 2, true, "61 (0x61)");
    sub(Resolution_Advisory_Actives_260B(me_(9, 22), me_.bit(28)));
    sub(RAC_Record_260B(me_(23, 26)));
    flag(t_, kRaTerminated, me_.bit(27));
    flag(t_, kMte, me_.bit(28));
    const unsigned tti = me_(29, 30);
    sub(Threat_Type_260B(tti));
    // Threat type 1 carries a 24-bit address (6 hex digits); type 2 carries altitude, range and
    // bearing. Other types add no threat items.
    if (tti == 1) {
      Piece().s("; Threat Address=0x").hex(me_(31, 54), 6).paren_raw(me_(31, 54)).to(t_);
    } else if (tti == 2) {
      const unsigned code = me_(31, 43);
      Piece p;
      p.s("; TIDA=");
      // When ME bit 37 is set, the altitude code is not converted and "Invalid Data" is printed
      // instead.
      if (!me_.bit(37)) p.dec(ModeSACtoAlt(code, kAltFormatGillham)).s("ft");
      else p.s("Invalid Data");
      p.paren_raw(code).to(t_);
      sub(Threat_Ident_Data_Range_260B(me_(44, 50)));
      sub(Threat_Ident_Data_Bearing_260B(me_(51, 56)));
    }
  }

  void target_state() {
    // This subtype is only two bits (ME 6-7); only subtype 1 has a layout.
    const unsigned st = me_(6, 7);
    if (!head(29, st, st == 1, "62 (0x62)")) return;
    sub(SIL_Supplement_260B(me_.bit(8)));
    flag(t_, kSelectedAltitudeType, me_.bit(9));
    sub(Selected_Altitude_260B(me_(10, 20)));
    sub(Baro_Pressure_Setting_260B(me_(21, 29)));
    flag(t_, kSelectedHeadingStatus, me_.bit(30));
    flag(t_, kSelectedHeadingSign, me_.bit(31));
    sub(Selected_Heading_260B(me_(32, 39), me_.bit(30), me_.bit(31)));
    sub(Nav_Accuracy_Category_Position_260B(me_(40, 43)));
    flag(t_, kNicBaro, me_.bit(44));
    sub(Source_Integrity_Level_260B(me_(45, 46), me_.bit(8)));
    flag(t_, kMcpFcuModeBit, me_.bit(47));
    flag(t_, kAutopilot, me_.bit(48));
    flag(t_, kVnavMode, me_.bit(49));
    flag(t_, kAltitudeHoldMode, me_.bit(50));
    imf_or_flag(51, kAdsrFlagReserved);
    flag(t_, kApproachMode, me_.bit(52));
    flag(t_, kTcas, me_.bit(53));
    flag(t_, kLnavMode, me_.bit(54));
    raw_item(t_, "Reserved", me_(55, 56));
  }

  void operational_status() {
    const unsigned st = me_(6, 8);
    if (!head(31, st, st <= 1, "65 (0x65)")) return;
    // Stored in shared state, so no_position in later calls of either decoder picks its register
    // from it.
    last_opstatus_subtype = static_cast<int>(st);
    const unsigned version = me_(41, 43);
    // The capability blocks are decoded only for version 2; subtype 0 is airborne and subtype 1 is
    // surface.
    if (version == 2) {
      if (st == 0) airborne_capability();
      else surface_capability();
    }
    sub(ADS_B_Version_260B(version));
    // Supplement A from ME bit 44 feeds later Rc/NIC searches in both decoders.
    nic_.nic_a = me_.bit(44);
    flag(t_, kNicSupplementA, me_.bit(44));
    sub(Nav_Accuracy_Category_Position_260B(me_(45, 48)));
    // ME bits 49-50 are the geometric vertical accuracy for airborne subtype 0 and a reserved
    // field for surface subtype 1.
    if (st == 0) sub(Geometric_Vertical_Accuracy_260B(0, me_(49, 50)));
    else reserved("Reserved ME Bits 49 and 50", me_(49, 50));
    sub(Source_Integrity_Level_260B(me_(51, 52), me_.bit(55)));
    if (st == 0) flag(t_, kNicBaro, me_.bit(53));
    else flag(t_, kTrackHeading, me_.bit(53));
    flag(t_, kHrd, me_.bit(54));
    sub(SIL_Supplement_260B(me_.bit(55)));
    imf_or_flag(56, kAdsrFlagReserved);
  }

  // Operational mode items common to both capability blocks (ME 27-32).
  void operational_mode_items() {
    flag(t_, kTcasRa, me_.bit(27));
    flag(t_, kIdentSwitch, me_.bit(28));
    raw_item(t_, "Reserved Rx ATC", me_.bit(29));
    flag(t_, kSingleAntenna, me_.bit(30));
    sub(System_Design_Assurance_260B(me_(31, 32)));
  }

  void airborne_capability() {
    if (!format_code("Airborne CC", me_(9, 10))) return;
    flag(t_, kTcas, me_.bit(11));
    flag(t_, kEsIn1090, me_.bit(12));
    reserved("Reserved ME Bits 13 and 14", me_(13, 14));
    flag(t_, kArv, me_.bit(15));
    flag(t_, kTs, me_.bit(16));
    sub(Trajectory_Change_Report_260B(me_(17, 18)));
    flag(t_, kUatIn, me_.bit(19));
    if (adsr_) {
      // ADS-R carries NIC supplement B here.
      nic_.nic_b = me_.bit(20);
      flag(t_, kNicSupplementB, me_.bit(20));
    } else {
      raw_item(t_, "ADS-R Reserved", me_.bit(20));
    }
    reserved("Reserved ME Bits 21 thru 24", me_(21, 24));
    if (!format_code("Airborne OM", me_(25, 26))) return;
    operational_mode_items();
    reserved("Airborne Operational Mode Reserved", me_(33, 40));
  }

  void surface_capability() {
    if (!format_code("Surface CC", me_(9, 10))) return;
    if (adsr_) raw_item(t_, "Reserved", me_.bit(11));
    else t_.append(me_.bit(11) ? "; Reserved ME Bit 11= (0x1)" : "; Reserved ME Bit 11= (0x0)");
    flag(t_, kEsIn1090, me_.bit(12));
    reserved("Reserved ME Bits 13 and 14", me_(13, 14));
    flag(t_, kB2Low, me_.bit(15));
    flag(t_, kUatIn, me_.bit(16));
    sub(Nav_Accuracy_Category_Velocity_260B(me_(17, 19)));
    // Supplement C comes only from the surface capability block, in both decoders.
    nic_.nic_c = me_.bit(20);
    flag(t_, kNicSupplementC, me_.bit(20));
    sub(Length_Width_Codes_260B(me_(21, 24)));
    if (!format_code("Surface OM", me_(25, 26))) return;
    operational_mode_items();
    sub(GPS_Lateral_Axis_260B(me_(33, 35)));
    sub(GPS_Longitudinal_Axis_260B(me_(36, 40)));
  }

  DecodeText& t_;
  const Me& me_;
  EsMemory& mem_;
  NicSupplements& nic_;
  short* imf_;
  bool adsr_;
};

}  // namespace

// An unreadable ME field, a non-ADS-B format or an empty decode all return kRefused copied into
// this buffer.
const char* Parse_Trans_MS_ME_Field_260B(short df, unsigned short ca, const char* me_field) {
  static char me_text_260b[1024];
  DecodeText t(me_text_260b, sizeof me_text_260b);
  Me me;
  if (!read_me(me_field, me) || !is_adsb_format(df, ca)) {
    t.set(kRefused);
    return me_text_260b;
  }
  Engine(t, me, memory_260b, nic_store_260b(), nullptr).decode();
  if (t.empty()) t.set(kRefused);
  return me_text_260b;
}

const char* Parse_Trans_MS_ME_Field_ADSR(short df, unsigned short bit6_8, const char* me_field, short* imf) {
  static char me_text_adsr[1024];
  DecodeText t(me_text_adsr, sizeof me_text_adsr);
  Me me;
  // ADS-R is accepted only for DF 18 with bits 6-8 equal to 6. Refusals return kRefused itself
  // instead of this buffer.
  if (!read_me(me_field, me) || df != 18 || bit6_8 != 6) return kRefused.data();
  // Local storage handed to imf_output together with the caller's imf.
  short ignored;
  Engine(t, me, memory_adsr, nic_store_adsr(), imf_output(imf, ignored)).decode();
  if (t.empty()) return kRefused.data();
  return me_text_adsr;
}

namespace es {
// Clears held frames and the last position type code of both decoders; the NIC supplement stores
// are not touched here.
void reset_260b_memory() {
  memory_260b = EsMemory{};
  memory_adsr = EsMemory{};
}
}  // namespace es

}  // namespace codec
