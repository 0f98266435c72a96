// A read-only text box that does not wrap its lines, for text that grows at its end and
// loses its oldest lines many times a second (the live boxes of an acquisition, up to the
// model's bound of megabytes). A text document takes a line in and drops it again in
// microseconds, which such a box pays for every line; this box keeps the text's bytes and
// where each line starts, and lays out only the lines in view when it paints, so a line costs
// it a copy and a search for its end whatever the box holds.
//
// It does what the operator does with a read-only text box: scrolls (bars, wheel, arrows,
// Page Up/Down, Home/End and Ctrl+Home/End), selects with the mouse (a double click takes a
// word) or Ctrl+A, and copies with Ctrl+C or its context menu. Assistive technology reads it
// as a read-only text box: its text, caret and selection by character offset.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace varnel::ui::qt {

class LiveTextBox : public QAbstractScrollArea {
 public:
  explicit LiveTextBox(QWidget* parent = nullptr);

  // The text's bytes (Windows-1252) anew (shown from its first line), at the end, or its
  // first bytes dropped (the lines in view stay in view). A CR shows nothing of its own: the
  // LF ends the line. Neither edit scrolls to the end: scroll_to_end does.
  void set_text(std::string_view bytes);
  void append(std::string_view bytes);
  void drop_front(std::size_t bytes);
  std::size_t size() const { return bytes_.size() - head_; }

  // Lines as shown: one more than the LFs held (the last may be empty, as in any text box).
  int line_count() const { return static_cast<int>(starts_.size()); }
  QString line(int index) const;
  QString text() const;
  QString selected_text() const;
  void select_all();
  void copy() const;
  // The last lines in view (the vertical bar's value is the first line in view).
  void scroll_to_end();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // A place in the text: a line counted from the first line the box ever held (lines
  // dropped from the top keep their numbers), and a character of it.
  struct Spot {
    long long line = 0;
    int column = 0;
    bool operator==(const Spot&) const = default;
    auto operator<=>(const Spot&) const = default;
  };

  friend class LiveTextBoxAccessible;

  std::string_view line_bytes(int index) const;
  // Characters of a line as shown (its CRs show nothing).
  int line_length(int index) const;
  // A place as an offset into text(), and back.
  int offset_of(Spot spot) const;
  Spot spot_of(int offset) const;
  Spot spot_at(const QPoint& viewport_point) const;
  int column_at(const QString& shown, int x) const;
  int line_height() const;
  int top_of_lines() const;
  int lines_in_view() const;
  void note_line_length(std::size_t bytes);
  void update_scroll_bars();
  void set_primary_selection() const;

  // The text held is bytes_ from head_ on: dropped bytes go from the string only once they
  // are half of it, so a box that drops a little at a time does not move all it holds.
  std::string bytes_;
  std::size_t head_ = 0;
  // Where each line starts, as an offset counted from the first byte the box ever held;
  // origin_ is that offset of bytes_[0].
  std::deque<unsigned long long> starts_{0};
  unsigned long long origin_ = 0;
  long long first_line_ = 0;  // the number of starts_.front()
  std::size_t longest_ = 0;   // bytes of the longest line since the box was last emptied
  int widest_drawn_ = 0;      // pixels of the widest line painted so far
  Spot anchor_, caret_;
  bool selecting_ = false;
};

}  // namespace varnel::ui::qt
