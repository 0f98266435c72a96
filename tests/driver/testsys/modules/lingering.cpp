// A C++ test module that the dynamic loader cannot unload, as a module of g++'s is whose inline
// function's static is a unique symbol: it stays mapped after its last dlclose (its link
// marks it so for any compiler).
#include "driver/testsys/txengine/tx_module.h"

inline int& calls() {
  static int count = 0;
  return count;
}

extern "C" void count_calls(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser = ++calls();
}
