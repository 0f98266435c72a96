// Paper and picture output without a printer: the statuses the program shows, the PDF a
// text print job would send, where a panel job's pages go on the paper, and the JPEGs.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// A text print job's PDF, kept in a file for the tools that read it.
bool text_pdf(std::string_view text, const ui::Paper& paper, const std::string& path) {
  std::string pdf;
  if (!ui::detail::write_text_pdf(text, ui::TextPrint{}, paper, pdf)) return false;
  std::ofstream(path, std::ios::binary) << pdf;
  return true;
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
    ASSERT_TRUE(text_pdf(c.text, ui::kUnknownPaper, pdf));
    EXPECT_EQ(pages_of(pdf), c.pages) << c.text.size();
  }
}

TEST_F(UiOutput, TextKeepsTheDegreeSign) {
  const std::string pdf = (dir / "text.pdf").string();
  ASSERT_TRUE(text_pdf("Latitude 45\xB0 30.000' N\r\n", ui::kUnknownPaper, pdf));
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
  // Written as every file is: through a link, which stays; a FIFO or a folder is refused
  // and left as it was.
  fs::create_symlink("b.jpg", dir / "link.jpg");
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.jpg");
  fs::remove(path);
  EXPECT_EQ(ui::save_bitmap_jpeg(b, (dir / "link.jpg").string(), 100), ui::kOk);
  EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(ui::save_bitmap_jpeg(b, (dir / "fifo.jpg").string(), 100), ui::kErrFileWrite);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.jpg"));
  EXPECT_EQ(ui::save_bitmap_jpeg(b, (dir / "folder.jpg").string(), 100), ui::kErrFileWrite);
  EXPECT_TRUE(fs::is_empty(dir / "folder.jpg"));
}

// Decodes a JPEG: its pixels (RGB) and each component's sampling factors.
struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::vector<std::pair<int, int>> sampling;
};
Decoded decode_jpeg(const std::string& jpeg) {
  Decoded d;
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  for (int c = 0; c < info.num_components; ++c)
    d.sampling.emplace_back(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  d.width = static_cast<int>(info.output_width);
  d.height = static_cast<int>(info.output_height);
  d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = d.rgb.data() + static_cast<std::size_t>(info.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return d;
}

// A failed cell: black text, one pixel thin, on red. Encoded and decoded, the text stays
// black: with the colour kept at half resolution its pixels would take half the red of the
// cell beside them and read as dark red on red (red near 100 of 255).
TEST_F(UiOutput, DarkTextOnARedCellStaysDarkInTheJpeg) {
  ui::Bitmap cell;
  cell.width = 64;
  cell.height = 32;
  cell.rgb.resize(64 * 32 * 3);
  auto is_text = [](int x, int y) { return y >= 8 && y < 24 && (x % 4 == 1 || (y == 15 && x > 8 && x < 56)); };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = &cell.rgb[(static_cast<std::size_t>(y) * 64 + x) * 3];
      p[0] = is_text(x, y) ? 0 : 255;
      p[1] = p[2] = 0;
    }
  std::string jpeg;
  ASSERT_EQ(ui::encode_bitmap_jpeg(cell, 100, jpeg), ui::kOk);
  const Decoded d = decode_jpeg(jpeg);
  ASSERT_EQ(d.width, 64);
  ASSERT_EQ(d.height, 32);
  for (const auto& [h, v] : d.sampling) {
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
  }
  int brightest_text = 0, darkest_cell = 255;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned char* p = &d.rgb[(static_cast<std::size_t>(y) * 64 + x) * 3];
      if (is_text(x, y))
        brightest_text = std::max({brightest_text, int{p[0]}, int{p[1]}, int{p[2]}});
      else
        darkest_cell = std::min(darkest_cell, int{p[0]});
    }
  EXPECT_LT(brightest_text, 30);
  EXPECT_GT(darkest_cell, 225);
}

// Where a panel job's images go on Letter and A4: the print area of 215 x 241 mm, 12.7 mm
// below the top and centred across the page, cut to what the printer prints on. Expected
// values in points (72 to the inch), worked out by hand from the paper and its margins.
TEST_F(UiOutput, ThePrintAreaLiesInsideThePrintableAreaOfLetterAndA4) {
  constexpr double kPt = 72.0 / 25.4;
  struct Case {
    const char* name;
    ui::Paper paper;
    double x, y, width, height;
  } cases[] = {
      // Letter, 612 x 792 pt, margins 18 pt at the sides and 36 pt at top and foot: the
      // 609.4-pt area is cut to 18..594; its top at 792 - 36 = 756, its foot 683.1 pt lower.
      {"Letter", {215.9, 279.4, 6.35, 6.35, 12.7, 12.7}, 18.0, 756.0 - 241 * kPt, 576.0, 241 * kPt},
      // A4, 595.3 x 841.9 pt: cut to 18..577.3; top at 841.9 - 36.
      {"A4", {210.0, 297.0, 6.35, 6.35, 12.7, 12.7}, 18.0, 297 * kPt - 36.0 - 241 * kPt, 210 * kPt - 36.0, 241 * kPt},
      // A4 with a top margin wider than the offset and unequal sides: 28.35 pt from the left,
      // 34.02 pt from the right, top 20 mm down, foot at 12.7 + 241 mm down.
      {"A4, wide margins", {210.0, 297.0, 10.0, 12.0, 20.0, 15.0}, 10 * kPt, (297 - 253.7) * kPt, 188 * kPt,
       (253.7 - 20) * kPt},
      // The paper assumed when the print service cannot say: Letter, a quarter inch round.
      {"unknown", ui::kUnknownPaper, 18.0, 756.0 - 241 * kPt, 576.0, 241 * kPt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::detail::PageRect area = ui::detail::panel_print_area(ui::PanelPrint{}, c.paper);
    EXPECT_NEAR(area.x, c.x, 0.01);
    EXPECT_NEAR(area.y, c.y, 0.01);
    EXPECT_NEAR(area.width, c.width, 0.01);
    EXPECT_NEAR(area.height, c.height, 0.01);
    const ui::detail::PageRect printable = ui::detail::printable_area(c.paper, false);
    EXPECT_GE(area.x, printable.x - 1e-9);
    EXPECT_GE(area.y, printable.y - 1e-9);
    EXPECT_LE(area.x + area.width, printable.x + printable.width + 1e-9);
    EXPECT_LE(area.y + area.height, printable.y + printable.height + 1e-9);
    // A report page (925 x 760 pixels) fills the area's width, at its top, aspect kept.
    const ui::detail::PageRect image = ui::detail::fit_image(area, 925, 760);
    EXPECT_NEAR(image.width, area.width, 0.01);
    EXPECT_NEAR(image.height, area.width * 760 / 925, 0.01);
    EXPECT_NEAR(image.y + image.height, area.y + area.height, 0.01);
  }
}

// The static report's text on A4: pages of the paper's size, and a header line with a
// 99-character field (119 characters, 643 points of 9-point Courier) goes on over a second
// line instead of off the paper: 523 points between the half-inch margins hold 96.
TEST_F(UiOutput, TextPagesAreOfThePrintersPaperAndLongLinesStayOnIt) {
  const std::string pdf = (dir / "a4.pdf").string();
  const std::string field = std::string(96, 'X') + "END";
  ASSERT_TRUE(text_pdf("Type Registration:  " + field + "\nPage 1\fPage 2", ui::Paper{210.0, 297.0, 6.35, 6.35, 12.7, 12.7}, pdf));
  int status = 0;
  const std::string info = run("pdfinfo '" + pdf + "' 2>&1", status);
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_EQ(pages_of(pdf), "2");
  std::istringstream text(run("pdftotext -layout -f 1 -l 1 '" + pdf + "' - 2>&1", status));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line.substr(line.find_first_not_of(' ')));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("Type Registration:")) << lines[0];
  // The tool's layout narrows blanks.
  EXPECT_TRUE(lines[0].ends_with(std::string(" ").append(field, 0, 76))) << lines[0];
  EXPECT_EQ(lines[1], field.substr(76));
  EXPECT_EQ(lines[2], "Page 1");
}

}  // namespace
