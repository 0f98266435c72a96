// The Report menu of the static main window: the report with an aircraft-summary header
// sent to a printer (a page per report page) or saved as a .rep text file.
#pragma once

#include <string>

namespace varnel {

// The header both put in front of the report: date and time, the summary page's fields,
// the test set's and (with the generator as position source) the generator's identity,
// two empty lines; every line ends in a line feed.
std::string static_report_header();

// Menu callbacks of Report > Print... and Report > Save report as text...
void print_report(int menu_bar, int menu_item, void* callback_data, int panel);
void save_report(int menu_bar, int menu_item, void* callback_data, int panel);

void register_static_report_callbacks();

}  // namespace varnel
