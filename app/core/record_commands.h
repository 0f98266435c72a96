// The menu commands and writers of the record files on the panels: storing a capture,
// saving a loaded data file with a new trailer, user-defined setup files.
#pragma once

#include <string>
#include <string_view>

#include "app/core/data_file.h"
#include "app/core/record_write.h"
#include "platform/ui/ui.h"

namespace varnel {

// The operator's choice of a file in the toolkit's file dialog (cancel allowed, no new
// folders); an empty text when cancelled.
std::string choose_file(ui::FileSelectMode mode, const std::string& folder, const std::string& pattern,
                        const std::string& types, const std::string& title, bool restrict_extension = false);

// The diagnostic line of the current mode's main window.
void set_diagnostic_line(std::string_view text);

// Stores a static capture: text (lines ended by line feeds) is scrambled and followed by
// the static trailer. With prompt 1 the operator chooses the file in static_log (name,
// e.g. "adsb.ads", is proposed) and it becomes the loaded ADS-B or UAT file; with prompt
// 0 name is the full path. Returns "PASS", an empty text when the operator cancelled, or
// an error text (the file is then unchanged and the loaded paths too).
std::string store_data_file(std::string_view text, const char* name, int prompt);

// File > ADS-B / UAT > Save... (items 13 and 17 of the static menu bar).
void static_save(int menu_bar, int menu_item, void* callback_data, int panel);
// "Save Performance Report raw data..."; with menu_bar and menu_item -1 the loaded dynamic
// log's own trailer is rewritten (only when it is a dynamic trailer).
void dynamic_save(int menu_bar, int menu_item, void* callback_data, int panel);

// "PASS", "FAIL" (cancelled) or the title of the popup that reported the failure.
std::string write_user_defined_file();
// 0 read, 1 cancelled, -1 missing, -2 no file information, -3 cannot be opened.
int read_user_defined_file();
// File > User-defined Setup > Load... (8) and Save... (9); acts on the static main panel.
void user_defined_setup(int menu_bar, int menu_item, void* callback_data, int panel);

void register_record_callbacks();

}  // namespace varnel
