// The Qt view under the offscreen platform: a demo panel with a table and a graph renders
// at its own size and positions, its JPEG goes onto a Letter PDF page, and clicks on the
// real widgets come back as model events.
#include <gtest/gtest.h>
#include <hpdf.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ui/qt/live_text_box.h"
#include "platform/ui/qt/text.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/ui.h"
#include "tests/platform/ui/demo_uir.h"
#include "tests/platform/ui/qt/click.h"
#include "tests/platform/ui/qt/modal_answer.h"
#include "tools/fixtures/hang_bound.h"

namespace ui = varnel::ui;
namespace fs = std::filesystem;

namespace {

int commits = 0;
int count_commits(int, int, int event, void*, int, int) {
  if (event == ui::kEventCommit) ++commits;
  return 0;
}

// Runs a command; its standard output, and the exit status through status.
std::string run(const std::string& command, int& status) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = pclose(p);
  } else {
    status = -1;
  }
  return out;
}

// The scratch folders of runs that ended without their clean-up (a run killed at its time
// limit); a folder of a process that still runs is left to it.
void remove_folders_of_ended_runs(const fs::path& parent, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
    fs::remove_all(entry.path(), ec);
  }
}

// The window showing a panel, and the widget of one of its controls.
QWidget* window_of(int panel) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QWidget* w : top->findChildren<QWidget*>())
      if (w->property("varnel_panel").toInt() == panel && w->window() == top) return top;
  return nullptr;
}
template <class W>
W* widget_of(int panel, int control) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QWidget* client : top->findChildren<QWidget*>())
      if (client->property("varnel_panel").toInt() == panel)
        for (W* w : client->findChildren<W*>(Qt::FindDirectChildrenOnly))
          if (w->property("varnel_control").toInt() == control) return w;
  return nullptr;
}

class UiView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    remove_folders_of_ended_runs(fs::temp_directory_path(), "varnel_view_test_");
    static int argc = 1;
    static char name[] = "view_test";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(ui::qt::install_view(argc, argv));
  }
  static void TearDownTestSuite() {
    ui::reset();
    ui::qt::uninstall_view();
  }
  void SetUp() override {
    ui::reset();
    ASSERT_EQ(ui::register_panel_file(demo_uir), ui::kOk);
    ui::register_callback("demo_button", count_commits);
    dir = fs::temp_directory_path() / ("varnel_view_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    ui::reset();
    fs::remove_all(dir);
  }

  // The demo panel, filled the way the program fills its pages.
  int filled_demo() {
    const int demo = ui::load_panel(0, "demo.uir", DEMO);
    ui::set_cell_value(demo, DEMO_TABLE, {2, 1}, "A1B2C3 (50331303)");
    ui::set_cell_attribute(demo, DEMO_TABLE, {3, 4}, ui::CellAttr::BackColor, 0xFF0000);
    std::vector<int> x;
    std::vector<double> y;
    for (int i = 0; i < 50; ++i) {
      x.push_back(i);
      y.push_back(50.0 + 40.0 * ((i % 10) / 10.0));
    }
    ui::plot_xy(demo, DEMO_GRAPH, x.data(), y.data(), x.size(), ui::kGreen);
    ui::set_value(demo, DEMO_TEXTMSG, "Diagnostic Message:  DD.DDDD\xB0");
    ui::display_panel(demo);
    ui::process_system_events();
    return demo;
  }

  // The widgets showing the demo text box, in the order of their panels, and the text one
  // of them shows: a wrapping box is a text document, one whose lines scroll sideways a
  // live box.
  static std::vector<QAbstractScrollArea*> text_boxes() {
    std::vector<QAbstractScrollArea*> boxes;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QAbstractScrollArea* t : top->findChildren<QAbstractScrollArea*>())
        if (t->property("varnel_control").toInt() == DEMO_TEXTBOX) boxes.push_back(t);
    return boxes;
  }
  static QString shown_text(QAbstractScrollArea* box) {
    if (auto* live = dynamic_cast<ui::qt::LiveTextBox*>(box)) return live->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
  }

  fs::path dir;
};

// The demo text box wraps its lines, or scrolls them sideways as a live box does.
class UiViewTextBox : public UiView, public ::testing::WithParamInterface<bool> {
 protected:
  bool live() const { return GetParam(); }
  int demo_panel() {
    const int demo = filled_demo();
    if (live()) {
      ui::set_attribute(demo, DEMO_TEXTBOX, ui::CtrlAttr::WrapLines, 0);
      ui::process_system_events();
    }
    return demo;
  }
};
INSTANTIATE_TEST_SUITE_P(Kinds, UiViewTextBox, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Live" : "Wrapping"; });

TEST_F(UiView, ThePanelRendersAtItsSizeAndItsJpegGoesOnALetterPage) {
  const int demo = filled_demo();
  ui::Bitmap bitmap;
  ASSERT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk);
  EXPECT_EQ(bitmap.width, 700);
  EXPECT_EQ(bitmap.height, 580);
  // The graph's black plot area sits where the panel file puts the graph (400, 180, 280 x 180).
  auto pixel = [&](int x, int y) {
    const auto* p = &bitmap.rgb[(static_cast<std::size_t>(y) * bitmap.width + x) * 3];
    return p[0] + p[1] + p[2];
  };
  EXPECT_LT(pixel(400 + 70, 180 + 40), 60);
  EXPECT_GT(pixel(400 - 5, 180 + 40), 300);  // panel background just left of it

  const std::string jpeg = (dir / "tmp.jpg").string();
  ASSERT_EQ(ui::save_bitmap_jpeg(bitmap, jpeg, 100), ui::kOk);


  // The page as the report export builds it: Letter, image at 0.75 scale, corner at (0, 30).
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  ASSERT_NE(pdf, nullptr);
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Image image = HPDF_LoadJpegImageFromFile(pdf, jpeg.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(HPDF_Image_GetWidth(image), 700u);  // the JPEG has the panel's size
  EXPECT_EQ(HPDF_Image_GetHeight(image), 580u);
  const float h = HPDF_Image_GetHeight(image) * 0.75f, w = HPDF_Image_GetWidth(image) * 0.75f;
  HPDF_Page_DrawImage(page, image, 0.0f, 30.0f, w, h);
  const std::string pdf_path = (dir / "tmp.tmp").string();
  ASSERT_EQ(HPDF_SaveToFile(pdf, pdf_path.c_str()), static_cast<HPDF_STATUS>(HPDF_OK));
  HPDF_Free(pdf);

  int status = 0;
  const std::string info = run("pdfinfo '" + pdf_path + "' 2>&1", status);
  ASSERT_EQ(status, 0) << info;
  std::istringstream lines(info);
  std::string line, pages;
  while (std::getline(lines, line))
    if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_first_not_of(' ', 6));
  EXPECT_EQ(pages, "1") << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  const std::string png = (dir / "page").string();
  run("pdftoppm -r 36 -png -singlefile '" + pdf_path + "' '" + png + "' 2>&1", status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(png + ".png"));
}

// For paper the panel is drawn three times as fine each way: the same picture (the graph's
// black plot area where the panel file puts it) at three pixels for each of the screen's.
TEST_F(UiView, ThePaperImageIsThePanelDrawnThreeTimesAsFine) {
  const int demo = filled_demo();
  ui::Bitmap paper;
  ASSERT_EQ(ui::get_panel_paper_bitmap(demo, paper), ui::kOk);
  EXPECT_EQ(paper.scale, 3);
  EXPECT_EQ(paper.width, 700 * 3);
  EXPECT_EQ(paper.height, 580 * 3);
  ASSERT_EQ(paper.rgb.size(), static_cast<std::size_t>(paper.width) * paper.height * 3);
  auto pixel = [&](int x, int y) {
    const auto* p = &paper.rgb[(static_cast<std::size_t>(y) * paper.width + x) * 3];
    return p[0] + p[1] + p[2];
  };
  EXPECT_LT(pixel((400 + 70) * 3, (180 + 40) * 3), 60);
  EXPECT_GT(pixel((400 - 5) * 3, (180 + 40) * 3), 300);
  ui::Bitmap screen;
  ASSERT_EQ(ui::get_panel_display_bitmap(demo, screen), ui::kOk);
  EXPECT_EQ(screen.scale, 1);
  EXPECT_EQ(screen.width, 700);
}

// A plot's line is as wide on paper as on screen: a thin line one of the panel's pixels, a
// thick one two, each drawn three pixels for one on paper. Where the line turns back, its
// stroke ends at the point (the pen's bevel), as it does on screen, and reaches no further.
// A point that is not a number is left out, the line going on to the next.
struct PlotLineCase {
  const char* name;
  bool paper;
  ui::PlotStyle style;
  double width;  // expected, in the bitmap's pixels
  bool not_a_number = false;  // a point with a y that is not a number at x = 10
};
void PrintTo(const PlotLineCase& c, std::ostream* os) { *os << c.name; }
class UiViewPlotLine : public UiView, public ::testing::WithParamInterface<PlotLineCase> {};
const PlotLineCase kPlotLineCases[] = {
    {"ThinOnScreen", false, ui::PlotStyle::ThinLine, 1.0},
    {"ThickOnScreen", false, ui::PlotStyle::ThickLine, 2.0},
    {"ThinOnPaper", true, ui::PlotStyle::ThinLine, 3.0},
    {"ThickOnPaper", true, ui::PlotStyle::ThickLine, 6.0},
    {"NotANumberOnScreen", false, ui::PlotStyle::ThinLine, 1.0, true},
    {"NotANumberOnPaper", true, ui::PlotStyle::ThinLine, 3.0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, UiViewPlotLine, ::testing::ValuesIn(kPlotLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UiViewPlotLine, IsAsWideOnPaperAsOnScreen) {
  const PlotLineCase& c = GetParam();
  const int demo = ui::load_panel(0, "demo.uir", DEMO);
  // Level at 3, an upright jump to 7 at x = 20, level at 7 with a spike up to 9 at x = 31.
  std::vector<double> x{0, 20, 20, 30, 31, 32, 40}, y{3, 3, 7, 7, 9, 7, 7};
  if (c.not_a_number) x.insert(x.begin() + 1, 10), y.insert(y.begin() + 1, std::nan(""));
  ASSERT_GT(ui::plot_xy(demo, DEMO_GRAPH, x.data(), y.data(), x.size(), ui::kRed, c.style), 0);
  ui::set_axis_scaling(demo, DEMO_GRAPH, ui::Axis::X, ui::AxisScaling::Manual, 0, 40);
  ui::set_axis_scaling(demo, DEMO_GRAPH, ui::Axis::LeftY, ui::AxisScaling::Manual, 0, 10);
  ui::display_panel(demo);
  ui::process_system_events();
  ui::Bitmap bitmap;
  ASSERT_EQ(c.paper ? ui::get_panel_paper_bitmap(demo, bitmap) : ui::get_panel_display_bitmap(demo, bitmap),
            ui::kOk);
  // The graph as the panel file places it (400, 180, 280 x 180); over its black and grey,
  // red minus green is the red line's coverage of a pixel.
  const int s = bitmap.scale, left = 400 * s, top = 180 * s, width = 280 * s, height = 180 * s;
  auto cover = [&](int gx, int gy) {
    const auto* p = &bitmap.rgb[(static_cast<std::size_t>(top + gy) * bitmap.width + left + gx) * 3];
    return (p[0] - p[1]) / 255.0;
  };
  // Most columns cross one level only, most rows the jump only: the median of their sums is
  // the line's width across.
  auto median_sum = [&](bool columns) {
    std::vector<double> sums;
    for (int i = 0; i < (columns ? width : height); ++i) {
      double sum = 0.0;
      for (int j = 0; j < (columns ? height : width); ++j) sum += columns ? cover(i, j) : cover(j, i);
      if (sum > 0.1) sums.push_back(sum);
    }
    if (sums.empty()) return 0.0;
    std::nth_element(sums.begin(), sums.begin() + sums.size() / 2, sums.end());
    return sums[sums.size() / 2];
  };
  EXPECT_NEAR(median_sum(true), c.width, 0.25) << "across a level";
  EXPECT_NEAR(median_sum(false), c.width, 0.25) << "across the jump";

  // The level lines' middles, in a column at x = 10 and one at x = 36, place y = 9.
  int column3 = -1, column7 = -1;
  for (int gx = 0; gx < width; ++gx) {
    double sum = 0.0;
    for (int gy = 0; gy < height; ++gy) sum += cover(gx, gy);
    if (sum > 0.1 && column3 < 0) column3 = gx;
    if (sum > 0.1) column7 = gx;
  }
  ASSERT_GT(column7, column3);
  auto middle = [&](int gx) {
    double sum = 0.0, moment = 0.0;
    for (int gy = 0; gy < height; ++gy) sum += cover(gx, gy), moment += cover(gx, gy) * (gy + 0.5);
    return moment / sum;
  };
  // Columns a quarter and a tenth of the plot in from its two ends.
  const int span = column7 - column3;
  const double y3 = middle(column3 + span / 4), y7 = middle(column7 - span / 10);
  const double y9 = y7 + (y7 - y3) / 2;
  double above = 0.0;  // the red drawn above the spike's point, in pixels
  for (int gy = 0; gy < height; ++gy)
    for (int gx = 0; gx < width; ++gx) above += cover(gx, gy) * std::clamp(y9 - gy, 0.0, 1.0);
  // A bevel across the tip covers at most half the square of half the width; a square end
  // on each side would cover some half the square of the width.
  EXPECT_LT(above, std::max(c.width * c.width / 4, 0.5)) << "point at row " << y9;
}

// A wide line covers each pixel once, as the stroke of its whole path does. Over another
// colour, every pixel that Qt's own stroke of the path covers fully is the pen's colour
// alone in the line drawn piece by piece: at every joint and along a run of points closer
// than a pixel as much as along one long segment. And it reaches no pixel that the stroke
// leaves alone but those at the stroke's edge.
struct WideLineCase {
  const char* name;
  int ratio;     // device pixels a unit: paper draws three, a doubled screen two
  double width;  // the pen's, in units
  Qt::PenStyle style;
  std::vector<QPointF> (*points)();
};
void PrintTo(const WideLineCase& c, std::ostream* os) { *os << c.name; }
// Points off the pixel grid; but for the lines inside, the two ends outside the plot area
// (x 10 to 290, y 10 to 90).
std::vector<QPointF> level_dense() {  // 4,500 points, some 0.06 units apart
  std::vector<QPointF> v;
  for (int i = 0; i < 4500; ++i) v.emplace_back(5.3 + i * (290.4 / 4499), 40.4);
  return v;
}
std::vector<QPointF> level_sparse() {
  std::vector<QPointF> v;
  for (int i = 0; i < 12; ++i) v.emplace_back(5.3 + i * 26.37, 60.7);
  return v;
}
std::vector<QPointF> zigzag() {  // spikes of three heights, turning at sharp angles
  std::vector<QPointF> v;
  for (int i = 0; i < 31; ++i)
    v.emplace_back(5.3 + i * 9.71, i % 2 ? 80.6 - (i % 3) * 17.3 : 20.2 + (i % 5) * 2.9);
  return v;
}
std::vector<QPointF> noisy() {  // 900 points swinging at random, 0.32 units apart
  std::vector<QPointF> v;
  std::uint32_t state = 12345;
  for (int i = 0; i < 900; ++i) {
    state = state * 1664525u + 1013904223u;
    v.emplace_back(5.3 + i * 0.32, 15.0 + 70.0 * (state >> 8) / double(1u << 24));
  }
  return v;
}
std::vector<QPointF> far_out() {  // level, but for two spikes far beyond the graph
  return {{5.3, 50.3},   {100.7, 50.3}, {101.2, -1e7}, {102.9, 50.3},
          {200.1, 50.3}, {201.4, 3e8},  {295.7, 50.3}};
}
std::vector<QPointF> far_dashed() {  // out of the top, 1e9 off, across far above and back
  return {{5.3, 30.4}, {80.7, 30.4}, {95.2, -1e9}, {-3e8, -2e9}, {150.9, 70.6}, {295.7, 70.6}};
}
std::vector<QPointF> further_dashed() {  // out of the right at a slant and back, 1e12 off
  return {{5.3, 20.2}, {60.4, 20.2}, {1e12, 7.3e11}, {230.5, 30.1}, {295.7, 30.1}};
}
// From outside the plot's bounds, nearer their middle than the end inside them: where its
// part in bounds, worked out from its two crossings, came out a rounding step longer than
// the part up to its end, the dashes' walk never ended.
std::vector<QPointF> rounded_in() {
  return {{20, 15},
          {280, 85},
          {200.75300533746582, 104.44073475288654},
          {14.854028120271892, 47.160863660023665}};
}
std::vector<QPointF> inside() {  // both ends, and their square caps, within the plot area
  return {{30.6, 25.3}, {120.2, 70.8}, {200.4, 40.1}, {265.1, 65.9}};
}
// The line as the reference strokes it: runs of it, each a path with the length of the line
// before it. Qt strokes a segment of more than some ten thousand dashes solid (its dasher's
// repetition limit), so a dashed line with a point far off has no reference in Qt's stroke of
// its own path. Cut where it leaves a box well round the image and taken up again where it
// comes back, each run dashed on from the length before it, it is dashed as the whole line
// would be where it shows. A segment beyond the box at both ends is left out: none of these
// crosses the image.
struct LineRun {
  QPainterPath path;
  double before;
};
std::vector<LineRun> line_runs(const std::vector<QPointF>& points, bool dashed) {
  const QRectF box(-100, -100, 540, 320);  // the image, from (-12, -7), and 88 units or more round it
  const double cut = 1000;                 // from a point in the box, a point beyond it
  auto far = [&](QPointF q) { return dashed && !box.contains(q); };
  std::vector<LineRun> runs{{QPainterPath(points.front()), 0.0}};
  double length = 0;  // of the line up to the point before
  for (std::size_t i = 0; i < points.size(); ++i) {
    const QPointF a = points[i > 0 ? i - 1 : 0], b = points[i];
    const double l = std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF u = l > 0 ? (b - a) / l : QPointF();
    if (far(b) && !far(a)) {
      runs.back().path.lineTo(a + u * cut);
    } else if (far(a) && !far(b)) {
      runs.push_back({QPainterPath(b - u * cut), length + l - cut});
      runs.back().path.lineTo(b);
    } else if (!far(b)) {
      runs.back().path.lineTo(b);
    }
    length += l;
  }
  return runs;
}
// Where a line is drawn as a graph draws it: an image of so many units, the graph moved to a
// point in it and its plot area clipped to.
struct Plot {
  QSize image;
  QPointF at;
  QRect area;
};
// Into an image of ratio device pixels a unit, antialiased, by draw_wide_line or, for the
// reference, as Qt strokes the runs of its path.
QImage draw_line(const Plot& plot, int ratio, const QPen& given, const std::vector<QPointF>& points,
                 bool stroke) {
  const QColor ground(0, 160, 0);
  QImage image(plot.image * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(ground);
  QPainter p(&image);
  p.translate(plot.at);
  p.setClipRect(plot.area);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen = given;
  p.setPen(pen);
  if (stroke) {
    const double width = pen.widthF();
    qreal period = 0;
    for (qreal v : pen.dashPattern()) period += v * width;
    for (const LineRun& run : line_runs(points, pen.style() != Qt::SolidLine)) {
      if (period > 0) pen.setDashOffset(std::fmod(run.before, period) / width);
      p.setPen(pen);
      p.drawPath(run.path);
    }
  } else {
    ui::qt::draw_wide_line(p, pen, points, plot.area);
  }
  return image;
}
// How ours looks beside Qt's stroke (qts), both over the ground colour of draw_line: the
// pixels the stroke covers fully, all round them reached; of those, the ones that are not
// the pen's colour in ours (thin, each where it lies); and the pixels the stroke leaves
// alone that ours touches away from any the stroke reaches (stray), with the first of each.
struct Look {
  int full = 0, thin = 0, stray = 0;
  std::string first_thin, first_stray;
  std::vector<QPoint> thin_at;
};
Look compare(const QImage& ours, const QImage& qts, QRgb pen) {
  const QRgb ground = QColor(0, 160, 0).rgb();
  const int w = qts.width(), h = qts.height();
  auto pixel = [](const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
  };
  auto around = [&](int x, int y, auto&& is) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h && is(pixel(qts, x + dx, y + dy)))
          return true;
    return false;
  };
  auto untouched = [&](QRgb v) { return v == ground; };
  auto reached = [&](QRgb v) { return v != ground; };
  auto partly = [&](QRgb v) { return v != pen; };
  // A pixel the stroke covers fully, all round it reached, must be the pen's colour in ours
  // too. (At the stroke's edge, as at the tip of a sharp spike, Qt's stroke can reach a
  // little further than the line's shape.) Only beside a pixel the stroke covers in part
  // may ours be a few levels short: Qt reads a pixel that a narrow gap between two runs
  // of the line leaves 98 % covered as whole.
  auto near_pen = [&](QRgb v, int slack) {
    return qRed(v) >= 255 - slack && qGreen(v) <= slack && qBlue(v) <= slack;
  };
  Look look;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb q = pixel(qts, x, y), o = pixel(ours, x, y);
      auto at = [&] {
        return QString::asprintf("(%d, %d): %d,%d,%d for %d,%d,%d", x, y, qRed(o), qGreen(o), qBlue(o), qRed(q),
                                 qGreen(q), qBlue(q))
            .toStdString();
      };
      if (q == pen && !around(x, y, untouched)) {
        ++look.full;
        if (!near_pen(o, around(x, y, partly) ? 8 : 2)) {
          if (look.thin++ == 0) look.first_thin = at();
          look.thin_at.emplace_back(x, y);
        }
      } else if (q == ground && o != ground && !around(x, y, reached) && look.stray++ == 0) {
        // A pixel the stroke leaves alone may be touched by ours only beside one it reaches.
        look.first_stray = at();
      }
    }
  return look;
}

class WideLine : public ::testing::TestWithParam<WideLineCase> {};
const WideLineCase kWideLineCases[] = {
    {"LevelDenseOnPaperThick", 3, 2.0, Qt::SolidLine, level_dense},
    {"LevelDenseOnPaperThin", 3, 1.0, Qt::SolidLine, level_dense},
    {"LevelDenseOnDoubledScreen", 2, 1.0, Qt::SolidLine, level_dense},
    {"LevelSparseOnPaperThick", 3, 2.0, Qt::SolidLine, level_sparse},
    {"LevelSparseOnScreenThick", 1, 2.0, Qt::SolidLine, level_sparse},
    {"ZigzagOnPaperThick", 3, 2.0, Qt::SolidLine, zigzag},
    {"ZigzagOnDoubledScreen", 2, 1.0, Qt::SolidLine, zigzag},
    {"NoisyOnPaperThin", 3, 1.0, Qt::SolidLine, noisy},
    {"NoisyOnScreenThick", 1, 2.0, Qt::SolidLine, noisy},
    {"FarOutOnPaperThick", 3, 2.0, Qt::SolidLine, far_out},
    {"DashedLevelOnPaperThick", 3, 2.0, Qt::DashLine, level_sparse},
    {"DashedZigzagOnPaperThick", 3, 2.0, Qt::DashLine, zigzag},
    {"DottedZigzagOnDoubledScreen", 2, 1.0, Qt::DotLine, zigzag},
    {"DashedFarOutOnPaperThick", 3, 2.0, Qt::DashLine, far_dashed},
    {"DashedFurtherOutOnPaperThick", 3, 2.0, Qt::DashLine, further_dashed},
    {"InsideOnPaperThick", 3, 2.0, Qt::SolidLine, inside},
    {"DashedInsideOnPaperThick", 3, 2.0, Qt::DashLine, inside},
    {"DashedInFromNearerTheMiddleOnPaper", 3, 1.0, Qt::DashLine, rounded_in},
};
INSTANTIATE_TEST_SUITE_P(Cases, WideLine, ::testing::ValuesIn(kWideLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(WideLine, CoversEachPixelOnceAsTheStrokeOfItsPath) {
  const WideLineCase& c = GetParam();
  const std::vector<QPointF> points = c.points();
  const Plot graph{{340, 120}, {12, 7}, {10, 10, 280, 80}};
  QPen pen(QColor(255, 0, 0), c.width);
  pen.setStyle(c.style);
  const Look look = compare(draw_line(graph, c.ratio, pen, points, false),
                            draw_line(graph, c.ratio, pen, points, true), pen.color().rgb());
  ASSERT_GT(look.full, 0) << "the stroke covers no pixel fully within it";
  EXPECT_EQ(look.thin, 0) << "of " << look.full << " pixels the stroke covers fully within it, first at "
                          << look.first_thin;
  EXPECT_EQ(look.stray, 0) << "first at " << look.first_stray;
}

// Seeded random dashed and dotted lines of four points in and around a small plot, at one,
// two and three device pixels a unit, thin and thick: every one is drawn (a walk of the
// dashes that does not end freezes the window it paints), and each covers the pixels Qt's
// stroke of its path covers. Each line gets the bound of a hang, not the run: a line that
// meets it is the hang, named with its points, while a slow machine or one that stalls the
// process only lengthens the run, and lines that are drawn wrong, however many, are each
// reported as such.
//
// Every point lies within the image: Qt's dasher lays a segment that misses the device out
// by a shortcut that can shift the pattern after it, so only there is its stroke the
// reference. And Qt fills a pixel whole that a sliver of a gap between two runs of a line
// crosses, where no pixel beside it shows the gap (two runs that part at a sharp turn): a
// pixel that ours leaves short of the pen's colour amid full ones is judged again by Qt's
// stroke four times as fine, as the mean of its sixteen pixels there.
TEST(WideLineRandom, DashedAndDottedLinesAreEachDrawnAsTheirStroke) {
  const Plot plot{{100, 70}, {0, 0}, {15, 15, 70, 40}};
  constexpr int kLines = 3000;
  std::uint64_t state = 0x5eed2026u;
  auto uniform = [&state](double low, double high) {  // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return low + (high - low) * static_cast<double>(z >> 11) * 0x1.0p-53;
  };
  struct Line {
    int ratio;
    QPen pen;
    std::vector<QPointF> points;
  };
  std::vector<Line> lines;
  for (int i = 0; i < kLines; ++i) {
    // A unit-wide pen is a device pixel wide on a plain screen, which Qt draws itself.
    const int ratio = 1 + i % 3;
    QPen pen(QColor(255, 0, 0), ratio == 1 || (i / 3) % 2 ? 2.0 : 1.0);
    pen.setStyle((i / 6) % 2 ? Qt::DotLine : Qt::DashLine);
    std::vector<QPointF> points;
    for (int k = 0; k < 4; ++k) points.emplace_back(uniform(0, 100), uniform(0, 70));
    lines.push_back({ratio, pen, points});
  }
  std::atomic<int> drawing{-1};
  std::atomic<bool> done{false};
  std::vector<std::string> faults;
  std::thread run([&] {
    for (int i = 0; i < kLines; ++i) {
      const Line& line = lines[i];
      drawing = i;
      const QImage ours = draw_line(plot, line.ratio, line.pen, line.points, false);
      const Look look =
          compare(ours, draw_line(plot, line.ratio, line.pen, line.points, true), line.pen.color().rgb());
      std::vector<QPoint> thin;
      if (look.thin > 0) {
        const QImage fine = draw_line(plot, 4 * line.ratio, line.pen, line.points, true);
        for (const QPoint& at : look.thin_at) {
          int sum = 0;
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) sum += qRed(fine.pixel(4 * at.x() + dx, 4 * at.y() + dy));
          if (std::abs(qRed(ours.pixel(at)) - sum / 16.0) > 3) thin.push_back(at);
        }
      }
      if (thin.empty() && look.stray == 0) continue;
      std::string fault = "line " + std::to_string(i) + ": " + std::to_string(thin.size()) + " thin of " +
                          std::to_string(look.full);
      if (!thin.empty()) fault += QString::asprintf(", first at (%d, %d)", thin[0].x(), thin[0].y()).toStdString();
      fault += "; " + std::to_string(look.stray) + " stray";
      if (look.stray > 0) fault += ", first at " + look.first_stray;
      faults.push_back(fault);
    }
    done = true;
  });
  // Each line, from the moment the run takes it up, has until the bound to be done with.
  for (int at = drawing.load(); !done.load(); at = drawing.load()) {
    if (varnel::testing::wait_until([&] { return done.load() || drawing.load() != at; })) continue;
    if (at < 0) {
      std::fprintf(stderr, "the run of lines never started\n");
      std::abort();
    }
    const Line& line = lines[at];
    std::fprintf(stderr, "line %d, %d device pixels a unit, a %s pen %g wide, never ended:", at, line.ratio,
                 line.pen.style() == Qt::DotLine ? "dotted" : "dashed", line.pen.widthF());
    for (const QPointF& q : line.points) std::fprintf(stderr, " (%.17g, %.17g)", q.x(), q.y());
    std::fprintf(stderr, "\n");
    std::abort();  // the walk cannot be stopped from here
  }
  run.join();
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(UiView, ClicksOnTheWidgetsComeBackAsModelEvents) {
  const int demo = filled_demo();
  QPushButton* ok = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QPushButton* b : top->findChildren<QPushButton*>())
      if (b->property("varnel_control").toInt() == DEMO_OK && b->text() == "OK") ok = b;
  ASSERT_NE(ok, nullptr);
  commits = 0;
  ok->click();
  EXPECT_EQ(commits, 0);  // nothing runs until the program processes events
  ui::process_system_events();
  EXPECT_EQ(commits, 1);
  // Dimmed in the model, the widget takes no clicks.
  ui::set_attribute(demo, DEMO_OK, ui::CtrlAttr::Dimmed, 1);
  ui::process_system_events();
  EXPECT_FALSE(ok->isEnabled());
}

// Qt disables every child of a disabled widget; the view must not let that dim a child
// panel of a dimmed panel (a dialog shown over a dimmed window).
TEST_F(UiView, ADimmedPanelDisablesItsOwnWidgetsOnly) {
  ui::register_callback("modal_done", count_commits);
  const int demo = filled_demo();
  ASSERT_GT(ui::load_menu_bar(demo, "demo.uir", DEMOBAR), 0);
  const int child = ui::load_panel(demo, "demo.uir", MODAL);
  ui::display_panel(child);
  ui::process_system_events();
  QPushButton *ok = nullptr, *done = nullptr;
  QMenuBar* menu = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
      if (b->property("varnel_control").toInt() == DEMO_OK && b->text() == "OK") ok = b;
      if (b->property("varnel_control").toInt() == MODAL_DONE && b->text() == "Done") done = b;
    }
    if (!menu) menu = top->findChild<QMenuBar*>();
  }
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(done, nullptr);
  ASSERT_NE(menu, nullptr);
  // Loaded onto a window already on screen, the bar must still show its menus.
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(menu->actions().isEmpty());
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
    ui::process_system_events();
    EXPECT_EQ(ok->isEnabled(), s.parent_takes);
    EXPECT_EQ(menu->isEnabled(), s.parent_takes);
    EXPECT_EQ(done->isEnabled(), s.child_takes);
    commits = 0;
    done->click();  // a disabled button ignores it
    ui::process_system_events();
    EXPECT_EQ(commits, s.child_takes ? 1 : 0);
    commits = 0;
    ok->click();
    ui::process_system_events();
    EXPECT_EQ(commits, s.parent_takes ? 1 : 0);
  }
}

TEST_F(UiView, KeysTypedIntoAWidgetGoThroughTheModel) {
  const int demo = filled_demo();
  ui::set_active_ctrl(demo, DEMO_STRING);
  ui::process_system_events();
  QLineEdit* entry = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLineEdit* e : top->findChildren<QLineEdit*>())
      if (e->property("varnel_control").toInt() == DEMO_STRING) entry = e;
  ASSERT_NE(entry, nullptr);
  for (auto [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Backspace, ""}, std::pair{Qt::Key_degree, "\u00B0"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QCoreApplication::sendEvent(entry, &press);
  }
  ui::process_system_events();
  std::string value;
  ui::get_value(demo, DEMO_STRING, value);
  EXPECT_EQ(value, "ABC\xB0");  // as Windows-1252 bytes
  EXPECT_EQ(entry->text(), QString::fromUtf8("ABC\u00B0"));
}

std::vector<std::vector<int>> focus_calls;
int record_focus(int, int control, int event, void*, int d1, int) {
  focus_calls.push_back({control, event, d1});
  return 0;
}

// Tab and Shift+Tab reach the model like any key; the model moves its active control and
// the keyboard focus follows it. A number typed before Tab is entered before the focus moves.
TEST_F(UiView, TabMovesTheKeyboardFocusThroughTheModel) {
  const int demo = filled_demo();
  for (int c : {DEMO_NUMERIC, DEMO_INTEGER}) ui::install_ctrl_callback(demo, c, record_focus, nullptr);
  ui::set_active_ctrl(demo, DEMO_NUMERIC);
  ui::process_system_events();
  auto field = [](int control) -> QLineEdit* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QLineEdit* e : top->findChildren<QLineEdit*>())
        if (e->property("varnel_control").toInt() == control) return e;
    return nullptr;
  };
  QLineEdit* level = field(DEMO_NUMERIC);
  QLineEdit* count = field(DEMO_INTEGER);
  ASSERT_NE(level, nullptr);
  ASSERT_NE(count, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), level);
  level->selectAll();
  for (auto [key, text] : {std::pair{Qt::Key_4, "4"}, std::pair{Qt::Key_2, "2"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  focus_calls.clear();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QCoreApplication::sendEvent(QApplication::focusWidget(), &tab);
  ui::process_system_events();
  EXPECT_EQ(ui::get_active_ctrl(demo), DEMO_INTEGER);
  EXPECT_EQ(QApplication::focusWidget(), count);
  double value = 0;
  ui::get_value(demo, DEMO_NUMERIC, value);
  EXPECT_DOUBLE_EQ(value, 42.0);
  const std::vector<std::vector<int>> want = {
      {DEMO_NUMERIC, ui::kEventValueChanged, 0},
      {DEMO_NUMERIC, ui::kEventCommit, 0},
      {DEMO_NUMERIC, ui::kEventKeyPress, ui::kKeyTab},
      {DEMO_NUMERIC, ui::kEventLostFocus, DEMO_INTEGER},
      {DEMO_INTEGER, ui::kEventGotFocus, DEMO_NUMERIC},
  };
  EXPECT_EQ(focus_calls, want);

  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &back);
  ui::process_system_events();
  EXPECT_EQ(ui::get_active_ctrl(demo), DEMO_NUMERIC);
  EXPECT_EQ(QApplication::focusWidget(), level);
}

TEST_F(UiView, TabsMenusAndPopupsWorkThroughTheView) {
  const int demo = filled_demo();
  ASSERT_GT(ui::load_menu_bar(demo, "demo.uir", DEMOBAR), 0);
  const int page1 = ui::load_panel(demo, "demo.uir", PAGE1);
  const int page2 = ui::load_panel(demo, "demo.uir", PAGE2);
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  ui::tab_add_page(tab, page1);
  ui::tab_add_page(tab, page2);
  ui::tab_set_tab_attribute(tab, page1, ui::TabAttr::Label, "  Data  ");
  ui::tab_set_tab_attribute(tab, page2, ui::TabAttr::Label, "  Report  ");
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::ActivePage, page2);
  ui::set_panel_attribute(page2, ui::PanelAttr::BackColor, 0x0000FF);
  ui::process_system_events();
  ui::Bitmap bitmap;
  ASSERT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk);
  // The blue page lies under the tab row of the canvas (20, 380), 24 pixels down.
  const auto* px = &bitmap.rgb[((380 + ui::kTabRowHeight + 50) * bitmap.width + 20 + 100) * 3];
  EXPECT_LT(px[0], 40);
  EXPECT_GT(px[2], 200);

  // A popup answered by the scripted operator while the view draws it.
  varnel::ui::script::Operator op(ui::qt::view_driver());
  op.answer_popup(2);
  int answer = -1;
  auto result = op.run([&] { answer = ui::confirm_popup("Quit", "Do you want to exit the program?"); });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(answer, 0);
}

// The file-error popups end their message with a line end: it must not push the message
// up out of its box, cutting off its first line.
TEST_F(UiView, APopupMessageEndingInALineEndShowsEveryLine) {
  varnel::ui::script::Operator op(ui::qt::view_driver());
  int needed = 0, room = 0;
  op.call([&] {
    for (QWidget* w : QApplication::allWidgets()) {
      auto* l = qobject_cast<QLabel*>(w);
      if (!l || !l->isVisible() || !l->text().startsWith("Error While Writing To File!")) continue;
      needed = l->wordWrap() ? l->heightForWidth(l->contentsRect().width()) : l->sizeHint().height();
      room = l->contentsRect().height();
    }
  });
  op.answer_popup(1);
  const auto result = op.run([] {
    ui::message_popup("ERROR: Unable To Write File Data",
                      "Error While Writing To File!\nFile Write Error, Stored File Data May Be Corrupt!\n", "CONTINUE");
  });
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_GT(needed, 0);
  EXPECT_LE(needed, room);
}

// Only the items the model checks carry a mark; Qt must not keep a state of its own.
TEST_F(UiView, MenusMarkOnlyTheItemsTheModelChecks) {
  const int demo = filled_demo();
  const int bar = ui::load_menu_bar(demo, "demo.uir", DEMOBAR);
  ASSERT_GT(bar, 0);
  ui::process_system_events();
  // The bar is rebuilt on every change, so the action is looked up afresh each time.
  auto action = [](const char* label) -> QAction* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QMenu* m : top->findChildren<QMenu*>())
        for (QAction* a : m->actions())
          if (a->text() == QString::fromUtf8(label)) return a;
    return nullptr;
  };
  struct Step {
    const char* what;
    int static_checked, dynamic_checked;
    const char* operator_chooses;  // nullptr: the program sets the marks
  };
  const Step steps[] = {
      {"as loaded", 1, 0, nullptr},
      {"program moves the mark", 0, 1, nullptr},
      {"operator chooses an unmarked item", 0, 1, "Static Test"},
      {"operator chooses the marked item", 0, 1, "Dynamic Test"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.operator_chooses) {
      QAction* a = action(s.operator_chooses);
      ASSERT_NE(a, nullptr);
      a->trigger();  // the demo's menu callback changes no mark
    } else {
      ui::set_menu_attribute(bar, DEMOBAR_MODE_STATIC, ui::MenuAttr::Checked, s.static_checked);
      ui::set_menu_attribute(bar, DEMOBAR_MODE_DYNAMIC, ui::MenuAttr::Checked, s.dynamic_checked);
    }
    ui::process_system_events();
    const std::pair<const char*, int> expected[] = {
        {"Static Test", s.static_checked}, {"Dynamic Test", s.dynamic_checked}, {"Exit", 0}, {"Load...", 0}};
    for (auto [label, checked] : expected) {
      SCOPED_TRACE(label);
      QAction* a = action(label);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->isCheckable(), checked != 0);  // no empty box on an unchecked item
      EXPECT_EQ(a->isChecked(), checked != 0);
    }
  }
}

// A dialog-like child panel is framed with a title strip above its client area, which
// stays where the definition puts it and in front of its siblings; a tab page stays bare.
TEST_F(UiView, AChildPanelHasATitleStripATabPageHasNone) {
  const int demo = filled_demo();
  const int child = ui::load_panel(demo, "demo.uir", MODAL);
  ui::set_panel_position(child, 420, 60);  // over the tab pages made after it
  ui::set_panel_attribute(child, ui::PanelAttr::Title, "Antenna 0\xB0");
  ui::display_panel(child);
  ui::process_system_events();
  const int page1 = ui::load_panel(demo, "demo.uir", PAGE1);
  const int page2 = ui::load_panel(demo, "demo.uir", PAGE2);
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  ui::tab_add_page(tab, page1);
  ui::tab_add_page(tab, page2);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::ActivePage, page2);
  ui::set_panel_attribute(page2, ui::PanelAttr::BackColor, 0x0000FF);
  ui::process_system_events();

  QWidget *demo_client = nullptr, *child_client = nullptr, *page_client = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QWidget* w : top->findChildren<QWidget*>()) {
      const int panel = w->property("varnel_panel").toInt();
      if (qobject_cast<QFrame*>(w)) continue;  // the frame around a child carries its handle too
      if (panel == demo) demo_client = w;
      if (panel == child) child_client = w;
      if (panel == page2) page_client = w;
    }
  ASSERT_NE(demo_client, nullptr);
  ASSERT_NE(child_client, nullptr);
  ASSERT_NE(page_client, nullptr);
  struct Case {
    const char* what;
    QWidget* client;
    QPoint at;
    QSize size;
    const char* title;  // nullptr: no frame and no strip
  };
  const Case cases[] = {
      {"dialog-like child", child_client, {60, 420}, {220, 110}, "Antenna 0\u00B0"},
      {"tab page", page_client, {20, 380 + ui::kTabRowHeight}, {380, 100}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.client->mapTo(demo_client, QPoint(0, 0)), c.at);
    EXPECT_EQ(c.client->size(), c.size);
    auto* frame = qobject_cast<QFrame*>(c.client->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameShape() != QFrame::NoFrame, c.title != nullptr);
    QLabel* strip = nullptr;
    for (QLabel* l : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (l->isVisibleTo(frame)) strip = l;
    if (!c.title) {
      EXPECT_EQ(strip, nullptr);
      continue;
    }
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->text(), QString::fromUtf8(c.title));
    EXPECT_LE(strip->geometry().bottom(), c.client->geometry().top());
    EXPECT_GE(strip->width(), c.size.width());
  }

  // On screen: the strip is drawn above the client, and the child hides the blue page
  // created after it.
  ui::Bitmap bitmap;
  ASSERT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk);
  auto pixel = [&](int x, int y) {
    const auto* p = &bitmap.rgb[(static_cast<std::size_t>(y) * bitmap.width + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto strip = pixel(60 + 200, 420 - 6);
  EXPECT_LT(strip[0], 40);
  EXPECT_GT(strip[2], 90);
  const auto inside = pixel(60 + 180, 420 + 50);
  EXPECT_GT(inside[0], 150);  // the child's grey, not the page's blue
  EXPECT_EQ(pixel(20 + 370, 420 + 50)[2], 255);  // beside the child the page shows
}

// A top-level window without a menu bar is a dialog: a raised border of its own (light
// outer edge, dark inner one) sets it off from the window behind it even where no window
// manager frames it; its client keeps the panel's size. A main window with a menu bar has
// no such border.
TEST_F(UiView, ATopLevelDialogHasARaisedBorderAMainWindowNone) {
  const int demo = filled_demo();
  ASSERT_GT(ui::load_menu_bar(demo, "demo.uir", DEMOBAR), 0);
  const int dialog = ui::load_panel(0, "demo.uir", MODAL);
  ui::display_panel(dialog);
  ui::process_system_events();
  auto client_of = [](int panel) -> QWidget* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* w : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("varnel_panel").toInt() == panel) return w;
    return nullptr;
  };
  QWidget* dialog_client = client_of(dialog);
  QWidget* demo_client = client_of(demo);
  ASSERT_NE(dialog_client, nullptr);
  ASSERT_NE(demo_client, nullptr);
  EXPECT_EQ(dialog_client->size(), QSize(220, 110));
  EXPECT_EQ(dialog_client->pos(), QPoint(2, 2));
  EXPECT_EQ(dialog_client->window()->size(), QSize(224, 114));
  EXPECT_EQ(demo_client->pos().x(), 0);
  EXPECT_EQ(demo_client->window()->width(), demo_client->width());

  const QImage image = dialog_client->window()->grab().toImage();
  const QColor face = image.pixelColor(110, 57);
  EXPECT_GT(image.pixelColor(0, 57).lightness(), face.lightness());  // lit outer edge left
  EXPECT_LT(image.pixelColor(223, 57).lightness(), face.lightness());  // shadow right
  EXPECT_LT(image.pixelColor(110, 113).lightness(), face.lightness());  // and below
}

// A confirmation or about box has no title of its own: its strip shows its window's title.
TEST_F(UiView, AChildWithoutATitleShowsTheTitleOfItsWindow) {
  const int demo = filled_demo();
  const int child = ui::load_panel(demo, "demo.uir", MODAL);
  ui::set_panel_attribute(child, ui::PanelAttr::Title, "");
  ui::display_panel(child);
  ui::process_system_events();
  QLabel* strip = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QFrame* f : top->findChildren<QFrame*>())
      if (f->property("varnel_panel").toInt() == child && !f->property("varnel_control").isValid())
        for (QLabel* l : f->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) strip = l;
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->text(), "Demo Panel");
  ui::set_panel_attribute(child, ui::PanelAttr::Title, "Own");
  ui::process_system_events();
  EXPECT_EQ(strip->text(), "Own");
}

// A window without a title of its own (the initializing popup) reads as the main window it
// belongs to, never as an empty title bar that the window manager fills with the program's
// name; one with a title keeps it.
TEST_F(UiView, AWindowWithoutATitleReadsAsItsMainWindow) {
  const int demo = filled_demo();
  ASSERT_GT(ui::load_menu_bar(demo, "demo.uir", DEMOBAR), 0);
  const int popup = ui::load_panel(0, "demo.uir", MODAL);
  ui::set_panel_attribute(popup, ui::PanelAttr::Title, "");
  ui::display_panel(popup);
  ui::process_system_events();
  QWidget* window = window_of(popup);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Demo Panel");
  ui::set_panel_attribute(popup, ui::PanelAttr::Title, "Own");
  ui::process_system_events();
  EXPECT_EQ(window->windowTitle(), "Own");
}

// A window the program waits on (a keypad over a dimmed main window) keeps the keyboard:
// the window system's handing it to the main window (a click there) is taken back. Clicks
// behind it still reach the model, which judges them (an Abort button left usable there);
// hidden, it leaves the keyboard to the main window again.
TEST_F(UiView, AWindowTheProgramWaitsOnKeepsTheKeyboardNotTheClicks) {
  const int demo = filled_demo();
  ASSERT_GT(ui::load_menu_bar(demo, "demo.uir", DEMOBAR), 0);
  const int keypad = ui::load_panel(0, "demo.uir", MODAL);
  ui::display_panel(keypad);
  ui::process_system_events();
  QWidget* main = window_of(demo);
  QWidget* front = window_of(keypad);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(front, nullptr);
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) ui::process_system_events();
  };
  settle();
  ASSERT_EQ(QApplication::activeWindow(), front);
  main->activateWindow();
  settle();
  EXPECT_EQ(QApplication::activeWindow(), front) << "the main window kept the keyboard";
  commits = 0;
  varnel::testing::click_in_window(widget_of<QPushButton>(demo, DEMO_OK));
  settle();
  EXPECT_EQ(commits, 1) << "the click behind the keypad was lost";
  EXPECT_EQ(QApplication::activeWindow(), front);
  ui::hide_panel(keypad);
  settle();
  main->activateWindow();
  settle();
  EXPECT_EQ(QApplication::activeWindow(), main);
}

// Assistive technology reads a table's cells from the table: a drop-down cell (the User
// Defined column) names the item it shows, follows the operator's and the program's choice,
// and once the cell is a plain one again it reads as the text it shows.
TEST_F(UiView, ADropDownCellReadsAsItsShownItem) {
  const int demo = filled_demo();
  const ui::Cell cell{2, 2};  // a hot ring cell of the demo table: " ", "Pass", "Fail"
  ui::set_cell_value(demo, DEMO_TABLE, cell, "Pass");
  ui::process_system_events();
  auto* table = widget_of<QTableWidget>(demo, DEMO_TABLE);
  ASSERT_NE(table, nullptr);
  auto* ring = dynamic_cast<ui::qt::RingBox*>(table->cellWidget(cell.row - 1, cell.column - 1));
  ASSERT_NE(ring, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(table);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->tableInterface(), nullptr);
  const auto read = [&] {
    QAccessibleInterface* c = a->tableInterface()->cellAt(cell.row - 1, cell.column - 1);
    return c ? c->text(QAccessible::Name) : QString("(no cell)");
  };
  EXPECT_EQ(read(), "Pass");
  ring->setCurrentIndex(ring->findText("Fail"));
  emit ring->activated(ring->currentIndex());
  ui::process_system_events();
  std::string value;
  ui::get_cell_value(demo, DEMO_TABLE, cell, value);
  ASSERT_EQ(value, "Fail");
  EXPECT_EQ(read(), "Fail");
  ui::set_cell_value(demo, DEMO_TABLE, cell, "Pass");
  ui::set_cell_attribute(demo, DEMO_TABLE, cell, ui::CellAttr::Mode,
                         static_cast<int>(ui::CellMode::Indicator));
  ui::process_system_events();
  ASSERT_EQ(table->cellWidget(cell.row - 1, cell.column - 1), nullptr);
  EXPECT_EQ(read(), "Pass");
  EXPECT_EQ(table->item(cell.row - 1, cell.column - 1)->text(), "Pass");
}

// Results and verdicts cannot be edited: such a table shows no current cell and takes no
// keyboard focus; one editable cell brings both back.
TEST_F(UiView, AReadOnlyTableShowsNoCurrentCell) {
  const int demo = filled_demo();
  QTableWidget* table = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QTableWidget* t : top->findChildren<QTableWidget*>())
      if (t->property("varnel_control").toInt() == DEMO_TABLE) table = t;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);  // its User Defined column
  for (int row = 1; row <= 4; ++row)
    ui::set_cell_attribute(demo, DEMO_TABLE, {2, row}, ui::CellAttr::Mode, static_cast<int>(ui::CellMode::Indicator));
  ui::set_active_cell(demo, DEMO_TABLE, {1, 1});
  ui::process_system_events();
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(table->selectedItems().isEmpty());
  ui::set_cell_attribute(demo, DEMO_TABLE, {2, 3}, ui::CellAttr::Mode, static_cast<int>(ui::CellMode::Hot));
  ui::process_system_events();
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
}

// A dimmed panel's controls look dimmed, not only refuse input: the button is drawn
// differently while its panel is dimmed and as before once it is not.
TEST_F(UiView, ControlsOfADimmedPanelLookDimmed) {
  const int demo = filled_demo();
  int top = 0, left = 0, height = 0, width = 0;
  ui::get_attribute(demo, DEMO_OK, ui::CtrlAttr::Top, top);
  ui::get_attribute(demo, DEMO_OK, ui::CtrlAttr::Left, left);
  ui::get_attribute(demo, DEMO_OK, ui::CtrlAttr::Height, height);
  ui::get_attribute(demo, DEMO_OK, ui::CtrlAttr::Width, width);
  auto button_pixels = [&] {
    ui::Bitmap bitmap;
    EXPECT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk);
    std::vector<unsigned char> area;
    for (int y = top; y < top + height; ++y)
      area.insert(area.end(), bitmap.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * bitmap.width + left) * 3,
                  bitmap.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * bitmap.width + left + width) * 3);
    return area;
  };
  const auto normal = button_pixels();
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 1);
  ui::process_system_events();
  EXPECT_NE(button_pixels(), normal);
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 0);
  ui::process_system_events();
  EXPECT_EQ(button_pixels(), normal);
}

// A page of a dimmed tab, or of a tab control on a dimmed panel, is dimmed whole: its table,
// the table's headings and its drop-down cells take no input and look dimmed, and as before
// once the lock is gone. A cell that changes while the table is dimmed is drawn dimmed like the rest (a
// table's viewport paints on its own, past a fade of the table): the screen then shows what
// it shows when the same change comes before the dimming.
TEST_F(UiView, ATableOnAPageOfADimmedTabLooksDimmedWhole) {
  const int demo = filled_demo();
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  ui::tab_set_bounds(tab, ui::kTabBoundsExterior, 0, 0, 580, 700);
  const int page = ui::load_panel(demo, "demo.uir", DEMO);
  ui::tab_add_page(tab, page);
  ui::set_cell_value(page, DEMO_TABLE, {2, 1}, "A1B2C3 (50331303)");
  ui::set_cell_value(page, DEMO_TABLE, {2, 2}, "Pass");
  ui::display_panel(page);
  ui::process_system_events();
  auto* table = widget_of<QTableWidget>(page, DEMO_TABLE);
  ASSERT_NE(table, nullptr);
  QWidget* ring = table->cellWidget(1, 1);  // the VFR Code drop-down
  ASSERT_NE(ring, nullptr);
  // Where the drop-down and the column headings are drawn in the table.
  const QRect ring_area(ring->mapTo(table, QPoint(0, 0)), ring->size());
  const QRect headings_area = table->horizontalHeader()->geometry();
  auto settle = [&] {
    ui::Bitmap shown;
    ui::get_panel_display_bitmap(demo, shown);
    ui::process_system_events();
  };
  auto on_screen = [table] {
    const QPixmap window = QGuiApplication::primaryScreen()->grabWindow(table->window()->winId());
    return window.copy(QRect(table->mapTo(table->window(), QPoint(0, 0)), table->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // The same picture, but for the roundings of a blend.
  auto alike = [](const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
          return false;
      }
    return true;
  };
  auto darkest = [](const QImage& image, const QRect& area) {
    int least = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        least = std::min(least, (qRed(p) + qGreen(p) + qBlue(p)) / 3);
      }
    return least;
  };
  auto change = [&](const char* text) {
    ui::set_cell_value(page, DEMO_TABLE, {3, 2}, text);
    settle();
  };
  settle();
  const QImage normal = on_screen();
  struct Case {
    const char* what;
    std::function<void(int)> dim;
  };
  const Case cases[] = {
      {"the page's tab", [&](int on) { ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Dimmed, on); }},
      {"the panel of the tab control", [&](int on) { ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change("changed");
    const QImage changed = on_screen();
    c.dim(1);
    settle();
    EXPECT_FALSE(table->isEnabled());
    EXPECT_FALSE(ring->isEnabled());
    const QImage changed_dimmed = on_screen();
    EXPECT_FALSE(alike(changed_dimmed, changed)) << "drawn as if it took input";
    // Their black text ("Pass", "Field") fades to grey.
    for (const QRect& area : {ring_area, headings_area}) {
      EXPECT_LT(darkest(changed, area), 60);
      EXPECT_GT(darkest(changed_dimmed, area), 90) << (area == ring_area ? "the drop-down" : "the headings");
    }
    c.dim(0);
    change("");
    EXPECT_TRUE(alike(on_screen(), normal));
    c.dim(1);
    settle();
    change("changed");
    EXPECT_TRUE(alike(on_screen(), changed_dimmed)) << "a cell changed while dimmed";
    c.dim(0);
    change("");
    EXPECT_TRUE(table->isEnabled());
    EXPECT_TRUE(ring->isEnabled());
    EXPECT_TRUE(alike(on_screen(), normal));
  }
}

// The tab strip of a dimmed panel draws its tabs as dimmed ones, as light as a tab dimmed
// on its own beside a panel that is not, not only faded (black faded stays darker).
TEST_F(UiView, TheTabStripOfADimmedPanelDrawsItsTabsAsDimmedOnes) {
  const int demo = filled_demo();
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  const int page1 = ui::load_panel(demo, "demo.uir", PAGE1);
  const int page2 = ui::load_panel(demo, "demo.uir", PAGE2);
  ui::tab_add_page(tab, page1);
  ui::tab_add_page(tab, page2);
  ui::tab_set_tab_attribute(tab, page1, ui::TabAttr::Label, "  Data  ");
  ui::tab_set_tab_attribute(tab, page2, ui::TabAttr::Label, "  Report  ");
  ui::process_system_events();
  varnel::ui::qt::TabStrip* strip = nullptr;
  for (QWidget* w : QApplication::allWidgets())  // TabStrip has no meta-object of its own
    if (!strip) strip = dynamic_cast<varnel::ui::qt::TabStrip*>(w);
  ASSERT_NE(strip, nullptr);
  // The darkest grey of the labels on the screen (the tabs' outlines are 120).
  const auto labels = [&] {
    ui::Bitmap shown;
    ui::get_panel_display_bitmap(demo, shown);
    ui::process_system_events();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(strip->window()->winId()).toImage();
    int least = 255;
    for (const QRect& r : strip->tab_rects())
      for (int y = r.top() + 4; y < r.bottom() - 2; ++y)
        for (int x = r.left() + 2; x < r.right() - 2; ++x) {
          const QRgb p = screen.pixel(strip->mapTo(strip->window(), QPoint(x, y)));
          least = std::min(least, (qRed(p) + qGreen(p) + qBlue(p)) / 3);
        }
    return least;
  };
  EXPECT_LT(labels(), 60);
  for (int page : {page1, page2}) ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Dimmed, 1);
  const int tabs_dimmed = labels();
  EXPECT_GT(tabs_dimmed, 120);
  for (int page : {page1, page2}) ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Dimmed, 0);
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 1);
  EXPECT_GE(labels(), tabs_dimmed);
  ui::set_panel_attribute(demo, ui::PanelAttr::Dimmed, 0);
  EXPECT_LT(labels(), 60);
}

// A text box scrolled by the operator and then dimmed (a dialog over the window) shows on
// screen what it holds at that place, faded: not its new lines over a faded copy of the lines
// it showed when it was dimmed before, nor over those of a place it moved from while dimmed.
// Two copies of the panel reach the same state, one of them through the earlier places; the
// windows' screen images of the two boxes must be alike.
TEST_P(UiViewTextBox, ADimmedTextBoxShowsItsOwnLinesOnly) {
  std::string many;
  for (int i = 0; i < 600; ++i) many += "report line " + std::to_string(i) + "\n";
  const int panels[2] = {demo_panel(), demo_panel()};
  const std::vector<QAbstractScrollArea*> boxes = text_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (int p : panels) ui::reset_text_box(p, DEMO_TEXTBOX, many);
  // Every edit shown at once (a text box otherwise catches up within 50 ms, on a timer).
  auto settle = [&] {
    ui::Bitmap shown;
    for (int p : panels) ui::get_panel_display_bitmap(p, shown);
    ui::process_system_events();
  };
  auto dim = [&](int panel, int on) {
    ui::set_panel_attribute(panel, ui::PanelAttr::Dimmed, on);
    settle();
  };
  auto scroll = [&](QAbstractScrollArea* box, int line) {
    box->verticalScrollBar()->setValue(line);
    settle();
  };
  auto on_screen = [](QAbstractScrollArea* box) {
    const QPixmap window = QGuiApplication::primaryScreen()->grabWindow(box->window()->winId());
    return window.copy(QRect(box->mapTo(box->window(), QPoint(0, 0)), box->size())).toImage().convertToFormat(QImage::Format_RGB32);
  };
  // The box drawn afresh, as it should look on screen.
  auto drawn = [](QAbstractScrollArea* box) { return box->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  settle();
  QAbstractScrollArea* const travelled = boxes[0];
  QAbstractScrollArea* const direct = boxes[1];
  // Dimmed at one place, then scrolled elsewhere and dimmed again; then moved while dimmed.
  scroll(travelled, 100);
  dim(panels[0], 1);
  dim(panels[0], 0);
  scroll(travelled, 300);
  dim(panels[0], 1);
  scroll(direct, 300);
  dim(panels[1], 1);
  EXPECT_TRUE(on_screen(travelled) == on_screen(direct)) << "scrolled, then dimmed again";
  EXPECT_TRUE(on_screen(direct) == drawn(direct)) << "dimmed";
  scroll(travelled, 450);
  scroll(direct, 450);
  EXPECT_TRUE(on_screen(travelled) == on_screen(direct)) << "moved while dimmed";
  EXPECT_TRUE(on_screen(travelled) == drawn(travelled)) << "moved while dimmed";
  for (int p : panels) ui::reset_text_box(p, DEMO_TEXTBOX, "a new text\n");
  settle();
  EXPECT_TRUE(on_screen(travelled) == drawn(travelled)) << "a new text while dimmed";
}

// A live text box grows at its end and loses its oldest lines; the widget follows with
// those edits and must always end up showing the model's text (a CR shows nothing of its
// own, so a CR LF split over two appends is one line end). Edits inside the text or a new
// text are shown whole.
TEST_P(UiViewTextBox, ATextBoxFollowsEveryEditOfItsText) {
  const int demo = demo_panel();
  ASSERT_EQ(text_boxes().size(), 1u);
  QAbstractScrollArea* const box = text_boxes().front();
  EXPECT_EQ(dynamic_cast<ui::qt::LiveTextBox*>(box) != nullptr, live());
  auto model_text = [&] {
    std::string text;
    ui::get_value(demo, DEMO_TEXTBOX, text);
    std::erase(text, '\r');
    return QString::fromStdString(text);
  };
  std::string many;
  for (int i = 0; i < 600; ++i) many += "line " + std::to_string(i) + "\n";
  using Edit = std::function<void()>;
  const auto append = [&](std::string t) -> Edit { return [&, t] { ui::append_text_box(demo, DEMO_TEXTBOX, t); }; };
  const auto drop = [&](int first, int count) -> Edit {
    return [&, first, count] { ui::delete_text_box_lines(demo, DEMO_TEXTBOX, first, count); };
  };
  const struct {
    const char* what;
    std::vector<Edit> edits;  // made together, then the view catches up once
  } rounds[] = {
      {"appends", {append("one\ntwo\n"), append("three")}},
      {"a line finished by a later append", {append("\nfour\r"), append("\nfive\r\n")}},
      {"oldest lines gone, a CR among them", {drop(0, 4)}},
      {"gone and grown in one batch", {append("six\n"), drop(0, 1), append("seven\r\neight\n")}},
      {"a line taken from inside", {drop(1, 1)}},
      {"several trims between two catch-ups", {append(many), drop(0, 350), append(many), drop(0, 350)}},
      {"a new text", {[&] { ui::set_value(demo, DEMO_TEXTBOX, "only\r\n"); }}},
      {"emptied", {[&] { ui::reset_text_box(demo, DEMO_TEXTBOX, ""); }}},
      {"filled again", {append("again\n")}},
  };
  ui::Bitmap bitmap;
  for (const auto& r : rounds) {
    for (const Edit& e : r.edits) e();
    ASSERT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk);  // shows everything now
    EXPECT_EQ(shown_text(box), model_text()) << r.what;
  }
  // Fed faster than the eye reads, the box catches up on its own once events are processed;
  // a long catch-up makes the boxes rest, and what comes meanwhile still shows after it.
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "flood line " + std::to_string(i) + "\n";
  for (const std::string& before : {std::string(), flood}) {
    if (!before.empty()) {
      ui::append_text_box(demo, DEMO_TEXTBOX, before);
      ui::process_system_events();
    }
    for (int i = 0; i < 20; ++i) {
      ui::append_text_box(demo, DEMO_TEXTBOX, "fast " + std::to_string(i) + "\n");
      ui::process_system_events();
    }
    varnel::testing::wait_until([&] {
      ui::process_system_events();
      return shown_text(box) == model_text();
    }, varnel::testing::kHangBound, std::chrono::milliseconds(5));
    EXPECT_EQ(shown_text(box), model_text()) << (before.empty() ? "fed fast" : "after a long catch-up");
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
  }
  // Ctrl+Home and Ctrl+End pass the view's own keys and reach the box.
  for (const auto& [k, top] : {std::pair{Qt::Key_Home, true}, std::pair{Qt::Key_End, false}}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(box->verticalScrollBar()->value(), top ? 0 : box->verticalScrollBar()->maximum()) << top;
  }
}

// A box given a new text shows its first line (a report opened, or run again). Appended
// text brings the newest line into view while the box's AutoScroll is on; with it off the
// box stays at the lines the operator scrolled to, across catch-ups that append and drop.
TEST_P(UiViewTextBox, AutoScrollOffKeepsTheOperatorsPlaceANewTextShowsItsFirstLine) {
  const int demo = demo_panel();
  ASSERT_EQ(text_boxes().size(), 1u);
  QAbstractScrollArea* const box = text_boxes().front();
  QScrollBar* const bar = box->verticalScrollBar();
  // The line at the top of the view (the short lines take one row each).
  auto top_line = [&] {
    if (auto* l = dynamic_cast<ui::qt::LiveTextBox*>(box)) return l->line(bar->value());
    return static_cast<QPlainTextEdit*>(box)->document()->findBlockByNumber(bar->value()).text();
  };
  auto lines = [](int from, int to) {
    std::string t;
    for (int i = from; i < to; ++i) t += "line " + std::to_string(i) + "\n";
    return t;
  };
  ui::Bitmap bitmap;
  auto catch_up = [&] { ASSERT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kOk); };
  for (bool auto_scroll : {true, false}) {
    SCOPED_TRACE(auto_scroll ? "auto scroll on" : "auto scroll off");
    ui::set_attribute(demo, DEMO_TEXTBOX, ui::CtrlAttr::AutoScroll, auto_scroll ? 1 : 0);
    ui::set_value(demo, DEMO_TEXTBOX, lines(0, 300));
    catch_up();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0) << "a new text opens on its first line";
    bar->setValue(100);  // where the operator scrolled
    for (int round = 0; round < 3; ++round) {
      ui::append_text_box(demo, DEMO_TEXTBOX, lines(300 + 50 * round, 350 + 50 * round));
      ui::delete_text_box_lines(demo, DEMO_TEXTBOX, 0, 10);
      catch_up();
      if (auto_scroll)
        EXPECT_EQ(bar->value(), bar->maximum()) << round;
      else
        EXPECT_EQ(top_line().toStdString(), "line 100") << round;
    }
  }
  // Switched on again, the box follows the next line; a new text shows its first line even so.
  ui::set_attribute(demo, DEMO_TEXTBOX, ui::CtrlAttr::AutoScroll, 1);
  ui::append_text_box(demo, DEMO_TEXTBOX, "newest\n");
  catch_up();
  EXPECT_EQ(bar->value(), bar->maximum());
  ui::set_value(demo, DEMO_TEXTBOX, lines(0, 300));
  catch_up();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(top_line().toStdString(), "line 0");
}

// A drop-down item longer than its box (a ring, a ring cell of a table) is cut with "…",
// as a table cell's text is, so "RNP-0.1" can never read as "RNP-0"; its tooltip holds the
// whole item. An item that fits shows whole, without a tooltip.
TEST_F(UiView, ADropDownItemTooLongForItsBoxEndsInAnEllipsis) {
  const int demo = filled_demo();
  const std::string long_item = "EPU<185.2m(0.1nmi) RNP-0.1";
  ui::set_attribute(demo, DEMO_RING, ui::CtrlAttr::Width, 120);
  ui::insert_list_item(demo, DEMO_RING, -1, long_item, 99);
  const ui::Cell cell{2, 1};
  ui::set_cell_attribute(demo, DEMO_TABLE, cell, ui::CellAttr::Kind, static_cast<int>(ui::CellKind::Ring));
  ui::set_cell_attribute(demo, DEMO_TABLE, cell, ui::CellAttr::Mode, static_cast<int>(ui::CellMode::Hot));
  ui::insert_cell_ring_item(demo, DEMO_TABLE, cell, -1, "0");
  ui::insert_cell_ring_item(demo, DEMO_TABLE, cell, -1, long_item);
  ui::set_column_width(demo, DEMO_TABLE, cell.column, 120);
  ui::process_system_events();
  ui::qt::RingBox *ring = nullptr, *ring_cell = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* r : top->findChildren<ui::qt::RingBox*>()) {
      if (r->property("varnel_control").toInt() == DEMO_RING) ring = r;
      if (!r->property("varnel_control").isValid()) ring_cell = r;  // a table's cell widget
    }
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(ring_cell, nullptr) << "the ring cell is no drop-down of the view's";
  const QString whole = QString::fromStdString(long_item);
  for (auto [what, box] : {std::pair{"ring", ring}, std::pair{"ring cell", ring_cell}}) {
    SCOPED_TRACE(what);
    box->setCurrentIndex(box->findText(whole));
    ASSERT_EQ(box->currentText(), whole);
    const QString shown = box->shown_text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LT(shown.size(), whole.size());
    box->setCurrentIndex(0);
    EXPECT_EQ(box->shown_text(), box->currentText()) << "a short item shows whole";
  }
  // The model's own choice of the long item shows it cut the same way, with its tooltip.
  ui::set_ctrl_index(demo, DEMO_RING, ring->findText(whole));
  ui::set_cell_value(demo, DEMO_TABLE, cell, long_item);
  ui::process_system_events();
  for (auto* box : {ring, ring_cell}) {
    EXPECT_TRUE(box->shown_text().endsWith(QChar(0x2026)));
    EXPECT_EQ(box->toolTip(), whole);
  }
}

TEST_F(UiView, TextCrossesAsWindows1252) {
  using varnel::ui::qt::from_1252;
  using varnel::ui::qt::to_1252;
  EXPECT_EQ(from_1252("DD\xB0"), QString::fromUtf8("DD\u00B0"));
  EXPECT_EQ(from_1252("\x80\xB1"), QString::fromUtf8("\u20AC\u00B1"));
  EXPECT_EQ(to_1252(QString::fromUtf8("DD\u00B0 MM.MMM'\u20AC")), "DD\xB0 MM.MMM'\x80");
  EXPECT_EQ(to_1252(QString::fromUtf8("\u4E2D")), "?");
}

// Paths cross between Qt and the program as the file system's bytes: a folder named with
// "é" (UTF-8 on disk) opens, a file saved there lands under those bytes with the dialog's
// extension added, and a file chosen there comes back as its bytes. The dialog carries the
// title it was given.
TEST_F(UiView, FileDialogsTakeAndGiveTheFileSystemsBytes) {
  const std::string folder = (dir / "Pr\xC3\xBC" "fung \xC3\xA9" "t\xC3\xA9").string();  // "Prüfung été"
  fs::create_directories(folder);
  std::ofstream(folder + "/cap\xC3\xA9.ads") << "x";
  struct Seen {
    QString title, folder;
  };
  // Types the name into the dialog's name box, as the operator would, then accepts.
  const auto answer = [](const QString& name, Seen& seen) {
    return [name, &seen](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      seen.title = dialog->windowTitle();
      seen.folder = dialog->directory().absolutePath();
      auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(box, nullptr);
      box->setText(name);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog takes the typed name here
    };
  };
  const struct {
    ui::FileSelectMode mode;
    const char* title;
    QString typed;
    std::string path;
    int status;
  } cases[] = {
      {ui::FileSelectMode::Save, "User-defined Setup", "ramp1", folder + "/ramp1.usr", ui::kFileSelectNew},
      {ui::FileSelectMode::Load, "File Select", QString::fromUtf8("cap\xC3\xA9.ads"), folder + "/cap\xC3\xA9.ads",
       ui::kFileSelectExisting},
  };
  for (const auto& c : cases) {
    ui::FileSelect request;
    request.start_folder = folder;
    request.title = c.title;
    request.mode = c.mode;
    request.default_pattern = c.mode == ui::FileSelectMode::Save ? "*.usr" : "*.ads";
    request.type_list = request.default_pattern;
    Seen seen;
    const varnel::testing::ModalAnswer answering(answer(c.typed, seen));
    std::string path;
    EXPECT_EQ(ui::file_select_popup(request, path), c.status) << c.title;
    EXPECT_TRUE(answering.answered()) << c.title;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(seen.title.toStdString(), c.title);
    EXPECT_EQ(seen.folder.toStdString(), folder);  // UTF-8 both, as the file system has it
  }
}

TEST_F(UiView, WithoutAViewThereIsNoBitmap) {
  const int demo = ui::load_panel(0, "demo.uir", DEMO);
  ui::Driver* view = ui::qt::view_driver();
  ui::set_driver(nullptr);
  ui::Bitmap bitmap;
  EXPECT_EQ(ui::get_panel_display_bitmap(demo, bitmap), ui::kErrNoView);
  ui::set_driver(view);
}

// Tab bounds come from the panel definition; long labels must still fit inside them.
TEST_F(UiView, TabLabelsFitTheStripTheyAreGiven) {
  const int demo = filled_demo();
  const int tab = ui::tab_convert_canvas(demo, DEMO_CANVAS);
  for (const char* label : {"  Delay Setting Of The Route  ", "  Test Setting Of The Route  ", "  Start Time Setting Of The Route  "}) {
    const int page = ui::load_panel(demo, "demo.uir", PAGE1);
    ui::tab_add_page(tab, page);
    ui::tab_set_tab_attribute(tab, page, ui::TabAttr::Label, label);
  }
  ui::process_system_events();
  varnel::ui::qt::TabStrip* strip = nullptr;
  for (QWidget* w : QApplication::allWidgets())  // TabStrip has no meta-object of its own
    if (!strip) strip = dynamic_cast<varnel::ui::qt::TabStrip*>(w);
  ASSERT_NE(strip, nullptr);
  const auto rects = strip->tab_rects();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_LE(rects.back().right(), strip->width());
  // Each label still gets room of its own, wider ones more.
  EXPECT_GT(rects[2].width(), rects[1].width());
}

}  // namespace
