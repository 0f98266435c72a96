// The library's one test-executive abort flag: every export tests it first.
#pragma once

namespace quorvin {

// 0 = no abort; 1..6 = an abort requested by the test executive.
extern int test_exec_abort_flag;

// True while an abort is requested.
inline bool aborted() { return test_exec_abort_flag != 0; }

// Sets the flag when value lies in 0..6 and returns 0; any other value leaves it as it is
// and returns -20. Pending operator events are processed in both cases.
long AbortFlag(long value);

// Lets an abort stop a long read (a database, a map copy) that runs without the operator's
// events: while a watch is in scope on a thread, requested() is true once the flag is set,
// unless it was set already when the watch began (an operation begun with the flag set
// still runs, as every one that does not test the flag does). The flag may be set from
// another thread.
class AbortWatch {
 public:
  AbortWatch();
  ~AbortWatch();
  AbortWatch(const AbortWatch&) = delete;
  AbortWatch& operator=(const AbortWatch&) = delete;
  static bool requested();

 private:
  bool outer_;
};

}  // namespace quorvin
