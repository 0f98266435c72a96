// The event loop: operator input queued by the view or the scripted operator, delivered
// to the callbacks when the program processes events.
#include <algorithm>
#include <cstdlib>

#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/ui/model.h"

namespace varnel::ui {

using namespace detail;

// ---- Drivers ----------------------------------------------------------------------------

void Driver::changed(Change, int, int, int) {}
// Each base Driver hook is a no-op or a neutral answer: nothing to pump or report, no beep,
// dialogs answered as cancelled or empty. driver() falls back to one of these when no driver is
// set.
void Driver::pump() {}
void Driver::idle(double seconds) {
  // Only a positive wait sleeps. Zero or negative returns at once, which process_events relies on
  // for Idle::Return.
  if (seconds > 0.0) sys::delay_seconds(seconds);
}
int Driver::select_file(const FileSelect&, std::string& path) {
  // With no view to ask, the path is cleared before reporting cancellation, so a caller never
  // keeps a stale path.
  path.clear();
  return kFileSelectCancelled;
}
PrintDialogAnswer Driver::print_dialog(const PrinterList&) { return {}; }
// Without a view there is nothing to capture, so the answer is kErrNoView and the bitmap is
// untouched.
int Driver::panel_bitmap(int, Bitmap&, int) { return kErrNoView; }
void Driver::beep() {}

// Setting null brings back the no-op driver, because driver() falls back whenever the stored
// pointer is null.
void set_driver(Driver* d) { model().driver = d; }

Driver& driver() {
  // A function-local static gives one fallback instance, built on first use and living to program
  // exit, so the returned reference stays valid.
  static Driver none;
  Driver* d = model().driver;
  return d ? *d : none;
}

// ---- Callbacks --------------------------------------------------------------------------

template <typename Map>
static auto lookup(const Map& map, const std::string& name) -> typename Map::mapped_type {
  // An empty name means no callback was named, so the map is not searched. The result is the map's
  // callback type, so a miss converts from nullptr.
  if (name.empty()) return nullptr;
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

static void record_commit(int panel, int control) {
  auto& q = model().user_events;
  // Commits that reach no callback are queued as (panel, control) pairs for get_user_event. Only
  // the 64 newest are kept: a 65th drops the oldest, so a program that never reads them does not
  // grow the queue.
  q.emplace_back(panel, control);
  while (q.size() > 64) q.pop_front();
}

// A pointer installed at run time wins over a callback named in the panel file and looked up by
// name. The callback's return value is the result; nonzero from a key press means the key was
// used. With no callback, a commit is recorded for get_user_event and 0 is returned, as it is for
// a missing control.
static int call_control(int panel, int control, int event, int d1, int d2) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return 0;
  ControlCallback cb = c->callback ? c->callback : lookup(model().control_callbacks, c->callback_name);
  if (cb) return cb(panel, control, event, c->callback_data, d1, d2);
  if (event == kEventCommit) record_commit(panel, control);
  return 0;
}

static int call_panel(int panel, int event, int d1, int d2) {
  Panel* p = find_panel(panel);
  if (!p) return 0;
  // Panels follow the same precedence as controls: installed pointer first, then the named lookup;
  // 0 when the panel or callback is missing.
  PanelCallback cb = p->callback ? p->callback : lookup(model().panel_callbacks, p->callback_name);
  return cb ? cb(panel, event, p->callback_data, d1, d2) : 0;
}

// Lets other detail code send a panel event through the same callback choice, dropping the
// callback's result.
void detail::deliver_panel_event(int panel, int event, int d1, int d2) { call_panel(panel, event, d1, d2); }

// ---- Whether input can reach a target ---------------------------------------------------

std::string describe_panel(int panel) {
  // Builds the panel's name for refusal messages. For example, constant MAIN from file app.uir,
  // resource 3, title Setup gives MAIN (app.uir #3, "Setup"); an untitled panel drops the quoted
  // part.
  Panel* p = find_panel(panel);
  if (!p) return "panel " + std::to_string(panel) + " (gone)";
  // Popups and every other non-defined kind have no file or resource, so only the kind and title
  // are shown; any kind other than Popup is called a progress dialog.
  if (p->kind != PanelKind::Defined) return std::string(p->kind == PanelKind::Popup ? "popup" : "progress dialog") +
                                            " \"" + p->title + "\"";
  std::string s = p->constant + " (" + p->file + " #" + std::to_string(p->resource);
  if (!p->title.empty()) s += ", \"" + p->title + "\"";
  return s + ")";
}

static bool inside(int panel, int ancestor) {
  // The walk starts at the panel itself, so a panel counts as inside itself, and ends when
  // find_panel finds no parent.
  for (Panel* p = find_panel(panel); p; p = find_panel(p->parent))
    if (p->handle == ancestor) return true;
  return false;
}

// Returns why input to a panel, or to a control on it, would be refused, or an empty string when
// it would be accepted. Control 0 means the panel itself. Checks go from the panel to the control:
// existence, display, dimming, modal front, then the control. The wording matters: the click and
// zoom paths search the result for "display only".
std::string input::refusal(int panel, int control) {
  Model& m = model();
  Panel* p = find_panel(panel);
  if (!p) return "no panel " + std::to_string(panel);
  if (!effectively_visible(*p)) return describe_panel(panel) + " is not displayed";
  // Dimming reaches a panel's tab pages, never its other children: a dialog shown over a
  // dimmed window, as its child, still takes input.
  if (p->dimmed) return describe_panel(panel) + " is dimmed";
  // This also refuses panels whose tab page, or an enclosing page, is dimmed.
  if (shown_dimmed(*p)) return describe_panel(panel) + " is a page of a dimmed tab or panel";
  // While a modal panel is up, only it and the panels descended from it accept input; the top of
  // the stack is the one in front.
  if (!m.modal_stack.empty() && !inside(panel, m.modal_stack.back()))
    return describe_panel(m.modal_stack.back()) + " is in front of " + describe_panel(panel);
  // Panel-level input such as keys, activation and closing needs nothing beyond the panel checks.
  if (control == 0) return {};
  Control* c = p->find(control);
  if (!c) return "no control " + std::to_string(control) + " on " + describe_panel(panel);
  // A control without a constant is named by id, as in "control 7 is hidden".
  const std::string name = c->constant.empty() ? "control " + std::to_string(control) : c->constant;
  if (!c->visible) return name + " is hidden";
  if (c->dimmed) return name + " is dimmed";
  // Indicators are refused with a message containing "display only", which cell clicks and graph
  // zooms match to let themselves through. Rewording it changes those paths.
  if (c->indicator) return name + " is display only";
  return {};
}

// A menu choice is refused when the bar is unknown, its panel would refuse input, or the item or
// one of its ancestors in the flat item list is missing, dimmed or hidden.
static std::string menu_refusal(int menu_bar, int item) {
  auto& bars = model().menu_bars;
  auto it = bars.find(menu_bar);
  if (it == bars.end()) return "no menu bar " + std::to_string(menu_bar);
  const std::string r = input::refusal(it->second.panel, 0);
  if (!r.empty()) return r;
  const auto& items = it->second.items;
  auto pos = std::find_if(items.begin(), items.end(), [&](const MenuItem& mi) { return mi.id == item; });
  if (pos == items.end()) return "no menu item " + std::to_string(item);
  // An item that opens a submenu is not itself a choice.
  if (pos->has_submenu) return "menu item " + pos->constant + " opens a menu";
  // Scanning backwards from the item itself (pos + 1 makes the first --i land on pos), each item
  // at a lower level than the last one checked is an ancestor. For example, File (level 0), Recent
  // (1) and a.txt (2): starting at level 3, a.txt, Recent and File are checked in turn, while
  // siblings at equal levels are passed over.
  int level = pos->level + 1;
  for (auto i = pos + 1; i != items.begin();) {
    --i;
    if (i->level < level) {
      if (i->dimmed) return "menu item " + i->constant + " is dimmed";
      if (!i->visible) return "menu item " + i->constant + " is hidden";
      level = i->level;
    }
  }
  return {};
}

// A tab switch is refused when the tab control on its host panel would refuse input, or when the
// page's tab is dimmed or the page is not in this tab.
static std::string tab_refusal(int tab, int page) {
  int host = 0, ctrl = 0;
  if (tab_host(tab, host, ctrl) != kOk) return "no tab control " + std::to_string(tab);
  std::string r = input::refusal(host, ctrl);
  if (!r.empty()) return r;
  if (tab_page_dimmed(tab, page)) return "the tab of " + describe_panel(page) + " is dimmed or absent";
  return {};
}

// ---- Posting input ----------------------------------------------------------------------

static int post(Input in, const std::string& why) {
  // Any non-empty reason refuses: nothing is queued. Accepted input is only queued; deliver checks
  // again when the queue is processed, because panels and controls may change between posting and
  // delivery.
  if (!why.empty()) return kErrInputRefused;
  model().inputs.push_back(std::move(in));
  return kOk;
}

static Input make(Input::Kind kind, int panel, int control) {
  Input in;
  in.kind = kind;
  in.panel = panel;
  in.control = control;
  return in;
}

// Each poster builds an Input, fills the field its kind uses (number, real, text, cell or range)
// and queues it when the refusal is empty.
int input::press(int panel, int control) { return post(make(Input::Kind::Press, panel, control), refusal(panel, control)); }

int input::enter_value(int panel, int control, int value) {
  Input in = make(Input::Kind::EnterInt, panel, control);
  in.number = value;
  return post(std::move(in), refusal(panel, control));
}

int input::enter_value(int panel, int control, double value) {
  Input in = make(Input::Kind::EnterDouble, panel, control);
  in.real = value;
  return post(std::move(in), refusal(panel, control));
}

int input::enter_value(int panel, int control, std::string_view value) {
  Input in = make(Input::Kind::EnterText, panel, control);
  in.text = value;
  return post(std::move(in), refusal(panel, control));
}

int input::choose_ring_index(int panel, int control, int index) {
  Input in = make(Input::Kind::RingIndex, panel, control);
  in.number = index;
  return post(std::move(in), refusal(panel, control));
}

int input::click_cell(int panel, int control, Cell cell) {
  Input in = make(Input::Kind::ClickCell, panel, control);
  in.cell = cell;
  // A display-only table still reports clicks.
  std::string why = refusal(panel, control);
  // Only the display-only refusal is waived; a hidden, dimmed or covered table is still refused.
  if (why.find("display only") != std::string::npos) why.clear();
  return post(std::move(in), why);
}

int input::enter_cell(int panel, int control, Cell cell, std::string_view text) {
  Input in = make(Input::Kind::EnterCell, panel, control);
  in.cell = cell;
  in.text = text;
  return post(std::move(in), refusal(panel, control));
}

int input::key(int panel, int key_code) {
  // Keys are checked at panel level only; deliver_key decides later which control, if any,
  // receives them.
  Input in = make(Input::Kind::Key, panel, 0);
  in.number = key_code;
  return post(std::move(in), refusal(panel, 0));
}

int input::edit_key(int panel, int control, int key_code, std::string_view edited) {
  // edited holds the whole new text of a String control. deliver_key uses it in place of applying
  // the key, but only while that control is still the active one.
  Input in = make(Input::Kind::Key, panel, control);
  in.number = key_code;
  in.text = edited;
  in.edited = true;
  return post(std::move(in), refusal(panel, control));
}

int input::focus(int panel, int control) { return post(make(Input::Kind::Focus, panel, control), refusal(panel, control)); }
int input::activate_panel(int panel) { return post(make(Input::Kind::Activate, panel, 0), refusal(panel, 0)); }
int input::close_panel(int panel) { return post(make(Input::Kind::Close, panel, 0), refusal(panel, 0)); }

int input::choose_menu_item(int menu_bar, int item) {
  // A menu input keeps the bar handle in panel and the item id in control; discard_menu_bar erases
  // queued choices by matching panel.
  return post(make(Input::Kind::Menu, menu_bar, item), menu_refusal(menu_bar, item));
}

int input::select_tab(int tab, int page_panel) {
  // A tab input keeps the tab handle in panel and the page panel in control.
  return post(make(Input::Kind::Tab, tab, page_panel), tab_refusal(tab, page_panel));
}

int input::zoom_graph(int panel, int control, double x_min, double x_max, double y_min, double y_max, double ry_min,
                      double ry_max) {
  Input in = make(Input::Kind::Zoom, panel, control);
  // The ranges are stored as min and max pairs for x, y and the second y axis, read back in
  // deliver as range[2a] and range[2a+1].
  const double r[6] = {x_min, x_max, y_min, y_max, ry_min, ry_max};
  std::copy(r, r + 6, in.range);
  std::string why = refusal(panel, control);
  if (why.find("display only") != std::string::npos) why.clear();
  return post(std::move(in), why);
}

int input::unzoom_graph(int panel, int control) {
  // Unzooming, like zooming and cell clicks, is allowed on a display-only graph.
  std::string why = refusal(panel, control);
  if (why.find("display only") != std::string::npos) why.clear();
  return post(make(Input::Kind::Unzoom, panel, control), why);
}

// ---- Delivering input -------------------------------------------------------------------

static void value_changed_then_commit(int panel, int control) {
  // Views are told of the new value before either callback runs.
  notify(Change::Control, panel, control);
  call_control(panel, control, kEventValueChanged, 0, 0);
  call_control(panel, control, kEventCommit, 0, 0);
}

static void commit(int panel, int control) {
  Control* c = find_panel(panel)->find(control);
  // Pressing a two-state control flips its value: any nonzero becomes 0, and 0 becomes 1. This is
  // reported as a value change followed by a commit. Other controls only see a commit.
  if (c->kind == ControlKind::ToggleButton || c->kind == ControlKind::CheckBox || c->kind == ControlKind::Led) {
    c->number = c->number != 0.0 ? 0.0 : 1.0;
    value_changed_then_commit(panel, control);
  } else {
    call_control(panel, control, kEventCommit, 0, 0);
  }
}

static bool enter(Control& c, const Input& in) {
  const bool text = in.kind == Input::Kind::EnterText;
  // For EnterText no branch reads this number: Numeric replaces it with the parsed text, and the
  // toggle and ring branches test text first.
  const double number = in.kind == Input::Kind::EnterInt ? in.number : in.real;
  switch (c.kind) {
    case ControlKind::Numeric: {
      double v = number;
      if (text) {
        char* end = nullptr;
        const std::string s(in.text);
        // strtod reads a leading number and ignores the rest, so "12.5abc" gives 12.5. Text with
        // no number at all leaves end at the start and is rejected. The value then goes through
        // coerce.
        v = std::strtod(s.c_str(), &end);
        if (end == s.c_str()) return false;
      }
      c.number = coerce(c, v);
      return true;
    }
    case ControlKind::String:
    case ControlKind::TextBox: {
      if (!text) return false;
      // max_length caps the entered text, so a cap of 5 keeps "hello" from "hello world"; zero or
      // less means no cap.
      const std::string_view entered = std::string_view(in.text).substr(0, c.max_length > 0 ? c.max_length : std::string::npos);
      if (c.kind == ControlKind::TextBox)
        box_assign(c, entered);
      else
        c.text = entered;
      return true;
    }
    case ControlKind::ToggleButton:
    case ControlKind::CheckBox:
      if (text) return false;
      // Any nonzero number checks the control, stored as 1.
      c.number = number != 0.0 ? 1.0 : 0.0;
      return true;
    case ControlKind::Ring:
      // A ring is set by value, not position: the first item whose text (string rings) or number
      // (others) equals the input is chosen. No match leaves the ring as it was and returns false,
      // so no callback fires.
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        const bool match = c.type == DataType::String ? (text && c.items[i].text == in.text)
                                                      : (!text && c.items[i].number == number);
        if (match) {
          c.ring_index = static_cast<int>(i);
          return true;
        }
      }
      return false;
    // Other kinds do not take entered values.
    default:
      return false;
  }
}

// The one road by which operator input moves the focus: lost focus to the old control (told
// the new one), then got focus to the new control (told the old one).
static void move_focus(int panel, int control) {
  const int old = find_panel(panel)->active_control;
  // Focusing the control that already has focus sends no events.
  if (old == control) return;
  if (old) call_control(panel, old, kEventLostFocus, control, 0);
  // The panel is looked up again because the lost-focus callback may have discarded it.
  if (Panel* p = find_panel(panel)) {
    p->active_control = control;
    notify(Change::Panel, panel);
    call_control(panel, control, kEventGotFocus, old, 0);
  }
}

static bool takes_focus(int panel, const Control& c) {
  // Kinds listed here never take focus; any other control takes it only when input to it would be
  // accepted.
  switch (c.kind) {
    case ControlKind::Decoration:
    case ControlKind::TextMessage:
    case ControlKind::Hyperlink:
    case ControlKind::Canvas:
    case ControlKind::TabControl:
    case ControlKind::Picture:
    case ControlKind::Led:
    case ControlKind::ProgressBar: return false;
    default: return input::refusal(panel, c.id).empty();
  }
}

// The control Tab (step 1) or Shift+Tab (step -1) moves to from the active one, in
// definition order and wrapping around; 0 when none takes the focus. With no active
// control, Tab starts at the first and Shift+Tab at the last.
static int focus_neighbour(const Panel& p, int step) {
  const int n = static_cast<int>(p.controls.size());
  int from = step > 0 ? -1 : n;
  for (int i = 0; i < n; ++i)
    if (p.controls[i].id == p.active_control) from = i;
  for (int i = 1; i <= n; ++i) {
    // The double modulo keeps the index non-negative. With n = 4, from = 0 and step -1, i = 1
    // gives (-1 % 4 + 4) % 4 = 3, the last control. With no active control, from sits one outside
    // the range, so the first step lands on index 0 or n-1. An empty panel never reaches the
    // modulo.
    const Control& c = p.controls[((from + step * i) % n + n) % n];
    if (takes_focus(p.handle, c)) return c.id;
  }
  return 0;
}

// A key is offered in order to the active control's callback, the panel's callback, a control with
// a matching shortcut, Tab navigation, Enter as a commit, and last to editing an active String or
// Numeric control. A nonzero callback return consumes the key. The panel is looked up again after
// each callback, which may have discarded it.
static void deliver_key(int panel, int key, const std::string* edited, int edited_control) {
  Panel* p = find_panel(panel);
  const int active = p->active_control;
  Control* c = p->find(active);
  if (c && input::refusal(panel, active).empty()) {
    if (call_control(panel, active, kEventKeyPress, key, 0) != 0) return;
  }
  if (!find_panel(panel)) return;
  if (call_panel(panel, kEventKeyPress, key, 0) != 0) return;
  p = find_panel(panel);
  if (!p) return;
  for (auto& ctl : p->controls)
    if (ctl.shortcut == key && key != 0 && input::refusal(panel, ctl.id).empty()) {
      p->active_control = ctl.id;
      commit(panel, ctl.id);
      return;
    }
  // Tab and Shift+Tab are consumed even when no control can take the focus.
  if (key == kKeyTab || key == kKeyShiftTab) {
    if (const int next = focus_neighbour(*p, key == kKeyTab ? 1 : -1)) move_focus(panel, next);
    return;
  }
  // The active control is found and checked again, since callbacks have run since the first check.
  c = p->find(active);
  if (!c || !input::refusal(panel, active).empty()) return;
  if (key == kKeyEnter) {
    commit(panel, active);
    return;
  }
  // Only String and Numeric controls are edited by keys; a Numeric one is edited as its formatted
  // text.
  if (c->kind != ControlKind::String && c->kind != ControlKind::Numeric) return;
  std::string text = c->kind == ControlKind::String ? c->text : format_number(*c);
  // A whole edited text replaces the old one only for the control it was made for. It is dropped
  // when it exceeds max_length or equals the current text, so no value-changed event fires for a
  // no-op.
  if (edited && c->kind == ControlKind::String && active == edited_control) {
    if (c->max_length > 0 && static_cast<int>(edited->size()) > c->max_length) return;
    if (*edited == text) return;
    text = *edited;
  } else if (key == kKeyBackspace || key == kKeyDelete) {
    if (text.empty()) return;
    text.pop_back();
  } else if (key >= 0x20 && key <= 0xFF) {
    if (c->kind == ControlKind::String && c->max_length > 0 && static_cast<int>(text.size()) >= c->max_length) return;
    text.push_back(static_cast<char>(key));
  } else {
    return;
  }
  if (c->kind == ControlKind::String) {
    c->text = text;
  } else {
    // strtod gives 0 for text with no number, for example after deleting every character, and
    // coerce is applied to that.
    c->number = coerce(*c, std::strtod(text.c_str(), nullptr));
  }
  notify(Change::Control, panel, active);
  // Key edits report a value change only; Enter is what commits.
  call_control(panel, active, kEventValueChanged, 0, 0);
}

// Runs one queued input after checking it again, since the target may have changed since posting;
// refused input is dropped without notice. Menu and tab inputs name a bar or a tab rather than a
// panel, so they use their own checks.
static void deliver(const Input& in) {
  Model& m = model();
  switch (in.kind) {
    case Input::Kind::Menu: {
      if (!menu_refusal(in.panel, in.control).empty()) return;
      MenuBar& bar = m.menu_bars.at(in.panel);
      MenuItem* mi = bar.find(in.control);
      MenuCallback cb = mi->callback ? mi->callback : lookup(m.menu_callbacks, mi->callback_name);
      if (cb) cb(in.panel, in.control, mi->callback_data, bar.panel);
      return;
    }
    case Input::Kind::Tab: {
      if (!tab_refusal(in.panel, in.control).empty()) return;
      int previous = 0;
      // Choosing the page already shown sends nothing. Otherwise the new page panel gets
      // kEventTabChanged with the tab handle and the previous page.
      if (switch_tab_page(in.panel, in.control, previous) != kOk || previous == in.control) return;
      call_panel(in.control, kEventTabChanged, in.panel, previous);
      return;
    }
    default:
      break;
  }
  const bool clicks = in.kind == Input::Kind::ClickCell || in.kind == Input::Kind::Zoom ||
                      in.kind == Input::Kind::Unzoom;
  std::string why = input::refusal(in.panel, in.control);
  if (clicks && why.find("display only") != std::string::npos) why.clear();
  if (!why.empty()) return;
  Panel* p = find_panel(in.panel);
  Control* c = p->find(in.control);
  switch (in.kind) {
    case Input::Kind::Press:
      // A press makes the control active directly, without focus events, before committing.
      p->active_control = in.control;
      commit(in.panel, in.control);
      break;
    case Input::Kind::EnterInt:
    case Input::Kind::EnterDouble:
    case Input::Kind::EnterText:
      if (enter(*c, in)) value_changed_then_commit(in.panel, in.control);
      break;
    case Input::Kind::RingIndex:
      // A non-ring control or an index outside 0..items-1 is ignored without events.
      if (c->kind != ControlKind::Ring || in.number < 0 || in.number >= static_cast<int>(c->items.size())) break;
      c->ring_index = in.number;
      value_changed_then_commit(in.panel, in.control);
      break;
    case Input::Kind::ClickCell: {
      if (c->kind != ControlKind::Table) break;
      CellState* s = c->table->at(in.cell);
      if (!s) break;
      // Whether to commit is fixed before any callback runs: only a hot cell on a table that is
      // not display only gets a commit after the left click.
      const bool hot = s->mode == CellMode::Hot && !c->indicator;
      c->table->active = in.cell;
      // A click selects exactly the clicked cell, as a 1 by 1 range.
      c->table->selection = CellRange{in.cell.row, in.cell.column, 1, 1};
      notify(Change::Table, in.panel, in.control);
      call_control(in.panel, in.control, kEventLeftClick, in.cell.row, in.cell.column);
      if (hot) call_control(in.panel, in.control, kEventCommit, in.cell.row, in.cell.column);
      break;
    }
    case Input::Kind::EnterCell: {
      if (c->kind != ControlKind::Table) break;
      CellState* s = c->table->at(in.cell);
      if (!s || s->mode != CellMode::Hot) break;
      if (s->kind == CellKind::Ring) {
        // A ring cell is set by matching the text against its items; an unknown text changes
        // nothing.
        auto it = std::find(s->items.begin(), s->items.end(), in.text);
        if (it == s->items.end()) break;
        s->ring_index = static_cast<int>(it - s->items.begin());
      } else {
        s->text = in.text;
      }
      c->table->active = in.cell;
      // Row goes in the high 16 bits and column in the low, so row 2, column 5 is sent as 0x20005.
      notify(Change::Cell, in.panel, in.control, (in.cell.row << 16) | in.cell.column);
      call_control(in.panel, in.control, kEventValueChanged, in.cell.row, in.cell.column);
      break;
    }
    case Input::Kind::Key:
      // Only edit_key inputs pass their text on.
      deliver_key(in.panel, in.number, in.edited ? &in.text : nullptr, in.control);
      break;
    case Input::Kind::Focus:
      move_focus(in.panel, in.control);
      break;
    case Input::Kind::Activate: {
      // The model's active panel changes first; then the old panel loses focus and the new one
      // gains it, in that order.
      const int old = m.active_panel;
      if (old == in.panel) break;
      set_active_panel_internal(in.panel);
      if (old) call_panel(old, kEventLostFocus, 0, 0);
      call_panel(in.panel, kEventGotFocus, 0, 0);
      break;
    }
    case Input::Kind::Close:
      // Closing only asks the panel's callback; nothing here removes the panel.
      call_panel(in.panel, kEventClose, 0, 0);
      break;
    case Input::Kind::Zoom: {
      if (c->kind != ControlKind::Graph) break;
      Graph& g = *c->graph;
      // The current axes are saved first so Unzoom can restore them, even when no axis changes. An
      // axis becomes manual only when its min is below its max, so a pair such as (0, 0) leaves
      // that axis as it was.
      g.zoom_stack.push_back(g.axes);
      for (int a = 0; a < 3; ++a) {
        const double lo = in.range[2 * a], hi = in.range[2 * a + 1];
        if (lo < hi) g.axes[a] = AxisState{g.axes[a].name, AxisScaling::Manual, lo, hi};
      }
      notify(Change::Graph, in.panel, in.control);
      break;
    }
    case Input::Kind::Unzoom: {
      if (c->kind != ControlKind::Graph || c->graph->zoom_stack.empty()) break;
      // Each unzoom restores and pops one saved state; with none saved it does nothing.
      c->graph->axes = c->graph->zoom_stack.back();
      c->graph->zoom_stack.pop_back();
      notify(Change::Graph, in.panel, in.control);
      break;
    }
    default:
      break;
  }
}

// ---- The loop ---------------------------------------------------------------------------

static bool dispatch_pending() {
  // Each input is moved out and popped before delivery, so callbacks may add to or erase from the
  // queue. Inputs they add are delivered in this same call.
  bool any = false;
  auto& q = model().inputs;
  while (!q.empty()) {
    Input in = std::move(q.front());
    q.pop_front();
    deliver(in);
    any = true;
  }
  return any;
}

static void poll_raise() {
  Model& m = model();
  // A raise request activates the last top-level panel and asks views to raise it; no focus
  // callbacks are called here.
  if (!m.raise_source || !m.raise_source->take_raise_request()) return;
  const auto tops = top_level_panels();
  if (tops.empty()) return;
  set_active_panel_internal(tops.back());
  notify(Change::Raise, tops.back());
}

// Policy 0 gives no pause, 1 a millisecond, and 2 or more twenty milliseconds.
static double policy_pause(int policy) { return policy <= 0 ? 0.0 : policy == 1 ? 0.001 : 0.020; }

// Only a loop that says it waits is paused: work that processes events between its steps
// can call as often as a waiting loop does, and must never be slowed by a sleep.
int detail::process_events(Idle idle) {
  // One pass: take any raise request, let the driver pump view input, and deliver what is queued.
  // Only when nothing was delivered does it idle and then deliver again.
  poll_raise();
  driver().pump();
  bool delivered = dispatch_pending();
  if (!delivered) {
    const double policy = policy_pause(model().sleep_policy);
    // Idle::Return never sleeps and Wait sleeps for the policy pause. Any other mode sleeps at
    // least 50 ms, so policy 2 gives max(0.020, 0.05) = 0.05.
    driver().idle(idle == Idle::Return ? 0.0 : idle == Idle::Wait ? policy : std::max(policy, 0.05));
    delivered = dispatch_pending();
  }
  // What the callbacks changed shows now, not at the next call.
  if (delivered) driver().pump();
  return kOk;
}

int process_system_events() { return process_events(Idle::Return); }

int wait_for_events() { return process_events(Idle::Wait); }

// Values outside 0..2 are clamped, so 5 becomes 2.
void set_sleep_policy(int policy) { model().sleep_policy = std::clamp(policy, 0, 2); }

int run_user_interface() {
  Model& m = model();
  // quit is cleared on entry, so a quit requested before the loop starts is discarded, and again
  // on exit for the next run.
  m.quit = false;
  while (!m.quit) process_events(Idle::WaitLong);
  m.quit = false;
  return m.quit_code;
}

int quit_user_interface(int code) {
  // This only sets flags; run_user_interface returns once the pass in progress ends.
  model().quit = true;
  model().quit_code = code;
  return kOk;
}

// Returns queued commits that had no callback, oldest first, each as kEventCommit. With wait, it
// keeps processing events, each pass idling at least 50 ms, until one arrives. Without wait, it
// runs one pass and returns kEventNone if the queue is still empty.
int get_user_event(bool wait, int& panel, int& control) {
  auto& q = model().user_events;
  for (;;) {
    if (!q.empty()) {
      panel = q.front().first;
      control = q.front().second;
      q.pop_front();
      return kEventCommit;
    }
    process_events(wait ? Idle::WaitLong : Idle::Return);
    if (!q.empty()) continue;
    if (!wait) return kEventNone;
  }
}

void watch_raise_requests(sys::SingleInstance* instance) { model().raise_source = instance; }

// ---- Read access for views --------------------------------------------------------------

int modal_panel() {
  auto& s = model().modal_stack;
  // Returns 0 when no modal panel is up, otherwise the one in front.
  return s.empty() ? 0 : s.back();
}

std::vector<int> all_panels() {
  std::vector<int> out;
  for (auto& [h, p] : model().panels) out.push_back(h);
  return out;
}

std::vector<int> all_menu_bars() {
  std::vector<int> out;
  for (auto& [h, b] : model().menu_bars) out.push_back(h);
  return out;
}

std::vector<int> all_tab_controls() {
  std::vector<int> out;
  for (auto& [h, t] : model().tabs) out.push_back(h);
  return out;
}

int get_list_items(int panel, int control, std::vector<ListItem>& items) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  // Only rings have list items; the items are copied out.
  if (c->kind != ControlKind::Ring) return kErrNotForKind;
  items = c->items;
  return kOk;
}

int get_picture_file(int panel, int control, std::string& path) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  // Any control kind answers with its stored image string.
  path = c->image;
  return kOk;
}

}  // namespace varnel::ui
