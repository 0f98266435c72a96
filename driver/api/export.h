/* The one export macro of libQuorvin2.so: C linkage, default visibility. Everything
   else in the library is hidden, and the link's version script keeps it that way. */
#pragma once

#ifdef __cplusplus
#define QUORVIN2_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QUORVIN2_EXPORT __attribute__((visibility("default")))
#endif
