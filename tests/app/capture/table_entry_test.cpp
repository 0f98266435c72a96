// The column-2 entries of the data tables, as the operator uses them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/table_entry.h"
#include "app/capture/uat_capture.h"
#include "app/core/folders.h"
#include "app/core/antenna_picker.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/script/operator.h"
#include "tests/app/capture/capture_fixture.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

using ui::script::panel;
using ui::script::PanelRef;

// A rerun of the analysis rewrites the registration cell of the expected address.
constexpr char kExpected[] = "A00001 (50000001)";
// arm puts this in the registration cell; every analysis run overwrites it, so finding it still
// there means no run happened.
constexpr char kSentinel[] = "not rerun";
// What a rerun writes into the registration cell for the expected address A00001.
constexpr char kRerun[] = "N1 United States";

// Builds the static window with the shell and capture callbacks and clears abort_flag so the
// analysis can run; teardown resets both capture paths to kNoFile so no loaded file reaches the
// next test.
class TableEntry : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    register_capture_callbacks();
    // An ASSERT in SetUp ends the test here when the window cannot be built.
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
  }
  void TearDown() override {
    copy_text(adsb_file_path, kNoFile);
    copy_text(uat_file_path, kNoFile);
    WindowFixture::TearDown();
  }
  // Column 2 is the operator's entry column, so set and get need only a panel and a row.
  static void set(int p, int row, const std::string& text) { ui::set_cell_value(p, kDataTableControl, {2, row}, text); }
  static std::string get(int p, int row) {
    std::string t;
    ui::get_cell_value(p, kDataTableControl, {2, row}, t);
    return t;
  }
  // Places the expected address in ADDRESS row 1 and the sentinel in row 2 before each action
  // whose rerun is checked.
  static void arm() {
    set(panels.ADDRESS, 1, kExpected);
    set(panels.ADDRESS, 2, kSentinel);
  }
  static bool reran() { return get(panels.ADDRESS, 2) == kRerun; }

  // The tabs that bring a data page to the front.
  static void show(ui::script::Operator& op, int p) {
    // Ground pages sit under the DATAGND tab and all others under DATAAIR, so three tab selections
    // bring a page forward: data panel, state, page.
    const bool ground = p == panels.ADDR_GND || p == panels.PHYS_GND || p == panels.POS_GND || p == panels.QUAL_GND;
    op.select_tab(panel(panels.DATAPNL)).select_tab(panel(ground ? panels.DATAGND : panels.DATAAIR)).select_tab(panel(p));
  }
  // Clicks the cell, lets steps work the dialog that opens, and runs until done.
  void use(int p, ui::Cell cell, const std::function<void(ui::script::Operator&)>& steps) {
    // The operator queues the steps, and run then executes them against the event loop.
    ui::script::Operator op;
    show(op, p);
    op.click_cell(panel(p), kDataTableControl, cell);
    steps(op);
    // Without this quit, run_user_interface would not return and the run would never end.
    op.call([] { ui::quit_user_interface(); });
    // run.ok false carries its message into the assertion.
    const auto run = op.run([] { ui::run_user_interface(); });
    ASSERT_TRUE(run.ok) << run.message;
  }
};

// The three keypad dialogs that the tests wait for and press.
const PanelRef kKeypad = panel(kDataUir, KEYPAD);
const PanelRef kHexPad = panel(kDataUir, HEXOCTKPD);
const PanelRef kTextPad = panel(kDataUir, KPDTXT);

// Each row sets a POS_GND cell, opens its keypad, reads the field and sign control as opened,
// optionally clears or types, and confirms with Done. The keypad opens on the bare number
// ("500ft/min Down" opens "500" with sign 1, "Up" with 0); typing 0 on a Down rate writes "0ft/min
// Up", and a cleared angle writes an empty cell.
TEST_F(TableEntry, NumericEntriesReadAndWriteTheirCells) {
  const struct {
    int row;
    std::string before;
    std::string typed;  // empty: confirmed unchanged
    bool clear;
    std::string field_at_open;
    int sign_at_open;  // -1: no sign list
    std::string after;
  } cases[] = {
      {4, "500ft/min Down", "0", false, "500", 1, "0ft/min Up"},
      {4, "100ft/min Up", "640", false, "100", 0, "640ft/min Up"},
      {11, "20kts W", "", false, "20", 1, "20kts W"},
      {12, "No Info", "", false, "No Info", -1, "No Info"},
      {12, "7kts N", "15", false, "7", 0, "15kts N"},
      {5, "", "", false, "", -1, ""},
      {6, "45\xB0", "", true, "45", -1, ""},
      {9, "375kts", "", false, "375", -1, "375kts"},
  };
  for (const auto& c : cases) {
    // Re-armed for each row, since every row checks for its own rerun.
    arm();
    set(panels.POS_GND, c.row, c.before);
    std::string field;
    int sign = -1;
    use(panels.POS_GND, {2, c.row}, [&](ui::script::Operator& op) {
      // Read inside the script while the keypad is still open.
      op.wait_for(kKeypad).call([&] {
        field = text(panels.keypad_dialog, KEYPAD_VALUE);
        if (c.sign_at_open >= 0) ui::get_value(panels.keypad_dialog, KEYPAD_SPHERE, sign);
      });
      if (c.clear) op.press(kKeypad, KEYPAD_BTN_CLR);
      if (!c.typed.empty()) op.type(kKeypad, c.typed);
      op.press(kKeypad, KEYPAD_BTN_DONE);
    });
    EXPECT_EQ(field, c.field_at_open) << c.before;
    if (c.sign_at_open >= 0) {
      EXPECT_EQ(sign, c.sign_at_open) << c.before;
    }
    EXPECT_EQ(get(panels.POS_GND, c.row), c.after) << c.before;
    // Every row reruns, even those confirmed unchanged or left empty.
    EXPECT_TRUE(reran()) << c.before;
  }
}

TEST_F(TableEntry, AddressCallSignAndModeACode) {
  arm();
  // Lower-case "3c4421" is stored upper case with its octal value: 0x3C4421 is octal 17042041; the
  // registration cell fills with D-AAAA Germany.
  use(panels.ADDR_GND, {2, 1}, [](ui::script::Operator& op) { op.wait_for(kHexPad).type(kHexPad, "3c4421").press(kHexPad, HEXOCTKPD_BTN_DONE); });
  EXPECT_EQ(get(panels.ADDR_GND, 1), "3C4421 (17042041)");
  EXPECT_EQ(get(panels.ADDR_GND, 2), "D-AAAA Germany");
  EXPECT_TRUE(reran());

  // An emptied address empties the registration cell too.
  use(panels.ADDR_GND, {2, 1}, [](ui::script::Operator& op) {
    op.wait_for(kHexPad).press(kHexPad, HEXOCTKPD_BTN_CLR).press(kHexPad, HEXOCTKPD_BTN_DONE);
  });
  // Clearing the address also empties the registration cell in row 2.
  EXPECT_EQ(get(panels.ADDR_GND, 1), "");
  EXPECT_EQ(get(panels.ADDR_GND, 2), "");

  // The text keypad stores the call sign upper case.
  use(panels.ADDRESS, {2, 3}, [](ui::script::Operator& op) { op.wait_for(kTextPad).type(kTextPad, "ual123").press(kTextPad, KPDTXT_BTN_DONE); });
  EXPECT_EQ(get(panels.ADDRESS, 3), "UAL123");
  use(panels.ADDRESS, {2, 4}, [](ui::script::Operator& op) { op.wait_for(kHexPad).type(kHexPad, "1200").press(kHexPad, HEXOCTKPD_BTN_DONE); });
  EXPECT_EQ(get(panels.ADDRESS, 4), "1200");

  // Cancel: nothing changes and the analysis does not run.
  arm();
  // Cancel after typing "7" keeps "1200" and starts no analysis.
  use(panels.ADDRESS, {2, 4}, [](ui::script::Operator& op) { op.wait_for(kHexPad).type(kHexPad, "7").press(kHexPad, HEXOCTKPD_BTN_CANCEL); });
  EXPECT_EQ(get(panels.ADDRESS, 4), "1200");
  EXPECT_FALSE(reran());
}

// The keypads open on screen now, dead or alive.
int open_keypads() {
  // Counts top-level panels of kDataUir whose resource is one of the four keypads; each comparison
  // adds 0 or 1.
  int n = 0;
  for (int p : ui::top_level_panels()) {
    int resource = 0;
    std::string file;
    ui::get_panel_attribute(p, ui::PanelAttr::ResourceId, resource);
    ui::get_panel_attribute(p, ui::PanelAttr::FileName, file);
    n += file == kDataUir && (resource == KEYPAD || resource == HEXOCTKPD || resource == GPS_KEYPAD || resource == KPDTXT);
  }
  return n;
}

int shown_dimmed(int p) {
  // Starts at -1 so an unread attribute shows as neither 0 nor 1.
  int v = -1;
  ui::get_panel_attribute(p, ui::PanelAttr::ShownDimmed, v);
  return v;
}

// A cell clicked again while its keypad waits opens no second keypad: the click is refused,
// as on everything on the data pages under the lock (tables, their drop-downs such as "UAT
// In", the verdict table), and a commit that reaches the table anyway opens nothing and
// leaves the lock on. Cancel leaves no keypad, and the page takes input again.
TEST_F(TableEntry, ACellClickedTwiceOpensOneKeypadAndCancelLeavesNone) {
  const struct {
    int page;
    int row;
    PanelRef keypad;
    int cancel;
  } cases[] = {
      {panels.ADDRESS, 3, kTextPad, KPDTXT_BTN_CANCEL},
      {panels.ADDR_GND, 1, kHexPad, HEXOCTKPD_BTN_CANCEL},
      {panels.POSITION, 4, kKeypad, KEYPAD_BTN_CANCEL},
  };
  // Each case opens a keypad on one page, tries every refused input while it waits, then cancels.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    set(c.page, c.row, "");
    const std::string before = get(c.page, 5);
    // keypad starts at -2 and active at -1 so the two cannot match unless both are set inside the
    // script.
    int keypads_meanwhile = -1, active = -1, keypad = -2, locked = -1;
    use(c.page, {2, c.row}, [&](ui::script::Operator& op) {
      op.wait_for(c.keypad).call([&] {
        // The tab tried is the same state's quality page, and the data tab tried is the other
        // state's.
        const int ground = c.page == panels.ADDR_GND ? 1 : 0;
        EXPECT_EQ(ui::input::click_cell(c.page, kDataTableControl, {2, c.row}), ui::kErrInputRefused);
        EXPECT_EQ(ui::input::enter_cell(c.page, kDataTableControl, {2, 5}, "Capable"), ui::kErrInputRefused);
        EXPECT_EQ(ui::input::click_cell(panels.ADSB, ADSB_AC20165TABLE, {1, 1}), ui::kErrInputRefused);
        EXPECT_EQ(ui::input::select_tab(ground ? tabs.ground_tabs : tabs.airborne_tabs, ground ? panels.QUAL_GND : panels.QUALITY),
                  ui::kErrInputRefused);
        EXPECT_EQ(ui::input::select_tab(tabs.data_tabs, ground ? panels.DATAAIR : panels.DATAGND), ui::kErrInputRefused);
        // The commit of a second click, had it come through.
        ui::set_active_cell(c.page, kDataTableControl, {2, c.row});
        update_table(c.page, kDataTableControl, ui::kEventCommit, nullptr, 0, 0);
        // Captured while the keypad is open; after the script it is gone.
        keypads_meanwhile = open_keypads();
        active = ui::get_active_panel();
        keypad = panels.keypad_dialog;
        locked = shown_dimmed(c.page);
      });
      op.press(c.keypad, c.cancel);
    });
    EXPECT_EQ(keypads_meanwhile, 1);
    EXPECT_EQ(active, keypad) << "the keypad keeps the keyboard";
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(open_keypads(), 0);
    EXPECT_EQ(panels.keypad_dialog, 0);
    EXPECT_EQ(shown_dimmed(c.page), 0);
    // Row 5 is unchanged, so the refused "Capable" entry was never written.
    EXPECT_EQ(get(c.page, 5), before);
  }
  // Free again: the drop-down takes a choice, and the analysis runs on it.
  arm();
  // With the lock gone, entering "Capable" in row 5 is accepted and triggers a rerun.
  use(panels.ADDRESS, {2, 5}, [](ui::script::Operator& op) {
    op.enter_cell(panel(panels.ADDRESS), kDataTableControl, {2, 5}, "Capable");
  });
  EXPECT_EQ(get(panels.ADDRESS, 5), "Capable");
  EXPECT_TRUE(reran());
}

// Cancel in the antenna picker keeps the cell and starts no analysis, even after a selection; Done
// writes the choice, triggers a rerun and hides the picker.
TEST_F(TableEntry, AntennaPickerWritesOnDoneOnly) {
  arm();
  set(panels.PHYSICAL, 3, "2m");
  use(panels.PHYSICAL, {2, 3}, [](ui::script::Operator& op) {
    const PanelRef picker = panel(panels.GPSANTLON);
    op.wait_for(picker).press(picker, GPSANTLON_SEL5).press(picker, GPSANTLON_CANCEL);
  });
  EXPECT_EQ(get(panels.PHYSICAL, 3), "2m");
  EXPECT_FALSE(reran());
  std::string chosen;
  use(panels.PHYSICAL, {2, 3}, [&](ui::script::Operator& op) {
    const PanelRef picker = panel(panels.GPSANTLON);
    // gps_antenna_choice is read after the selection but before Done, to compare with what Done
    // writes.
    op.wait_for(picker).press(picker, GPSANTLON_SEL5).call([&] { chosen = gps_antenna_choice; }).press(picker, GPSANTLON_DONE);
  });
  EXPECT_EQ(get(panels.PHYSICAL, 3), chosen);
  EXPECT_TRUE(reran());
  int visible = -1;
  ui::get_panel_attribute(panels.GPSANTLON, ui::PanelAttr::Visible, visible);
  EXPECT_EQ(visible, 0);
}

// Clicks on ADDRESS rows 5 and 2 and on columns 1 and 3, and on POSITION row 7, open no keypad and
// start no analysis; a ring choice on QUALITY row 1 does rerun.
TEST_F(TableEntry, RingChangesRerunAndOtherCellsOpenNothing) {
  arm();
  for (const ui::Cell cell : {ui::Cell{2, 5}, ui::Cell{2, 2}, ui::Cell{1, 1}, ui::Cell{3, 1}}) {
    use(panels.ADDRESS, cell, [](ui::script::Operator&) {});
    EXPECT_EQ(panels.keypad_dialog, 0);
  }
  use(panels.POSITION, {2, 7}, [](ui::script::Operator&) {});
  EXPECT_EQ(panels.keypad_dialog, 0);
  EXPECT_FALSE(reran());

  ui::script::Operator op;
  show(op, panels.QUALITY);
  op.enter_cell(panel(panels.QUALITY), kDataTableControl, {2, 1}, "<10m/s").call([] { ui::quit_user_interface(); });
  const auto run = op.run([] { ui::run_user_interface(); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_TRUE(reran());
}

// A capture chosen in the menu that is a FIFO or a folder is refused with its reason; read
// as a capture it was taken as a file without valid data. The capture loaded before stays.
TEST_F(TableEntry, ACaptureThatIsNoRegularFileIsRefusedWithItsReason) {
  // The fifo and the folder are made where the capture menus look, named as the two capture kinds.
  std::filesystem::create_directories(static_log_folder());
  const std::filesystem::path log = static_log_folder();
  const std::string fifo = (log / "cap.ads").string(), folder = (log / "cap.uat").string();
  // mkfifo creates a named pipe; it must exist before the ADS-B load can be refused.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  struct Case {
    std::string file;
    // A menu callback; the test calls it with the menu bar, item 0, no data and the ADSB panel.
    void (*open)(int, int, void*, int);
    int name_control;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {fifo, open_adsb_file, ADSB_ADSBFILE, adsb_file_path,
       "Diagnostic Message:  cap.ads is not read: it is not a regular file."},
      {folder, open_uat_file, ADSB_UATFILE, uat_file_path, "Diagnostic Message:  cap.uat is not read: it is a folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ui::script::Operator op;
    op.choose_file(c.file);
    // run executes the open callback directly; choose_file answers the file dialog it shows.
    const auto run = op.run([&] { c.open(panels.menu_bar, 0, nullptr, panels.ADSB); });
    ASSERT_TRUE(run.ok) << run.message;
    std::string message, name;
    ui::get_value(panels.ADSB, ADSB_TEXTMSG, message);
    ui::get_value(panels.ADSB, c.name_control, name);
    EXPECT_EQ(message, c.message);
    // No capture was loaded earlier in this test, so the name stays "None" and the path stays
    // kNoFile.
    EXPECT_EQ(name, "None");
    EXPECT_STREQ(c.path, kNoFile);
  }
}

}  // namespace
}  // namespace varnel
