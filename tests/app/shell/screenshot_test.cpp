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
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <chrono>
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
#include "platform/ui/qt/live_text_box.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/qt/widgets.h"
#include "tests/app/shell/view_fixture.h"
#include "tests/platform/ui/qt/modal_answer.h"
#include "tools/fixtures/hang_bound.h"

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

// A word-wrapped label shows its whole text: no word wider than the label, and every line
// within its height.
bool wrapped_label_fits(const QLabel* l) {
  // A word longer than a line breaks at its zero-width spaces.
  for (const QString& word : l->text().split(QRegularExpression("[ \\x{200B}]+"), Qt::SkipEmptyParts))
    if (l->fontMetrics().horizontalAdvance(word) > l->width()) return false;
  return l->heightForWidth(l->width()) <= l->height();
}

// A control lies within every widget round it (a page larger than the part of the window that
// shows it hides what lies below that part).
bool shown_whole_in_window(const QWidget* w) {
  const QWidget* top = w->window();
  const QRect own(w->mapTo(top, QPoint(0, 0)), w->size());
  QRect shown = own;
  for (const QWidget* a = w->parentWidget(); a && a != top; a = a->parentWidget())
    shown &= QRect(a->mapTo(top, QPoint(0, 0)), a->size());
  return shown == own;
}

// A drop-down's chosen item fits beside its arrow.
bool ring_text_fits(const QComboBox* r) {
  QStyleOptionComboBox o;
  o.initFrom(r);
  o.rect = r->rect();
  const QRect field = r->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, r);
  return r->fontMetrics().horizontalAdvance(r->currentText()) <= field.width();
}

// A column heading fits its column, drawn bold (the heading of the current cell's column is),
// on the lines its header's height gives it.
bool heading_fits(const QTableWidget* t, int column) {
  const QHeaderView* header = t->horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);
  const QFontMetrics m(bold);
  const QString text = t->horizontalHeaderItem(column) ? t->horizontalHeaderItem(column)->text() : QString();
  const int room = t->columnWidth(column) - kCellMargins;
  const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
  if (!wraps) return m.horizontalAdvance(text) <= room && m.height() <= header->height();
  return m.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text).height() <= header->height() - 2 &&
         m.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text).width() <= room;
}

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
        else if (!shown_whole_in_window(a))
          faults << name(a) << " lies beyond what its window shows of its panel\n";
        // A caption must fit; a value field (white, filled by the program or the operator)
        // may cut a long value as long as it shows it whole as its tooltip.
        if (auto* l = qobject_cast<QLabel*>(a); l && l->textFormat() != Qt::RichText && !l->text().contains('<') &&
                                                    !l->text().contains('\n') &&
                                                    (l->wordWrap() ? !wrapped_label_fits(l)
                                                                   : l->fontMetrics().horizontalAdvance(l->text()) > l->width()) &&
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
              else if (auto* ring = qobject_cast<QComboBox*>(t->cellWidget(r, c));
                       ring && !ring_text_fits(ring) && !(values_shown && ring->toolTip() == ring->currentText()))
                faults << name(a) << " drop-down (" << c + 1 << ", " << r + 1 << ") is cut off: \""
                       << ring->currentText().toStdString() << "\"\n";
          if (t->horizontalHeader()->isVisible())
            for (int c = 0; c < t->columnCount(); ++c)
              if (!heading_fits(t, c))
                faults << name(a) << " heading " << c + 1 << " is cut off: \""
                       << t->horizontalHeaderItem(c)->text().toStdString() << "\"\n";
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

// Texts of a capture that each column shows whole: the MOPS versions in the ADS-B column and
// the User Defined drop-down, addresses, registrations and categories in the UAT column as in
// the ADS-B column, the errors of both links under Compare Alert.
struct ColumnText {
  int column;
  const char* text;
};
const ColumnText kWholeTableTexts[] = {
    {3, "DO-260B/ED-102A/DO-242B"}, {4, "A4B2C6 (51131306)"},   {4, "N4010X United States"},
    {4, "Light [<15500 lbs]"},      {4, "<=1e-5/flight hr[C]"}, {3, "N4010X United States"},
    {5, "0.0m / 0.0m error"},       {5, "304.9m / 4.1m error"},
};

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
  // The ADS-B column shows the MOPS versions whole; the other columns the texts of a capture.
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, {3, 9}, "DO-260B/ED-102A/DO-242B");
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "static window with a MOPS version";
  for (std::size_t k = 0; k < std::size(kWholeTableTexts); ++k)
    ui::set_cell_value(panels.ADDRESS, kDataTableControl, {kWholeTableTexts[k].column, static_cast<int>(k) + 1},
                       kWholeTableTexts[k].text);
  // The longest item of the MOPS drop-down, chosen as the expected value.
  ui::set_cell_ring_index(panels.ADDRESS, kDataTableControl, {2, 9}, 3);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "static window with the texts of a capture";
  // A loaded capture's longest texts: what a column cannot show whole, its tooltip does; so
  // does the drop-down of the longest aircraft category.
  fill_data_tables_with_long_texts();
  ui::set_cell_ring_index(panels.PHYSICAL, kDataTableControl, {2, 1}, 7);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(true), "") << "static window with long texts";
  {
    auto* table = control_widget<QTableWidget>(panels.PHYSICAL, kDataTableControl);
    ASSERT_NE(table, nullptr);
    auto* ring = qobject_cast<QComboBox*>(table->cellWidget(0, 1));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->toolTip().toStdString(), "High Performance [>5g accel and >400kts]");
  }
  {
    // Dragged wider, a column shows its text whole (no tooltip needed any more); the columns
    // it pushes out of sight are reached with a scroll bar, the last row too.
    auto* table = control_widget<QTableWidget>(data_table_panel(0), kDataTableControl);
    ASSERT_NE(table, nullptr);
    QTableWidgetItem* item = table->item(4, 2);  // the 49 characters
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), item->text());
    table->horizontalHeader()->resizeSection(2, 500);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    EXPECT_EQ(item->toolTip(), "");
    ASSERT_TRUE(table->horizontalScrollBar()->isVisible());
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    const int last_column = table->columnCount() - 1, last_row = table->rowCount() - 1;
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->model()->index(last_row, last_column))))
        << "the last cell stays out of reach";
    // Dragged back, the table shows no scroll bar again.
    table->horizontalHeader()->resizeSection(2, 180);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
  }
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  for (int i = 0; i < 5; ++i) ui::process_system_events();
  EXPECT_EQ(layout_faults(), "") << "dynamic window";
  // The latency pages' axis fields with large negative values: each fits or has its tooltip.
  for (auto [panel, fields] : {std::pair{panels.DISTANCE, std::vector<int>{DISTANCE_VELMIN, DISTANCE_VELMAX,
                                                                         DISTANCE_POSMIN, DISTANCE_POSMAX}},
                               std::pair{panels.PLOT2, std::vector<int>{PLOT2_DISTYMIN, PLOT2_DISTYMAX,
                                                                      PLOT2_DISTXMIN, PLOT2_DISTXMAX}}})
    for (int field : fields) ui::set_value(panel, field, "-5920337.289");
  for (int page : {panels.DISTANCE, panels.PLOT2}) {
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

// The longest texts that reach the four performance report pages, shown whole on each page's
// image, which is what the printout and the PDF are made of: what the operator types into the
// aircraft summary and the instrument identities (99 characters each: ordinary words, capitals,
// words of the widest letter, and the same without a blank, one word longer than a line), and
// the longest texts of the compliance passes.
std::string widest_words() {
  std::string text;
  while (text.size() < 99) text += text.size() % 9 == 0 && !text.empty() ? ' ' : 'W';
  return text;
}
const std::string kTyped[] = {
    "Northwestern Avionics Maintenance Corporation of Greater Wichita, Hangar 12, Mid-Continent Airport.",
    "NORTHWESTERN AVIONICS MAINTENANCE CORPORATION OF GREATER WICHITA, HANGAR 12, MID-CONTINENT AIRPORT.",
    widest_words(),
    "NorthwesternAvionicsMaintenanceCorporationofGreaterWichita,Hangar12,Mid-ContinentAirport,Kansas,USA",
    "NORTHWESTERNAVIONICSMAINTENANCECORPORATIONOFGREATERWICHITA,HANGAR12,MID-CONTINENTAIRPORT,KANSAS,USA",
    std::string(99, 'W'),
};
constexpr char kMaxGap[] = " 99999:59:59";  // a blank, then the longest duration shown
constexpr char kCount[] = "2147483647";
constexpr char kDateTime[] = "12-31-2026 23:59:59";

void fill_report_pages_with_long_texts() {
  for (const std::string& text : kTyped) ASSERT_EQ(text.size(), 99u);
  const int typed[] = {REP_PG2_OPERATOR,  REP_PG2_TYPEAC, REP_PG2_ENGINETYPE, REP_PG2_CERTIFICATION,
                       REP_PG2_AIRWORTHINESS, REP_PG2_CERTDATE, REP_PG2_EXPIRATION, REP_PG2_CLASSIFICATION,
                       REP_PG2_MAKE,      REP_PG2_YEAR,   REP_PG2_MODEL,      REP_PG2_SERIAL,
                       REP_PG2_REGISTRATION, REP_PG2_OWNER, REP_PG2_STREET1,  REP_PG2_STREET2,
                       REP_PG2_CITY,      REP_PG2_STATE,  REP_PG2_ZIP,        REP_PG2_ATCSN,
                       REP_PG2_ATCEXP,    REP_PG2_PELLAMSN, REP_PG2_PELLAMEXP};
  for (std::size_t k = 0; k < std::size(typed); ++k)
    ui::set_value(panels.REP_PG2, typed[k], kTyped[k % std::size(kTyped)]);
  ui::set_value(panels.REP_PG2, REP_PG2_TEXTMSG_44, "Calder Serial Number:");
  const std::pair<int, const char*> page2[] = {
      {REP_PG2_FLTID, "WWWWWWWW"},        {REP_PG2_TAILNUMBER, "Invalid Tail Number"},
      {REP_PG2_COUNTRY, "United Arab Emira"}, {REP_PG2_ICAOASS, "FFFFFF (77777777)"},
      {REP_PG2_ICAOREP, "FFFFFF (77777777)"}, {REP_PG2_LINKVERSION, "7"},
      {REP_PG2_INCAP, "ADS-B"},           {REP_PG2_OUTCAP, "1090 (Tested)"},
      {REP_PG2_BESTMSG, kCount},          {REP_PG2_REPORTS, kCount},
      {REP_PG2_STARTTIME, kDateTime},     {REP_PG2_ENDTIME, kDateTime},
      {REP_PG2_DURATION, kMaxGap + 1},    {REP_PG2_MOD, kMaxGap + 1},
  };
  for (auto [control, text] : page2) ui::set_value(panels.REP_PG2, control, text);
  const std::pair<int, const char*> page1[] = {
      {REP_PG1_FLTID, "WWWWWWWW"},        {REP_PG1_TAILNUMBER, "Invalid Tail Number"},
      {REP_PG1_PERIOD, "12-31-2026 23:59:59 to 12-31-2026 23:59:59"},
      {REP_PG1_ICAO, "FFFFFF (77777777)"}, {REP_PG1_TESTDATE, "September 30, 2026"},
  };
  for (auto [control, text] : page1) ui::set_value(panels.REP_PG1, control, text);
  ui::set_attribute(panels.REP_PG1, REP_PG1_TEXTMSG_22, ui::CtrlAttr::Visible, 1);
  const std::pair<int, const char*> page3[] = {
      {REP_PG3_FLTID, "WWWWWWWW"},       {REP_PG3_LINKVERSION, "7"},
      {REP_PG3_MODE3A, "7777"},          {REP_PG3_ANTENNA, "0-Diversity"},
      {REP_PG3_EMITCAT, "6-High Performance [>5g accel and >400kts]"},
      {REP_PG3_INCAP, "ADS-B"},          {REP_PG3_OUTCAP, "1090 (Tested)"},
      {REP_PG3_TOTALREPORTS, kCount},    {REP_PG3_PROCREPORTS, kCount},
      {REP_PG3_STARTTIME, kDateTime},    {REP_PG3_ENDTIME, kDateTime},
      {REP_PG3_DURATION, kMaxGap + 1},   {REP_PG3_MOD, kMaxGap + 1},
  };
  for (auto [control, text] : page3) ui::set_value(panels.REP_PG3, control, text);
  for (int c = 1; c <= 5; ++c) ui::set_cell_value(panels.REP_PG3, REP_PG3_PG3_TBL1, {c, 2}, "Yes");
  // Page 4: the tallies' longest texts in every result cell, the statistics' in PG4_TBL3.
  for (int table : {REP_PG4_PG4_TBL1, REP_PG4_PG4_TBL2, REP_PG4_PG4_TBL4, REP_PG4_PG4_TBL5, REP_PG4_PG4_TBL6,
                    REP_PG4_PG4_TBL7}) {
    int rows = 0, columns = 0;
    ui::get_num_table_rows(panels.REP_PG4, table, rows);
    ui::get_num_table_columns(panels.REP_PG4, table, columns);
    std::string heading;
    for (int c = 2; c <= columns; ++c)
      for (int r = 2; r <= rows; ++r) {
        ui::get_cell_value(panels.REP_PG4, table, {1, r}, heading);
        ui::set_cell_value(panels.REP_PG4, table, {c, r},
                           heading == "Max dT" ? kMaxGap : heading == "MCF" ? kCount : "100.00%");
      }
  }
  for (int c = 2; c <= 6; ++c)
    for (auto [r, text] : {std::pair{2, "11.0"}, std::pair{3, "99"}, std::pair{4, "11"}})
      ui::set_cell_value(panels.REP_PG4, REP_PG4_PG4_TBL3, {c, r}, text);
}

// The report page `panel` shows every text of its labels and cells whole on its own image:
// a field's text leaves the field's last column of pixels as white as the field, and a field of
// several lines its first and last row too.
std::string cut_on_page_image(int panel) {
  ui::Bitmap image;
  if (ui::get_panel_display_bitmap(panel, image) != 0) return "no page image\n";
  auto white = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return image.rgb[i] > 240 && image.rgb[i + 1] > 240 && image.rgb[i + 2] > 240;
  };
  std::ostringstream faults;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLabel* l : top->findChildren<QLabel*>()) {
      if (!l->parentWidget() || l->parentWidget()->property("varnel_panel").toInt() != panel) continue;
      if (!l->autoFillBackground() || l->text().isEmpty() || !l->isVisibleTo(l->parentWidget())) continue;
      const QRect g = l->geometry();
      for (int y = g.top(); y <= g.bottom(); ++y)
        if (!white(g.right(), y)) {
          faults << "\"" << l->text().toStdString() << "\" runs into the field's right edge\n";
          break;
        }
      if (!l->wordWrap()) continue;
      for (int x = g.left(); x <= g.right(); ++x)
        if (!white(x, g.top()) || !white(x, g.bottom())) {
          faults << "\"" << l->text().toStdString() << "\" runs over the field's lines\n";
          break;
        }
    }
  return faults.str();
}

TEST_F(Screenshot, EveryFigureOfTheReportPagesShowsWholeOnItsImage) {
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  fill_report_pages_with_long_texts();
  const std::pair<int, const char*> pages[] = {{panels.REP_PG1, "report_page_1.jpg"},
                                               {panels.REP_PG2, "report_page_2.jpg"},
                                               {panels.REP_PG3, "report_page_3.jpg"},
                                               {panels.REP_PG4, "report_page_4.jpg"}};
  for (auto [page, file] : pages) {
    ui::display_panel(page);
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    // No tooltip allowance: paper shows none.
    EXPECT_EQ(layout_faults(), "") << file;
    EXPECT_EQ(cut_on_page_image(page), "") << file;
    check_rendered(page, file);
  }
  discard_dynamic_panels();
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
  const varnel::testing::ModalAnswer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) name = edit->text();
    filter = dialog->selectedNameFilter();
    dialog->reject();
  });
  EXPECT_EQ(write_user_defined_file(), "FAIL");
  EXPECT_TRUE(answer.answered());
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
    const auto hang = std::chrono::steady_clock::now() + varnel::testing::kHangBound;
    QObject::connect(escape, &QTimer::timeout, [escape, hang] {
      QWidget* focus = QApplication::focusWidget();
      bool keypad = false;
      for (QWidget* w = focus; w && panels.keypad_dialog > 0; w = w->parentWidget())
        keypad = keypad || w->property("varnel_panel").toInt() == panels.keypad_dialog;
      if (!keypad && std::chrono::steady_clock::now() < hang) return;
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
    const varnel::testing::ModalAnswer escape(
        [](QWidget* modal) { send_escape(modal->focusWidget() ? modal->focusWidget() : modal); });
    const ui::PrintDialogAnswer answer = ui::qt::view_driver()->print_dialog(ui::PrinterList{"LaserA", {"LaserA"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(escape.answered());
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
    auto* live = dynamic_cast<ui::qt::LiveTextBox*>(control_widget<QAbstractScrollArea>(panels.INST_SETUP, box));
    ASSERT_NE(live, nullptr);
    const QString record = QString::fromLatin1(sentence).trimmed();
    EXPECT_EQ(live->line_count(), 3);
    EXPECT_EQ(live->line(0), record);
    EXPECT_EQ(live->line(1), record);
    // Wider than the box, the record scrolls sideways.
    live->grab();
    EXPECT_GT(live->horizontalScrollBar()->maximum(), 0);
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
