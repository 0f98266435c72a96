// The module state the utilities and the database part share (one instance).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quorvin::testsys::utility {

struct State {
  long failure_count = 0;
  long test_count = 0;
  long previous_failures = 0;
  long previous_tests = 0;
  long module_status = 0;
  long alert_count = 0;
  std::string diagnostic;
  std::vector<std::array<char, 181>> report;
  double remaining_wait = 0.0;
  long button_state = 0;
  std::string panel_base;
  std::string panel_sub;
  char entry_text[52] = {};
  float tua_ident_kohm = 0.0f;
  std::string required_mods;
  long installed_mods[11] = {};
  char mod_ids[99][4] = {};
  // Set by every conditions load (database part); read by ModuleStatus.
  long first_condition_flag = 0;
};

State& state();

// The utility panel file's path: the bare name, or base + sub + "\" + name.
std::string panel_file_path();
// Loads a panel of the utility panel file; on failure shows the popup the caller names
// (title and first line) with the toolkit's code and text and returns the negative code.
int load_utility_panel(int panel, const char* error_title, const char* error_first_line);

}  // namespace quorvin::testsys::utility
