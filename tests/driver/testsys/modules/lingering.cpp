// A C++ test module that the dynamic loader cannot unload: the static of an inline function
// is a unique symbol, which keeps the module mapped after its last dlclose.
#include "driver/testsys/txengine/tx_module.h"

inline int& calls() {
  static int count = 0;
  return count;
}

extern "C" void count_calls(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser = ++calls();
}
