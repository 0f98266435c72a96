/*
 * Checks that the registered panel resource files load: how many panels each file holds, the menu
 * labels, the control numbers and table sizes other code depends on, and the geometry of the two
 * main windows. Registration happens once for the suite, and ui::reset after each test discards
 * the panels it loaded.
 */
#include "app/ui/panel_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

namespace varnel {
namespace {

class PanelFiles : public ::testing::Test {
 protected:
  // Registration runs once before any test in the suite, and an ASSERT failure here stops the
  // suite.
  static void SetUpTestSuite() { ASSERT_EQ(register_panel_files(), 0); }
  // Drops every panel a test loaded, so panel handles do not pile up across tests.
  void TearDown() override { ui::reset(); }
};

TEST_F(PanelFiles, EveryPanelOfEveryFileLoads) {
  const struct {
    const char* file;
    int panels;
  } files[] = {{"varnel.uir", 4},         {"data.uir", 16},           {"report.uir", 3},
               {"instrument.uir", 9},     {"dynamic_main.uir", 7},    {"dynamic_instrument.uir", 9},
               {"dynamic_latency.uir", 4}, {"dynamic_report.uir", 10}};
  for (const auto& f : files) {
    for (int id = 1; id <= f.panels; ++id) EXPECT_GT(ui::load_panel(0, f.file, id), 0) << f.file << " " << id;
    // Loading one id past the last must fail with kErrResourceNotFound, which pins each file's
    // panel count exactly.
    EXPECT_EQ(ui::load_panel(0, f.file, f.panels + 1), ui::kErrResourceNotFound) << f.file;
  }
}

TEST_F(PanelFiles, MenuBarsCarryTheirItemsAndLabels) {
  const int adsb = ui::load_panel(0, kVarnelUir, ADSB);
  const int bar = ui::load_menu_bar(adsb, kVarnelUir, MENUBAR);
  ASSERT_GT(bar, 0);
  const struct {
    int item;
    const char* label;
  } items[] = {{MENUBAR_MODE_STATIC, "Static Test"},
               {MENUBAR_FILE_USERDEFINED_OPEN, "Load..."},
               {MENUBAR_COMPLIANCE_SAVE, "Save report as text..."},
               {MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM, "DD\xB0 MM.MMM'"},
               {26, "DD\xB0 MM' SS.SS\""},
               {29, "About Varnel Application"}};
  for (const auto& i : items) {
    std::string label;
    ASSERT_EQ(ui::get_menu_attribute(bar, i.item, ui::MenuAttr::LabelText, label), 0) << i.item;
    EXPECT_EQ(label, i.label);
  }
  const int dyna = ui::load_panel(0, kDynamicMainUir, DYNA_MAIN);
  const int dbar = ui::load_menu_bar(dyna, kDynamicMainUir, MNBARDYNA);
  ASSERT_GT(dbar, 0);
  std::string label;
  // The dynamic menu bar's items 12 and 21 are checked by number, since no named constant exists
  // for them.
  ASSERT_EQ(ui::get_menu_attribute(dbar, 12, ui::MenuAttr::LabelText, label), 0);
  EXPECT_EQ(label, "Save Performance Report raw data...");
  ASSERT_EQ(ui::get_menu_attribute(dbar, 21, ui::MenuAttr::LabelText, label), 0);
  EXPECT_EQ(label, "About Varnel Application");
}

TEST_F(PanelFiles, ControlsWhoseNumbersTheCodeReliesOn) {
  const int closemsg = ui::load_panel(0, kVarnelUir, CLOSEMSG);
  std::string label;
  // The close-message panel's YES and NO buttons must be controls 2 and 3.
  ASSERT_EQ(ui::get_attribute(closemsg, 2, ui::CtrlAttr::LabelText, label), 0);
  EXPECT_EQ(label, "YES");
  ASSERT_EQ(ui::get_attribute(closemsg, 3, ui::CtrlAttr::LabelText, label), 0);
  EXPECT_EQ(label, "NO");
  // The data tables are control 3 with 10, 4, 12 and 8 rows.
  const struct {
    int panel, rows;
  } tables[] = {{ADDRESS, 10}, {PHYS_GND, 4}, {POSITION, 12}, {QUAL_GND, 8}};
  for (const auto& t : tables) {
    const int p = ui::load_panel(0, kDataUir, t.panel);
    int rows = 0;
    ASSERT_EQ(ui::get_num_table_rows(p, 3, rows), 0);
    EXPECT_EQ(rows, t.rows);
  }
  const int quality = ui::load_panel(0, kDataUir, QUALITY);
  std::string cell;
  // Row 8 of the quality table is labelled in column 1, and its column 2 starts as a single blank.
  ASSERT_EQ(ui::get_cell_value(quality, QUALITY_TABLE, {1, 8}, cell), 0);
  EXPECT_EQ(cell, "Geo Vertical Accuracy");
  ASSERT_EQ(ui::get_cell_value(quality, QUALITY_TABLE, {2, 8}, cell), 0);
  EXPECT_EQ(cell, " ");
}

// The pages of a main window's tab control end above its diagnostic line (a page is drawn
// over its host's controls), and the window leaves room on a screen 768 pixels high for a
// title bar and a menu bar of up to 30 pixels each.
TEST_F(PanelFiles, MainWindowsShowTheirDiagnosticLineAndFitTheScreen) {
  const struct {
    const char* file;
    int window, canvas, line;
    struct {
      const char* file;
      int panel;
    } pages[3];
  } windows[] = {
      {kVarnelUir, ADSB, ADSB_PARENT_CANVAS, ADSB_TEXTMSG,
       {{kDataUir, DATAPNL}, {kReportUir, REPORTPNL}, {kInstrumentUir, INSTPNL}}},
      {kDynamicMainUir, DYNA_MAIN, DYNA_MAIN_PARENT_CANVAS, DYNA_MAIN_TEXTMSG,
       {{kDynamicInstrumentUir, INST_SETUP}, {kDynamicReportUir, DYNAMICREP}, {kDynamicLatencyUir, LATENCY}}},
  };
  auto ctrl = [](int panel, int control, ui::CtrlAttr attr) {
    int v = -1;
    EXPECT_EQ(ui::get_attribute(panel, control, attr, v), 0);
    return v;
  };
  auto height_of = [](int panel) {
    int v = -1;
    EXPECT_EQ(ui::get_panel_attribute(panel, ui::PanelAttr::Height, v), 0);
    return v;
  };
  for (const auto& w : windows) {
    const int window = ui::load_panel(0, w.file, w.window);
    ASSERT_GT(window, 0) << w.file;
    const int line_top = ctrl(window, w.line, ui::CtrlAttr::Top);
    EXPECT_LE(line_top + ctrl(window, w.line, ui::CtrlAttr::Height), height_of(window)) << w.file;
    // Pages are drawn starting one tab row below the canvas top.
    const int page_top = ctrl(window, w.canvas, ui::CtrlAttr::Top) + ui::kTabRowHeight;
    for (const auto& page : w.pages) {
      const int p = ui::load_panel(window, page.file, page.panel);
      ASSERT_GT(p, 0) << page.file;
      // Each page, placed at page_top, must end at or above the diagnostic line's top, so no page
      // covers it.
      EXPECT_LE(page_top + height_of(p), line_top) << page.file << " " << page.panel;
    }
    int top = -1;
    ui::get_panel_attribute(window, ui::PanelAttr::Top, top);
    // Window top, plus 30 for the title bar and 30 for the menu bar, plus the window height must
    // not exceed 768.
    EXPECT_LE(top + 30 + 30 + height_of(window), 768) << w.file;
  }
}

}  // namespace
}  // namespace varnel
