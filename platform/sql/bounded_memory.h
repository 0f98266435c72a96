// The memory and time SQLite may take for a call of platform/sql where no progress handler
// looks: preparing a statement runs no step, yet views that expand into one another kept
// one prepare busy for a minute and 1.5 GB. Two bounds, set by bound_memory() before SQLite
// starts in the process:
//  - SQLite as a whole holds at most kMaxHeapBytes (its hard heap limit): an allocation past
//    it fails, and the statement with it (SQLITE_NOMEM). The limit is the process's, not a
//    connection's: while one statement holds near it, an allocation of another connection
//    fails too. The library and the program use SQLite on one thread, one call at a time,
//    and their normal work takes a few MB (a page cache of about 2 MB per connection,
//    statements of a few KB), so the limit only ever stops a runaway call, which gives its
//    memory back as it fails. Page caches give memory back above kSoftHeapBytes (the soft
//    limit), so the caches of idle connections make way before the hard limit is met;
//  - while an AllocationDeadline is in scope on a thread, SQLite's allocations on that
//    thread fail once its time has come (the clock is read every few hundred allocations):
//    a prepare allocates as it expands views, triggers and common table expressions, so it
//    ends within a few milliseconds of the deadline, as a step ends by the progress handler.
// Internal to platform/sql.
#pragma once

#include <chrono>

namespace varnel::sql::detail {

// The clock of the statements' deadlines and budgets.
using Clock = std::chrono::steady_clock;
// Its time: real time, or under test the stepping clock of testing::ScopedStatementClock.
Clock::time_point now();
// From now on each look at the clock moves it on by step and no further (0: real time again).
void set_stepping_clock(Clock::duration step);
long long stepping_clock_looks();

// A test-system database holds a few thousand short rows; a statement over it takes a few KB.
inline constexpr long long kMaxHeapBytes = 256LL << 20;
inline constexpr long long kSoftHeapBytes = 64LL << 20;

// Wraps SQLite's allocator and sets the heap limits; once, before SQLite is started
// (sqlite3_initialize). False when SQLite was started before: then only the heap limits hold.
bool bound_memory();

// SQLite's allocations on this thread fail from at on, until end() or the scope's end; passed
// is set once one has failed so. Scopes nest: the inner one holds while it lasts.
class AllocationDeadline {
 public:
  AllocationDeadline(Clock::time_point at, bool& passed);
  ~AllocationDeadline();
  AllocationDeadline(const AllocationDeadline&) = delete;
  AllocationDeadline& operator=(const AllocationDeadline&) = delete;
  // Allocations are no longer refused (before a rollback or a clean-up).
  void end();
  // Whether the allocation SQLite asks for on this thread is refused (the allocator asks).
  static bool refused();

 private:
  Clock::time_point at_;
  bool& passed_;
  bool refusing_ = false;
  bool ended_ = false;
  AllocationDeadline* outer_;
};

}  // namespace varnel::sql::detail
