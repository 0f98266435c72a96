/*
 * Shows a growing stream of bytes as read-only, scrollable, selectable text. append indexes the
 * line starts of each new chunk, and drop_front discards bytes from the front while keeping
 * positions absolute: starts_ holds absolute byte positions, origin_ is the absolute position of
 * bytes_[0], head_ counts dropped bytes not yet erased, and first_line_ is the absolute number of
 * the first held line. Selections are pairs of Spots (absolute line, column), so they stay on the
 * same lines after drops; assistive technology sees character offsets into the held text instead,
 * converted by offset_of and spot_of. Painting measures the lines it draws and widens the sideways
 * scroll range afterwards.
 */
#include "platform/ui/qt/live_text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/qt/text.h"

namespace varnel::ui::qt {

namespace {
// The room around the text, as a text document leaves it.
constexpr int kMargin = 4;
// A line is drawn up to this many characters; a longer one (a stream with no line ends) is
// still held and copied whole.
constexpr std::size_t kLongestDrawn = 4096;

// Letters, digits and '_' make up the word a double click selects.
bool in_word(QChar c) { return c.isLetterOrNumber() || c == '_'; }
}  // namespace

// ---- Assistive technology ----------------------------------------------------------------

// What a read-only text document tells assistive technology: the text, its characters by
// offset, the caret and the selection, and that it is read only.
class LiveTextBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // The role is editable text while state() marks it read only.
  explicit LiveTextBoxAccessible(LiveTextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  // Hands out the text interface so tools can query characters, caret and selection.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
  }

  // Only selection 0 exists; its ends are the ordered anchor and caret turned into offsets, and 0,
  // 0 when nothing is selected.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || selectionCount() == 0) return;
    *start = box()->offset_of(std::min(box()->anchor_, box()->caret_));
    *end = box()->offset_of(std::max(box()->anchor_, box()->caret_));
  }
  // A selection counts only if it yields text, so one lying wholly in dropped lines counts as
  // none.
  int selectionCount() const override { return box()->selected_text().isEmpty() ? 0 : 1; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Collapses the selection onto the caret.
  void removeSelection(int index) override {
    if (index != 0) return;
    box()->anchor_ = box()->caret_;
    box()->viewport()->update();
  }
  // Offsets map to spots through spot_of, so out-of-range offsets land at the start or the end of
  // the held text.
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    box()->anchor_ = box()->spot_of(start);
    box()->caret_ = box()->spot_of(end);
    box()->viewport()->update();
  }
  int cursorPosition() const override { return box()->offset_of(box()->caret_); }
  void setCursorPosition(int position) override {
    box()->anchor_ = box()->caret_ = box()->spot_of(position);
    box()->viewport()->update();
  }
  // A start outside the text is clamped, and an end before the start gives an empty string.
  QString text(int start, int end) const override {
    const QString all = box()->text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    return all.mid(start, std::max(0, end - start));
  }
  // A spot one line past the held lines takes offset_of's end-of-text branch, giving the length of
  // the held text.
  int characterCount() const override { return box()->offset_of({box()->first_line_ + box()->line_count(), 0}); }
  // The screen rectangle of one character: x follows the sideways scroll and y the first line in
  // view; at a line end, where no character stands, the width is the font's average character
  // width.
  QRect characterRect(int offset) const override {
    const LiveTextBox* b = box();
    const LiveTextBox::Spot at = b->spot_of(offset);
    const int index = static_cast<int>(at.line - b->first_line_);
    const QString s = b->line(index);
    const QFontMetrics fm = b->fontMetrics();
    const int x = kMargin - b->horizontalScrollBar()->value() + fm.horizontalAdvance(s.left(at.column));
    const int y = b->top_of_lines() + (index - b->verticalScrollBar()->value()) * b->line_height();
    const int w = at.column < s.size() ? fm.horizontalAdvance(s.at(at.column)) : fm.averageCharWidth();
    return QRect(b->viewport()->mapToGlobal(QPoint(x, y)), QSize(w, b->line_height()));
  }
  // Global coordinates are mapped into the viewport before spot_at.
  int offsetAtPoint(const QPoint& point) const override {
    return box()->offset_of(box()->spot_at(box()->viewport()->mapFromGlobal(point)));
  }
  // Scrolls the substring's first line to the top only when it is not already in view; the end
  // offset is not used.
  void scrollToSubstring(int start, int) override {
    LiveTextBox* b = box();
    const int index = static_cast<int>(b->spot_of(start).line - b->first_line_);
    QScrollBar* v = b->verticalScrollBar();
    if (index < v->value() || index >= v->value() + b->lines_in_view()) v->setValue(index);
  }
  // No attributes are kept, so the whole text is one run.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  LiveTextBox* box() const { return static_cast<LiveTextBox*>(widget()); }
};

namespace {
// Returns an interface only for a LiveTextBox; nullptr leaves other objects to Qt's other
// factories.
QAccessibleInterface* live_text_box_accessible(const QString&, QObject* object) {
  auto* box = dynamic_cast<LiveTextBox*>(object);
  return box ? new LiveTextBoxAccessible(box) : nullptr;
}
}  // namespace

LiveTextBox::LiveTextBox(QWidget* parent) : QAbstractScrollArea(parent) {
  // The static is initialised once, so the factory is installed on the first construction in the
  // process only.
  static const bool accessible = (QAccessible::installFactory(live_text_box_accessible), true);
  (void)accessible;
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  update_scroll_bars();
}

// ---- The text ---------------------------------------------------------------------------

void LiveTextBox::set_text(std::string_view bytes) {
  // All state is reset before the new bytes go through append, which rebuilds line starts and
  // lengths; starts_ keeps at least one entry, the start of the first held line.
  bytes_.clear();
  head_ = 0;
  starts_.assign(1, 0);
  origin_ = 0;
  first_line_ = 0;
  longest_ = 0;
  widest_drawn_ = 0;
  anchor_ = caret_ = Spot{};
  selecting_ = false;
  append(bytes);
  // A new text is read from its beginning.
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

void LiveTextBox::append(std::string_view bytes) {
  // Only the newly added bytes are scanned for line ends.
  const std::size_t old = bytes_.size();
  bytes_.append(bytes);
  const char* const begin = bytes_.data();
  const char* const end = begin + bytes_.size();
  for (const char* p = begin + old; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p) {
    // A newline's absolute position ends the current last line, and the next line starts just
    // after it: appending "ab\nc" to an empty box records a line of 2 bytes, makes starts_ {0, 3}
    // and notes the open last line's 1 byte.
    const unsigned long long at = origin_ + static_cast<unsigned long long>(p - begin);
    note_line_length(static_cast<std::size_t>(at - starts_.back()));
    starts_.push_back(at + 1);
  }
  // The unterminated last line is measured again after each append as it may keep growing;
  // longest_ only grows, through note_line_length.
  note_line_length(static_cast<std::size_t>(origin_ + bytes_.size() - starts_.back()));
  update_scroll_bars();
  viewport()->update();
}

void LiveTextBox::drop_front(std::size_t bytes) {
  // A request larger than the held text is cut to it.
  bytes = std::min(bytes, size());
  if (bytes == 0) return;
  // The top visible line is read before the line indexes shift.
  const int top = verticalScrollBar()->value();
  head_ += bytes;
  const unsigned long long first = origin_ + head_;
  int gone = 0;
  // Pops every line whose successor starts at or before the new first byte: with starts_ {0, 3, 7}
  // and 4 bytes dropped, 3 is at or before 4 so one line goes, and the front becomes 4.
  while (starts_.size() > 1 && starts_[1] <= first) {
    starts_.pop_front();
    ++gone;
  }
  starts_.front() = std::max(starts_.front(), first);  // a line cut in the middle keeps its rest
  if (starts_.size() == 1) {
    // Down to one line (emptied for a new run): the sideways range is that line's again, not
    // the widest line the box ever held, as a text box measures itself anew then.
    longest_ = size();
    widest_drawn_ = 0;
  }
  // Dropped bytes are erased only once they are more than half the buffer, so repeated small drops
  // do not move the rest each time; origin_ takes up the erased count so absolute positions stay
  // valid.
  if (head_ > bytes_.size() / 2) {
    bytes_.erase(0, head_);
    origin_ += head_;
    head_ = 0;
  }
  // first_line_ counts the lines gone so spots keep pointing at the same lines.
  first_line_ += gone;
  update_scroll_bars();
  // The lines in view stay in view while they are held.
  verticalScrollBar()->setValue(std::max(0, top - gone));
  viewport()->update();
}

void LiveTextBox::note_line_length(std::size_t bytes) { longest_ = std::max(longest_, bytes); }

// Lines are indexed from the first held line; the line's '\n' is left out, and the last line runs
// to the end of the buffer.
std::string_view LiveTextBox::line_bytes(int index) const {
  const auto at = static_cast<std::size_t>(index);
  const std::size_t from = static_cast<std::size_t>(starts_[at] - origin_);
  const std::size_t to = at + 1 < starts_.size() ? static_cast<std::size_t>(starts_[at + 1] - origin_) - 1 : bytes_.size();
  return std::string_view(bytes_).substr(from, to - from);
}

// Counts the line's bytes less any '\r'; the offsets given to assistive technology are built from
// this.
int LiveTextBox::line_length(int index) const {
  const std::string_view b = line_bytes(index);
  return static_cast<int>(b.size() - static_cast<std::size_t>(std::count(b.begin(), b.end(), '\r')));
}

// Counts each earlier held line's length plus one for its line end: lines "ab" and "c" give spot
// {1, 1} the offset 3 + 1 = 4. A spot before the held lines gives 0, a column is clamped to its
// line, and a spot past the last line gives the end of the text (5 - 1 = 4 here).
int LiveTextBox::offset_of(Spot spot) const {
  const long long last = first_line_ + line_count() - 1;
  if (spot.line < first_line_) return 0;
  int offset = 0;
  for (long long l = first_line_; l < std::min(spot.line, last + 1); ++l)
    offset += line_length(static_cast<int>(l - first_line_)) + 1;
  if (spot.line > last) return offset - 1;  // past the last line: the end of the text
  return offset + std::clamp(spot.column, 0, line_length(static_cast<int>(spot.line - first_line_)));
}

// Walks the lines subtracting each length plus its line end; an offset past the end stops on the
// last line at its end, and a negative one is taken as 0. The fallback is reached only when
// line_count() is 0.
LiveTextBox::Spot LiveTextBox::spot_of(int offset) const {
  offset = std::max(offset, 0);
  for (int i = 0; i < line_count(); ++i) {
    const int length = line_length(i);
    if (offset <= length || i + 1 == line_count()) return Spot{first_line_ + i, std::min(offset, length)};
    offset -= length + 1;
  }
  return Spot{first_line_, 0};
}

// An index outside the held lines gives an empty string.
QString LiveTextBox::line(int index) const {
  if (index < 0 || index >= line_count()) return {};
  return box_text(line_bytes(index));
}

// The held text starts at head_, past bytes dropped but not yet erased.
QString LiveTextBox::text() const { return box_text(std::string_view(bytes_).substr(head_)); }

// ---- Selection and copy -----------------------------------------------------------------

QString LiveTextBox::selected_text() const {
  Spot from = std::min(anchor_, caret_);
  const Spot to = std::max(anchor_, caret_);
  // A selection that ends before the first held line is gone; one starting before it is cut to
  // that line's start.
  if (from == to || to.line < first_line_) return {};
  if (from.line < first_line_) from = Spot{first_line_, 0};
  const long long last = std::min(to.line, first_line_ + line_count() - 1);
  QString out;
  for (long long l = from.line; l <= last; ++l) {
    const QString s = line(static_cast<int>(l - first_line_));
    // Columns are clamped to the line's length, and lines are joined with '\n', none after the
    // last.
    const int a = l == from.line ? std::min(from.column, static_cast<int>(s.size())) : 0;
    const int b = l == to.line ? std::min(to.column, static_cast<int>(s.size())) : static_cast<int>(s.size());
    out += s.mid(a, std::max(0, b - a));
    if (l != to.line) out += QChar('\n');
  }
  return out;
}

void LiveTextBox::select_all() {
  anchor_ = Spot{first_line_, 0};
  const int last = line_count() - 1;
  // The caret is put at the end of the last held line.
  caret_ = Spot{first_line_ + last, static_cast<int>(line(last).size())};
  set_primary_selection();
  viewport()->update();
}

void LiveTextBox::copy() const {
  const QString s = selected_text();
  // An empty selection leaves the clipboard as it was.
  if (!s.isEmpty()) QApplication::clipboard()->setText(s);
}

void LiveTextBox::set_primary_selection() const {
  QClipboard* board = QApplication::clipboard();
  const QString s = selected_text();
  // Set only where the platform has a primary selection, and only with something selected.
  if (board->supportsSelection() && !s.isEmpty()) board->setText(s, QClipboard::Selection);
}

// ---- Geometry ---------------------------------------------------------------------------

// Lines stand as far apart as in a text document, which rounds their spacing up.
int LiveTextBox::line_height() const {
  return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

// The margin stands above the first line only, as in a text document scrolled down.
int LiveTextBox::top_of_lines() const { return verticalScrollBar()->value() == 0 ? kMargin : 0; }

// Lines that fit below the top margin, at least one so scroll steps never stop.
int LiveTextBox::lines_in_view() const { return std::max(1, (viewport()->height() - kMargin) / line_height()); }

void LiveTextBox::update_scroll_bars() {
  const int view = lines_in_view();
  QScrollBar* v = verticalScrollBar();
  // The vertical range counts lines, so the scroll value is the index of the first held line
  // shown.
  v->setRange(0, std::max(0, line_count() - view));
  v->setPageStep(view);
  v->setSingleStep(1);
  const QFontMetrics fm = fontMetrics();
  // The sideways width is the widest painted line or an estimate from the longest line's bytes,
  // capped at kLongestDrawn, times the average width, plus both margins: 100 bytes at 8 pixels
  // gives 800 + 8 = 808, a range of 308 in a 500-pixel viewport; the range stops at 1 << 24.
  const long long estimate = static_cast<long long>(std::min(longest_, kLongestDrawn)) * fm.averageCharWidth();
  const long long width = std::max<long long>(widest_drawn_, estimate) + 2 * kMargin;
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, static_cast<int>(std::clamp<long long>(width - viewport()->width(), 0, 1 << 24)));
  h->setPageStep(std::max(1, viewport()->width()));
  h->setSingleStep(std::max(1, 2 * fm.averageCharWidth()));
}

void LiveTextBox::scroll_to_end() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

LiveTextBox::Spot LiveTextBox::spot_at(const QPoint& p) const {
  const int h = line_height();
  const int y = p.y() - top_of_lines();
  // Rounds towards minus infinity so points above the first line fall on rows before it: with h
  // 16, y -1 and y -16 give row -1 and y -17 row -2; the row is then clamped to the held lines.
  const int row = y < 0 ? -1 - (-y - 1) / h : y / h;
  const int index = std::clamp(verticalScrollBar()->value() + row, 0, line_count() - 1);
  // Only the drawn part of a long line is searched, matching what was painted.
  const QString s = box_text(line_bytes(index).substr(0, kLongestDrawn));
  return Spot{first_line_ + index, column_at(s, p.x() - kMargin + horizontalScrollBar()->value())};
}

// The character boundary nearest to x pixels from the line's start.
int LiveTextBox::column_at(const QString& shown, int x) const {
  // Binary search on prefix widths, then the nearer of the two surrounding boundaries: with
  // boundaries at 0, 7 and 14 pixels, x 11 finds 1, and as 11 - 7 is more than 14 - 11 it gives 2.
  // A negative x gives 0.
  const QFontMetrics fm = fontMetrics();
  int lo = 0, hi = static_cast<int>(shown.size());
  while (lo < hi) {  // the last boundary at or left of x
    const int mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(shown.left(mid)) <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo < shown.size()) {
    const int left = fm.horizontalAdvance(shown.left(lo));
    const int right = fm.horizontalAdvance(shown.left(lo + 1));
    if (x - left > right - x) ++lo;
  }
  return lo;
}

// ---- Painting ---------------------------------------------------------------------------

void LiveTextBox::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setFont(font());
  const QFontMetrics fm = fontMetrics();
  const int h = line_height();
  const int x0 = kMargin - horizontalScrollBar()->value();
  const Spot from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  const bool any = from != to;
  const QColor ink = palette().color(QPalette::Text);
  int widest = widest_drawn_;
  int y = top_of_lines();
  // Drawing starts at the line the vertical scroll value names and stops below the viewport; each
  // line is cut to kLongestDrawn bytes.
  for (int i = verticalScrollBar()->value(); i < line_count() && y < viewport()->height(); ++i, y += h) {
    const QString s = box_text(line_bytes(i).substr(0, kLongestDrawn));
    const int baseline = y + fm.ascent();
    widest = std::max(widest, fm.horizontalAdvance(s));
    const long long l = first_line_ + i;
    if (any && l >= from.line && l <= to.line) {
      const int a = l == from.line ? std::min(from.column, static_cast<int>(s.size())) : 0;
      const int b = l == to.line ? std::min(to.column, static_cast<int>(s.size())) : static_cast<int>(s.size());
      const int xa = x0 + fm.horizontalAdvance(s.left(a));
      // A line end inside the selection shows as a little more of the band.
      const int xb = x0 + fm.horizontalAdvance(s.left(b)) + (l < to.line ? fm.averageCharWidth() : 0);
      // A selected line is drawn twice, in normal ink and then in the highlight text colour
      // clipped to the band, so only the part inside the band changes colour.
      const QRect band(xa, y, xb - xa, h);
      p.fillRect(band, palette().brush(QPalette::Highlight));
      p.setPen(ink);
      p.drawText(x0, baseline, s);
      p.save();
      p.setClipRect(band);
      p.setPen(palette().color(QPalette::HighlightedText));
      p.drawText(x0, baseline, s);
      p.restore();
    } else if (!s.isEmpty()) {
      p.setPen(ink);
      p.drawText(x0, baseline, s);
    }
  }
  if (widest > widest_drawn_) {
    // A line wider than the estimate widens the sideways range once painting is over.
    widest_drawn_ = widest;
    // The update is queued rather than made here so the scroll bars are not changed while the
    // viewport is being painted.
    QTimer::singleShot(0, this, [this] { update_scroll_bars(); });
  }
}

void LiveTextBox::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  update_scroll_bars();
}

void LiveTextBox::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    // Widths measured in the old font no longer hold, so the painted width is forgotten and
    // measured again.
    widest_drawn_ = 0;
    update_scroll_bars();
    viewport()->update();
  }
}

// Painting reads the scroll bars directly, so scrolling needs only a repaint.
void LiveTextBox::scrollContentsBy(int, int) { viewport()->update(); }

// ---- Keys and mouse ---------------------------------------------------------------------

void LiveTextBox::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::Copy) return copy();
  if (e == QKeySequence::SelectAll) return select_all();
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  // Only plain or Ctrl keys, keypad allowed, scroll; other keys and unlisted ones are ignored so
  // they pass to the parent. The keys move the view, never the caret.
  const bool plain_or_ctrl = (e->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == 0;
  switch (plain_or_ctrl ? e->key() : 0) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: v->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: v->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: e->ignore(); return;
  }
  e->accept();
}

void LiveTextBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  caret_ = spot_at(e->position().toPoint());
  // With Shift the anchor stays, so the click extends the selection.
  if (!(e->modifiers() & Qt::ShiftModifier)) anchor_ = caret_;
  selecting_ = true;
  viewport()->update();
}

void LiveTextBox::mouseMoveEvent(QMouseEvent* e) {
  // Acts only while a drag that began here holds the left button.
  if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(e);
  const QPoint p = e->position().toPoint();
  // Dragged past an edge, the text follows a step at a time.
  if (p.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.y() >= viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (p.x() < 0) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.x() >= viewport()->width()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  caret_ = spot_at(p);
  viewport()->update();
}

void LiveTextBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !selecting_) return QAbstractScrollArea::mouseReleaseEvent(e);
  selecting_ = false;
  // The finished selection is offered as the primary selection.
  set_primary_selection();
}

void LiveTextBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
  const Spot at = spot_at(e->position().toPoint());
  const QString s = line(static_cast<int>(at.line - first_line_));
  int a = std::min(at.column, static_cast<int>(s.size())), b = a;
  // If the click is not on a word character, a and b stay equal and the selection is empty at that
  // point.
  if (b < s.size() && in_word(s[b])) {
    while (a > 0 && in_word(s[a - 1])) --a;
    while (b < s.size() && in_word(s[b])) ++b;
  }
  anchor_ = Spot{at.line, a};
  caret_ = Spot{at.line, b};
  selecting_ = false;
  set_primary_selection();
  viewport()->update();
}

void LiveTextBox::contextMenuEvent(QContextMenuEvent* e) {
  // The menu pops up and the event returns at once: an acquisition turns the event loop from
  // inside its own loop, and a menu waited for there would hold the test set unread while
  // it is open.
  auto* menu = new QMenu(this);
  // The menu deletes itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy_item = menu->addAction("&Copy\t" + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
  // Copy is offered only with a selection, and Select All only while text is held.
  copy_item->setEnabled(anchor_ != caret_);
  connect(copy_item, &QAction::triggered, this, [this] { copy(); });
  QAction* all_item =
      menu->addAction("Select All\t" + QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
  all_item->setEnabled(size() > 0);
  connect(all_item, &QAction::triggered, this, [this] { select_all(); });
  menu->popup(e->globalPos());
}

}  // namespace varnel::ui::qt
