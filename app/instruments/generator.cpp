#include "app/instruments/generator.h"

namespace varnel {

int32_t close_block_flag = 0;
int32_t acquisition_idle_flag = 1;
int32_t generator_running_flag = 0;

// No generator driver is built yet: both slots hold no real generator, which the wrapper
// answers like a simulated slot, without I/O.
int32_t PellamGen_read_Sim_TRun(int16_t slot, char* /*state*/) { return slot == 1 ? 0 : kGeneratorBadSlot; }

int32_t PellamGen_Sim_TRun(int16_t slot) { return slot == 1 ? 0 : kGeneratorBadSlot; }

int32_t PellamGen_close(int16_t slot) { return slot == 1 || slot == 2 ? 0 : kGeneratorBadSlot; }

}  // namespace varnel
