#include "app/instruments/generator.h"

namespace varnel {

int32_t close_block_flag = 0;
int32_t acquisition_idle_flag = 1;
int32_t generator_running_flag = 0;

// No generator driver is built yet: both slots hold no real generator, which the wrapper
// answers like a simulated slot, without I/O.
PellamStatus PellamGen_read_Sim_TRun(short slot, char* /*state*/, std::size_t /*size*/) {
  return slot == 1 ? 0 : kGeneratorBadSlot;
}

PellamStatus PellamGen_Sim_TRun(short slot) { return slot == 1 ? 0 : kGeneratorBadSlot; }

PellamStatus PellamGen_close(short slot) { return slot == 1 || slot == 2 ? 0 : kGeneratorBadSlot; }

}  // namespace varnel
