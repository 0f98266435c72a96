/* A library a test module needs from beside it, linked as most are: without a DT_SONAME. */
double module_helper_value(void) { return 42.5; }

#ifdef KILLED_WHILE_LOADED
#include <signal.h>
#include <unistd.h>
/* The same library for a load killed half-way: its constructor runs while the loader maps
   it, with the module's view of its folder made, and ends the process as kill -9 would. */
__attribute__((constructor)) static void killed_while_loaded(void) { kill(getpid(), SIGKILL); }
#endif
