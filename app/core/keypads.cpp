/*
 * Runs the four keypad dialogs (numeric, hex/octal, position and text) on top of the key logic.
 * Each *_entry_dialog loads its panel as a centred top-level window, locks the caller's page,
 * fills the field and then spins the event loop until a registered callback sets its done flag. It
 * reads the result from the panel before discarding it. The callbacks act only on the panel held
 * in panels.keypad_dialog; before each key they reload the entry from the field text, so typing
 * and button presses combine, then write the text back. The numeric, position and text dialogs
 * share keypad_accepted and popup_done_flag, the hex/octal one has its own pair, and
 * keypad_first_key carries the replace-on-next-key state from one callback to the next.
 */
#include "app/core/keypads.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/busy_lock.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

// Set to 1 after Done or Enter and to 0 after Cancel or Escape; the position dialog's ENTR button
// may also set it from a commit.
int32_t keypad_accepted = 0;
// Nonzero while the next key replaces the field; each key copies it into the entry and back out.
int32_t keypad_first_key = 0;
// Ends the wait of the numeric, position and text dialogs.
int32_t popup_done_flag = 0;

namespace {

bool panel_dimmed(int panel) {
  int d = 0;
  // True only for a positive handle whose dimmed attribute reads back nonzero; a failed query
  // counts as not dimmed.
  return panel > 0 && ui::get_panel_attribute(panel, ui::PanelAttr::Dimmed, d) == ui::kOk && d != 0;
}

// The lock a dialog takes: the static one over ADSB, the dynamic one over DYNA_MAIN and,
// for all but the numeric keypad, over any other parent.
void lock_parent(int parent, bool any_parent, int on) {
  // ADSB is tested first, so it takes the static lock even when any_parent is set.
  if (parent > 0 && parent == panels.ADSB)
    set_ui_busy(on);
  else if (any_parent || (parent > 0 && parent == panels.DYNA_MAIN))
    set_dynamic_ui_busy(on);
}

// The dialogs are top-level windows centred on the screen rather than children of the
// calling panel: a child is clipped to its parent, and callers may pass pages smaller than a
// dialog (the route pages of the dynamic window are 95 x 300 pixels). The lock does not
// reach them either way, since dimming a panel stops at its own controls.
int open_dialog(int parent, int resource, bool any_parent) {
  const int p = ui::load_panel(0, kDataUir, resource);
  // A failed load returns -1 without touching the lock or keypad_dialog.
  if (p <= 0) return -1;
  ui::set_panel_position(p, ui::kAutoCenter, ui::kAutoCenter);
  // Recording the panel makes is_dialog accept its events and no other panel's.
  panels.keypad_dialog = p;
  // Only a parent that is not dimmed already takes the lock.
  if (!panel_dimmed(parent)) lock_parent(parent, any_parent, 1);
  return p;
}

// While the dialog waits no second one opens (busy_lock.h); once its wait ends, a click
// that the release of the lock lets through may open the next one.
void wait_until(int panel, const int32_t& done) {
  // done is read through the reference on each pass, so a callback setting it, or abort_flag, ends
  // the loop after the event that set it.
  const DialogWait waiting(panel);
  while (!done && !abort_flag) ui::wait_for_events();
}

void close_dialog(int parent, bool any_parent) {
  // Clearing keypad_dialog makes late events for the discarded panel fail is_dialog.
  if (panels.keypad_dialog > 0) ui::discard_panel(panels.keypad_dialog);
  panels.keypad_dialog = 0;
  // The lock is released only while the parent is dimmed, the same test that open_dialog makes.
  if (panel_dimmed(parent)) lock_parent(parent, any_parent, 0);
}

bool is_dialog(int panel) { return panel > 0 && panel == panels.keypad_dialog; }

std::string field_text(int panel, int control) {
  std::string s;
  ui::get_value(panel, control, s);
  return s;
}

void copy_bounded(char* dst, std::size_t capacity, std::string_view src) {
  if (!dst || capacity == 0) return;
  // At most capacity - 1 characters are copied and then terminated: capacity 4 with "ABCDEF" gives
  // "ABC". A null buffer or zero capacity gets nothing.
  const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// ---- Numeric keypad ---------------------------------------------------------------------

NumericEntry numeric;

void numeric_key(int panel, int key) {
  // The field is read first, so characters typed straight into it count as part of the entry.
  numeric.text = field_text(panel, KEYPAD_VALUE);
  numeric.first_key = keypad_first_key != 0;
  numeric_entry_key(numeric, key);
  keypad_first_key = numeric.first_key;
  ui::set_value(panel, KEYPAD_VALUE, numeric.text);
  // Focus returns to Done after each key.
  ui::set_active_ctrl(panel, KEYPAD_BTN_DONE);
}

void close_with(int32_t accepted, int32_t& accepted_flag, int32_t& done_flag) {
  // Only the flags are set here; the dialog function closes the panel once its wait sees done.
  accepted_flag = accepted;
  done_flag = 1;
}

// Sign lists by the label's beginning.
struct SignList {
  const char* prefix;
  const char* items[2];
};
// A title that starts with one of these prefixes gets a two-item sign list, whose second item
// means negative.
constexpr SignList kSignLists[] = {{"Vertical Rate", {"Up", "Dn"}},      {"True Airspeed", {"Up", "Dn"}},
                                   {"Indicated Airspeed", {"Up", "Dn"}}, {"Velocity E/W", {"E", "W"}},
                                   {"Velocity N/S", {"N", "S"}}};

const SignList* sign_list_of(std::string_view label) {
  for (const auto& s : kSignLists)
    if (label.starts_with(s.prefix)) return &s;
  return nullptr;
}

int numeric_key_of(int control) {
  // Relies on KEYPAD_BTN_0..9 being consecutive IDs.
  if (control >= KEYPAD_BTN_0 && control <= KEYPAD_BTN_9) return '0' + (control - KEYPAD_BTN_0);
  switch (control) {
    case KEYPAD_BTN_PERIOD:
      return '.';
    case KEYPAD_BTN_PLUS:
      // The sign button sends '-', which numeric_entry_key treats as a sign toggle.
      return '-';
    case KEYPAD_BTN_CLR:
      return kKeyClearEntry;
    default:
      // 0 marks a control with no key, and numKey ignores it.
      return 0;
  }
}

// ---- Hex/octal keypad -------------------------------------------------------------------

HexOctalEntry hexoct;
int32_t hexoct_done = 0;
int32_t hexoct_accepted = 0;

// The digits and letters that octal lacks, dimmed while the base is octal.
constexpr int kHexOnlyKeys[] = {HEXOCTKPD_BTN_8, HEXOCTKPD_BTN_9, HEXOCTKPD_BTN_A, HEXOCTKPD_BTN_B,
                                HEXOCTKPD_BTN_C, HEXOCTKPD_BTN_D, HEXOCTKPD_BTN_E, HEXOCTKPD_BTN_F};

void hexoct_dim_hex_keys(int panel, int dim) {
  for (int c : kHexOnlyKeys) ui::set_attribute(panel, c, ui::CtrlAttr::Dimmed, dim);
}

char hexoct_char_of(int control) {
  // Both ranges rely on consecutive control IDs; 0 means the control is no digit or letter button.
  if (control >= HEXOCTKPD_BTN_0 && control <= HEXOCTKPD_BTN_9) return static_cast<char>('0' + (control - HEXOCTKPD_BTN_0));
  if (control >= HEXOCTKPD_BTN_A && control <= HEXOCTKPD_BTN_F) return static_cast<char>('A' + (control - HEXOCTKPD_BTN_A));
  return 0;
}

void hexoct_key(int panel, char c) {
  hexoct.text = field_text(panel, HEXOCTKPD_VALUE);
  hexoct.first_key = keypad_first_key != 0;
  hex_octal_key(hexoct, c);
  keypad_first_key = hexoct.first_key;
  ui::set_value(panel, HEXOCTKPD_VALUE, hexoct.text);
  ui::set_active_ctrl(panel, HEXOCTKPD_BTN_DONE);
}

// ---- Position keypad --------------------------------------------------------------------

PositionEntry position;

// Index i holds field i + 1 (kDegrees, kMinutes, kSeconds), which gps_entry_select relies on.
constexpr int kFieldButtons[3] = {GPS_KEYPAD_DD_ENTRY, GPS_KEYPAD_MM_ENTRY, GPS_KEYPAD_SS_ENTRY};
constexpr int kFieldCaptions[3] = {GPS_KEYPAD_TITLE_2, GPS_KEYPAD_TITLE_3, GPS_KEYPAD_TITLE_4};

void position_dim_keys(int panel, int dim) {
  for (int c = GPS_KEYPAD_BTN_0; c <= GPS_KEYPAD_BTN_9; ++c) ui::set_attribute(panel, c, ui::CtrlAttr::Dimmed, dim);
  ui::set_attribute(panel, GPS_KEYPAD_BTN_PERIOD, ui::CtrlAttr::Dimmed, dim);
  ui::set_attribute(panel, GPS_KEYPAD_BTN_ENTR, ui::CtrlAttr::Dimmed, dim);
}

void position_show(int panel) {
  for (int i = 0; i < 3; ++i) ui::set_attribute(panel, kFieldButtons[i], ui::CtrlAttr::LabelText, position.labels[i]);
  ui::set_value(panel, GPS_KEYPAD_VALUE, position.text);
}

void position_take_hemisphere(int panel) {
  int index = 0;
  ui::get_ctrl_index(panel, GPS_KEYPAD_SPHERE, index);
  // Index 1 is S or W; any other index counts as N or E.
  position.hemisphere = index == 1 ? 1 : 0;
}

void position_key(int panel, int key) {
  position.text = field_text(panel, GPS_KEYPAD_VALUE);
  position.first_key = keypad_first_key != 0;
  position_entry_key(position, key);
  keypad_first_key = position.first_key;
  position_show(panel);
  ui::set_active_ctrl(panel, GPS_KEYPAD_BTN_DONE);
}

void position_done(int panel) {
  // Done commits whatever is in the field, so keypad_accepted says whether the result fits the
  // axis limit: 90.5 degrees of latitude returns 0. The wait ends either way.
  position_take_hemisphere(panel);
  position.text = field_text(panel, GPS_KEYPAD_VALUE);
  keypad_accepted = commit_position_entry(position) ? 1 : 0;
  position_show(panel);
  popup_done_flag = 1;
}

// ---- Text keypad ------------------------------------------------------------------------

constexpr std::size_t kTextEntryMax = 8;

void text_append(int panel, char c) {
  std::string t = field_text(panel, KPDTXT_STR_VAL);
  // The first key clears the loaded text; characters past 8 are dropped.
  if (keypad_first_key) {
    t.clear();
    keypad_first_key = 0;
  }
  if (t.size() < kTextEntryMax) t += c;
  ui::set_value(panel, KPDTXT_STR_VAL, t);
}

void text_drop_last(int panel) {
  std::string t = field_text(panel, KPDTXT_STR_VAL);
  if (!t.empty()) t.pop_back();
  ui::set_value(panel, KPDTXT_STR_VAL, t);
}

}  // namespace

// ---- Numeric keypad ---------------------------------------------------------------------

int numeric_entry_dialog(int parent, const char* label, int decimals, double* value, double maximum, double preset1,
                         double preset2, double preset3, double preset4, double minimum, int show_sign_list) {
  // Returns 0 without opening while dialog_waits reports a wait.
  if (dialog_waits()) return 0;
  keypad_first_key = 1;
  popup_done_flag = 0;
  const int panel = open_dialog(parent, KEYPAD, false);
  if (panel < 0) return -1;
  int max_length = 0;
  ui::get_attribute(panel, KEYPAD_VALUE, ui::CtrlAttr::MaxLength, max_length);
  // Uses the field's own maximum length, or 49 when it reports none.
  numeric = numeric_entry_setup(maximum, minimum, decimals, max_length > 0 ? static_cast<std::size_t>(max_length) : 49);

  const std::string_view title = label ? label : "";
  ui::set_value(panel, KEYPAD_TITLE, title);
  ui::set_attribute(panel, KEYPAD_SPHERE, ui::CtrlAttr::Visible, show_sign_list ? 1 : 0);
  const SignList* signs = sign_list_of(title);
  const double presets[4] = {preset1, preset2, preset3, preset4};
  for (int i = 0; i < 4; ++i) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, presets[i]);
    // With a sign list the first hot key offers "No Info" instead of preset1; hotKey copies that
    // text into the field, and the result turns it into KEYPAD_NO_INFO.
    ui::set_attribute(panel, KEYPAD_BTN_HOT1 + i, ui::CtrlAttr::LabelText, i == 0 && signs ? "No Info" : text);
  }
  double v = value ? *value : 0.0;
  if (signs) {
    ui::clear_list(panel, KEYPAD_SPHERE);
    ui::insert_list_item(panel, KEYPAD_SPHERE, -1, signs->items[0], 0);
    ui::insert_list_item(panel, KEYPAD_SPHERE, -1, signs->items[1], 1);
    // The list shows the value's sign and the field its magnitude: -500 for "Vertical Rate" shows
    // "Dn" and "500". KEYPAD_BLANK keeps its value, so it still shows empty.
    ui::set_ctrl_index(panel, KEYPAD_SPHERE, v < 0 ? 1 : 0);
    if (v != KEYPAD_BLANK) v = std::fabs(v);
  }
  numeric.text = v == KEYPAD_NO_INFO ? "No Info" : v == KEYPAD_BLANK ? "" : cut_text(v, decimals);
  ui::set_value(panel, KEYPAD_VALUE, numeric.text);
  // Minus is dimmed when no negative value is allowed, and the point when no decimals are.
  ui::set_attribute(panel, KEYPAD_BTN_PLUS, ui::CtrlAttr::Dimmed, minimum >= 0 ? 1 : 0);
  ui::set_attribute(panel, KEYPAD_BTN_PERIOD, ui::CtrlAttr::Dimmed, decimals == 0 ? 1 : 0);

  ui::display_panel(panel);
  ui::set_active_ctrl(panel, KEYPAD_BTN_DONE);
  // Cleared again right before the wait, so only a Done or Cancel during this wait counts.
  keypad_accepted = 0;
  popup_done_flag = 0;
  wait_until(panel, popup_done_flag);

  // Read back before close_dialog discards the panel. The value is negated only while the sign
  // list is visible with its second item chosen, so "500" with "Dn" gives -500; after a cancel
  // *value is left untouched.
  if (keypad_accepted == 1 && value) {
    numeric.text = field_text(panel, KEYPAD_VALUE);
    int visible = 0;
    int index = 0;
    ui::get_attribute(panel, KEYPAD_SPHERE, ui::CtrlAttr::Visible, visible);
    ui::get_ctrl_index(panel, KEYPAD_SPHERE, index);
    numeric_entry_result(numeric, visible != 0 && index == 1, *value);
  }
  // The release of the lock processes events, and the next keypad may open in them.
  const int accepted = keypad_accepted;
  close_dialog(parent, false);
  popup_done_flag = 0;
  return accepted;
}

int numKey(int panel, int control, int event, void*, int event_data1, int) {
  // Events from any panel but the open dialog are ignored.
  if (!is_dialog(panel)) return 0;
  if (event == ui::kEventCommit) {
    const int key = numeric_key_of(control);
    if (key != 0) numeric_key(panel, key);
  } else if (event == ui::kEventKeyPress && control == KEYPAD_VALUE) {
    return keypad_press(panel, event, nullptr, event_data1, 0);
  }
  return 0;
}

int hotKey(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  // The hot key's label replaces the field, and the next key replaces it in turn.
  keypad_first_key = 1;
  ui::set_value(panel, KEYPAD_VALUE, label);
  ui::set_active_ctrl(panel, KEYPAD_BTN_DONE);
  return 0;
}

int keyDone(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  if (control == KEYPAD_BTN_DONE) close_with(1, keypad_accepted, popup_done_flag);
  if (control == KEYPAD_BTN_CANCEL) close_with(0, keypad_accepted, popup_done_flag);
  return 0;
}

int keypad_press(int panel, int event, void*, int key, int) {
  if (!is_dialog(panel) || event != ui::kEventKeyPress) return 0;
  // '+' is passed on as a character while '-' toggles the sign; Backspace and Delete both drop the
  // last character.
  if ((key >= '0' && key <= '9') || key == '.' || key == '-' || key == '+') {
    numeric_key(panel, key);
  } else if (key == ui::kKeyBackspace || key == ui::kKeyDelete) {
    numeric_key(panel, kKeyBackspaceEntry);
  } else if (key == ui::kKeyEnter) {
    close_with(1, keypad_accepted, popup_done_flag);
  } else if (key == ui::kKeyEscape) {
    close_with(0, keypad_accepted, popup_done_flag);
  } else {
    // Returns 0 for keys not handled here and 1 for those that are.
    return 0;
  }
  return 1;
}

// ---- Hex/octal keypad -------------------------------------------------------------------

int hex_octal_entry_dialog(int parent, const char* label, char* text, std::size_t capacity) {
  if (dialog_waits()) return 0;
  hexoct_done = 0;
  hexoct_accepted = 0;
  keypad_first_key = 1;
  const int panel = open_dialog(parent, HEXOCTKPD, true);
  if (panel < 0) return -1;
  const std::string_view title = label ? label : "";
  hexoct = HexOctalEntry{};
  // Mode 3/A is chosen only by the exact title.
  hexoct.mode3a = title == "Mode 3/A Code";
  // strnlen keeps the read inside capacity when text has no terminator there.
  std::string start = text ? std::string(text, strnlen(text, capacity)) : std::string();
  // A Mode S address keeps its first 6 characters.
  if (title == "Mode S Address") start = start.substr(0, 6);
  int max_length = 0;
  ui::get_attribute(panel, HEXOCTKPD_VALUE, ui::CtrlAttr::MaxLength, max_length);
  if (max_length > 0 && start.size() > static_cast<std::size_t>(max_length)) start.resize(static_cast<std::size_t>(max_length));
  ui::set_value(panel, HEXOCTKPD_VALUE, start);
  ui::set_value(panel, HEXOCTKPD_TITLE, title);
  // Mode 3/A fixes the base at octal: the format button shows OCT and is dimmed along with the
  // hex-only keys. Every other title starts in hex, whatever the text.
  if (hexoct.mode3a) {
    hexoct.octal = true;
    ui::set_attribute(panel, HEXOCTKPD_BTN_FMT, ui::CtrlAttr::LabelText, "OCT");
    ui::set_attribute(panel, HEXOCTKPD_BTN_FMT, ui::CtrlAttr::Dimmed, 1);
    hexoct_dim_hex_keys(panel, 1);
  }
  ui::display_panel(panel);
  ui::set_active_ctrl(panel, HEXOCTKPD_BTN_DONE);
  wait_until(panel, hexoct_done);

  // Only an accepted entry is written, and an empty field writes an empty string.
  if (hexoct_accepted == 1) {
    hexoct.text = field_text(panel, HEXOCTKPD_VALUE);
    copy_bounded(text, capacity, hex_octal_result(hexoct));
  }
  const int accepted = hexoct_accepted;
  close_dialog(parent, true);
  return accepted;
}

int kpddata_press(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  if (const char c = hexoct_char_of(control)) {
    hexoct_key(panel, c);
    return 0;
  }
  switch (control) {
    case HEXOCTKPD_BTN_FMT:
      // The field is read again so typed text is converted too; the button label and the dimmed
      // keys follow the new base.
      hexoct.text = field_text(panel, HEXOCTKPD_VALUE);
      hex_octal_toggle(hexoct);
      ui::set_attribute(panel, HEXOCTKPD_BTN_FMT, ui::CtrlAttr::LabelText, hexoct.octal ? "OCT" : "HEX");
      hexoct_dim_hex_keys(panel, hexoct.octal ? 1 : 0);
      ui::set_value(panel, HEXOCTKPD_VALUE, hexoct.text);
      break;
    case HEXOCTKPD_BTN_CLR:
      // Clear empties the field but leaves keypad_first_key as it was.
      ui::set_value(panel, HEXOCTKPD_VALUE, "");
      break;
    case HEXOCTKPD_BTN_DONE:
      close_with(1, hexoct_accepted, hexoct_done);
      break;
    case HEXOCTKPD_BTN_CANCEL:
      close_with(0, hexoct_accepted, hexoct_done);
      break;
    default:
      break;
  }
  return 0;
}

int kpddata_keypress(int panel, int event, void*, int key, int) {
  if (!is_dialog(panel) || event != ui::kEventKeyPress) return 0;
  // Non-ASCII codes become 0 and fall through to the other tests; lower-case a..f count as
  // capitals.
  const char upper = key >= 0 && key < 0x80 ? static_cast<char>(std::toupper(key)) : 0;
  if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F')) {
    // Letters are dropped in octal; 8 and 9 pass on, and hex_octal_key refuses them there.
    if (upper <= '9' || !hexoct.octal) hexoct_key(panel, upper);
  } else if (key == ui::kKeyBackspace || key == ui::kKeyDelete) {
    // Backspace edits the field directly and leaves keypad_first_key as it was.
    std::string t = field_text(panel, HEXOCTKPD_VALUE);
    if (!t.empty()) t.pop_back();
    ui::set_value(panel, HEXOCTKPD_VALUE, t);
  } else if (key == ui::kKeyEnter) {
    close_with(1, hexoct_accepted, hexoct_done);
  } else if (key == ui::kKeyEscape) {
    close_with(0, hexoct_accepted, hexoct_done);
  } else {
    return 0;
  }
  return 1;
}

// ---- Position keypad --------------------------------------------------------------------

int position_entry_dialog(int parent, const char* label, double* value, int axis) {
  if (dialog_waits()) return 0;
  keypad_accepted = 0;
  popup_done_flag = 0;
  keypad_first_key = 1;
  const int panel = open_dialog(parent, GPS_KEYPAD, true);
  if (panel < 0) return -1;
  // Any format other than 0 and 1 counts as 2.
  const int format = app_settings.position_format == 0 ? 0 : app_settings.position_format == 1 ? 1 : 2;
  int max_length = 0;
  ui::get_attribute(panel, GPS_KEYPAD_VALUE, ui::CtrlAttr::MaxLength, max_length);
  position.max_length = max_length > 0 ? static_cast<std::size_t>(max_length) : 49;
  // Without a value the dialog opens blank.
  position_entry_open(position, value ? *value : KEYPAD_BLANK, axis, format);

  // Fields by format: degrees only, with minutes, or with minutes and seconds.
  constexpr int kWidths[3][3] = {{120, 0, 0}, {45, 80, 0}, {45, 45, 50}};
  // Fields are laid out from the degree button's left edge, and left moves by width + 5 even past
  // hidden fields: in format 1 the minutes start 50 pixels after the degrees.
  int left = 0;
  ui::get_attribute(panel, kFieldButtons[0], ui::CtrlAttr::Left, left);
  for (int i = 0; i < 3; ++i) {
    const int width = kWidths[format][i];
    for (int c : {kFieldButtons[i], kFieldCaptions[i]}) {
      ui::set_attribute(panel, c, ui::CtrlAttr::Visible, width > 0 ? 1 : 0);
      if (width > 0) {
        ui::set_attribute(panel, c, ui::CtrlAttr::Width, width);
        ui::set_attribute(panel, c, ui::CtrlAttr::Left, left);
      }
    }
    left += width + 5;
    // Every field starts black; gps_entry_select turns the selected one green.
    ui::set_attribute(panel, kFieldButtons[i], ui::CtrlAttr::TextColor, ui::kBlack);
  }
  ui::set_value(panel, GPS_KEYPAD_TITLE, label ? label : "");
  ui::clear_list(panel, GPS_KEYPAD_SPHERE);
  ui::insert_list_item(panel, GPS_KEYPAD_SPHERE, -1, axis == 0 ? "N" : "E", 0);
  ui::insert_list_item(panel, GPS_KEYPAD_SPHERE, -1, axis == 0 ? "S" : "W", 1);
  ui::set_ctrl_index(panel, GPS_KEYPAD_SPHERE, position.hemisphere);
  position_show(panel);
  // The digit, point and ENTR keys stay dimmed until a field is selected.
  position_dim_keys(panel, 1);

  ui::display_panel(panel);
  ui::set_active_ctrl(panel, GPS_KEYPAD_BTN_DONE);
  wait_until(panel, popup_done_flag);
  // The working value of the last commit is written only when the dialog is accepted.
  if (keypad_accepted == 1 && value) *value = position.working;
  const int accepted = keypad_accepted;
  close_dialog(parent, true);
  popup_done_flag = 0;
  return accepted;
}

int gps_entry_select(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  for (int i = 0; i < 3; ++i) {
    if (kFieldButtons[i] != control) continue;
    position.labels[i].clear();
    // The label is read back from the button, so the entry starts from the text shown.
    ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, position.labels[i]);
    position_entry_select(position, i + 1);
    keypad_first_key = 1;
    for (int k = 0; k < 3; ++k)
      ui::set_attribute(panel, kFieldButtons[k], ui::CtrlAttr::TextColor, k == i ? ui::kDarkGreen : ui::kBlack);
    // The keys, ENTR among them, come alive for the selected field.
    position_dim_keys(panel, 0);
    ui::set_value(panel, GPS_KEYPAD_VALUE, position.text);
    ui::set_active_ctrl(panel, GPS_KEYPAD_BTN_DONE);
  }
  return 0;
}

int gpsKey(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  if (control >= GPS_KEYPAD_BTN_0 && control <= GPS_KEYPAD_BTN_9) {
    position_key(panel, '0' + (control - GPS_KEYPAD_BTN_0));
    return 0;
  }
  switch (control) {
    case GPS_KEYPAD_BTN_PERIOD:
      position_key(panel, '.');
      break;
    case GPS_KEYPAD_BTN_CLR:
      position_key(panel, kKeyClearEntry);
      break;
    case GPS_KEYPAD_BTN_ENTR: {
      // ENTR dims the keys again, so a field must be picked again before more digits.
      position_dim_keys(panel, 1);
      position_take_hemisphere(panel);
      position.text = field_text(panel, GPS_KEYPAD_VALUE);
      const int committed = position_entry_enter(position);
      // -1 (outside the field's limits) leaves keypad_accepted as it was; 0 or 1 replaces it.
      if (committed >= 0) keypad_accepted = committed;
      keypad_first_key = 1;
      position_show(panel);
      ui::set_active_ctrl(panel, GPS_KEYPAD_BTN_DONE);
      break;
    }
    case GPS_KEYPAD_BTN_BLANK:
      position.text = field_text(panel, GPS_KEYPAD_VALUE);
      // Blank clears the entry text only while it is untouched, as first_key tells.
      position.first_key = keypad_first_key != 0;
      position_entry_blank(position);
      position_show(panel);
      break;
    case GPS_KEYPAD_BTN_DONE:
      position_done(panel);
      break;
    case GPS_KEYPAD_BTN_CANCEL:
      close_with(0, keypad_accepted, popup_done_flag);
      break;
    default:
      break;
  }
  return 0;
}

int gps_press(int panel, int event, void*, int key, int) {
  if (!is_dialog(panel) || event != ui::kEventKeyPress) return 0;
  if ((key >= '0' && key <= '9') || key == '.') {
    position_key(panel, key);
  } else if (key == ui::kKeyBackspace || key == ui::kKeyDelete) {
    position_key(panel, kKeyBackspaceEntry);
  } else if (key == ui::kKeyEnter) {
    // The Enter key acts as Done rather than as the ENTR button: it commits and ends the wait.
    position_done(panel);
  } else if (key == ui::kKeyEscape) {
    close_with(0, keypad_accepted, popup_done_flag);
  } else {
    return 0;
  }
  return 1;
}

// ---- Text keypad ------------------------------------------------------------------------

int text_entry_dialog(int parent, char* text, std::size_t capacity, int size, const char* label) {
  if (dialog_waits()) return 0;
  keypad_accepted = 0;
  popup_done_flag = 0;
  keypad_first_key = 1;
  const int panel = open_dialog(parent, KPDTXT, true);
  if (panel < 0) return -1;
  std::string start = text ? std::string(text, strnlen(text, capacity)) : std::string();
  // The loaded text is cut to 8 characters.
  if (start.size() > kTextEntryMax) start.resize(kTextEntryMax);
  ui::set_value(panel, KPDTXT_STR_VAL, start);
  ui::set_value(panel, KPDTXT_TITLE, label ? label : "");
  ui::display_panel(panel);
  // Focus stays on the dummy button, here as well as after each button and on getting focus.
  ui::set_active_ctrl(panel, KPDTXT_BTN_DUMMY);
  wait_until(panel, popup_done_flag);
  if (keypad_accepted == 1) {
    std::string entry = field_text(panel, KPDTXT_STR_VAL);
    // The result keeps at most size characters, capped at 8, and a negative size keeps none: size
    // 6 with "ABCDEFGH" gives "ABCDEF".
    const std::size_t keep = size < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(size), kTextEntryMax);
    if (entry.size() > keep) entry.resize(keep);
    copy_bounded(text, capacity, entry);
  }
  const int accepted = keypad_accepted;
  close_dialog(parent, true);
  popup_done_flag = 0;
  return accepted;
}

int KpdText_key(int panel, int control, int event, void*, int, int) {
  if (!is_dialog(panel) || event != ui::kEventCommit) return 0;
  if ((control >= KPDTXT_BTN_A && control <= KPDTXT_BTN_Z) || (control >= KPDTXT_BTN_0 && control <= KPDTXT_BTN_9)) {
    // Any ID up to KPDTXT_BTN_Z counts as a letter, so the digit IDs are taken to lie above the
    // letter ones.
    const char c = control <= KPDTXT_BTN_Z ? static_cast<char>('A' + (control - KPDTXT_BTN_A))
                                            : static_cast<char>('0' + (control - KPDTXT_BTN_0));
    text_append(panel, c);
  } else {
    switch (control) {
      case KPDTXT_BTN_BACK:
        text_drop_last(panel);
        break;
      case KPDTXT_BTN_CLR:
        ui::set_value(panel, KPDTXT_STR_VAL, "");
        break;
      case KPDTXT_BTN_SPACE: {
        std::string t = field_text(panel, KPDTXT_STR_VAL);
        // A space also respects the 8-character limit.
        if (t.size() < kTextEntryMax) ui::set_value(panel, KPDTXT_STR_VAL, t + ' ');
        break;
      }
      case KPDTXT_BTN_DONE:
        close_with(1, keypad_accepted, popup_done_flag);
        break;
      case KPDTXT_BTN_CANCEL:
        close_with(0, keypad_accepted, popup_done_flag);
        break;
      default:
        break;
    }
  }
  // Focus goes back to the dummy button while the dialog is open.
  if (panels.keypad_dialog == panel) ui::set_active_ctrl(panel, KPDTXT_BTN_DUMMY);
  return 0;
}

int keypad_text_press(int panel, int event, void*, int key, int) {
  if (!is_dialog(panel)) return 0;
  if (event == ui::kEventGotFocus) {
    ui::set_active_ctrl(panel, KPDTXT_BTN_DUMMY);
    return 0;
  }
  if (event != ui::kEventKeyPress) return 0;
  if (key == ui::kKeyEscape) {
    close_with(0, keypad_accepted, popup_done_flag);
  } else if (key == ui::kKeyEnter) {
    close_with(1, keypad_accepted, popup_done_flag);
  } else if (key == ui::kKeyBackspace || key == ui::kKeyDelete) {
    // Backspace on an empty field sets first_key, and on any other text clears it, so the next
    // character is appended to what remains instead of replacing it.
    keypad_first_key = field_text(panel, KPDTXT_STR_VAL).empty() ? 1 : 0;
    text_drop_last(panel);
  } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || key == ' ') {
    // Letters are stored in capitals, whether typed in upper or lower case.
    text_append(panel, static_cast<char>(std::toupper(key)));
  } else {
    return 0;
  }
  return 1;
}

// Registers each callback under its own name.
void register_keypad_callbacks() {
  ui::register_callback("numKey", numKey);
  ui::register_callback("hotKey", hotKey);
  ui::register_callback("keyDone", keyDone);
  ui::register_callback("keypad_press", keypad_press);
  ui::register_callback("kpddata_press", kpddata_press);
  ui::register_callback("kpddata_keypress", kpddata_keypress);
  ui::register_callback("gpsKey", gpsKey);
  ui::register_callback("gps_entry_select", gps_entry_select);
  ui::register_callback("gps_press", gps_press);
  ui::register_callback("KpdText_key", KpdText_key);
  ui::register_callback("keypad_text_press", keypad_text_press);
}

}  // namespace varnel
