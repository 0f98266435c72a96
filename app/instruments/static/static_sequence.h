// The static (ramp) tests of the ADS-B Out installation with the Calder: 1090ES and UAT,
// one sequence body; the capture steps and the capture text they build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/instruments/static/gps_fix.h"

namespace varnel {

// 1 when the operator left the intervention popup with SKIP, 0 with OK.
extern int32_t popup_skip_flag;

// The static capture text being built (also shown in CALDER_TEXTBOX), bounded to its
// buffer with room left for the trailer the store appends.
inline constexpr std::size_t kCaptureTextSize = 50000;
struct CaptureText {
  char text[kCaptureTextSize];
  std::size_t length;
};
extern CaptureText capture_text;
void clear_capture_text();
void append_capture_text(std::string_view piece);

enum class CapturePass { kAirborne1090, kSurface1090, kAirborneUat, kSurfaceUat };

// UF4 measurement (1090ES); t0 receives the start of its last try.
void measure_uf4(double* t0);
// One monitor window and the reading of its replies; window_start is used by the 1090ES
// airborne pass (the UF4 measurement's start).
void capture_register_pass(CapturePass kind, double window_start);
void capture_antenna();

int adsb_data_query(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int uat_data_query(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
// Shows the INTERVENT popup with the instruction until OK, SKIP, Abort or the program's
// abort.
void intervention(const char* instruction);
int user_intervention_done(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// "Diagnostic Message:  " and the store's result, or the loaded file's name, after a store.
// Name receives the file name: prefix, date and time with "_" for "-" and ":", extension.
std::string static_capture_name(const char* prefix, const char* extension);

void register_static_callbacks();

}  // namespace varnel
