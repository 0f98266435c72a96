/*
 * Turns each stored ME field into parameter records by asking the driver for its decoded text and
 * reading labelled items out of that text. decode_messages walks each store in order, reads the
 * register, type code and subtype, and dispatches to one decoder per register; each decoder finds
 * labels with read_item and writes records through store. State carries between messages and
 * between the airborne and surface passes: the supplements and heading reference, the last
 * position type code and each section's held heading. A heading or NIC is therefore placed only
 * when an operational-status message follows the messages that supply it. clear_adsb_stores resets
 * all of this state.
 */
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/capture/adsb_capture.h"
#include "app/capture/capture_fields.h"
#include "app/capture/capture_text.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"

namespace varnel {

// Heading from the last airspeed-subtype velocity message of each section, held until an
// operational-status message gives the heading reference.
DecodedParam airborne_heading_hold;
DecodedParam surface_heading_hold;
// Type code and address of the last position message that had a Type Code item, kept for the NIC
// lookup.
DecodedParam position_tc_hold;
// These stay kNotReceived until a message carrying the item is decoded; nic_rc_text adjusts them
// per type code.
int32_t nic_supplement_a = kNotReceived;
int32_t nic_supplement_b = kNotReceived;
int32_t nic_supplement_c = kNotReceived;
int32_t heading_reference = kNotReceived;

namespace {

// One item of the decoded text: "label=value text (0xcode)".
struct Item {
  bool found = false;
  std::string_view text;  // before the first "(", trimmed
  bool has_code = false;
  int32_t code = 0;
};

// Labels whose value runs to the closing parenthesis of their code instead of the next
// ";" (the last item of a text has no ";" after it).
bool ends_at_parenthesis(std::string_view label) {
  // For "NIC Supplement A=1 (0x1)" the value ends just after the ")", so the item is found even
  // when it is last in the text.
  return label == "NIC Supplement A=" || label == "NIC Supplement B=" || label == "NIC Supplement C=" ||
         label == "Diff from Baro Alt=";
}

int32_t hex_code(std::string_view digits) {
  uint32_t v = 0;
  for (char c : digits) {
    // Either case is accepted, and the first other character ends the code, so "1F" reads 31.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) break;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

Item read_item(std::string_view decoded, std::string_view label) {
  Item item;
  // Only the first occurrence of the label is used. For "Altitude=3500ft (0x123); ..." the value
  // is "3500ft (0x123)", the text is "3500ft" and the code is 0x123. Without "0x" followed by ")"
  // the item is found but has no code, and a label with no closing ";" or ")" after it is not
  // found at all.
  const std::size_t at = decoded.find(label);
  if (at == std::string_view::npos) return item;
  std::string_view rest = decoded.substr(at + label.size());
  std::size_t end;
  if (ends_at_parenthesis(label)) {
    end = rest.find(')');
    if (end == std::string_view::npos) return item;
    // The ")" is kept inside the value so that the code's closing parenthesis is found below.
    ++end;
  } else {
    end = rest.find(';');
    if (end == std::string_view::npos) return item;
  }
  const std::string_view value = rest.substr(0, end);
  item.found = true;
  // The text stops before the first "(", or is the whole value when there is none.
  item.text = trim(value.substr(0, value.find('(')));
  const std::size_t ox = value.find("0x");
  if (ox != std::string_view::npos) {
    const std::size_t close = value.find(')', ox);
    if (close != std::string_view::npos) {
      item.has_code = true;
      item.code = hex_code(value.substr(ox + 2, close - ox - 2));
    }
  }
  return item;
}

// The decimal number between the label and the next "(", -1 without the label.
int32_t read_number(std::string_view decoded, std::string_view label) {
  const std::size_t at = decoded.find(label);
  if (at == std::string_view::npos) return -1;
  std::string_view rest = decoded.substr(at + label.size());
  // This gives 0 when no digits follow the label, so -1 means only that the label was absent.
  return leading_int(trim(rest.substr(0, rest.find('('))));
}

struct Message {
  int32_t address;
  int32_t type_code;
  int32_t subtype;
};

// Writes every field of the record from the item and the message. The text is the item's text
// followed by suffix, cut to the record's text size, so "250kt" with " E" gives "250kt E".
void store(DecodedParam& param, const Item& item, const Message& m, std::string_view suffix = {}) {
  param.address = m.address;
  char text[sizeof param.text];
  copy_bounded(text, sizeof text, item.text);
  const std::size_t n = std::strlen(text);
  copy_bounded(text + n, sizeof text - n, suffix);
  std::memcpy(param.text, text, sizeof text);
  param.value = item.code;
  param.type_code = m.type_code;
  param.subtype = m.subtype;
  param.present = 1;
}

void store_item(std::string_view decoded, std::string_view label, DecodedParam& param, const Message& m) {
  const Item item = read_item(decoded, label);
  // Items without a code are ignored, and the record is left as it was.
  if (item.found && item.has_code) store(param, item, m);
}

void store_code(std::string_view decoded, std::string_view label, int32_t& target) {
  const Item item = read_item(decoded, label);
  // Integers such as the NIC supplements follow the same rule: target is kept when the item or its
  // code is missing.
  if (item.found && item.has_code) target = item.code;
}

// The word a direction or sign code gives, empty when the code is missing or not 0 or 1.
std::string_view signed_word(std::string_view decoded, std::string_view label, std::string_view zero,
                             std::string_view one) {
  const Item sign = read_item(decoded, label);
  if (!sign.found || !sign.has_code) return {};
  return sign.code == 0 ? zero : sign.code == 1 ? one : std::string_view();
}

void store_signed(std::string_view decoded, std::string_view sign_label, std::string_view zero, std::string_view one,
                  std::string_view value_label, DecodedParam& param, const Message& m) {
  const Item item = read_item(decoded, value_label);
  // The value is stored without a word when the sign item is missing or is neither 0 nor 1.
  if (item.found && item.has_code) store(param, item, m, signed_word(decoded, sign_label, zero, one));
}

// The GNSS altitude from the barometric one and its difference, while none was received.
void derive_geo_altitude(std::string_view decoded, std::string_view sign_label, DecodedParamStore& s, const Message& m) {
  DecodedParam& geo = s.geo_altitude();
  // A received GNSS altitude is never overridden, and a barometric altitude must be present to
  // offset from.
  if (geo.present != 0 || s.baro_altitude().present == 0) return;
  const Item diff = read_item(decoded, "Diff from Baro Alt=");
  if (!diff.found || !diff.has_code) return;
  const Item sign = read_item(decoded, sign_label);
  // The sum is done in 64 bits so two saturated int32 values cannot overflow. With "3500ft" stored
  // and a difference of 100, sign 0 gives "3600ft" and sign 1 gives "3400ft".
  const int64_t difference = leading_int(diff.text);
  const int64_t baro = leading_int(s.baro_altitude().text);
  if (sign.found && sign.has_code && (sign.code == 0 || sign.code == 1)) {
    std::snprintf(geo.text, sizeof geo.text, "%lldft", static_cast<long long>(sign.code == 0 ? baro + difference : baro - difference));
  }
  // The record becomes present with the difference's code as its value even when no valid sign let
  // the text be written; in that case the text is left as it was.
  geo.value = diff.code;
  geo.address = m.address;
  geo.type_code = m.type_code;
  geo.subtype = m.subtype;
  geo.present = 1;
}

// Identity fields are always updated, but the text and presence change only when a state word is
// given, so an unrecognised subtype keeps the earlier word.
void air_ground(DecodedParam& state, const Message& m, const char* text) {
  state.address = m.address;
  state.type_code = m.type_code;
  state.subtype = m.subtype;
  if (text != nullptr) {
    set_param_text(state, text);
    state.present = 1;
  }
}

void decode_position(std::string_view d, DecodedParamStore& s, const Message& m, bool airborne) {
  // A position message carrying a Type Code item updates the hold in either section.
  if (read_item(d, "Type Code=").found) {
    position_tc_hold.type_code = m.type_code;
    position_tc_hold.address = m.address;
    position_tc_hold.present = 1;
  }
  if (!airborne) {
    // A surface position supplies only the movement item.
    store_item(d, "Movement=", s.movement(), m);
    return;
  }
  const Item altitude = read_item(d, "Altitude=");
  if (altitude.found && altitude.has_code) {
    DecodedParam& baro = s.baro_altitude();
    DecodedParam& geo = s.geo_altitude();
    // Type codes 9 to 18 carry barometric altitude and 20 to 22 GNSS altitude; each marks the
    // other kind absent, and any other type code clears both. A missing Altitude code changes
    // neither.
    if (m.type_code >= 9 && m.type_code <= 18) {
      store(baro, altitude, m);
      geo.present = 0;
    } else if (m.type_code >= 20 && m.type_code <= 22) {
      store(geo, altitude, m);
      baro.present = 0;
    } else {
      baro.present = 0;
      geo.present = 0;
    }
  }
  // Supplement B comes only from airborne position messages.
  store_code(d, "NIC Supplement B=", nic_supplement_b);
}

void decode_identification(std::string_view d, DecodedParamStore& s, const Message& m) {
  const Item category = read_item(d, "ADS-B Emitter Cat=");
  // The category is stored whenever the label is found, even without a code, in which case its
  // value is 0.
  if (category.found) store(s.emitter_category(), category, m);
  // The flight ID is the text between the first two double quotes, passed through strip_char for
  // '*' and then trimmed.
  const std::size_t q1 = d.find('"');
  const std::size_t q2 = q1 == std::string_view::npos ? q1 : d.find('"', q1 + 1);
  // Without a pair of quotes the flight ID record is left untouched.
  if (q2 == std::string_view::npos) return;
  char id[sizeof DecodedParam::text];
  copy_bounded(id, sizeof id, d.substr(q1 + 1, q2 - q1 - 1));
  strip_char(id, '*');
  DecodedParam& flight = s.flight_id();
  copy_bounded(flight.text, sizeof flight.text, trim(id));
  flight.value = 0;
  flight.address = m.address;
  flight.type_code = m.type_code;
  flight.subtype = m.subtype;
  flight.present = 1;
}

void decode_velocity(std::string_view d, DecodedParamStore& s, DecodedParam& heading_hold, const Message& m) {
  // Subtypes 1 and 3 are subsonic and 2 and 4 supersonic; any other non-negative subtype updates
  // only the identity fields.
  if (m.subtype >= 0) air_ground(s.air_ground_state(), m, m.subtype == 1 || m.subtype == 3   ? "Subsonic"
                                                          : m.subtype == 2 || m.subtype == 4 ? "Supersonic"
                                                                                             : nullptr);
  store_item(d, "NACv=", s.nacv(), m);
  // Subtypes 1 and 2 carry east/west and north/south velocity components, while 3 and 4 carry
  // heading and airspeed instead.
  if (m.subtype == 1 || m.subtype == 2) {
    store_signed(d, "E/W Direction=", " E", " W", "E/W Velocity=", s.velocity_ew(), m);
    store_signed(d, "N/S Direction=", " N", " S", "N/S Velocity=", s.velocity_ns(), m);
    store_signed(d, "Vertical Rate Sign=", " Up", " Down", "Vertical Rate=", s.vertical_rate(), m);
    derive_geo_altitude(d, "Diff from Baro Alt Sign=", s, m);
  } else if (m.subtype == 3 || m.subtype == 4) {
    // The heading is held rather than stored because whether it is true or magnetic is known only
    // from a later operational-status message.
    store_item(d, "Heading=", heading_hold, m);
    const Item type = read_item(d, "Airspeed Type=");
    // Only code 0 means indicated; any other code, or none, files the airspeed as true.
    const bool indicated = type.found && type.has_code && type.code == 0;
    store_item(d, "Airspeed=", indicated ? s.indicated_airspeed() : s.true_airspeed(), m);
    store_signed(d, "Vertical Rate Sign=", " Up", " Down", "Vertical Rate=", s.vertical_rate(), m);
    // This subtype's decoded text uses a different sign label for the same difference.
    derive_geo_altitude(d, "Diff from Barometric Alt Sign=", s, m);
  }
}

void decode_status(std::string_view d, DecodedParamStore& s, const Message& m) {
  store_item(d, "Mode A=", s.mode_a_code(), m);
  store_item(d, "Emergency=", s.emergency(), m);
}

// Operational-status items stored as they are, by label.
struct PlainItem {
  const char* label;
  ParamGroup group;
  int index;
};
constexpr PlainItem kOperationalItems[] = {
    {"ADS-B Version=", ParamGroup::Address, kMopsVersion},
    {"UAT IN=", ParamGroup::Address, kUatIn},
    {"1090ES IN=", ParamGroup::Address, kEsIn},
    {"NIC Baro=", ParamGroup::Quality, kNicBaro},
    {"NACp=", ParamGroup::Quality, kNacp},
    {"SDA=", ParamGroup::Quality, kSda},
    {"SIL Supplement=", ParamGroup::Quality, kSilSupplement},
    {"SIL=", ParamGroup::Quality, kSil},
    {"GVA=", ParamGroup::Quality, kGva},
    {"NACv=", ParamGroup::Quality, kNacv},
    {"GPS Longitudinal Ant=", ParamGroup::Physical, kAntennaLonOffset},
    {"GPS Lateral Ant=", ParamGroup::Physical, kAntennaLatOffset},
    {"Length/Width=", ParamGroup::Physical, kLengthWidth},
    {"Ident Switch=", ParamGroup::Misc, kIdentSwitch},
    {"TCAS=", ParamGroup::Misc, kTcasStatus},
    {"TCAS RA=", ParamGroup::Misc, kTcasRa},
};

void decode_operational(std::string_view d, DecodedParamStore& s, DecodedParam& heading_hold, const Message& m) {
  // Operational-status subtype 1 marks the aircraft as on the ground.
  if (m.subtype == 1) air_ground(s.air_ground_state(), m, "Ground");
  store_code(d, "NIC Supplement A=", nic_supplement_a);
  store_code(d, "NIC Supplement C=", nic_supplement_c);
  store_code(d, "HRD=", heading_reference);
  // The heading of the last airspeed message, placed by the reference now known.
  if (heading_hold.present != 0 && (heading_hold.subtype == 3 || heading_hold.subtype == 4) &&
      (heading_reference == 0 || heading_reference == 1)) {
    DecodedParam& heading = heading_reference == 0 ? s.true_heading() : s.magnetic_heading();
    heading.address = heading_hold.address;
    std::memcpy(heading.text, heading_hold.text, sizeof heading.text);
    heading.value = heading_hold.value;
    heading.type_code = heading_hold.type_code;
    heading.present = heading_hold.present;
  }
  for (const PlainItem& item : kOperationalItems) {
    // A group and index that the store does not resolve gives null and is skipped.
    if (DecodedParam* p = s.record(item.group, item.index)) store_item(d, item.label, *p, m);
  }
  // NIC needs a position type code. Supplements still at kNotReceived are adjusted by nic_rc_text,
  // which marks the result with "*".
  if (position_tc_hold.present != 0) {
    const std::string_view rc = nic_rc_text(position_tc_hold.type_code, nic_supplement_a, nic_supplement_b, nic_supplement_c);
    const std::size_t at = rc.find("NIC=");
    if (at != std::string_view::npos && at + 4 < rc.size()) {
      // For "Rc=<25m; NIC=10*" the NIC text is "10" and its value is 10; the "*" mark is dropped
      // here.
      std::string_view nic = rc.substr(at + 4);
      nic = nic.substr(0, nic.find('*'));
      if (nic != "NA") {
        DecodedParam& param = s.nic();
        copy_bounded(param.text, sizeof param.text, nic);
        param.value = leading_int(nic);
        param.address = m.address;
        param.type_code = m.type_code;
        param.subtype = m.subtype;
        param.present = 1;
      }
    }
  }
}

void decode_messages(const CapturedMessage* messages, int32_t count, DecodedParamStore& s, DecodedParam& heading_hold,
                     bool airborne) {
  // The loop stops at the count, at the store's capacity or at the first empty ME field, whichever
  // comes first.
  for (int32_t i = 0; i < count && i < kCapturedMessageCount && messages[i].me_hex[0] != '\0'; ++i) {
    decode_text[0] = '\0';
    char me[sizeof messages[i].me_hex];
    // The driver receives a local copy rather than the stored field.
    std::memcpy(me, messages[i].me_hex, sizeof me);
    if (driver.Quorvin2_Parse_MS_MB_Field_GICB != nullptr) driver.Quorvin2_Parse_MS_MB_Field_GICB(5, me, decode_text);
    // Termination is forced at the buffer's end whatever the driver wrote.
    decode_text[kDecodeTextSize - 1] = '\0';
    const std::string_view d(decode_text);
    // The first 11 characters name the register, such as "Register=09"; a shorter text never
    // matches.
    const std::string_view reg = d.substr(0, 11);
    Message m{messages[i].address, -1, -1};
    // Only velocity (09) and operational status (65) messages read a subtype; all other messages
    // keep subtype -1.
    if (reg == "Register=09" || reg == "Register=65") {
      m.type_code = read_number(d, "Type Code=");
      m.subtype = read_number(d, "Subtype Code=");
    } else {
      m.type_code = read_number(d, "Type Code=");
    }
    // An airborne pass decodes register 05 as position and a surface pass decodes 06; the other
    // section's position register is ignored.
    if (reg == (airborne ? "Register=05" : "Register=06")) {
      decode_position(d, s, m, airborne);
    } else if (reg == "Register=08") {
      decode_identification(d, s, m);
    } else if (reg == "Register=09") {
      decode_velocity(d, s, heading_hold, m);
    } else if (reg == "Register=61") {
      decode_status(d, s, m);
    } else if (reg == "Register=65") {
      decode_operational(d, s, heading_hold, m);
    }
  }
}

// One row of the NIC and containment-radius lookup; rows for type codes up to 8 are matched on a
// and c, later ones on a and b.
struct NicRcRow {
  int type_code;
  int a, b, c;  // kNotReceived: not compared
  const char* radius;
  const char* nic;
};

constexpr NicRcRow kNicRcTable[] = {
    {5, 0, 99, 0, "Rc=<7.5m", "NIC=11"},
    {6, 0, 99, 0, "Rc=<25m", "NIC=10"},
    {7, 1, 99, 0, "Rc=<75m", "NIC=9"},
    {7, 0, 99, 0, "Rc=<0.1nmi(185.2m)", "NIC=8"},
    {8, 1, 99, 1, "Rc=<0.2nmi(370.4m)", "NIC=7"},
    {8, 1, 99, 0, "Rc=<0.3nmi(555.6m)", "NIC=6"},
    {8, 0, 99, 1, "Rc=<0.6nmi(1111.2m)", "NIC=6"},
    {8, 0, 99, 0, "Rc=>=0.6nmi(1111.2m) or unknown", "NIC=0"},
    {9, 0, 0, 99, "Rc=<7.5m", "NIC=11"},
    {10, 0, 0, 99, "Rc=<25m", "NIC=10"},
    {11, 1, 1, 99, "Rc=<75m", "NIC=9"},
    {11, 0, 0, 99, "Rc=<0.1nmi(185.2m)", "NIC=8"},
    {12, 0, 0, 99, "Rc=<0.2nmi(370.4m)", "NIC=7"},
    {13, 0, 1, 99, "Rc=<0.3nmi(555.6m)", "NIC=6"},
    {13, 0, 0, 99, "Rc=<0.5nmi(925m)", "NIC=6"},
    {13, 1, 1, 99, "Rc=<0.6nmi(1111.2m)", "NIC=6"},
    {14, 0, 0, 99, "Rc=<1nmi(1852m)", "NIC=5"},
    {15, 0, 0, 99, "Rc=<2nmi(3.704km)", "NIC=4"},
    {16, 1, 1, 99, "Rc=<4nmi(7.408km)", "NIC=3"},
    {16, 0, 0, 99, "Rc=<8nmi(14.816km)", "NIC=2"},
    {17, 0, 0, 99, "Rc=<20nmi(37.04km)", "NIC=1"},
    {18, 0, 0, 99, "Rc=>=20nmi(37.04km) or unknown", "NIC=0"},
    {20, 0, 0, 99, "Rc=<7.5m", "NIC=11"},
    {21, 0, 0, 99, "Rc=<25m", "NIC=10"},
    {22, 0, 0, 99, "Rc=>=25m or Unknown", "NIC=0"},
};

}  // namespace

const char* nic_rc_text(int tc, int a, int b, int c) {
  // A single static buffer that is overwritten by each call.
  static char result[100];
  result[0] = '\0';
  if (tc < 5 || tc > 22 || tc == 19) return result;
  bool mark = false;
  // The supplements are first forced onto a combination the table lists for the type code. mark
  // records forcing away from an unusable combination; for 5, 6 and the default group the forcing
  // sets no mark.
  switch (tc) {
    case 5:
    case 6:
      if (!(a == 0 && c == 0)) a = c = 0;
      break;
    case 7:
      if (a != 1 && c != 0) {
        a = c = 0;
        mark = true;
      }
      break;
    case 8:
      if (a == kNotReceived || c == kNotReceived) {
        a = c = 0;
        mark = true;
      }
      break;
    case 11:
    case 16:
      // Type code 11 with a = 1 and b = 0 becomes a = b = 0 with mark, which gives
      // "Rc=<0.1nmi(185.2m); NIC=8*".
      if (!((a == 1 && b == 1) || (a == 0 && b == 0))) {
        a = b = 0;
        mark = true;
      }
      break;
    case 13:
      if (!((a == 0 && b == 1) || (a == 0 && b == 0) || (a == 1 && b == 1))) {
        a = b = 1;
        mark = true;
      }
      break;
    default:  // 9, 10, 12, 14, 15, 17, 18, 20, 21, 22
      if (!(a == 0 && b == 0)) a = b = 0;
      break;
  }
  // Type codes up to 8 are matched on supplement C and later ones on supplement B; a is compared
  // in every case.
  const bool by_c = tc <= 8;
  const NicRcRow* hit = nullptr;
  for (const NicRcRow& row : kNicRcTable) {
    if (row.type_code == tc && row.a == a && (by_c ? row.c == c : row.b == b)) {
      hit = &row;
      break;
    }
  }
  if (hit != nullptr) {
    std::snprintf(result, sizeof result, "%s; %s%s", hit->radius, hit->nic, mark ? "*" : "");
  } else {
    std::snprintf(result, sizeof result, "Rc=Unknown; NIC=Unknown%s", mark ? "*" : "");
  }
  return result;
}

void decode_adsb_airborne() {
  decode_messages(airborne_messages, airborne_message_count, adsb_airborne_store, airborne_heading_hold, true);
}

void decode_adsb_surface() {
  decode_messages(surface_messages, surface_message_count, adsb_surface_store, surface_heading_hold, false);
}

void clear_adsb_stores() {
  // Zeroed entries have an empty me_hex, which also ends the scan in decode_messages.
  std::memset(airborne_messages, 0, sizeof airborne_messages);
  std::memset(surface_messages, 0, sizeof surface_messages);
  airborne_message_count = surface_message_count = captured_message_total = 0;
  adsb_airborne_store.clear();
  adsb_surface_store.clear();
  airborne_heading_hold = {};
  surface_heading_hold = {};
  position_tc_hold = {};
  // The supplements and heading reference return to kNotReceived, so no earlier file's values
  // reach the next NIC or heading.
  nic_supplement_a = nic_supplement_b = nic_supplement_c = heading_reference = kNotReceived;
}

}  // namespace varnel
