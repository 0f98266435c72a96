/*
 * Carries out the static window's Report menu. static_report_header reads the summary panel fields
 * listed in kHeaderLines under the date and time. print_report puts that header before
 * static_report_text, fills the print dialog's printer ring, waits for the operator's answer and
 * prints to the chosen printer. save_report writes the header and static_report_display to a
 * chosen .rep file with CR LF line ends. Messages go to the ADS-B panel's text line.
 * ask_print_dialog sets the busy state, and each later return of print_report clears it.
 */
#include "app/static_analysis/report_output.h"

#include <cstring>
#include <string_view>

#include "app/core/busy_lock.h"
#include "app/core/folders.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/record_write.h"
#include "app/core/settings.h"
#include "app/core/shell_ui.h"
#include "app/core/varnel.h"
#include "app/static_analysis/static_report.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kReportTitle[] = "Varnel Static Test Report";
constexpr char kNoPrinter[] = "Diagnostic Message:  No printer found.";

// A control of 0 reads no value, so the label stands alone; generator rows are left out when
// generator_settings.position_source is 0.
struct HeaderLine {
  const char* label;  // nullptr: an empty line
  int control;
  bool generator = false;  // only with the generator as position source
};
const HeaderLine kHeaderLines[] = {
    {"Aircraft Summary:", 0},
    {nullptr, 0},
    {"Operator:  ", SUMMARY_OPERATOR},
    {"Aircraft Type:  ", SUMMARY_TYPEAC},
    {"Engine Type:  ", SUMMARY_ENGINETYPE},
    {"Certification:  ", SUMMARY_CERTIFICATION},
    {"Airworthiness Date:  ", SUMMARY_AIRWORTHINESS},
    {"Certification Date:  ", SUMMARY_CERTDATE},
    {"Expiration Date:  ", SUMMARY_EXPIRATION},
    {"Classification:  ", SUMMARY_CLASSIFICATION},
    {"Make:  ", SUMMARY_MAKE},
    {"Year:  ", SUMMARY_YEAR},
    {"Model:  ", SUMMARY_MODEL},
    {"Serial:  ", SUMMARY_SERIAL},
    {nullptr, 0},
    {"Type Registration:  ", SUMMARY_REGISTRATION},
    {"Owner:  ", SUMMARY_OWNER},
    {"Street:  ", SUMMARY_STREET1},
    {"Street:  ", SUMMARY_STREET2},
    {"City:  ", SUMMARY_CITY},
    {"State:  ", SUMMARY_STATE},
    {"Zip:  ", SUMMARY_ZIP},
    {nullptr, 0},
    {"Calder Serial Number:  ", SUMMARY_ATCSN},
    {"Calder Cal Exp Date:  ", SUMMARY_ATCEXP},
    {"Pellam Serial Number:  ", SUMMARY_PELLAMSN, true},
    {"Pellam Cal Exp Date:  ", SUMMARY_PELLAMEXP, true},
};

void diagnostic(const char* text) { ui::set_value(panels.ADSB, ADSB_TEXTMSG, text); }

// Hidden by ask_print_dialog, since print_report sends the whole job with no page range.
const int kPageRangeControls[] = {DYNA_PRINT_TEXTMSG, DYNA_PRINT_ALL,       DYNA_PRINT_RANGE,
                                  DYNA_PRINT_FIRST,   DYNA_PRINT_TEXTMSG_2, DYNA_PRINT_LAST};

// Fills the dialog's printer ring, the default printer selected; false when there is none.
bool list_printers(int dialog) {
  ui::PrinterList printers;
  ui::get_printers(printers);
  ui::delete_list_items(dialog, DYNA_PRINT_SELECT, 0, -1);
  for (std::size_t i = 0; i < printers.names.size(); ++i) {
    const std::string& name = printers.names[i];
    ui::insert_list_item(dialog, DYNA_PRINT_SELECT, -1, name, std::string_view(name));
    // Only a printer whose name equals the default name is selected here.
    if (name == printers.default_name) ui::set_ctrl_index(dialog, DYNA_PRINT_SELECT, static_cast<int>(i));
  }
  return !printers.names.empty();
}

// Shows the print dialog until OK or Cancel; true for OK.
bool ask_print_dialog(int dialog) {
  for (int control : kPageRangeControls) ui::set_attribute(dialog, control, ui::CtrlAttr::Visible, 0);
  // The buttons move up into the band the hidden controls leave, and the dialog closes it up.
  int band_top = 0, buttons_top = 0, height = 0;
  ui::get_attribute(dialog, DYNA_PRINT_TEXTMSG, ui::CtrlAttr::Top, band_top);
  ui::get_attribute(dialog, DYNA_PRINT_OK_PRINT, ui::CtrlAttr::Top, buttons_top);
  // The buttons move up to the band's top and the dialog shrinks by the band. On a later call the
  // buttons already sit there, so band is 0 and nothing shrinks twice.
  if (const int band = buttons_top - band_top; band > 0) {
    for (int button : {DYNA_PRINT_OK_PRINT, DYNA_PRINT_CANCEL_PRINT})
      ui::set_attribute(dialog, button, ui::CtrlAttr::Top, band_top);
    ui::get_panel_attribute(dialog, ui::PanelAttr::Height, height);
    ui::set_panel_attribute(dialog, ui::PanelAttr::Height, height - band);
  }
  set_ui_busy(1);
  ui::display_panel(dialog);
  // The loop waits for popup_done_flag to turn nonzero; only 2 counts as OK, and an abort ends the
  // wait like a Cancel.
  popup_done_flag = 0;
  while (popup_done_flag == 0 && !abort_flag) ui::wait_for_events();
  ui::hide_panel(dialog);
  return popup_done_flag == 2 && !abort_flag;
}

}  // namespace

std::string static_report_header() {
  // The date, four blanks and the time come first, then an empty line; the closing two line feeds
  // leave two empty lines before the report.
  std::string h = sys::date_text() + "    " + sys::time_text() + "\n\n";
  for (const HeaderLine& line : kHeaderLines) {
    if (line.generator && generator_settings.position_source == 0) continue;
    if (line.label) {
      std::string value;
      if (line.control != 0) ui::get_value(panels.SUMMARY, line.control, value);
      h += line.label;
      h += value;
    }
    h += '\n';
  }
  return h + "\n\n";
}

void print_report(int, int, void*, int) {
  // An empty report returns before the busy state is set, so there is nothing to clear.
  if (static_report_text[0] == '\0') {
    diagnostic("Diagnostic Message:  There is no report to print.");
    return;
  }
  const std::string text = static_report_header() + static_report_text;
  // The pages, split at the form feeds while the interface stays alive.
  std::string job;
  // The job ends up as the same text with its form feeds. Going page by page lets events run
  // between pages and lets an abort stop before any printer is asked.
  for (std::size_t start = 0; start < text.size();) {
    ui::process_system_events();
    if (abort_flag) return;
    const std::size_t ff = text.find('\f', start);
    if (ff == std::string::npos) {
      job.append(text, start, std::string::npos);
      break;
    }
    job.append(text, start, ff - start);
    job += '\f';
    start = ff + 1;
  }
  const int dialog = panels.print_panel;
  if (!list_printers(dialog)) {
    diagnostic(kNoPrinter);
    set_ui_busy(0);
    return;
  }
  if (!ask_print_dialog(dialog)) {
    set_ui_busy(0);
    return;
  }
  int index = -1;
  ui::get_ctrl_index(dialog, DYNA_PRINT_SELECT, index);
  // A negative index means no printer is selected in the ring.
  if (index < 0) {
    diagnostic(kNoPrinter);
    set_ui_busy(0);
    return;
  }
  ui::TextPrint options;
  ui::get_value_from_index(dialog, DYNA_PRINT_SELECT, index, options.printer);
  ui::get_value(dialog, DYNA_PRINT_COPIES, options.copies);
  // The job prints in a fixed-pitch 9-point font under the report title, with the copy count read
  // from the dialog.
  options.title = kReportTitle;
  options.font = "Courier New";
  options.point_size = 9.0;
  const int status = ui::print_text(job, options);
  set_ui_busy(0);
  // A printer that went away or a job the print service refused is said, not passed over.
  if (status == ui::kErrPrinterNotFound) diagnostic(kNoPrinter);
  else if (status < 0) diagnostic("Diagnostic Message:  The report could not be printed.");
}

void save_report(int, int, void*, int) {
  if (static_report_text[0] == '\0') {
    diagnostic("Diagnostic Message:  There is no report to save.");
    return;
  }
  ui::FileSelect request;
  request.start_folder = static_log_folder();
  request.default_pattern = "*.rep";
  request.type_list = "*.rep";
  request.mode = ui::FileSelectMode::Save;
  std::string path;
  if (ui::file_select_popup(request, path) == ui::kFileSelectCancelled || path.empty()) return;
  const std::string text = static_report_header() + static_report_display;
  std::string file;
  // An eighth extra leaves room for the carriage returns added before line feeds.
  file.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') file += '\r';
    file += c;
  }
  // Replaced whole, so a failed write leaves the earlier file as it was.
  sys::FileResult why;
  // A successful write is silent; each failure has its own popup, and only an open failure adds
  // the reason from refused_line.
  switch (rewrite_with_outcome(path, file, &why)) {
    case WriteOutcome::Done: break;
    case WriteOutcome::OpenFailed:
      show_file_error_popup("ERROR: Unable To Open File", "Unable To Open a File!",
                            ("No Data Will Be Recorded,  Program Will ABORT!" + refused_line(why)).c_str());
      break;
    case WriteOutcome::WriteFailed:
      show_file_error_popup("ERROR: Unable To Write File Data", "Error While Writing To File!",
                            "File Write Error, Stored File Data May Be Corrupt!");
      break;
    case WriteOutcome::CloseFailed:
      show_file_error_popup("WARNING: Unable To Close File", "Unable To Close File!",
                            "Bad File Handle, Stored File Data May Be Corrupt!");
      break;
  }
}

void register_static_report_callbacks() {
  // The names bind these functions to the menu items' callbacks.
  ui::register_callback("print_report", ui::MenuCallback(&print_report));
  ui::register_callback("save_report", ui::MenuCallback(&save_report));
}

}  // namespace varnel
