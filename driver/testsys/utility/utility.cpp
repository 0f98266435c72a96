/*
 * Implements the utility library on one shared State, created on first use by state() and cleared
 * by utility_reset. Counters, the module verdict, the report buffer, the diagnostic text and the
 * TUA settings all live in that State, so the test program and the database part see the same
 * values. Waits, warm-up and the operator message panel poll in short sleeps and call
 * process_events each turn, so panels stay responsive and the abort flag is seen within about a
 * tenth of a second to a second. The adapter checks close switch paths, read the multimeter, open
 * the paths again and only ask the operator when a reading disagrees.
 */
#include "driver/testsys/utility/utility.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/dmm/dmm.h"
#include "driver/testsys/operator.h"
#include "driver/testsys/switch/switch.h"
#include "driver/testsys/utility/state.h"
#include "platform/sys/clock.h"

namespace quorvin {

namespace testsys::utility {

// A function-local static, so the State exists from the first call on and every caller shares that
// one instance.
State& state() {
  static State s;
  return s;
}

// The base and sub folders are joined with no separator, so the base must end in one. For example,
// base "d:\tps\" and sub "run1" give "d:\tps\run1\20091701.uir". When the base is empty the sub
// folder is ignored.
std::string panel_file_path() {
  const State& s = state();
  if (s.panel_base.empty()) return kUtilityPanelFile;
  return s.panel_base + s.panel_sub + "\\" + kUtilityPanelFile;
}

// Any handle above zero is a panel. A zero handle still shows the popup and is returned as -1, so
// callers can treat every failure as negative.
int load_utility_panel(int panel, const char* error_title, const char* error_first_line) {
  const int handle = testsys::load_panel(panel_file_path(), panel);
  if (handle > 0) return handle;
  testsys::show_message(error_title, std::string(error_first_line) +
                                         "       Will Not Load.  Returned Error Code: " + std::to_string(handle) +
                                         "\n       Returned Error Message: " + testsys::panel_status_text(handle));
  return handle < 0 ? handle : -1;
}

}  // namespace testsys::utility

namespace {

using testsys::utility::state;
namespace sys = varnel::sys;

testsys::Operator* op() { return testsys::current_operator(); }

}  // namespace

// Writes the library name into the caller's buffer, which must hold at least 13 bytes; a null
// buffer is skipped.
long _utility1_entry_point(char* module_name) {
  if (module_name) std::strcpy(module_name, "utility1.lib");
  return 0;
}

long _utility1_revisionQuery(char* revision) {
  if (revision) std::strcpy(revision, kUtilityRevision);
  return 0;
}

// Codes 0 to -24 index the table by their negation, so kTexts[16] is the aborted text for -16.
// Code -9999 gives an empty text, and every other code gives the unknown-code text.
const char* GetUTL1ErrorString(long code) {
  static const char* const kTexts[] = {
      "The function was successful",
      "ERROR: Delay value argument exceeds 900 seconds",
      "ERROR: Delay value argument less than or equal to 0 seconds",
      "ERROR: TPS data file module number < 1",
      "ERROR: TPS data file module number > 9999",
      "ERROR: Invalid failure counter control value passed",
      "ERROR: Excessive failure count, value > 9999",
      "ERROR: Index Number Not Found - EOF Encountered",
      "ERROR: Module Number Not Found - EOF Encountered",
      "ERROR: Statement Handle In Use",
      "ERROR: Attempted Record Lock - No Record to Lock",
      "ERROR: EOF encountered",
      "ERROR: User canceled",
      "ERROR: Out of Memory",
      "ERROR: Success with Warnings",
      "ERROR: Invalid Evaluation Type Code",
      "ERROR: Abort Flag Set, Function Interrupted!",
      "ERROR: Warm-Up Delay Was Bypassed!",
      "ERROR: Delay value argument exceeds 30 minutes",
      "ERROR: Delay value argument less than 0 minutes",
      "ERROR: Invalid ABORT flag value passe",
      "ERROR: Invalid test counter control value passed",
      "ERROR: Excessive test count, value > 99999",
      "ERROR: First Date Invalid!",
      "ERROR: Second Date Invalid!",
  };
  if (code <= 0 && code >= -24) return kTexts[-code];
  if (code == -9999) return "";
  return "UNKNOWN ERROR code sent to 'GetUTL1ErrorString' function";
}

// The abort flag is checked before the range checks, so an abort wins even over a bad argument.
// The wait sleeps 0.1 s per turn and measures elapsed time from the timer, so it can overrun by up
// to one turn.
long WaitTime(double seconds) {
  auto& s = state();
  auto interrupted = [&] {
    s.remaining_wait = 0.0;
    testsys::process_events();
    return kUtlAborted;
  };
  // interrupted() clears the published remaining time before returning the aborted code, so no
  // stale countdown stays visible.
  if (aborted()) return interrupted();
  if (seconds > 900.0) return kUtlDelayAbove900;
  // Written as a negated comparison, so NaN is rejected along with zero and negative values.
  if (!(seconds > 0.0)) return kUtlDelayNotPositive;
  const double start = sys::timer_seconds();
  for (;;) {
    sys::delay_seconds(0.1);
    const double elapsed = sys::timer_seconds() - start;
    // Only waits of 10 s or more publish a countdown. For example, a 12 s wait at 3.05 s elapsed
    // sets remaining_wait to 8.95.
    if (seconds >= 10.0) s.remaining_wait = seconds - elapsed > 0.0 ? seconds - elapsed : 0.0;
    testsys::process_events();
    if (aborted()) return interrupted();
    if (elapsed >= seconds) break;
  }
  s.remaining_wait = 0.0;
  testsys::process_events();
  return 0;
}

// The accepted range is 0.1 to 30 minutes. The result is 0 when the period runs out or the panel
// fails to load, -17 when the operator bypasses, and -16 when aborted before starting. An abort
// during the countdown leaves result at 0.
long WarmUpTime(double minutes) {
  if (aborted()) return kUtlAborted;
  if (minutes < 0.1) return kUtlWarmUpBelowMinimum;
  if (minutes > 30.0) return kUtlWarmUpAbove30;
  auto& s = state();
  const int panel = testsys::utility::load_utility_panel(kWarmUpPanel, "Utility 1 Library - WARM-UP DELAY ERROR",
                                                         "ERROR: Warm-Up Delay Panel From Utility 1 Library\n");
  const double start = sys::timer_seconds();
  // The period is counted in seconds from a single start time, so slow panel updates do not
  // stretch the warm-up.
  const double period = minutes * 60.0;
  if (panel < 0) {
    // Without its panel the warm-up still takes its time; only the abort flag shortens it.
    while (!aborted() && sys::timer_seconds() - start < period) {
      sys::delay_seconds(1.0);
      testsys::process_events();
    }
    return 0;
  }
  testsys::Operator* o = op();
  char text[96];
  std::snprintf(text, sizeof text, "Specified Warm-up Period: %f Minute(s)", minutes);
  o->set_control_text(panel, WARMUP_PERIOD, text);
  o->set_control(panel, WARMUP_PERIOD, testsys::PanelSetting::TextStyle, 32);
  o->set_control_text(panel, WARMUP_STATUS, "WARM-UP IN PROGRESS.....");
  o->show_panel(panel, false);
  s.button_state = 0;
  long result = 0;
  for (;;) {
    if (aborted()) break;
    // A polled commit is routed through the callback, which stores the control id in button_state.
    // Because of that, the bypass test below sees commits both from polling and from a registered
    // callback.
    if (const int c = o->poll_commit(panel)) WarmUpPanelCallback(panel, c, 1, nullptr, 0, 0);
    if (s.button_state == WARMUP_BYPASS) {
      o->set_control_text(panel, WARMUP_STATUS, "WARM-UP BYPASSED.....");
      o->set_control_text(panel, WARMUP_REMAINING, "0.0");
      sys::delay_seconds(1.0);
      result = kUtlWarmUpBypassed;
      break;
    }
    sys::delay_seconds(1.0);
    testsys::process_events();
    // The panel shows minutes with one decimal. For example, a 1-minute period at 30 s elapsed
    // shows "0.5". The warm-up counts as done once 2 s or less remain.
    const double remaining = period - (sys::timer_seconds() - start);
    if (remaining > 2.0) {
      std::snprintf(text, sizeof text, "%.1f", remaining / 60.0);
      o->set_control_text(panel, WARMUP_REMAINING, text);
    } else {
      o->set_control_text(panel, WARMUP_STATUS, "WARM-UP COMPLETED.....");
      o->set_control_text(panel, WARMUP_REMAINING, "0.0");
      sys::delay_seconds(2.0);
      break;
    }
    testsys::process_events();
  }
  o->discard_panel(panel);
  testsys::process_events();
  return result;
}

// Control 1 adds one, -1 subtracts one but never goes below 0, and 0 resets. The count is not
// clamped, so above 9999 each call keeps counting and keeps returning -6.
long FailureCounter(long control) {
  if (aborted()) return kUtlAborted;
  if (control < -1 || control > 1) return kUtlBadFailureControl;
  long& n = state().failure_count;
  if (control == 0) {
    n = 0;
    return 0;
  }
  if (control == 1) ++n;
  if (control == -1 && n > 0) --n;
  return n > 9999 ? kUtlExcessiveFailures : 0;
}

// Unlike FailureCounter, the test count is held at 99999 when it would pass that limit, and -22 is
// returned.
long TestCounter(long control) {
  if (aborted()) return kUtlAborted;
  if (control < -1 || control > 1) return kUtlBadTestControl;
  long& n = state().test_count;
  if (control == 0) n = 0;
  if (control == -1 && n > 0) --n;
  if (control == 1 && ++n > 99999) {
    n = 99999;
    return kUtlExcessiveTests;
  }
  return 0;
}

// Compares the counters with the snapshot taken by the previous call and then renews the snapshot,
// so it must be called once per module. Codes: 9 aborted, 10 or 7 for no new tests or failures (10
// when first_condition_flag is set), 2 pass, 3 fail. For example, a snapshot of 2 failures and 5
// tests followed by 2 failures and 8 tests gives 2 and returns 1. With 4 failures it gives 3.
long ModuleStatus() {
  auto& s = state();
  long result = 0;
  if (aborted()) {
    s.module_status = 9;
  } else if (s.failure_count == s.previous_failures && s.test_count == s.previous_tests) {
    s.module_status = s.first_condition_flag ? 10 : 7;
  } else if (s.failure_count == 0 || s.failure_count == s.previous_failures) {
    s.module_status = 2;
    result = 1;
  } else {
    s.module_status = 3;
  }
  s.previous_failures = s.failure_count;
  s.previous_tests = s.test_count;
  return result;
}

// Accepts -1 to 3. OperatorMessage beeps that many times when its panel opens, and -1 makes it
// keep beeping while the operator is idle.
long OperatorAlert(long count) {
  if (count < -1 || count > 3) return static_cast<long>(testsys::make_status(0xBFFC0001));
  state().alert_count = count;
  return 0;
}

namespace {

// Button modes 1 and 3 answer YES/NO, and other modes answer PASS/FAIL. An entry field's answer
// points into state().entry_text, so it stays valid only until the next OperatorMessage. A zero
// control, meaning no answer because of an abort, maps to "ABORTED".
const char* message_panel_answer(long button_mode, bool entry_field, int control) {
  const bool yes_no = button_mode == 1 || button_mode == 3;
  if (control == MSG_YES) return yes_no ? "YES" : "PASS";
  if (control == MSG_NO) return yes_no ? "NO" : "FAIL";
  if (control == MSG_CONTINUE) return entry_field ? state().entry_text : "CONTINUE";
  return "ABORTED";
}

// Keeps at most 51 characters, so the terminator always fits the 52-byte buffer.
void keep_entry(const std::string& text) {
  char* dest = state().entry_text;
  const std::size_t n = text.size() < 51 ? text.size() : 51;
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace

// Tries the configured panel file first, and the fixed fallback folder only when that file is not
// found. The panel grows by 20 px for each line end beyond the free lines. For example, 6 line
// ends with no entry field give extra = 40, so the panel is 240 high and the buttons sit at 190.
const char* OperatorMessage(const char* title, const char* message, long button_mode, long entry_mode,
                            long large_text) {
  using testsys::PanelSetting;
  auto& s = state();
  if (aborted()) return "ABORTED";
  // An out-of-range alert count is replaced by a single beep.
  if (s.alert_count < -1 || s.alert_count > 3) s.alert_count = 1;
  int panel = testsys::load_panel(testsys::utility::panel_file_path(), kMessagePanel);
  if (panel == testsys::kPanelFileNotFound)
    panel = testsys::load_panel(std::string(kUtilityFallbackFolder) + kUtilityPanelFile, kMessagePanel);
  // No panel: nobody can answer, so the test is not held up waiting for it.
  if (panel <= 0) return "ABORTED";
  testsys::Operator* o = op();
  const std::string text = message ? message : "";
  o->set_panel_title(panel, title ? title : "");

  long line_ends = 0;
  for (char c : text) line_ends += c == '\n';
  const long free_lines = entry_mode > 0 ? 3 : 4;
  if (line_ends > free_lines) {
    const int extra = static_cast<int>(line_ends - free_lines) * 20;
    o->set_panel_height(panel, 200 + extra);
    o->set_control(panel, MSG_FRAME, PanelSetting::Height, 180 + extra);
    for (int c : {MSG_YES, MSG_NO, MSG_CONTINUE}) o->set_control(panel, c, PanelSetting::Top, 150 + extra);
    o->set_control(panel, MSG_ENTRY, PanelSetting::Top, 115 + extra);
    o->set_control(panel, MSG_REQUIRED, PanelSetting::Top, 120 + extra);
  }

  auto show = [&](int control, bool visible) { o->set_control(panel, control, PanelSetting::Visible, visible); };
  // Modes 1 to 4 show YES/NO (relabelled PASS/FAIL in 2 and 4). Every other mode shows only
  // CONTINUE.
  const bool answer_buttons = button_mode >= 1 && button_mode <= 4;
  show(MSG_YES, answer_buttons);
  show(MSG_NO, answer_buttons);
  show(MSG_CONTINUE, !answer_buttons);
  if (button_mode == 2 || button_mode == 4) {
    o->set_control_label(panel, MSG_YES, "PASS");
    o->set_control_label(panel, MSG_NO, "FAIL");
  }
  // Modes 3 and 4 make NO the Enter key and the focused control, so a hasty Enter answers NO or
  // FAIL.
  if (button_mode == 3 || button_mode == 4) {
    o->set_control(panel, MSG_YES, PanelSetting::ShortcutKey, 0);
    o->set_control(panel, MSG_NO, PanelSetting::ShortcutKey, testsys::kShortcutEnter);
    o->set_active_control(panel, MSG_NO);
  }

  // An entry field is possible only with the CONTINUE button. Entry mode 1 keeps the panel file's
  // layout, while 2 and 3 set narrower or wider geometry.
  const bool entry_field = !answer_buttons && entry_mode >= 1 && entry_mode <= 3;
  show(MSG_REQUIRED, false);
  show(MSG_ENTRY, entry_field);
  if (entry_field) {
    if (entry_mode == 2) {
      o->set_control(panel, MSG_ENTRY, PanelSetting::Width, 130);
      o->set_control(panel, MSG_ENTRY, PanelSetting::Left, 175);
      o->set_control(panel, MSG_REQUIRED, PanelSetting::Left, 307);
    } else if (entry_mode == 3) {
      o->set_control(panel, MSG_ENTRY, PanelSetting::Width, 280);
      o->set_control(panel, MSG_ENTRY, PanelSetting::Left, 100);
      o->set_control(panel, MSG_REQUIRED, PanelSetting::Left, 382);
    }
    o->set_active_control(panel, MSG_ENTRY);
  }

  if (large_text) {
    o->set_control(panel, MSG_TEXT, PanelSetting::Left, 238);
    o->set_control(panel, MSG_TEXT, PanelSetting::TextStyle, 32);
  } else {
    o->set_control(panel, MSG_TEXT, PanelSetting::TextStyle, 0);
  }
  o->set_control_text(panel, MSG_TEXT, text);
  o->show_panel(panel, false);

  for (long i = 0; i < s.alert_count; ++i) {
    testsys::beep();
    sys::delay_seconds(0.2);
  }

  // Cleared before the loop, so an abort or a non-entry answer never returns a previous call's
  // entry.
  s.entry_text[0] = '\0';
  int answer = 0;
  while (!answer && !aborted()) {
    const int c = o->poll_commit(panel);
    if (c == MSG_YES || c == MSG_NO) answer = c;
    if (c == MSG_CONTINUE) {
      if (!entry_field) {
        answer = c;
      } else {
        // Only an empty entry is refused: blanks are an answer the test program may want.
        if (o->control_text(panel, MSG_ENTRY).empty()) {
          show(MSG_REQUIRED, true);
          o->set_active_control(panel, MSG_ENTRY);
        } else {
          answer = c;
        }
      }
    }
    if (answer) break;
    std::string entry;
    if (entry_field) entry = o->control_text(panel, MSG_ENTRY);
    // Alert count -1 beeps about every 0.2 s while the mouse is still and nothing has been typed.
    if (s.alert_count == -1 && !o->mouse_moved(panel) && entry.empty()) {
      sys::delay_seconds(0.1);
      testsys::beep();
    }
    sys::delay_seconds(0.1);
    testsys::process_events();
  }
  // The typed text is copied into the state only in button mode 0, which is where
  // message_panel_answer returns it.
  if (entry_field && button_mode == 0) keep_entry(o->control_text(panel, MSG_ENTRY));
  o->discard_panel(panel);
  testsys::process_events();
  return message_panel_answer(button_mode, entry_field, answer);
}

// Event 1 is a commit. The control id becomes button_state, which WarmUpTime compares with
// WARMUP_BYPASS. The pause panel shares this handler.
long WarmUpPanelCallback(int panel, int control, int event, void*, int, int) {
  (void)panel;
  if (event == 1) {  // commit
    testsys::process_events();
    state().button_state = control;
  }
  return 0;
}

long PausePanelCallback(int panel, int control, int event, void* callback_data, int d1, int d2) {
  return WarmUpPanelCallback(panel, control, event, callback_data, d1, d2);
}

long SetDiagnosticMsg(const char* text) {
  const std::string t = text ? text : "";
  if (t.size() > 240) return kUtlDelayNotPositive;
  state().diagnostic = t;
  return 0;
}

// Capacity grows in steps of 200 lines rather than per line. Each line keeps at most 180
// characters, and the zero-filled array always ends it. On allocation failure the line is dropped
// after a popup, and the function still returns 0.
long TPSWriteToBuffer(const char* text) {
  auto& report = state().report;
  try {
    if (report.size() == report.capacity()) report.reserve(report.capacity() + 200);
    std::array<char, 181> line{};
    if (text) std::strncpy(line.data(), text, 180);
    report.push_back(line);
  } catch (const std::bad_alloc&) {
    testsys::show_message("Utility 1 Library - Buffer Allocation ERROR",
                          "Out Of Memory Error Occurred\nDuring ScreenBuffer Array Reallocation.");
  }
  return 0;
}

namespace {

// Days since 1 January of year 0 (proleptic Gregorian), or -1 when the text is not a real
// MM-DD-YYYY date of 1900..2099.
long day_number(const char* date) {
  // Only the exact MM-DD-YYYY shape of 10 characters with dashes at 2 and 5 passes; the day range
  // is checked per month with leap years.
  if (!date || std::strlen(date) != 10 || date[2] != '-' || date[5] != '-') return -1;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(date[i]))) return -1;
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  const int year = std::atoi(date + 6);
  if (month < 1 || month > 12 || year < 1900 || year > 2099) return -1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int month_days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > month_days) return -1;
  // Civil-from-days inverse (Howard Hinnant's algorithm), shifted so March starts the year.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<long>(era) * 146097 + doe;
}

}  // namespace

// days is zeroed first, so any error leaves 0. The first date is checked before the second, and
// the difference is absolute, so the order of the dates does not change it.
long CompareDates(const char* first_date, const char* second_date, long* days) {
  if (days) *days = 0;
  if (aborted()) return kUtlAborted;
  const long first = day_number(first_date);
  if (first < 0) return kUtlFirstDateInvalid;
  const long second = day_number(second_date);
  if (second < 0) return kUtlSecondDateInvalid;
  if (days) *days = second > first ? second - first : first - second;
  return 0;
}

// Scans all 99 stored identifiers for an exact match of up to 3 characters, returning 1 on a
// match.
long FindMod(const char* identifier) {
  if (!identifier) return 0;
  for (const auto& id : state().mod_ids)
    if (std::strcmp(id, identifier) == 0) return 1;
  return 0;
}

namespace {

// The multimeter's two-wire resistance set-up of the adapter checks.
void configure_ohms(short resolution) {
  // The short wait lets the multimeter settle before the first read.
  DMM_conf(1, 5, 0.0, resolution, 1, 1, 0, 2);
  WaitTime(0.1);
}

double read_ohms() {
  double value = 0.0;
  DMM_readInstrData(1, &value);
  return value;
}

// ask numbers buttons from 1, as the check in TUA_IdentCheck also relies on. Escape and the
// default both pick ABORT, so true means the operator chose to stop.
bool ask_abort_continue(const std::string& title, const std::string& text) {
  testsys::Question q;
  q.title = title;
  q.message = text;
  q.buttons[0] = "ABORT";
  q.buttons[1] = "CONTINUE";
  q.escape_button = 1;
  q.active_button = 1;
  return testsys::ask(q) == 1;
}

}  // namespace

// Terminal state 1 is the front setting named in the prompt. The operator gets at most three
// retries, then the measurement runs regardless. Choosing ABORT TEST sets the abort flag and skips
// the measurement.
void TUA_IdentCheck(const char* point_a1, const char* point_b1, const char* point_a2, const char* point_b2) {
  if (aborted()) return;
  short terminals = 0;
  DMM_checkTerminals(1, &terminals);
  for (int tries = 0; terminals == 1 && tries < 3 && !aborted(); ++tries) {
    testsys::Question q;
    q.title = "DMM";
    q.message =
        "The TERM switch is set to FRONT.\n\nPlease set the TERM switch on the front\nof the DMM to the REAR "
        "position.\n";
    q.buttons[0] = "RETRY";
    q.buttons[1] = "ABORT TEST";
    q.escape_button = 2;
    if (testsys::ask(q) == 2) {
      AbortFlag(1);
      return;
    }
    DMM_checkTerminals(1, &terminals);
  }
  Switch_On(1, point_a1, point_b1);
  Switch_On(1, point_a2, point_b2);
  configure_ohms(1);
  const double measured = read_ohms();
  Switch_Off(1, point_a1, point_b1);
  Switch_Off(1, point_a2, point_b2);

  const double kohm = state().tua_ident_kohm;
  const double expected = kohm * 1000.0;
  // Up to 25 kΩ the tolerance is a fixed 250 Ω, and above it is 1%. For example, 47 kΩ expects
  // 47000 Ω ± 470, and 10 kΩ expects 10000 Ω ± 250.
  const double tolerance = kohm <= 25.0 ? 250.0 : expected * 0.01;
  if (std::fabs(measured - expected) > tolerance && !aborted()) {
    char text[512];
    std::snprintf(text, sizeof text,
                  " Incorrect TUA IDENT Found For The Selected TPS!\n\n         TUA IDENT Measured:  %f Ohms\n"
                  "         TUA IDENT Expected:  %f Ohms\n\nSelect 'ABORT' To Stop The Test Process.  Choosing\n"
                  "    'CONTINUE' May Damage The TUA And/Or UUT!",
                  measured, expected);
    if (ask_abort_continue("WARNING: TUA IDENT MISMATCH", text)) AbortFlag(1);
  }
}

void TUA_ModLevel(const char* point_a1, const char* point_b1, const char* point_a2, const char* point_b2,
                  long offset) {
  if (aborted()) return;
  auto& s = state();
  bool required[11] = {};
  // Flags from a previous call are cleared first, so UTL_InstalledMod always reflects this
  // measurement.
  for (long& f : s.installed_mods) f = 0;

  int previous = -1;
  bool range = false;
  // Digits mark MODs and "a-b" marks the range when a ≤ b. For example, "1,3-5" marks 1, 3, 4 and
  // 5, while "5-3" marks only 3.
  for (char c : s.required_mods) {
    if (c == '-') {
      range = true;
    } else if (c == ',') {
      range = false;
    } else if (c >= '0' && c <= '9') {
      const int n = c - '0';
      const int from = range && previous >= 0 && previous <= n ? previous : n;
      for (int m = from; m <= n; ++m) required[m] = true;
      previous = n;
      range = false;
    }  // anything else names no MOD
  }

  Switch_State(1, 1, point_a1, point_b1);
  Switch_State(1, 1, point_a2, point_b2);
  configure_ohms(0);
  double r = read_ohms();
  Switch_State(1, 0, point_a1, point_b1);
  Switch_State(1, 1, "OEM_ID", "MB2-LO");
  WaitTime(0.1);
  const double reference = read_ohms();
  Switch_State(1, 0, "GND_MB1", "MB1-HI");
  Switch_State(1, 0, point_a2, point_b2);

  int mods = 0;
  // A reference reading of 1000 Ω or more selects the ten-MOD scheme of 10 kΩ steps. Otherwise the
  // eight-MOD scheme of binary-weighted resistors is used.
  if (std::fabs(reference * 0.01) >= 10.0) {
    mods = 10;
    if (offset == 1) r -= 100000.0;
    if (r <= 10.0 || r > 105000.0) {
      s.installed_mods[0] = 1;
    } else {
      // For example, r = 32000 gives n = 3 and flags indices 0 to 3. Results above 10 are held at
      // 10.
      long n = std::lround(r / 10000.0);
      if (n > 10) n = 10;
      for (long m = 0; m <= n; ++m) s.installed_mods[m] = 1;
    }
  } else {
    mods = 8;
    static const double kWeights[] = {0, 1000, 2000, 4020, 8060, 16200, 32400, 64900, 130000};
    if (r > 10.0) {
      // Greedy from the largest weight, accepting a reading down to 99.5% of a weight and
      // subtracting 99.9% of it. For example, r = 5030 flags 3 (leaving 1014.02), then 1, then 0,
      // so the installed text is "1,3".
      for (int m = 8; m >= 0; --m) {
        if (kWeights[m] * 0.995 <= r) {
          s.installed_mods[m] = 1;
          r -= kWeights[m] * 0.999;
        }
      }
    } else {
      s.installed_mods[0] = 1;
    }
  }

  std::string installed;
  for (int m = 1; m <= mods; ++m) {
    if (!s.installed_mods[m]) continue;
    if (!installed.empty()) installed += ",";
    installed += std::to_string(m);
  }
  // "None" means only index 0 was flagged. "Unknown!" means no flag was set at all.
  if (installed.empty()) installed = s.installed_mods[0] ? "None" : "Unknown!";

  // Only required MODs 1 to 8 are compared, and the first missing one raises a single popup before
  // the loop stops.
  for (int m = 1; m <= 8; ++m) {
    if (!required[m] || s.installed_mods[m]) continue;
    if (!aborted()) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "  Wrong TUA MOD(s) For The Selected Test Program!\n\n              TUA MODs Installed:  %s\n"
                    "              TUA MODs Required:  %s\n\nSelect 'ABORT' To Stop The Test Process.  Choosing\n"
                    "   'CONTINUE' May Invalidate The Test Results!",
                    installed.c_str(), s.required_mods.c_str());
      if (ask_abort_continue("WARNING: TUA MOD LEVEL MISMATCH", text)) AbortFlag(1);
    }
    break;
  }
}

long UTL_FailureCount() { return state().failure_count; }
long UTL_TestCount() { return state().test_count; }
long UTL_ModuleStatusCode() { return state().module_status; }
double UTL_RemainingWait() { return state().remaining_wait; }
const char* UTL_DiagnosticMsg() { return state().diagnostic.c_str(); }
long UTL_ReportLineCount() { return static_cast<long>(state().report.size()); }
// The pointer is into the vector's storage, so it becomes invalid when TPSWriteToBuffer grows the
// buffer.
const char* UTL_ReportLine(long index) {
  const auto& r = state().report;
  return index >= 0 && index < static_cast<long>(r.size()) ? r[static_cast<std::size_t>(index)].data() : nullptr;
}
long UTL_InstalledMod(int index) { return index >= 0 && index <= 10 ? state().installed_mods[index] : 0; }
void UTL_SetPanelFolder(const char* base_folder, const char* subfolder) {
  state().panel_base = base_folder ? base_folder : "";
  state().panel_sub = subfolder ? subfolder : "";
}
void UTL_SetTuaIdent(float kilo_ohms) { state().tua_ident_kohm = kilo_ohms; }
void UTL_SetRequiredMods(const char* list) { state().required_mods = std::string(list ? list : "").substr(0, 80); }
void UTL_SetModIdentifier(int index, const char* identifier) {
  if (index < 0 || index >= 99) return;
  char* id = state().mod_ids[index];
  // Keeps at most 3 characters, and index 3 always ends the text.
  std::strncpy(id, identifier ? identifier : "", 3);
  id[3] = '\0';
}

namespace testsys {
// Replaces the whole State, including the report lines, counters, snapshots and panel folders.
void utility_reset() { testsys::utility::state() = testsys::utility::State{}; }
}  // namespace testsys

}  // namespace quorvin
