// The transponder exports that add to the template: the burst-mode and test-mode words
// turned into codes, and the burst-mode code turned into its word.
#include <cstring>

#include "driver/api/brask_exports.h"
#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace quorvin {

namespace {

constexpr short kBurstNormal = 1;
constexpr short kBurstInfinite = 6;

// A slot the template hands to the driver (or to nothing, for another model).
bool connected_instrument(short number) {
  const QuorvinSlot* s = slot(number);
  return s && !s->simulated() && s->connected;
}

}  // namespace

long read_burst(short number, short* state, short* count, short* intcnt, double* gap, long* squitter,
                short* squitter_count, short* burst_mode) {
  char mode[brask::kValueSize] = {};
  auto forward = [&mode](brask::ViSession vi, short* st, short* n, short* ic, double* g, long* sq, short* sc,
                         short*) { return brask::Brask_read_Trans_Burst(vi, st, n, ic, g, sq, sc, mode); };
  auto sim = [](short* st, short* n, short* ic, double* g, long* sq, short* sc, short* bm) {
    SimOut<&QuorvinSimValues::burst_state, &QuorvinSimValues::burst_number, &QuorvinSimValues::burst_count,
           &QuorvinSimValues::burst_gap, &QuorvinSimValues::burst_squitter,
           &QuorvinSimValues::burst_squitter_count>{}(st, n, ic, g, sq, sc);
    sim_put(bm, kBurstInfinite);
    return 0L;
  };
  const long status =
      run_export(kDependent, forward, sim, number, state, count, intcnt, gap, squitter, squitter_count, burst_mode);
  if (status != kAbortFlagSet && connected_instrument(number))
    sim_put(burst_mode, std::strcmp(mode, "NORM") == 0 ? kBurstNormal : kBurstInfinite);
  return status;
}

long set_burst_mode(short number, short burst_mode) {
  auto forward = [](brask::ViSession vi, short code) {
    return brask::Brask_Trans_Burst_Mode(vi, code == kBurstInfinite ? "INF" : "NORM");
  };
  return run_export(kDependent, forward, kSetter, number, burst_mode);
}

// The first word found anywhere in the reply names the mode; "INTL" is looked for before
// "INT".
long read_transponder_mode(short number, short* transmode) {
  struct Word {
    const char* text;
    short code;
  };
  static constexpr Word kWords[] = {{"NORM", 1}, {"DOUB", 2}, {"BURS", 3}, {"INTL", 4},
                                    {"SLS", 5},  {"PAMP", 7}, {"INT", 6},  {"DIV", 8}};
  auto forward = [transmode](brask::ViSession vi, short*) {
    char text[brask::kValueSize] = {};
    const long status = brask::Brask_read_Trans_Mode(vi, text);
    for (const Word& w : kWords)
      if (brask::contains_nocase(text, w.text)) {
        sim_put(transmode, w.code);
        return status;
      }
    return invalid_parameter(2);
  };
  return run_export(kDependent, forward, kSimZero, number, transmode);
}

}  // namespace quorvin
