// The GPS generator's two-slot wrapper: what the shell uses of it.
#pragma once

#include <cstdint>

namespace varnel {

// Run flags of the test sequences.
extern int32_t close_block_flag;       // a static sequence or dynamic test runs
extern int32_t acquisition_idle_flag;  // no dynamic acquisition or test-set monitor runs
extern int32_t generator_running_flag; // this program has the generator's simulation running

inline constexpr int32_t kGeneratorBadSlot = -1005;
inline constexpr int32_t kGeneratorNotOpen = 0x3FFFFC01;

// Simulation state of slot 1 into state (first word of the reply); a slot that holds no
// real generator returns 0 and leaves state unchanged.
int32_t PellamGen_read_Sim_TRun(int16_t slot, char* state);
// Toggles the simulation of slot 1 between running and stopped.
int32_t PellamGen_Sim_TRun(int16_t slot);
// Closes slot 1 or 2.
int32_t PellamGen_close(int16_t slot);

}  // namespace varnel
