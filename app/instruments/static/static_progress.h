// The progress dialog of the static sequences (progress_state) and its refresh.
#pragma once

namespace varnel {

// Where the sequences' progress dialogs stand (top, left), from their first frame on.
inline constexpr int kSequenceProgressTop = 180;
inline constexpr int kSequenceProgressLeft = 345;

// Discards a dialog left from before, creates "Instrument Setup" and takes the start time.
void start_static_progress();
// Whole seconds since the start against progress_total.
void refresh_static_progress();
// A capture window: trunc(trunc(t) * 100 / window) for t seconds into it.
void show_window_progress(double t, double window);
void set_progress_title(const char* title);
void show_static_progress(bool shown);
void discard_static_progress();

}  // namespace varnel
