// Widgets of the view that Qt has no ready-made match for. Each reads its model object when
// it paints, so a repaint is all a model change needs.
#pragma once

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QWidget>

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <string>
#include <vector>

class QRubberBand;

namespace varnel::ui::qt {

QColor rgb(int colour);
// A font by meta-font name or face, as the model names it, over a base font.
QFont font_for(const std::string& name, int point_size, bool bold, const QFont& base);

// A graph's line wider than a device pixel, through `points` as the painter maps them, with
// the pen's bevel joins and square ends, covering each pixel once as the path's stroke
// would; `area` is the plot area the painter clips to.
void draw_wide_line(QPainter& p, QPen pen, const std::vector<QPointF>& points, const QRectF& area);

// On/off lamp with its label on the right.
class LedWidget : public QWidget {
 public:
  LedWidget(int panel, int control, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int panel_, control_;
};

// X-Y graph with a left and a right Y axis. Ctrl + left drag zooms into a window,
// Ctrl + right click zooms back out.
class GraphWidget : public QWidget {
 public:
  GraphWidget(int panel, int control, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Ranges {
    double x0, x1, l0, l1, r0, r1;
  };
  Ranges ranges() const;
  QRect plot_area() const;
  QFont tick_font() const;
  bool right_axis_shown() const;
  int panel_, control_;
  QRubberBand* band_ = nullptr;
  QPoint origin_;
};

// A drop-down (a ring, a ring cell). An item longer than the box is shown cut with "…", as
// a table cell's text is, never cut off where what is left would read as another value.
class RingBox : public QComboBox {
 public:
  explicit RingBox(QWidget* parent = nullptr) : QComboBox(parent) {}
  // Room for the chosen item's text beside the arrow of a box `width` pixels wide.
  int text_room(int width) const;
  // The chosen item as the box shows it.
  QString shown_text() const;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The row of tabs of a tab control; the pages are panels of their own, placed under it.
class TabStrip : public QWidget {
 public:
  TabStrip(int tab, QWidget* parent);
  int tab() const { return tab_; }
  // Where each tab is drawn, in page order, within the strip's width where they can fit.
  std::vector<QRect> tab_rects() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QFont fitted_font(int& padding) const;
  int tab_;
};

}  // namespace varnel::ui::qt
