// The program's windows under a window manager (openbox on a display of the test's own):
// every window the view puts above a main window is owned by it, as the window manager
// reads it, so a click on the main window never hides a dialog behind it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/capture/table_entry.h"
#include "app/core/error_log.h"
#include "app/core/error_panel.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/instruments/static/static_progress.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/driver.h"
#include "tests/app/shell/view_fixture.h"
#include "tests/app/shell/window_manager.h"
#include "tools/fixtures/hang_bound.h"

namespace varnel {
namespace {

testing::WindowManagerDisplay* display = nullptr;
// Where Xvfb, openbox and xprop are installed, a display that does not come up is a failure of
// every test: a skip there would hide the very fault the tests look for.
std::string missing_tool;  // which tool is not installed ("" when all are)
std::string no_display;    // why there is no display with a window manager

class WindowManagerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display = new testing::WindowManagerDisplay();
    missing_tool = testing::WindowManagerDisplay::missing_tool();
    if (missing_tool.empty()) no_display = display->start();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  void TearDown() override {
    ui::qt::uninstall_view();
    delete QApplication::instance();
    delete display;
    display = nullptr;
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WindowManagerEnvironment);

// The window showing a panel (0: none shown).
QWidget* window_of(int panel) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      for (QWidget* w : top->findChildren<QWidget*>())
        if (w->property("varnel_panel").toInt() == panel && w->window() == top) return top;
  return nullptr;
}
unsigned long id_of(int panel) {
  QWidget* w = window_of(panel);
  return w ? static_cast<unsigned long>(w->winId()) : 0;
}

// Counts the events of one type that an object is given.
struct EventCount : QObject {
  EventCount(QEvent::Type t, int& n) : type(t), count(n) {}
  QEvent::Type type;
  int& count;
  bool eventFilter(QObject*, QEvent* e) override {
    count += e->type() == type;
    return false;
  }
};

class Windows : public ViewFixture {
 protected:
  void SetUp() override {
    if (!missing_tool.empty()) GTEST_SKIP() << "no display with a window manager: " << missing_tool;
    if (!no_display.empty()) GTEST_FAIL() << "no display with a window manager: " << no_display;
    ViewFixture::SetUp();
    register_shell_callbacks();
    register_instrument_callbacks();
    std::filesystem::create_directory("static_log");
    std::filesystem::create_directory("dynamic_log");
    abort_flag = 0;
  }
  void TearDown() override {
    if (!missing_tool.empty() || !no_display.empty()) return;
    clear_error_log_text();
    ViewFixture::TearDown();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) ui::process_system_events();
  }
  static void build(int mode) {
    app_settings.app_mode = mode;
    ASSERT_EQ(mode ? build_dynamic_window(1, nullptr) : build_static_window(), 1);
    settle();
  }
  static void discard(int mode) { mode ? discard_dynamic_panels() : discard_static_panels(); }

  // Runs `open`, which returns only once its window is answered: `look` runs as soon as
  // `panel()` is on the screen, then `answer` ends the wait. A window that never comes
  // fails the test rather than hanging it.
  static void while_open(const std::function<void()>& open, const std::function<int()>& panel,
                         const std::function<void()>& look, const std::function<void()>& answer) {
    bool seen = false;
    const auto hang = std::chrono::steady_clock::now() + varnel::testing::kHangBound;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (seen) return;
      if (std::chrono::steady_clock::now() >= hang) {
        abort_flag = 1;
        return;
      }
      const int p = panel();
      if (p <= 0 || !window_of(p)) return;
      seen = true;
      look();
      answer();
    });
    poll.start(10);
    open();
    poll.stop();
    EXPECT_TRUE(seen) << "the window never came";
    abort_flag = 0;
  }
};

// Each kind of window above a main window, in both modes: the window manager is told it
// belongs to the main window (a modal popup over another dialog: to that dialog), and that
// it is modal where the program waits on it (keypads, operator questions, popups, a progress
// dialog made modal), never where it goes on (the error panel, the initializing popup,
// viewers).
// A window without a title of its own reads as its main window.
TEST_F(Windows, EveryWindowAboveAMainWindowIsOwnedByIt) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "dynamic" : "static");
    build(mode);
    const int main = mode ? panels.DYNA_MAIN : panels.ADSB;
    const unsigned long main_id = id_of(main);
    ASSERT_NE(main_id, 0u);
    EXPECT_EQ(testing::WindowManagerDisplay::transient_for(main_id), 0u) << "the main window has no owner";
    EXPECT_EQ(testing::WindowManagerDisplay::window_type(main_id).find("DIALOG"), std::string::npos);
    auto expect_owned = [&](const char* what, int panel, unsigned long owner, bool modal) {
      SCOPED_TRACE(what);
      const unsigned long id = id_of(panel);
      ASSERT_NE(id, 0u) << "not shown";
      EXPECT_EQ(testing::WindowManagerDisplay::transient_for(id), owner);
      EXPECT_NE(testing::WindowManagerDisplay::window_type(id).find("DIALOG"), std::string::npos);
      EXPECT_EQ(testing::WindowManagerDisplay::states(id).find("_NET_WM_STATE_MODAL") != std::string::npos,
                modal);
    };
    // Windows the program shows and goes on.
    if (mode == 0) {
      show_error(-1);
      settle();
      expect_owned("error panel", panels.ERRORMSG, main_id, false);
      ui::hide_panel(panels.ERRORMSG);
      for (int panel : {panels.INTERVENT, panels.PELLAMPOPUP, panels.INSTRCALDER}) {
        ui::display_panel(panel);
        settle();
        expect_owned("operator popup or help", panel, main_id, panel != panels.INSTRCALDER);
        ui::hide_panel(panel);
      }
      display_error_log(panels.ADSB, ADSB_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
    } else {
      for (int panel : {panels.initializing_popup, panels.DYNAINTER}) {
        ui::display_panel(panel);
        settle();
        expect_owned("initializing or intervention popup", panel, main_id, panel == panels.DYNAINTER);
        ui::hide_panel(panel);
      }
      ui::display_panel(panels.initializing_popup);
      settle();
      EXPECT_EQ(testing::WindowManagerDisplay::title(id_of(panels.initializing_popup)), kDynamicTitle);
      ui::hide_panel(panels.initializing_popup);
      display_error_log(panels.DYNA_MAIN, DYNA_MAIN_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
    }
    settle();
    expect_owned("error log viewer", panels.error_log_panel, main_id, false);
    ui::discard_panel(panels.error_log_panel);
    panels.error_log_panel = 0;
    const int progress = ui::create_progress_dialog("Progress", "Searching...", true, "Cancel");
    settle();
    expect_owned("progress dialog made modal", progress, main_id, true);
    ui::discard_progress_dialog(progress);
    settle();
    // Windows the program waits on: the entry keypad, a message popup, and a message popup
    // over the keypad, which belongs to the keypad it stands in front of.
    double value = 100.0;
    while_open([&] { ui::message_popup("Message", "A message", "CONTINUE"); },
               [] { return ui::modal_panel(); },
               [&] { expect_owned("message popup", ui::modal_panel(), main_id, true); },
               [] { ui::input::press(ui::modal_panel(), ui::kPopupButton1); });
    while_open(
        [&] { numeric_entry_dialog(main, "Altitude Reference (ft)", 0, &value, 1000, 1, 2, 3, 4, -1000, 0); },
        [] { return panels.keypad_dialog; },
        [&] {
          expect_owned("numeric entry", panels.keypad_dialog, main_id, true);
          const unsigned long keypad_id = id_of(panels.keypad_dialog);
          while_open(
              [&] { ui::message_popup("Message", "Over the keypad", "CONTINUE"); },
              [] { return ui::modal_panel(); },
              [&] { expect_owned("message popup over the keypad", ui::modal_panel(), keypad_id, true); },
              [] { ui::input::press(ui::modal_panel(), ui::kPopupButton1); });
        },
        [] { abort_flag = 1; });
    discard(mode);
    settle();
  }
}

// "Instrument Setup" is shown just before the dynamic start's first instrument read, which
// may wait out its time-out without a turn of the event loop: the window is on the screen
// (drawn) when the progress call returns, not an empty frame until the read ends.
TEST_F(Windows, AProgressWindowIsOnTheScreenBeforeTheWorkItShowsGoesOn) {
  build(1);
  start_static_progress();
  QWidget* progress = window_of(progress_state.handle);
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(progress->windowHandle(), nullptr);
  EXPECT_TRUE(progress->windowHandle()->isExposed());
  discard_static_progress();
  discard(1);
  settle();
}

// A window nothing will put on the screen is not waited for: one the operator minimised,
// shown again (it comes back minimised), or one over a minimised main window. A turn that
// shows it goes on at once rather than waiting out its bound.
TEST_F(Windows, AWindowThatWillNotBeOnTheScreenIsNotWaitedFor) {
  build(1);
  const auto minimise = [](QWidget* w) {
    ASSERT_NE(w, nullptr);
    w->showMinimized();
    varnel::testing::wait_until([w] {
      QCoreApplication::processEvents();
      return (w->windowState() & Qt::WindowMinimized) && !w->windowHandle()->isExposed();
    }, varnel::testing::kHangBound, std::chrono::milliseconds(10));
    ASSERT_FALSE(w->windowHandle()->isExposed()) << "the window manager never minimised it";
  };
  ui::display_panel(panels.initializing_popup);
  settle();
  minimise(window_of(panels.initializing_popup));
  ui::hide_panel(panels.initializing_popup);
  settle();
  const int timed_out = ui::qt::shown_waits_timed_out();
  ui::display_panel(panels.initializing_popup);
  ui::process_system_events();
  EXPECT_EQ(ui::qt::shown_waits_timed_out(), timed_out) << "waited for a minimised window";
  ui::hide_panel(panels.initializing_popup);
  minimise(window_of(panels.DYNA_MAIN));
  start_static_progress();
  EXPECT_EQ(ui::qt::shown_waits_timed_out(), timed_out) << "waited for a window over a minimised one";
  discard_static_progress();
  discard(1);
  settle();
}

// The static Altitude Reference button opens Numeric Entry over the dimmed main window. The
// operator clicks the main window, which the window manager activates and raises, and types
// digits: they reach the keypad, which stays in front.
TEST_F(Windows, NumericEntryKeepsTheKeyboardAndStaysInFrontWhenTheMainWindowIsClicked) {
  if (!testing::WindowManagerDisplay::operate("version")) GTEST_SKIP() << "xdotool is not installed";
  build(0);
  QWidget* main = window_of(panels.ADSB);
  ASSERT_NE(main, nullptr);
  const unsigned long main_id = main->winId();
  ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.DATAPNL);
  ui::tab_set_attribute(tabs.airborne_tabs, ui::TabCtrlAttr::ActivePage, panels.POSITION);
  settle();
  // Lets the window system's answers come in, until `done` (the bound ends a hang).
  const auto pump_until = [](const std::function<bool()>& done) {
    varnel::testing::wait_until([&] {
      QCoreApplication::processEvents();
      return done();
    }, varnel::testing::kHangBound, std::chrono::milliseconds(10));
  };
  while_open(
      [] {
        ui::input::press(panels.POSITION, POSITION_ALTREF);
        ui::process_system_events();
      },
      [] { return panels.keypad_dialog; },
      [&] {
        const int keypad = panels.keypad_dialog;
        const unsigned long keypad_id = id_of(keypad);
        ASSERT_NE(keypad_id, 0u);
        pump_until([&] { return testing::WindowManagerDisplay::active() == keypad_id; });
        ASSERT_EQ(testing::WindowManagerDisplay::active(), keypad_id) << "the keypad never had the keyboard";
        // A click on the main window, on the page shown there beside the keypad (a place
        // without a control): the page becomes the active panel, the window is activated.
        QWidget* page = nullptr;
        for (QWidget* w : main->findChildren<QWidget*>())
          if (w->property("varnel_panel").toInt() == panels.POSITION &&
              !w->property("varnel_control").isValid() && w->isVisible())
            page = w;
        ASSERT_NE(page, nullptr);
        QPoint at(-1, -1);
        for (int y = 5; y < page->height() && at.x() < 0; y += 10)
          for (int x = page->width() - 5; x > 0 && at.x() < 0; x -= 10)
            if (!page->childAt(x, y) &&
                !window_of(keypad)->frameGeometry().contains(page->mapToGlobal(QPoint(x, y))))
              at = page->mapTo(main, QPoint(x, y));
        ASSERT_GE(at.x(), 0) << "no free place on the page";
        int presses = 0;
        EventCount pressed(QEvent::MouseButtonPress, presses);
        main->windowHandle()->installEventFilter(&pressed);
        testing::WindowManagerDisplay::operate("mousemove --window " + std::to_string(main_id) + " " +
                                               std::to_string(at.x()) + " " + std::to_string(at.y()) +
                                               " click 1");
        pump_until([&] { return presses > 0; });
        main->windowHandle()->removeEventFilter(&pressed);
        ASSERT_GT(presses, 0) << "the click never reached the main window";
        ui::process_system_events();  // the model takes the click
        pump_until([&] { return testing::WindowManagerDisplay::active() == keypad_id; });
        // Typed digits: the keypad's window takes them and hands them to the model.
        int keys = 0;
        EventCount counter(QEvent::KeyPress, keys);
        window_of(keypad)->windowHandle()->installEventFilter(&counter);
        testing::WindowManagerDisplay::operate("type --delay 20 42");
        pump_until([&] { return keys >= 2; });
        window_of(keypad)->windowHandle()->removeEventFilter(&counter);
        const auto stack = testing::WindowManagerDisplay::stacking();
        const auto at_stack = [&](unsigned long id) {
          return std::find(stack.begin(), stack.end(), id) - stack.begin();
        };
        ASSERT_LT(at_stack(main_id), static_cast<long>(stack.size()));
        EXPECT_GT(at_stack(keypad_id), at_stack(main_id)) << "the keypad went behind the main window";
      },
      [] { ui::input::press(panels.keypad_dialog, KEYPAD_BTN_DONE); });
  EXPECT_EQ(position_reference.altitude_ft, 42) << "the digits did not reach the keypad";
  discard(0);
}

// A User Defined cell clicked again on the screen while its keypad is up: the keypad dims the
// data page under it, so the clicks open nothing. One "Text Entry" window is on the screen,
// and none after Cancel (a second keypad once stayed on the screen, dead).
TEST_F(Windows, ACellClickedTwiceShowsOneKeypadAndCancelLeavesNone) {
  if (!testing::WindowManagerDisplay::operate("version")) GTEST_SKIP() << "xdotool is not installed";
  register_capture_callbacks();
  build(0);
  QWidget* main = window_of(panels.ADSB);
  ASSERT_NE(main, nullptr);
  const std::string main_id = std::to_string(main->winId());
  ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.DATAPNL);
  ui::tab_set_attribute(tabs.data_tabs, ui::TabCtrlAttr::ActivePage, panels.DATAAIR);
  ui::tab_set_attribute(tabs.airborne_tabs, ui::TabCtrlAttr::ActivePage, panels.ADDRESS);
  settle();
  QTableWidget* table = nullptr;
  for (QWidget* w : main->findChildren<QWidget*>())
    if (w->property("varnel_control").toInt() == kDataTableControl && w->parentWidget() &&
        w->parentWidget()->property("varnel_panel").toInt() == panels.ADDRESS)
      table = qobject_cast<QTableWidget*>(w);
  ASSERT_NE(table, nullptr);
  // The Call Sign / Flight ID cell of the User Defined column.
  const QPoint cell = table->viewport()->mapTo(main, table->visualRect(table->model()->index(2, 1)).center());
  const auto click_cell = [&](const std::string& clicks) {
    testing::WindowManagerDisplay::operate("mousemove --window " + main_id + " " + std::to_string(cell.x()) + " " +
                                           std::to_string(cell.y()) + " " + clicks);
  };
  const auto text_entry_windows = [] {
    int n = 0;
    for (unsigned long id : testing::WindowManagerDisplay::stacking())
      n += testing::WindowManagerDisplay::title(id) == "Text Entry";
    return n;
  };
  // Lets the window system's answers come in, until `done` or `bound`.
  const auto pump = [](const std::function<bool()>& done,
                       std::chrono::milliseconds bound = varnel::testing::kHangBound) {
    varnel::testing::wait_until([&] {
      QCoreApplication::processEvents();
      ui::process_system_events();
      return done();
    }, bound, std::chrono::milliseconds(10));
  };
  // A second keypad would wait for an answer that never comes: the bound ends every wait.
  QTimer bound;
  bool bound_hit = false;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [&] {
    bound_hit = true;
    abort_flag = 1;
  });
  bound.start(static_cast<int>(varnel::testing::kHangBound.count()));
  int shown_meanwhile = -1;
  bool answered = false;
  while_open([&] {
        click_cell("click 1");
        pump([&] { return answered; });
      },
      [] { return panels.keypad_dialog; },
      [&] {
        const unsigned long keypad_id = id_of(panels.keypad_dialog);
        pump([&] { return testing::WindowManagerDisplay::active() == keypad_id; });
        int presses = 0;
        EventCount pressed(QEvent::MouseButtonPress, presses);
        main->windowHandle()->installEventFilter(&pressed);
        // Clicked again, and again: a press on the main window while the keypad takes the
        // keyboard back does not always make a click of it.
        click_cell("click --repeat 3 --delay 300 1");
        pump([&] { return presses >= 3; });
        main->windowHandle()->removeEventFilter(&pressed);
        ASSERT_EQ(presses, 3) << "the clicks never reached the main window";
        pump([] { return false; }, std::chrono::milliseconds(300));  // the click has its way, if it has one
        shown_meanwhile = text_entry_windows();
      },
      [&] {
        ui::input::press(panels.keypad_dialog, KPDTXT_BTN_CANCEL);
        answered = true;
      });
  bound.stop();
  EXPECT_FALSE(bound_hit) << "a keypad was still waiting";
  abort_flag = 0;
  pump([&] { return text_entry_windows() == 0; });
  EXPECT_EQ(shown_meanwhile, 1);
  EXPECT_EQ(text_entry_windows(), 0);
  EXPECT_EQ(panels.keypad_dialog, 0);
  discard(0);
}

// In the dynamic mode the error panel is drawn inside the main window; its close box closes
// it as the window's does in the static mode: the panel's callback hides it.
TEST_F(Windows, TheDynamicErrorPanelClosesByItsCloseBox) {
  build(1);
  show_error(-1);
  settle();
  ASSERT_EQ(panel_visible(panels.ERRORMSG), 1);
  ASSERT_EQ(error_panel_shown.shown, 1);
  QToolButton* close = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QToolButton* b : top->findChildren<QToolButton*>())
      if (b->parentWidget() && b->parentWidget()->property("varnel_panel").toInt() == panels.ERRORMSG)
        close = b;
  ASSERT_NE(close, nullptr) << "the error panel has no close box";
  ASSERT_TRUE(close->isVisible());
  click_in_window(close);
  settle();
  EXPECT_EQ(panel_visible(panels.ERRORMSG), 0);
  EXPECT_EQ(error_panel_shown.shown, 0);
  discard(1);
}

// A window manager that cannot start is a failure that shows why, not a display that is
// waited for until the bound and then skipped: openbox here is a stand-in that says why it
// gives up and exits at once.
TEST(WindowManager, AWindowManagerThatEndsFailsTheStartWithItsMessages) {
  if (!missing_tool.empty()) GTEST_SKIP() << "no display with a window manager: " << missing_tool;
  char folder[] = "/tmp/varnel_wm_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string stand_in = std::string(folder) + "/openbox";
  {
    std::FILE* f = std::fopen(stand_in.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\necho 'openbox: cannot take this display' >&2\nexit 3\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(::chmod(stand_in.c_str(), 0755), 0);
  const char* display_before = ::getenv("DISPLAY");
  const std::string path = ::getenv("PATH"), shown = display_before ? display_before : "";
  ::setenv("PATH", (std::string(folder) + ":" + path).c_str(), 1);
  const auto started = std::chrono::steady_clock::now();
  std::string why;
  {
    testing::WindowManagerDisplay other;
    why = other.start();
  }
  const auto took = std::chrono::steady_clock::now() - started;
  ::setenv("PATH", path.c_str(), 1);
  ::setenv("DISPLAY", shown.c_str(), 1);
  std::filesystem::remove_all(folder);
  EXPECT_NE(why.find("ended (status 3) before it took the display"), std::string::npos) << why;
  EXPECT_NE(why.find("openbox: cannot take this display"), std::string::npos) << why;
  EXPECT_LT(took, varnel::testing::kHangBound) << "the start waited for a window manager that had ended";
}

}  // namespace
}  // namespace varnel
