/*
 * Runs the File-menu commands that store, copy and set up the record files, each reaching the disk
 * through rewrite_with_outcome or copy_data_file and reporting failures through
 * report_write_outcome's popups. Paths come from choose_file, whose empty result means the
 * operator cancelled. The loaded ADS-B and UAT paths are shared globals: store_data_file may
 * replace them and the save commands read them. The user-defined setup commands move column 2 of
 * the key rows between the air and ground data tables and a .usr file, and a load is followed by a
 * fresh summary and a rerun of the static analysis.
 */
#include "app/core/record_commands.h"

#include <cstring>

#include "app/core/aircraft_summary.h"
#include "app/core/busy_lock.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/hooks.h"
#include "app/core/panels.h"
#include "app/core/record_write.h"
#include "app/core/setup_file.h"
#include "app/core/shell_ui.h"
#include "app/core/varnel.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Stores a chosen path as a loaded file and shows its name; false when it does not fit.
bool set_loaded_path(char (&path)[kPathSize], std::string_view chosen, int panel, int control) {
  // A path of kPathSize characters or more is refused before anything changes, so the stored path
  // and the shown name stay as they were.
  if (chosen.size() >= kPathSize) return false;
  copy_text(path, chosen);
  ui::set_value(panel, control, std::string(file_name_part(chosen)));
  return true;
}

// Only a failed write gets a popup here; every other copy result passes without one.
void report_copy(CopyResult result, const sys::FileResult& why) {
  if (result == CopyResult::WriteFailed) report_write_outcome(WriteOutcome::WriteFailed, "File", false, why);
}

// The eight data tables of the setup file: [state][table kind].
int setup_table_panel(int state, int table) {
  // Pointers to the handle fields are kept, so the handles are read at call time; state 0 picks
  // the airborne tables and any other state the ground ones, and table must be 0 to 3.
  const int32_t* const air[4] = {&panels.ADDRESS, &panels.PHYSICAL, &panels.POSITION, &panels.QUALITY};
  const int32_t* const gnd[4] = {&panels.ADDR_GND, &panels.PHYS_GND, &panels.POS_GND, &panels.QUAL_GND};
  return state ? *gnd[table] : *air[table];
}

}  // namespace

std::string choose_file(ui::FileSelectMode mode, const std::string& folder, const std::string& pattern,
                        const std::string& types, const std::string& title, bool restrict_extension) {
  ui::FileSelect request;
  request.start_folder = folder;
  request.default_pattern = pattern;
  request.type_list = types;
  request.title = title;
  request.mode = mode;
  request.restrict_extension = restrict_extension;
  request.allow_cancel = true;
  request.allow_make_folder = false;
  std::string path;
  // A result of zero or below, whether cancel or failure, gives an empty path, which callers take
  // as cancelled.
  if (ui::file_select_popup(request, path) <= 0) path.clear();
  return path;
}

void set_diagnostic_line(std::string_view text) {
  if (app_settings.app_mode == 1)
    ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, text);
  else
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, text);
}

// ---- Data files -------------------------------------------------------------------------

std::string store_data_file(std::string_view text, const char* name, int prompt) {
  const std::string folder = app_folder();
  if (folder.empty() || folder.front() != '/') return "ERROR:  Working directory path not found";
  const std::string_view file = name ? name : "";
  if (file.find('.') == std::string_view::npos) return "ERROR:  File extension not found.";

  std::string path(file);
  if (prompt == 1) {
    path = choose_file(ui::FileSelectMode::Save, static_log_folder(), path, "*.*", "File Select", false);
    if (path.empty()) return {};
  }
  // Without a prompt the name itself must hold a folder: "adsb.ads" alone gives "File not found",
  // while "/logs/adsb.ads" goes on to the write.
  if (path.find('/') == std::string::npos) return "ERROR:  File not found.";

  sys::FileResult why;
  const WriteOutcome outcome = rewrite_with_outcome(path, data_file_content(text, TrailerKind::Static), &why);
  if (outcome != WriteOutcome::Done) return report_write_outcome(outcome, "File", false, why);

  // The loaded path changes only after a successful write, and its kind is judged by the proposed
  // name, not the chosen one: proposing "adsb.ads" and saving as "x.uat" still replaces the ADS-B
  // path.
  if (prompt == 1) {
    if (contains_nocase(file, "uat.uat"))
      set_loaded_path(uat_file_path, path, panels.ADSB, ADSB_UATFILE);
    else if (contains_nocase(file, "adsb.ads"))
      set_loaded_path(adsb_file_path, path, panels.ADSB, ADSB_ADSBFILE);
  }
  return "PASS";
}

void static_save(int, int menu_item, void*, int) {
  const bool adsb = menu_item == MENUBAR_FILE_OPEN_SAVE;
  if (!adsb && menu_item != MENUBAR_FILE_UAT_SAVE) return;
  const std::string source = adsb ? adsb_file_path : uat_file_path;
  if (source == kNoFile) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG,
                  adsb ? "Diagnostic Message:  There is no ADS-B data to save."
                       : "Diagnostic Message:  There is no UAT data to save.");
    return;
  }
  const std::string pattern = adsb ? "*.ads" : "*.uat";
  const std::string target =
      choose_file(ui::FileSelectMode::Save, std::string(folder_part(source)), pattern, pattern, "File Select", true);
  if (target.empty()) return;

  // Busy is set and pending events are handled before the copy so the busy state shows during it;
  // it is cleared before any error popup.
  set_ui_busy(1);
  process_pending_events();
  read_aircraft_summary();
  sys::FileResult why;
  const CopyResult result = copy_data_file(source, target, TrailerKind::Static, false, &why);
  set_ui_busy(0);
  report_copy(result, why);
}

void dynamic_save(int menu_bar, int menu_item, void*, int) {
  const std::string source = adsb_file_path;
  // A source without a '/' counts as no loaded file; the message is shown only when the summary's
  // military field is 0.
  if (source.find('/') == std::string::npos) {
    if (aircraft_summary.military == 0)
      ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "Diagnostic Message:  There is no report to save.");
    return;
  }
  // With -1 for both, the copy goes onto the source itself and no dialog is shown.
  const bool own_trailer = menu_bar == -1 && menu_item == -1;
  std::string target = source;
  if (!own_trailer) {
    target = choose_file(ui::FileSelectMode::Save, std::string(folder_part(source)), "*.rep", "*.rep", "File Select",
                         true);
    if (target.empty()) return;
  }

  set_dynamic_ui_busy(1);
  process_pending_events();
  read_aircraft_summary();
  sys::FileResult why;
  const CopyResult result = copy_data_file(source, target, TrailerKind::Dynamic, own_trailer, &why);
  set_dynamic_ui_busy(0);
  report_copy(result, why);
}

// ---- User-defined setup files -----------------------------------------------------------

std::string write_user_defined_file() {
  std::string address;
  ui::get_cell_value(panels.ADDRESS, kDataTableControl, ui::Cell{2, 1}, address);
  // The proposal uses the first six characters of the address cell only when the cell is longer
  // than six: "A1B2C3D4" gives "Setup_A1B2C3.usr", while "A1B2C3" gives just "*.usr".
  const std::string proposed = address.size() > 6 ? "Setup_" + address.substr(0, 6) + ".usr" : "*.usr";
  const std::string path =
      choose_file(ui::FileSelectMode::Save, user_defined_folder(), proposed, "*.usr", "User-defined Setup", false);
  if (path.empty()) return "FAIL";

  UserDefinedCells cells{};
  for (int state = 0; state < 2; ++state) {
    for (int k = 0; k < kSetupKeyCount; ++k) {
      const SetupKey& key = kSetupKeys[k];
      ui::get_cell_value(setup_table_panel(state, key.table), kDataTableControl, ui::Cell{2, key.row},
                         cells.cell[state][k], kSetupCellSize);
    }
  }
  read_aircraft_summary();
  sys::FileResult why;
  const WriteOutcome outcome =
      rewrite_with_outcome(path, user_defined_file_text(cells, sys::date_text()), &why);
  return report_write_outcome(outcome, "User-defined File", true, why);
}

int read_user_defined_file() {
  const std::string path =
      choose_file(ui::FileSelectMode::Load, user_defined_folder(), "*.usr", "*.usr", "User-defined Setup", false);
  if (path.empty()) return 1;
  UserDefinedCells cells{};
  const int32_t result = read_user_defined_values(path.c_str(), cells);
  if (result != 0) return result;
  for (int state = 0; state < 2; ++state) {
    for (int k = 0; k < kSetupKeyCount; ++k) {
      // Keys the file did not hold leave their table cells as they are.
      if (!cells.present[state][k]) continue;
      const SetupKey& key = kSetupKeys[k];
      ui::set_cell_value(setup_table_panel(state, key.table), kDataTableControl, ui::Cell{2, key.row},
                         cells.cell[state][k]);
    }
  }
  return 0;
}

void user_defined_setup(int, int menu_item, void*, int panel) {
  if (panel != panels.ADSB || panel == 0) return;
  if (menu_item == MENUBAR_FILE_USERDEFINED_OPEN) {
    // A failed or cancelled load stops before the summary and analysis run; the save's result text
    // is not used.
    if (read_user_defined_file() != 0) return;
    show_static_summary();
    rerun_static_analysis();
  } else if (menu_item == MENUBAR_FILE_USERDEFINED_SAVE) {
    write_user_defined_file();
  }
}

void register_record_callbacks() {
  ui::register_callback("static_save", static_save);
  ui::register_callback("dynamic_save", dynamic_save);
  ui::register_callback("user_defined_setup", user_defined_setup);
}

}  // namespace varnel
