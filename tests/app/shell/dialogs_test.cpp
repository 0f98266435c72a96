// The entry keypads and the antenna picker under the scripted operator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/antenna_picker.h"
#include "app/core/busy_lock.h"
#include "app/capture/table_entry.h"
#include "app/core/keypads.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/instruments/static/static_generator.h"
#include "app/instruments/static/static_sequence.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

using ui::script::panel;

// Each test here starts with the shell callbacks registered and the static window built; the build
// must return 1, and abort_flag is 0 before any dialog opens, whatever an earlier test left in it.
class Dialogs : public WindowFixture {
 protected:
  // The order matters: the base SetUp runs first, and the callbacks are registered before the
  // window is built.
  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
  }
  // The -1 start marks a read that left v unset, so a failed read can never pass an expectation of
  // 0 or 1.
  static int dimmed(int p) {
    int v = -1;
    ui::get_panel_attribute(p, ui::PanelAttr::Dimmed, v);
    return v;
  }
  // Returns the ring's current index, or -1 if the read did not set it.
  static int ring_index(int p, int control) {
    int i = -1;
    ui::get_ctrl_index(p, control, i);
    return i;
  }
};

// The four ways a keypad case can end. The switch below maps Done and Cancel to button presses,
// and Enter and Escape to key events on the keypad.
enum class Close { Done, Enter, Escape, Cancel };

// Worked cases. -1500 shows as "1500" with the sign ring at index 1. Escape and Cancel return 0
// and leave the start value. Typing 9 against a maximum of 5 still returns 1 but keeps 100. A
// start of KEYPAD_NO_INFO shows "No Info".
TEST_F(Dialogs, NumericKeypadSentinelsSignsAndRange) {
  // ring is the expected sign-ring index, where -1 means the ring is not read. result and value
  // are what the dialog must return and leave behind.
  const struct {
    const char* label;
    double start, maximum, minimum;
    int sign_list;
    std::string typed;
    Close close;
    std::string field_at_open;
    int ring;
    int result;
    double value;
  } cases[] = {
      {"NACp", KEYPAD_NO_INFO, 11, 0, 0, "", Close::Done, "No Info", -1, 1, KEYPAD_NO_INFO},
      {"Vertical Rate (ft/min)", KEYPAD_BLANK, 32000, 0, 1, "", Close::Done, "", 1, 1, KEYPAD_BLANK},
      {"Vertical Rate (ft/min)", -1500, 32000, 0, 1, "", Close::Done, "1500", 1, 1, -1500},
      {"Vertical Rate (ft/min)", -1500, 32000, 0, 1, "7", Close::Escape, "1500", 1, 0, -1500},
      {"Velocity E/W (kts)", 20, 2000, 0, 1, "7", Close::Cancel, "20", 0, 0, 20},
      {"Altitude (ft)", 100, 999, 0, 0, "25", Close::Enter, "100", -1, 1, 25},
      {"Altitude (ft)", 100, 5, 0, 0, "9", Close::Done, "100", -1, 1, 100},  // out of range: kept
  };
  // Each case gets a fresh Operator. Its steps are queued first and only carried out while
  // numeric_entry_dialog runs inside op.run.
  for (const auto& c : cases) {
    ui::script::Operator op;
    const auto keypad = panel(kDataUir, KEYPAD);
    std::string field;
    int ring = -1, parent_dimmed = -1;
    // The call runs once the keypad is on screen, so it captures the field, the ring and the
    // parent's dimming while the dialog is still open.
    op.wait_for(keypad).call([&] {
      field = text(panels.keypad_dialog, KEYPAD_VALUE);
      if (c.ring >= 0) ring = ring_index(panels.keypad_dialog, KEYPAD_SPHERE);
      parent_dimmed = dimmed(panels.ADSB);
    });
    if (!c.typed.empty()) op.type(keypad, c.typed);
    switch (c.close) {
      case Close::Done:
        op.press(keypad, KEYPAD_BTN_DONE);
        break;
      case Close::Enter:
        op.key(keypad, ui::kKeyEnter);
        break;
      case Close::Escape:
        op.key(keypad, ui::kKeyEscape);
        break;
      case Close::Cancel:
        op.press(keypad, KEYPAD_BTN_CANCEL);
        break;
    }
    // value starts at c.start, which is the dialog's initial value, so the Escape and Cancel cases
    // can check that it comes back unchanged.
    double value = c.start;
    // -9 lies outside the 0 and 1 the cases expect, so a result the dialog never wrote cannot
    // pass.
    int result = -9;
    const auto run = op.run([&] {
      result = numeric_entry_dialog(panels.ADSB, c.label, 0, &value, c.maximum, 1, 2, 3, 4, c.minimum, c.sign_list);
    });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(field, c.field_at_open) << c.label;
    if (c.ring >= 0) {
      EXPECT_EQ(ring, c.ring) << c.label;
    }
    EXPECT_EQ(result, c.result) << c.label;
    EXPECT_DOUBLE_EQ(value, c.value) << c.label;
    // The parent must be dimmed while the keypad is shown, and undimmed afterwards. The keypad
    // slot must be back to 0 once the dialog returns.
    EXPECT_EQ(parent_dimmed, 1);
    EXPECT_EQ(dimmed(panels.ADSB), 0);
    EXPECT_EQ(panels.keypad_dialog, 0);
  }
}

// Trace: HOT2 is pressed first, then 5 replaces the preset instead of appending to it. The keys 5,
// '.', 2, 5 give "5.25", and the 7 would be a third decimal, so the value is 5.25. The second
// preset button is labelled "150.00".
TEST_F(Dialogs, NumericKeypadPresetsAndKeys) {
  ui::script::Operator op;
  const auto keypad = panel(kDataUir, KEYPAD);
  std::string hot1, hot2;
  op.wait_for(keypad)
      .call([&] {
        hot1 = label(panels.keypad_dialog, KEYPAD_BTN_HOT1);
        hot2 = label(panels.keypad_dialog, KEYPAD_BTN_HOT2);
      })
      .press(keypad, KEYPAD_BTN_HOT2)
      .press(keypad, KEYPAD_BTN_5)  // a preset makes the next key start afresh
      .press(keypad, KEYPAD_BTN_PERIOD)
      .press(keypad, KEYPAD_BTN_2)
      .press(keypad, KEYPAD_BTN_5)
      .press(keypad, KEYPAD_BTN_7)  // a third decimal is refused
      .press(keypad, KEYPAD_BTN_DONE);
  double value = 0;
  const auto run =
      op.run([&] { numeric_entry_dialog(panels.ADSB, "True Airspeed (kts)", 2, &value, 600, 1, 150, 250, 350, 0, 1); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(hot1, "No Info");
  EXPECT_EQ(hot2, "150.00");
  EXPECT_DOUBLE_EQ(value, 5.25);
}

// Worked cases. "ABCDEF12" opens cut to six characters, and the seventh typed character of
// "4840D61" is refused. Lower-case "4840d6" shown in the other format reads "22040326", which is
// 0x4840D6 in octal, yet the result is still hex. For Mode 3/A the 9 of "77009" is refused, and
// octal 7700 (3584 + 448 = 4032) comes back as "000FC0".
TEST_F(Dialogs, HexOctalKeypad) {
  const struct {
    const char* label;
    std::string start;
    std::string typed;
    bool toggle;
    std::string field_before_done;
    std::string result;
  } cases[] = {
      {"Mode S Address", "ABCDEF12", "", false, "ABCDEF", "ABCDEF"},
      {"Mode S Address", "", "4840D61", false, "4840D6", "4840D6"},
      {"Mode S Address", "", "4840d6", true, "22040326", "4840D6"},
      {"Mode 3/A Code", "", "77009", false, "7700", "000FC0"},
  };
  for (const auto& c : cases) {
    ui::script::Operator op;
    const auto pad = panel(kDataUir, HEXOCTKPD);
    std::string field;
    int fmt_dimmed = -1;
    op.wait_for(pad);
    if (!c.typed.empty()) op.type(pad, c.typed);
    if (c.toggle) op.press(pad, HEXOCTKPD_BTN_FMT);
    op.call([&] {
      field = text(panels.keypad_dialog, HEXOCTKPD_VALUE);
      fmt_dimmed = attribute(panels.keypad_dialog, HEXOCTKPD_BTN_FMT, ui::CtrlAttr::Dimmed);
    });
    op.press(pad, HEXOCTKPD_BTN_DONE);
    // The dialog reads its start text from this buffer and writes its result back into it.
    char big[20] = "";
    copy_text(big, c.start);
    int result = -9;
    const auto run = op.run([&] { result = hex_octal_entry_dialog(panels.ADSB, c.label, big); });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(field, c.field_before_done) << c.typed;
    EXPECT_EQ(std::string(big), c.result) << c.typed;
    // The format button is dimmed only for the Mode 3/A label.
    EXPECT_EQ(fmt_dimmed, std::string(c.label) == "Mode 3/A Code" ? 1 : 0);
  }
}

TEST_F(Dialogs, PositionKeypad) {
  app_settings.position_format = 2;
  const struct {
    double start;
    int select;  // field button to press first, 0 none
    std::string typed;
    bool blank;
    Close close;
    int result;
    double value;
  } cases[] = {
      {45.5125, 0, "", false, Close::Done, 1, 45.5125},
      {45.5125, GPS_KEYPAD_SS_ENTRY, "", false, Close::Done, 1, 45.5125},
      {45.5125, GPS_KEYPAD_DD_ENTRY, "91", false, Close::Done, 1, 9.5125},  // 91 cannot be typed
      {45.5125, GPS_KEYPAD_MM_ENTRY, "15", false, Close::Escape, 0, 45.5125},
      {45.5125, 0, "", true, Close::Done, 1, KEYPAD_BLANK},
      {-45.5125, GPS_KEYPAD_DD_ENTRY, "90", false, Close::Enter, 0, -45.5125},  // beyond 90 degrees
  };
  for (const auto& c : cases) {
    ui::script::Operator op;
    const auto pad = panel(kDataUir, GPS_KEYPAD);
    std::string fields[3];
    op.wait_for(pad).call([&] {
      // This relies on the degree, minute and second fields having consecutive control ids
      // starting at GPS_KEYPAD_DD_ENTRY.
      for (int i = 0; i < 3; ++i) fields[i] = label(panels.keypad_dialog, GPS_KEYPAD_DD_ENTRY + i);
    });
    if (c.select) op.press(pad, c.select);
    if (!c.typed.empty()) op.type(pad, c.typed);
    if (c.blank) op.press(pad, GPS_KEYPAD_BTN_BLANK);
    if (c.close == Close::Done) op.press(pad, GPS_KEYPAD_BTN_DONE);
    if (c.close == Close::Enter) op.key(pad, ui::kKeyEnter);
    if (c.close == Close::Escape) op.key(pad, ui::kKeyEscape);
    double value = c.start;
    int result = -9;
    const auto run = op.run([&] { result = position_entry_dialog(panels.ADSB, "Latitude", &value, 0); });
    ASSERT_TRUE(run.ok) << run.message;
    // The labels hold the magnitude, so the -45.5125 case also opens as 45, 30, 45.0000.
    EXPECT_EQ(fields[0], "45");
    EXPECT_EQ(fields[1], "30");
    EXPECT_EQ(fields[2], "45.0000");
    EXPECT_EQ(result, c.result) << c.typed;
    EXPECT_NEAR(value, c.value, 1e-9) << c.typed;
  }
}

// Letters are made capitals and the size caps the length. "ab12cd34x" keeps eight characters with
// size 8 and four with size 4, while "a-b c" drops the dash and keeps the space.
TEST_F(Dialogs, TextKeypadCapitalsAndLength) {
  const struct {
    std::string typed;
    int size;
    std::string result;
  } cases[] = {{"ab12cd34x", 8, "AB12CD34"}, {"ab12cd34x", 4, "AB12"}, {"a-b c", 8, "AB C"}};
  for (const auto& c : cases) {
    ui::script::Operator op;
    const auto pad = panel(kDataUir, KPDTXT);
    op.wait_for(pad).type(pad, c.typed).press(pad, KPDTXT_BTN_DONE);
    // "OLD" must be replaced entirely. Ten bytes hold the longest result, eight characters, plus
    // its terminator.
    char out[10] = "OLD";
    int result = -9;
    const auto run = op.run([&] { result = text_entry_dialog(panels.ADSB, out, c.size, "Flight ID"); });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(out), c.result) << c.typed;
  }
}

// Shown as the data-table entry shows it: over the static window under the busy lock,
// which dims the picker's parent page.
TEST_F(Dialogs, AntennaPickerChoosesOneClass) {
  // The picker writes its choice into the data table of this page.
  gps_antenna_picker_table = panels.PHYS_GND;
  const auto picker = panel(panels.GPSANTLON);
  // Each pick clears the result and the button colours, takes the busy lock and shows the picker.
  // It queues the presses and a closing key, then spins until a callback sets a nonzero result.
  auto pick = [&](std::initializer_list<int> presses, int close_key) {
    gps_antenna_picker_result = 0;
    reset_gps_antenna_buttons();
    set_ui_busy(1);
    ui::display_panel(panels.GPSANTLON);
    ui::script::Operator op;
    int parent_dimmed = -1;
    op.wait_for(picker).call([&] { parent_dimmed = dimmed(panels.DATAPNL); });
    for (int p : presses) op.press(picker, p);
    if (close_key) op.key(picker, close_key);
    // Only the queued presses and keys can set gps_antenna_picker_result, so the loop ends when
    // the scripted close is handled.
    const auto run = op.run([] {
      while (gps_antenna_picker_result == 0) ui::wait_for_events();
    });
    // The panel is hidden and the lock released before the assertion, because a failing ASSERT
    // returns from the lambda and would otherwise leave both in place for the next pick.
    ui::hide_panel(panels.GPSANTLON);
    set_ui_busy(0);
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(parent_dimmed, 1);
  };
  // Reads column 2, row 3 of the table the picker fills.
  auto cell = [] {
    std::string t;
    ui::get_cell_value(panels.PHYS_GND, kDataTableControl, ui::Cell{2, 3}, t);
    return t;
  };
  // Choosing SEL2 after SEL8 leaves only SEL2 in the chosen colour, and SEL8 returns to the plain
  // button colour.
  pick({GPSANTLON_SEL8, GPSANTLON_SEL2, GPSANTLON_DONE}, 0);
  EXPECT_EQ(cell(), "No Data");
  EXPECT_EQ(attribute(panels.GPSANTLON, GPSANTLON_SEL8, ui::CtrlAttr::BackColor), kAntennaButtonColor);
  EXPECT_EQ(attribute(panels.GPSANTLON, GPSANTLON_SEL2, ui::CtrlAttr::BackColor), kAntennaChosenColor);

  // Done and Enter set the result to 1; Cancel and Escape set it to 2.
  pick({GPSANTLON_SEL1}, ui::kKeyEnter);  // Enter is Done
  EXPECT_EQ(gps_antenna_picker_result, 1);
  EXPECT_EQ(cell(), " ");

  pick({GPSANTLON_SEL5}, ui::kKeyEscape);  // Esc is Cancel: the cell stays
  EXPECT_EQ(gps_antenna_picker_result, 2);
  EXPECT_EQ(cell(), " ");

  // After the reset no button is coloured, yet Done alone still writes "6m".
  pick({GPSANTLON_DONE}, 0);  // reopened: all unselected, Done writes the last choice
  EXPECT_EQ(cell(), "6m");
}

// Every dialog the program waits on with a flag stands alone: while one waits, none of
// them opens anew from a callback (a keypad, an entry of the data tables), the waiting one
// stays in front with the keyboard and keeps its lock, and its own button still ends it.
// A second keypad would end on the first one's flag or take its slot, and its release of
// the lock would leave the first on the screen with the main window free under it.
TEST_F(Dialogs, WhileADialogWaitsNoOtherOpens) {
  // Both callback sets are in place before any opener is tried.
  register_capture_callbacks();
  register_instrument_callbacks();
  char text[20] = "";
  double value = 0;
  // Makes column 2 of the row the active cell, then sends the commit event that opens the table
  // entry.
  const auto commit_cell = [](int page, int row) {
    ui::set_active_cell(page, kDataTableControl, {2, row});
    update_table(page, kDataTableControl, ui::kEventCommit, nullptr, 0, 0);
  };
  struct Opener {
    const char* what;
    std::function<int()> open;  // a keypad's result; 0 for the table entries
  };
  // Entry 5 is reused below as the way the picker is opened as a waiting dialog.
  const std::vector<Opener> openers = {
      {"numeric keypad", [&] { return numeric_entry_dialog(panels.ADSB, "Altitude (ft)", 0, &value, 999, 1, 2, 3, 4, 0, 0); }},
      {"hex/octal keypad", [&] { return hex_octal_entry_dialog(panels.ADSB, "Mode S Address", text); }},
      {"position keypad", [&] { return position_entry_dialog(panels.ADSB, "Latitude", &value, 0); }},
      {"text keypad", [&] { return text_entry_dialog(panels.ADSB, text, 8, "Flight ID"); }},
      {"address entry", [&] { commit_cell(panels.ADDRESS, 1); return 0; }},
      {"antenna offset picker", [&] { commit_cell(panels.PHYSICAL, 3); return 0; }},
  };
  struct Waiting {
    const char* what;
    ui::script::PanelRef dialog;
    int close;
    std::function<void()> open;
  };
  // Each entry names the dialog to wait for, the control that ends it, and the call that opens it
  // and then waits.
  const std::vector<Waiting> waiting = {
      {"numeric keypad", panel(kDataUir, KEYPAD), KEYPAD_BTN_CANCEL, openers[0].open},
      {"hex/octal keypad", panel(kDataUir, HEXOCTKPD), HEXOCTKPD_BTN_CANCEL, openers[1].open},
      {"position keypad", panel(kDataUir, GPS_KEYPAD), GPS_KEYPAD_BTN_CANCEL, openers[2].open},
      {"text keypad", panel(kDataUir, KPDTXT), KPDTXT_BTN_CANCEL, openers[3].open},
      {"antenna offset picker", panel(panels.GPSANTLON), GPSANTLON_CANCEL, openers[5].open},
      {"User Intervention", panel(panels.INTERVENT), INTERVENT_OK, [] { intervention("Set the UUT to Airborne."); }},
      {"generator question", panel(panels.PELLAMPOPUP), PELLAMPOPUP_CONTINUE, [] { ask_generator_continue(); }},
  };
  const auto visible = [](int p) {
    int v = 0;
    ui::get_panel_attribute(p, ui::PanelAttr::Visible, v);
    return v;
  };
  for (const Waiting& w : waiting) {
    SCOPED_TRACE(w.what);
    ui::script::Operator op;
    // While the dialog waits, every opener must return 0 and leave the keypad slot, the picker's
    // visibility and the main window's dimming as they were. The waiting dialog must stay visible
    // and active.
    op.wait_for(w.dialog).call([&] {
      const int dialog = ui::script::resolve(w.dialog);
      const int keypad = panels.keypad_dialog;
      const int locked = dimmed(panels.ADSB);
      for (const Opener& o : openers) {
        SCOPED_TRACE(o.what);
        // Moving the active panel away first means the check below sees the waiting dialog take
        // the keyboard back, not merely keep it.
        ui::set_active_panel(panels.ADSB);  // as a click on the main window would
        EXPECT_EQ(o.open(), 0);
        EXPECT_EQ(panels.keypad_dialog, keypad);
        EXPECT_EQ(visible(panels.GPSANTLON), dialog == panels.GPSANTLON ? 1 : 0);
        EXPECT_EQ(dimmed(panels.ADSB), locked);
        EXPECT_EQ(ui::get_active_panel(), dialog) << "the waiting dialog keeps the keyboard";
        EXPECT_EQ(visible(dialog), 1);
      }
    });
    // This press is queued after the call, so it is what finally ends the waiting dialog.
    op.press(w.dialog, w.close);
    const auto run = op.run(w.open);
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(panels.keypad_dialog, 0);
    // Once the dialog has returned, none of these panels may stay shown and the main window must
    // be free.
    for (int p : {panels.GPSANTLON, panels.INTERVENT, panels.PELLAMPOPUP}) EXPECT_EQ(visible(p), 0) << p;
    EXPECT_EQ(dimmed(panels.ADSB), 0);
  }
}

}  // namespace
}  // namespace varnel
