// The TACAN functions that are more than one row: the trigger-output location by TACAN
// mode, its read-back, and the generator mode with its configuration.
#include <cstring>
#include <string>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/tacan.h"
#include "driver/brask/text.h"

namespace brask {

namespace {

// Location words by code, and the TACAN modes (bit 1 << code) that accept each.
constexpr const char* kTacanTriggerWords[] = {"TSQU", "REPL", "ECHO", "IDEN",  "UUTI", "UUTR", "ARB",
                                              "MRB",  "NREF", "15HZ", "135HZ", "INT",  "RSQU"};
constexpr int kTriggerCodes = 13;
enum : unsigned { kGA = 1u << 1, kIGA = 1u << 2, kAA = 1u << 3, kIAA = 1u << 4, kBGA = 1u << 5, kBAA = 1u << 6 };
constexpr unsigned kAllModes = kGA | kIGA | kAA | kIAA | kBGA | kBAA;
constexpr unsigned kTriggerModes[kTriggerCodes] = {
    kAllModes, kAllModes, kAllModes, kAllModes, kAllModes,  // TSQU REPL ECHO IDEN UUTI
    kAA | kIAA | kBAA,                                      // UUTR
    kGA,                                                    // ARB
    kGA | kAA,                                              // MRB
    kIGA | kIAA,                                            // NREF
    kGA | kIGA | kAA | kIAA,                                // 15HZ
    kGA,                                                    // 135HZ
    kAA | kIAA | kBAA,                                      // INT
    kAA | kIAA,                                             // RSQU
};

// The reply lists the locations after the position in the order GA, IGA, BGA, AA, IAA,
// BAA: the value number by TACAN mode code (0: outside 1..6).
constexpr int kTriggerValueOfMode[kTacanModes + 1] = {1, 2, 3, 5, 6, 4, 7};

}  // namespace

long Brask_Gen_Trigger_Out_Location(ViSession vi, short trigger) {
  short mode = 0;
  const long status = Brask_read_Tacan_Mode(vi, &mode);
  if (trigger < 0 || trigger >= kTriggerCodes) return param_out_of_range(2);
  if (failed(status)) return status;
  if (mode < 1 || mode > kTacanModes || !(kTriggerModes[trigger] >> mode & 1u)) return param_out_of_range(2);
  // A completion code of the mode read (serial, term character) is no failure.
  const std::string line =
      std::string(":TAC:TRIG:OUT:LOC:") + kTacanModeWords[mode - 1] + " " + kTacanTriggerWords[trigger];
  copy_bounded(OutBuffer, line);
  waittime = 0.08;
  return Brask_writeInstrData(vi, OutBuffer);
}

long Brask_read_Gen_Trigger_Out(ViSession vi, short trigmode, short* trigger, double* position) {
  const long status = query(vi, ":TAC:TRIG:OUT?", 100);
  if (failed(status)) return status;
  if (const long refused = convert_value(out_real(1), Arg(position))) return refused;
  const int n = trigmode >= 1 && trigmode <= kTacanModes ? kTriggerValueOfMode[trigmode] : 1;
  const char* text = Buffer[n - 1];
  for (int code = 0; code < kTriggerCodes; ++code) {
    if (contains_nocase(text, kTacanTriggerWords[code])) {
      if (trigger) *trigger = static_cast<short>(code);
      return status;
    }
  }
  return kNotInThisMode;
}

long Brask_Gen_Tacan_Mode(ViSession vi, short tacanmode) {
  static constexpr Command kRow = {
      .text = ":TAC:GEN:MODE",
      .params = {in_choice(words(kTacanGenModeWords)).coded(kTacanGenModeCodes)}};
  if (tacanmode == 2 || tacanmode == 3) return 0;  // codes without a mode
  return run(kRow, vi, tacanmode);
}

namespace {

// The generator-mode queries and the value holding the offset of each channel series
// (CHANX, CHANY, CHANW, CHANZ; 0: none in this reply).
struct GenModeQuery {
  const char* text;
  int offset_value[4];
};
constexpr const char* kChannelSeries[] = {"CHANX", "CHANY", "CHANW", "CHANZ"};
constexpr GenModeQuery kGenMode{":TAC:GEN:MODE?", {5, 6, 0, 0}};
constexpr GenModeQuery kGenMode2{":TAC:GEN:MOD2?", {7, 8, 9, 10}};

long read_generator_mode(const GenModeQuery& q, ViSession vi, short* tacanmode, double* txfreq, double* rxfreq,
                         short* chan, double* offset) {
  const long status = query(vi, q.text, 200);
  if (failed(status)) return status;
  convert_value(out_word(1, words(kTacanGenModeWords), kUnmatchedLeave).coded(kTacanGenModeCodes), Arg(tacanmode));
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(Buffer[0], kChannelSeries[i]) == 0) n = q.offset_value[i];
  if (n == 0) {
    if (offset) *offset = 0.0;  // this reply carries no offset for the mode
  } else if (const long refused = convert_value(out_real(n), Arg(offset))) {
    return refused;
  }
  return Brask_read_Gen_Config(vi, txfreq, rxfreq, chan);
}

}  // namespace

long Brask_read_Tacan_Gen_Mode(ViSession vi, short* tacanmode, double* txfreq, double* rxfreq, short* chan,
                               double* offset) {
  return read_generator_mode(kGenMode, vi, tacanmode, txfreq, rxfreq, chan, offset);
}
long Brask_read_Tacan_Gen_Mode2(ViSession vi, short* tacanmode, double* txfreq, double* rxfreq, short* chan,
                                double* offset) {
  return read_generator_mode(kGenMode2, vi, tacanmode, txfreq, rxfreq, chan, offset);
}

}  // namespace brask
