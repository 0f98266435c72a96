// The live text box on its own, under the offscreen platform: its lines follow every edit of
// its bytes, a selection made with the mouse or the keys copies what it covers (also while
// the oldest lines go), the box scrolls by bar, keys and drops as a text box does, and
// assistive technology reads it as a read-only text box.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/qt/live_text_box.h"

using varnel::ui::qt::LiveTextBox;

namespace {

class LiveBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "live_text_box_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    box.resize(300, 200);
    box.show();
  }

  QStringList lines() const {
    QStringList out;
    for (int i = 0; i < box.line_count(); ++i) out << box.line(i);
    return out;
  }
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(&box, &press);
  }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, at, box.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &e);
  }
  // The middle of a line in view, at a pixel column.
  QPoint at_line(int row, int x) const {
    return QPoint(x, 4 + row * static_cast<int>(std::ceil(QFontMetricsF(box.font()).lineSpacing())) + 2);
  }
  int advance(const QString& s) const { return box.fontMetrics().horizontalAdvance(s); }

  LiveTextBox box;
};

std::string numbered(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(LiveBox, LinesFollowEveryEditOfTheBytes) {
  struct Step {
    const char* what;
    void (*edit)(LiveTextBox&);
    QStringList lines;
  };
  const Step steps[] = {
      {"a new text", [](LiveTextBox& b) { b.set_text("one\r\ntwo"); }, {"one", "two"}},
      {"a line finished, a CR LF split over two appends",
       [](LiveTextBox& b) {
         b.append(" more\r");
         b.append("\nthree\n");
       },
       {"one", "two more", "three", ""}},
      {"the oldest line gone", [](LiveTextBox& b) { b.drop_front(5); }, {"two more", "three", ""}},
      {"cut inside a line: its rest stays", [](LiveTextBox& b) { b.drop_front(4); }, {"more", "three", ""}},
      {"all gone", [](LiveTextBox& b) { b.drop_front(1000); }, {""}},
      {"filled again", [](LiveTextBox& b) { b.append("again\n\nend"); }, {"again", "", "end"}},
      {"emptied", [](LiveTextBox& b) { b.set_text(""); }, {""}},
  };
  for (const Step& s : steps) {
    s.edit(box);
    EXPECT_EQ(lines(), s.lines) << s.what;
    EXPECT_EQ(box.text(), s.lines.join('\n')) << s.what;
  }
  EXPECT_EQ(box.size(), 0u);
}

// Dropping a little at a time many times over (the bytes go from the string in halves) keeps
// every line where it belongs.
TEST_F(LiveBox, ManySmallDropsKeepTheLines) {
  box.set_text(numbered(0, 100));
  for (int i = 0; i < 2000; ++i) {
    box.append(numbered(100 + i, 1));
    const std::string first = numbered(i, 1);
    box.drop_front(first.size());
  }
  ASSERT_EQ(box.line_count(), 101);
  EXPECT_EQ(box.line(0), "line 2000");
  EXPECT_EQ(box.line(99), "line 2099");
  EXPECT_EQ(box.size(), numbered(2000, 100).size());
}

TEST_F(LiveBox, TheMouseAndTheKeysSelectAndCopy) {
  box.set_text("alpha beta\r\ngamma delta\r\nepsilon\r\n");
  QClipboard* board = QApplication::clipboard();
  // Dragged from before "beta" to after "gamma".
  mouse(QEvent::MouseButtonPress, at_line(0, 4 + advance("alpha ")));
  mouse(QEvent::MouseMove, at_line(1, 4 + advance("gamma")));
  mouse(QEvent::MouseButtonRelease, at_line(1, 4 + advance("gamma")), Qt::NoButton);
  EXPECT_EQ(box.selected_text(), "beta\ngamma");
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(board->text(), "beta\ngamma");
  // A double click takes the word under it.
  mouse(QEvent::MouseButtonDblClick, at_line(2, 4 + advance("eps")));
  EXPECT_EQ(box.selected_text(), "epsilon");
  // The selection holds its text while older lines go, and is gone with its own lines.
  box.drop_front(std::string("alpha beta\r\n").size());
  EXPECT_EQ(box.selected_text(), "epsilon");
  box.drop_front(std::string("gamma delta\r\nepsilon\r\n").size());
  EXPECT_EQ(box.selected_text(), "");
  box.append("zeta\r\n");
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box.selected_text(), "zeta\n");
}

// The context menu pops up and hands the event back at once: an acquisition turns the event
// loop from inside its own loop and must not stand still while the menu is open. A menu
// that waited would run the zero timer in its own loop, which notes it and closes it.
TEST_F(LiveBox, TheContextMenuDoesNotHoldTheCallerAndCopies) {
  box.set_text("alpha beta\r\ngamma\r\n");
  bool held = false;
  QObject timer_owner;  // takes the timer away with it if it never ran
  QTimer::singleShot(0, &timer_owner, [&held] {
    if (QWidget* open = QApplication::activePopupWidget()) {
      held = true;
      open->close();
    }
  });
  auto open_menu = [&] {
    QContextMenuEvent e(QContextMenuEvent::Mouse, at_line(0, 10), box.viewport()->mapToGlobal(at_line(0, 10)));
    QApplication::sendEvent(box.viewport(), &e);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  QMenu* menu = open_menu();
  EXPECT_FALSE(held);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  // Nothing selected yet: Copy is off; Select All takes everything, and Copy then copies it.
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  menu->actions()[1]->trigger();
  menu->close();
  EXPECT_EQ(box.selected_text(), "alpha beta\ngamma\n");
  menu = open_menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->actions()[0]->isEnabled());
  menu->actions()[0]->trigger();
  menu->close();
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta\ngamma\n");
}

TEST_F(LiveBox, ScrollsByEndKeysPagesAndDrops) {
  box.set_text(numbered(0, 1000));
  QScrollBar* bar = box.verticalScrollBar();
  const int in_view = bar->pageStep();
  ASSERT_GT(in_view, 1);
  // 1,001 lines (the last one empty): the last ones fill the view at the end.
  EXPECT_EQ(bar->maximum(), 1001 - in_view);
  box.scroll_to_end();
  EXPECT_EQ(bar->value(), bar->maximum());
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    int value;
  } keys[] = {
      {Qt::Key_Home, Qt::ControlModifier, 0},
      {Qt::Key_PageDown, Qt::NoModifier, in_view},
      {Qt::Key_Down, Qt::NoModifier, in_view + 1},
      {Qt::Key_Up, Qt::NoModifier, in_view},
      {Qt::Key_End, Qt::ControlModifier, 1001 - in_view},
      {Qt::Key_Home, Qt::NoModifier, 0},
  };
  for (const auto& k : keys) {
    key(k.key, k.mods);
    EXPECT_EQ(bar->value(), k.value) << k.key;
  }
  // Scrolled to line 500, the operator keeps those lines in view while 100 older ones go.
  bar->setValue(500);
  box.drop_front(numbered(0, 100).size());
  EXPECT_EQ(box.line(bar->value()), "line 500");
}

// A stream without line ends is one line: held and copied whole, drawn in part, and the box
// still paints at once with a bounded sideways range.
TEST_F(LiveBox, AVeryLongLineIsHeldWholeAndDrawnInPart) {
  const std::string stream(1 << 20, 'x');
  box.set_text(stream);
  EXPECT_EQ(box.line_count(), 1);
  EXPECT_EQ(box.line(0).size(), stream.size());
  EXPECT_FALSE(box.grab().isNull());
  EXPECT_LE(box.horizontalScrollBar()->maximum(), 4096 * box.fontMetrics().maxWidth());
  EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
  box.select_all();
  EXPECT_EQ(box.selected_text().size(), stream.size());
}


// Emptied for a new run, or down to one short line, the box scrolls no more sideways: the
// old widest line is gone.
TEST_F(LiveBox, ABoxDownToOneLineMeasuresItAnew) {
  const std::string wide(400, 'w');
  box.set_text(wide + "\nshort");
  box.grab();  // the wide line painted too
  QApplication::processEvents();
  ASSERT_GT(box.horizontalScrollBar()->maximum(), 0);
  box.drop_front(wide.size() + 1);
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0) << "one short line left";
  box.append("\n" + wide + "\n");
  box.grab();
  QApplication::processEvents();
  ASSERT_GT(box.horizontalScrollBar()->maximum(), 0);
  box.drop_front(box.size());
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0) << "emptied";
}

// Assistive technology reads the box as it reads a read-only text box: a read-only editable
// text with its whole text (CRs show nothing), characters by offset, the caret and the
// selection, also after the oldest lines went.
TEST_F(LiveBox, AssistiveTechnologyReadsItAsAReadOnlyTextBox) {
  box.set_text("first line\r\nsecond\nthird");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().readOnly);
  EXPECT_TRUE(a->state().multiLine);
  QAccessibleTextInterface* t = a->textInterface();
  ASSERT_NE(t, nullptr);
  const QString whole = "first line\nsecond\nthird";
  EXPECT_EQ(a->text(QAccessible::Value), whole);
  EXPECT_EQ(t->characterCount(), whole.size());
  EXPECT_EQ(t->text(0, t->characterCount()), whole);
  EXPECT_EQ(t->text(11, 17), "second");
  int start = -1, end = -1;
  EXPECT_EQ(t->textAtOffset(13, QAccessible::WordBoundary, &start, &end), "second");
  EXPECT_EQ(start, 11);
  // Selection and caret, both ways: what the operator selects is read, what is set shows.
  EXPECT_EQ(t->selectionCount(), 0);
  box.select_all();
  ASSERT_EQ(t->selectionCount(), 1);
  t->selection(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, whole.size());
  t->setSelection(0, 11, 17);
  EXPECT_EQ(box.selected_text(), "second");
  t->setCursorPosition(20);
  EXPECT_EQ(t->cursorPosition(), 20);
  EXPECT_EQ(t->selectionCount(), 0);
  // A character's place on the screen leads back to it.
  const QRect r = t->characterRect(12);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_EQ(t->offsetAtPoint(r.center()), 12);
  // The oldest line gone, offsets count from what the box still holds.
  box.drop_front(std::string("first line\r\n").size());
  EXPECT_EQ(t->characterCount(), QString("second\nthird").size());
  EXPECT_EQ(t->text(7, 12), "third");
}

}  // namespace
