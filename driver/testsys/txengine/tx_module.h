/* For writers of test modules: the records the test executive hands to a test's
   functions and the three function types it calls. Plain C; the engine passes both
   records by address and reads them after each call. */
#ifndef VARNEL_TX_MODULE_H
#define VARNEL_TX_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TXTestResult {
  int32_t result;      /* 0 fail, 1 pass, 2 not run; 3 asks for another pass */
  double measurement;  /* judged by limit types 0 to 9 */
  char* param;         /* a copy of the test's parameter text, or null */
  int32_t resultUser;  /* the test functions' own; the engine leaves it alone */
  char* moduleDir;     /* folder of the running function's module, during the call only */
  char* moduleFile;    /* file name of that module, during the call only */
} TXTestResult;

typedef struct TXTestError {
  int32_t errorCode;   /* nonzero: the test code reports an error */
  int32_t errorWhere;  /* set by the engine: 1 load pre, 2 sequence pre, 3 pre, 4 test, 5 post,
                          6 sequence post, 7 unload post */
} TXTestError;

/* The main test function. */
typedef void (*TXTestFunc)(TXTestResult* result, TXTestError* error);
/* A test's pre- or post-test function:
   0 = failed, anything else = passed. */
typedef int32_t (*TXPrePostFunc)(const char* param, TXTestResult* result, TXTestError* error);
/* A sequence pre/post test's function, called like a pre-test function. */
typedef int32_t (*TXSequenceFunc)(const char* param, TXTestResult* result, TXTestError* error);

#ifdef __cplusplus
}
#endif

#endif
