/* A library a test module needs from beside it, linked as most are: without a DT_SONAME. */
double module_helper_value(void) { return 42.5; }
