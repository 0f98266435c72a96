// Paper and picture output without a printer: the statuses the program shows, and the PDF
// a text print job would send.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/ui/output.h"
#include "platform/ui/ui.h"
#include "tests/platform/ui/demo_uir.h"

namespace ui = varnel::ui;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command, int& status) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = pclose(p);
  } else {
    status = -1;
  }
  return out;
}

std::string pages_of(const std::string& pdf) {
  int status = 0;
  std::istringstream lines(run("pdfinfo '" + pdf + "' 2>&1", status));
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("Pages:", 0) == 0) return line.substr(line.find_first_not_of(' ', 6));
  return "?";
}

class UiOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A print service that is not there: no printer, whatever the machine has.
    setenv("CUPS_SERVER", "/nonexistent/varnel-cups.sock", 1);
    dir = fs::temp_directory_path() / ("varnel_output_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::reset();
    ASSERT_EQ(ui::register_panel_file(demo_uir), ui::kOk);
  }
  void TearDown() override {
    ui::reset();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(UiOutput, WithoutAPrinterPrintingSaysSo) {
  ui::PrinterList list;
  ASSERT_EQ(ui::get_printers(list), ui::kOk);
  EXPECT_TRUE(list.names.empty());
  EXPECT_EQ(ui::print_text("Report\fPage 2", ui::TextPrint{}), ui::kErrPrinterNotFound);
  const int demo = ui::load_panel(0, "demo.uir", DEMO);
  ui::PanelPrint with_dialog;
  with_dialog.show_dialog = true;
  EXPECT_EQ(ui::print_panel(demo, with_dialog), ui::kErrPrinterNotFound);  // before any dialog
}

TEST_F(UiOutput, TextPagesBreakAtFormFeedsAndWhenFull) {
  struct Case {
    std::string text;
    const char* pages;
  } cases[] = {
      {"Antennas tested\fAirborne\fSurface", "3"},
      {"one page\f", "1"},        // no empty sheet after the last page
      {"a\f\fb", "3"},            // but an empty page between two form feeds
      {std::string(100, '\n'), "2"},  // 100 lines of 9 points do not fit one Letter page
  };
  for (const Case& c : cases) {
    const std::string pdf = (dir / "text.pdf").string();
    ASSERT_TRUE(ui::detail::write_text_pdf(c.text, ui::TextPrint{}, pdf));
    EXPECT_EQ(pages_of(pdf), c.pages) << c.text.size();
  }
}

TEST_F(UiOutput, TextKeepsTheDegreeSign) {
  const std::string pdf = (dir / "text.pdf").string();
  ASSERT_TRUE(ui::detail::write_text_pdf("Latitude 45\xB0 30.000' N\r\n", ui::TextPrint{}, pdf));
  int status = 0;
  const std::string text = run("pdftotext '" + pdf + "' - 2>&1", status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("Latitude 45\u00B0 30.000' N"), std::string::npos) << text;
}

TEST_F(UiOutput, JpegOfABitmap) {
  ui::Bitmap b;
  b.width = 4;
  b.height = 2;
  b.rgb.assign(4 * 2 * 3, 200);
  const std::string path = (dir / "b.jpg").string();
  ASSERT_EQ(ui::save_bitmap_jpeg(b, path, 100), ui::kOk);
  EXPECT_GT(fs::file_size(path), 100u);
  b.rgb.pop_back();  // does not match its size
  EXPECT_EQ(ui::save_bitmap_jpeg(b, path, 100), ui::kErrInvalidArgument);
  b.rgb.push_back(0);
  EXPECT_EQ(ui::save_bitmap_jpeg(b, (dir / "missing" / "b.jpg").string(), 100), ui::kErrFileWrite);
}

}  // namespace
