/*
 * Holds the hook table; the forwarder does nothing while unset.
 */
#include "app/core/hooks.h"

namespace varnel {

LayerHooks layer_hooks;

void rerun_static_analysis() {
  if (layer_hooks.rerun_static_analysis) layer_hooks.rerun_static_analysis();
}

}  // namespace varnel
