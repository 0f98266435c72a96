// Both main windows drawn by the Qt view (offscreen): each renders at its panel size and
// shows more than a blank panel. The pictures are kept beside the test for a look.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QWindow>
#include <set>
#include <sstream>
#include <vector>

#include "app/shell/shell_callbacks.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/qt/widgets.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

class Screenshot : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    static char name[] = "app_shell_screenshot_test";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ASSERT_TRUE(ui::qt::install_view(argc, argv));
  }
  void TearDown() override {
    ui::qt::uninstall_view();
    WindowFixture::TearDown();
  }

  void check_rendered(int panel, const char* file) {
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    ui::Bitmap bitmap;
    ASSERT_EQ(ui::get_panel_display_bitmap(panel, bitmap), 0);
    int height = 0, width = 0;
    ui::get_panel_attribute(panel, ui::PanelAttr::Height, height);
    ui::get_panel_attribute(panel, ui::PanelAttr::Width, width);
    EXPECT_EQ(bitmap.width, width);
    EXPECT_EQ(bitmap.height, height);
    ASSERT_EQ(bitmap.rgb.size(), static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < bitmap.rgb.size() && colours.size() < 16; i += 3 * 97)
      colours.insert(bitmap.rgb[i] << 16 | bitmap.rgb[i + 1] << 8 | bitmap.rgb[i + 2]);
    EXPECT_GT(colours.size(), 3u) << "the window looks blank";
    EXPECT_EQ(ui::save_bitmap_jpeg(bitmap, std::string(SCREENSHOT_DIR "/") + file, 90), 0);
  }
};

TEST_F(Screenshot, BothMainWindowsRender) {
  write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  ASSERT_EQ(build_static_window(), 1);
  check_rendered(panels.ADSB, "static_main_window.jpg");
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  check_rendered(panels.DYNA_MAIN, "dynamic_main_window.jpg");
  discard_dynamic_panels();
}

// What a technician would see wrong on the panels on screen: a control or caption sticking
// out of its panel (hidden under a tab strip or cut off), two of them on top of each other,
// or a text longer than its label. Frames drawn round controls and tab strips are meant to
// lie under other controls and are left out.
// Room a table cell's text needs beside it (the style's margins on both sides).
constexpr int kCellMargins = 8;

std::string layout_faults() {
  std::ostringstream faults;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QWidget* client : top->findChildren<QWidget*>()) {
      if (!client->property("varnel_panel").isValid() || qobject_cast<QFrame*>(client)) continue;
      const int panel = client->property("varnel_panel").toInt();
      std::vector<QWidget*> parts;
      for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(client) || w->property("varnel_panel").isValid()) continue;  // child panels
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) || dynamic_cast<ui::qt::TabStrip*>(w)) continue;
        if (w->geometry().isEmpty()) continue;  // a focus holder
        parts.push_back(w);
      }
      auto name = [&](QWidget* w) {
        std::ostringstream n;
        n << "panel " << panel << " ";
        if (w->property("varnel_control").isValid())
          n << "control " << w->property("varnel_control").toInt();
        else if (auto* l = qobject_cast<QLabel*>(w))
          n << "caption \"" << l->text().toStdString() << "\"";
        return n.str();
      };
      for (std::size_t i = 0; i < parts.size(); ++i) {
        QWidget* a = parts[i];
        if (!client->rect().contains(a->geometry()))
          faults << name(a) << " sticks out of its panel\n";
        if (auto* l = qobject_cast<QLabel*>(a); l && l->textFormat() != Qt::RichText && !l->text().contains('<') &&
                                                    !l->text().contains('\n') && !l->wordWrap() &&
                                                    l->fontMetrics().horizontalAdvance(l->text()) > l->width())
          faults << name(a) << " is cut off: \"" << l->text().toStdString() << "\"\n";
        if (auto* t = qobject_cast<QTableWidget*>(a))
          for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
              if (QTableWidgetItem* item = t->item(r, c);
                  item && t->fontMetrics().horizontalAdvance(item->text()) + kCellMargins > t->columnWidth(c))
                faults << name(a) << " cell (" << c + 1 << ", " << r + 1 << ") is cut off: \""
                       << item->text().toStdString() << "\"\n";
        for (std::size_t j = i + 1; j < parts.size(); ++j)
          if (a->geometry().intersects(parts[j]->geometry()))
            faults << name(a) << " overlaps " << name(parts[j]) << "\n";
      }
    }
  }
  return faults.str();
}

TEST_F(Screenshot, NothingIsCutOffOrOverlapsInEitherWindow) {
  write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  ASSERT_EQ(build_static_window(), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "static window";
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "dynamic window";
  discard_dynamic_panels();
  // The dialogs and popups loaded only when needed, each on its own.
  const std::pair<const char*, int> on_demand[] = {
      {kVarnelUir, CLOSEMSG},       {kVarnelUir, STATERRLOG},      {kDynamicMainUir, CLOSEDYNA},
      {kDynamicMainUir, DYNAERRLOG}, {kDataUir, KEYPAD},            {kDataUir, HEXOCTKPD},
      {kDataUir, GPS_KEYPAD},       {kDataUir, KPDTXT},            {kDynamicInstrumentUir, LOSSENTRY},
      {kInstrumentUir, STATICINIT},
  };
  for (auto [file, id] : on_demand) {
    const int panel = ui::load_panel(0, file, id);
    ASSERT_GT(panel, 0) << file << " " << id;
    ui::display_panel(panel);
    for (int i = 0; i < 3; ++i) ui::process_system_events();
    EXPECT_EQ(layout_faults(), "") << file << " panel " << id;
    ui::discard_panel(panel);
  }
}

// The initializing popups show each of their texts at each height the operations give them:
// 83 with the Abort (or Skip) button, 60 and 57 with the text alone.
TEST_F(Screenshot, EveryTextOfTheInitializingPopupsFitsAtItsHeight) {
  const struct {
    const char* file;
    int panel, desc, abort;
  } popups[] = {{kInstrumentUir, STATICINIT, STATICINIT_DESC, STATICINIT_ABORT},
                {kDynamicInstrumentUir, DYNAINIT, DYNAINIT_DESC, DYNAINIT_ABORT}};
  const struct {
    const char* text;
    int height;
    bool button;
  } shown[] = {{"Initializing...", 83, true},        {"Monitoring for GPS Fix...", 83, true},
               {"Acquiring...", 83, true},           {"Initializing...", 60, false},
               {"Analyzing data...", 57, false},     {"Initializing...", 57, false}};
  for (const auto& p : popups)
    for (const auto& s : shown) {
      const int panel = ui::load_panel(0, p.file, p.panel);
      ASSERT_GT(panel, 0);
      ui::set_value(panel, p.desc, s.text);
      ui::set_attribute(panel, p.abort, ui::CtrlAttr::Visible, s.button ? 1 : 0);
      ui::set_panel_attribute(panel, ui::PanelAttr::Height, s.height);
      ui::display_panel(panel);
      for (int i = 0; i < 3; ++i) ui::process_system_events();
      EXPECT_EQ(layout_faults(), "") << p.file << " " << s.text << " at " << s.height;
      ui::discard_panel(panel);
    }
}

// The widget the view made for a control of a panel.
template <class W>
W* control_widget(int panel, int control) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (W* w : top->findChildren<W*>())
      if (w->property("varnel_control").toInt() == control && w->parentWidget() &&
          w->parentWidget()->property("varnel_panel").toInt() == panel)
        return w;
  return nullptr;
}

// A frame drawn round controls leaves them to the mouse: a real press on each ring inside the
// Instrument tab's frame reaches the ring and opens its list.
TEST_F(Screenshot, RingsInsideAFrameTakeTheMouse) {
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  for (int ring : {int(INST_SETUP_ATC), int(INST_SETUP_COMMPORT), int(INST_SETUP_BAUDRATE), int(INST_SETUP_RFPORT_ATC)}) {
    SCOPED_TRACE(ring);
    auto* combo = control_widget<QComboBox>(panels.INST_SETUP, ring);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isVisible());
    QWidget* window = combo->window();
    const QPoint at = combo->mapTo(window, combo->rect().center());
    QWidget* hit = window->childAt(at);
    EXPECT_TRUE(hit == combo || combo->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    ASSERT_NE(window->windowHandle(), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(window->windowHandle(), &press);
    QGuiApplication::sendEvent(window->windowHandle(), &release);
    EXPECT_TRUE(combo->view()->isVisible()) << "the list did not open";
    combo->hidePopup();
  }
  discard_dynamic_panels();
}

// The close confirmation as the operator meets it through the view: its strip shows the
// window's title, and Escape answers NO (the window stays, nothing is aborted).
TEST_F(Screenshot, EscapeAnswersNoOnTheCloseConfirmation) {
  register_shell_callbacks();
  ASSERT_EQ(build_static_window(), 1);
  abort_flag = 0;
  ui::input::close_panel(panels.ADSB);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  ASSERT_GT(panels.close_popup, 0);
  QLabel* strip = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QFrame* f : top->findChildren<QFrame*>())
      if (f->property("varnel_panel").toInt() == panels.close_popup && !f->property("varnel_control").isValid())
        strip = f->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->text(), kStaticTitle);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(focus, &escape);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(panels.close_popup, 0);
  EXPECT_EQ(abort_flag, 0);
  EXPECT_GT(panels.ADSB, 0);
  discard_static_panels();
}

}  // namespace
}  // namespace varnel
