#include "platform/sql/bounded_memory.h"

#include <sqlite3.h>

#include <atomic>

namespace varnel::sql::detail {

namespace {

sqlite3_mem_methods g_sqlite{};  // SQLite's own allocator, under ours
thread_local AllocationDeadline* t_deadline = nullptr;
thread_local unsigned t_allocations = 0;
// Between two looks at the clock: a few microseconds of a prepare's work.
constexpr unsigned kClockPeriod = 256;

// The stepping clock: its step (0: real time), its start and the looks taken at it.
std::atomic<Clock::rep> g_step{0};
std::atomic<Clock::rep> g_stepping_origin{0};
std::atomic<long long> g_looks{0};

void* x_malloc(int size) { return AllocationDeadline::refused() ? nullptr : g_sqlite.xMalloc(size); }
void* x_realloc(void* p, int size) {
  return AllocationDeadline::refused() ? nullptr : g_sqlite.xRealloc(p, size);
}

}  // namespace

Clock::time_point now() {
  const Clock::rep step = g_step.load();
  if (step == 0) return Clock::now();
  return Clock::time_point(Clock::duration(g_stepping_origin.load() + step * ++g_looks));
}

void set_stepping_clock(Clock::duration step) {
  g_looks = 0;
  g_stepping_origin = Clock::now().time_since_epoch().count();
  g_step = step.count();
}

long long stepping_clock_looks() { return g_looks.load(); }

bool bound_memory() {
  // The allocator can only be set before SQLite starts, which setting a heap limit does.
  bool wrapped = sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqlite) == SQLITE_OK;
  sqlite3_mem_methods ours = g_sqlite;  // freeing, sizes and the rest stay SQLite's
  ours.xMalloc = x_malloc;
  ours.xRealloc = x_realloc;
  wrapped = wrapped && sqlite3_config(SQLITE_CONFIG_MALLOC, &ours) == SQLITE_OK;
  sqlite3_hard_heap_limit64(kMaxHeapBytes);
  sqlite3_soft_heap_limit64(kSoftHeapBytes);
  return wrapped;
}

AllocationDeadline::AllocationDeadline(Clock::time_point at, bool& passed)
    : at_(at), passed_(passed), outer_(t_deadline) {
  t_deadline = this;
}

AllocationDeadline::~AllocationDeadline() { end(); }

void AllocationDeadline::end() {
  if (ended_) return;
  ended_ = true;
  t_deadline = outer_;
}

bool AllocationDeadline::refused() {
  AllocationDeadline* d = t_deadline;
  if (!d) return false;
  if (d->refusing_) return true;
  if (++t_allocations % kClockPeriod != 0 || now() < d->at_) return false;
  d->refusing_ = d->passed_ = true;
  return true;
}

}  // namespace varnel::sql::detail
