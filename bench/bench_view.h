// The panel toolkit's Qt view for benchmarks (offscreen unless a platform is set), or the
// bare model. False when the view was asked for and could not start.
#pragma once

#include <stdlib.h>

#include "platform/ui/qt/view.h"
#include "platform/ui/ui.h"

inline bool with_view(bool on) {
  static bool installed = false;
  if (on && !installed) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "varnel_bench";
    static char* argv[] = {name, nullptr};
    installed = varnel::ui::qt::install_view(argc, argv);
  }
  varnel::ui::set_driver(on ? varnel::ui::qt::view_driver() : nullptr);
  return !on || installed;
}
