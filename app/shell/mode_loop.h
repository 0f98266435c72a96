// Start-up and the static/dynamic mode loop, and the serial-port list of the COM-port rings.
#pragma once

#include <cstdint>
#include <string>

namespace varnel {

inline constexpr int32_t AUTO_COMM_PORT = 33;  // value of the "Auto" entry ending every COM-port ring
inline constexpr int kSerialPortListSize = 255;

extern int32_t serial_port_list[kSerialPortListSize];
extern int32_t serial_port_count;

// Name of the single-instance check (one running copy per user and name).
extern std::string single_instance_name;

// Stores the route defaults that have no key in varnel.cfg (once, at program start).
void store_route_defaults();

// The mode loop: each pass reads varnel.cfg and builds, fills and runs the static or the
// dynamic window until a callback quits the event loop. Returns -1 when a start step of a
// pass fails, 0 when another instance runs, else 0 after the quit. The driver library must
// be bound before.
int run_mode_loop(int argc, char** argv);

// Searches the serial ports and rebuilds the COM-port rings of the current mode.
void fill_comm_port_lists();
// COM numbers of the serial resources, at most capacity of them; 0 when the resource
// manager cannot be opened.
int32_t find_serial_ports(int32_t* ports, int capacity = kSerialPortListSize);
// Ascending order of two int32 values passed by address: the first minus the second.
int compare_ints(const void* a, const void* b);

// Out-of-range settings replaced as each pass does before filling its controls.
void repair_static_settings();
void repair_dynamic_settings();

// The dynamic set-up tab for the test set atc_generator names (the Brask, else the
// Calder): ring index, RF-port items, its link values, the cable-loss button and frame.
void choose_dynamic_test_set();

// Steps of a pass, for tests: build and fill the windows without running the event loop.
int build_static_window();
int build_dynamic_window(int argc, char** argv);

// "HH:MM:SS" of an elapsed time in seconds, each part truncated.
void format_elapsed_time(double seconds, char (&text)[32]);

}  // namespace varnel
