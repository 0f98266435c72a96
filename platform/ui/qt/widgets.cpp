#include "platform/ui/qt/widgets.h"

#include <QMouseEvent>
#include <QPaintEngine>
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

// How much of each pixel of a layer a set of convex pieces covers, added up piece by piece
// and exact to the pieces' areas: pieces that meet along an edge share the pixels on it
// between them with nothing lost, as one shape would; where pieces overlap the sum is more
// than the whole pixel, which counts as whole. Each edge adds, to the cells of the rows it
// crosses, the area it puts to its right; a run along each row then gives the coverage. The
// cost is the length of the pieces' outlines, not their area.
class Coverage {
 public:
  Coverage(int width, int height)
      : width_(width), height_(height), cells_(static_cast<std::size_t>(width + 2) * height, 0.0f) {}

  // A convex polygon, its corners in layer pixels in either turning.
  void add(const QPointF* corners, int n) {
    qreal twice_area = 0;
    for (int i = 0; i < n; ++i) {
      const QPointF& a = corners[i];
      const QPointF& b = corners[(i + 1) % n];
      twice_area += a.x() * b.y() - b.x() * a.y();
    }
    if (twice_area == 0) return;
    // All pieces in the one turning whose coverages count up (clockwise on the screen, its
    // y running down), so that where they overlap their coverages add.
    for (int i = 0; i < n; ++i) {
      const QPointF& a = corners[i];
      const QPointF& b = corners[(i + 1) % n];
      if (twice_area < 0)
        edge(a, b);
      else
        edge(b, a);
    }
  }

  // The coverage of the pixel at (x, y) of each row in turn, 0 to 1.
  template <class Row>
  void rows(Row&& row) const {
    std::vector<float> line(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
      const float* c = &cells_[static_cast<std::size_t>(y) * (width_ + 2)];
      float sum = 0;
      for (int x = 0; x < width_; ++x) line[x] = std::clamp(sum += c[x], 0.0f, 1.0f);
      row(y, line.data());
    }
  }

 private:
  // An edge from a to b; an edge left or right of the layer counts as lying on its side.
  void edge(QPointF a, QPointF b) {
    if (a.y() == b.y()) return;
    const qreal lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
    for (const qreal side : {qreal(0), qreal(width_)}) {
      if (lo < side && side < hi) {  // split where it crosses a side
        const QPointF m(side, a.y() + (b.y() - a.y()) * (side - a.x()) / (b.x() - a.x()));
        edge(a, m);
        edge(m, b);
        return;
      }
    }
    const auto clamp_x = [&](QPointF q) {
      return QPointF(std::clamp(q.x(), qreal(0), qreal(width_)), q.y());
    };
    inside(clamp_x(a), clamp_x(b));
  }

  // An edge within the layer's width. Its part in each row adds its height (downward
  // positive) to the cells, spread as the area it leaves to its right in each cell.
  void inside(QPointF a, QPointF b) {
    const qreal dir = a.y() < b.y() ? 1 : -1;
    if (dir < 0) std::swap(a, b);
    const qreal dxdy = (b.x() - a.x()) / (b.y() - a.y());
    // The rows it crosses within the layer (a point far off it stays out of an int's range).
    const int first = static_cast<int>(std::floor(std::clamp(a.y(), qreal(0), qreal(height_))));
    const int last = static_cast<int>(std::ceil(std::clamp(b.y(), qreal(0), qreal(height_)))) - 1;
    for (int y = first; y <= last; ++y) {
      const qreal top = std::max<qreal>(y, a.y()), bottom = std::min<qreal>(y + 1, b.y());
      if (bottom <= top) continue;
      const qreal d = (bottom - top) * dir;
      // (Kept to the layer's width, as its ends are, against rounding.)
      const qreal x0 = std::clamp(a.x() + (top - a.y()) * dxdy, qreal(0), qreal(width_));
      const qreal x1 = std::clamp(a.x() + (bottom - a.y()) * dxdy, qreal(0), qreal(width_));
      float* c = &cells_[static_cast<std::size_t>(y) * (width_ + 2)];
      const qreal left = std::min(x0, x1), right = std::max(x0, x1);
      const int i0 = static_cast<int>(std::floor(left)), i1 = static_cast<int>(std::ceil(right));
      if (i1 <= i0 + 1) {  // within one cell: what lies right of its middle
        const qreal mid = (x0 + x1) / 2 - i0;
        c[i0] += static_cast<float>(d * (1 - mid));
        c[i0 + 1] += static_cast<float>(d * mid);
        continue;
      }
      // Across cells: the height it gains in each, as the share of its width there.
      const qreal per = 1 / (right - left);
      const qreal f0 = left - i0, f1 = right - (i1 - 1);
      const qreal a0 = per * (1 - f0) * (1 - f0) / 2;  // of the first cell, its part right of it
      const qreal am = per * f1 * f1 / 2;              // in the last cell, its part left of it
      if (i1 == i0 + 2) {
        c[i0] += static_cast<float>(d * a0);
        c[i0 + 1] += static_cast<float>(d * (1 - a0 - am));
      } else {
        const qreal a1 = per * (1.5 - f0);
        c[i0] += static_cast<float>(d * a0);
        c[i0 + 1] += static_cast<float>(d * (a1 - a0));
        for (int i = i0 + 2; i < i1 - 1; ++i) c[i] += static_cast<float>(d * per);
        const qreal a2 = a1 + (i1 - i0 - 3) * per;
        c[i1 - 1] += static_cast<float>(d * (1 - a2 - am));
      }
      c[i1] += static_cast<float>(d * am);
    }
  }

  int width_, height_;
  std::vector<float> cells_;  // a row of width + 2: the cells past the right side take the rest
};

// Where a segment from a to b crosses a rectangle, as the fractions of its length from a at
// which it enters and leaves it; false where it misses it.
bool crossing(QPointF a, QPointF b, const QRectF& r, qreal& enter, qreal& leave) {
  enter = 0, leave = 1;
  const qreal from[2] = {a.x(), a.y()}, to[2] = {b.x(), b.y()};
  const qreal low[2] = {r.left(), r.top()}, high[2] = {r.right(), r.bottom()};
  for (int i = 0; i < 2; ++i) {
    const qreal span = to[i] - from[i];
    if (span == 0) {
      if (from[i] < low[i] || from[i] > high[i]) return false;
      continue;
    }
    qreal in = (low[i] - from[i]) / span, out = (high[i] - from[i]) / span;
    if (span < 0) std::swap(in, out);
    enter = std::max(enter, in), leave = std::min(leave, out);
  }
  return enter <= leave;
}

// The pieces of a line of two points or more, each a convex polygon: its segments with flat
// ends, the first and last drawn on by half the width (the path's square caps), and the
// bevel on the outer side of each turn (the pen's join). A dashed pen's dashes run on from
// one segment into the next, each with square ends, bevelled where it turns with the line.
// Dashes are laid out one by one only where a segment runs through bounds, the part of the
// drawing where its pieces could show: a point far off (a spike, a deep zoom) puts millions
// of dashes on the way out and back, and the pattern is carried over those by its period.
template <class Piece>
void line_pieces(const QPen& pen, const std::vector<QPointF>& line, const QRectF& bounds, Piece&& piece) {
  const qreal width = pen.widthF(), half = width / 2;
  const std::size_t segments = line.size() - 1;
  auto direction = [&](std::size_t i) { return unit(line[i + 1] - line[i]); };
  auto across = [&](QPointF d) { return QPointF(-d.y(), d.x()) * half; };
  auto band = [&](QPointF from, QPointF to, QPointF d) {
    const QPointF n = across(d), quad[4] = {from + n, to + n, to - n, from - n};
    piece(quad, 4);
  };
  auto bevel = [&](std::size_t i) {
    const QPointF a = direction(i - 1), b = direction(i);
    const qreal turn = a.x() * b.y() - a.y() * b.x();
    if (turn == 0.0) return;
    const qreal side = turn > 0 ? -1 : 1;
    const QPointF wedge[3] = {line[i], line[i] + across(a) * side, line[i] + across(b) * side};
    piece(wedge, 3);
  };
  if (pen.style() == Qt::SolidLine) {
    for (std::size_t i = 0; i < segments; ++i) {
      const QPointF d = direction(i);
      band(i == 0 ? line[i] - d * half : line[i], i + 1 == segments ? line[i + 1] + d * half : line[i + 1],
           d);
      if (i > 0) bevel(i);
    }
    return;
  }
  // The pattern's lengths, dash and gap in turn, in the pen's widths as Qt counts them.
  const QList<qreal> pattern = pen.dashPattern();
  const std::size_t elements = static_cast<std::size_t>(pattern.size());
  qreal period = 0;
  for (qreal v : pattern) period += v * width;
  if (elements < 2 || !(period > 0)) return;
  // The current dash or gap, k, and how much of it is still to go.
  std::size_t k = 0;
  qreal left = pattern[0] * width;
  // On along the pattern by a distance of any length: whole periods bring it back where it was.
  auto advance = [&](qreal distance) {
    if (distance < left) {
      left -= distance;
      return;
    }
    distance = std::fmod(distance - left, period);
    k = (k + 1) % elements;
    while (distance >= pattern[k] * width) distance -= pattern[k] * width, k = (k + 1) % elements;
    left = pattern[k] * width - distance;
  };
  const qreal offset = std::fmod(pen.dashOffset() * width, period);
  advance(offset < 0 ? offset + period : offset);
  const bool square = pen.capStyle() != Qt::FlatCap;
  // No chord of bounds is longer than its diagonal (twice that spares rounding): with both
  // ends of a segment far off, rounding can make the part found in it seem much longer, and
  // the dashes along it must not be endless.
  const qreal chord = 2 * std::hypot(bounds.width(), bounds.height());
  const QPointF centre = bounds.center();
  auto off = [&](QPointF q) { return std::abs(q.x() - centre.x()) + std::abs(q.y() - centre.y()); };
  for (std::size_t i = 0; i < segments; ++i) {
    const QPointF a = line[i], b = line[i + 1], d = direction(i);
    const qreal length = QLineF(a, b).length();
    // A dash or gap that runs on through this point; a dash turns here with the line.
    bool on = i > 0 && left < pattern[k] * width;
    if (on && k % 2 == 0) bevel(i);
    // The part of the segment in bounds: where it starts (origin), how far that is from a
    // (before) and from b (ahead), and its length. All are measured from the segment's end
    // nearer to bounds, so that an end far off does not round away where the part lies.
    qreal enter, leave;
    const bool from_b = !bounds.contains(a) && off(b) < off(a);
    if (!(from_b ? crossing(b, a, bounds, enter, leave) : crossing(a, b, bounds, enter, leave))) {
      advance(length);
      continue;
    }
    const qreal ahead = from_b ? leave * length : length - enter * length;
    const qreal before = from_b ? length - ahead : enter * length;
    const QPointF origin = from_b ? b - d * ahead : a + d * before;
    const qreal part = std::min((leave - enter) * length, chord);
    // Positions from the origin: the dash or gap in which the part starts, from its own start.
    qreal at = 0;
    if (before > 0) {
      if (before < left) {
        at = -before;
      } else {
        advance(before);
        at = -(pattern[k] * width - left);
        left = pattern[k] * width;
        on = false;
      }
    }
    // The walk ends with the part, or where what it laid out reached the segment's end: the
    // part and ahead are two lengths worked out two ways, and the part can come out a
    // rounding step longer, so the segment's end must stop it of itself.
    while (at < part) {
      // The dash or gap ends in this segment, or runs on into the next.
      const bool ends = left <= ahead - at;
      const qreal to = ends ? at + left : ahead;
      if (k % 2 == 0) {
        // A dash's own ends are capped; where it goes on past a point it meets the next band.
        const qreal from_cap = !on && square ? half : 0,
                    to_cap = (ends || i + 1 == segments) && square ? half : 0;
        band(origin + d * (at - from_cap), origin + d * (to + to_cap), d);
      }
      on = false;
      if (!ends) {
        left -= ahead - at;
        at = ahead;
        break;
      }
      k = (k + 1) % elements;
      left = pattern[k] * width;
      at = to;
    }
    if (at < ahead) advance(ahead - at);
  }
}

}  // namespace

// A line wider than a pixel, drawn one segment at a time. Stroked as one path, a line
// through thousands of points has an outline that crosses each row of pixels about as
// often as the line does, and filling it costs that for every row: a flight's swinging
// values, drawn for paper, took many seconds a graph. Each segment alone costs its own
// length. Together they cover what the path's stroke covers.
//
// The pieces share edges (at every joint, and at every point of a straight run). Drawn one
// by one, each antialiased alone, two partial coverages of a pixel on a shared edge blend to
// less than a full one: the line showed seams, and its colour ran thin wherever its points
// lay closer than a pixel. So the pieces' coverages are added up first, in device pixels,
// and the line goes onto the drawing once, in the pen's colour as far as they cover each
// pixel, as the path's stroke would.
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

  // The layer spans only the device pixels the line can touch inside what is drawn in: for
  // a level line, a thin strip. A square end's corner lies within the width of its point.
  const QTransform to_device = p.deviceTransform();
  qreal x0 = line.front().x(), x1 = x0, y0 = line.front().y(), y1 = y0;
  for (const QPointF& q : line) {
    x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
    y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
  }
  const qreal reach = pen.widthF();
  QRectF box =
      to_device.mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-reach, -reach, reach, reach));
  box &= to_device.mapRect(area);
  if (p.hasClipping()) box &= to_device.mapRect(p.clipBoundingRect());
  // On screen, only the part of the widget being repainted.
  if (const QPaintEngine* engine = p.paintEngine(); engine && !engine->systemClip().isEmpty())
    box &= QRectF(engine->systemClip().boundingRect());
  const QRect pixels = box.toAlignedRect();
  if (pixels.isEmpty()) return;

  const QTransform to_layer = to_device * QTransform::fromTranslate(-pixels.left(), -pixels.top());
  const QRectF shown(0, 0, pixels.width(), pixels.height());
  // Where, in the line's own units, a piece can show: within the layer and no further off
  // than the pen's width, the furthest a piece reaches from its segment.
  QRectF bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-reach, -reach, reach, reach);
  bool invertible = false;
  const QTransform from_layer = to_layer.inverted(&invertible);
  if (invertible && from_layer.isAffine())
    bounds &= from_layer.mapRect(shown).adjusted(-reach, -reach, reach, reach);
  Coverage cover(pixels.width(), pixels.height());
  line_pieces(pen, line, bounds, [&](const QPointF* corners, int n) {
    QPointF mapped[4];
    qreal left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
      mapped[i] = to_layer.map(corners[i]);
      left = std::min(left, mapped[i].x()), right = std::max(right, mapped[i].x());
      top = std::min(top, mapped[i].y()), bottom = std::max(bottom, mapped[i].y());
    }
    // A piece wholly to one side of the layer cannot show.
    if (right <= 0 || bottom <= 0 || left >= shown.width() || top >= shown.height()) return;
    cover.add(mapped, n);
  });

  QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb colour = pen.color().rgba();
  QRgb shades[256];
  for (int a = 0; a < 256; ++a)
    shades[a] =
        qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), (qAlpha(colour) * a + 127) / 255));
  cover.rows([&](int y, const float* row) {
    auto* to = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < layer.width(); ++x) to[x] = shades[static_cast<int>(row[x] * 255.0f + 0.5f)];
  });
  // Drawn back pixel for pixel: a world transform that, with the painter's own mapping to
  // the device (a ratio of device pixels, an offset into the image drawn in), places the
  // layer at its pixels.
  p.save();
  p.setWorldTransform(QTransform::fromTranslate(pixels.left(), pixels.top()) * to_device.inverted() *
                      p.worldTransform());
  p.drawImage(QPointF(0, 0), layer);
  p.restore();
}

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
