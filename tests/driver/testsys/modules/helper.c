/* A library beside a test module, found through the module's run path ($ORIGIN). */
double helper_value(void) { return 42.5; }
