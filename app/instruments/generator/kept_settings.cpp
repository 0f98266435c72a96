/*
 * Saves slot 1's generator settings into a KeptGeneratorSettings and writes back only those marked
 * as read, in the same groups, calling between after each group except the last.
 */
#include "app/instruments/generator/kept_settings.h"

#include "app/instruments/generator/pellam_gen.h"

namespace varnel {

namespace {

void step(void (*between)()) {
  // A null between is simply skipped.
  if (between) between();
}

}  // namespace

void keep_generator_settings(KeptGeneratorSettings& k, GeneratorStatusReport report, void (*between)()) {
  // A setting counts as read only when its reported status is not negative, and a text must also
  // be non-empty.
  k.read[0] = report(PellamGen_read_Set_DCab(1, &k.direct_cable_loss), 0) >= 0;
  k.read[1] = report(PellamGen_read_Set_CCab(1, &k.coupler_cable_loss), 0) >= 0;
  step(between);
  k.read[2] = report(PellamGen_read_Set_Clos(1, &k.coupler_loss), 0) >= 0;
  k.read[3] = report(PellamGen_read_File_Alm_Filename(1, k.almanac, sizeof k.almanac), 0) >= 0 && k.almanac[0];
  step(between);
  k.read[4] = report(PellamGen_read_Set_ERef(1, k.eref, sizeof k.eref), 0) >= 0 && k.eref[0];
  k.read[5] = report(PellamGen_read_Set_RSrc(1, k.rsrc, sizeof k.rsrc), 0) >= 0 && k.rsrc[0];
  step(between);
  k.read[6] = report(PellamGen_read_Set_TSrc(1, k.tsrc, sizeof k.tsrc), 0) >= 0 && k.tsrc[0];
}

void restore_generator_settings(const KeptGeneratorSettings& k, GeneratorStatusReport report, void (*between)()) {
  // Each write's status goes to report, whose result is ignored here, so a failed write does not
  // stop the later ones.
  if (k.read[0]) report(PellamGen_Set_DCab(1, k.direct_cable_loss), 0);
  if (k.read[1]) report(PellamGen_Set_CCab(1, k.coupler_cable_loss), 0);
  step(between);
  if (k.read[2]) report(PellamGen_Set_Clos(1, k.coupler_loss), 0);
  if (k.read[3]) report(PellamGen_File_Alm_Load(1, k.almanac), 0);
  step(between);
  if (k.read[4]) report(PellamGen_Set_ERef(1, k.eref), 0);
  if (k.read[5]) report(PellamGen_Set_RSrc(1, k.rsrc), 7);
  step(between);
  if (k.read[6]) report(PellamGen_Set_TSrc(1, k.tsrc), 0);
}

}  // namespace varnel
