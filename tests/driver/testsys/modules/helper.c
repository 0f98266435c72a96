/* A library beside a test module, found through the module's run path ($ORIGIN). Built a
   second time with another value, as the file another user would put in its place. */
#ifndef HELPER_VALUE
#define HELPER_VALUE 42.5
#endif
double helper_value(void) { return HELPER_VALUE; }
