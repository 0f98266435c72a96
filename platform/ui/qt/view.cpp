// The Qt view: one window (or child widget) per model panel, one widget per control. Model
// changes only mark what is stale; the view catches up whenever the program processes
// events, so ten thousand cell writes cost ten thousand marks and one repaint. Operator
// input never touches the model directly: it is posted as model input and delivered by the
// model's own event processing, the same road the scripted operator takes.
#include "platform/ui/qt/view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <qdrawutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/ui/qt/live_text_box.h"
#include "platform/ui/qt/text.h"
#include "platform/ui/qt/widgets.h"

namespace varnel::ui::qt {

namespace {

const char* const kPanelProperty = "varnel_panel";
const char* const kControlProperty = "varnel_control";
const char* const kNativeKeysProperty = "varnel_native_keys";
const char* const kEditsProperty = "varnel_edits";  // a text field: see edit_by_key

constexpr int kCaptionHeight = 16;
// How much of a dimmed control shows over its panel.
constexpr double kDimmedOpacity = 0.45;
// Title strip of a child panel, above its client area.
constexpr int kTitleStripHeight = 18;
// A text box fed line by line catches up at most this often (milliseconds): the eye reads
// no faster, and each catch-up relays and repaints the box.
constexpr qint64 kTextBoxInterval = 50;
// After a catch-up of the text boxes that took some time, they rest this many times as
// long, up to kTextBoxLongestRest (milliseconds): a wrapping box's document takes a line in
// a few microseconds, so a box fed faster than that would otherwise take most of the thread
// from the loop that feeds it; lines that a box's bound drops while it rests never reach
// its widget. The live boxes (LiveTextBox) and boxes fed at an instrument's pace catch up
// in about a millisecond and keep kTextBoxInterval.
constexpr qint64 kTextBoxPace = 8;
constexpr qint64 kTextBoxLongestRest = 2000;
// How long a turn waits at most for the windows it showed to be put on the screen
// (milliseconds): a window manager maps a window in a few milliseconds; this bounds only a
// window system that never answers.
constexpr int kShownWaitMs = 500;
// Raised border of a top-level dialog (the width of a Windows-style panel frame).
constexpr int kDialogBorder = 2;
// Room a table cell's text needs beside it (the style's margins on both sides).
constexpr int kCellTextMargins = 8;
// Room a line edit's text needs beside it (frame and margins on both sides).
constexpr int kEditTextMargins = 10;
// A wrapped message too long for its box is drawn smaller, down to this size.
constexpr double kSmallestWrappedPoints = 6.0;

// A text cut off where it is shown can still be read whole: it becomes the tooltip.
void tip_if_cut(QWidget* w, const QString& text, int needed, int room) {
  const QString tip = needed > room ? text : QString();
  if (w->toolTip() != tip) w->setToolTip(tip);
}
// A word-wrapped label shows its whole text in a box of that size: every word (or piece of
// a word made breakable) on a line of its own at most, and all the lines within the height.
bool wrapped_text_fits(const QLabel* l, int width, int height) {
  const QFontMetrics m = l->fontMetrics();
  for (const QString& word : l->text().split(QRegularExpression("[\\s\\x{200B}]+"), Qt::SkipEmptyParts))
    if (m.horizontalAdvance(word) > width) return false;
  return l->heightForWidth(width) <= height;
}

// A drop-down whose chosen item is shown cut shows it whole as its tooltip.
void tip_ring(RingBox* r, int width) {
  tip_if_cut(r, r->currentText(), r->fontMetrics().horizontalAdvance(r->currentText()), r->text_room(width));
}
void tip_cell(QTableWidget* t, QTableWidgetItem* item, int column) {
  const QString text = item->text();
  const QString tip = t->fontMetrics().horizontalAdvance(text) + kCellTextMargins > t->columnWidth(column) ? text : QString();
  if (item->toolTip() != tip) item->setToolTip(tip);
}

// Drawn over a dimmed table, as a child of it above its viewport, headings and scroll bars:
// the panel's colour at the share that a faded control lets through of what lies under it,
// so the table looks as a faded control does. A fade (a graphics effect) on the table or its
// viewport does not hold: the viewport, the headings and the drop-down cells paint on their
// own, past an effect on any widget above them; a widget above them is painted again over
// whatever of them changes.
class Veil : public QWidget {
 public:
  explicit Veil(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  void set_colour(QColor c) {
    c.setAlphaF(1.0 - kDimmedOpacity);
    if (c == colour_) return;
    colour_ = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

struct ControlView {
  ControlKind kind = ControlKind::TextMessage;
  QWidget* body = nullptr;
  QLabel* caption = nullptr;
  Veil* veil = nullptr;  // tables: over the table while it is dimmed
  int tab = 0;
  // Text boxes: the model's text a wrapping box shows (a LiveTextBox keeps its own), and the
  // marks of the text shown.
  std::string shown_text;
  TextBoxMarks shown_marks;
  bool box_shown = false;
  qint64 synced_ms = -1;  // on the view's clock
};

struct PanelView {
  int parent = 0;
  QWidget* window = nullptr;  // top-level panels only
  QMenuBar* menu = nullptr;
  int menu_handle = 0;
  QWidget* client = nullptr;  // the panel's own area
  // Child panels: frame and title strip around the client; bare for a tab page.
  QFrame* frame = nullptr;
  QLabel* title = nullptr;
  QToolButton* close = nullptr;  // a child's close box, where its definition gives it one
  bool page = false;
  bool visible = false;
  std::uint64_t raised = 0;  // when it last went in front of its siblings
  bool dimmed = false;       // as last shown on the controls
  bool modal = false;        // a window the program waits on (PanelAttr::Modal)
  std::uint64_t shown = 0;   // when its window was last shown
  std::map<int, ControlView> controls;
};

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(int panel) : QWidget(nullptr, Qt::Window), panel_(panel) {}

  // A raised border of the window's own, `width` pixels all round (0: none).
  void set_border(int width) {
    if (width == border_) return;
    border_ = width;
    update();
  }
  int border() const { return border_; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The program decides what a close request does.
    e->ignore();
    input::close_panel(panel_);
  }
  void paintEvent(QPaintEvent* e) override {
    QWidget::paintEvent(e);
    if (border_ == 0) return;
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
  }

 private:
  int panel_;
  int border_ = 0;
};

// Keys that change the text of a field rather than act on the panel.
bool edits_text(int code) { return code == kKeyBackspace || code == kKeyDelete || (code >= 0x20 && code <= 0xFF); }

// The text a field would hold after the key, as any desktop entry edits it: the selection is
// replaced or removed, else the key acts at the caret. caret: where it stands afterwards.
QString edit_by_key(const QLineEdit& e, int code, int& caret) {
  QString text = e.text();
  caret = e.cursorPosition();
  if (e.hasSelectedText()) {
    caret = e.selectionStart();
    text.remove(caret, static_cast<int>(e.selectedText().size()));
    if (code == kKeyBackspace || code == kKeyDelete) return text;
  } else if (code == kKeyBackspace) {
    if (caret > 0) text.remove(--caret, 1);
    return text;
  } else if (code == kKeyDelete) {
    text.remove(caret, 1);
    return text;
  }
  text.insert(caret++, from_1252(std::string(1, static_cast<char>(code))));
  return text;
}

// Ctrl+Home and Ctrl+End go to the top and the end of a read-only text box, as Home and End
// do; Qt moves no caret there, so it would do nothing at all.
bool scroll_to_either_end(QWidget* w, const QKeyEvent* e) {
  auto* box = qobject_cast<QPlainTextEdit*>(w);
  if (!box || !box->isReadOnly() || e->modifiers() != Qt::ControlModifier) return false;
  if (e->key() != Qt::Key_Home && e->key() != Qt::Key_End) return false;
  box->verticalScrollBar()->triggerAction(e->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                   : QAbstractSlider::SliderToMaximum);
  return true;
}

int key_code(const QKeyEvent* e) {
  // Ctrl+Tab and Alt+Tab stay with the window system.
  const bool plain_tab = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  switch (e->key()) {
    case Qt::Key_Tab:
      if (!plain_tab) return 0;
      return e->modifiers() & Qt::ShiftModifier ? kKeyShiftTab : kKeyTab;
    case Qt::Key_Backtab: return plain_tab ? kKeyShiftTab : 0;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Delete: return kKeyDelete;
    default: break;
  }
  const QString t = e->text();
  if (t.size() != 1 || t[0].unicode() < 0x20) return 0;
  const std::string b = to_1252(t);
  if (b == "?" && t != "?") return 0;
  return static_cast<unsigned char>(b[0]);
}

void set_colours(QWidget* w, int text, int back, QPalette::ColorRole back_role) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, rgb(text));
  pal.setColor(QPalette::Text, rgb(text));
  pal.setColor(QPalette::ButtonText, rgb(text));
  if (back != kTransparent) {
    pal.setColor(back_role, rgb(back));
    w->setAutoFillBackground(true);
  }
  w->setPalette(pal);
}

// The window manager is told that a window the program waits on is modal (EWMH
// _NET_WM_STATE_MODAL), as a client states a window's first state: on the window before it
// is mapped. Qt keeps the states it finds there when it adds its own, and says "modal" only
// for a window it blocks every other behind, which would also block what the program leaves
// usable behind such a window (an Abort button). Other window systems: nothing to say.
void tell_modal(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
  };
  const xcb_atom_t state = atom("_NET_WM_STATE"), modal = atom("_NET_WM_STATE_MODAL");
  if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
  bool has = false;
  if (r && r->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const auto* end = atoms + xcb_get_property_value_length(r) / sizeof(xcb_atom_t);
    has = std::find(atoms, end, modal) != end;
  }
  std::free(r);
  if (!has) xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &modal);
  xcb_flush(c);
}

class View : public QObject, public Driver {
 public:
  View() {
    wake_.setSingleShot(true);
    boxes_due_.setSingleShot(true);
    QObject::connect(&boxes_due_, &QTimer::timeout, [this] {
      // Each waiting box is checked against its interval and the boxes' rest again.
      dirty_controls_.merge(waiting_boxes_);
      waiting_boxes_.clear();
      flush();
    });
    clock_.start();
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this,
                     [this](QWindow* w) { keep_keyboard(w); });
    for (int h : all_panels()) structure_.emplace_back(true, h);
    for (int b : all_menu_bars()) dirty_bars_.insert(b);
    for (int t : all_tab_controls()) dirty_tabs_.insert(t);
  }

  ~View() override {
    qApp->removeEventFilter(this);
    if (busy_cursor_) QApplication::restoreOverrideCursor();
    for (auto& [h, pv] : panels_)
      if (pv.window) delete pv.window;
  }

  // ---- Driver ----
  void changed(Change what, int handle, int control, int extra) override {
    switch (what) {
      case Change::PanelCreated: structure_.emplace_back(true, handle); break;
      case Change::PanelDiscarded: structure_.emplace_back(false, handle); break;
      case Change::Panel: dirty_panels_.insert(handle); break;
      case Change::Control: dirty_controls_.emplace(handle, control); break;
      case Change::Cell: dirty_cells_.emplace(handle, control, extra); break;
      case Change::Table: dirty_tables_.emplace(handle, control); break;
      case Change::Graph: dirty_graphs_.emplace(handle, control); break;
      case Change::MenuBar: dirty_bars_.insert(handle); break;
      case Change::Tab: dirty_tabs_.insert(handle); break;
      case Change::Cursor: dirty_cursor_ = true; break;
      case Change::Raise: raises_.push_back(handle); break;
    }
  }

  void pump() override {
    flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    flush();
    await_shown();
  }

  void idle(double seconds) override {
    flush();
    if (seconds > 0.0) {
      wake_.start(std::max(1, static_cast<int>(seconds * 1000.0)));
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      wake_.stop();
    } else {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    flush();
    await_shown();
  }

  // A window is drawn only once the window system has put it on the screen, a round trip
  // through the window manager after it is shown. Work that goes on at once into a blocking
  // step (an instrument read waiting out its time-out behind "Instrument Setup") would leave
  // an empty frame there for seconds; so the windows shown since the last turn are waited
  // for here, without taking the operator's input, and then drawn. The wait is on the window
  // system's events, never a sleep, and only for a window that something will put on the
  // screen: not one minimised (its own state, which a window shown again keeps, or its
  // owner's, whose transients a window manager keeps off the screen) nor hidden again.
  void await_shown() {
    if (shown_.empty()) return;
    auto shown = std::move(shown_);
    shown_.clear();
    const auto on_screen_or_never = [&shown] {
      return std::all_of(shown.begin(), shown.end(), [](const QPointer<QWidget>& w) {
        QWindow* handle = w ? w->windowHandle() : nullptr;
        return !handle || !w->isVisible() || handle->isExposed() || !may_be_exposed(handle);
      });
    };
    if (!on_screen_or_never()) {
      // Bounds only a window system that never answers; its time-out wakes the wait.
      QTimer bound;
      bound.setSingleShot(true);
      bound.start(kShownWaitMs);
      while (!on_screen_or_never() && bound.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
      if (!on_screen_or_never()) ++shown_waits_timed_out_;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  // Whether the window manager will put `w` on the screen: not while it or a window it
  // stands in front of is minimised or hidden.
  static bool may_be_exposed(const QWindow* w) {
    for (const QWindow* cur = w; cur; cur = cur->transientParent())
      if (!cur->isVisible() || (cur->windowStates() & Qt::WindowMinimized)) return false;
    return true;
  }

  int shown_waits_timed_out() const { return shown_waits_timed_out_; }

  int select_file(const FileSelect& request, std::string& path) override {
    flush();
    // Paths cross as the file system's bytes; only what the dialog shows is panel text.
    QFileDialog dialog(active_window(), from_1252(request.title),
                       QFile::decodeName(QByteArray::fromStdString(request.start_folder)));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.mode == FileSelectMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == FileSelectMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const QString& part : from_1252(request.type_list).split(';', Qt::SkipEmptyParts)) filters << part.trimmed();
    // A default without wildcards is the name proposed for the file, not a filter.
    const QString pattern = from_1252(request.default_pattern);
    const bool proposed_name = !pattern.isEmpty() && !pattern.contains('*') && !pattern.contains('?');
    if (!pattern.isEmpty() && !proposed_name && !filters.contains(pattern)) filters.prepend(pattern);
    filters << "*";
    dialog.setNameFilters(filters);
    if (proposed_name) dialog.selectFile(pattern);
    // Added before Qt asks whether to replace a file, so the question names the real file.
    if (request.mode == FileSelectMode::Save) dialog.setDefaultSuffix(QString::fromStdString(file_select_extension(request)));
    if (exec_in_front(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return kFileSelectCancelled;
    path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    return QFileInfo::exists(dialog.selectedFiles().front()) ? kFileSelectExisting : kFileSelectNew;
  }

  PrintDialogAnswer print_dialog(const PrinterList& printers) override {
    flush();
    QDialog dialog(active_window());
    dialog.setWindowTitle("Print");
    auto* form = new QFormLayout(&dialog);
    auto* printer = new QComboBox(&dialog);
    for (const auto& n : printers.names) printer->addItem(from_1252(n));
    printer->setCurrentText(from_1252(printers.default_name));
    auto* copies = new QSpinBox(&dialog);
    copies->setRange(1, 99);
    form->addRow("Printer", printer);
    form->addRow("Copies", copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (exec_in_front(dialog) != QDialog::Accepted) return {};
    return PrintDialogAnswer{true, to_1252(printer->currentText()), copies->value()};
  }

  int panel_bitmap(int panel, Bitmap& bitmap, int scale) override {
    flush(true);
    auto it = panels_.find(panel);
    if (it == panels_.end()) return kErrInvalidPanel;
    QWidget* client = it->second.client;
    // Drawn afresh at the ratio asked for, whatever the screen's: text and lines are laid
    // out at that resolution rather than an image of the screen being enlarged. The panel is
    // drawn once, in the bitmap's own memory: an image for paper is some 13 MB, and a new
    // image of it, converted and copied, costs many times the drawing in fresh memory alone,
    // while a bitmap used for page after page keeps its memory. It is drawn four bytes a
    // pixel, the form Qt blends into fastest (an antialiased line costs some twenty times as
    // much drawn into three), then packed to three in place.
    scale = std::clamp(scale, 1, 8);
    const QSize size = client->size() * scale;
    bitmap.scale = scale;
    bitmap.width = size.width();
    bitmap.height = size.height();
    const std::size_t pixels = static_cast<std::size_t>(bitmap.width) * bitmap.height;
    bitmap.rgb.resize(pixels * 4);
    {
      QImage drawn(bitmap.rgb.data(), size.width(), size.height(), static_cast<qsizetype>(size.width()) * 4,
                   QImage::Format_RGB32);
      drawn.setDevicePixelRatio(scale);
      drawn.fill(client->palette().color(QPalette::Window));
      client->render(&drawn);
    }
    std::uint8_t* rgb = bitmap.rgb.data();
    for (std::size_t i = 0; i < pixels; ++i) {
      QRgb c;
      std::memcpy(&c, rgb + 4 * i, sizeof c);
      rgb[3 * i] = static_cast<std::uint8_t>(qRed(c));
      rgb[3 * i + 1] = static_cast<std::uint8_t>(qGreen(c));
      rgb[3 * i + 2] = static_cast<std::uint8_t>(qBlue(c));
    }
    bitmap.rgb.resize(pixels * 3);
    return kOk;
  }

  void beep() override { QApplication::beep(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (syncing_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        // An open drop-down list keeps its keys: typing chooses an item, Return takes it and
        // Escape closes the list alone, not the dialog under it.
        if (w->window()->windowType() == Qt::Popup) return false;
        int panel = 0, control = 0;
        if (!owner(w, panel, control)) return false;
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (scroll_to_either_end(w, ke)) return true;
        const int code = key_code(ke);
        if (code == 0) return false;
        // A text field's caret and selection say what a typed key edits (Ctrl+A, then typing
        // replaces the whole text); the model still lets the callbacks take the key first.
        auto* field = qobject_cast<QLineEdit*>(w);
        if (field && w->property(kEditsProperty).toBool() && !field->isReadOnly() && edits_text(code)) {
          int caret = 0;
          const QString edited = edit_by_key(*field, code, caret);
          carets_[{panel, control}] = {edited, caret};
          input::edit_key(panel, control, code, std::string_view(to_1252(edited)));
          return true;
        }
        if (w->property(kNativeKeysProperty).toBool()) {
          if (code != kKeyEnter && code != kKeyEscape && code != kKeyTab && code != kKeyShiftTab) return false;
          // What was typed into a numeric field is entered before the key acts on it.
          if (auto* e = qobject_cast<QLineEdit*>(w)) take_entry(panel, control, e);
        }
        input::key(panel, code);
        return true;
      }
      case QEvent::FocusIn: {
        int panel = 0, control = 0;
        if (owner(w, panel, control) && control != 0 && get_active_ctrl(panel) != control) input::focus(panel, control);
        return false;
      }
      case QEvent::MouseButtonPress: {
        int panel = 0, control = 0;
        if (owner(w, panel, control) && get_active_panel() != panel) input::activate_panel(panel);
        return false;
      }
      default:
        return false;
    }
  }

 private:
  // The panel (and control) a widget belongs to.
  static bool owner(QWidget* w, int& panel, int& control) {
    control = 0;
    for (QWidget* cur = w; cur; cur = cur->parentWidget()) {
      if (control == 0 && cur->property(kControlProperty).isValid()) control = cur->property(kControlProperty).toInt();
      if (cur->property(kPanelProperty).isValid()) {
        panel = cur->property(kPanelProperty).toInt();
        return true;
      }
    }
    return false;
  }

  // A numeric field's typed text goes to the model as the operator's entry.
  void take_entry(int panel, int control, QLineEdit* e) {
    // Leaving the field unchanged is no entry.
    if (!e->isModified()) return;
    e->setModified(false);
    input::enter_value(panel, control, std::string_view(to_1252(e->text())));
    dirty_controls_.emplace(panel, control);  // shows the value as the model coerced it
  }

  QWidget* active_window() {
    auto it = panels_.find(get_active_panel());
    return it == panels_.end() ? nullptr : it->second.client->window();
  }

  // Where no window manager hands the keyboard to a window as it appears (and back when it
  // goes), Escape and typed keys would stay with the window behind: a dialog takes the
  // keyboard once shown.
  static int exec_in_front(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.raise();
      dialog.activateWindow();
    });
    return dialog.exec();
  }

  // The same for the program's own windows: the window of the model's active panel takes
  // the keyboard whenever that changes to another window.
  void follow_active_window() {
    QWidget* want = active_window();
    if (want) want = keyboard_target(want);
    if (!want || !want->isVisible() || want == keyboard_window_ || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
      return;
    keyboard_window_ = want;
    want->activateWindow();
  }

  // The window that takes the keyboard in place of `w`: the window the program waits on
  // that stands in front of it (the one shown last), else `w` itself.
  QWidget* keyboard_target(QWidget* w) const {
    QWidget* target = w;
    std::uint64_t last = 0;
    for (const auto& [h, pv] : panels_)
      if (pv.modal && pv.window && pv.window != w && pv.window->isVisible() && pv.shown > last &&
          owned_by(pv.window, w)) {
        target = pv.window;
        last = pv.shown;
      }
    return target;
  }

  // A click on the window behind a keypad or an operator question (a dimmed main window)
  // makes the window manager hand that window the keyboard, and typed keys would go where
  // nothing takes them: the window in front takes it back. The click itself still reaches
  // the model, which judges it.
  void keep_keyboard(QWindow* focused) {
    if (!focused || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    for (const auto& [h, pv] : panels_)
      if (pv.window && pv.window->windowHandle() == focused) {
        QWidget* target = keyboard_target(pv.window);
        if (target == pv.window) return;
        keyboard_window_ = target;
        target->activateWindow();
        return;
      }
  }

  // ---- Catching up with the model ----
  // Text boxes synced less than kTextBoxInterval ago, or resting (boxes_rest_until_), wait
  // for boxes_due_, unless all_boxes.
  void flush(bool all_boxes = false) {
    if (flushing_) return;
    flushing_ = true;
    if (all_boxes) {
      boxes_due_.stop();
      dirty_controls_.merge(waiting_boxes_);
      waiting_boxes_.clear();
    }
    syncing_ = true;
    auto structure = std::move(structure_);
    structure_.clear();
    for (auto [created, h] : structure) created ? build_panel(h) : destroy_panel(h);
    auto panels = std::move(dirty_panels_);
    dirty_panels_.clear();
    for (int h : panels) sync_panel(h);
    auto controls = std::move(dirty_controls_);
    dirty_controls_.clear();
    const qint64 now = clock_.elapsed();
    qint64 box_ms = 0;
    for (auto [h, c] : controls) {
      ControlView* cv = find(h, c);
      if (!cv) continue;
      if (cv->kind == ControlKind::TextBox && !all_boxes && cv->synced_ms >= 0) {
        const qint64 left = std::max(cv->synced_ms + kTextBoxInterval, boxes_rest_until_) - now;
        if (left > 0) {
          waiting_boxes_.emplace(h, c);
          if (!boxes_due_.isActive() || boxes_due_.remainingTime() > left) boxes_due_.start(static_cast<int>(left));
          continue;
        }
      }
      const bool box = cv->kind == ControlKind::TextBox;
      const qint64 before = box ? clock_.elapsed() : 0;
      sync_control(h, c, *cv);
      if (box) box_ms += clock_.elapsed() - before;
      // A control built anew (its kind changed) is another entry now.
      if ((cv = find(h, c)) != nullptr) cv->synced_ms = now;
    }
    if (box_ms > 0) boxes_rest_until_ = clock_.elapsed() + std::min(kTextBoxPace * box_ms, kTextBoxLongestRest);
    auto tables = std::move(dirty_tables_);
    dirty_tables_.clear();
    for (auto [h, c] : tables)
      if (ControlView* cv = find(h, c)) sync_table(h, c, *cv);
    auto cells = std::move(dirty_cells_);
    dirty_cells_.clear();
    std::set<std::pair<int, int>> cell_tables;
    for (auto [h, c, extra] : cells)
      if (ControlView* cv = find(h, c); cv && !tables.count({h, c})) {
        sync_cell(h, c, *cv, Cell{extra & 0xFFFF, extra >> 16});
        cell_tables.emplace(h, c);
      }
    for (auto [h, c] : cell_tables) show_current_cell(h, c, static_cast<QTableWidget*>(find(h, c)->body));
    auto graphs = std::move(dirty_graphs_);
    dirty_graphs_.clear();
    for (auto [h, c] : graphs)
      if (ControlView* cv = find(h, c)) cv->body->update();
    auto bars = std::move(dirty_bars_);
    dirty_bars_.clear();
    for (int b : bars) sync_menu_bar(b);
    auto tabs = std::move(dirty_tabs_);
    dirty_tabs_.clear();
    for (int t : tabs) sync_tab(t);
    if (dirty_cursor_) {
      dirty_cursor_ = false;
      const bool busy = get_mouse_cursor() == kCursorBusy;
      if (busy && !busy_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
      if (!busy && busy_cursor_) QApplication::restoreOverrideCursor();
      busy_cursor_ = busy;
    }
    for (int h : raises_)
      if (auto it = panels_.find(h); it != panels_.end() && it->second.window) {
        it->second.window->show();
        it->second.window->raise();
        it->second.window->activateWindow();
      }
    raises_.clear();
    follow_active_window();
    syncing_ = false;
    flushing_ = false;
  }

  ControlView* find(int panel, int control) {
    auto it = panels_.find(panel);
    if (it == panels_.end()) return nullptr;
    auto c = it->second.controls.find(control);
    return c == it->second.controls.end() ? nullptr : &c->second;
  }

  void build_panel(int h) {
    if (!panel_exists(h) || panels_.count(h)) return;
    int parent = 0;
    get_panel_attribute(h, PanelAttr::Parent, parent);
    auto par = panels_.find(parent);
    if (parent != 0 && par == panels_.end()) return;  // parent went before we saw it
    PanelView pv;
    pv.parent = parent;
    if (parent == 0) {
      pv.window = new PanelWindow(h);
      pv.client = new QWidget(pv.window);
      // The model refuses input behind a modal popup; the window system shows it so.
      if (is_popup(h) || modal_panel() == h) pv.window->setWindowModality(Qt::ApplicationModal);
    } else {
      pv.frame = new QFrame(par->second.client);
      pv.frame->setProperty(kPanelProperty, h);  // a click on the title activates the child
      // The frame and its strip keep the standard look whatever colour the parent has.
      QPalette pal = pv.frame->palette();
      pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
      pv.frame->setPalette(pal);
      pv.frame->setAutoFillBackground(true);
      pv.title = new QLabel(pv.frame);
      pv.title->setAutoFillBackground(true);
      pv.title->setIndent(4);
      set_colours(pv.title, kWhite, 0x000080, QPalette::Window);
      QFont bold = pv.title->font();
      bold.setBold(true);
      pv.title->setFont(bold);
      int close_box = 0;
      get_panel_attribute(h, PanelAttr::CloseBox, close_box);
      if (close_box) {
        // As a window's close box: the program decides what it does.
        pv.close = new QToolButton(pv.frame);
        pv.close->setIcon(pv.close->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        pv.close->setToolTip("Close");
        pv.close->setAccessibleName("Close");
        pv.close->setAutoRaise(true);
        pv.close->setFocusPolicy(Qt::NoFocus);
        QObject::connect(pv.close, &QToolButton::clicked, [this, h] {
          if (!syncing_) input::close_panel(h);
        });
      }
      pv.client = new QWidget(pv.frame);
    }
    pv.client->setProperty(kPanelProperty, h);
    int modal = 0;
    get_panel_attribute(h, PanelAttr::Modal, modal);
    pv.modal = modal != 0 && pv.window;
    panels_.emplace(h, std::move(pv));
    PanelView& ref = panels_.at(h);
    for (int c : panel_controls(h)) build_control(h, c, ref);
    sync_panel(h);
  }

  void destroy_panel(int h) {
    auto it = panels_.find(h);
    if (it == panels_.end()) return;
    // Children still known go with this widget tree.
    std::vector<int> doomed{h};
    for (bool grew = true; grew;) {
      grew = false;
      for (auto& [k, v] : panels_)
        if (std::find(doomed.begin(), doomed.end(), k) == doomed.end() &&
            std::find(doomed.begin(), doomed.end(), v.parent) != doomed.end()) {
          doomed.push_back(k);
          grew = true;
        }
    }
    QWidget* top = it->second.window ? it->second.window : it->second.frame;
    for (int k : doomed) panels_.erase(k);
    delete top;
  }

  void build_control(int h, int id, PanelView& pv) {
    int kind_value = 0;
    get_attribute(h, id, CtrlAttr::Kind, kind_value);
    ControlView cv;
    cv.kind = static_cast<ControlKind>(kind_value);
    QWidget* parent = pv.client;
    QWidget* body = nullptr;
    switch (cv.kind) {
      case ControlKind::Numeric: {
        auto* e = new QLineEdit(parent);
        e->setProperty(kNativeKeysProperty, true);
        QObject::connect(e, &QLineEdit::editingFinished, [this, h, id, e] {
          if (!syncing_) take_entry(h, id, e);
        });
        body = e;
        break;
      }
      case ControlKind::String:
        body = new QLineEdit(parent);
        body->setProperty(kEditsProperty, true);
        break;
      case ControlKind::TextMessage: body = new QLabel(parent); break;
      case ControlKind::Hyperlink: {
        auto* l = new QLabel(parent);
        l->setOpenExternalLinks(true);
        body = l;
        break;
      }
      case ControlKind::TextBox: {
        // A box whose lines scroll sideways is a live box, fed many lines a second.
        if (!wraps_lines(h, id)) {
          body = new LiveTextBox(parent);
        } else {
          auto* t = new QPlainTextEdit(parent);
          t->setReadOnly(true);
          t->setUndoRedoEnabled(false);  // the program's own edits: nothing to undo
          body = t;
        }
        body->setProperty(kNativeKeysProperty, true);
        break;
      }
      case ControlKind::CommandButton:
      case ControlKind::ToggleButton: {
        auto* b = new QPushButton(parent);
        b->setCheckable(cv.kind == ControlKind::ToggleButton);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [this, h, id] {
          if (!syncing_) input::press(h, id);
          dirty_controls_.emplace(h, id);  // the model owns the toggle state
        });
        body = b;
        break;
      }
      case ControlKind::CheckBox: {
        auto* b = new QCheckBox(parent);
        QObject::connect(b, &QCheckBox::clicked, [this, h, id] {
          if (!syncing_) input::press(h, id);
          dirty_controls_.emplace(h, id);
        });
        body = b;
        break;
      }
      case ControlKind::Led: body = new LedWidget(h, id, parent); break;
      case ControlKind::Ring: {
        auto* r = new RingBox(parent);
        QObject::connect(r, &QComboBox::activated, [this, h, id](int index) {
          if (!syncing_) input::choose_ring_index(h, id, index);
          dirty_controls_.emplace(h, id);
        });
        body = r;
        break;
      }
      case ControlKind::Table: {
        auto* t = new QTableWidget(parent);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        QObject::connect(t, &QTableWidget::cellClicked, [this, h, id](int row, int column) {
          if (!syncing_) input::click_cell(h, id, Cell{column + 1, row + 1});
        });
        // A column the operator drags wider or narrower shows or hides its cells' tooltips.
        QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, t, [t](int column, int, int) {
          for (int r = 0; r < t->rowCount(); ++r)
            if (QTableWidgetItem* item = t->item(r, column))
              tip_cell(t, item, column);
            else if (auto* ring = dynamic_cast<RingBox*>(t->cellWidget(r, column)))
              tip_ring(ring, t->columnWidth(column));
        });
        body = t;
        break;
      }
      case ControlKind::Graph: body = new GraphWidget(h, id, parent); break;
      case ControlKind::Decoration: {
        // Drawn round controls, never over them: beneath its panel's controls, and clicks
        // go through it to what lies under.
        auto* f = new QFrame(parent);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        f->lower();
        body = f;
        break;
      }
      case ControlKind::Picture: {
        auto* l = new QLabel(parent);
        std::string file;
        get_picture_file(h, id, file);
        if (!file.empty()) l->setPixmap(QPixmap(from_1252(file)));
        l->setScaledContents(true);
        body = l;
        break;
      }
      case ControlKind::ProgressBar: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        body = p;
        break;
      }
      default: body = new QWidget(parent); break;  // canvas until it becomes a tab control
    }
    body->setProperty(kControlProperty, id);
    cv.body = body;
    const bool captioned = cv.kind == ControlKind::Numeric || cv.kind == ControlKind::String ||
                           cv.kind == ControlKind::Ring || cv.kind == ControlKind::TextBox ||
                           cv.kind == ControlKind::Table;
    if (captioned) cv.caption = new QLabel(parent);
    auto& slot = pv.controls[id];
    slot = std::move(cv);
    sync_control(h, id, slot);
  }

  void sync_panel(int h) {
    auto it = panels_.find(h);
    if (it == panels_.end()) return;
    PanelView& pv = it->second;
    int top = 0, left = 0, height = 0, width = 0, visible = 0, dimmed = 0, back = 0;
    get_panel_attribute(h, PanelAttr::Top, top);
    get_panel_attribute(h, PanelAttr::Left, left);
    get_panel_attribute(h, PanelAttr::Height, height);
    get_panel_attribute(h, PanelAttr::Width, width);
    get_panel_attribute(h, PanelAttr::Visible, visible);
    // A page of a dimmed tab or panel is drawn dimmed whole, as the model refuses it input.
    get_panel_attribute(h, PanelAttr::ShownDimmed, dimmed);
    get_panel_attribute(h, PanelAttr::BackColor, back);
    std::string title;
    get_panel_attribute(h, PanelAttr::Title, title);
    set_colours(pv.client, kBlack, back, QPalette::Window);
    // Qt would disable the child panels along with the client widget, so a dimmed panel
    // disables its own controls one by one instead.
    if (pv.close) pv.close->setEnabled(dimmed == 0);
    if (pv.dimmed != (dimmed != 0)) {
      pv.dimmed = dimmed != 0;
      for (auto& [id, cv] : pv.controls) enable_control(h, id, cv);
    }
    if (pv.window) {
      const int bar = pv.menu ? pv.menu->sizeHint().height() : 0;
      // A window without a menu bar is a dialog (a popup, a question, a message): its own
      // raised border sets it off from the window behind it even where no window manager
      // frames it.
      auto* window = static_cast<PanelWindow*>(pv.window);
      window->set_border(pv.menu ? 0 : kDialogBorder);
      const int b = window->border();
      if (pv.menu) pv.menu->setGeometry(0, 0, width, bar);
      pv.client->setGeometry(b, bar + b, width, height);
      pv.window->setFixedSize(width + 2 * b, height + bar + 2 * b);
      pv.window->move(left, top);
      pv.window->setWindowTitle(from_1252(title.empty() ? owner_title(h) : title));
      if (pv.menu) pv.menu->setEnabled(!dimmed);
      if (visible && !pv.window->isVisible()) {
        own_window(h, pv);
        if (pv.modal) tell_modal(pv.window);
        pv.shown = ++show_count_;
        shown_.emplace_back(pv.window);
      }
      pv.window->setVisible(visible != 0);
    } else {
      place_child(h, pv, top, left, height, width, visible != 0, title);
    }
    // The keyboard focus follows the model's active control on the active panel, and on a
    // panel whose widgets hold the keyboard focus now.
    const int active = get_active_ctrl(h);
    int focus_panel = 0, focus_control = 0;
    if (QWidget* f = QApplication::focusWidget()) owner(f, focus_panel, focus_control);
    if (visible && active > 0 && (get_active_panel() == h || focus_panel == h)) {
      if (ControlView* cv = find(h, active)) cv->body->setFocus();
    } else if (visible && active <= 0 && get_active_panel() == h && focus_panel != h) {
      // With no active control the panel itself takes the keys (Escape on a confirmation).
      pv.client->setFocus();
    }
  }

  // A window the view puts above the main window (a dialog, a popup, the error panel, a
  // viewer) is owned by it, so the window manager keeps it in front of the main window,
  // which a click would otherwise raise over it; a modal popup is owned by the window it
  // blocks. Only a dialog's owner reaches the window manager, so such a window is one. The
  // owner is chosen as the window goes up: the main window may have been built after it.
  void own_window(int h, PanelView& pv) {
    // Its menu bar makes a main window; the bar's widget may not be built yet.
    const std::vector<int> bars = all_menu_bars();
    const bool is_main = std::any_of(bars.begin(), bars.end(), [h](int b) { return get_menu_bar_panel(b) == h; });
    QWidget* owner = nullptr;
    if (!is_main) {
      owner = main_window();
      // The window in front is the one last given the keyboard (the window system may not
      // have activated it yet).
      QWidget* front = keyboard_window_;
      if ((is_popup(h) || modal_panel() == h) && front && front != pv.window && shown_panel_window(front) &&
          !owned_by(front, pv.window))
        owner = front;
    }
    const Qt::WindowType type = is_main ? Qt::Window : Qt::Dialog;
    if (pv.window->windowType() != type) pv.window->setWindowFlags(type);
    pv.window->winId();  // the native window, which carries the owner
    pv.window->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
  }

  // A window without a title of its own (the initializing popup) reads as the main window it
  // belongs to, as a child without one does, never as an empty title bar.
  std::string owner_title(int h) const {
    std::string title;
    const QWidget* main = main_window();
    for (const auto& [k, v] : panels_)
      if (k != h && v.window && v.window == main) get_panel_attribute(k, PanelAttr::Title, title);
    return title;
  }

  // The main window: a shown window with a menu bar.
  QWidget* main_window() const {
    for (int b : all_menu_bars())
      if (auto it = panels_.find(get_menu_bar_panel(b)); it != panels_.end() && it->second.window &&
                                                          it->second.window->isVisible())
        return it->second.window;
    return nullptr;
  }
  bool shown_panel_window(const QWidget* w) const {
    for (const auto& [k, v] : panels_)
      if (v.window == w) return w->isVisible();
    return false;
  }
  // Whether `w` stands above `owner` (directly or through other windows).
  static bool owned_by(const QWidget* w, const QWidget* owner) {
    for (const QWindow* cur = w->windowHandle(); cur; cur = cur->transientParent())
      if (cur == owner->windowHandle()) return true;
    return false;
  }

  // The client area stays where the panel's definition puts it; a dialog-like child gets a
  // raised frame and a title strip around it, a tab page stays bare.
  void place_child(int h, PanelView& pv, int top, int left, int height, int width, bool visible,
                   const std::string& title) {
    const bool page = tab_of_page(h) != 0;
    // Qt repaints the whole frame on every style set, even an unchanged one.
    const int style = page ? QFrame::NoFrame : QFrame::WinPanel | QFrame::Raised;
    if (pv.frame->frameStyle() != style) pv.frame->setFrameStyle(style);
    if (page) {
      pv.title->hide();
      if (pv.close) pv.close->hide();
      pv.frame->setGeometry(left, top, width, height);
      pv.client->setGeometry(0, 0, width, height);
    } else {
      const int b = pv.frame->frameWidth();
      pv.title->setText(from_1252(strip_title(h, title)));
      pv.title->setGeometry(b, b, width, kTitleStripHeight);
      pv.title->show();
      if (pv.close) {
        pv.close->setGeometry(b + width - kTitleStripHeight, b, kTitleStripHeight, kTitleStripHeight);
        pv.close->raise();
        pv.close->show();
      }
      pv.client->setGeometry(b, b + kTitleStripHeight, width, height);
      pv.frame->setGeometry(left - b, top - b - kTitleStripHeight, width + 2 * b, height + 2 * b + kTitleStripHeight);
    }
    pv.client->show();
    pv.frame->setVisible(visible);
    // Shown or made active, a dialog-like child goes in front of its siblings.
    bool restack = page != pv.page;
    if (!page && visible && (!pv.visible || (get_active_panel() == h && pv.raised != raise_count_))) {
      pv.raised = ++raise_count_;
      restack = true;
    }
    pv.page = page;
    pv.visible = visible;
    if (restack) restack_children(pv.parent);
  }

  // A child without a title of its own (a confirmation, an about box) shows the title of the
  // nearest panel above it that has one, never an empty strip.
  static std::string strip_title(int h, std::string title) {
    for (int p = h; title.empty() && p != 0;) {
      if (get_panel_attribute(p, PanelAttr::Parent, p) != kOk || p == 0) break;
      get_panel_attribute(p, PanelAttr::Title, title);
    }
    return title;
  }

  // Tab pages over the parent's controls, dialog-like children over the pages, the one
  // shown last on top.
  void restack_children(int parent) {
    std::vector<std::pair<std::uint64_t, QWidget*>> order;
    for (auto& [k, v] : panels_)
      if (v.parent == parent && v.frame) order.emplace_back(v.page ? 0 : v.raised + 1, v.frame);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, w] : order) w->raise();
  }

  static bool wraps_lines(int h, int id) {
    int wrap = 1;
    get_attribute(h, id, CtrlAttr::WrapLines, wrap);
    return wrap != 0;
  }

  // A wrapping box's document, edited as a LiveTextBox is edited. The document holds no CRs,
  // so the bytes it shows are kept beside it to count a drop in its characters.
  struct DocumentBox {
    QPlainTextEdit* edit;
    std::string& bytes;
    std::size_t size() const { return bytes.size(); }
    void set_text(std::string_view text) {
      bytes = text;
      edit->setPlainText(box_text(bytes));
      edit->verticalScrollBar()->setValue(0);
      edit->horizontalScrollBar()->setValue(0);
    }
    void drop_front(std::size_t n) {
      const auto gone = std::string_view(bytes).substr(0, n);
      const int chars = static_cast<int>(n - std::count(gone.begin(), gone.end(), '\r'));
      // The bar counts laid-out lines: the lines in view stay in view while they are held.
      QScrollBar* bar = edit->verticalScrollBar();
      const int top = bar->value();
      int lines = 0;
      for (QTextBlock b = edit->document()->begin(); b.isValid() && b.position() + b.length() <= chars; b = b.next())
        lines += std::max(1, b.lineCount());
      QTextCursor cursor(edit->document());
      cursor.setPosition(chars, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      bytes.erase(0, n);
      bar->setValue(std::max(0, top - lines));
    }
    void append(std::string_view tail) {
      // Qt scrolls a document to its end when text goes in there while its end is in view.
      QScrollBar* bar = edit->verticalScrollBar();
      const int top = bar->value();
      QTextCursor cursor(edit->document());
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(box_text(tail));
      bytes += tail;
      bar->setValue(top);
    }
    void scroll_to_end() { edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum()); }
  };

  void sync_text_box(int h, int id, ControlView& cv) {
    if (auto* live = dynamic_cast<LiveTextBox*>(cv.body)) return follow_text_box(h, id, cv, *live);
    DocumentBox document{static_cast<QPlainTextEdit*>(cv.body), cv.shown_text};
    follow_text_box(h, id, cv, document);
  }

  // The boxes grow at the end and lose their oldest lines: the widget follows with the same
  // two edits, never filled anew. A box given a new text shows its first line (a report, a
  // log); text appended brings the newest line into view only where the box's AutoScroll is
  // on, and else the box stays where the operator scrolled it.
  template <class Box>
  void follow_text_box(int h, int id, ControlView& cv, Box& box) {
    TextBoxMarks marks;
    if (get_text_box_marks(h, id, marks) != kOk) return;
    const std::size_t shown = box.size();
    const std::uint64_t dropped = marks.dropped - cv.shown_marks.dropped;
    const bool follows = cv.box_shown && marks.replaced == cv.shown_marks.replaced &&
                         marks.dropped >= cv.shown_marks.dropped && dropped <= shown && marks.size >= shown - dropped;
    bool grew = false;
    if (!follows) {
      std::string text;
      get_value(h, id, text);
      box.set_text(text);
    } else {
      if (dropped > 0) box.drop_front(dropped);
      if (marks.size > box.size()) {
        std::string tail;
        get_text_box_tail(h, id, box.size(), tail);
        box.append(tail);
        grew = true;
      }
    }
    cv.shown_marks = marks;
    cv.box_shown = true;
    int auto_scroll = 1;
    get_attribute(h, id, CtrlAttr::AutoScroll, auto_scroll);
    if (grew && auto_scroll) box.scroll_to_end();
  }

  void sync_control(int h, int id, ControlView& cv) {
    int top = 0, left = 0, height = 0, width = 0, visible = 1, text = 0, back = kTransparent, size = 0,
        bold = 0;
    get_attribute(h, id, CtrlAttr::Top, top);
    get_attribute(h, id, CtrlAttr::Left, left);
    get_attribute(h, id, CtrlAttr::Height, height);
    get_attribute(h, id, CtrlAttr::Width, width);
    get_attribute(h, id, CtrlAttr::Visible, visible);
    get_attribute(h, id, CtrlAttr::TextColor, text);
    get_attribute(h, id, CtrlAttr::BackColor, back);
    get_attribute(h, id, CtrlAttr::TextPointSize, size);
    get_attribute(h, id, CtrlAttr::TextBold, bold);
    std::string label, font;
    get_attribute(h, id, CtrlAttr::LabelText, label);
    get_attribute(h, id, CtrlAttr::TextFont, font);
    int kind_value = 0;
    get_attribute(h, id, CtrlAttr::Kind, kind_value);
    const bool box_changed =
        cv.kind == ControlKind::TextBox && wraps_lines(h, id) == (dynamic_cast<LiveTextBox*>(cv.body) != nullptr);
    if (box_changed ||
        (static_cast<ControlKind>(kind_value) != cv.kind && static_cast<ControlKind>(kind_value) != ControlKind::TabControl)) {
      // Kind changed (a text message became a hyperlink, a text box stopped wrapping its
      // lines): build it anew.
      auto it = panels_.find(h);
      delete cv.body;
      delete cv.caption;
      it->second.controls.erase(id);
      build_control(h, id, it->second);
      return;
    }
    QWidget* b = cv.body;
    b->setGeometry(left, top, width, height);
    b->setVisible(visible != 0);
    enable_control(h, id, cv);
    b->setFont(font_for(font, size, bold != 0, QApplication::font()));
    const bool button = cv.kind == ControlKind::CommandButton || cv.kind == ControlKind::ToggleButton;
    set_colours(b, text, back, button ? QPalette::Button : cv.kind == ControlKind::TextBox ? QPalette::Base : QPalette::Window);
    if (cv.caption) {
      const QString c = from_1252(label);
      cv.caption->setText(c);
      const int w = std::max(width, cv.caption->fontMetrics().horizontalAdvance(c) + 4);
      cv.caption->setGeometry(left, top - kCaptionHeight, w, kCaptionHeight);
      cv.caption->setVisible(visible != 0 && !label.empty());
    }
    std::string value;
    switch (cv.kind) {
      case ControlKind::Numeric:
      case ControlKind::String: {
        auto* e = static_cast<QLineEdit*>(b);
        get_display_text(h, id, value);
        if (e->text() != from_1252(value)) {
          e->setText(from_1252(value));
          // A text field's caret goes where the operator's key left it, else to the end.
          const auto typed = carets_.extract({h, id});
          const bool as_typed = !typed.empty() && typed.mapped().first == e->text();
          if (cv.kind == ControlKind::String)
            e->setCursorPosition(as_typed ? typed.mapped().second : static_cast<int>(e->text().size()));
        }
        tip_if_cut(e, e->text(), e->fontMetrics().horizontalAdvance(e->text()) + kEditTextMargins, width);
        int length = 0;
        get_attribute(h, id, CtrlAttr::MaxLength, length);
        // Set only when it changes: Qt puts the caret at the end whenever it is set.
        if (cv.kind == ControlKind::String && length > 0 && e->maxLength() != length) e->setMaxLength(length);
        int indicator = 0;
        get_attribute(h, id, CtrlAttr::Indicator, indicator);
        e->setReadOnly(indicator != 0);
        break;
      }
      case ControlKind::TextMessage: {
        auto* l = static_cast<QLabel*>(b);
        // A line end at the very end would show as an empty last line: the label centres
        // the lines it has, so the first one would be pushed out of a box sized without it.
        QString text = from_1252(label);
        while (text.endsWith('\n')) text.chop(1);
        l->setText(text);
        // A message given room for several lines breaks into them instead of being cut (a
        // word longer than a line at the character that does not fit), and one that does not
        // fit even so is drawn smaller (the page images carry no tooltip).
        l->setWordWrap(height >= 2 * l->fontMetrics().lineSpacing());
        if (l->wordWrap()) {
          QFont f = l->font();
          l->setText(breakable_words(text, l->fontMetrics(), width));
          while (!wrapped_text_fits(l, width, height) && f.pointSizeF() > kSmallestWrappedPoints) {
            f.setPointSizeF(std::max(kSmallestWrappedPoints, f.pointSizeF() - 0.5));
            l->setFont(f);
            l->setText(breakable_words(text, l->fontMetrics(), width));
          }
        }
        tip_if_cut(l, text,
                   l->wordWrap() ? (wrapped_text_fits(l, width, height) ? 0 : width + 1)
                                 : l->fontMetrics().horizontalAdvance(l->text()),
                   width);
        break;
      }
      case ControlKind::Hyperlink: {
        std::string url;
        get_attribute(h, id, CtrlAttr::HyperlinkUrl, url);
        static_cast<QLabel*>(b)->setText("<a href=\"" + from_1252(url).toHtmlEscaped() + "\">" +
                                         from_1252(label).toHtmlEscaped() + "</a>");
        break;
      }
      case ControlKind::TextBox: sync_text_box(h, id, cv); break;
      case ControlKind::CommandButton:
      case ControlKind::ToggleButton: {
        auto* p = static_cast<QPushButton*>(b);
        p->setText(from_1252(label));
        if (cv.kind == ControlKind::ToggleButton) {
          int on = 0;
          get_value(h, id, on);
          p->setChecked(on != 0);
        }
        break;
      }
      case ControlKind::CheckBox: {
        auto* c = static_cast<QCheckBox*>(b);
        int on = 0;
        get_value(h, id, on);
        c->setText(from_1252(label));
        c->setChecked(on != 0);
        break;
      }
      case ControlKind::Ring: {
        auto* r = static_cast<RingBox*>(b);
        std::vector<ListItem> items;
        get_list_items(h, id, items);
        int index = -1;
        get_ctrl_index(h, id, index);
        r->clear();
        for (const auto& i : items) r->addItem(from_1252(i.label));
        r->setCurrentIndex(index);
        tip_ring(r, width);
        break;
      }
      case ControlKind::Table: sync_table(h, id, cv); break;
      case ControlKind::ProgressBar: {
        double v = 0;
        get_value(h, id, v);
        static_cast<QProgressBar*>(b)->setValue(static_cast<int>(v));
        break;
      }
      default: b->update(); break;
    }
  }

  // A control takes input unless it or its own panel is dimmed (the panel itself, or a tab
  // page of a dimmed tab or panel).
  void enable_control(int h, int id, ControlView& cv) {
    int dimmed = 0;
    get_attribute(h, id, CtrlAttr::Dimmed, dimmed);
    auto it = panels_.find(h);
    const bool on = dimmed == 0 && !(it != panels_.end() && it->second.dimmed);
    cv.body->setEnabled(on);
    if (cv.caption) cv.caption->setEnabled(on);
    // The program's own colours hold in every palette group, so a disabled widget would look
    // like an enabled one: fade it instead, caption and all. A text box's viewport paints on
    // its own when it scrolls or its text changes, past an effect on the box (the screen then
    // shows the new lines over a faded copy of the old ones), so the box fades its viewport
    // and scroll bars. A table is veiled (Veil).
    std::vector<QWidget*> parts{cv.body};
    if (cv.kind == ControlKind::TextBox) {
      auto* t = static_cast<QAbstractScrollArea*>(cv.body);
      parts = {t->viewport(), t->verticalScrollBar(), t->horizontalScrollBar()};
    } else if (cv.kind == ControlKind::Table) {
      parts = {};
      veil_table(h, cv, !on);
    }
    parts.push_back(cv.caption);
    for (QWidget* w : parts) {
      if (!w || on == (w->graphicsEffect() == nullptr)) continue;
      if (on) {
        w->setGraphicsEffect(nullptr);
      } else {
        auto* fade = new QGraphicsOpacityEffect(w);
        fade->setOpacity(kDimmedOpacity);
        w->setGraphicsEffect(fade);
      }
    }
  }

  void veil_table(int h, ControlView& cv, bool dimmed) {
    if (!dimmed) {
      if (cv.veil) cv.veil->hide();
      return;
    }
    if (!cv.veil) cv.veil = new Veil(cv.body);
    int back = kPanelGray;
    get_panel_attribute(h, PanelAttr::BackColor, back);
    cv.veil->set_colour(rgb(back));
    cv.veil->setGeometry(cv.body->rect());
    cv.veil->raise();
    cv.veil->show();
  }

  // A table the operator cannot edit (results, verdicts) shows no current cell: nothing in it
  // is to be chosen.
  static void show_current_cell(int h, int id, QTableWidget* t) {
    int rows = 0, columns = 0;
    get_num_table_rows(h, id, rows);
    get_num_table_columns(h, id, columns);
    bool editable = false;
    CellState s;
    for (int r = 1; r <= rows && !editable; ++r)
      for (int c = 1; c <= columns && !editable; ++c)
        editable = get_cell_state(h, id, Cell{c, r}, s) == kOk && s.mode == CellMode::Hot;
    t->setSelectionMode(editable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    t->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    if (!editable) t->clearSelection();
  }

  void sync_cell(int h, int id, ControlView& cv, Cell cell) {
    auto* t = static_cast<QTableWidget*>(cv.body);
    CellState s;
    if (get_cell_state(h, id, cell, s) != kOk) return;
    const int r = cell.row - 1, c = cell.column - 1;
    if (s.kind == CellKind::Ring && s.mode == CellMode::Hot) {
      auto* combo = dynamic_cast<RingBox*>(t->cellWidget(r, c));
      if (!combo) {
        combo = new RingBox();
        QObject::connect(combo, &QComboBox::activated, [this, h, id, cell, combo](int) {
          if (!syncing_) input::enter_cell(h, id, cell, to_1252(combo->currentText()));
          dirty_cells_.emplace(h, id, (cell.row << 16) | cell.column);
        });
        t->setCellWidget(r, c, combo);
      }
      combo->clear();
      for (const auto& i : s.items) combo->addItem(from_1252(i));
      combo->setCurrentIndex(s.ring_index);
      set_colours(combo, s.text_color, s.back_color, QPalette::Button);
      tip_ring(combo, t->columnWidth(c));
      // Assistive technology reads a cell from the table, not from the drop-down drawn over
      // it: the cell names the item shown, with no text of its own drawn under the drop-down.
      cell_item(t, r, c)->setData(Qt::AccessibleTextRole, combo->currentText());
      return;
    }
    if (t->cellWidget(r, c)) t->removeCellWidget(r, c);
    QTableWidgetItem* item = cell_item(t, r, c);
    item->setData(Qt::AccessibleTextRole, QVariant());  // read as the text it shows
    const std::string shown = s.kind == CellKind::Ring ? (s.ring_index >= 0 ? s.items[s.ring_index] : "") : s.text;
    item->setText(from_1252(shown));
    tip_cell(t, item, c);
    item->setForeground(rgb(s.text_color));
    item->setBackground(rgb(s.back_color));
  }

  static QTableWidgetItem* cell_item(QTableWidget* t, int row, int column) {
    QTableWidgetItem* item = t->item(row, column);
    if (!item) {
      item = new QTableWidgetItem();
      t->setItem(row, column, item);
    }
    return item;
  }

  void sync_table(int h, int id, ControlView& cv) {
    auto* t = static_cast<QTableWidget*>(cv.body);
    int rows = 0, columns = 0, row_height = 18, heading_height = 18;
    bool headings = true;
    get_num_table_rows(h, id, rows);
    get_num_table_columns(h, id, columns);
    get_table_looks(h, id, headings, row_height, heading_height);
    t->setRowCount(rows);
    t->setColumnCount(columns);
    QStringList labels;
    for (int c = 1; c <= columns; ++c) {
      std::string heading;
      int width = 80;
      get_column_state(h, id, c, heading, width);
      labels << from_1252(heading);
      t->setColumnWidth(c - 1, width);
    }
    // A table whose definition fits its cells in its bounds shows no scroll bar; a column the
    // operator drags wider brings one, so the columns pushed out of sight can be reached.
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setHorizontalHeaderLabels(labels);
    t->horizontalHeader()->setVisible(headings);
    // Column labels as high as the definition says, so a table's height in its panel file is
    // exact; labels given more than a line break into lines.
    t->horizontalHeader()->setFixedHeight(heading_height);
    const bool wrap_headings = heading_height >= 2 * t->horizontalHeader()->fontMetrics().lineSpacing();
    t->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) |
                                               Qt::Alignment(wrap_headings ? int(Qt::TextWordWrap) : 0));
    for (int r = 0; r < rows; ++r) t->setRowHeight(r, row_height);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c) sync_cell(h, id, cv, Cell{c, r});
    show_current_cell(h, id, t);
    Cell active;
    if (get_active_cell(h, id, active) == kOk) t->setCurrentCell(active.row - 1, active.column - 1);
  }

  void sync_menu_bar(int bar) {
    const int panel = get_menu_bar_panel(bar);
    // Drop the widget of a bar that is gone or moved.
    for (auto& [h, pv] : panels_)
      if (pv.menu_handle == bar && h != panel) {
        delete pv.menu;
        pv.menu = nullptr;
        pv.menu_handle = 0;
        dirty_panels_.insert(h);
      }
    auto it = panels_.find(panel);
    if (panel <= 0 || it == panels_.end() || !it->second.window) return;
    PanelView& pv = it->second;
    if (pv.menu && pv.menu_handle != bar) {
      delete pv.menu;
      pv.menu = nullptr;
    }
    if (!pv.menu) {
      pv.menu = new QMenuBar(pv.window);
      // A child made after its window was shown stays hidden until shown itself.
      pv.menu->show();
    }
    pv.menu_handle = bar;
    // The bar owns the menus it made; clear() alone would keep every old one alive.
    for (QAction* a : pv.menu->actions()) delete a->menu();
    pv.menu->clear();
    std::vector<MenuItemState> items;
    get_menu_items(bar, items);
    std::vector<QMenu*> stack;  // menu open at each level
    for (const auto& mi : items) {
      stack.resize(static_cast<std::size_t>(mi.level));
      const QString text = from_1252(mi.label);
      if (mi.has_submenu || mi.level == 0) {
        QMenu* m = mi.level == 0 ? pv.menu->addMenu(text) : stack.back()->addMenu(text);
        m->setEnabled(!mi.dimmed);
        m->menuAction()->setVisible(mi.visible);
        stack.push_back(m);
        continue;
      }
      if (stack.empty()) continue;
      QAction* a = stack.back()->addAction(text);
      // Only a checked item shows a mark; the model decides, the bar is rebuilt on change.
      a->setCheckable(mi.checked);
      a->setChecked(mi.checked);
      a->setEnabled(!mi.dimmed);
      a->setVisible(mi.visible);
      const int item = mi.id;
      QObject::connect(a, &QAction::triggered, [this, bar, item] {
        input::choose_menu_item(bar, item);
        dirty_bars_.insert(bar);  // check marks are the model's
      });
    }
    dirty_panels_.insert(panel);
    sync_panel(panel);
  }

  void sync_tab(int tab) {
    int host = 0, control = 0;
    if (tab_host(tab, host, control) != kOk) return;
    ControlView* cv = find(host, control);
    if (!cv) return;
    if (cv->tab != tab) {
      QWidget* parent = cv->body->parentWidget();
      delete cv->body;
      auto* strip = new TabStrip(tab, parent);
      strip->setProperty(kControlProperty, control);
      cv->body = strip;
      cv->tab = tab;
      cv->kind = ControlKind::TabControl;
      enable_control(host, control, *cv);
    }
    int top = 0, left = 0, height = 0, width = 0;
    tab_get_bounds(tab, top, left, height, width);
    cv->body->setGeometry(left, top, width, height);
    cv->body->show();
    cv->body->lower();
    cv->body->update();
  }

  std::map<int, PanelView> panels_;
  std::vector<std::pair<bool, int>> structure_;
  std::set<int> dirty_panels_;
  std::set<std::pair<int, int>> dirty_controls_;
  std::set<std::tuple<int, int, int>> dirty_cells_;
  std::set<std::pair<int, int>> dirty_tables_;
  std::set<std::pair<int, int>> dirty_graphs_;
  std::set<int> dirty_bars_;
  std::set<int> dirty_tabs_;
  std::vector<int> raises_;
  std::uint64_t raise_count_ = 0;
  std::uint64_t show_count_ = 0;
  int shown_waits_timed_out_ = 0;
  QPointer<QWidget> keyboard_window_;  // the window last given the keyboard
  std::vector<QPointer<QWidget>> shown_;  // windows shown since the last turn (await_shown)
  // Text fields: the text a typed key asked for, and the caret after it.
  std::map<std::pair<int, int>, std::pair<QString, int>> carets_;
  bool dirty_cursor_ = false;
  bool busy_cursor_ = false;
  bool syncing_ = false;
  bool flushing_ = false;
  QTimer wake_;
  QElapsedTimer clock_;
  QTimer boxes_due_;
  std::set<std::pair<int, int>> waiting_boxes_;
  qint64 boxes_rest_until_ = 0;  // on clock_
};

View* the_view = nullptr;

}  // namespace

bool install_view(int& argc, char** argv) {
  if (the_view) return true;
  if (!QApplication::instance()) {
    // Qt ends the process when it finds no display; say no instead.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!(platform && *platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    new QApplication(argc, argv);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    set_screen_size(g.width(), g.height());
  }
  the_view = new View();
  set_driver(the_view);
  return true;
}

void uninstall_view() {
  if (!the_view) return;
  if (&driver() == the_view) set_driver(nullptr);
  delete the_view;
  the_view = nullptr;
}

Driver* view_driver() { return the_view; }

int shown_waits_timed_out() { return the_view ? the_view->shown_waits_timed_out() : 0; }

}  // namespace varnel::ui::qt
