// Semantics of the panel model, without a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"
#include "tests/platform/ui/demo_uir.h"

namespace ui = varnel::ui;

namespace {

struct Call {
  int panel, control, event, d1, d2;
};
std::vector<Call> calls;
std::vector<int> menu_calls;

int record_control(int panel, int control, int event, void*, int d1, int d2) {
  calls.push_back({panel, control, event, d1, d2});
  return 0;
}
int record_panel(int panel, int event, void*, int d1, int d2) {
  calls.push_back({panel, 0, event, d1, d2});
  return 0;
}
void record_menu(int, int item, void*, int) { menu_calls.push_back(item); }

// Tab colouring as the shell's tab callbacks do it: the active page 0xE0E0E0, others 0xF0F0F0.
int colour_tabs(int panel, int event, void*, int d1, int d2) {
  calls.push_back({panel, 0, event, d1, d2});
  if (event != ui::kEventTabChanged) return 0;
  const int tab = ui::tab_of_page(panel);
  for (int page : ui::tab_pages(tab))
    ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Color, page == panel ? 0xE0E0E0 : 0xF0F0F0);
  return 0;
}

class UiModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::reset();
    ASSERT_EQ(ui::register_panel_file(demo_uir), ui::kOk);
    ui::register_callback("demo_button", record_control);
    ui::register_callback("demo_table", record_control);
    ui::register_callback("demo_panel", record_panel);
    ui::register_callback("demo_page", colour_tabs);
    ui::register_callback("demo_menu", record_menu);
    calls.clear();
    menu_calls.clear();
    demo = ui::load_panel(0, "demo.uir", DEMO);
    ASSERT_GT(demo, 0);
    ui::install_ctrl_callback(demo, DEMO_NUMERIC, record_control, nullptr);
    ui::install_ctrl_callback(demo, DEMO_RING, record_control, nullptr);
    ui::install_ctrl_callback(demo, DEMO_STRING, record_control, nullptr);
    ASSERT_EQ(ui::display_panel(demo), ui::kOk);
  }
  void TearDown() override { ui::reset(); }
  int demo = 0;
};

TEST_F(UiModel, LoadingGivesNewHandlesAndReportsUnknownFilesAndResources) {
  const int again = ui::load_panel(0, "DEMO.UIR", DEMO);  // any letter case, any folder
  EXPECT_GT(again, demo);
  EXPECT_GT(ui::load_panel(demo, "/some/folder/demo.uir", PAGE1), again);
  EXPECT_EQ(ui::load_panel(0, "missing.uir", 1), ui::kErrFileNotFound);
  EXPECT_EQ(ui::load_panel(0, "demo.uir", 99), ui::kErrResourceNotFound);
  EXPECT_EQ(ui::load_panel(12345, "demo.uir", PAGE1), ui::kErrInvalidPanel);
  std::string constant;
  ui::get_panel_attribute(again, ui::PanelAttr::Constant, constant);
  EXPECT_EQ(constant, "DEMO");
}

TEST_F(UiModel, DiscardTakesChildrenAlong) {
  const int page = ui::load_panel(demo, "demo.uir", PAGE1);
  const int grandchild = ui::load_panel(page, "demo.uir", MODAL);
  ASSERT_EQ(ui::discard_panel(demo), ui::kOk);
  EXPECT_FALSE(ui::panel_exists(page));
  EXPECT_FALSE(ui::panel_exists(grandchild));
  EXPECT_EQ(ui::set_value(demo, DEMO_NUMERIC, 1.0), ui::kErrInvalidPanel);
  // The panel callback heard of the discard.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().event, ui::kEventDiscard);
}

TEST_F(UiModel, NumericWritesAreCoercedIntoRangeAndShownWithThePrecision) {
  struct Case {
    int control;
    double written;
    double read;
    const char* shown;
  } cases[] = {
      {DEMO_NUMERIC, 150.0, 100.0, "100.00"},  // above the maximum
      {DEMO_NUMERIC, -3.0, 0.0, "0.00"},       // below the minimum
      {DEMO_NUMERIC, 12.346, 12.346, "12.35"},  // kept whole, shown with two decimals
      {DEMO_INTEGER, 7.6, 8.0, "8"},            // integer control rounds
      {DEMO_INTEGER, -2.5, -3.0, "-3"},
      {DEMO_INTEGER, -11.0, -10.0, "-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_EQ(ui::set_value(demo, c.control, c.written), ui::kOk);
    double d = 0;
    ASSERT_EQ(ui::get_value(demo, c.control, d), ui::kOk);
    EXPECT_DOUBLE_EQ(d, c.read);
    std::string shown;
    ui::get_display_text(demo, c.control, shown);
    EXPECT_EQ(shown, c.shown);
  }
  // Lowering the maximum pulls the value in.
  ui::set_value(demo, DEMO_NUMERIC, 90.0);
  ASSERT_EQ(ui::set_attribute(demo, DEMO_NUMERIC, ui::CtrlAttr::MaxValue, 50.0), ui::kOk);
  double d = 0;
  ui::get_value(demo, DEMO_NUMERIC, d);
  EXPECT_DOUBLE_EQ(d, 50.0);
  // Numbers and texts do not mix.
  EXPECT_EQ(ui::set_value(demo, DEMO_NUMERIC, "12"), ui::kErrWrongType);
  EXPECT_EQ(ui::set_value(demo, DEMO_STRING, 12), ui::kErrWrongType);
}

TEST_F(UiModel, RingValuesLabelsAndIndexes) {
  // The panel file's list: "3", "5", "Auto" with values 3, 5, 33.
  int v = 0, index = -2, count = 0;
  ASSERT_EQ(ui::get_value(demo, DEMO_RING, v), ui::kOk);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(ui::set_value(demo, DEMO_RING, 33), ui::kOk);
  ui::get_ctrl_index(demo, DEMO_RING, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ui::set_value(demo, DEMO_RING, 7), ui::kErrIndexOutOfRange);  // no such value: unchanged
  ui::get_value(demo, DEMO_RING, v);
  EXPECT_EQ(v, 33);

  // Rebuilt as the port search does: emptied, ports in order, then "Auto".
  ASSERT_EQ(ui::clear_list(demo, DEMO_RING), ui::kOk);
  ui::get_ctrl_index(demo, DEMO_RING, index);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ui::get_value(demo, DEMO_RING, v), ui::kErrIndexOutOfRange);
  for (int port : {3, 5}) ui::insert_list_item(demo, DEMO_RING, -1, std::to_string(port), port);
  ui::insert_list_item(demo, DEMO_RING, -1, "Auto", 33);
  ui::get_num_list_items(demo, DEMO_RING, count);
  EXPECT_EQ(count, 3);
  std::string label;
  ui::get_label_from_index(demo, DEMO_RING, 2, label);
  EXPECT_EQ(label, "Auto");
  ui::get_index_from_value(demo, DEMO_RING, index, 5);
  EXPECT_EQ(index, 1);
  ui::get_index_from_value(demo, DEMO_RING, index, 7);
  EXPECT_EQ(index, -1);
  // Inserting in front keeps the selected item selected.
  ui::set_value(demo, DEMO_RING, 5);
  ui::insert_list_item(demo, DEMO_RING, 0, "1", 1);
  ui::get_value(demo, DEMO_RING, v);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(ui::insert_list_item(demo, DEMO_RING, 0, "x", "text"), ui::kErrWrongType);

  // A ring of texts.
  std::string clock;
  ASSERT_EQ(ui::set_value(demo, DEMO_CLOCK, "USER"), ui::kOk);
  ui::get_value(demo, DEMO_CLOCK, clock);
  EXPECT_EQ(clock, "USER");
  ui::get_display_text(demo, DEMO_CLOCK, clock);
  EXPECT_EQ(clock, "User");
  EXPECT_EQ(ui::set_value(demo, DEMO_CLOCK, "user"), ui::kErrIndexOutOfRange);
}

TEST_F(UiModel, TextsAreBytesAndBoundedCopiesAreTerminated) {
  const std::string degrees = "DD.DDDD\xB0";
  ASSERT_EQ(ui::set_value(demo, DEMO_TEXTMSG, degrees), ui::kOk);
  std::string back;
  ui::get_value(demo, DEMO_TEXTMSG, back);
  EXPECT_EQ(back, degrees);
  ui::get_attribute(demo, DEMO_TEXTMSG, ui::CtrlAttr::LabelText, back);  // a text message's label is its text
  EXPECT_EQ(back, degrees);
  char small[5];
  ASSERT_EQ(ui::get_value(demo, DEMO_TEXTMSG, small, sizeof small), ui::kOk);
  EXPECT_STREQ(small, "DD.D");
}

TEST_F(UiModel, TextBoxLines) {
  ui::append_text_box(demo, DEMO_TEXTBOX, "one\ntwo\n");
  ui::append_text_box(demo, DEMO_TEXTBOX, "three");
  int lines = 0;
  ui::get_num_text_box_lines(demo, DEMO_TEXTBOX, lines);
  EXPECT_EQ(lines, 3);
  std::string line;
  ui::get_text_box_line(demo, DEMO_TEXTBOX, 1, line);
  EXPECT_EQ(line, "two");
  ui::delete_text_box_lines(demo, DEMO_TEXTBOX, 0, 1);
  ui::get_text_box_line(demo, DEMO_TEXTBOX, 0, line);
  EXPECT_EQ(line, "two");
  ui::delete_text_box_lines(demo, DEMO_TEXTBOX, 0, -1);
  ui::get_num_text_box_lines(demo, DEMO_TEXTBOX, lines);
  EXPECT_EQ(lines, 0);
}

// The line count is kept with the text, so every way the text changes must keep it: a
// last line without a line end counts, an empty text has none, and a box over its 4 MiB
// bound loses its oldest whole lines.
TEST_F(UiModel, TextBoxLineCountFollowsEveryChange) {
  auto count = [&] {
    int lines = -1;
    ui::get_num_text_box_lines(demo, DEMO_TEXTBOX, lines);
    return lines;
  };
  const struct {
    const char* what;
    void (*change)(int demo);
    int lines;
  } steps[] = {
      {"set", [](int d) { ui::set_value(d, DEMO_TEXTBOX, "a\nb\nc"); }, 3},
      {"line finished", [](int d) { ui::append_text_box(d, DEMO_TEXTBOX, "\n"); }, 3},
      {"CR LF lines", [](int d) { ui::append_text_box(d, DEMO_TEXTBOX, "$GPGGA\r\n$GPRMC\r\n"); }, 5},
      {"first two gone", [](int d) { ui::delete_text_box_lines(d, DEMO_TEXTBOX, 0, 2); }, 3},
      {"one from inside", [](int d) { ui::delete_text_box_lines(d, DEMO_TEXTBOX, 1, 1); }, 2},
      {"more than there are", [](int d) { ui::delete_text_box_lines(d, DEMO_TEXTBOX, 1, 50); }, 1},
      {"reset", [](int d) { ui::reset_text_box(d, DEMO_TEXTBOX, "x\ny"); }, 2},
      {"emptied", [](int d) { ui::set_value(d, DEMO_TEXTBOX, ""); }, 0},
      // 70,000 lines of 64 bytes: 4,480,000 bytes, over the 4 MiB bound. The box keeps at
      // most seven eighths of it (3,670,016 bytes): the cut of 809,984 bytes (12,656 whole
      // lines) falls on a line start, and the line it falls in goes too: 57,343 lines stay.
      {"over the bound",
       [](int d) {
         std::string many;
         for (int i = 0; i < 70000; ++i) {
           std::string line = "line " + std::to_string(i);
           line.resize(63, '.');
           many += line + '\n';
         }
         ui::append_text_box(d, DEMO_TEXTBOX, many);
       },
       57343},
  };
  for (const auto& s : steps) {
    s.change(demo);
    EXPECT_EQ(count(), s.lines) << s.what;
  }
  std::string first;
  ui::get_text_box_line(demo, DEMO_TEXTBOX, 0, first);
  EXPECT_EQ(first.substr(0, 11), "line 12657.");
}

TEST_F(UiModel, TableCellKindsAndColours) {
  std::string text;
  // From the file: a text cell with its colour, a ring cell whose value is its item's label.
  ui::get_cell_value(demo, DEMO_TABLE, {3, 1}, text);
  EXPECT_EQ(text, "No Data");
  int colour = 0;
  ui::get_cell_attribute(demo, DEMO_TABLE, {3, 1}, ui::CellAttr::TextColor, colour);
  EXPECT_EQ(colour, ui::kRed);
  ui::get_cell_value(demo, DEMO_TABLE, {2, 2}, text);
  EXPECT_EQ(text, " ");
  ASSERT_EQ(ui::set_cell_value(demo, DEMO_TABLE, {2, 2}, "Fail"), ui::kOk);
  ui::get_cell_value(demo, DEMO_TABLE, {2, 2}, text);
  EXPECT_EQ(text, "Fail");
  EXPECT_EQ(ui::set_cell_value(demo, DEMO_TABLE, {2, 2}, "Maybe"), ui::kErrIndexOutOfRange);

  // A text cell turned into a ring gets its own empty list.
  ASSERT_EQ(ui::set_cell_attribute(demo, DEMO_TABLE, {2, 3}, ui::CellAttr::Kind, static_cast<int>(ui::CellKind::Ring)),
            ui::kOk);
  int items = -1;
  ui::get_num_cell_ring_items(demo, DEMO_TABLE, {2, 3}, items);
  EXPECT_EQ(items, 0);
  ui::insert_cell_ring_item(demo, DEMO_TABLE, {2, 3}, -1, "Up");
  ui::insert_cell_ring_item(demo, DEMO_TABLE, {2, 3}, -1, "Dn");
  ui::set_cell_ring_index(demo, DEMO_TABLE, {2, 3}, 1);
  ui::get_cell_value(demo, DEMO_TABLE, {2, 3}, text);
  EXPECT_EQ(text, "Dn");

  // Pass/fail marking: background and text of a result cell.
  ui::set_cell_attribute(demo, DEMO_TABLE, {3, 4}, ui::CellAttr::BackColor, 0xFF0000);
  ui::set_cell_value(demo, DEMO_TABLE, {3, 4}, "Yes");
  ui::get_cell_attribute(demo, DEMO_TABLE, {3, 4}, ui::CellAttr::BackColor, colour);
  EXPECT_EQ(colour, 0xFF0000);

  // Rows inserted take the column defaults; cells outside the table are refused.
  ASSERT_EQ(ui::insert_table_rows(demo, DEMO_TABLE, 2, 1), ui::kOk);
  ui::get_cell_value(demo, DEMO_TABLE, {1, 3}, text);
  EXPECT_EQ(text, "VFR Code");  // moved down one row
  int rows = 0;
  ui::get_num_table_rows(demo, DEMO_TABLE, rows);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(ui::set_cell_value(demo, DEMO_TABLE, {4, 1}, "x"), ui::kErrIndexOutOfRange);
  EXPECT_EQ(ui::set_cell_value(demo, DEMO_TABLE, {1, 0}, "x"), ui::kErrIndexOutOfRange);

  // Selection, active cell, hidden built-in items and the kept settings.
  EXPECT_EQ(ui::set_table_selection(demo, DEMO_TABLE, {1, 1, 1, 1}), ui::kOk);
  EXPECT_EQ(ui::hide_built_in_menu_item(demo, DEMO_TABLE, -3), ui::kOk);
  EXPECT_TRUE(ui::built_in_menu_item_hidden(demo, DEMO_TABLE, -3));
  EXPECT_FALSE(ui::built_in_menu_item_hidden(demo, DEMO_TABLE, -2));
  EXPECT_EQ(ui::set_attribute(demo, DEMO_TABLE, ui::CtrlAttr::TableSetting1523, 0), ui::kOk);
  EXPECT_EQ(ui::set_attribute(demo, DEMO_NUMERIC, ui::CtrlAttr::TableSetting1523, 0), ui::kErrInvalidAttribute);
}

TEST_F(UiModel, ProgramWritesRaiseNoEventsOperatorInputDoes) {
  ui::set_value(demo, DEMO_NUMERIC, 42.0);
  ui::set_value(demo, DEMO_RING, 5);
  ui::set_cell_value(demo, DEMO_TABLE, {2, 1}, "A1B2C3");
  ui::set_cell_value(demo, DEMO_TABLE, {2, 2}, "Pass");
  ui::set_value(demo, DEMO_STRING, "XYZ");
  ui::process_system_events();
  EXPECT_TRUE(calls.empty());

  ASSERT_EQ(ui::input::enter_value(demo, DEMO_NUMERIC, 250.0), ui::kOk);
  ASSERT_EQ(ui::input::enter_cell(demo, DEMO_TABLE, {2, 2}, "Fail"), ui::kOk);
  ASSERT_EQ(ui::input::click_cell(demo, DEMO_TABLE, {2, 1}), ui::kOk);
  ASSERT_EQ(ui::input::click_cell(demo, DEMO_TABLE, {1, 1}), ui::kOk);  // display cell: click only
  ui::process_system_events();
  std::vector<std::vector<int>> got;
  for (auto& c : calls) got.push_back({c.control, c.event, c.d1, c.d2});
  const std::vector<std::vector<int>> want = {
      {DEMO_NUMERIC, ui::kEventValueChanged, 0, 0},
      {DEMO_NUMERIC, ui::kEventCommit, 0, 0},
      {DEMO_TABLE, ui::kEventValueChanged, 2, 2},  // row, column
      {DEMO_TABLE, ui::kEventLeftClick, 1, 2},
      {DEMO_TABLE, ui::kEventCommit, 1, 2},
      {DEMO_TABLE, ui::kEventLeftClick, 1, 1},
  };
  EXPECT_EQ(got, want);
  double d = 0;
  ui::get_value(demo, DEMO_NUMERIC, d);
  EXPECT_DOUBLE_EQ(d, 100.0);  // the operator's entry is coerced too
  ui::Cell active;
  ui::get_active_cell(demo, DEMO_TABLE, active);
  EXPECT_EQ(active.column, 1);
}

// Only a loop that says it waits sleeps, for the sleep policy's time, and only when nothing
// was pending; work that processes events between its steps is never put to sleep, however
// closely its calls follow each other. The sleeps are counted on a virtual clock.
TEST_F(UiModel, OnlyAWaitWithNothingPendingSleeps) {
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock installed(clock);
  const auto work = [] { ui::process_system_events(); };
  const auto wait = [] { ui::wait_for_events(); };
  const auto poll = [] {
    int panel = 0, control = 0;
    ui::get_user_event(false, panel, control);
  };
  const auto wait_with_input = [this] {
    ui::input::enter_value(demo, DEMO_NUMERIC, 5.0);
    ui::wait_for_events();
  };
  struct Case {
    const char* what;
    int policy;
    std::function<void()> call;
    double seconds;  // slept in 100 calls
  };
  const std::vector<Case> cases = {
      {"work, default policy", 2, work, 0.0},
      {"a poll for a commit", 2, poll, 0.0},
      {"a spinning wait, default policy", 2, wait, 100 * 0.020},
      {"a spinning wait, policy 1", 1, wait, 100 * 0.001},
      {"a spinning wait, policy 0", 0, wait, 0.0},
      {"a wait that finds input each time", 2, wait_with_input, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::set_sleep_policy(c.policy);
    const double start = clock.seconds();
    for (int i = 0; i < 100; ++i) c.call();
    EXPECT_NEAR(clock.seconds() - start, c.seconds, 1e-9);
  }
}

TEST_F(UiModel, DimmedOrHiddenTargetsRefuseInput) {
  ui::set_attribute(demo, DEMO_OK, ui::CtrlAttr::Dimmed, 1);
  EXPECT_EQ(ui::input::press(demo, DEMO_OK), ui::kErrInputRefused);
  EXPECT_NE(ui::input::refusal(demo, DEMO_OK).find("DEMO_OK is dimmed"), std::string::npos);
  ui::set_attribute(demo, DEMO_OK, ui::CtrlAttr::Dimmed, 0);
  EXPECT_EQ(ui::input::press(demo, DEMO_LED), ui::kErrInputRefused);  // display only
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 1);
  EXPECT_EQ(ui::input::press(demo, DEMO_OK), ui::kErrInputRefused);
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 0);
  // Dimmed between posting and delivery: dropped.
  ASSERT_EQ(ui::input::press(demo, DEMO_OK), ui::kOk);
  ui::set_attribute(demo, DEMO_OK, ui::CtrlAttr::Dimmed, 1);
  ui::process_system_events();
  EXPECT_TRUE(calls.empty());
}

// A dialog shown as the child of a dimmed window must still be usable, and the busy lock
// dims a window and each of its pages one by one: dimming reaches a panel's own controls
// and menu bar, never its child panels.
TEST_F(UiModel, DimmingAPanelLeavesItsChildPanelsAlone) {
  const int bar = ui::load_menu_bar(demo, "demo.uir", DEMOBAR);
  const int child = ui::load_panel(demo, "demo.uir", MODAL);
  ASSERT_GT(bar, 0);
  ASSERT_GT(child, 0);
  ui::install_ctrl_callback(child, MODAL_DONE, record_control, nullptr);
  ui::display_panel(child);
  struct Step {
    const char* what;
    int parent_dimmed, child_dimmed;
    bool parent_takes, child_takes;
  };
  const Step steps[] = {
      {"parent dimmed, child not", 1, 0, false, true},
      {"both dimmed", 1, 1, false, false},
      {"parent undimmed, child dimmed", 0, 1, true, false},
      {"neither dimmed", 0, 0, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, s.parent_dimmed);
    ui::set_panel_attribute(child, ui::PanelAttr::Dimmed, s.child_dimmed);
    ui::set_value(child, MODAL_NAME, "");
    calls.clear();
    menu_calls.clear();
    EXPECT_EQ(ui::input::press(child, MODAL_DONE) == ui::kOk, s.child_takes);
    EXPECT_EQ(ui::input::enter_value(child, MODAL_NAME, std::string_view("N123")) == ui::kOk, s.child_takes);
    EXPECT_EQ(ui::input::press(demo, DEMO_OK) == ui::kOk, s.parent_takes);
    EXPECT_EQ(ui::input::choose_menu_item(bar, DEMOBAR_HELP_ABOUT) == ui::kOk, s.parent_takes);
    ui::process_system_events();
    int child_commits = 0, parent_commits = 0;
    for (const Call& c : calls)
      if (c.event == ui::kEventCommit) {
        child_commits += c.panel == child && c.control == MODAL_DONE;
        parent_commits += c.panel == demo && c.control == DEMO_OK;
      }
    EXPECT_EQ(child_commits, s.child_takes ? 1 : 0);
    EXPECT_EQ(parent_commits, s.parent_takes ? 1 : 0);
    EXPECT_EQ(menu_calls, s.parent_takes ? std::vector<int>{DEMOBAR_HELP_ABOUT} : std::vector<int>{});
    std::string name;
    ui::get_value(child, MODAL_NAME, name);
    EXPECT_EQ(name, s.child_takes ? "N123" : "");
  }
}

// A busy lock dims a window and the tabs of its tab controls. A page of a dimmed tab, or of
// a tab control on a dimmed panel, is dimmed whole, with the pages inside it: its tables,
// rings and buttons take no input until the lock goes. A dialog shown over a page (a child
// that is no page) keeps its own state, as over a dimmed window.
struct PagesRecorder : ui::Driver {
  std::vector<int> panels;
  void changed(ui::Change what, int handle, int, int) override {
    if (what == ui::Change::Panel) panels.push_back(handle);
  }
};

TEST_F(UiModel, ThePagesOfADimmedTabOrPanelAreDimmedWhole) {
  // demo > page (a tab of demo's tab control) > inner (a tab of the page's own tab control);
  // a dialog shown over demo, and one over the page.
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  const int page = ui::load_panel(demo, "demo.uir", DEMO);
  const int other = ui::load_panel(demo, "demo.uir", PAGE1);
  ASSERT_EQ(ui::tab_add_page(tab, page), ui::kOk);
  ASSERT_EQ(ui::tab_add_page(tab, other), ui::kOk);
  const int inner_tab = ui::tab_convert_canvas(page, DEMO_CANVAS);
  const int inner = ui::load_panel(page, "demo.uir", DEMO);
  ASSERT_EQ(ui::tab_add_page(inner_tab, inner), ui::kOk);
  const int dialog = ui::load_panel(demo, "demo.uir", MODAL);
  const int page_dialog = ui::load_panel(page, "demo.uir", MODAL);
  ui::display_panel(dialog);
  ui::display_panel(page_dialog);
  ui::process_system_events();

  // What the operator does on a panel of the demo kind: a button, a drop-down, a table cell.
  const auto takes_input = [](int p) {
    const bool button = ui::input::press(p, DEMO_OK) == ui::kOk;
    const bool ring = ui::input::choose_ring_index(p, DEMO_RING, 1) == ui::kOk;
    const bool cell = ui::input::click_cell(p, DEMO_TABLE, {2, 2}) == ui::kOk;
    const bool ring_cell = ui::input::enter_cell(p, DEMO_TABLE, {2, 2}, "Pass") == ui::kOk;
    EXPECT_TRUE(button == ring && ring == cell && cell == ring_cell) << "panel " << p;
    ui::process_system_events();
    return button;
  };
  const auto dialog_takes_input = [](int p) { return ui::input::press(p, MODAL_DONE) == ui::kOk; };
  const auto shown_dimmed = [](int p) {
    int v = -1;
    EXPECT_EQ(ui::get_panel_attribute(p, ui::PanelAttr::ShownDimmed, v), ui::kOk);
    return v;
  };
  struct Step {
    const char* what;
    int demo_dimmed, page_tab_dimmed, page_dimmed, inner_tab_dimmed;
    bool demo_takes, page_takes, inner_takes;
  };
  const Step steps[] = {
      {"nothing dimmed", 0, 0, 0, 0, true, true, true},
      {"the window", 1, 0, 0, 0, false, false, false},
      {"the page's tab", 0, 1, 0, 0, true, false, false},
      {"the page itself", 0, 0, 1, 0, true, false, false},
      {"the inner page's tab", 0, 0, 0, 1, true, true, false},
      {"all undimmed again", 0, 0, 0, 0, true, true, true},
  };
  PagesRecorder recorder;
  ui::set_driver(&recorder);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    recorder.panels.clear();
    ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, s.demo_dimmed);
    ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Dimmed, s.page_tab_dimmed);
    ui::set_panel_attribute(page, ui::PanelAttr::Dimmed, s.page_dimmed);
    ui::tab_set_tab_attribute(inner_tab, inner, ui::TabAttr::Dimmed, s.inner_tab_dimmed);
    // The views hear of every page whose dimming may have changed.
    for (int p : {page, inner}) EXPECT_NE(std::count(recorder.panels.begin(), recorder.panels.end(), p), 0) << p;
    EXPECT_EQ(takes_input(demo), s.demo_takes);
    EXPECT_EQ(takes_input(page), s.page_takes);
    EXPECT_EQ(takes_input(inner), s.inner_takes);
    EXPECT_EQ(shown_dimmed(page), s.page_takes ? 0 : 1);
    EXPECT_EQ(shown_dimmed(inner), s.inner_takes ? 0 : 1);
    EXPECT_EQ(shown_dimmed(dialog), 0);
    EXPECT_EQ(shown_dimmed(page_dialog), 0);
    EXPECT_TRUE(dialog_takes_input(dialog));
    EXPECT_TRUE(dialog_takes_input(page_dialog));
    // A page of a dimmed tab cannot be chosen; the inner tab control lies on the page.
    EXPECT_EQ(ui::input::select_tab(inner_tab, inner) == ui::kOk, s.page_takes && s.inner_takes);
    // The own attribute stays what the program set.
    int own = -1;
    ui::get_panel_attribute(page, ui::PanelAttr::Dimmed, own);
    EXPECT_EQ(own, s.page_dimmed);
    ui::process_system_events();
  }
  ui::set_driver(nullptr);
  EXPECT_EQ(ui::set_panel_attribute(page, ui::PanelAttr::ShownDimmed, 1), ui::kErrInvalidAttribute);
}

TEST_F(UiModel, KeysGoToTheActiveControlThenThePanelThenShortcuts) {
  ui::set_active_ctrl(demo, DEMO_STRING);
  for (int key : {int{'D'}, int{'E'}, ui::kKeyBackspace, int{'F'}}) ASSERT_EQ(ui::input::key(demo, key), ui::kOk);
  ui::process_system_events();
  std::string text;
  ui::get_value(demo, DEMO_STRING, text);
  EXPECT_EQ(text, "ABCDF");
  calls.clear();
  ui::input::key(demo, ui::kKeyEnter);  // the OK button's shortcut
  ui::process_system_events();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].control, DEMO_STRING);
  EXPECT_EQ(calls[0].event, ui::kEventKeyPress);
  EXPECT_EQ(calls[0].d1, ui::kKeyEnter);
  EXPECT_EQ(calls[1].control, 0);  // the panel callback
  EXPECT_EQ(calls[1].event, ui::kEventKeyPress);
  EXPECT_EQ(calls[2].control, DEMO_OK);
  EXPECT_EQ(calls[2].event, ui::kEventCommit);
}

int handles_tab(int panel, int control, int event, void* data, int d1, int d2) {
  record_control(panel, control, event, data, d1, d2);
  return event == ui::kEventKeyPress && d1 == ui::kKeyTab;
}

// Focus order of the demo panel: NUMERIC, INTEGER, STRING, RING, TEXTBOX, OK, TABLE, GRAPH,
// CHECK, CLOCK (the LED, the canvas and the text message never take it).
TEST_F(UiModel, TabAndShiftTabMoveTheFocusInDefinitionOrder) {
  struct Step {
    const char* what;
    int from;  // 0: as loaded, no active control
    int key;
    int want;
    std::vector<int> dimmed = {}, hidden = {}, display_only = {};
  };
  const int tab = ui::kKeyTab, back = ui::kKeyShiftTab;
  const Step steps[] = {
      {"Tab to the next", DEMO_TEXTBOX, tab, DEMO_OK},
      {"Tab passes the LED", DEMO_OK, tab, DEMO_TABLE},
      {"Tab passes the canvas", DEMO_GRAPH, tab, DEMO_CHECK},
      {"Tab passes the text message", DEMO_CHECK, tab, DEMO_CLOCK},
      {"Tab wraps around", DEMO_CLOCK, tab, DEMO_NUMERIC},
      {"Shift+Tab goes back", DEMO_STRING, back, DEMO_INTEGER},
      {"Shift+Tab passes the LED", DEMO_TABLE, back, DEMO_OK},
      {"Shift+Tab wraps around", DEMO_NUMERIC, back, DEMO_CLOCK},
      {"none active: Tab takes the first", 0, tab, DEMO_NUMERIC},
      {"none active: Shift+Tab takes the last", 0, back, DEMO_CLOCK},
      {"Tab passes a dimmed control", DEMO_STRING, tab, DEMO_TEXTBOX, {DEMO_RING}},
      {"Tab passes a hidden control", DEMO_STRING, tab, DEMO_TEXTBOX, {}, {DEMO_RING}},
      {"Tab passes a display-only control", DEMO_NUMERIC, tab, DEMO_STRING, {}, {}, {DEMO_INTEGER}},
      {"Shift+Tab passes dimmed and hidden ones", DEMO_TEXTBOX, back, DEMO_INTEGER, {DEMO_RING}, {DEMO_STRING}},
      {"Tab wraps past dimmed ones", DEMO_TABLE, tab, DEMO_INTEGER, {DEMO_GRAPH, DEMO_CLOCK, DEMO_NUMERIC},
       {DEMO_CHECK}},
      {"the focus on a control dimmed since goes on from it", DEMO_RING, tab, DEMO_TEXTBOX, {DEMO_RING}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int p = ui::load_panel(0, "demo.uir", DEMO);
    ASSERT_GT(p, 0);
    for (int c : ui::panel_controls(p)) ui::install_ctrl_callback(p, c, record_control, nullptr);
    ui::display_panel(p);
    if (s.from) {
      ASSERT_EQ(ui::set_active_ctrl(p, s.from), ui::kOk);
    }
    for (int c : s.dimmed) ui::set_attribute(p, c, ui::CtrlAttr::Dimmed, 1);
    for (int c : s.hidden) ui::set_attribute(p, c, ui::CtrlAttr::Visible, 0);
    for (int c : s.display_only) ui::set_attribute(p, c, ui::CtrlAttr::Indicator, 1);
    calls.clear();
    ASSERT_EQ(ui::input::key(p, s.key), ui::kOk);
    ui::process_system_events();
    int active = 0;
    ui::get_panel_attribute(p, ui::PanelAttr::ActiveControl, active);
    EXPECT_EQ(active, s.want);
    // Lost focus on the old control names the new one, got focus on the new one the old.
    std::vector<std::vector<int>> focus, want_focus;
    for (const Call& c : calls)
      if (c.event == ui::kEventLostFocus || c.event == ui::kEventGotFocus) focus.push_back({c.control, c.event, c.d1});
    if (s.from) want_focus.push_back({s.from, ui::kEventLostFocus, s.want});
    want_focus.push_back({s.want, ui::kEventGotFocus, s.from});
    EXPECT_EQ(focus, want_focus);
    ui::discard_panel(p);
  }
}

TEST_F(UiModel, TabReachesTheCallbacksFirstAndMovesTheFocusAsAClickDoes) {
  ui::install_ctrl_callback(demo, DEMO_INTEGER, record_control, nullptr);
  ui::set_active_ctrl(demo, DEMO_NUMERIC);
  ASSERT_EQ(ui::input::key(demo, ui::kKeyTab), ui::kOk);
  ui::process_system_events();
  std::vector<std::vector<int>> got;
  for (const Call& c : calls) got.push_back({c.control, c.event, c.d1});
  const std::vector<std::vector<int>> want = {
      {DEMO_NUMERIC, ui::kEventKeyPress, ui::kKeyTab},
      {0, ui::kEventKeyPress, ui::kKeyTab},  // the panel callback
      {DEMO_NUMERIC, ui::kEventLostFocus, DEMO_INTEGER},
      {DEMO_INTEGER, ui::kEventGotFocus, DEMO_NUMERIC},
  };
  EXPECT_EQ(got, want);
  // The operator's click on the next control takes the same road.
  calls.clear();
  ASSERT_EQ(ui::input::focus(demo, DEMO_NUMERIC), ui::kOk);
  ui::process_system_events();
  got.clear();
  for (const Call& c : calls) got.push_back({c.control, c.event, c.d1});
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{DEMO_INTEGER, ui::kEventLostFocus, DEMO_NUMERIC},
                                                {DEMO_NUMERIC, ui::kEventGotFocus, DEMO_INTEGER}}));

  // A callback that handles the key keeps the focus where it is.
  ui::install_ctrl_callback(demo, DEMO_NUMERIC, handles_tab, nullptr);
  calls.clear();
  ui::input::key(demo, ui::kKeyTab);
  ui::process_system_events();
  EXPECT_EQ(ui::get_active_ctrl(demo), DEMO_NUMERIC);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, ui::kEventKeyPress);

  // A panel with nothing to take the focus keeps none.
  const int page = ui::load_panel(0, "demo.uir", PAGE1);
  ui::display_panel(page);
  calls.clear();
  ASSERT_EQ(ui::input::key(page, ui::kKeyTab), ui::kOk);
  ui::process_system_events();
  EXPECT_EQ(ui::get_active_ctrl(page), 0);
  for (const Call& c : calls) EXPECT_NE(c.event, ui::kEventGotFocus);
}

// A key typed where the view keeps a caret and a selection carries the text it makes of the
// field's: the callbacks still see the key first, the field takes the text only while it is
// the active control, and never past its length (the demo field holds 8).
int takes_x(int panel, int control, int event, void* data, int d1, int d2) {
  record_control(panel, control, event, data, d1, d2);
  return event == ui::kEventKeyPress && d1 == 'X';
}

TEST_F(UiModel, AnEditedKeyGivesItsTextOnlyWhenNoCallbackTakesTheKey) {
  struct Case {
    const char* what;
    int key;
    const char* edited;
    int active;
    const char* expected;
    bool changed;
  } cases[] = {
      {"replaces the whole text", '7', "7", DEMO_STRING, "7", true},
      {"inserts at the caret", '9', "AB9CD", DEMO_STRING, "AB9CD", true},
      {"clears a selection", ui::kKeyBackspace, "", DEMO_STRING, "", true},
      {"a key the callback takes", 'X', "X", DEMO_STRING, "ABCD", false},
      {"past the length", '9', "123456789", DEMO_STRING, "ABCD", false},
      {"another field is active", '7', "7", DEMO_NUMERIC, "ABCD", false},
  };
  ui::install_ctrl_callback(demo, DEMO_STRING, takes_x, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::set_value(demo, DEMO_STRING, "ABCD");
    ui::set_active_ctrl(demo, c.active);
    calls.clear();
    ASSERT_EQ(ui::input::edit_key(demo, DEMO_STRING, c.key, c.edited), ui::kOk);
    ui::process_system_events();
    std::string text;
    ui::get_value(demo, DEMO_STRING, text);
    EXPECT_EQ(text, c.expected);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].event, ui::kEventKeyPress);  // the active control's callback first
    EXPECT_EQ(calls[0].control, c.active);
    const bool changed = std::any_of(calls.begin(), calls.end(), [](const Call& k) {
      return k.control == DEMO_STRING && k.event == ui::kEventValueChanged;
    });
    EXPECT_EQ(changed, c.changed);
  }
}

TEST_F(UiModel, StringEntriesStopAtTheirLength) {
  ui::set_value(demo, DEMO_STRING, "1234567");
  ui::set_active_ctrl(demo, DEMO_STRING);
  ui::input::key(demo, '8');
  ui::input::key(demo, '9');
  ui::process_system_events();
  std::string text;
  ui::get_value(demo, DEMO_STRING, text);
  EXPECT_EQ(text, "12345678");
}

TEST_F(UiModel, TabChangeDeliversTheEventToTheNewPageAndItColoursTheTabs) {
  const int page1 = ui::load_panel(demo, "demo.uir", PAGE1);
  const int page2 = ui::load_panel(demo, "demo.uir", PAGE2);
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  ASSERT_GT(tab, 0);
  ASSERT_EQ(ui::tab_add_page(tab, page1), ui::kOk);
  ASSERT_EQ(ui::tab_add_page(tab, page2), ui::kOk);
  EXPECT_EQ(ui::tab_set_tab_attribute(tab, page1, ui::TabAttr::Label, "  Data  "), ui::kOk);
  ui::tab_set_tab_attribute(tab, page1, ui::TabAttr::Color, 0xE0E0E0);
  ui::tab_set_tab_attribute(tab, page2, ui::TabAttr::Color, 0xF0F0F0);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::FontName, "TabFont");
  EXPECT_EQ(ui::tab_set_bounds(tab, ui::kTabBoundsExterior, 15, 0, 610, 950), ui::kOk);
  // A panel that is not a page: the call fails without effect.
  const int stray = ui::load_panel(demo, "demo.uir", MODAL);
  EXPECT_EQ(ui::tab_set_tab_attribute(tab, stray, ui::TabAttr::Label, "Brask"), ui::kErrNotAPage);

  int active = 0, visible = 0;
  ui::tab_get_attribute(tab, ui::TabCtrlAttr::ActivePage, active);
  EXPECT_EQ(active, page1);
  ui::get_panel_attribute(page2, ui::PanelAttr::Visible, visible);
  EXPECT_EQ(visible, 0);

  calls.clear();
  ASSERT_EQ(ui::input::select_tab(tab, page2), ui::kOk);
  ui::process_system_events();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].panel, page2);
  EXPECT_EQ(calls[0].event, 6000);
  EXPECT_EQ(calls[0].d1, tab);
  EXPECT_EQ(calls[0].d2, page1);
  int colour1 = 0, colour2 = 0;
  ui::tab_get_tab_attribute(tab, page1, ui::TabAttr::Color, colour1);
  ui::tab_get_tab_attribute(tab, page2, ui::TabAttr::Color, colour2);
  EXPECT_EQ(colour1, 0xF0F0F0);
  EXPECT_EQ(colour2, 0xE0E0E0);
  ui::get_panel_attribute(page1, ui::PanelAttr::Visible, visible);
  EXPECT_EQ(visible, 0);
  std::string label;
  ui::tab_get_tab_attribute(tab, page1, ui::TabAttr::Label, label);
  EXPECT_EQ(label, "  Data  ");  // blanks kept

  // From code: the page changes, no event.
  calls.clear();
  ASSERT_EQ(ui::tab_set_attribute(tab, ui::TabCtrlAttr::ActivePage, page1), ui::kOk);
  ui::process_system_events();
  EXPECT_TRUE(calls.empty());
  // A dimmed tab cannot be chosen.
  ui::tab_set_tab_attribute(tab, page2, ui::TabAttr::Dimmed, 1);
  EXPECT_EQ(ui::input::select_tab(tab, page2), ui::kErrInputRefused);
  // Removing the active page shows the next.
  ui::tab_set_tab_attribute(tab, page2, ui::TabAttr::Dimmed, 0);
  ASSERT_EQ(ui::tab_remove_page(tab, page1), ui::kOk);
  ui::tab_get_attribute(tab, ui::TabCtrlAttr::ActivePage, active);
  EXPECT_EQ(active, page2);
}

TEST_F(UiModel, MenuItemsOfANestedBarAreNumberedInDisplayOrder) {
  const int bar = ui::load_menu_bar(demo, "demo.uir", DEMOBAR);
  ASSERT_GT(bar, 0);
  std::vector<ui::MenuItemState> items;
  ui::get_menu_items(bar, items);
  std::vector<int> ids;
  for (auto& i : items) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));  // 7 is the submenu of 6
  int checked = 0;
  ui::get_menu_attribute(bar, DEMOBAR_MODE_STATIC, ui::MenuAttr::Checked, checked);
  EXPECT_EQ(checked, 1);
  ui::set_menu_attribute(bar, DEMOBAR_MODE_STATIC, ui::MenuAttr::Checked, 0);
  ui::set_menu_attribute(bar, DEMOBAR_MODE_DYNAMIC, ui::MenuAttr::Checked, 1);
  ui::get_menu_attribute(bar, DEMOBAR_MODE_DYNAMIC, ui::MenuAttr::Checked, checked);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(ui::set_menu_attribute(bar, 7, ui::MenuAttr::Dimmed, 1), ui::kErrInvalidMenuItem);

  ASSERT_EQ(ui::input::choose_menu_item(bar, DEMOBAR_FILE_SETUP_SAVE), ui::kOk);
  ui::process_system_events();
  EXPECT_EQ(menu_calls, std::vector<int>{DEMOBAR_FILE_SETUP_SAVE});
  // Dimming a menu on the bar makes its items, submenus included, inoperable.
  ui::set_menu_attribute(bar, DEMOBAR_FILE, ui::MenuAttr::Dimmed, 1);
  EXPECT_EQ(ui::input::choose_menu_item(bar, DEMOBAR_FILE_SETUP_OPEN), ui::kErrInputRefused);
  EXPECT_EQ(ui::input::choose_menu_item(bar, DEMOBAR_HELP_ABOUT), ui::kOk);
  // A menu bar goes with its panel.
  ui::discard_panel(demo);
  EXPECT_EQ(ui::get_menu_attribute(bar, DEMOBAR_HELP, ui::MenuAttr::Dimmed, checked), ui::kErrInvalidMenuBar);
}

TEST(UiPanelFiles, TablesThatBreakTheRulesAreRefused) {
  using namespace ui;
  static constexpr MenuItemDef kBadNumbers[] = {
      {.id = 2, .constant = "B_MODE", .label = "Mode"},
      {.id = 3, .constant = "B_MODE_SUB", .label = "Sub", .level = 1},
      {.id = 4, .constant = "B_MODE_SUB_ITEM", .label = "Item", .level = 2},  // 4 is the submenu's own ID
  };
  static constexpr MenuBarDef kBars[] = {{.id = 1, .constant = "B", .items = kBadNumbers}};
  static constexpr ControlDef kTwice[] = {{.id = 2, .constant = "P_A"}, {.id = 2, .constant = "P_B"}};
  static constexpr PanelDef kPanels[] = {{.id = 1, .constant = "P", .controls = kTwice}};
  static const PanelFile bad_menu{.name = "bad1.uir", .menu_bars = kBars};
  static const PanelFile bad_ids{.name = "bad2.uir", .panels = kPanels};
  EXPECT_EQ(register_panel_file(bad_menu), kErrBadDefinition);
  EXPECT_EQ(register_panel_file(bad_ids), kErrBadDefinition);
  EXPECT_EQ(find_panel_file("bad1.uir"), nullptr);
}

TEST_F(UiModel, PlacementAndMonitor) {
  ui::set_screen_size(1024, 767);
  int h = 0;
  ui::get_monitor_height(demo, h);
  EXPECT_EQ(h, 767);
  ui::set_panel_attribute(demo, ui::PanelAttr::Top, 30);
  ui::set_panel_attribute(demo, ui::PanelAttr::Left, ui::kAutoCenter);
  int left = 0;
  ui::get_panel_attribute(demo, ui::PanelAttr::Left, left);
  EXPECT_EQ(left, (1024 - 700) / 2);
  const int child = ui::load_panel(demo, "demo.uir", MODAL);
  ui::set_panel_position(child, ui::kAutoCenter, ui::kAutoCenter);
  int top = 0;
  ui::get_panel_attribute(child, ui::PanelAttr::Top, top);
  EXPECT_EQ(top, (580 - 110) / 2);  // centred in its parent
  ui::set_screen_size(1280, 1024);
}

TEST_F(UiModel, GraphPlotsAndAxes) {
  const int x[] = {1, 2, 3};
  const double y[] = {0.2, 0.5, 0.8};
  const int plot = ui::plot_xy(demo, DEMO_GRAPH, x, y, 3, ui::kGreen);
  ASSERT_GT(plot, 0);
  const int plot2 = ui::plot_xy(demo, DEMO_GRAPH, x, y, 3, ui::kRed);
  ASSERT_EQ(ui::set_plot_attribute(demo, DEMO_GRAPH, plot2, ui::PlotAttr::YAxis, 1), ui::kOk);
  ASSERT_EQ(ui::set_plot_attribute(demo, DEMO_GRAPH, plot, ui::PlotAttr::Visible, 0), ui::kOk);
  ui::AxisScaling scaling;
  double lo = 0, hi = 0;
  ui::get_axis_scaling(demo, DEMO_GRAPH, ui::Axis::RightY, scaling, lo, hi);
  EXPECT_EQ(scaling, ui::AxisScaling::Manual);  // as the panel file defines it
  EXPECT_DOUBLE_EQ(lo, -5.0);
  EXPECT_DOUBLE_EQ(hi, 5.0);
  ASSERT_EQ(ui::set_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, ui::AxisScaling::Manual, 0.18, 0.88), ui::kOk);
  EXPECT_EQ(ui::set_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, ui::AxisScaling::Manual, 0.0, 0.0),
            ui::kErrInvalidArgument);
  ui::get_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, scaling, lo, hi);
  EXPECT_DOUBLE_EQ(hi, 0.88);
  // Zoom and back.
  ui::input::zoom_graph(demo, DEMO_GRAPH, 1, 2, 0.3, 0.4, -1, 1);
  ui::process_system_events();
  ui::get_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, scaling, lo, hi);
  EXPECT_DOUBLE_EQ(hi, 0.4);
  ui::input::unzoom_graph(demo, DEMO_GRAPH);
  ui::process_system_events();
  ui::get_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, scaling, lo, hi);
  EXPECT_DOUBLE_EQ(hi, 0.88);
  ASSERT_EQ(ui::delete_graph_plot(demo, DEMO_GRAPH, -1), ui::kOk);
  EXPECT_TRUE(ui::graph_plots(demo, DEMO_GRAPH).empty());
  EXPECT_EQ(ui::set_plot_attribute(demo, DEMO_GRAPH, plot, ui::PlotAttr::Visible, 1), ui::kErrInvalidPlot);
}

}  // namespace

namespace {

// Another start of the program asks this one to come to the front: the event loop passes it
// on to the view as a raise of the most recent top-level window.
struct RaiseRecorder : ui::Driver {
  std::vector<int> raised;
  void changed(ui::Change what, int handle, int, int) override {
    if (what == ui::Change::Raise) raised.push_back(handle);
  }
};

TEST_F(UiModel, ARaiseRequestOfAnotherInstanceBringsTheWindowToTheFront) {
  RaiseRecorder recorder;
  ui::set_driver(&recorder);
  const std::string name = "varnel-ui-test-" + std::to_string(::getpid());
  varnel::sys::SingleInstance first, second;
  ASSERT_EQ(first.acquire(name, true), varnel::sys::InstanceCheck::First);
  ui::watch_raise_requests(&first);
  const int other = ui::load_panel(0, "demo.uir", MODAL);
  ui::display_panel(other);
  ui::display_panel(demo);  // the main window was shown last
  ASSERT_EQ(second.acquire(name, true), varnel::sys::InstanceCheck::OtherRunning);
  ui::process_system_events();
  ui::set_driver(nullptr);
  ui::watch_raise_requests(nullptr);
  EXPECT_EQ(recorder.raised, std::vector<int>{demo});
}

}  // namespace
