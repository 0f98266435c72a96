/*
 * Scripts a simulated operator for tests: the Operator installs itself as the current driver while
 * it lives and keeps a queue of actions that the builder methods append in order. Each time the
 * program idles, the front action is tried; it is removed only once it takes effect, so the script
 * plays strictly in order. File and print dialogs, which the program opens and waits on, are
 * answered from the queue by select_file and print_dialog. A script that cannot go on throws
 * ScriptFailure with a diagnosis, and run turns that into a RunResult.
 */
#include "platform/ui/script/operator.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/sys/clock.h"
#include "platform/ui/model.h"

namespace varnel::ui::script {

using Kind = Operator::Action::Kind;

// Gives the live handle of a panel reference, or 0. A positive handle counts only while the panel
// exists. Otherwise the file's panels are searched from the end of the model's panel order, so the
// last panel with a def loaded from that file and resource wins.
int resolve(const PanelRef& ref) {
  if (ref.handle > 0) return panel_exists(ref.handle) ? ref.handle : 0;
  const PanelFile* f = find_panel_file(ref.file);
  if (!f) return 0;
  auto& panels = detail::model().panels;
  for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    if (it->second->def && it->second->file == f->name && it->second->resource == ref.resource) return it->first;
  return 0;
}

// Used in diagnostics: a resolved panel is described by the model, an unresolved one by its handle
// or by resource and file.
static std::string ref_text(const PanelRef& ref) {
  if (const int h = resolve(ref)) return describe_panel(h);
  if (ref.handle > 0) return "panel " + std::to_string(ref.handle);
  return "panel #" + std::to_string(ref.resource) + " of " + ref.file;
}

// Prefers the control's constant name; with no panel (0), a failed lookup or an empty name it
// falls back to the number.
static std::string control_text(int panel, int control) {
  std::string name;
  if (panel && get_attribute(panel, control, CtrlAttr::Constant, name) == kOk && !name.empty()) return name;
  return "control " + std::to_string(control);
}

// Wording of an action for failure messages, such as "press OK on panel …"; the final "?" is
// reached only by a kind the switch does not list.
static std::string describe(const Operator::Action& a) {
  const int h = resolve(a.target);
  const std::string on = " on " + ref_text(a.target);
  switch (a.kind) {
    case Kind::WaitFor: return "wait for " + ref_text(a.target);
    case Kind::Press: return "press " + control_text(h, a.control) + on;
    case Kind::EnterInt:
    case Kind::EnterDouble:
    case Kind::EnterText: return "enter a value into " + control_text(h, a.control) + on;
    case Kind::RingIndex: return "choose item " + std::to_string(a.number) + " of " + control_text(h, a.control) + on;
    case Kind::ClickCell:
    case Kind::EnterCell:
      return "use cell (" + std::to_string(a.cell.column) + ", " + std::to_string(a.cell.row) + ") of " +
             control_text(h, a.control) + on;
    case Kind::Key: return "press key " + std::to_string(a.number) + on;
    case Kind::Close: return "close" + on;
    case Kind::MenuItem: return "choose menu item " + std::to_string(a.number) + on;
    case Kind::SelectTab: return "select the tab of " + ref_text(a.target);
    case Kind::AnswerPopup: return "answer a popup with button " + std::to_string(a.number);
    case Kind::ChooseFile: return "choose the file " + a.text;
    case Kind::CancelFile: return "cancel a file dialog";
    case Kind::PrintDialog: return "answer a print dialog";
    case Kind::CancelProgress: return "press Cancel on a progress dialog";
    case Kind::Call: return "run a test step";
  }
  return "?";
}

static Operator::Action make(Kind kind, PanelRef target = {}) {
  Operator::Action a;
  a.kind = kind;
  a.target = std::move(target);
  return a;
}

// Takes over as the driver at once; every call the Operator does not handle itself goes to inner_,
// which may be null.
Operator::Operator(Driver* inner) : inner_(inner), previous_(&driver()) { set_driver(this); }

// Puts back the driver that was current at construction, so Operators must be destroyed in reverse
// order of creation.
Operator::~Operator() { set_driver(previous_); }

// Every builder method ends here and returns *this, so calls chain; nothing is delivered until the
// program idles.
Operator& Operator::add(Action action) {
  actions_.push_back(std::move(action));
  return *this;
}

Operator& Operator::wait_for(PanelRef target) { return add(make(Kind::WaitFor, std::move(target))); }

Operator& Operator::press(PanelRef target, int control) {
  Action a = make(Kind::Press, std::move(target));
  a.control = control;
  return add(std::move(a));
}

Operator& Operator::enter_value(PanelRef target, int control, int value) {
  Action a = make(Kind::EnterInt, std::move(target));
  a.control = control;
  a.number = value;
  return add(std::move(a));
}

Operator& Operator::enter_value(PanelRef target, int control, double value) {
  Action a = make(Kind::EnterDouble, std::move(target));
  a.control = control;
  a.real = value;
  return add(std::move(a));
}

Operator& Operator::enter_value(PanelRef target, int control, std::string value) {
  Action a = make(Kind::EnterText, std::move(target));
  a.control = control;
  a.text = std::move(value);
  return add(std::move(a));
}

Operator& Operator::choose_ring_index(PanelRef target, int control, int index) {
  Action a = make(Kind::RingIndex, std::move(target));
  a.control = control;
  a.number = index;
  return add(std::move(a));
}

Operator& Operator::click_cell(PanelRef target, int control, Cell cell) {
  Action a = make(Kind::ClickCell, std::move(target));
  a.control = control;
  a.cell = cell;
  return add(std::move(a));
}

Operator& Operator::enter_cell(PanelRef target, int control, Cell cell, std::string text) {
  Action a = make(Kind::EnterCell, std::move(target));
  a.control = control;
  a.cell = cell;
  a.text = std::move(text);
  return add(std::move(a));
}

Operator& Operator::key(PanelRef target, int key_code) {
  Action a = make(Kind::Key, std::move(target));
  a.number = key_code;
  return add(std::move(a));
}

// Queues one Key action per byte; the unsigned char keeps bytes of 128 and above positive, and
// empty text queues nothing.
Operator& Operator::type(PanelRef target, std::string text) {
  for (unsigned char ch : text) key(target, ch);
  return *this;
}

Operator& Operator::close(PanelRef target) { return add(make(Kind::Close, std::move(target))); }

Operator& Operator::choose_menu_item(PanelRef menu_panel, int item) {
  Action a = make(Kind::MenuItem, std::move(menu_panel));
  a.number = item;
  return add(std::move(a));
}

Operator& Operator::select_tab(PanelRef page) { return add(make(Kind::SelectTab, std::move(page))); }

// `button` counts from 1: button 1 presses kPopupButton1, button 2 the next. A non-empty `entry`
// is typed into the popup's entry first.
Operator& Operator::answer_popup(int button, std::string entry) {
  Action a = make(Kind::AnswerPopup);
  a.number = button;
  a.text = std::move(entry);
  return add(std::move(a));
}

// `status` is what select_file will return to the program along with `path`.
Operator& Operator::choose_file(std::string path, int status) {
  Action a = make(Kind::ChooseFile);
  a.text = std::move(path);
  a.number = status;
  return add(std::move(a));
}

Operator& Operator::cancel_file() { return add(make(Kind::CancelFile)); }

Operator& Operator::answer_print_dialog(bool ok, std::string printer, int copies) {
  Action a = make(Kind::PrintDialog);
  a.ok = ok;
  a.text = std::move(printer);
  a.number = copies;
  return add(std::move(a));
}

Operator& Operator::cancel_progress() { return add(make(Kind::CancelProgress)); }

// Runs `step` when the script reaches it, between deliveries, so test code can check state at that
// point.
Operator& Operator::call(std::function<void()> step) {
  Action a = make(Kind::Call);
  a.step = std::move(step);
  return add(std::move(a));
}

// Only ScriptFailure is caught; any other exception from `code` passes through. A default
// RunResult stands for success.
RunResult Operator::run(const std::function<void()>& code) {
  try {
    code();
  } catch (const ScriptFailure& f) {
    return RunResult{false, f.what()};
  }
  return RunResult{};
}

void Operator::fail(const std::string& why) { throw ScriptFailure(why); }

// ---- Delivery ---------------------------------------------------------------------------

static int displayed_progress_dialog() {
  // First progress panel that is effectively visible, in model order, or 0 if none is.
  for (auto& [h, p] : detail::model().panels)
    if (p->kind == detail::PanelKind::Progress && detail::effectively_visible(*p)) return h;
  return 0;
}

// Posts the input of an action whose panel is on screen; kErrInputRefused keeps it waiting.
static int post(const Operator::Action& a, int h) {
  switch (a.kind) {
    case Kind::Press: return input::press(h, a.control);
    case Kind::EnterInt: return input::enter_value(h, a.control, a.number);
    case Kind::EnterDouble: return input::enter_value(h, a.control, a.real);
    case Kind::EnterText: return input::enter_value(h, a.control, std::string_view(a.text));
    case Kind::RingIndex: return input::choose_ring_index(h, a.control, a.number);
    case Kind::ClickCell: return input::click_cell(h, a.control, a.cell);
    case Kind::EnterCell: return input::enter_cell(h, a.control, a.cell, a.text);
    case Kind::Key: return input::key(h, a.number);
    case Kind::Close: return input::close_panel(h);
    case Kind::MenuItem: return input::choose_menu_item(get_panel_menu_bar(h), a.number);
    case Kind::SelectTab: return input::select_tab(tab_of_page(h), h);
    // Only kinds that try_deliver settles before calling post fall here.
    default: return kErrInvalidArgument;
  }
}

// Delivers at most one action. It returns true if the front action took effect and was removed;
// otherwise it records waiting_reason_ for the failure message and leaves the action queued.
bool Operator::try_deliver() {
  if (actions_.empty()) return false;
  Action& a = actions_.front();
  switch (a.kind) {
    case Kind::Call: {
      // The step is moved out and its action removed before it runs, so a step that queues actions
      // or throws leaves the queue consistent and never runs twice.
      auto step = std::move(a.step);
      actions_.pop_front();
      if (step) step();
      return true;
    }
    case Kind::ChooseFile:
    case Kind::CancelFile:
    case Kind::PrintDialog:
      // These are answered only when the program calls select_file or print_dialog, so here they
      // always wait.
      waiting_reason_ = "the program has not opened the dialog";
      return false;
    case Kind::AnswerPopup: {
      const int h = modal_panel();
      if (!h || !is_popup(h)) {
        waiting_reason_ = "no popup is shown";
        return false;
      }
      const int button = kPopupButton1 + a.number - 1;
      if (!a.text.empty()) input::enter_value(h, kPopupEntry, std::string_view(a.text));
      // A popup that is shown but lacks the button is a script error, not a reason to wait.
      if (input::press(h, button) != kOk) fail("popup " + describe_panel(h) + " has no button " + std::to_string(a.number));
      actions_.pop_front();
      return true;
    }
    case Kind::CancelProgress: {
      const int h = displayed_progress_dialog();
      if (!h) {
        waiting_reason_ = "no progress dialog is shown";
        return false;
      }
      // A refused Cancel keeps the action waiting, with the refusal as its reason.
      if (input::press(h, kProgressCancel) != kOk) {
        waiting_reason_ = input::refusal(h, kProgressCancel);
        return false;
      }
      actions_.pop_front();
      return true;
    }
    default:
      break;
  }
  const int h = resolve(a.target);
  detail::Panel* p = h ? detail::find_panel(h) : nullptr;
  // A tab page counts as shown when its parent panel is visible, since the page itself may be
  // hidden until its tab is chosen.
  const bool shown = p && (a.kind == Kind::SelectTab ? detail::effectively_visible(*detail::find_panel(p->parent))
                                                      : detail::effectively_visible(*p));
  if (!shown) {
    waiting_reason_ = ref_text(a.target) + " is not displayed";
    return false;
  }
  // WaitFor only needs the panel to be displayed; it posts no input.
  if (a.kind == Kind::WaitFor) {
    actions_.pop_front();
    return true;
  }
  // Any non-kOk result keeps the action waiting; a menu item has no control to ask for a refusal
  // reason.
  if (post(a, h) != kOk) {
    waiting_reason_ = a.kind == Kind::MenuItem ? "the menu item cannot be chosen" : input::refusal(h, a.control);
    return false;
  }
  actions_.pop_front();
  return true;
}

void Operator::changed(Change what, int handle, int control, int extra) {
  // Each popup created is logged as "title: message" before the change is passed on.
  if (what == Change::PanelCreated && is_popup(handle)) {
    std::string title, message;
    get_panel_attribute(handle, PanelAttr::Title, title);
    get_value(handle, kPopupMessage, message);
    popups_seen_.push_back(title + ": " + message);
  }
  if (inner_) inner_->changed(what, handle, control, extra);
}

void Operator::pump() {
  if (inner_) inner_->pump();
}

// Called while the program waits; `seconds` is how long it would pause. A delivery resets both
// counters, so the limits measure only time and passes without progress.
void Operator::idle(double seconds) {
  if (inner_) inner_->pump();
  if (try_deliver()) {
    idle_spent_ = 0.0;
    idle_passes_ = 0;
    return;
  }
  // Nothing to do now: time passes on a virtual clock; a real one is never slept on.
  if (seconds > 0.0)
    if (auto* vc = dynamic_cast<sys::VirtualClock*>(&sys::clock())) vc->advance(seconds);
  idle_spent_ += std::max(seconds, 0.0);
  // Calls that never pause (work loops) are counted, so that nothing can wait for ever. A
  // pass that waits is bounded by its time alone: on a real clock the passes of a wait come
  // as fast as the machine runs them, and their number says nothing about how long it was.
  if (seconds <= 0.0) ++idle_passes_;
  // Example: with an idle_limit_ of 5, ten waits of 0.5 s total exactly 5, which still passes; the
  // next wait fails. Zero-second calls fail once kIdlePassLimit of them have come without a
  // delivery.
  if (idle_spent_ <= idle_limit_ && idle_passes_ < kIdlePassLimit) return;
  // The failure names the modal panel if there is one, else the active panel.
  const int front = modal_panel() ? modal_panel() : get_active_panel();
  const std::string where = front ? describe_panel(front) : std::string("no panel");
  if (actions_.empty()) fail("operator script ran dry while the program waits on " + where);
  fail("operator could not " + describe(actions_.front()) + " (" + waiting_reason_ + ") while the program waits on " +
       where);
}

// Called when the program opens a file dialog and needs an answer now. Pending Call steps run
// first; then the front action must answer a file dialog, and anything else, or an empty queue,
// fails the script.
int Operator::select_file(const FileSelect& request, std::string& path) {
  while (!actions_.empty() && actions_.front().kind == Kind::Call) try_deliver();
  const std::string what = "a file dialog \"" + request.title + "\"";
  if (actions_.empty()) fail("operator script ran dry at " + what);
  Action a = std::move(actions_.front());
  if (a.kind != Kind::ChooseFile && a.kind != Kind::CancelFile)
    fail("the program opened " + what + " but the operator was to " + describe(a));
  actions_.pop_front();
  idle_spent_ = 0.0;
  idle_passes_ = 0;
  if (a.kind == Kind::CancelFile) {
    path.clear();
    return kFileSelectCancelled;
  }
  path = a.text;
  // The status given to choose_file is returned as is.
  return a.number;
}

// Works as select_file does: pending steps run, then the front action must be a PrintDialog, whose
// answer is returned. The printer list is not looked at.
PrintDialogAnswer Operator::print_dialog(const PrinterList&) {
  while (!actions_.empty() && actions_.front().kind == Kind::Call) try_deliver();
  if (actions_.empty()) fail("operator script ran dry at a print dialog");
  Action a = std::move(actions_.front());
  if (a.kind != Kind::PrintDialog) fail("the program opened a print dialog but the operator was to " + describe(a));
  actions_.pop_front();
  return PrintDialogAnswer{a.ok, a.text, a.number};
}

// From here on, printers, submit_print and printer_paper answer from these values instead of the
// inner driver.
void Operator::use_printers(PrinterList list, int submit_status, Paper paper) {
  own_printers_ = true;
  printer_list_ = std::move(list);
  submit_status_ = submit_status;
  paper_ = paper;
}

// Without use_printers, goes to the inner driver, or to Driver's own version when there is none.
int Operator::printers(PrinterList& list) {
  if (!own_printers_) return inner_ ? inner_->printers(list) : Driver::printers(list);
  list = printer_list_;
  return kOk;
}

// Records each job in printed_ for the test to inspect and returns the status given to
// use_printers, whatever the job.
int Operator::submit_print(const PrintJob& job) {
  if (!own_printers_) return inner_ ? inner_->submit_print(job) : Driver::submit_print(job);
  printed_.push_back(PrintedJob{job.printer, job.title, job.copies, job.pdf});
  return submit_status_;
}

Paper Operator::printer_paper(const std::string& printer) {
  if (!own_printers_) return inner_ ? inner_->printer_paper(printer) : Driver::printer_paper(printer);
  return paper_;
}

// Without an inner driver there is no view to draw from, so kErrNoView is returned.
int Operator::panel_bitmap(int panel, Bitmap& bitmap, int scale) {
  return inner_ ? inner_->panel_bitmap(panel, bitmap, scale) : kErrNoView;
}

void Operator::beep() {
  if (inner_) inner_->beep();
}

}  // namespace varnel::ui::script
