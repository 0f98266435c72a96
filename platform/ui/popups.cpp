// The toolkit's own popups (message, confirm, generic), the file dialog and the progress
// dialog. Popups and progress dialogs are panels of the model, so a view draws them like
// any other and the scripted operator answers them with the same input.
#include <unistd.h>

#include <algorithm>

#include "platform/ui/model.h"

namespace varnel::ui {

using namespace detail;

namespace {

// Layout measures in panel coordinates; kCharWidth is an estimated width per character, used to
// size popups from the lengths of their strings rather than by measuring a font.
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 16;

// Maps the pressed button to its 1-based number from its control id, so kPopupButton1 + 2 gives 3;
// run_modal stops waiting once popup_result is no longer 0.
int popup_button(int panel, int control, int event, void*, int, int) {
  if (event != kEventCommit) return 0;
  if (Panel* p = find_panel(panel)) p->popup_result = control - kPopupButton1 + 1;
  return 0;
}

// Any commit sets popup_result to 1, which update_progress_dialog reports to its caller as a
// request to cancel.
int progress_cancel(int panel, int, int event, void*, int, int) {
  if (event != kEventCommit) return 0;
  if (Panel* p = find_panel(panel)) p->popup_result = 1;
  return 0;
}

Control make_control(int id, const char* constant, ControlKind kind, std::string label, int top, int left, int height,
                     int width) {
  ControlDef d;
  d.id = id;
  d.constant = constant;
  d.kind = kind;
  d.top = top;
  d.left = left;
  d.height = height;
  d.width = width;
  Control c = control_from_def(d);
  c.label = std::move(label);
  return c;
}

// Returns the widest line's width at kCharWidth per character and sets lines to the line count,
// with a trailing newline opening no extra line: "ab\ncde\n" gives 3 × 7 = 21 and 2 lines, and
// empty text gives 0 and 1 line.
int text_width(std::string_view text, int& lines) {
  int longest = 0, current = 0;
  lines = 1;
  for (char ch : text) {
    if (ch == '\n') {
      ++lines;
      current = 0;
    } else {
      longest = std::max(longest, ++current);
    }
  }
  if (!text.empty() && text.back() == '\n') --lines;
  return longest * kCharWidth;
}

// A panel larger than the screen is put at the screen's top or left edge rather than at a negative
// place.
void centre(Panel& p) {
  int w, h;
  get_screen_size(w, h);
  p.top = std::max((h - p.height) / 2, 0);
  p.left = std::max((w - p.width) / 2, 0);
}

// Shows the popup in front of everything and waits for a button; 0 if it vanished.
int run_modal(int handle, std::string* entry) {
  Model& m = model();
  m.modal_stack.push_back(handle);
  notify(Change::PanelCreated, handle);
  display_panel(handle);
  // After the handle joins the modal stack, events are processed until a button sets popup_result
  // or the panel is discarded elsewhere; find_panel is called again each turn since processing
  // events may remove the panel.
  Panel* p = nullptr;
  while ((p = find_panel(handle)) && p->popup_result == 0) process_events(Idle::WaitLong);
  if (!p) return 0;
  const int result = p->popup_result;
  // The entry's text is read before the panel is discarded.
  if (entry) {
    if (Control* c = p->find(kPopupEntry)) *entry = c->text;
  }
  discard_panel(handle);
  return result;
}

}  // namespace

bool is_popup(int panel) {
  Panel* p = find_panel(panel);
  return p && p->kind == PanelKind::Popup;
}

bool is_progress_dialog(int panel) {
  Panel* p = find_panel(panel);
  return p && p->kind == PanelKind::Progress;
}

int generic_popup(GenericPopup& popup) {
  int buttons = 0;
  for (const auto& b : popup.buttons)
    if (!b.empty()) ++buttons;
  // A popup with no labelled button could never be answered, so it is refused.
  if (buttons == 0) return kErrInvalidArgument;
  int screen_w, screen_h;
  get_screen_size(screen_w, screen_h);
  int lines = 1;
  const int text_w = text_width(popup.message, lines);
  // The entry is sized at 9 per allowed character plus 12, at most 600: 20 characters give 192.
  const int entry_w = popup.entry_length > 0 ? std::min(popup.entry_length * 9 + 12, 600) : 0;
  const int buttons_w = buttons * kButtonWidth + (buttons - 1) * kMargin;
  // Width example: two buttons need 2 × 100 + 16 = 216, plus two margins of 16 gives 248; the
  // result is kept between 240 and 40 less than the screen width, but never under 240.
  const int width = std::clamp(std::max({text_w, entry_w, buttons_w, kCharWidth * static_cast<int>(popup.title.size())}) +
                                   2 * kMargin,
                               240, std::max(screen_w - 40, 240));
  int y = kMargin;
  Panel& p = create_panel(0, PanelKind::Popup, popup.title, 0, width);
  p.constant = "POPUP";
  p.add(make_control(kPopupMessage, "POPUP_MESSAGE", ControlKind::TextMessage, popup.message, y, kMargin,
                     lines * kLineHeight, width - 2 * kMargin));
  y += lines * kLineHeight + kMargin / 2;
  if (popup.entry_length > 0) {
    Control e = make_control(kPopupEntry, "POPUP_ENTRY", ControlKind::String, "", y, kMargin, 22, entry_w);
    e.max_length = popup.entry_length;
    // The preset entry text is cut to the length the entry accepts.
    e.text = popup.entry.substr(0, popup.entry_length);
    p.add(std::move(e));
    y += 22 + kMargin / 2;
  }
  // Only labelled buttons are placed, side by side from this left edge, so buttons_w centres them
  // and an empty slot leaves no gap.
  int x = (width - buttons_w) / 2;
  for (int i = 0; i < 3; ++i) {
    if (popup.buttons[i].empty()) continue;
    static const char* const names[3] = {"POPUP_BUTTON1", "POPUP_BUTTON2", "POPUP_BUTTON3"};
    Control b = make_control(kPopupButton1 + i, names[i], ControlKind::CommandButton, popup.buttons[i], y, x,
                             kButtonHeight, kButtonWidth);
    b.callback = popup_button;
    // If one button is named for both Enter and Escape, Escape wins since it is set last.
    if (popup.enter_button == i + 1) b.shortcut = kKeyEnter;
    if (popup.escape_button == i + 1) b.shortcut = kKeyEscape;
    p.add(std::move(b));
    x += kButtonWidth + kMargin;
  }
  p.height = y + kButtonHeight + kMargin;
  centre(p);
  // Focus goes to the entry when there is one; otherwise to the chosen button, its number clamped
  // to 1..3, or to none if that slot has no button.
  const int active = kPopupButton1 + std::clamp(popup.active_button, 1, 3) - 1;
  p.active_control = popup.entry_length > 0 ? kPopupEntry : (p.find(active) ? active : 0);
  // Returns the pressed button's number 1 to 3, or 0 if the popup was discarded unanswered; the
  // entry's final text is written back into popup.entry.
  const int result = run_modal(p.handle, popup.entry_length > 0 ? &popup.entry : nullptr);
  return result;
}

int message_popup(std::string_view title, std::string_view message, std::string_view button) {
  GenericPopup g;
  g.title = title;
  g.message = message;
  g.buttons[0] = button.empty() ? std::string("OK") : std::string(button);
  g.enter_button = 1;
  g.escape_button = 0;
  const int r = generic_popup(g);
  // Errors pass through; any answer, including a popup discarded unanswered, becomes kOk.
  return r < 0 ? r : kOk;
}

int confirm_popup(std::string_view title, std::string_view message) {
  GenericPopup g;
  g.title = title;
  g.message = message;
  g.buttons[0] = "Yes";
  g.buttons[1] = "No";
  g.enter_button = 1;
  g.escape_button = 2;
  const int r = generic_popup(g);
  // Only Yes gives 1; No, Escape and a popup discarded unanswered all give 0.
  return r < 0 ? r : (r == 1 ? 1 : 0);
}

int file_select_popup(const FileSelect& request, std::string& path) {
  // The answer comes from outside (a dialog or a script): keep it within what paths can be.
  constexpr std::size_t kMaxPath = 4096;
  std::string chosen;
  const int st = driver().select_file(request, chosen);
  // Driver errors pass through with the path cleared.
  if (st < 0) {
    path.clear();
    return st;
  }
  // An empty, overlong or NUL-containing answer counts as a cancel.
  if (st == kFileSelectCancelled || chosen.empty() || chosen.size() > kMaxPath ||
      chosen.find('\0') != std::string::npos) {
    path.clear();
    return kFileSelectCancelled;
  }
  int result = st == kFileSelectNew ? kFileSelectNew : kFileSelectExisting;
  const std::string ext = request.mode == FileSelectMode::Save ? file_select_extension(request) : std::string();
  const std::size_t slash = chosen.rfind('/');
  const std::string_view name = std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
  // In Save mode a last path component with no dot gets the default extension, and since the
  // driver judged new or existing for the name without it, the result is checked again:
  // "/tmp/report" with "pdf" becomes "/tmp/report.pdf", existing only if that file is there. A
  // path ending in '/' has an empty name and is left as it is.
  if (!ext.empty() && !name.empty() && name.find('.') == std::string_view::npos) {
    chosen += "." + ext;
    result = ::access(chosen.c_str(), F_OK) == 0 ? kFileSelectExisting : kFileSelectNew;
  }
  path = std::move(chosen);
  return result;
}

std::string file_select_extension(const FileSelect& request) {
  // Takes the part after the last dot of a space-trimmed pattern, and none if that part is empty
  // or holds a wildcard, slash or semicolon: " *.csv " gives "csv", "*.*" gives nothing.
  auto of = [](std::string_view pattern) -> std::string {
    const std::size_t b = pattern.find_first_not_of(' ');
    const std::size_t e = pattern.find_last_not_of(' ');
    if (b == std::string_view::npos) return {};
    pattern = pattern.substr(b, e - b + 1);
    const std::size_t dot = pattern.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view ext = pattern.substr(dot + 1);
    if (ext.empty() || ext.find_first_of("*?/;") != std::string_view::npos) return {};
    return std::string(ext);
  };
  std::string ext = of(request.default_pattern);
  // Falls back to the first entry of the type list, up to its first ';': "*.log;*.txt" gives
  // "log".
  if (ext.empty()) ext = of(std::string_view(request.type_list).substr(0, request.type_list.find(';')));
  return ext;
}

// ---- Progress dialog --------------------------------------------------------------------

int create_progress_dialog(std::string_view title, std::string_view label, bool modal, std::string_view cancel_label) {
  constexpr int kWidth = 360;
  Panel& p = create_panel(0, PanelKind::Progress, std::string(title), 0, kWidth);
  p.constant = "PROGRESS";
  int y = kMargin;
  p.add(make_control(kProgressLabel, "PROGRESS_LABEL", ControlKind::TextMessage, std::string(label), y, kMargin,
                     kLineHeight, kWidth - 2 * kMargin));
  y += kLineHeight + 6;
  p.add(make_control(kProgressBar, "PROGRESS_BAR", ControlKind::ProgressBar, "", y, kMargin, 22, kWidth - 2 * kMargin));
  y += 22 + kMargin / 2;
  // The cancel button appears only when a label is given, with Escape as its shortcut.
  if (!cancel_label.empty()) {
    Control b = make_control(kProgressCancel, "PROGRESS_CANCEL", ControlKind::CommandButton, std::string(cancel_label),
                             y, (kWidth - kButtonWidth) / 2, kButtonHeight, kButtonWidth);
    b.callback = progress_cancel;
    b.shortcut = kKeyEscape;
    p.add(std::move(b));
    y += kButtonHeight + kMargin / 2;
  }
  p.height = y + kMargin / 2;
  centre(p);
  const int handle = p.handle;
  // A modal dialog is pushed on the modal stack but, unlike a popup, the call returns at once; the
  // caller drives it with update_progress_dialog.
  if (modal) model().modal_stack.push_back(handle);
  notify(Change::PanelCreated, handle);
  display_panel(handle);
  return handle;
}

int update_progress_dialog(int dialog, int percent) {
  Panel* p = find_panel(dialog);
  if (!p || p->kind != PanelKind::Progress) return kErrInvalidPanel;
  // The bar added at creation is present in every progress panel; the percent is kept within 0 to
  // 100.
  p->find(kProgressBar)->number = std::clamp(percent, 0, 100);
  notify(Change::Control, dialog, kProgressBar);
  // Processing events lets a press of the cancel button arrive; the panel is looked up again
  // because that processing may have discarded it.
  process_system_events();
  p = find_panel(dialog);
  // 1 once cancel was pressed, otherwise 0, also when the dialog is gone.
  return p && p->popup_result ? 1 : 0;
}

int discard_progress_dialog(int dialog) {
  Panel* p = find_panel(dialog);
  // Checking the kind keeps this call from discarding panels that are not progress dialogs.
  if (!p || p->kind != PanelKind::Progress) return kErrInvalidPanel;
  return discard_panel(dialog);
}

}  // namespace varnel::ui
