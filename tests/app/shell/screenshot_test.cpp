// Both main windows drawn by the Qt view (offscreen): each renders at its panel size and
// shows more than a blank panel. The pictures are kept beside the test for a look.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "app/capture/data_tables.h"
#include "app/core/keypads.h"
#include "app/core/record_commands.h"
#include "app/dynamic_analysis/print_handler.h"
#include "app/instruments/static/static_progress.h"
#include "app/shell/shell_callbacks.h"
#include "app/ui/dynamic_latency_uir.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/qt/widgets.h"
#include "tests/app/shell/view_fixture.h"

namespace varnel {
namespace {

class Screenshot : public ViewFixture {
 protected:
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

// What a technician would see wrong on the panels on screen: a control or caption sticking
// out of its panel (hidden under a tab strip or cut off), two of them on top of each other,
// or a text longer than its label. Frames drawn round controls and tab strips are meant to
// lie under other controls and are left out.
// Room a table cell's text needs beside it (the style's margins on both sides).
constexpr int kCellMargins = 8;
// Room a line edit's text needs beside it (frame and margins on both sides).
constexpr int kEditMargins = 10;

// With long values in place (`values_shown`), a value may be cut where it is shown whole as
// the tooltip; the panel files' own texts must fit.
std::string layout_faults(bool values_shown = false) {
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
        // A caption must fit; a value field (white, filled by the program or the operator)
        // may cut a long value as long as it shows it whole as its tooltip.
        if (auto* l = qobject_cast<QLabel*>(a); l && l->textFormat() != Qt::RichText && !l->text().contains('<') &&
                                                    !l->text().contains('\n') && !l->wordWrap() &&
                                                    l->fontMetrics().horizontalAdvance(l->text()) > l->width() &&
                                                    !(values_shown && l->autoFillBackground() && l->toolTip() == l->text()))
          faults << name(a) << " is cut off: \"" << l->text().toStdString() << "\"\n";
        if (auto* e = qobject_cast<QLineEdit*>(a);
            e && e->fontMetrics().horizontalAdvance(e->text()) + kEditMargins > e->width() &&
            !(values_shown && e->toolTip() == e->text()))
          faults << name(a) << " is cut off: \"" << e->text().toStdString() << "\"\n";
        if (auto* t = qobject_cast<QTableWidget*>(a)) {
          for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
              if (QTableWidgetItem* item = t->item(r, c);
                  item && t->fontMetrics().horizontalAdvance(item->text()) + kCellMargins > t->columnWidth(c) &&
                  !(values_shown && item->toolTip() == item->text()))
                faults << name(a) << " cell (" << c + 1 << ", " << r + 1 << ") is cut off: \""
                       << item->text().toStdString() << "\"\n";
          if (t->horizontalScrollBar()->isVisible() || t->verticalScrollBar()->isVisible())
            faults << name(a) << " shows a scroll bar\n";
        }
        for (std::size_t j = i + 1; j < parts.size(); ++j)
          if (a->geometry().intersects(parts[j]->geometry()))
            faults << name(a) << " overlaps " << name(parts[j]) << "\n";
      }
    }
  }
  return faults.str();
}

// The longest texts the decoders and the analysis put into the data tables: record texts
// are cut to 49 characters; a position error runs to half the earth's circumference.
const char* const kLongTableTexts[] = {
    "High Performance [>5g accel and >400kts]", "DO-260B/ED-102A/DO-242B", "N512QX United States",
    "Light [<15500 lbs]", "Space/Trans-atmospheric Vehicle", "1234567890123456789012345678901234567890123456789",
};
constexpr char kLongestPositionResult[] = "20015086.0m / 20015086.0m error";

void fill_data_tables_with_long_texts() {
  for (int k = 0; k < kDataTablePanelCount; ++k) {
    const int panel = data_table_panel(k);
    int rows = 0;
    ui::get_num_table_rows(panel, kDataTableControl, rows);
    for (int r = 1; r <= rows; ++r) {
      ui::set_cell_value(panel, kDataTableControl, {3, r}, kLongTableTexts[r % std::size(kLongTableTexts)]);
      ui::set_cell_value(panel, kDataTableControl, {4, r}, kLongTableTexts[(r + 1) % std::size(kLongTableTexts)]);
    }
    if (k % 4 == 2)  // the position tables' latitude and longitude rows
      for (int r : {7, 8}) ui::set_cell_value(panel, kDataTableControl, {5, r}, kLongestPositionResult);
  }
}

TEST_F(Screenshot, NothingIsCutOffOrOverlapsInEitherWindow) {
  write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  ASSERT_EQ(build_static_window(), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "static window";
  // The ADS-B column shows the MOPS versions whole.
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, {3, 9}, "DO-260B/ED-102A/DO-242B");
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "static window with a MOPS version";
  // A loaded capture's longest texts: what a column cannot show whole, its tooltip does.
  fill_data_tables_with_long_texts();
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(true), "") << "static window with long texts";
  {
    // Dragged wider, a column shows its text whole (no tooltip needed any more) and the
    // table that fitted brings up no scroll bar.
    auto* table = control_widget<QTableWidget>(data_table_panel(0), kDataTableControl);
    ASSERT_NE(table, nullptr);
    QTableWidgetItem* item = table->item(4, 2);  // the 49 characters
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), item->text());
    table->horizontalHeader()->resizeSection(2, 500);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    EXPECT_EQ(item->toolTip(), "");
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
  }
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "dynamic window";
  // Report page 2 with the longest texts an operator can type into the summary, and the
  // latency pages' axis fields with large negative values: each fits or has its tooltip.
  const std::string operator_name(49, 'W');
  ui::set_value(panels.REP_PG2, REP_PG2_OPERATOR, "Northwestern Avionics Maintenance Corp.");
  ui::set_value(panels.REP_PG2, REP_PG2_OWNER, operator_name);
  for (auto [panel, fields] : {std::pair{panels.DISTANCE, std::vector<int>{DISTANCE_VELMIN, DISTANCE_VELMAX,
                                                                         DISTANCE_POSMIN, DISTANCE_POSMAX}},
                               std::pair{panels.PLOT2, std::vector<int>{PLOT2_DISTYMIN, PLOT2_DISTYMAX,
                                                                      PLOT2_DISTXMIN, PLOT2_DISTXMAX}}})
    for (int field : fields) ui::set_value(panel, field, "-5920337.289");
  for (int page : {panels.REP_PG2, panels.DISTANCE, panels.PLOT2}) {
    ui::display_panel(page);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    EXPECT_EQ(layout_faults(true), "") << "dynamic window, page " << page;
  }
  // Twelve characters, sign and all, show whole in an axis field.
  auto* field = control_widget<QLineEdit>(panels.DISTANCE, DISTANCE_VELMIN);
  ASSERT_NE(field, nullptr);
  EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + kEditMargins, field->width());
  discard_dynamic_panels();
  // The dialogs and popups loaded only when needed, each on its own.
  const std::pair<const char*, int> on_demand[] = {
      {kVarnelUir, CLOSEMSG},       {kVarnelUir, STATERRLOG},      {kDynamicMainUir, CLOSEDYNA},
      {kDynamicMainUir, DYNAERRLOG}, {kDataUir, KEYPAD},            {kDataUir, HEXOCTKPD},
      {kDataUir, GPS_KEYPAD},       {kDataUir, KPDTXT},            {kDynamicInstrumentUir, LOSSENTRY},
      {kInstrumentUir, STATICINIT},  {kDynamicMainUir, DYNA_PRINT},   {kDynamicReportUir, PRINTSETUP},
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
    click_in_window(combo);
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

// Runs `act` on the first modal dialog the program opens (Qt's own dialogs run their own
// event loop), polling until one shows.
void on_modal_dialog(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start(10);
}

void send_escape(QWidget* to) {
  ASSERT_NE(to, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &escape);
}

// The sequences' progress dialog stands at 180, 345 in both modes from its first frame.
TEST_F(Screenshot, TheSequenceProgressDialogOpensInItsPlace) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    app_settings.app_mode = mode;
    ASSERT_EQ(mode == 0 ? build_static_window() : build_dynamic_window(1, nullptr), 1);
    start_static_progress();  // shows it (0 %) before it returns
    ASSERT_GT(progress_state.handle, 0);
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* w : top->findChildren<QWidget*>())
        if (w->property("varnel_panel").toInt() == progress_state.handle) window = w->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(345, 180));
    discard_static_progress();
    mode == 0 ? discard_static_panels() : discard_dynamic_panels();
  }
}

// Save... of a user-defined setup proposes Setup_<address>.usr as the file's name, the
// filter showing every setup file.
TEST_F(Screenshot, UserDefinedSetupSaveProposesTheFileName) {
  ASSERT_EQ(build_static_window(), 1);
  std::filesystem::create_directories("user_defined");
  write_file("user_defined/Other.usr", "");
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, {2, 1}, "A66A51 (N512QX)");
  QString name, filter;
  on_modal_dialog([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) name = edit->text();
    filter = dialog->selectedNameFilter();
    dialog->reject();
  });
  EXPECT_EQ(write_user_defined_file(), "FAIL");
  EXPECT_EQ(name, "Setup_A66A51.usr");
  EXPECT_EQ(filter, "*.usr");
  discard_static_panels();
}

// Escape answers Cancel on the text keypad and on both print dialogs, as on the
// confirmations.
TEST_F(Screenshot, EscapeAnswersCancelOnTheTextKeypadAndThePrintDialogs) {
  register_keypad_callbacks();
  register_dynamic_analysis_callbacks();
  ASSERT_EQ(build_static_window(), 1);
  abort_flag = 0;
  {
    char text[16] = "N512";
    // Escape goes where the operator's key would: to the widget with the keyboard focus,
    // once the keypad holds it (given up after a while, so a keypad that never takes the
    // keys fails the test instead of waiting for ever).
    auto* escape = new QTimer();
    int tries = 0;
    QObject::connect(escape, &QTimer::timeout, [escape, &tries] {
      QWidget* focus = QApplication::focusWidget();
      bool keypad = false;
      for (QWidget* w = focus; w && panels.keypad_dialog > 0; w = w->parentWidget())
        keypad = keypad || w->property("varnel_panel").toInt() == panels.keypad_dialog;
      if (!keypad && ++tries < 300) return;
      escape->stop();
      escape->deleteLater();
      if (keypad)
        send_escape(focus);
      else
        abort_flag = 1;
    });
    escape->start(10);
    EXPECT_EQ(text_entry_dialog(panels.ADSB, text, 5, "Flight ID"), 0);
    EXPECT_STREQ(text, "N512");
    EXPECT_EQ(abort_flag, 0) << "the keypad never had the keyboard focus";
    abort_flag = 0;
  }
  {
    const int dialog = panels.print_panel;
    popup_done_flag = 0;
    ui::display_panel(dialog);
    ui::set_active_panel(dialog);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    // The main window is the one in front again, now the keypad has gone.
    auto* printer = control_widget<QComboBox>(dialog, DYNA_PRINT_SELECT);
    ASSERT_NE(printer, nullptr);
    printer->window()->activateWindow();
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    send_escape(QApplication::focusWidget());
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    EXPECT_EQ(popup_done_flag, 1);
    ui::hide_panel(dialog);
  }
  {
    on_modal_dialog([](QWidget* modal) { send_escape(modal->focusWidget() ? modal->focusWidget() : modal); });
    const ui::PrintDialogAnswer answer = ui::qt::view_driver()->print_dialog(ui::PrinterList{"LaserA", {"LaserA"}});
    EXPECT_FALSE(answer.ok);
  }
  discard_static_panels();
}

// Help > Operations Manual: a launcher that ends in failure is said on the diagnostic line,
// named; one that opens the manual leaves the line empty.
TEST_F(Screenshot, OperationsManualSaysWhenTheLauncherFails) {
  sys::set_clock(nullptr);  // the launcher runs in real time, and so does the wait for it
  ASSERT_EQ(build_static_window(), 1);
  abort_flag = 0;
  for (auto [exit_code, said] : {std::pair{3, true}, std::pair{0, false}}) {
    SCOPED_TRACE(exit_code);
    write_file("help.bat", "#!/bin/sh\nexit " + std::to_string(exit_code) + "\n");
    std::filesystem::permissions("help.bat", std::filesystem::perms::owner_all);
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    operations_manual(panels.menu_bar, MENUBAR_HELP_OPS_MANUAL, nullptr, panels.ADSB);
    const std::string line = text(panels.ADSB, ADSB_TEXTMSG);
    EXPECT_EQ(line.find("help.bat") != std::string::npos, said) << line;
  }
  discard_static_panels();
}

// The live squitter and NMEA boxes keep one record a line however long it is.
TEST_F(Screenshot, LiveBoxesKeepOneRecordALine) {
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  const std::string sentence = "$GPGGA,123519.00,4807.038000,N,01131.000000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  for (int box : {int(INST_SETUP_TEXTBOX), int(INST_SETUP_NMEADATA)}) {
    SCOPED_TRACE(box);
    ui::set_value(panels.INST_SETUP, box, sentence + sentence);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    auto* edit = control_widget<QPlainTextEdit>(panels.INST_SETUP, box);
    ASSERT_NE(edit, nullptr);
    edit->grab();  // lays the document out
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
      if (!b.text().isEmpty()) {
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
      }
  }
  discard_dynamic_panels();
}

// Tick labels of any length stay clear of the turned axis titles at both sides and inside
// the graph: the title bands look the same with short and with long negative labels.
TEST_F(Screenshot, GraphTickLabelsStayClearOfTheAxisTitles) {
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  auto* graph = control_widget<ui::qt::GraphWidget>(panels.DISTANCE, DISTANCE_GRAPH);
  ASSERT_NE(graph, nullptr);
  auto bands = [&](double lo, double hi) {
    for (ui::Axis axis : {ui::Axis::LeftY, ui::Axis::RightY})
      ui::set_axis_scaling(panels.DISTANCE, DISTANCE_GRAPH, axis, ui::AxisScaling::Manual, lo, hi);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    const QImage image = graph->grab().toImage();
    return std::pair{image.copy(0, 0, 20, image.height()), image.copy(image.width() - 20, 0, 20, image.height())};
  };
  const auto short_labels = bands(0.0, 2.0);
  const auto long_labels = bands(-5920337.289, -5610000.0);
  EXPECT_TRUE(short_labels.first == long_labels.first) << "left title band";
  EXPECT_TRUE(short_labels.second == long_labels.second) << "right title band";
  discard_dynamic_panels();
}

// Below their row of tabs the tab controls draw nothing of their own: the pages lie there,
// and a frame round the control would show in pieces beside a narrower page.
TEST_F(Screenshot, TabControlsDrawNoFramePiecesBesideTheirPages) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    app_settings.app_mode = mode;
    ASSERT_EQ(mode == 0 ? build_static_window() : build_dynamic_window(1, nullptr), 1);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    int strips = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* w : top->findChildren<QWidget*>()) {
        auto* strip = dynamic_cast<ui::qt::TabStrip*>(w);  // no meta-object of its own
        if (!strip || !strip->isVisibleTo(top)) continue;
        ++strips;
        const QImage image = strip->grab().toImage();
        const QRgb frame = qRgb(120, 120, 120);
        int drawn = 0;
        for (int y = 30; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) == frame;
        EXPECT_EQ(drawn, 0) << "tab control " << strip->tab();
      }
    EXPECT_GT(strips, 0);
    mode == 0 ? discard_static_panels() : discard_dynamic_panels();
  }
}

}  // namespace
}  // namespace varnel
