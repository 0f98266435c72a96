// The pieces of the dynamic acquisition that hold no instrument: the NMEA watch, the
// GPS-fix lamp's reading of a squitter, the flight's verdict, the live text boxes and the
// diagnostic numbers of the instrument calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/settings.h"

namespace varnel {

// Watches the generator's NMEA text until a GGA, RMC or GSV sentence is seen. Every
// complete sentence ("$" to CR) is judged, not only the first: the first read may begin at
// any sentence of the generator's second (VTG, GSA), and a healthy stream must not fail on
// where the read happened to begin. The text kept while watching is bounded.
class NmeaWatch {
 public:
  enum class State { kWatching, kValid, kAbort };
  // One iteration's text. kAbort at the 10th iteration without a valid sentence.
  State feed(std::string_view text);
  bool valid() const { return counter_ == 0; }

  static constexpr std::size_t kBufferSize = 1024;

 private:
  int counter_ = 1;
  std::string buffer_;
};

// Type code of a 112-bit squitter (first ME byte >> 3); -1 for any other length.
int squitter_type_code(std::string_view message);

// The GPS-fix lamp of a type code: 2 green (airborne position, GNSS height or
// high-precision codes), 1 yellow, 0 no change.
int fix_evidence(int type_code);

// The route's nominal duration and whether the generator's elapsed time matches it
// within 60 s (the difference truncated toward zero).
double nominal_flight_seconds(const GeneratorSettings& settings);
bool flight_completed(double nominal_seconds, long elapsed_seconds);

// Appends text to a live text box: with auto scroll the oldest 350 lines go once the box
// holds more than 512; without it nothing is trimmed and the auto-scroll check box becomes
// the active control.
void show_live_text(int panel, int control, std::string_view text);

// An instrument call of the dynamic test: the status goes to last_status; a negative one
// is shown and, with the diagnostics argument and a number, the diagnostic line reads
// "Diagnostic Message:  <model> error <number>.". Returns the status.
long dynamic_call(const char* model, long status, int number = 0);

// DYNA_MAIN's diagnostic line.
void dynamic_diagnostic(std::string_view text);

}  // namespace varnel
