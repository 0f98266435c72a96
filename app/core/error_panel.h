// The error panel ERRORMSG and the table that turns a status into its message.
#pragma once

#include <cstdint>

namespace varnel {

struct ErrorCodeEntry {
  int32_t code;
  char text[256];
};

// The rows in table order, closed by the terminator row {-1, ""}.
extern const ErrorCodeEntry kErrorCodeTable[];

// Message of code in a shared static buffer; empty when the table lacks the code.
const char* error_message_for_code(int32_t code);

// Puts the message (or "Communication Error") on ERRORMSG and shows it, not modal.
void show_error(int32_t code);

// The panel is up, and since when (seconds of the program clock).
struct ErrorPanelState {
  int32_t shown;
  double time_shown;
};
extern ErrorPanelState error_panel_shown;

// The main windows' rule: hides ERRORMSG when it has been up more than 5.0 s.
void error_panel_rule();
// Hides ERRORMSG and clears the state (its close box).
void hide_error_panel();

}  // namespace varnel
