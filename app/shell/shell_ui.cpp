#include "app/shell/shell_ui.h"

#include <cstdio>

namespace varnel {

// Until the panel toolkit is bound in, events have nowhere to go and popups go to stderr.
void process_pending_events() {}

void show_file_error_popup(const char* title, const char* line1, const char* line2) {
  std::fprintf(stderr, "%s\n%s\n%s\n", title, line1, line2);
}

}  // namespace varnel

#include "app/shell/config_file.h"

namespace varnel {
// No panels yet: the records in memory are the settings.
void take_settings_from_panels() {}
}  // namespace varnel
