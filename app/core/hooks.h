// Work of a higher layer that a lower one must start. A folder never includes one above it
// (see docs/architecture.md); where its work must start the work of a higher folder it calls
// a hook here, which the shell sets at start-up (register_shell_callbacks). A hook nobody set
// does nothing.
#pragma once

namespace varnel {

struct LayerHooks {
  // The static analysis of the loaded captures, as the Data page's analysis button runs it.
  void (*rerun_static_analysis)() = nullptr;
};
extern LayerHooks layer_hooks;

// Runs the static analysis again through its hook: after a capture or a user-defined setup
// is loaded and after an entry of a data table changes.
void rerun_static_analysis();

}  // namespace varnel
