// User-defined setup files (.usr in user_defined): the expected values of both aircraft
// states (column 2 of the eight data tables), with the aircraft summary, instrument
// identities and reference position.
#pragma once

#include <cstdint>
#include <string>

namespace varnel {

// The four data-table kinds, each with an airborne and a ground panel.
enum SetupTable : int { kAddressTable = 0, kPhysicalTable = 1, kPositionTable = 2, kQualityTable = 3 };
inline constexpr int kSetupKeyCount = 27;
inline constexpr int kSetupCellSize = 50;  // a cell holds at most 49 characters

struct SetupKey {
  SetupTable table;
  int row;               // row of the table, from 1
  const char* key;       // airborne key; the ground key adds " Gnd"
  bool blank_when_empty; // an empty value is stored as a single blank (selection lists)
};
extern const SetupKey kSetupKeys[kSetupKeyCount];

// The stored cells, [0] airborne and [1] ground, in key order.
struct UserDefinedCells {
  char cell[2][kSetupKeyCount][kSetupCellSize];
  bool present[2][kSetupKeyCount];  // set by the reader for the keys the file held
};

// The whole file text, lines ended by CR LF; date is the writing date as MM-DD-YYYY.
std::string user_defined_file_text(const UserDefinedCells& cells, const std::string& date);

// Reads a setup file: table keys into cells (present marks them), summary, instrument
// and position keys into the records. Returns 0, or -1 missing, -2 no file information,
// -3 cannot be opened (nothing changed then).
int32_t read_user_defined_values(const char* path, UserDefinedCells& cells);

}  // namespace varnel
