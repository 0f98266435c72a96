/*
 * Drives the single progress dialog whose handle lives in progress_state. start_static_progress
 * discards any earlier dialog, creates a new one, places it and records the start time in t_start.
 * refresh_static_progress turns whole seconds elapsed since then into a percent of progress_total,
 * and show_window_progress shows a fraction of a capture window instead. Every call except start
 * and discard returns at once while the handle is not positive, so calling them before a start or
 * after a discard does nothing.
 */
#include "app/instruments/static/static_progress.h"

#include <cmath>

#include "app/core/varnel.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {
// Start time in seconds, taken at each start_static_progress; refresh measures elapsed time from
// it.
double t_start = 0.0;
}

void start_static_progress() {
  discard_static_progress();
  progress_state.handle = ui::create_progress_dialog("Instrument Setup", "Percent Complete", false, "");
  // Where the port search's dialog stands, so the sequence's progress stays in one place.
  if (progress_state.handle > 0) ui::set_panel_position(progress_state.handle, kSequenceProgressTop, kSequenceProgressLeft);
  t_start = sys::timer_seconds();
  progress_state.progress_step = 0;
  ui::update_progress_dialog(progress_state.handle, 0);
}

void refresh_static_progress() {
  if (progress_state.handle <= 0) return;
  // Whole seconds since the start, truncated: 59.9 s counts as 59.
  progress_state.progress_step = static_cast<int>(sys::timer_seconds() - t_start);
  // A total of zero or less is taken as 1 so the division never divides by zero. With total 120
  // and 30 s elapsed, the dialog gets 30 * 100 / 120 = 25.
  const int total = progress_state.progress_total > 0 ? progress_state.progress_total : 1;
  ui::update_progress_dialog(progress_state.handle, progress_state.progress_step * 100 / total);
}

void show_window_progress(double t, double window) {
  if (progress_state.handle <= 0) return;
  // The inner trunc drops the fraction of t, the outer one the fraction of the percent: t = 7.8 in
  // a 30 s window gives trunc(700 / 30) = 23.
  ui::update_progress_dialog(progress_state.handle, static_cast<int>(std::trunc(std::trunc(t) * 100.0 / window)));
}

void set_progress_title(const char* title) {
  if (progress_state.handle > 0) ui::set_panel_attribute(progress_state.handle, ui::PanelAttr::Title, title);
}

void show_static_progress(bool shown) {
  if (progress_state.handle <= 0) return;
  if (shown)
    ui::display_panel(progress_state.handle);
  else
    ui::hide_panel(progress_state.handle);
}

void discard_static_progress() {
  if (progress_state.handle > 0) ui::discard_progress_dialog(progress_state.handle);
  // Reset even when no dialog existed, so every later call sees "no dialog" until the next start.
  progress_state.handle = 0;
}

}  // namespace varnel
