/*
 * Writes and reads the user-defined file, which has a framed comment header, eight table sections
 * of key=value lines, and then the summary sections. kSetupKeys drives both directions: the writer
 * emits each key of a table under its air and ground headers, and the reader matches keys back to
 * a cell by table and state. Cells are indexed by state (0 air, 1 ground) and by the key's
 * position in kSetupKeys. Headers that are not table headers go to record_section_of_header, and
 * the keys under them go to store_record_key.
 */
#include "app/shell/setup_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/shell/config_file.h"
#include "app/shell/data_file.h"
#include "app/shell/helpers.h"
#include "platform/sys/textfile.h"

namespace varnel {

// Each entry gives the key's table, a number, the key text, and whether an empty value is stored
// as a single space. The array position is the cell column, so reordering entries moves values
// between columns.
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
// Record sections share the section variable, offset past the table sections 0 to 7; for example,
// record section 3 is held as 103.
constexpr int kRecordSectionBase = 100;  // current section for a record section s: base + s

// Star lines are this width plus seven; framed lines add four characters before and three after.
// Both come to 78 characters, so the frame lines up.
constexpr std::size_t kFrameInner = 71;

std::string star_line() { return ";" + std::string(kFrameInner + 6, '*'); }

std::string framed(std::string_view text) {
  std::string inner = "  " + std::string(text);
  // Short text is padded so the closing stars line up. Longer text is not cut, so its line runs
  // past the frame.
  if (inner.size() < kFrameInner) inner.resize(kFrameInner, ' ');
  return ";***" + inner + "***";
}

void add_line(std::string& out, std::string_view line) {
  out += line;
  out += sys::kLineEnd;
}

// Ground keys carry a trailing " Gnd", so key 0 in state 1 is "Address Gnd". The reader matches on
// this same text.
std::string key_text(int key, int state) { return std::string(kSetupKeys[key].key) + (state ? " Gnd" : ""); }

void store_cell(UserDefinedCells& cells, int state, int key, std::string_view value) {
  // For keys flagged blank_when_empty, an empty value is stored as " ", so the written line reads
  // "key= ".
  if (value.empty() && kSetupKeys[key].blank_when_empty) value = " ";
  char* dst = cells.cell[state][key];
  // Values longer than kSetupCellSize - 1 are cut, and the cell is NUL-terminated either way.
  const std::size_t n = value.size() < kSetupCellSize - 1 ? value.size() : kSetupCellSize - 1;
  std::memcpy(dst, value.data(), n);
  dst[n] = '\0';
  cells.present[state][key] = true;
}

}  // namespace

std::string user_defined_file_text(const UserDefinedCells& cells, const std::string& date) {
  std::string out;
  out.reserve(8192);
  add_line(out, star_line());
  for (const char* text : {"", "Varnel User-defined File", "", "File Name:  user-defined.usr"}) add_line(out, framed(text));
  add_line(out, framed(std::string("Version:  ") + kAppVersion));
  add_line(out, framed("Date:  " + date));
  for (const char* text : {"", "FILE DESCRIPTION:", "This file contains user-defined parameters used for analysis.", "",
                           "WARNING: THIS FILE IS CRITICAL TO PROPER OPERATION.",
                           "ALWAYS USE CAUTION WHEN EDITING THIS FILE.", ""})
    add_line(out, framed(text));
  add_line(out, star_line());
  add_line(out, framed("Configuration Data"));
  add_line(out, star_line());
  add_line(out, "");

  // Sections alternate air and ground within each table. Section 5, for example, is table 2, state
  // 1, under the header "[POSITION GND]".
  for (int section = 0; section < 8; ++section) {
    const int table = section / 2;
    const int state = section % 2;
    add_line(out, kTableHeaders[section]);
    for (int k = 0; k < kSetupKeyCount; ++k) {
      if (kSetupKeys[k].table != table) continue;
      add_line(out, key_text(k, state) + "=" + std::string(cells.cell[state][k], strnlen(cells.cell[state][k], kSetupCellSize)));
    }
    add_line(out, "");
  }
  out += setup_summary_text();
  add_line(out, star_line());
  add_line(out, framed("End of User-defined Data"));
  add_line(out, star_line());
  return out;
}

// Returns -1 when the file is absent, -2 when stat fails otherwise, -3 when it cannot be opened,
// and 0 after reading. Lines that match nothing are skipped, so a partial file fills only the
// cells it names.
int32_t read_user_defined_values(const char* path, UserDefinedCells& cells) {
  struct stat st{};
  if (::stat(path, &st) != 0) return errno == ENOENT ? -1 : -2;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -3;

  // Key lines before any header count as the first table section, [ADDRESS AIR].
  int section = 0;
  char buf[kConfigLineMax + 1];
  long got;
  while ((got = sys::read_line(f, buf, kConfigLineMax)) >= 0) {
    const std::string_view line = trim(std::string_view(buf, static_cast<std::size_t>(got)));
    const std::size_t eq = line.find('=');
    const std::size_t open = line.rfind('[');
    const std::size_t close = line.rfind(']');
    // A header is a line starting with '[', compared up to its last ']'. An unrecognised header
    // keeps the current section, so its keys land in the previous one.
    if (open == 0 && close != std::string_view::npos && close >= 1) {
      const std::string_view header = line.substr(0, close + 1);
      bool found = false;
      for (int s = 0; s < 8 && !found; ++s) {
        if (header == kTableHeaders[s]) {
          section = s;
          found = true;
        }
      }
      const int record = found ? -1 : record_section_of_header(header, true);
      if (record >= 0) section = kRecordSectionBase + record;
    }
    // Lines without '=' (headers, blanks) and lines with an empty key are skipped.
    if (eq == std::string_view::npos || eq < 1) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = trim(line.substr(eq + 1));
    if (section >= kRecordSectionBase) {
      store_record_key(section - kRecordSectionBase, key, value, true);
      continue;
    }
    const int table = section / 2;
    const int state = section % 2;
    for (int k = 0; k < kSetupKeyCount; ++k) {
      // In ground sections key_text adds " Gnd", so an air key under a GND header matches nothing.
      // Only the first match is stored.
      if (kSetupKeys[k].table == table && key == key_text(k, state)) {
        store_cell(cells, state, k, value);
        break;
      }
    }
  }
  std::fclose(f);
  return 0;
}

}  // namespace varnel
