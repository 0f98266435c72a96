/*
 * Collects the text of a static capture: a UF4 measurement and monitor-register passes over fixed
 * time windows are appended to capture_text and echoed into the CALDER page's text box.
 * measure_uf4 starts the airborne window's clock, and capture_register_pass continues it for the
 * airborne 1090 pass; the other passes start their own clocks. The passes poll abort_flag and
 * setup_cancel_flag and set sequence_stop_flag, which also ends a pass's reading loop.
 */
#include <cstring>
#include <string>

#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/static_progress.h"
#include "app/instruments/static/static_sequence.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

CaptureText capture_text = {};

namespace {

// The UF4 measurement fills the first 15 s of the airborne pass's 45 s window, so its progress
// stops at one third.
constexpr double kUf4Seconds = 15.0;

struct PassParameters {
  bool uat;
  double window;
  int count;
  int check_index;
  int check_fields[4];
  const char* first_word;
  const char* header;
};

// Indexed by the CapturePass value, so the rows must follow that enum's order. A repeat is judged
// on the reply at check_index: check_fields[0] must equal first_word, and the other three fields
// must not all be "0".
constexpr PassParameters kPasses[] = {
    {false, 45.0, 11, 0, {1, 11, 12, 13}, "PASS", "[AIRBORNE]\n"},
    {false, 50.0, 11, 1, {1, 11, 12, 13}, "PASS", "[SURFACE]\n"},
    {true, 50.0, 3, 0, {1, 13, 14, 15}, "AVAI", "[AIRBORNE]\n"},
    {true, 50.0, 3, 0, {1, 13, 14, 15}, "AVAI", "[SURFACE]\n"},
};

bool cancelled() { return abort_flag || setup_cancel_flag; }

// Waits until `window` seconds have passed since start, showing the window's progress.
void run_window(double start, double until, double window) {
  // The window is timed from start, not from the call, so time already spent counts: the airborne
  // pass resumes at 15 s of 45.
  while (sys::timer_seconds() - start < until && !cancelled()) {
    show_window_progress(sys::timer_seconds() - start, window);
    ui::wait_for_events();
  }
}

long read_monitor_reply(const PassParameters& p, int index, char* reply, std::size_t size) {
  const short i = static_cast<short>(index);
  return p.uat ? AtcCalder_read_Uat_Adsb_Monitor_PTC(1, i, reply, size)
               : AtcCalder_read_Adsb_Monitor_Register(1, i, reply, size);
}

// A first check reply that failed, or whose position fields are all "0".
bool needs_repeat(const PassParameters& p, const char* reply) {
  if (std::strcmp(get_reply_field(reply, p.check_fields[0]), p.first_word) != 0) return true;
  for (int k = 1; k < 4; ++k)
    if (std::strcmp(get_reply_field(reply, p.check_fields[k]), "0") != 0) return false;
  return true;
}

}  // namespace

void clear_capture_text() {
  capture_text.length = 0;
  capture_text.text[0] = '\0';
}

void append_capture_text(std::string_view piece) {
  // room leaves one byte for the terminator and keeps length at most kCaptureTextSize - 1; with 3
  // bytes left, the piece "UF4," becomes "UF".
  const std::size_t room = kCaptureTextSize - 1 - capture_text.length;
  const std::size_t n = piece.size() < room ? piece.size() : room;
  std::memcpy(capture_text.text + capture_text.length, piece.data(), n);
  capture_text.length += n;
  capture_text.text[capture_text.length] = '\0';
  // The text box gets the same truncated piece, so it stays equal to capture_text.
  ui::append_text_box(panels.CALDER, CALDER_TEXTBOX, piece.substr(0, n));
}

void measure_uf4(double* t0) {
  // A reply whose first field is not PASS repeats the whole measurement once; the second reply is
  // kept whatever it says.
  for (int tries = 1;; ++tries) {
    clear_capture_text();
    check_status(AtcCalder_Xpdr_Meas_UF4_State(1, 1));
    *t0 = sys::timer_seconds();
    set_progress_title("Acquiring progress");
    show_static_progress(true);
    run_window(*t0, kUf4Seconds, kPasses[0].window);
    // An abort during the window raises sequence_stop_flag so the later steps stop.
    if (abort_flag) sequence_stop_flag = 1;
    check_status(AtcCalder_Xpdr_Meas_UF4_State(1, 0));
    char reply[1024] = "";
    // A failed read ends the measurement with nothing appended.
    if (check_status(AtcCalder_read_Xpdr_Meas_UF4(1, reply, sizeof reply)) < 0) return;
    if (std::strcmp(get_reply_field(reply, 1), "PASS") == 0 || tries == 2) {
      append_capture_text("UF4,");
      append_capture_text(reply);
      return;
    }
  }
}

void capture_register_pass(CapturePass kind, double window_start) {
  const PassParameters& p = kPasses[static_cast<int>(kind)];
  append_capture_text(p.header);
  int pass = 0, index = 0;
  bool repeat = false;
  for (;;) {
    if (repeat) {
      refresh_static_progress();
      show_static_progress(true);
    }
    check_status(p.uat ? AtcCalder_Uat_Adsb_Monitor_Start(1) : AtcCalder_Adsb_Monitor_All(1));
    if (p.uat) set_progress_title("Acquiring progress");
    if (kind != CapturePass::kAirborne1090) {  // the airborne window began with the UF4 measurement
      show_static_progress(true);
      window_start = sys::timer_seconds();
    }
    run_window(window_start, p.window, p.window);
    show_static_progress(false);
    if (abort_flag) sequence_stop_flag = 1;
    check_status(p.uat ? AtcCalder_Uat_Adsb_Monitor_Stop(1) : AtcCalder_Adsb_Monitor_Stop(1));
    // A repeated surface 1090 pass keeps its index: it checks reply 1, so reply 0 is already in
    // the capture and reading resumes at 1. Every other pass checks reply 0 and starts over.
    if (!(repeat && kind == CapturePass::kSurface1090)) index = 0;
    // Other passes clear the stop flag here, so only abort_flag or setup_cancel_flag stops their
    // reading loop; the airborne pass keeps a stop raised during its window or the UF4
    // measurement.
    if (kind != CapturePass::kAirborne1090) sequence_stop_flag = 0;
    repeat = false;
    while (!sequence_stop_flag && !setup_cancel_flag && !abort_flag) {
      ui::process_system_events();
      if (index == p.count) {
        sequence_stop_flag = 1;
        ui::process_system_events();
        break;
      }
      char reply[1024] = "";
      read_monitor_reply(p, index, reply, sizeof reply);
      // An empty reply is asked for again after 1 s at the same index, with no limit until a flag
      // stops the loop.
      if (reply[0] == '\0') {
        wait_seconds(1.0);
        continue;
      }
      // pass counts replies at check_index across repeats, so only the first one can cause a
      // repeat and each call repeats at most once; the new window starts now.
      if (index == p.check_index && ++pass == 1 && needs_repeat(p, reply)) {
        repeat = true;
        window_start = sys::timer_seconds();
        break;
      }
      append_capture_text(reply);
      ++index;
      wait_seconds(1.0);
    }
    if (!repeat) return;
  }
}

void capture_antenna() {
  append_capture_text("[ANTENNA]\n");
  short antenna = 0;
  if (check_status(AtcCalder_read_Xpdr_Antenna_Select(1, &antenna)) < 0) return;
  append_capture_text(antenna == 0 ? "ANT,Top\n" : "ANT,Bottom\n");
}

}  // namespace varnel
