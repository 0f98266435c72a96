// Every table-driven command function: the rows of the *.def tables run by the engine.
#include "driver/brask/commands.h"

#include "driver/brask/command.h"
#include "driver/brask/tacan.h"
#include "driver/codec/state.h"

namespace brask {

namespace {

// Prefixes for kModeWord inputs: any text that begins with one of them, or exactly "NONE", is
// admitted.
constexpr const char* kModePrefixes[] = {"INT", "TRAN", "TAC", "CW", "ADSBO"};
constexpr const char* kPowerWords[] = {"NORM", "IND"};
constexpr const char* kCoherencyWords[] = {"COH", "NCOH"};
constexpr const char* kTimeBaseWords[] = {"EXT", "INT"};
constexpr const char* kTopWord[] = {"TOP"};
constexpr const char* kChannelWords[] = {"TOP", "BOTT"};
constexpr const char* kParityWords[] = {"NONE", "ODD", "EVEN"};
constexpr const char* kZeroOne[] = {"0", "1"};
constexpr const char* kOneWord[] = {"1"};
constexpr const char* kCodeWords[] = {"A", "B"};
constexpr const char* kInterModeWords[] = {"NORM", "PAMP", "INT", "SDIF", "ECHO"};
constexpr const char* kLocationWords[] = {"REPL", "INT"};
constexpr const char* kControlStateWords[] = {"OFF", "ON", "CW"};
constexpr const char* kOffsetWords[] = {"MARK", "NOM", "SPAC"};
constexpr const char* kSlsWords[] = {"IGN", "RESP"};
constexpr const char* kMeasModeWords[] = {"MODE1", "MODE2", "MODEA", "MODEC", "ACLA",
                                          "ACLC",  "MODES", "MODE4", "MODE5"};
constexpr const char* kTableModeWords[] = {"MODE1", "MODE2", "MODEA", "MODEC", "ACLA",
                                           "ACLC",  "MODES", "MODE4", "MODE5", "NONE"};
constexpr const char* kDelaySourceWords[] = {"DIST", "TIME"};
constexpr const char* kModeCSourceWords[] = {"ALT", "CODE"};
constexpr const char* kSifFormatWords[] = {"NORM", "IDEN", "EMER"};
constexpr const char* kMode4SourceWords[] = {"USER", "CHAL"};
constexpr const char* kTranVariationModes[] = {"MODE1", "MODE2", "MODEA", "MODEC", "ACLA", "ACLC", "ACSA",
                                               "ACSC",  "MODE4", "MSL",   "MSSH",  "MODE5", "NONE"};
constexpr const char* kIntVariationModes[] = {"MODE1", "MODE2", "MODEA", "MODEC", "ACLA", "ACLC",
                                              "MODE4", "MODES", "M5L1",  "M5L2",  "NONE"};
constexpr const char* kVariationActions[] = {"MOD", "DEL"};
constexpr const char* kTacanOpModeWords[] = {"NORM", "IA", "FA"};
constexpr const char* kTacanRiseWords[] = {"NORM", "SLOW", "FAST"};
constexpr const char* kTacanIntTypeWords[] = {"OFF", "FIX", "RAND"};
// "--" is listed beside "OFF" so that both map to code 0 through the parallel codes below.
constexpr const char* kTacanIntTypeReplies[] = {"OFF", "--", "FIX", "RAND"};
// Parallel to the reply words: index k takes code k, giving OFF 0, "--" 0, FIX 1 and RAND 2.
constexpr int kTacanIntTypeCodes[] = {0, 0, 1, 2};
constexpr const char* kTacanMeasModeWords[] = {"INT", "REPL", "SQU"};
constexpr const char* kTacanSuppLocationWords[] = {"REPL", "SQU"};
constexpr const char* kTacanDirectionWords[] = {"IN", "OUT"};
constexpr const char* kTacanBurstWords[] = {"NORM", "MISS"};
constexpr const char* kTacanIdentWords[] = {"OFF", "TONE", "CODE"};
constexpr const char* kTacanIdentReplies[] = {"OFF", "--", "TONE", "CODE"};
// Parallel to kTacanIdentReplies: OFF and "--" give 0, TONE gives 1, CODE gives 2.
constexpr int kTacanIdentCodes[] = {0, 0, 1, 2};
constexpr const char* kIdleWord[] = {"IDLE"};
constexpr const char* kBurstModeWords[] = {"NORM", "INF"};
constexpr const char* kBurstSquitterWords[] = {"OFF", "--", "MODES", "MODE5"};
// Parallel to kBurstSquitterWords: OFF and "--" give 0, MODES gives 5, MODE5 gives 9.
constexpr int kBurstSquitterCodes[] = {0, 0, 5, 9};
constexpr const char* kDiversitySlsWords[] = {"OFF", "TOP", "BOTT"};
// The empty first word means an empty reply value matches index 0.
constexpr const char* kTransModeWords[] = {"", "NORM", "DOUB", "BURS", "INTL", "SLS", "INT", "PAMP", "DIV"};
constexpr const char* kSlsPulseModeWords[] = {"MODE1", "MODE2", "MODEA", "MODEC", "MSSH", "MSL",  "ACSA",
                                              "ACSC",  "ACLA",  "ACLC",  "MODE4", "M5I1", "M5I2", "NONE"};
constexpr const char* kAclWords[] = {"SIF", "MODES"};

// A status word's sixteen flags from reply value 1, bit 15 first; `used` characters of the
// value at most (0: all of it).
constexpr Command status_word_query(const char* text, int used = 0) {
  // Each flag is read from reply value 1 in hexadecimal with "0x" dropped, optionally limited to
  // `used` characters.
  auto bit = [used](int n) { return out_bit(1, n).first_chars(used); };
  // The outputs run from bit 15 down to bit 0, so the caller's first output gets bit 15.
  // `waittime` is left as set.
  return {.text = text,
          .wait = kWaitKept,
          .reply_bytes = 100,
          .params = {bit(15), bit(14), bit(13), bit(12), bit(11), bit(10), bit(9), bit(8), bit(7), bit(6), bit(5),
                     bit(4), bit(3), bit(2), bit(1), bit(0)}};
}

// The interference pulse of either side: amplitude, position, width, spacing, state, data
// and format.
constexpr Command interference_query(const char* text) {
  // The fifth value is 1 only for "ON". The sixth is copied without its "0x", and the seventh is
  // copied as read.
  return {.text = text,
          .wait = kWaitKept,
          .reply_bytes = 100,
          .params = {out_real(1), out_real(2), out_real(3), out_real(4), out_switch(5), out_text(6).without_0x(),
                     out_text(7)}};
}
constexpr const char* kTransTableModeWords[] = {"NONE", "MODEA", "MODE1", "MODE2", "MODEC", "ACSA",
                                                "ACLA", "ACSC",  "ACLC",  "MODES", "MODE4", "MODE5"};
constexpr const char* kAddressSourceWords[] = {"USER", "SQU"};
// Parallel to kAddressSourceWords: USER gives 0 and SQU gives 2.
constexpr int kAddressSourceCodes[] = {0, 2};

// Saves wait this long per completion poll (and after a TCP/IP write).
constexpr double kSaveWait = 1.5;

// What a pulse power reading without a value gives.
constexpr double kNoPower = -9999.99;
// ... a generator level, and the other pulse readings.
constexpr double kNoLevel = -9999.9;
constexpr double kNoReading = -9999.0;

}  // namespace

// Strips one pair of parentheses, so a list containing commas passes through a macro as one
// argument.
#define BRASK_UNPAREN(...) __VA_ARGS__
// Defines a command function whose row is built at compile time. `args` must start with the
// session, because run takes it before the arguments.
#define BRASK_COMMAND(name, params, args, row)         \
  long name params {                                   \
    static constexpr Command kRow = BRASK_UNPAREN row; \
    return run(kRow, BRASK_UNPAREN args);              \
  }
// Like BRASK_COMMAND, but runs the row in variation n.
#define BRASK_VARIATION_ONE(name, n, params, args, row)       \
  long name params {                                         \
    static constexpr Command kRow = BRASK_UNPAREN row;       \
    return run_in_variation(kRow, n, BRASK_UNPAREN args);    \
  }
// Defines the Var, Var2 and Var3 functions over one row with variations 0, 1 and 2. The Var2
// function, for instance, replaces ":VAR" with ":VAR2".
#define BRASK_VARIATION(prefix, suffix, params, args, row)           \
  BRASK_VARIATION_ONE(prefix##Var##suffix, 0, params, args, row)     \
  BRASK_VARIATION_ONE(prefix##Var2##suffix, 1, params, args, row)    \
  BRASK_VARIATION_ONE(prefix##Var3##suffix, 2, params, args, row)
// For variations served by a written function, which gets the variation number before the
// forwarded arguments.
#define BRASK_VARIATION_BY(prefix, suffix, params, args, function)                           \
  long prefix##Var##suffix params { return function(0, BRASK_UNPAREN args); }                \
  long prefix##Var2##suffix params { return function(1, BRASK_UNPAREN args); }               \
  long prefix##Var3##suffix params { return function(2, BRASK_UNPAREN args); }
#include "driver/brask/adsbo_commands.def"
#include "driver/brask/comsec_commands.def"
#include "driver/brask/interrogator_commands.def"
#include "driver/brask/setup_commands.def"
#include "driver/brask/system_commands.def"
#include "driver/brask/tacan_commands.def"
#include "driver/brask/transponder_commands.def"
#include "driver/brask/variation_commands.def"
#undef BRASK_COMMAND
#undef BRASK_VARIATION_ONE
#undef BRASK_VARIATION
#undef BRASK_VARIATION_BY
#undef BRASK_UNPAREN

}  // namespace brask
