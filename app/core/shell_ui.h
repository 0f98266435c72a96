// The few user-interface services the shell's non-panel code needs.
#pragma once

namespace varnel {

// Runs the pending user-interface events once, without waiting.
void process_pending_events();

// File-error popup of the file writers: title, two message lines, one "CONTINUE" button.
void show_file_error_popup(const char* title, const char* line1, const char* line2);

}  // namespace varnel
