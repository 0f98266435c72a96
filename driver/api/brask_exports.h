/* The slot exports over the test-set driver: prototypes generated from the one table
   brask_exports.def. Every export returns a long status and takes the slot (1 or 2) first. */
#pragma once

#include "driver/api/export.h"

#define QUORVIN2_ROW(name, params, args, variant, forward, sim) QUORVIN2_EXPORT long name params;
#define QUORVIN2_SPECIAL(name, params, args, impl) QUORVIN2_EXPORT long name params;
#include "driver/api/brask_exports.def"
#undef QUORVIN2_ROW
#undef QUORVIN2_SPECIAL
