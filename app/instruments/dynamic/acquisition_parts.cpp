/*
 * Helpers of the dynamic acquisition that touch no instrument. NmeaWatch buffers successive NMEA
 * reads and judges every complete sentence. The squitter functions turn a 112-bit hex text into a
 * GPS-fix lamp level. The flight functions compare the generator's elapsed time with the route's
 * nominal duration, and dynamic_call sends every instrument status to last_status, the error panel
 * and DYNA_MAIN's diagnostic line.
 */
#include "app/instruments/dynamic/acquisition_parts.h"

#include <cmath>
#include <cstdlib>

#include "app/core/error_panel.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

NmeaWatch::State NmeaWatch::feed(std::string_view text) {
  // Once a valid sentence has been seen, counter_ stays 0, so later calls return kValid without
  // buffering their text.
  if (counter_ == 0) return State::kValid;
  buffer_.append(text.substr(0, kBufferSize));
  // counter_ starts at 1 and counts calls; the call that finds it at 10 returns kAbort after its
  // text is buffered but before that text is judged.
  if (counter_++ >= 10) return State::kAbort;
  std::size_t consumed = 0;
  for (std::size_t dollar = buffer_.find('$'); dollar != std::string::npos; dollar = buffer_.find('$', consumed)) {
    const std::size_t cr = buffer_.find('\r', dollar);
    // A '$' with no CR after it is an unfinished sentence: judging stops here and the sentence is
    // kept for the next call.
    if (cr == std::string::npos) break;
    const std::string_view sentence(buffer_.data() + dollar, cr - dollar);
    for (const char* kind : {"$GPGGA", "$GPRMC", "$GPGSV"}) {
      if (sentence.starts_with(kind)) {
        counter_ = 0;
        buffer_.clear();
        return State::kValid;
      }
    }
    consumed = cr + 1;
  }
  // Judged sentences go; an unfinished one stays (a sentence is far shorter than the bound).
  buffer_.erase(0, consumed);
  // Only the newest kBufferSize bytes are kept, so a stream that never sends a CR cannot grow the
  // buffer.
  if (buffer_.size() > kBufferSize) buffer_.erase(0, buffer_.size() - kBufferSize);
  return State::kWatching;
}

int squitter_type_code(std::string_view message) {
  if (message.size() != 28) return -1;
  // Twenty-eight hex digits make 112 bits, and digits 8 and 9 are the fifth byte. The end check
  // rejects a byte that is not two hex digits. Example: "58" is 88, and 88 >> 3 gives type code
  // 11, which fix_evidence reads as green.
  const std::string byte(message.substr(8, 2));
  char* end = nullptr;
  const long v = std::strtol(byte.c_str(), &end, 16);
  if (end != byte.c_str() + 2) return -1;
  return static_cast<int>(v >> 3);
}

int fix_evidence(int type_code) {
  if ((type_code >= 9 && type_code <= 12) || type_code == 20 || type_code == 21) return 2;
  if ((type_code >= 13 && type_code <= 18) || type_code == 22) return 1;
  return 0;
}

double nominal_flight_seconds(const GeneratorSettings& s) {
  // Example: 10 nmi at 120 kts is 300 s; adding a 2 min delay gives 420 s.
  return 3600.0 * s.test_distance_nmi / s.test_speed_kts + 60.0 * s.delay_time_min;
}

bool flight_completed(double nominal_seconds, long elapsed_seconds) {
  // Example: with a nominal 420 s, an elapsed 479 s gives -59, so the flight is complete; an
  // elapsed 480 s gives -60, so it is not.
  const double difference = std::trunc(nominal_seconds - static_cast<double>(elapsed_seconds));
  return std::fabs(difference) < 60.0;
}

void show_live_text(int panel, int control, std::string_view text) {
  // With auto scroll off the box stays where the operator scrolled it.
  ui::set_attribute(panel, control, ui::CtrlAttr::AutoScroll, app_settings.auto_scroll ? 1 : 0);
  if (app_settings.auto_scroll) {
    int lines = 0;
    ui::get_num_text_box_lines(panel, control, lines);
    if (lines > 512) ui::delete_text_box_lines(panel, control, 0, 350);
    ui::append_text_box(panel, control, text);
  } else {
    // The box keeps what it shows and grows untrimmed (within the toolkit's own bound).
    ui::set_active_ctrl(panel, INST_SETUP_AUTO_SCROLL);
    ui::append_text_box(panel, control, text);
  }
}

void dynamic_diagnostic(std::string_view text) { ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, text); }

long dynamic_call(const char* model, long status, int number) {
  // Every status, good or bad, is recorded. A number of 0 still shows the error but never writes
  // the diagnostic line.
  last_status = static_cast<int32_t>(status);
  if (status >= 0) return status;
  show_error(static_cast<int32_t>(status));
  if (comm_debug_enabled && number > 0)
    dynamic_diagnostic("Diagnostic Message:  " + std::string(model) + " error " + std::to_string(number) + ".");
  return status;
}

}  // namespace varnel
