/*
 * Reads a static 1090ES capture file line by line into the two message stores and the ADS-B
 * parameter stores, then decodes and shows them. read_adsb_file tracks the current section from
 * the bracketed header lines and passes each PASS, UF4 or ANT line to parse_adsb_line. That
 * function sends UF4 lines to the UF4 altitude record, ANT lines to both stores' antenna record
 * and every other line to parse_register_reply. A register reply stores at most one ME field with
 * its address; when that field is the section's position register, the test set's position is read
 * from fixed columns of the line. load_adsb_data reports a failure when no message was stored, and
 * otherwise decodes airborne then surface before showing the column.
 */
#include "app/capture/adsb_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/capture/capture_fields.h"
#include "app/capture/capture_file.h"
#include "app/capture/capture_text.h"
#include "app/capture/data_tables.h"
#include "app/core/aircraft_summary.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/hooks.h"
#include "app/core/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

// Fixed-capacity stores filled in file order by parse_register_reply; the matching count gives how
// many entries are in use.
CapturedMessage airborne_messages[kCapturedMessageCount];
CapturedMessage surface_messages[kCapturedMessageCount];
int32_t airborne_message_count;
int32_t surface_message_count;
// Sum of the two counts, recomputed after every parsed line; read_adsb_file judges the file by it.
int32_t captured_message_total;

namespace {

// 14 upper-case hexadecimal digits, not all zero.
bool is_me_field(std::string_view text) {
  // Exactly 14 characters are required; a lower-case hex digit or any other character refuses the
  // field.
  if (text.size() != 14) return false;
  bool nonzero = false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    if (c != '0') nonzero = true;
  }
  return nonzero;
}

// The field trimmed and stripped of double quotes at both ends, when it is an ME field.
bool me_field_of(std::string_view field, char (&me)[16]) {
  const std::string_view t = trim(field);
  if (t.size() > 40) return false;  // cannot be 14 digits within quotes
  char buf[48];
  copy_bounded(buf, sizeof buf, t);
  strip_char(buf, '"');
  if (!is_me_field(buf)) return false;
  // is_me_field has confirmed that buf holds exactly 14 characters, so 15 bytes copy them with
  // their terminator.
  std::memcpy(me, buf, 15);
  return true;
}

// Degrees, minutes and seconds x 100 with the hemisphere letter into the record; a text
// that does not read as a position of at most 180 degrees leaves the record absent.
void store_reported_position(DecodedParam& param, std::string_view status, std::string_view degrees,
                             std::string_view minutes, std::string_view centiseconds, char hemisphere) {
  // Centiseconds of 1234 give n = 1234 and print as 12.34, so degrees 40, minutes 26 and
  // hemisphere N become "40 26 12.34 N". Degrees and minutes are each cut to 60 characters so the
  // text fits its 160 bytes.
  const int32_t n = leading_int(trim(centiseconds));
  char text[160];
  const int len = std::snprintf(text, sizeof text, "%.*s %.*s %02d.%02d", static_cast<int>(std::min<std::size_t>(degrees.size(), 60)),
                                degrees.data(), static_cast<int>(std::min<std::size_t>(minutes.size(), 60)), minutes.data(),
                                n / 100, n % 100);
  // The letter is appended only when one was recognised and room remains; otherwise the text
  // carries no hemisphere.
  if (hemisphere != 0 && len > 0 && static_cast<std::size_t>(len) + 2 < sizeof text) {
    text[len] = ' ';
    text[len + 1] = hemisphere;
    text[len + 2] = '\0';
  }
  std::memset(param.text, 0, sizeof param.text);
  set_param_text(param, text);
  // The position is judged from the text as stored in the record, not from the local buffer.
  const double deg = parse_lat_lon(param.text);
  if (deg == kBadPosition || !(std::fabs(deg) <= 180.0)) {
    param.value = 0;
    param.present = 0;
    return;
  }
  // Kept as millionths of a degree, so 40.5 becomes 40500000. present becomes 1 only when the
  // status field reads PASS; otherwise it is left as it was.
  param.value = static_cast<int32_t>(deg * 1e6);
  if (trim(status) == "PASS") param.present = 1;
}

// Maps the trimmed word to p or n; any other word gives 0, which store_reported_position takes as
// no letter.
char hemisphere_letter(std::string_view word, const char* positive, char p, const char* negative, char n) {
  const std::string_view w = trim(word);
  if (w == positive) return p;
  if (w == negative) return n;
  return 0;
}

void parse_uf4_line(const CaptureFields& f) {
  DecodedParam& uf4 = adsb_airborne_store.uf4_altitude();
  const std::string_view altitude = trim(f[15]);
  // A line with no comma, a status other than PASS in field 14 or an empty field 15 marks the
  // altitude absent instead of keeping an earlier value.
  if (f.commas == 0 || trim(f[14]) != "PASS" || altitude.empty()) {
    uf4.present = 0;
    return;
  }
  copy_bounded(uf4.text, sizeof uf4.text, altitude);
  // value is the number at the start of the text, so "2500ft" gives 2500; it is 0 when the text
  // starts with no digits.
  uf4.value = leading_int(altitude);
  uf4.present = 1;
}

// A passed register reply: its address and first ME field into the section's store, and
// the test set's position from the first position reply of the section that carries one.
void parse_register_reply(std::string_view line, int section) {
  FieldCursor cursor(line);
  std::string_view field;
  bool comma = false;
  int index = 0;
  int32_t address = 0;
  // Fields 0 to 6 are consumed, and only field 6, the address, is kept.
  while (index <= 6 && cursor.next(field, comma)) {
    if (index == 6) address = leading_int(trim(field));
    ++index;
  }
  if (index <= 6 || !comma) return;  // no comma after field 6

  // Section 0 gives no store, so replies before any section header are read but never kept.
  CapturedMessage* store = section == 1 ? airborne_messages : section == 2 ? surface_messages : nullptr;
  int32_t* count = section == 1 ? &airborne_message_count : section == 2 ? &surface_message_count : nullptr;
  bool stored = false;
  char me[16];
  // The first field after field 6 that is an ME field is the one stored. A full store or section 0
  // stops the scan, so one line adds at most one message.
  while (cursor.next(field, comma)) {
    // Cleared for each field so that a skipped field or an unbound driver leaves no earlier
    // decoded text for the register test below.
    decode_text[0] = '\0';
    if (!me_field_of(field, me)) continue;
    if (store == nullptr || *count >= kCapturedMessageCount) break;
    CapturedMessage& m = store[*count];
    m.address = address;
    std::memcpy(m.me_hex, me, sizeof m.me_hex);
    if (driver.Quorvin2_Parse_MS_MB_Field_GICB != nullptr)
      driver.Quorvin2_Parse_MS_MB_Field_GICB(5, m.me_hex, decode_text);
    ++*count;
    stored = true;
    break;
  }
  if (!stored) return;

  DecodedParamStore& params = section == 1 ? adsb_airborne_store : adsb_surface_store;
  const char* position_register = section == 1 ? "Register=05" : "Register=06";
  // The position is read only when the stored field decoded as the section's position register,
  // and only until a latitude is present, so the first such reply fixes it. The longitude is
  // rewritten together with the latitude.
  if (std::strstr(decode_text, position_register) == nullptr || params.reported_latitude().present != 0) return;
  CaptureFields f;
  split_capture_fields(line, f);
  // The line is split again to reach fixed columns: 9 to 13 for latitude (status, degrees,
  // minutes, centiseconds, hemisphere word) and 14 to 18 for longitude.
  store_reported_position(params.reported_latitude(), f[9], f[10], f[11], f[12],
                          hemisphere_letter(f[13], "NORT", 'N', "SOUT", 'S'));
  store_reported_position(params.reported_longitude(), f[14], f[15], f[16], f[17],
                          hemisphere_letter(f[18], "EAST", 'E', "WEST", 'W'));
}

}  // namespace

void parse_adsb_line(std::string_view line, int section) {
  if (starts_with(line, "UF4")) {
    CaptureFields f;
    split_capture_fields(line, f);
    parse_uf4_line(f);
  } else if (starts_with(line, "ANT")) {
    take_antenna_line(line, adsb_airborne_store, adsb_surface_store);
  } else {
    parse_register_reply(line, section);
  }
  captured_message_total = airborne_message_count + surface_message_count;
}

const char* read_adsb_file(const char* path) {
  int section = 0;
  // section carries across lines: it is 0 until the first header and then follows the last header
  // seen.
  const bool opened = read_capture_lines(path, [&section](std::string_view line) {
    if (starts_with(line, "[AIRBORNE]")) {
      section = 1;
    } else if (starts_with(line, "[GROUND]") || starts_with(line, "[SURFACE]")) {
      section = 2;
    } else if (starts_with(line, "PASS") || starts_with(line, "UF4") || starts_with(line, "ANT")) {
      parse_adsb_line(line, section);
    }
    return true;
  });
  if (!opened) return kReadUnopened;
  // A stored message in either section makes the read a pass; UF4 and ANT lines alone do not.
  return captured_message_total != 0 ? kReadPass : kReadFail;
}

void load_adsb_data() {
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  // The comparison is against kReadPass, so both kReadFail and kReadUnopened lead here.
  if (std::strcmp(read_adsb_file(adsb_file_path), kReadPass) != 0) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  No valid ADS-B data found!!!");
    // The column still shows what the stores now hold, never an earlier file's values.
    show_adsb_data();
    return;
  }
  // Airborne is decoded first because the shared holds and NIC supplements it sets carry into the
  // surface decoding.
  decode_adsb_airborne();
  decode_adsb_surface();
  show_adsb_data();
}

void open_adsb_file(int, int, void*, int) {
  // rerun_static_analysis runs whenever a file was taken, whether or not the trailer led to a
  // summary.
  if (!take_capture_file("*.ads", adsb_file_path, ADSB_ADSBFILE)) return;
  if (read_data_file_trailer(adsb_file_path) > 0) show_static_summary();
  rerun_static_analysis();
}

}  // namespace varnel
