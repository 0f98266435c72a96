// The operator's generator settings that loading the generator's defaults would lose:
// read before the load and written back after it, the static and the dynamic scenario
// alike. Only what was read is written back, and never an empty text (the generator
// refuses an empty reference setting).
#pragma once

namespace varnel {

struct KeptGeneratorSettings {
  double direct_cable_loss = 0, coupler_cable_loss = 0, coupler_loss = 0;
  char almanac[100] = "", eref[100] = "", rsrc[100] = "", tsrc[100] = "";
  bool read[7] = {};
};

// How a caller reports a status: the status and the call's diagnostic number (0: none;
// only the reference-source write has one, 7).
using GeneratorStatusReport = long (*)(long status, int number);
// between: called between groups of calls (the static sequence keeps its progress moving); may be null.
void keep_generator_settings(KeptGeneratorSettings& k, GeneratorStatusReport report, void (*between)());
void restore_generator_settings(const KeptGeneratorSettings& k, GeneratorStatusReport report, void (*between)());

}  // namespace varnel
