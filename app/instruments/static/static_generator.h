// The GPS generator in the static tests: its two links opened and checked, a STATIC
// scenario at the reference position built and started, released on a cancel, and the
// question at the end of a run whether the scenario keeps running.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnel {

enum class GeneratorOpen {
  kOk,
  kEthernetFailed,  // the caller closes slot 1
  kSerialFailed,    // the caller closes slots 1 and 2
};
// Opens slot 1 (Ethernet), reads the serial number, stops a simulation found running,
// opens slot 2 (the NMEA port) and checks that it answers with the generator's address.
// Every failure has been shown.
GeneratorOpen open_static_generator();
// Builds and starts the STATIC scenario; false when the run was cancelled before the
// defaults load (the Calder and the generator are then released).
bool setup_static_scenario();
// After a cancel while or after the scenario was set up: waits up to 4 s for the
// simulation to report "Running", then releases the generator.
void cancel_release_generator();
// The end-of-run question (answered through Pellam_Popup); Stop releases the generator.
void ask_generator_continue();

// "Running" within the first 10 characters of a state reply, letters in any case.
bool simulation_running(std::string_view state);

}  // namespace varnel
