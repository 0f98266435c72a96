// The Report menu's exports on the Qt view (offscreen): PDFs of the report pages and of the
// latency graphs, the page layout, cancel, replacing a read-only file, failed steps, and
// printing without a printer.
#include "app/dynamic_analysis/report_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/shell_callbacks.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

std::string pdf_field(const std::string& pdf, const std::string& field) {
  std::istringstream lines(run("pdfinfo '" + pdf + "' 2>&1"));
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', field.size() + 1));
  return "?";
}

class ReportExportTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    setenv("CUPS_SERVER", "/nonexistent/varnel-cups.sock", 1);
    register_shell_callbacks();
    register_report_export_callbacks();
    fs::create_directory("dynamic_log");
    static char name[] = "app_dynamic_analysis_test";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ASSERT_TRUE(ui::qt::install_view(argc, argv));
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    abort_flag = 0;
  }
  void TearDown() override {
    ui::qt::uninstall_view();
    WindowFixture::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string diagnostic() { return text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG); }
  static std::size_t files_in(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
  // Chooses the menu item with the operator answering the save dialog (or cancelling it).
  static ui::script::RunResult choose(int item, const std::string& file, bool cancel = false) {
    ui::script::Operator op(ui::qt::view_driver());
    if (cancel)
      op.cancel_file();
    else
      op.choose_file(file, ui::kFileSelectNew);
    return op.run([item] {
      if (item == MNBARDYNA_COMPLIANCE_LATENCY_GRAPH)
        latency_report(panels.menu_bar, item, nullptr, panels.DYNA_MAIN);
      else
        dynamic_report(panels.menu_bar, item, nullptr, panels.DYNA_MAIN);
    });
  }
};

TEST_F(ReportExportTest, PdfsOfTheReportAndTheGraphs) {
  struct Case {
    int item;
    const char* file;
    const char* pages;
  } cases[] = {
      {MNBARDYNA_COMPLIANCE_PRINTPDF, "dynamic_log/report.pdf", "4"},
      {MNBARDYNA_COMPLIANCE_LATENCY_GRAPH, "graphs.pdf", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "old message");
    const auto r = choose(c.item, path(c.file));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(pdf_field(path(c.file), "Pages"), c.pages);
    EXPECT_EQ(pdf_field(path(c.file), "Page size").rfind("612 x 792 pts", 0), 0u);
    // Nothing else is left in dynamic_log.
    EXPECT_EQ(files_in("dynamic_log"), 1u);
  }
  EXPECT_EQ(diagnostic(), "old message");  // the graphs' export leaves the line as it was
}

TEST_F(ReportExportTest, PageLayouts) {
  ui::set_panel_attribute(panels.REP_PG1, ui::PanelAttr::Width, 800);
  ui::set_panel_attribute(panels.REP_PG1, ui::PanelAttr::Height, 600);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  struct Case {
    PdfLayout layout;
    const char* placement;
  } cases[] = {
      {{0.75, 0.0, 30.0}, "600 0 0 450 0 30 cm"},
      {{0.6, 30.0, 200.0}, "480 0 0 360 30 200 cm"},
  };
  for (const Case& c : cases) {
    const int pages[] = {panels.REP_PG1};
    std::string reason;
    ASSERT_TRUE(write_panel_pdf(pages, c.layout, path("p.jpg"), path("p.pdf"), reason)) << reason;
    std::string pdf = read_file("p.pdf");
    EXPECT_NE(pdf.find(c.placement), std::string::npos) << c.placement;
  }
}

// Every "<number>" that follows `key` in the file, in order.
std::vector<double> numbers_after(const std::string& pdf, const std::string& key) {
  std::vector<double> out;
  for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
    const char* p = pdf.c_str() + at + key.size();
    if (std::isdigit(static_cast<unsigned char>(*p))) out.push_back(std::strtod(p, nullptr));
  }
  return out;
}

// The image placements "w 0 0 h x y cm" of the file's pages, in order.
std::vector<std::array<double, 4>> placements(const std::string& pdf) {
  std::vector<std::array<double, 4>> out;
  for (std::size_t at = pdf.find(" cm\n"); at != std::string::npos; at = pdf.find(" cm\n", at + 1)) {
    const std::size_t start = pdf.rfind('\n', at) + 1;
    double w = 0, h = 0, x = 0, y = 0;
    if (std::sscanf(pdf.c_str() + start, "%lf 0 0 %lf %lf %lf cm", &w, &h, &x, &y) == 4) out.push_back({w, h, x, y});
  }
  return out;
}

// The report pages are wider than a Letter page at their own scale: each image must lie
// whole on its page, keep its aspect, and stand at the top.
TEST_F(ReportExportTest, TheReportsPagesLieWholeOnTheirPaperAtTheTop) {
  const auto r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, path("fit.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(pdf_field(path("fit.pdf"), "Page size").rfind("612 x 792 pts", 0), 0u);
  const std::string pdf = read_file("fit.pdf");
  const auto widths = numbers_after(pdf, "/Width "), heights = numbers_after(pdf, "/Height ");
  const auto placed = placements(pdf);
  ASSERT_EQ(placed.size(), 4u);
  ASSERT_EQ(widths.size(), 4u);
  ASSERT_EQ(heights.size(), 4u);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [w, h, x, y] = placed[i];
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x + w, 612.0);
    EXPECT_GE(y, 0.0);
    EXPECT_LE(y + h, 792.0);
    EXPECT_NEAR(w / h, widths[i] / heights[i], 0.01);
    EXPECT_LT(792.0 - (y + h), 40.0);  // at the top, not at the foot
    EXPECT_GT(w, 612.0 * 0.9);         // and not shrunk more than the paper asks
  }
}

TEST_F(ReportExportTest, CancelReplaceAndFailures) {
  // Cancel: nothing is left behind.
  auto r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, "", true);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(files_in("dynamic_log"), 0u);

  // A read-only file of the chosen name is replaced.
  write_file("old.pdf", "operator's old file");
  fs::permissions("old.pdf", fs::perms::owner_read);
  r = choose(MNBARDYNA_COMPLIANCE_LATENCY_GRAPH, path("old.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(pdf_field(path("old.pdf"), "Pages"), "3");

  // A folder that does not exist: a message, nothing written, nothing left.
  r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, path("missing/report.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Unable to save report.pdf.");
  EXPECT_FALSE(fs::exists("missing"));
  EXPECT_EQ(files_in("dynamic_log"), 0u);

  // A name taken by a FIFO or a folder is left alone, and the line says why.
  ASSERT_EQ(::mkfifo("pipe.pdf", 0600), 0);
  fs::create_directory("folder.pdf");
  for (const auto& [name, why] : {std::pair{"pipe.pdf", "it is not a regular file"}, {"folder.pdf", "it is a folder"}}) {
    SCOPED_TRACE(name);
    r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, path(name));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(diagnostic(), std::string("Diagnostic Message:  Unable to save ") + name + " (" + why + ").");
    EXPECT_EQ(files_in("dynamic_log"), 0u);
  }
  EXPECT_TRUE(fs::is_fifo("pipe.pdf"));
  EXPECT_TRUE(fs::is_directory("folder.pdf") && fs::is_empty("folder.pdf"));

  // Without page images (no view) the export stops before the file dialog.
  ui::qt::uninstall_view();
  ui::script::Operator op;
  r = op.run([] { dynamic_report(panels.menu_bar, MNBARDYNA_COMPLIANCE_PRINTPDF, nullptr, panels.DYNA_MAIN); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  PDF not saved: the page image could not be taken.");
  EXPECT_EQ(files_in("dynamic_log"), 0u);
}

TEST_F(ReportExportTest, PrintingWithoutAPrinter) {
  ui::script::Operator op(ui::qt::view_driver());
  const auto r = op.run([] { dynamic_report(panels.menu_bar, MNBARDYNA_COMPLIANCE_PRINTER, nullptr, panels.DYNA_MAIN); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Printer not found.");
  // A menu pick from another panel does nothing but empty the line.
  dynamic_report(panels.menu_bar, MNBARDYNA_COMPLIANCE_PRINTPDF, nullptr, panels.LATENCY);
  EXPECT_EQ(diagnostic(), "");
}

}  // namespace
}  // namespace varnel
