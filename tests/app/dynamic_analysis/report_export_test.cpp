// The Report menu's exports on the Qt view (offscreen): PDFs of the report pages and of the
// latency graphs, the page layout, cancel, what stands at the chosen name, failed steps, and
// printing on Letter and A4 paper or without a printer.
#include "app/dynamic_analysis/report_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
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
    std::string pdf, reason;
    ASSERT_TRUE(write_panel_pdf(pages, c.layout, pdf, reason)) << reason;
    // The image is drawn three times as fine as the screen each way and still placed at
    // the panel's own size.
    EXPECT_NE(pdf.find(c.placement), std::string::npos) << c.placement;
    EXPECT_NE(pdf.find("/Width 2400"), std::string::npos);
    EXPECT_NE(pdf.find("/Height 1800"), std::string::npos);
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
  // The pages are drawn one after another into one bitmap: each image is its own page's.
  run("pdfimages -j '" + path("fit.pdf") + "' '" + path("image") + "'");
  std::set<std::string> images;
  for (const char* n : {"image-000.jpg", "image-001.jpg", "image-002.jpg", "image-003.jpg"}) {
    const std::string jpeg = read_file(n);
    EXPECT_FALSE(jpeg.empty()) << n;
    images.insert(jpeg);
  }
  EXPECT_EQ(images.size(), 4u);
}

TEST_F(ReportExportTest, CancelReplaceAndFailures) {
  // Cancel: nothing is left behind.
  auto r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, "", true);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(files_in("dynamic_log"), 0u);

  // The operator's own file of the chosen name is replaced; a read-only one is kept, by
  // root too, and the line says why.
  write_file("old.pdf", "operator's old file");
  r = choose(MNBARDYNA_COMPLIANCE_LATENCY_GRAPH, path("old.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(pdf_field(path("old.pdf"), "Pages"), "3");
  write_file("kept.pdf", "operator's kept file");
  fs::permissions("kept.pdf", fs::perms::owner_read);
  r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, path("kept.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Unable to save kept.pdf (Permission denied).");
  EXPECT_EQ(read_file("kept.pdf"), "operator's kept file");

  // A folder that does not exist: a message, nothing written, nothing left.
  r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, path("missing/report.pdf"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Unable to save report.pdf (No such file or directory).");
  EXPECT_FALSE(fs::exists("missing"));
  EXPECT_EQ(files_in("dynamic_log"), 0u);

  // Without page images (no view) the export stops before the file dialog.
  ui::qt::uninstall_view();
  ui::script::Operator op;
  r = op.run([] { dynamic_report(panels.menu_bar, MNBARDYNA_COMPLIANCE_PRINTPDF, nullptr, panels.DYNA_MAIN); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  PDF not saved: the page image could not be taken.");
  EXPECT_EQ(files_in("dynamic_log"), 0u);
}

// Runs as another user (effective ids) while it lives: the export's file operations are
// judged as that user's, in this process with its view. The user gets a state folder home
// of its own ($XDG_STATE_HOME, where a file written in place keeps its old text).
class AsUser {
 public:
  explicit AsUser(unsigned id) {
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_state_ = old;
    ok_ = ::mkdtemp(state_.data()) != nullptr && ::chown(state_.c_str(), id, id) == 0 &&
          ::setenv("XDG_STATE_HOME", state_.c_str(), 1) == 0 && ::setegid(id) == 0 && ::seteuid(id) == 0;
  }
  ~AsUser() {
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
    if (old_state_)
      ::setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    std::error_code ec;
    fs::remove_all(state_, ec);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  std::string state_ = "/tmp/varnel-user-state-XXXXXX";
  std::optional<std::string> old_state_;
};

// What the export does with every kind of thing at the chosen name: a regular file, or a
// link to one, is written where it is with its owner and mode kept (a link stays a link);
// anything else, and a file the writer may not write, is left as it was and the line says why.
TEST_F(ReportExportTest, TheExportWritesOnlyWhatTheOperatorMayWriteAndKeepsWhatItIs) {
  const bool root = ::geteuid() == 0;
  const std::string user_folder = path("user");
  fs::create_directory(user_folder);
  if (root) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // the other user reaches the folders in it
  }
  fs::create_directory("folder.pdf");
  ASSERT_EQ(::mkfifo("fifo.pdf", 0600), 0);
  const bool have_device = root && ::mknod("null.pdf", S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    std::function<std::string()> make;  // the name to choose
    const char* reason;                 // "" when written
    bool as_other_user = false;         // chosen by uid 65534 rather than by this user
    bool needs_root = false;
    bool needs_device = false;
  };
  const Case cases[] = {
      {"a link to a file",
       [&] {
         write_file("real.pdf", "old");
         ::chmod("real.pdf", 0640);
         fs::create_symlink("real.pdf", "link-file.pdf");
         return path("link-file.pdf");
       },
       ""},
      {"a link to nothing", [&] { fs::create_symlink("made.pdf", "link-none.pdf"); return path("link-none.pdf"); }, ""},
      {"a link to a FIFO", [&] { fs::create_symlink("fifo.pdf", "link-fifo.pdf"); return path("link-fifo.pdf"); },
       "it is not a regular file"},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", "link-dev.pdf"); return path("link-dev.pdf"); },
       "it is not a regular file"},
      {"a link to a folder", [&] { fs::create_symlink("folder.pdf", "link-dir.pdf"); return path("link-dir.pdf"); },
       "it is a folder"},
      {"a FIFO", [&] { return path("fifo.pdf"); }, "it is not a regular file"},
      {"a device", [&] { return path("null.pdf"); }, "it is not a regular file", false, true, true},
      {"a folder", [&] { return path("folder.pdf"); }, "it is a folder"},
      {"another user's file, kept theirs with its mode",
       [&] {
         write_file("theirs.pdf", "old");
         EXPECT_EQ(::chown("theirs.pdf", 60011, 60011), 0);
         ::chmod("theirs.pdf", 0640);
         return path("theirs.pdf");
       },
       "", false, true},
      {"a file without a write bit, as root",
       [&] {
         write_file("ro.pdf", "old");
         ::chmod("ro.pdf", 0444);
         return path("ro.pdf");
       },
       "Permission denied", false, true},
      {"root's file in the user's own folder",
       [&] {
         write_file("user/roots.pdf", "old");
         ::chmod("user/roots.pdf", 0644);
         EXPECT_EQ(::chown(user_folder.c_str(), 65534, 65534), 0);
         return user_folder + "/roots.pdf";
       },
       "Permission denied", true, true},
      {"the user's file in root's folder",
       [&] {
         fs::create_directory("rootdir");
         write_file("rootdir/users.pdf", "old");
         EXPECT_EQ(::chown("rootdir/users.pdf", 65534, 65534), 0);
         ::chmod("rootdir/users.pdf", 0644);
         return path("rootdir/users.pdf");
       },
       "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.needs_root && !root) || (c.needs_device && !have_device)) continue;
    const std::string chosen = c.make();
    struct stat before{}, after{};
    const bool existed = ::stat(chosen.c_str(), &before) == 0;
    const bool was_link = fs::is_symlink(chosen);
    ui::script::RunResult r;
    {
      std::optional<AsUser> user;
      if (c.as_other_user) {
        user.emplace(65534);
        ASSERT_TRUE(user->ok());
      }
      r = choose(MNBARDYNA_COMPLIANCE_PRINTPDF, chosen);
    }
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(fs::is_symlink(chosen), was_link);
    const std::string name = chosen.substr(chosen.rfind('/') + 1);
    if (std::string(c.reason).empty()) {
      EXPECT_EQ(diagnostic(), "");
      EXPECT_EQ(pdf_field(chosen, "Pages"), "4");
      ASSERT_EQ(::stat(chosen.c_str(), &after), 0);
      if (existed) {
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
      }
    } else {
      EXPECT_EQ(diagnostic(), "Diagnostic Message:  Unable to save " + name + " (" + c.reason + ").");
      ASSERT_EQ(::stat(chosen.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(read_file(chosen), "old");
      }
    }
  }
  EXPECT_TRUE(fs::is_fifo("fifo.pdf"));
  EXPECT_TRUE(fs::is_empty("folder.pdf"));
  EXPECT_EQ(files_in("dynamic_log"), 0u);
  if (!root) GTEST_SKIP() << "the cases of other owners, modes and devices need root";
  if (!have_device) GTEST_SKIP() << "the device case was not run: mknod is not allowed here";
}

// The performance report printed on Letter and on A4: each page is of the printer's paper,
// and each page image lies whole inside the part of it the printer prints on (no edge of a
// table lost), as wide as that part allows, with its aspect kept.
TEST_F(ReportExportTest, PrintedPagesLieInsideThePrintableAreaOfLetterAndA4) {
  constexpr double kPt = 72.0 / 25.4;
  struct Case {
    const char* name;
    ui::Paper paper;
  } cases[] = {
      {"Letter", {215.9, 279.4, 6.35, 6.35, 12.7, 12.7}},
      {"A4", {210.0, 297.0, 6.35, 6.35, 12.7, 12.7}},
      {"A4, wide margins", {210.0, 297.0, 10.0, 12.0, 20.0, 15.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::script::Operator op(ui::qt::view_driver());
    op.use_printers(ui::PrinterList{"Office", {"Office"}}, ui::kOk, c.paper);
    op.answer_print_dialog(true, "Office", 1);
    const auto r = op.run([] { dynamic_report(panels.menu_bar, MNBARDYNA_COMPLIANCE_PRINTER, nullptr, panels.DYNA_MAIN); });
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(op.printed().size(), 1u);
    const std::string& pdf = op.printed()[0].pdf;
    const double page_w = c.paper.width_mm * kPt, page_h = c.paper.height_mm * kPt;
    double mw = 0, mh = 0;
    const std::size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [ 0 0 %lf %lf ]", &mw, &mh), 2);
    EXPECT_NEAR(mw, page_w, 0.5);
    EXPECT_NEAR(mh, page_h, 0.5);
    const auto placed = placements(pdf);
    const auto widths = numbers_after(pdf, "/Width "), heights = numbers_after(pdf, "/Height ");
    ASSERT_EQ(placed.size(), 4u);
    ASSERT_EQ(widths.size(), 4u);
    const double left = c.paper.left_mm * kPt, right = page_w - c.paper.right_mm * kPt;
    const double bottom = c.paper.bottom_mm * kPt, top = page_h - c.paper.top_mm * kPt;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      const auto [w, h, x, y] = placed[i];
      EXPECT_GE(x, left - 0.01);
      EXPECT_LE(x + w, right + 0.01);
      EXPECT_GE(y, bottom - 0.01);
      EXPECT_LE(y + h, top + 0.01);
      EXPECT_NEAR(w / h, widths[i] / heights[i], 0.01);
      // Not shrunk more than the paper asks: the full printable width, or the full height of
      // the print area (241 mm down from 12.7 mm below the page's top) within the margins.
      const double area_top = std::min(page_h - 12.7 * kPt, top);
      const double area_h = area_top - std::max(page_h - (12.7 + 241.0) * kPt, bottom);
      EXPECT_TRUE(w > right - left - 0.5 || h > area_h - 0.5) << w << " x " << h;
      EXPECT_NEAR(y + h, area_top, 0.5);  // at the top of the print area
    }
  }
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
