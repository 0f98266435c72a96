// Every table-driven command function: the rows of the *.def tables run by the engine.
#include "driver/brask/commands.h"

#include "driver/brask/command.h"
#include "driver/codec/state.h"

namespace brask {

namespace {

constexpr const char* kModePrefixes[] = {"INT", "TRAN", "TAC", "CW", "ADSBO"};
constexpr const char* kPortWords[] = {"DIR", "ANT"};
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

// Saves wait this long per completion poll (and after a TCP/IP write).
constexpr double kSaveWait = 1.5;

// What a pulse power reading without a value gives.
constexpr double kNoPower = -9999.99;

}  // namespace

#define BRASK_UNPAREN(...) __VA_ARGS__
#define BRASK_COMMAND(name, params, args, row)         \
  long name params {                                   \
    static constexpr Command kRow = BRASK_UNPAREN row; \
    return run(kRow, BRASK_UNPAREN args);              \
  }
#include "driver/brask/adsbo_commands.def"
#include "driver/brask/comsec_commands.def"
#include "driver/brask/interrogator_commands.def"
#include "driver/brask/setup_commands.def"
#include "driver/brask/system_commands.def"
#undef BRASK_COMMAND

}  // namespace brask
