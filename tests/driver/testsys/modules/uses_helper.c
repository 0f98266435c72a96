/* A test module that needs a library from its own folder (run path $ORIGIN). */
#include "driver/testsys/txengine/tx_module.h"

double helper_value(void);

void from_helper(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 1;
  r->measurement = helper_value();
}
