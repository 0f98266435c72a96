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
  CprFramePair airborne;
  CprFramePair surface;
  std::int32_t last_position_type_code = 99;
};

EsMemory memory_260b;  // airborne_cpr_frames_260b, surface_cpr_frames_260b, last_position_type_code
EsMemory memory_adsr;  // the same for ADS-R

// The NIC supplement store in use, as nic_supp_source selects it.
NicSupplements& nic_store_260b() {
  switch (nic_supp_source) {
    case 2: return NIC_Supp_ADSB_Current;
    case 3: return NIC_Supp_ADSB_History;
    default: return NIC_Supp_ADSB_Gicb;
  }
}
NicSupplements& nic_store_adsr() { return nic_supp_source == 2 ? NIC_Supp_ADSR_Current : NIC_Supp_ADSR_History; }

class Engine {
 public:
  Engine(DecodeText& t, const Me& me, EsMemory& memory, NicSupplements& nic, short* imf)
      : t_(t), me_(me), mem_(memory), nic_(nic), imf_(imf), adsr_(imf != nullptr) {}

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
  void sub(const char* item) { t_.append(item); }
  // ME bit: the IMF bit for ADS-R, a flag otherwise.
  void imf_or_flag(int n, std::string_view name, std::string_view off = {}, std::string_view on = {}) {
    if (adsr_) imf_item(t_, me_.bit(n), imf_);
    else flag(t_, name, me_.bit(n), off, on);
  }
  // Reserved fields carry their own names in DO-260B and are plain "Reserved" in ADS-R.
  void reserved(std::string_view name, unsigned value) { raw_item(t_, adsr_ ? "Reserved" : name, value); }
  // Capability-class and operational-mode format codes: DO-260B shows code 0 too.
  bool format_code(std::string_view name, unsigned code) {
    if (code != 0) {
      named(t_, name, "Reserved", code);
      return false;
    }
    if (!adsr_) label(t_, name).append("(0x0)");
    return true;
  }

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
    if (static_cast<std::int32_t>(tc) != mem_.last_position_type_code) {
      nic_ = NicSupplements{kNoneSeen, kNoneSeen, kNoneSeen};
      mem_.last_position_type_code = static_cast<std::int32_t>(tc);
    }
  }

  void position(unsigned tc, CprFramePair& held, int kind) {
    flag(t_, "Compact Position Reporting", me_.bit(22), "Even", "Odd");
    if (!position_items(t_, held, me_.bit(22), me_(23, 39), me_(40, 56), 17, kind)) {
      t_.append("; Rc=NA; NIC=NA");
      return;
    }
    const char* rc = Rc_NIC_Search_260B(static_cast<int>(tc), nic_.nic_a, nic_.nic_b, nic_.nic_c);
    if (*rc) t_.append("; ").append(rc);
  }

  void surface_position(unsigned tc) {
    new_position_type(tc);
    register_item("06 (0x6)");
    type_code_item(t_, tc);
    sub(Movement_260B(me_(6, 12)));
    flag(t_, "Heading/Gnd Track Status", me_.bit(13), "Invalid Data", "Valid Data");
    label(t_, "Heading/Gnd Track");
    append_fixed(t_, me_(14, 20) * 2.8125, 4);
    t_.append(kDegree);
    paren_raw(t_, me_(14, 20));
    imf_or_flag(21, "Time", "Unsynchronized", "Synchronized");
    position(tc, mem_.surface, kCprSurface);
  }

  void airborne_position(unsigned tc) {
    new_position_type(tc);
    register_item("05 (0x5)");
    type_code_item(t_, tc);
    sub(Surveillance_Status_260B(me_(6, 7)));
    if (!adsr_) nic_.nic_b = me_.bit(8);
    imf_or_flag(8, "NIC Supplement B");
    altitude_item(t_, me_(9, 20));
    flag(t_, "Time", me_.bit(21), "Unsynchronized", "Synchronized");
    position(tc, mem_.airborne, kCprAirborne);
  }

  void velocity() {
    const unsigned st = me_(6, 8);
    if (st < 1 || st > 4) {
      unknown_register(t_, 19, true, st);
      return;
    }
    const unsigned k = (st == 1 || st == 3) ? 1 : 4;
    const bool ground_speed = st <= 2;
    register_item("09 (0x9)");
    type_code_item(t_, 19);
    subtype_item(t_, st);
    imf_or_flag(9, "Intent Change Flag", "No Change", "Intent Change");
    flag(t_, "Reserved Bit A", me_.bit(10));
    sub(Nav_Accuracy_Category_Velocity_260B(me_(11, 13)));
    if (ground_speed) {
      flag(t_, "E/W Direction", me_.bit(14), "East", "West");
      speed_item(t_, "E/W Velocity", me_(15, 24), k);
      flag(t_, "N/S Direction", me_.bit(25), "North", "South");
      speed_item(t_, "N/S Velocity", me_(26, 35), k);
    } else {
      flag(t_, "Heading Status", me_.bit(14), "Data Not Available", "Data Available");
      airspeed_heading_item(t_, me_(15, 24));
      flag(t_, "Airspeed Type", me_.bit(25), "Indicated", "True");
      speed_item(t_, "Airspeed", me_(26, 35), k);
    }
    flag(t_, "Vertical Rate Source", me_.bit(36), "Geometric", "Barometric");
    flag(t_, "Vertical Rate Sign", me_.bit(37), "Up", "Down");
    vertical_rate_item(t_, me_(38, 46));
    raw_item(t_, "Reserved Bits B", me_(47, 48));
    flag(t_, ground_speed ? "Diff from Baro Alt Sign" : "Diff from Barometric Alt Sign", me_.bit(49),
         "Geometric above Barometric", "Geometric below Barometric");
    sub(Diff_Baro_Altitude_260B(me_(50, 56)));
  }

  void test_message() {
    const unsigned st = me_(6, 8);
    if (st != 0) {
      unknown_register(t_, 23, true, st);
      return;
    }
    t_.append(adsr_ ? "Register=ADS-R" : "Test Message");
    type_code_item(t_, 23);
    subtype_item(t_, st);
  }

  void aircraft_status() {
    const unsigned st = me_(6, 8);
    if (st == 1) {
      register_item("61 (0x61)");
      type_code_item(t_, 28);
      subtype_item(t_, st);
      sub(Emergency_Priority_State_260B(me_(9, 11)));
      label(t_, "Mode A");
      append_hex_digits(t_, Grey2Code(me_(12, 24)), 4);
      paren_raw(t_, me_(12, 24));
      if (adsr_) {
        raw_item(t_, "Reserved", me_(25, 55));
        imf_item(t_, me_.bit(56), imf_);
      } else {
        raw_item(t_, "Reserved", me_(25, 56));
      }
    } else if (st == 2 && !adsr_) {
      resolution_advisory();
    } else {
      unknown_register(t_, 28, true, st);
    }
  }

  void resolution_advisory() {
    register_item("61 (0x61)");
    type_code_item(t_, 28);
    subtype_item(t_, 2);
    sub(Resolution_Advisory_Actives_260B(me_(9, 22), me_.bit(28)));
    sub(RAC_Record_260B(me_(23, 26)));
    flag(t_, "RA Terminated", me_.bit(27), "Generating", "Terminated");
    flag(t_, "MTE", me_.bit(28), "No or One Threat", "Two or More Threats");
    const unsigned tti = me_(29, 30);
    sub(Threat_Type_260B(tti));
    if (tti == 1) {
      label(t_, "Threat Address").append("0x");
      append_hex_digits(t_, me_(31, 54), 6);
      paren_raw(t_, me_(31, 54));
    } else if (tti == 2) {
      const unsigned code = me_(31, 43);
      label(t_, "TIDA");
      if (!me_.bit(37)) {
        append_dec(t_, ModeSACtoAlt(code, kAltFormatGillham));
        t_.append("ft");
      } else {
        t_.append("Invalid Data");
      }
      paren_raw(t_, code);
      sub(Threat_Ident_Data_Range_260B(me_(44, 50)));
      sub(Threat_Ident_Data_Bearing_260B(me_(51, 56)));
    }
  }

  void target_state() {
    const unsigned st = me_(6, 7);
    if (st != 1) {
      unknown_register(t_, 29, true, st);
      return;
    }
    static constexpr std::string_view kEngaged[] = {"Not Engaged", "Engaged"};
    register_item("62 (0x62)");
    type_code_item(t_, 29);
    subtype_item(t_, st);
    sub(SIL_Supplement_260B(me_.bit(8)));
    flag(t_, "Selected Altitude Type", me_.bit(9), "MCP/FCU", "FMS");
    sub(Selected_Altitude_260B(me_(10, 20)));
    sub(Baro_Pressure_Setting_260B(me_(21, 29)));
    flag(t_, "Selected Heading Status", me_.bit(30), "Invalid", "Valid");
    flag(t_, "Selected Heading Sign", me_.bit(31), "Positive", "Negative");
    sub(Selected_Heading_260B(me_(32, 39), me_.bit(30), me_.bit(31)));
    sub(Nav_Accuracy_Category_Position_260B(me_(40, 43)));
    flag(t_, "NIC Baro", me_.bit(44), "Not Cross-checked", "Cross-checked");
    sub(Source_Integrity_Level_260B(me_(45, 46), me_.bit(8)));
    flag(t_, "MCP/FCU Mode Bit", me_.bit(47), "Invalid", "Valid");
    flag(t_, "Autopilot", me_.bit(48), kEngaged[0], kEngaged[1]);
    flag(t_, "VNAV Mode", me_.bit(49), kEngaged[0], kEngaged[1]);
    flag(t_, "Altitude Hold Mode", me_.bit(50), kEngaged[0], kEngaged[1]);
    imf_or_flag(51, "ADS-R Flag Reserved");
    flag(t_, "Approach Mode", me_.bit(52), kEngaged[0], kEngaged[1]);
    flag(t_, "TCAS", me_.bit(53), "Not Operational", "Operational");
    flag(t_, "LNAV Mode", me_.bit(54), kEngaged[0], kEngaged[1]);
    raw_item(t_, "Reserved", me_(55, 56));
  }

  void operational_status() {
    const unsigned st = me_(6, 8);
    if (st > 1) {
      unknown_register(t_, 31, true, st);
      return;
    }
    register_item("65 (0x65)");
    type_code_item(t_, 31);
    last_opstatus_subtype = static_cast<int>(st);
    subtype_item(t_, st);
    const unsigned version = me_(41, 43);
    if (version == 2) {
      if (st == 0) airborne_capability();
      else surface_capability();
    }
    sub(ADS_B_Version_260B(version));
    nic_.nic_a = me_.bit(44);
    flag(t_, "NIC Supplement A", me_.bit(44));
    sub(Nav_Accuracy_Category_Position_260B(me_(45, 48)));
    if (st == 0) sub(Geometric_Vertical_Accuracy_260B(0, me_(49, 50)));
    else reserved("Reserved ME Bits 49 and 50", me_(49, 50));
    sub(Source_Integrity_Level_260B(me_(51, 52), me_.bit(55)));
    if (st == 0) flag(t_, "NIC Baro", me_.bit(53), "Not Cross-checked", "Cross-checked");
    else flag(t_, "Track/Heading", me_.bit(53), "Track Angle", "Heading");
    flag(t_, "HRD", me_.bit(54), "True North", "Magnetic North");
    sub(SIL_Supplement_260B(me_.bit(55)));
    imf_or_flag(56, "ADS-R Flag Reserved");
  }

  // Operational mode items common to both capability blocks (ME 27-32).
  void operational_mode_items() {
    flag(t_, "TCAS RA", me_.bit(27), "Inactive", "Active");
    flag(t_, "Ident Switch", me_.bit(28), "Inactive", "Active");
    raw_item(t_, "Reserved Rx ATC", me_.bit(29));
    flag(t_, "Single Antenna", me_.bit(30), "Diversity", "Non-Diversity");
    sub(System_Design_Assurance_260B(me_(31, 32)));
  }

  void airborne_capability() {
    if (!format_code("Airborne CC", me_(9, 10))) return;
    flag(t_, "TCAS", me_.bit(11), "Not Operational", "Operational");
    flag(t_, "1090ES IN", me_.bit(12), "Not Capable", "Capable");
    reserved("Reserved ME Bits 13 and 14", me_(13, 14));
    flag(t_, "ARV", me_.bit(15), "Not Capable", "Capable");
    flag(t_, "TS", me_.bit(16), "Not Capable", "Capable");
    sub(Trajectory_Change_Report_260B(me_(17, 18)));
    flag(t_, "UAT IN", me_.bit(19), "Not Capable", "Capable");
    if (adsr_) {
      // ADS-R carries NIC supplement B here.
      nic_.nic_b = me_.bit(20);
      flag(t_, "NIC Supplement B", me_.bit(20));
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
    else label(t_, "Reserved ME Bit 11").append(" (").append(me_.bit(11) ? "0x1" : "0x0").append(")");
    flag(t_, "1090ES IN", me_.bit(12), "Not Capable", "Capable");
    reserved("Reserved ME Bits 13 and 14", me_(13, 14));
    flag(t_, "B2 Low", me_.bit(15), {}, "Non-Transponder-Based");
    flag(t_, "UAT IN", me_.bit(16), "Not Capable", "Capable");
    sub(Nav_Accuracy_Category_Velocity_260B(me_(17, 19)));
    nic_.nic_c = me_.bit(20);
    flag(t_, "NIC Supplement C", me_.bit(20));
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

const char* Parse_Trans_MS_ME_Field_260B(short df, unsigned short ca, const char* me_field) {
  static char me_text_260b[1024];
  DecodeText t(me_text_260b, sizeof me_text_260b);
  Me me;
  const bool accepted = (df == 17) || (df == 18 && ca <= 1) || (df == 19 && ca == 0);
  if (!read_me(me_field, me) || !accepted) {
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
  if (!read_me(me_field, me) || df != 18 || bit6_8 != 6) return kRefused.data();
  short ignored = 2;
  if (imf == nullptr) imf = &ignored;
  *imf = 2;
  Engine(t, me, memory_adsr, nic_store_adsr(), imf).decode();
  if (t.empty()) return kRefused.data();
  return me_text_adsr;
}

namespace es {
void reset_260b_memory() {
  memory_260b = EsMemory{};
  memory_adsr = EsMemory{};
}
}  // namespace es

}  // namespace codec
