// Report > Print... and Report > Save report as text... of the static window, with the
// scripted operator's own print service (the job's PDF read back with pdftotext).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/dynamic_analysis/print_handler.h"
#include "app/shell/mode_loop.h"
#include "app/static_analysis/report_output.h"
#include "app/static_analysis/static_report.h"
#include "platform/sys/clock.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/ui.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

using ui::script::panel;

class ReportOutput : public WindowFixture {
 protected:
  // SetUp builds the static window before registering callbacks and setting panel values, then
  // sets a three-page report, position source 0 and two summary fields, so the header and the
  // printed text are known in every test.
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(build_static_window(), 1);
    register_static_report_callbacks();
    register_dynamic_analysis_callbacks();
    abort_flag = 0;
    generator_settings.position_source = 0;
    // Form feeds mark page breaks in the printed copy; set_report derives the display copy from
    // the same text.
    set_report("Page one\n\fPage two\nline\n\fPage three\n");
    ui::set_value(panels.SUMMARY, SUMMARY_OPERATOR, "J. Tech");
    ui::set_value(panels.SUMMARY, SUMMARY_ATCEXP, "01-31-2027");
  }
  void TearDown() override {
    // Emptying the report keeps a later test from printing or saving this one's text.
    set_report("");
    WindowFixture::TearDown();
  }
  // The printed copy keeps the text as given, while the display copy turns each form feed into a
  // newline, which is what the save test expects to find in the file; both writes are cut to their
  // buffer's size.
  static void set_report(const std::string& text) {
    std::snprintf(static_report_text, sizeof static_report_text, "%s", text.c_str());
    std::string display = text;
    for (char& c : display)
      if (c == '\f') c = '\n';
    std::snprintf(static_report_display, sizeof static_report_display, "%s", display.c_str());
  }
  // Writes the job's PDF into the test directory and reads the whole of pdftotext's layout output
  // from its stdout, with stderr discarded; if popen fails the result is empty and the page
  // assertions fail.
  std::string pdf_text(const std::string& pdf) const {
    const std::string file = (dir_ / "job.pdf").string();
    write_file(file, pdf);
    std::string out;
    if (std::FILE* p = ::popen(("pdftotext -layout '" + file + "' - 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  // Both helpers call the menu callbacks as the menu bar would, with the ADSB panel as callback
  // data; messages are read back from its ADSB_TEXTMSG field.
  static void print() { print_report(panels.menu_bar, MENUBAR_COMPLIANCE_PRINT, nullptr, panels.ADSB); }
  static void save() { save_report(panels.menu_bar, MENUBAR_COMPLIANCE_SAVE, nullptr, panels.ADSB); }
  // The default printer is the second of the two, index 1, which is the ring index the print
  // dialog is expected to open on.
  static ui::PrinterList two_printers() { return ui::PrinterList{"LaserB", {"LaserA", "LaserB"}}; }
};

// The header's first line is date, four blanks and time; the generator lines appear only when
// position_source is 1.
TEST_F(ReportOutput, HeaderWithAndWithoutTheGeneratorLines) {
  const std::string first = sys::date_text() + "    " + sys::time_text() + "\n";
  const std::string body =
      "\nAircraft Summary:\n\nOperator:  J. Tech\nAircraft Type:  \nEngine Type:  \nCertification:  \n"
      "Airworthiness Date:  \nCertification Date:  \nExpiration Date:  \nClassification:  \nMake:  \nYear:  \n"
      "Model:  \nSerial:  \n\nType Registration:  \nOwner:  \nStreet:  \nStreet:  \nCity:  \nState:  \nZip:  \n\n"
      "Calder Serial Number:  \nCalder Cal Exp Date:  01-31-2027\n";
  EXPECT_EQ(static_report_header(), first + body + "\n\n");
  generator_settings.position_source = 1;
  ui::set_value(panels.SUMMARY, SUMMARY_PELLAMSN, "P-77");
  // With position source 1 the two generator lines come between the body and the closing blank
  // lines; the date line is empty because no value was set.
  EXPECT_EQ(static_report_header(), first + body + "Pellam Serial Number:  P-77\nPellam Cal Exp Date:  \n\n\n");
}

TEST_F(ReportOutput, PrintsAPagePerReportPageOnTheChosenPrinter) {
  ui::script::Operator op;
  op.use_printers(two_printers());
  const int dialog = panels.print_panel;
  // This call runs when the print dialog appears, before the scripted ring choice, copies and OK
  // press.
  op.wait_for(panel(dialog)).call([&] {
      int index = -1;
      ui::get_ctrl_index(dialog, DYNA_PRINT_SELECT, index);
      EXPECT_EQ(index, 1);  // the default printer
      int visible = 1;
      ui::get_attribute(dialog, DYNA_PRINT_ALL, ui::CtrlAttr::Visible, visible);
      EXPECT_EQ(visible, 0);
      // The buttons stand where the hidden page-range controls began (110), and the dialog
      // ends as far below them as before (230 - 190 + 110).
      for (int button : {DYNA_PRINT_OK_PRINT, DYNA_PRINT_CANCEL_PRINT})
        EXPECT_EQ(attribute(dialog, button, ui::CtrlAttr::Top), 110) << button;
      int height = 0;
      ui::get_panel_attribute(dialog, ui::PanelAttr::Height, height);
      // 230 - 190 + 110 gives the expected height of 150.
      EXPECT_EQ(height, 150);
    })
      .choose_ring_index(panel(dialog), DYNA_PRINT_SELECT, 0)
      .enter_value(panel(dialog), DYNA_PRINT_COPIES, 3)
      .press(panel(dialog), DYNA_PRINT_OK_PRINT);
  ASSERT_TRUE(op.run(print).ok);
  ASSERT_EQ(op.printed().size(), 1u);
  const auto& job = op.printed()[0];
  // Ring index 0 was chosen, so the job goes to the first printer, not the default.
  EXPECT_EQ(job.printer, "LaserA");
  EXPECT_EQ(job.copies, 3);
  EXPECT_EQ(job.title, "Varnel Static Test Report");
  const std::string printed = pdf_text(job.pdf);
  // Two form feeds, three pages; the header shares the first page with the report's first.
  std::size_t pages = 0;
  // pdftotext ends every page with a form feed, so the count equals the number of PDF pages.
  for (char c : printed) pages += c == '\f';
  EXPECT_EQ(pages, 3u) << printed;
  const std::string page1 = printed.substr(0, printed.find('\f'));
  EXPECT_NE(page1.find("Aircraft Summary:"), std::string::npos);
  EXPECT_NE(page1.find("J. Tech"), std::string::npos) << page1;  // pdftotext narrows runs of blanks
  EXPECT_NE(page1.find("Page one"), std::string::npos);
  // position_source is 0 here, so no generator lines are printed.
  EXPECT_EQ(page1.find("Pellam"), std::string::npos);
  EXPECT_NE(printed.find("Page three"), std::string::npos);
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "");
  // After printing, the message field stays empty and no panel is modal, so the dialog was closed.
  EXPECT_EQ(ui::modal_panel(), 0);
}

TEST_F(ReportOutput, PrintWithoutReportPrinterOrAnswer) {
  struct Case {
    const char* report;
    bool printers;
    int answer;  // 0 none, 1 cancel, 2 OK
    int submit_status;
    const char* message;
  };
  // Only an OK press submits a job; submit_status is what the scripted print service returns for
  // that job, and each failure status has its own message.
  const Case cases[] = {
      {"", true, 0, 0, "Diagnostic Message:  There is no report to print."},
      {"R\n", false, 0, 0, "Diagnostic Message:  No printer found."},
      {"R\n", true, 1, 0, ""},
      {"R\n", true, 2, ui::kErrPrintFailed, "Diagnostic Message:  The report could not be printed."},
      {"R\n", true, 2, ui::kErrPrinterNotFound, "Diagnostic Message:  No printer found."},
  };
  for (const Case& c : cases) {
    set_report(c.report);
    // Clearing the message field keeps an earlier case's text from satisfying this case.
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    ui::script::Operator op;
    op.use_printers(c.printers ? two_printers() : ui::PrinterList{}, c.submit_status);
    // With answer 0 no press is scripted, since the dialog is not expected to open.
    if (c.answer) op.press(panel(panels.print_panel), c.answer == 2 ? DYNA_PRINT_OK_PRINT : DYNA_PRINT_CANCEL_PRINT);
    ASSERT_TRUE(op.run(print).ok) << c.message;
    EXPECT_TRUE(op.done());
    EXPECT_EQ(op.printed().size(), c.answer == 2 ? 1u : 0u) << c.message;
    EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), c.message);
    int dimmed = 1;
    ui::get_panel_attribute(panels.ADSB, ui::PanelAttr::Dimmed, dimmed);
    // The ADSB panel ends undimmed in every case, including the early exits.
    EXPECT_EQ(dimmed, 0) << c.message;
  }
}

TEST_F(ReportOutput, SaveWritesHeaderAndDisplayCopyWithCrLf) {
  const std::string file = (dir_ / "static_log" / "r.rep").string();
  std::filesystem::create_directories(dir_ / "static_log");
  // Both passes write the same path, first as a new file and then as an existing one, so the check
  // below also shows that a second save replaces the first.
  for (int pass = 0; pass < 2; ++pass) {  // the second save replaces the first
    ui::script::Operator op;
    op.choose_file(file, pass == 0 ? ui::kFileSelectNew : ui::kFileSelectExisting);
    ASSERT_TRUE(op.run(save).ok);
  }
  const std::string saved = read_file(file);
  std::string expected = static_report_header() + "Page one\n\nPage two\nline\n\nPage three\n";
  std::string crlf;
  // Every newline of the expected text becomes CR LF, the line ending the saved file uses.
  for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(saved, crlf);
  EXPECT_EQ(saved.find('\f'), std::string::npos);
}

TEST_F(ReportOutput, SaveWithoutReportOrCancelledWritesNothing) {
  set_report("");
  // With no report, save stops with a message before any file dialog is scripted.
  save();
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  There is no report to save.");
  set_report("R\n");
  std::filesystem::create_directories(dir_ / "static_log");
  ui::script::Operator op;
  op.cancel_file();
  ASSERT_TRUE(op.run(save).ok);
  // A cancelled file dialog leaves nothing at all in the directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "static_log"));
}

TEST_F(ReportOutput, FailedSaveKeepsTheEarlierFileAndSaysHow) {
  struct Case {
    sys::testing::RewriteFault fault;
    const char* popup;
  };
  const Case cases[] = {
      {sys::testing::RewriteFault::Create,
       "ERROR: Unable To Open File: Unable To Open a File!\nNo Data Will Be Recorded,  Program Will ABORT!"},
      {sys::testing::RewriteFault::Write,
       "ERROR: Unable To Write File Data: Error While Writing To File!\nFile Write Error, Stored File Data May Be "
       "Corrupt!"},
      {sys::testing::RewriteFault::Rename,
       "WARNING: Unable To Close File: Unable To Close File!\nBad File Handle, Stored File Data May Be Corrupt!"},
  };
  const std::string file = (dir_ / "old.rep").string();
  for (const Case& c : cases) {
    // The earlier contents are rewritten before each case, so every fault is judged against the
    // same file.
    write_file(file, "earlier report\r\n");
    ui::script::Operator op;
    // answer_popup(1) answers the single error popup each fault raises.
    op.choose_file(file, ui::kFileSelectExisting).answer_popup(1);
    {
      // The fault lasts only for this run and ends at the closing brace.
      sys::testing::ScopedRewriteFault fault(c.fault);
      ASSERT_TRUE(op.run(save).ok) << c.popup;
    }
    ASSERT_EQ(op.popups_seen().size(), 1u);
    EXPECT_EQ(op.popups_seen()[0], c.popup);
    // Whatever step fails, the file keeps its earlier contents.
    EXPECT_EQ(read_file(file), "earlier report\r\n");
  }
}

}  // namespace
}  // namespace varnel
