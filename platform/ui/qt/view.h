// The Qt 6 Widgets view of the panel model: real windows kept in step with every model
// change, the operator's input turned into model input. Works with a display and under
// QT_QPA_PLATFORM=offscreen. The program calls install_view() once at start; nothing else
// of the program sees Qt.
#pragma once

#include "platform/ui/driver.h"

namespace varnel::ui::qt {

// Creates the Qt application (if none exists) and installs the view as the model's
// driver. argc/argv are kept by Qt and must outlive the view. False when Qt cannot start
// (no display).
bool install_view(int& argc, char** argv);
// Removes the view (windows closed, default driver back). The Qt application stays.
void uninstall_view();
// The view as a driver, for stacking under the scripted operator; nullptr when not installed.
Driver* view_driver();
// How many turns gave up waiting for a window they showed to be put on the screen (a window
// system that never answered), for tests: a window that nothing will show is not waited for.
int shown_waits_timed_out();

}  // namespace varnel::ui::qt
