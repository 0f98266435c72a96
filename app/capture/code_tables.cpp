/*
 * Turns field codes into display texts by indexing fixed text tables, and turns ring texts back
 * into codes by searching the same tables. format_from checks the code against its table's size
 * before going through write, which sets both the text and the present flag. parse_from compares a
 * text with the first count entries of a table and returns the first match. The parse limits keep
 * reserved or undefined entries from ever being returned as a code.
 */
#include "app/capture/code_tables.h"

#include <cstring>
#include <iterator>

namespace varnel {

namespace {

// Indexed directly by the NACp code, 0 to 15; codes 12 to 15 read "Reserved".
constexpr const char* kNacpTexts[] = {
    "EPU>=18.52km(10nmi)",       "EPU<18.52km(10nmi) RNP-10", "EPU<7.408km(4nmi) RNP-4",  "EPU<3.704km(2nmi) RNP-2",
    "EPU<1852m(1nmi) RNP-1",     "EPU<926m(0.5nmi) RNP-0.5",  "EPU<555.6m(0.3nmi) RNP-0.3", "EPU<185.2m(0.1nmi) RNP-0.1",
    "EPU<92.6m(0.05nmi)",        "EPU<30m",                   "EPU<10m",                  "EPU<3m",
    "Reserved",                  "Reserved",                  "Reserved",                 "Reserved"};
constexpr int kNacpParsed = 12;  // the reserved codes are not offered to the operator

// UAT MOPS version codes 0 to 7; only codes 1 and 2 name a version, and the rest read "Reserved".
constexpr const char* kUatMopsTexts[] = {"Reserved", "DO-282A",  "DO-282B",  "Reserved",
                                    "Reserved", "Reserved", "Reserved", "Reserved"};
constexpr const char* kCapabilityTexts[] = {"Not Capable", "Capable"};
// Twenty-two entries for codes 0 to 21; format_emitter_category writes "Reserved" for a negative
// code or any code past 21.
constexpr const char* kEmitterTexts[] = {"No Info",
                                    "Light [<15500 lbs]",
                                    "Small [15500 to 75000 lbs]",
                                    "Large [75000 to 300000 lbs]",
                                    "High Vortex Large",
                                    "Heavy [>300000 lbs]",
                                    "High Performance [>5g accel and >400kts]",
                                    "Rotorcraft",
                                    "Reserved",
                                    "Glider/Sailplane",
                                    "Lighter-than-Air",
                                    "Parachutist/Skydiver",
                                    "Ultralight/Hangglider/Paraglider",
                                    "Reserved",
                                    "Unmanned Aerial Vehicle",
                                    "Space/Trans-atmospheric Vehicle",
                                    "Reserved",
                                    "Surface Emergency Vehicle",
                                    "Surface Service Vehicle",
                                    "Point Obstacle",
                                    "Cluster Obstacle",
                                    "Line Obstacle"};
constexpr const char* kNicBaroTexts[] = {"Not Cross-checked", "Cross-checked"};
constexpr const char* kNacvTexts[] = {"unknown or >=10m/s", "<10m/s",    "<3m/s",     "<1m/s",
                                 "<0.3m/s",            "Undefined", "Undefined", "Undefined"};
// parse_nacv_text searches only codes 0 to 4, so the three "Undefined" texts never parse back to a
// code.
constexpr int kNacvParsed = 5;
constexpr const char* kSdaTexts[] = {">1e-3/flight hr or Unknown[N/A]", "<=1e-3/flight hr[D]", "<=1e-5/flight hr[C]",
                                "<=1e-7/flight hr[B]"};
constexpr const char* kSilSupplementTexts[] = {"Per Hour", "Per Sample"};
// The SIL texts of the ring; the formatted text adds the supplement's ending.
constexpr const char* kSilTexts[] = {"Unknown or >1e-3", "<=1e-3", "<=1e-5", "<=1e-7"};
// Indexed by the SIL supplement: 0 gives "/hr" and 1 gives "/sample".
constexpr const char* kSilEndingTexts[] = {"/hr", "/sample"};
constexpr const char* kGvaTexts[] = {"Unknown or >150m", "<=150m", "<=45m", "Reserved"};
constexpr const char* kOperationalTexts[] = {"Not Operational", "Operational"};
constexpr const char* kActiveTexts[] = {"Inactive", "Active"};
constexpr const char* kEmergencyTexts[] = {"None",
                                      "General",
                                      "Lifeguard/Medical",
                                      "Minimum Fuel",
                                      "No Communications",
                                      "Unlawful Interference",
                                      "Downed Aircraft",
                                      "Reserved"};

// Every format routine ends here, so a written text always comes with present set to 1.
void write(DecodedParam* param, const char* text) {
  set_param_text(*param, text);
  param->present = 1;
}

// The table's text for the record's code; false (record untouched) outside the table.
template <std::size_t N>
bool format_from(DecodedParam* param, const char* const (&table)[N]) {
  // A null record is refused here too, so the wrappers need no check of their own except where
  // they fall back to a fixed text.
  if (param == nullptr || param->value < 0 || static_cast<std::size_t>(param->value) >= N) return false;
  write(param, table[param->value]);
  return true;
}

// Returns the first index in table[0..count) whose text equals text exactly. In a table with
// repeated texts, only the lowest such code can be returned. A null or unmatched text gives -1.
template <std::size_t N>
int parse_from(const char* text, const char* const (&table)[N], int count = static_cast<int>(N)) {
  if (text == nullptr) return -1;
  for (int code = 0; code < count; ++code) {
    if (std::strcmp(text, table[code]) == 0) return code;
  }
  return -1;
}

}  // namespace

void format_nacp_epu(DecodedParam* param) { format_from(param, kNacpTexts); }
void format_uat_mops_version(DecodedParam* param) {
  // Codes 0 to 7 come from the table, with 0 and 3 to 7 as "Reserved"; only a code outside 0 to 7
  // gets "- - - -". The null check keeps write from being reached with a null record.
  if (param != nullptr && !format_from(param, kUatMopsTexts)) write(param, "- - - -");
}
// Both capability fields share the two-entry table: 0 is "Not Capable" and 1 is "Capable".
void format_uat_in_capability(DecodedParam* param) { format_from(param, kCapabilityTexts); }
void format_1090es_in_capability(DecodedParam* param) { format_from(param, kCapabilityTexts); }
void format_emitter_category(DecodedParam* param) {
  if (param != nullptr && !format_from(param, kEmitterTexts)) write(param, "Reserved");
}
void format_nic_baro(DecodedParam* param) { format_from(param, kNicBaroTexts); }
void format_nacv(DecodedParam* param) { format_from(param, kNacvTexts); }
void format_sda(DecodedParam* param) { format_from(param, kSdaTexts); }
void format_sil_supplement(DecodedParam* param) { format_from(param, kSilSupplementTexts); }
// The SIL and its supplement are read from the same group, so SIL 2 with supplement 1 writes
// "<=1e-5/sample" into the SIL record. Either code out of range leaves the record untouched.
void format_sil(DecodedParam* quality_group) {
  if (quality_group == nullptr) return;
  DecodedParam& sil = quality_group[kSil];
  const int32_t supplement = quality_group[kSilSupplement].value;
  if (sil.value < 0 || sil.value > 3 || supplement < 0 || supplement > 1) return;
  // Fifty bytes hold the longest pair: 16 plus 7 characters and the terminator.
  char text[50];
  std::strcpy(text, kSilTexts[sil.value]);
  std::strcat(text, kSilEndingTexts[supplement]);
  write(&sil, text);
}
void format_gva(DecodedParam* param) { format_from(param, kGvaTexts); }
void format_operational(DecodedParam* param) { format_from(param, kOperationalTexts); }
void format_active(DecodedParam* param) { format_from(param, kActiveTexts); }
void format_emergency_status(DecodedParam* param) { format_from(param, kEmergencyTexts); }

// Only NACv and NACp limit the search; SDA and SIL search their whole four-entry tables.
int parse_nacv_text(const char* text) { return parse_from(text, kNacvTexts, kNacvParsed); }
int parse_nacp_text(const char* text) { return parse_from(text, kNacpTexts, kNacpParsed); }
int parse_sda_text(const char* text) { return parse_from(text, kSdaTexts); }
int parse_sil_text(const char* text) { return parse_from(text, kSilTexts); }

}  // namespace varnel
