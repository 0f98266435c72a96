/* Quorvin2: the exported API of the driver library. The program includes this header
   only for the types of the exports it binds at run time; it never links the library. */
#pragma once

#include "driver/api/export.h"
#include "driver/codec/codec_exports.h"
#include "driver/api/brask_exports.h"

/* Module marker: copies "quorvin2.lib" into LibFileName (at least 13 bytes). */
QUORVIN2_EXPORT void _quorvin2_entry_point(char *LibFileName);
