// The keyboard as the operator meets it through the Qt view (offscreen): every key goes to
// the widget that holds the keyboard focus, as the window system would send it, and the
// dialogs, popups, drop-down lists, text boxes and entry fields answer as on any desktop.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/error_log.h"
#include "app/core/keypads.h"
#include "app/dynamic_analysis/print_handler.h"
#include "app/instruments/dynamic/dynamic_test.h"
#include "app/instruments/static/static_sequence.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/qt/view.h"
#include "tests/app/shell/view_fixture.h"
#include "tools/fixtures/hang_bound.h"

namespace varnel {
namespace {

// One key as the window system delivers it: the key, its modifiers and the text it types.
struct Key {
  int key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text = {};
};
const Key kReturn{Qt::Key_Return, Qt::NoModifier, "\r"};
const Key kEscape{Qt::Key_Escape, Qt::NoModifier, "\x1b"};
const Key kTab{Qt::Key_Tab, Qt::NoModifier, "\t"};

void send(QWidget* to, const Key& k) {
  ASSERT_NE(to, nullptr);
  QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
  QCoreApplication::sendEvent(to, &press);
}

// The keys that type a text, one a character.
std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back({c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : int{c}, Qt::NoModifier, QString(QChar(c))});
  return keys;
}

// The program's panel a widget lies on (0: none).
int panel_of(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property("varnel_panel").isValid()) return w->property("varnel_panel").toInt();
  return 0;
}

template <class W>
W* widget_of(int panel, int control) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (W* w : top->findChildren<W*>())
      if (w->property("varnel_control").toInt() == control && panel_of(w) == panel) return w;
  return nullptr;
}

class Keyboard : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    register_shell_callbacks();
    register_static_callbacks();
    register_dynamic_callbacks();
    register_dynamic_analysis_callbacks();
    std::filesystem::create_directory("static_log");
    std::filesystem::create_directory("dynamic_log");
    abort_flag = 0;
  }
  void TearDown() override {
    clear_error_log_text();
    ViewFixture::TearDown();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) ui::process_system_events();
  }
  static QWidget* focus() { return QApplication::focusWidget(); }
  static void build(int mode) {
    app_settings.app_mode = mode;
    ASSERT_EQ(mode ? build_dynamic_window(1, nullptr) : build_static_window(), 1);
    settle();
  }
  static void discard(int mode) { mode ? discard_dynamic_panels() : discard_static_panels(); }
};

// The about box is drawn inside the dimmed main window; it still holds the keyboard, and
// both Return and Escape close it and undim the window.
TEST_F(Keyboard, TheAboutBoxClosesOnReturnAndOnEscape) {
  for (int mode : {0, 1})
    for (const Key& key : {kReturn, kEscape}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(key.key));
      build(mode);
      const int window = mode ? panels.DYNA_MAIN : panels.ADSB;
      about_popup(panels.menu_bar, mode ? +MNBARDYNA_HELP_ABOUT : +MENUBAR_HELP_ABOUT, nullptr, window);
      settle();
      ASSERT_EQ(panel_visible(panels.about_box), 1);
      ASSERT_EQ(panel_dimmed(window), 1);
      EXPECT_EQ(panel_of(focus()), panels.about_box) << "the about box does not hold the keyboard";
      send(focus(), key);
      settle();
      EXPECT_EQ(panel_visible(panels.about_box), 0);
      EXPECT_EQ(panel_dimmed(window), 0);
      discard(mode);
    }
}

// Escape closes the error-log viewer of either mode, also after a click into its text.
TEST_F(Keyboard, EscapeClosesTheErrorLogViewer) {
  for (int mode : {0, 1})
    for (bool click_text : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (click_text ? " text clicked" : ""));
      build(mode);
      if (mode)
        display_error_log(panels.DYNA_MAIN, DYNA_MAIN_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
      else
        display_error_log(panels.ADSB, ADSB_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
      settle();
      const int viewer = panels.error_log_panel;
      ASSERT_GT(viewer, 0);
      if (click_text) {
        static_assert(+STATERRLOG_TEXTBOX == +DYNAERRLOG_TEXTBOX);
        click_in_window(widget_of<QPlainTextEdit>(viewer, STATERRLOG_TEXTBOX)->viewport());
        settle();
      }
      EXPECT_EQ(panel_of(focus()), viewer) << "the viewer does not hold the keyboard";
      send(focus(), kEscape);
      settle();
      EXPECT_EQ(panels.error_log_panel, 0);
      discard(mode);
    }
}

// Return answers the static operator popup with the button that has the focus: OK as it
// opens, Skip once Tab has moved there.
TEST_F(Keyboard, ReturnAnswersTheInterventionPopupWithTheFocusedButton) {
  build(0);
  struct Case {
    std::vector<Key> keys;
    int skip;
  } cases[] = {{{kReturn}, 0}, {{kTab, kReturn}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    popup_skip_flag = -1;
    // Each key goes to the widget with the focus once the popup holds it; the wait is given
    // up after a while, so a popup that never answers fails the test instead of hanging it.
    std::size_t next = 0;
    const auto hang = std::chrono::steady_clock::now() + varnel::testing::kHangBound;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
      if (std::chrono::steady_clock::now() >= hang) abort_flag = 1;
      if (panel_of(focus()) == panels.INTERVENT && panel_visible(panels.INTERVENT) == 1 && next < c.keys.size())
        send(focus(), c.keys[next++]);
    });
    keys.start(10);
    intervention("Set the UUT to Airborne.");
    keys.stop();
    EXPECT_EQ(abort_flag, 0) << "the popup did not answer the keys";
    EXPECT_EQ(popup_done_flag, 1);
    EXPECT_EQ(popup_skip_flag, c.skip);
    abort_flag = 0;
  }
  discard(0);
}

// An open drop-down list takes the keys: a typed number picks its item and Return chooses
// it (the COM port ring); Escape closes the list and leaves the print dialog under it open.
TEST_F(Keyboard, AnOpenDropDownListKeepsItsKeys) {
  map_com_port(1);
  map_com_port(3);
  map_com_port(5);
  build(1);
  auto* ring = widget_of<QComboBox>(panels.INST_SETUP, INST_SETUP_COMMPORT);
  ASSERT_NE(ring, nullptr);
  ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, 1);
  settle();
  ring->showPopup();
  ASSERT_TRUE(ring->view()->isVisible());
  send(ring->view(), {Qt::Key_3, Qt::NoModifier, "3"});
  send(ring->view(), kReturn);
  settle();
  EXPECT_FALSE(ring->view()->isVisible());
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_COMMPORT), 3);

  // The print set-up of the dynamic mode and the print dialog of the static one.
  struct Dialog {
    int mode, ring;
  } dialogs[] = {{1, PRINTSETUP_PRINTER}, {0, DYNA_PRINT_SELECT}};
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.mode);
    if (d.mode == 0) {
      discard(1);
      build(0);
    }
    const int dialog = panels.print_panel;
    for (const char* printer : {"LaserA", "LaserB"}) ui::insert_list_item(dialog, d.ring, -1, printer, printer);
    popup_done_flag = 0;
    print_setup_choice = 0;
    ui::display_panel(dialog);
    settle();
    auto* printers = widget_of<QComboBox>(dialog, d.ring);
    ASSERT_NE(printers, nullptr);
    printers->showPopup();
    ASSERT_TRUE(printers->view()->isVisible());
    send(printers->view(), kEscape);
    settle();
    EXPECT_FALSE(printers->view()->isVisible());
    EXPECT_EQ(panel_visible(dialog), 1);
    EXPECT_EQ(popup_done_flag + print_setup_choice, 0) << "the dialog was answered";
    ui::hide_panel(dialog);
  }
  discard(0);

  // Qt's own print dialog, which the printing of panels opens.
  bool open_after_escape = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    auto* printers = dialog->findChild<QComboBox*>();
    if (printers) {
      printers->showPopup();
      send(printers->view(), kEscape);
      open_after_escape = dialog->isVisible() && !printers->view()->isVisible();
    }
    dialog->reject();
  });
  poll.start(10);
  EXPECT_FALSE(ui::qt::view_driver()->print_dialog(ui::PrinterList{"LaserA", {"LaserA", "LaserB"}}).ok);
  EXPECT_TRUE(open_after_escape);
}

// Ctrl+Home and Ctrl+End go to the top and the end of the static report after a click into
// its text, as Page Up and Page Down move through it.
TEST_F(Keyboard, CtrlHomeAndCtrlEndGoToTheEndsOfTheReport) {
  build(0);
  ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.REPORTPNL);
  ui::tab_set_attribute(tabs.report_tabs, ui::TabCtrlAttr::ActivePage, panels.REPORT);
  std::string report;
  for (int i = 1; i <= 300; ++i) report += "Report line " + std::to_string(i) + "\n";
  ui::set_value(panels.REPORT, REPORT_TEXTBOX, report);
  settle();
  auto* box = widget_of<QPlainTextEdit>(panels.REPORT, REPORT_TEXTBOX);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  click_in_window(box->viewport());
  settle();
  ASSERT_EQ(focus(), box) << (focus() ? focus()->metaObject()->className() : "none") << " " << panel_of(focus());
  send(focus(), {Qt::Key_Home, Qt::ControlModifier});
  EXPECT_EQ(bar->value(), bar->minimum());
  send(focus(), {Qt::Key_PageDown});
  EXPECT_GT(bar->value(), bar->minimum());
  send(focus(), {Qt::Key_End, Qt::ControlModifier});
  EXPECT_EQ(bar->value(), bar->maximum());
  discard(0);
}

// The generator's address field edits as any desktop entry: Ctrl+A and typing replaces the
// address, a key acts at the caret, a selection goes with Backspace, the length holds, and
// Return takes what the field shows.
TEST_F(Keyboard, AnEntryFieldEditsAtItsCaretAndReplacesItsSelection) {
  build(1);
  const Key select_all{Qt::Key_A, Qt::ControlModifier, "\x01"}, home{Qt::Key_Home}, end{Qt::Key_End},
      backspace{Qt::Key_Backspace, Qt::NoModifier, "\b"}, del{Qt::Key_Delete, Qt::NoModifier, "\x7f"};
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string typed, expected;
  } cases[] = {
      {"select all, type", {select_all}, "127.1.4", "127.1.4"},
      {"at the end", {end}, "9", "127.1.57.1679"},
      {"at the start", {home, del}, "2", "227.1.57.167"},
      {"backspace at the end", {end, backspace, backspace, backspace}, "4", "127.1.57.4"},
      {"select all, backspace", {select_all, backspace}, "", ""},
      {"no more than 19", {select_all}, "1234567890123456789012", "1234567890123456789"},
  };
  auto* field = widget_of<QLineEdit>(panels.INST_SETUP, INST_SETUP_IPADDR);
  ASSERT_NE(field, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, "127.1.57.167");
    settle();
    click_in_window(field);
    settle();
    ASSERT_EQ(focus(), field) << (focus() ? focus()->metaObject()->className() : "none") << " " << panel_of(focus()) << " " << focus()->property("varnel_control").toInt();
    for (const Key& k : c.keys) {
      send(focus(), k);
      settle();
    }
    for (const Key& k : typed(c.typed)) {
      send(focus(), k);
      settle();
    }
    EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_IPADDR), c.expected);
    EXPECT_EQ(field->text().toStdString(), c.expected);
    send(focus(), kReturn);
    settle();
    EXPECT_STREQ(generator_settings.ip_address, c.expected.c_str());
  }
  discard(1);
}

}  // namespace
}  // namespace varnel
