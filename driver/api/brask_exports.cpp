// The exports of the slot API, each generated from its row of brask_exports.def.
#include "driver/api/brask_exports.h"

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"

// The exports stand at global scope; the driver's and the slots' names are brought into
// each body alone, so that they reach no other source compiled with this one.
#define QUORVIN2_UNPAREN(...) __VA_ARGS__
#define QUORVIN2_ROW(name, params, args, variant, forward, sim)      \
  QUORVIN2_EXPORT long name params {                                 \
    using namespace brask;                                           \
    using namespace quorvin;                                         \
    return run_export(variant, forward, sim, QUORVIN2_UNPAREN args); \
  }
#define QUORVIN2_SPECIAL(name, params, args, impl) \
  QUORVIN2_EXPORT long name params {               \
    using namespace brask;                         \
    using namespace quorvin;                       \
    return impl(QUORVIN2_UNPAREN args);            \
  }
#include "driver/api/brask_exports.def"
#undef QUORVIN2_ROW
#undef QUORVIN2_SPECIAL
#undef QUORVIN2_UNPAREN
