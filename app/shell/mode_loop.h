// Start-up and the static/dynamic mode loop.
#pragma once

#include <string>

namespace varnel {

// Name of the single-instance check (one running copy per user and name).
extern std::string single_instance_name;

// Stores the route defaults that have no key in varnel.cfg (once, at program start).
void store_route_defaults();

// The mode loop: each pass reads varnel.cfg and builds, fills and runs the static or the
// dynamic window until a callback quits the event loop. Returns -1 when a start step of a
// pass fails, 0 when another instance runs, else 0 after the quit. The driver library must
// be bound before.
int run_mode_loop(int argc, char** argv);

// Out-of-range settings replaced as each pass does before filling its controls.
void repair_static_settings();
void repair_dynamic_settings();

// Steps of a pass, for tests: build and fill the windows without running the event loop.
int build_static_window();
int build_dynamic_window(int argc, char** argv);

}  // namespace varnel
