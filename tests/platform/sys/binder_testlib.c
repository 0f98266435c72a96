/* Two small exported functions; binder_second exists only when built with WITH_SECOND. */
int binder_first(int x) { return x + 1; }
#ifdef WITH_SECOND
int binder_second(int x) { return x * 2; }
#endif
