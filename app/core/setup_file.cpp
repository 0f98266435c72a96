/*
 * Turns the user-defined setup cells into .usr file text and reads them back, with kSetupKeys as
 * the one list linking each key to its table and row. Writing emits the eight table sections in
 * header order, each key as "name=value" with " Gnd" added in ground sections, followed by the
 * summary text. Reading walks the file through scan_key_file, keeping the current section as
 * state, and sends keys under record headers to store_record_key.
 */
#include "app/core/setup_file.h"

#include <cstring>
#include <string_view>

#include "app/core/data_file.h"
#include "app/core/key_file.h"

namespace varnel {

const SetupKey kSetupKeys[kSetupKeyCount] = {
    {kAddressTable, 1, "Address", false},
    {kAddressTable, 3, "Callsign", false},
    {kAddressTable, 4, "Ident", false},
    {kAddressTable, 5, "UAT In", true},
    {kAddressTable, 6, "1090ES In", true},
    {kAddressTable, 9, "ADS-B MOPS", true},
    {kAddressTable, 10, "UAT MOPS", true},
    {kPhysicalTable, 1, "Emitter Category", true},
    {kPhysicalTable, 2, "Length / Width", true},
    {kPhysicalTable, 3, "Antenna Longitudinal Offset", false},
    {kPhysicalTable, 4, "Antenna Lateral Offset", true},
    {kPositionTable, 1, "Air / Ground State", true},
    {kPositionTable, 4, "Vertical Rate", false},
    {kPositionTable, 5, "True Heading", false},
    {kPositionTable, 6, "Magnetic Heading", false},
    {kPositionTable, 9, "True Airspeed", false},
    {kPositionTable, 10, "Indicated Airspeed", false},
    {kPositionTable, 11, "East / West Velocity", false},
    {kPositionTable, 12, "North / South Velocity", false},
    {kQualityTable, 1, "NACV", true},
    {kQualityTable, 2, "NIC Baro", true},
    {kQualityTable, 3, "NIC", true},
    {kQualityTable, 4, "NACP", true},
    {kQualityTable, 5, "SDA", true},
    {kQualityTable, 6, "SIL Supplement", true},
    {kQualityTable, 7, "SIL", true},
    {kQualityTable, 8, "GVA", true},
};

namespace {

// Sections of the file: the eight table sections (2 x table + state), then those whose
// keys are the records' (varnel.cfg section numbers).
constexpr const char* kTableHeaders[8] = {"[ADDRESS AIR]",  "[ADDRESS GND]",  "[PHYSICAL AIR]", "[PHYSICAL GND]",
                                          "[POSITION AIR]", "[POSITION GND]", "[QUALITY AIR]",  "[QUALITY GND]"};
constexpr int kRecordSectionBase = 100;  // current section for a record section s: base + s

// State 0 gives the bare key and any other state adds " Gnd": "Address" or "Address Gnd".
std::string key_text(int key, int state) { return std::string(kSetupKeys[key].key) + (state ? " Gnd" : ""); }

void store_cell(UserDefinedCells& cells, int state, int key, std::string_view value) {
  // For keys marked blank_when_empty an empty value is stored as one space; values are cut to
  // kSetupCellSize-1 bytes and the cell is marked present.
  if (value.empty() && kSetupKeys[key].blank_when_empty) value = " ";
  char* dst = cells.cell[state][key];
  const std::size_t n = value.size() < kSetupCellSize - 1 ? value.size() : kSetupCellSize - 1;
  std::memcpy(dst, value.data(), n);
  dst[n] = '\0';
  cells.present[state][key] = true;
}

}  // namespace

std::string user_defined_file_text(const UserDefinedCells& cells, const std::string& date) {
  std::string out;
  out.reserve(8192);
  add_banner(out,
             {"Varnel User-defined File", "user-defined.usr",
              {"This file contains user-defined parameters used for analysis."}, false},
             date);

  for (int section = 0; section < 8; ++section) {
    // Section 5, for example, is table 2 with state 1: the position table's ground keys under
    // "[POSITION GND]".
    const int table = section / 2;
    const int state = section % 2;
    add_line(out, kTableHeaders[section]);
    for (int k = 0; k < kSetupKeyCount; ++k) {
      if (kSetupKeys[k].table != table) continue;
      // strnlen stops at kSetupCellSize, so a cell without a terminator is still written at most
      // that long.
      add_line(out, key_text(k, state) + "=" + std::string(cells.cell[state][k], strnlen(cells.cell[state][k], kSetupCellSize)));
    }
    add_line(out, "");
  }
  out += setup_summary_text();
  add_end_block(out, "End of User-defined Data");
  return out;
}

int32_t read_user_defined_values(const char* path, UserDefinedCells& cells) {
  // Keys before any header are taken as airborne address keys, in section 0.
  int section = 0;
  return scan_key_file(path, KeySplit::FirstEquals, false, [&](const KeyFileLine& l) {
    if (!l.header.empty()) {
      bool found = false;
      for (int s = 0; s < 8 && !found; ++s) {
        if (l.header == kTableHeaders[s]) {
          section = s;
          found = true;
        }
      }
      // A header that is neither a table header nor a record header leaves the section as it was,
      // so the keys under it go to the previous section.
      const int record = found ? -1 : record_section_of_header(l.header, true);
      if (record >= 0) section = kRecordSectionBase + record;
    }
    if (l.key.empty()) return;
    if (section >= kRecordSectionBase) {
      store_record_key(section - kRecordSectionBase, l.key, l.value, true);
      return;
    }
    const int table = section / 2;
    const int state = section % 2;
    // Only the first key of the current table whose name matches is stored; unknown keys are
    // ignored.
    for (int k = 0; k < kSetupKeyCount; ++k) {
      if (kSetupKeys[k].table == table && l.key == key_text(k, state)) {
        store_cell(cells, state, k, l.value);
        break;
      }
    }
  });
}

}  // namespace varnel
