#include "platform/ui/qt/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/driver.h"
#include "platform/ui/qt/text.h"

namespace varnel::ui::qt {

QColor rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// A font by meta-font name or face, as the model names it.
QFont font_for(const std::string& name, int point_size, bool bold, const QFont& base) {
  QFont f = base;
  FontSpec spec;
  if (!name.empty() && find_meta_font(name, spec)) {
    f.setFamily(QString::fromStdString(spec.face));
    f.setPointSize(spec.point_size);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strike_out);
  } else if (!name.empty()) {
    f.setFamily(from_1252(name));
  }
  if (point_size > 0) f.setPointSize(point_size);
  if (bold) f.setBold(true);
  return f;
}

// ---- Drop-down ---------------------------------------------------------------------------

int RingBox::text_room(int width) const {
  QStyleOptionComboBox o;
  initStyleOption(&o);
  o.rect = QRect(0, 0, width, height());
  // The styles draw the item a pixel in from each side of the field.
  return style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QString RingBox::shown_text() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, text_room(width()));
}

void RingBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox o;
  initStyleOption(&o);
  painter.drawComplexControl(QStyle::CC_ComboBox, o);
  o.currentText = shown_text();
  painter.drawControl(QStyle::CE_ComboBoxLabel, o);
}

// ---- LED --------------------------------------------------------------------------------

LedWidget::LedWidget(int panel, int control, QWidget* parent) : QWidget(parent), panel_(panel), control_(control) {}

void LedWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  int on = 0, colour = kRed;
  get_value(panel_, control_, on);
  get_attribute(panel_, control_, CtrlAttr::OnColor, colour);
  const int d = std::min(height() - 2, 16);
  const QRect lamp(1, (height() - d) / 2, d, d);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(on ? rgb(colour) : QColor(90, 90, 90));
  p.drawEllipse(lamp);
  std::string label;
  get_attribute(panel_, control_, CtrlAttr::LabelText, label);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(d + 6, 0, width() - d - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, from_1252(label));
}

// ---- Graph ------------------------------------------------------------------------------

GraphWidget::GraphWidget(int panel, int control, QWidget* parent) : QWidget(parent), panel_(panel), control_(control) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
}

namespace {
QString number_text(double v) { return QString::number(v, 'g', 5); }
// Ticks of an axis: six, at fifths of its range.
constexpr int kTicks = 6;
double tick_value(double lo, double hi, int i) { return lo + i / double(kTicks - 1) * (hi - lo); }
// Band of a vertical axis' title, turned along the edge of the graph.
constexpr int kAxisTitleBand = 20;
// Gap between a tick label and the plot area.
constexpr int kTickGap = 4;
}  // namespace

QFont GraphWidget::tick_font() const {
  QFont small = font();
  small.setPointSize(std::max(small.pointSize() - 2, 6));
  return small;
}

// The plot area leaves room at each side for the axis title and the widest tick label, so
// neither is cut at the graph's edge nor drawn over the other.
QRect GraphWidget::plot_area() const {
  const Ranges rg = ranges();
  const QFontMetrics fm(tick_font());
  auto widest = [&](double lo, double hi) {
    int w = 0;
    for (int i = 0; i < kTicks; ++i) w = std::max(w, fm.horizontalAdvance(number_text(tick_value(lo, hi, i))));
    return w;
  };
  const int left = kAxisTitleBand + widest(rg.l0, rg.l1) + kTickGap;
  const int right = right_axis_shown() ? kAxisTitleBand + widest(rg.r0, rg.r1) + kTickGap : 16;
  return QRect(left, 22, std::max(width() - left - right, 10), std::max(height() - 56, 10));
}

bool GraphWidget::right_axis_shown() const {
  AxisState s;
  get_axis_state(panel_, control_, Axis::RightY, s);
  if (!s.name.empty()) return true;
  std::vector<PlotState> plots;
  get_plots(panel_, control_, plots);
  return std::any_of(plots.begin(), plots.end(), [](auto& pl) { return pl.right_axis; });
}

static void data_range(const std::vector<PlotState>& plots, int which, double& lo, double& hi) {
  lo = HUGE_VAL;
  hi = -HUGE_VAL;
  for (const auto& pl : plots) {
    if (!pl.visible) continue;
    if (which == 0) {
      for (double v : pl.x) lo = std::min(lo, v), hi = std::max(hi, v);
    } else if ((which == 2) == pl.right_axis) {
      for (double v : pl.y) lo = std::min(lo, v), hi = std::max(hi, v);
    }
  }
  if (!(lo <= hi)) lo = 0.0, hi = 10.0;
  if (lo == hi) lo -= 1.0, hi += 1.0;
}

namespace {

// The pen's width in the pixels it is drawn in (three times its own for paper).
qreal device_width(const QPainter& p, const QPen& pen) {
  const QTransform& t = p.deviceTransform();
  const qreal x = t.m11() * t.m11() + t.m21() * t.m21(), y = t.m12() * t.m12() + t.m22() * t.m22();
  return pen.widthF() * std::sqrt(std::max(x, y));
}

QPointF unit(QPointF d) { return d / std::hypot(d.x(), d.y()); }

// A line wider than a pixel, drawn one segment at a time. Stroked as one path, a line
// through thousands of points has an outline that crosses each row of pixels about as
// often as the line does, and filling it costs that for every row: a flight's swinging
// values, drawn for paper, took many seconds a graph. Each segment alone costs its own
// length. Together they cover what the path's stroke covers: each segment with flat ends,
// the bevel that joins it to the next (the pen's join), and square caps at the two ends.
// A dashed line keeps its pattern running from one segment into the next.
void draw_wide_line(QPainter& p, QPen pen, const std::vector<QPointF>& points, const QRectF& area) {
  // Without repeated points (they have no direction to join) and, as a path leaves them
  // out, without points that are not finite or beyond any drawing.
  std::vector<QPointF> line;
  line.reserve(points.size());
  std::size_t finite = 0;
  for (const QPointF& q : points) {
    if (!(std::abs(q.x()) < 1e128) || !(std::abs(q.y()) < 1e128)) continue;
    ++finite;
    if (line.empty() || q != line.back()) line.push_back(q);
  }
  if (line.empty()) return;
  if (line.size() < 2) {  // one point, perhaps repeated: as the path draws it
    QPainterPath path(line.front());
    if (finite > 1) path.lineTo(line.front());
    p.drawPath(path);
    return;
  }
  const qreal half = pen.widthF() / 2;
  const std::size_t segments = line.size() - 1;
  auto direction = [&](std::size_t i) { return unit(line[i + 1] - line[i]); };
  if (pen.style() != Qt::SolidLine) {
    // Each dash ends as the pen's cap says, as along the path.
    const qreal start = pen.dashOffset();
    qreal along = 0.0;
    for (std::size_t i = 0; i < segments; ++i) {
      pen.setDashOffset(start + along / pen.widthF());
      p.setPen(pen);
      p.drawLine(QLineF(line[i], line[i + 1]));
      along += QLineF(line[i], line[i + 1]).length();
    }
    return;
  }
  pen.setCapStyle(Qt::FlatCap);
  std::vector<QLineF> lines;
  lines.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    QLineF l(line[i], line[i + 1]);
    if (i == 0) l.setP1(l.p1() - direction(i) * half);
    if (i + 1 == segments) l.setP2(l.p2() + direction(i) * half);
    lines.push_back(l);
  }
  p.save();
  p.setPen(pen);
  p.drawLines(lines.data(), static_cast<int>(lines.size()));
  // The bevels lie on the outer side of each turn, between the two segments' corners; those
  // of points outside the area drawn in cannot show.
  const QRectF shown = area.adjusted(-half, -half, half, half);
  p.setPen(Qt::NoPen);
  p.setBrush(pen.brush());
  for (std::size_t i = 1; i < segments; ++i) {
    if (!shown.contains(line[i])) continue;
    const QPointF a = direction(i - 1), b = direction(i);
    const qreal turn = a.x() * b.y() - a.y() * b.x();
    if (turn == 0.0) continue;
    const qreal side = turn > 0 ? -half : half;
    const QPointF bevel[3] = {line[i], line[i] + QPointF(-a.y(), a.x()) * side,
                              line[i] + QPointF(-b.y(), b.x()) * side};
    p.drawConvexPolygon(bevel, 3);
  }
  p.restore();
}

}  // namespace

GraphWidget::Ranges GraphWidget::ranges() const {
  std::vector<PlotState> plots;
  get_plots(panel_, control_, plots);
  double r[6];
  for (int a = 0; a < 3; ++a) {
    AxisState s;
    get_axis_state(panel_, control_, static_cast<Axis>(a), s);
    if (s.scaling == AxisScaling::Manual) {
      r[2 * a] = s.min;
      r[2 * a + 1] = s.max;
    } else {
      data_range(plots, a, r[2 * a], r[2 * a + 1]);
    }
  }
  return Ranges{r[0], r[1], r[2], r[3], r[4], r[5]};
}

void GraphWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = plot_area();
  const Ranges rg = ranges();
  std::vector<PlotState> plots;
  get_plots(panel_, control_, plots);
  AxisState ax[3];
  for (int a = 0; a < 3; ++a) get_axis_state(panel_, control_, static_cast<Axis>(a), ax[a]);
  const bool right = right_axis_shown();

  const QColor grid(70, 70, 70), text(220, 220, 220);
  p.setPen(grid);
  for (int i = 0; i <= 5; ++i) {
    const int x = area.left() + area.width() * i / 5, y = area.top() + area.height() * i / 5;
    p.drawLine(x, area.top(), x, area.bottom());
    p.drawLine(area.left(), y, area.right(), y);
  }
  p.setPen(text);
  p.setFont(tick_font());
  const QFontMetrics fm(p.font());
  for (int i = 0; i < kTicks; ++i) {
    const double f = i / double(kTicks - 1);
    const int x = area.left() + static_cast<int>(area.width() * f), y = area.bottom() - static_cast<int>(area.height() * f);
    // Centred under its tick, but kept inside the graph at both ends.
    const QString xt = number_text(tick_value(rg.x0, rg.x1, i));
    const int xw = fm.horizontalAdvance(xt) + 4;
    const int xl = std::clamp(x - xw / 2, 0, std::max(width() - xw, 0));
    p.drawText(QRect(xl, area.bottom() + 2, xw, 14), Qt::AlignHCenter, xt);
    p.drawText(QRect(kAxisTitleBand, y - 7, area.left() - kTickGap - kAxisTitleBand, 14), Qt::AlignRight,
               number_text(tick_value(rg.l0, rg.l1, i)));
    if (right)
      p.drawText(QRect(area.right() + kTickGap, y - 7, width() - kAxisTitleBand - area.right() - kTickGap, 14),
                 Qt::AlignLeft, number_text(tick_value(rg.r0, rg.r1, i)));
  }
  p.drawText(QRect(area.left(), area.bottom() + 16, area.width(), 16), Qt::AlignHCenter, from_1252(ax[0].name));
  p.save();
  p.translate(10, area.center().y());
  p.rotate(-90);
  p.drawText(QRect(-area.height() / 2, -8, area.height(), 16), Qt::AlignHCenter, from_1252(ax[1].name));
  p.restore();
  if (right) {
    p.save();
    p.translate(width() - 10, area.center().y());
    p.rotate(90);
    p.drawText(QRect(-area.height() / 2, -8, area.height(), 16), Qt::AlignHCenter, from_1252(ax[2].name));
    p.restore();
  }
  std::string label;
  get_attribute(panel_, control_, CtrlAttr::LabelText, label);
  p.drawText(QRect(0, 2, width(), 16), Qt::AlignHCenter, from_1252(label));

  p.setClipRect(area);
  p.setRenderHint(QPainter::Antialiasing);
  for (const auto& pl : plots) {
    if (!pl.visible || pl.x.empty()) continue;
    const double y0 = pl.right_axis ? rg.r0 : rg.l0, y1 = pl.right_axis ? rg.r1 : rg.l1;
    auto at = [&](std::size_t i) {
      return QPointF(area.left() + (pl.x[i] - rg.x0) / (rg.x1 - rg.x0) * area.width(),
                     area.bottom() - (pl.y[i] - y0) / (y1 - y0) * area.height());
    };
    QPen pen(rgb(pl.color), pl.style == PlotStyle::ThickLine ? 2.0 : 1.0);
    pen.setStyle(pl.line == LineStyle::Dash ? Qt::DashLine : pl.line == LineStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    const std::size_t n = std::min(pl.x.size(), pl.y.size());
    if (pl.style == PlotStyle::Points) {
      p.setBrush(rgb(pl.color));
      for (std::size_t i = 0; i < n; ++i) p.drawEllipse(at(i), 1.5, 1.5);
    } else if (device_width(p, pen) <= 1.0) {
      // A line a pixel wide (a thin one on screen) Qt draws pixel by pixel along the path.
      QPainterPath path(at(0));
      for (std::size_t i = 1; i < n; ++i) path.lineTo(at(i));
      p.drawPath(path);
    } else {
      std::vector<QPointF> line;
      line.reserve(n);
      for (std::size_t i = 0; i < n; ++i) line.push_back(at(i));
      draw_wide_line(p, pen, line, area);
    }
  }
}

void GraphWidget::mousePressEvent(QMouseEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) return QWidget::mousePressEvent(e);
  if (e->button() == Qt::RightButton) {
    input::unzoom_graph(panel_, control_);
  } else if (e->button() == Qt::LeftButton) {
    origin_ = e->position().toPoint();
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
  }
}

void GraphWidget::mouseMoveEvent(QMouseEvent* e) {
  if (band_ && band_->isVisible()) band_->setGeometry(QRect(origin_, e->position().toPoint()).normalized());
}

void GraphWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (!band_ || !band_->isVisible()) return QWidget::mouseReleaseEvent(e);
  band_->hide();
  const QRect sel = QRect(origin_, e->position().toPoint()).normalized().intersected(plot_area());
  if (sel.width() < 4 || sel.height() < 4) return;
  const QRect a = plot_area();
  const Ranges r = ranges();
  auto fx = [&](int x) { return r.x0 + double(x - a.left()) / a.width() * (r.x1 - r.x0); };
  auto fy = [&](int y, double lo, double hi) { return lo + double(a.bottom() - y) / a.height() * (hi - lo); };
  input::zoom_graph(panel_, control_, fx(sel.left()), fx(sel.right()), fy(sel.bottom(), r.l0, r.l1),
                    fy(sel.top(), r.l0, r.l1), fy(sel.bottom(), r.r0, r.r1), fy(sel.top(), r.r0, r.r1));
}

// ---- Tab strip --------------------------------------------------------------------------

TabStrip::TabStrip(int tab, QWidget* parent) : QWidget(parent), tab_(tab) {}

static QFont tab_font(int tab, const QFont& base) {
  std::string name;
  tab_get_attribute(tab, TabCtrlAttr::FontName, name);
  return font_for(name, 0, false, base);
}

namespace {
constexpr int kTabPadding = 16;
constexpr int kTightTabPadding = 6;

int labels_width(const QFont& font, const std::vector<TabPageState>& pages, int padding) {
  const QFontMetrics fm(font);
  int sum = 0;
  for (const auto& pg : pages) sum += fm.horizontalAdvance(from_1252(pg.label)) + padding;
  return sum;
}
}  // namespace

// The strip's bounds are fixed by the panel definition; labels that would run past them
// are drawn tighter and, if need be, smaller, so that every tab stays readable.
QFont TabStrip::fitted_font(int& padding) const {
  std::vector<TabPageState> pages;
  get_tab_pages(tab_, pages);
  QFont f = tab_font(tab_, font());
  padding = kTabPadding;
  if (pages.empty() || width() <= 0 || labels_width(f, pages, padding) <= width()) return f;
  padding = kTightTabPadding;
  for (int step = 0; step < 12 && labels_width(f, pages, padding) > width(); ++step) {
    const double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
    if (size <= 6) break;
    if (f.pointSizeF() > 0)
      f.setPointSizeF(size * 0.92);
    else
      f.setPixelSize(static_cast<int>(size * 0.92));
  }
  return f;
}

std::vector<QRect> TabStrip::tab_rects() const {
  std::vector<TabPageState> pages;
  get_tab_pages(tab_, pages);
  int padding = kTabPadding;
  const QFontMetrics fm(fitted_font(padding));
  std::vector<QRect> out;
  int x = 0;
  for (const auto& pg : pages) {
    const int w = fm.horizontalAdvance(from_1252(pg.label)) + padding;
    out.emplace_back(x, 0, w, kTabRowHeight);
    x += w;
  }
  return out;
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  std::vector<TabPageState> pages;
  get_tab_pages(tab_, pages);
  int active = 0, label_colour = kBlack;
  tab_get_attribute(tab_, TabCtrlAttr::ActivePage, active);
  tab_get_attribute(tab_, TabCtrlAttr::LabelColor, label_colour);
  int padding = kTabPadding;
  p.setFont(fitted_font(padding));
  const auto rects = tab_rects();
  // The pages lie bare under the row of tabs and cover what a frame round them would show,
  // except beside a page narrower than the control: only the line under the tabs is drawn,
  // as far as the page reaches.
  int page_width = 0;
  if (active > 0) get_panel_attribute(active, PanelAttr::Width, page_width);
  const int line_end = page_width > 0 ? std::min(page_width, width()) : width();
  p.setPen(QColor(120, 120, 120));
  p.drawLine(0, kTabRowHeight - 1, line_end - 1, kTabRowHeight - 1);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QRect r = rects[i];
    if (pages[i].panel != active) r.adjust(0, 3, 0, 0);
    p.setPen(QColor(120, 120, 120));
    p.setBrush(rgb(pages[i].color));
    p.drawRect(r.adjusted(0, 0, -1, 0));
    // The strip of a dimmed panel shows every tab as a dimmed one.
    p.setPen(pages[i].dimmed || !isEnabled() ? QColor(150, 150, 150) : rgb(label_colour));
    p.drawText(r, Qt::AlignCenter, from_1252(pages[i].label));
  }
}

void TabStrip::mousePressEvent(QMouseEvent* e) {
  std::vector<TabPageState> pages;
  get_tab_pages(tab_, pages);
  const auto rects = tab_rects();
  for (std::size_t i = 0; i < rects.size() && i < pages.size(); ++i)
    if (rects[i].contains(e->position().toPoint())) input::select_tab(tab_, pages[i].panel);
}

}  // namespace varnel::ui::qt
