// The program's shared state: run flags, current data files and the settings records.
// Plain globals on the one user-interface thread; written by their owners, read by all.
#pragma once

#include <cstdint>

#include "app/core/settings.h"

namespace varnel {

inline constexpr int kPathSize = 260;
inline constexpr char kNoFile[] = "None";

// Global abort of every long loop: 1 from program start until the first event loop runs,
// set again by the mode change and the quit.
extern int32_t abort_flag;
// A mode change is pending (app_mode already names the next mode).
extern int32_t mode_switch_flag;
// Driver error numbers on the diagnostic line and the generator transcript ("/d").
extern int32_t comm_debug_enabled;
// Cancel of an instrument set-up or port search.
extern int32_t setup_cancel_flag;
// Stop request of the static register reading and the raw dump (1 = stopped).
extern int32_t sequence_stop_flag;
// Status of the last instrument driver call (the generator's stop among them).
extern int32_t last_status;

extern char adsb_file_path[kPathSize];
extern char nmea_file_path[kPathSize];
extern char uat_file_path[kPathSize];

// The shared progress dialog of long operations: its handle (0 when none is shown) and
// the step of the operation that runs out of its total steps.
struct ProgressState {
  int32_t handle;
  int32_t progress_step;
  int32_t progress_total;
};
extern ProgressState progress_state;

// Elapsed time of the last dynamic test, seconds.
extern double test_elapsed_seconds;

// The panels on screen are the dynamic ones. While a mode change is pending app_mode
// already names the next mode and the previous mode's panels are still loaded.
inline bool dynamic_panels_on_screen() {
  return (mode_switch_flag == 0 && app_settings.app_mode == 1) || (mode_switch_flag == 1 && app_settings.app_mode == 0);
}

}  // namespace varnel
