#include "platform/sql/bounded_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/sql/bounded_memory.h"

namespace varnel::sql::detail {

namespace {

enum class Kind { Other, Temporary, Log, Database };

struct BoundedFile {
  sqlite3_file base;
  sqlite3_file* inner;  // SQLite's own file, placed right after this record
  Kind kind;
  sqlite3_int64 counted;  // bytes of a temporary file counted against the total
  unsigned long call;     // of a database file: the call its size at the start was taken in
  sqlite3_int64 start;    // and that size
};
// The record is followed by SQLite's own; keep that one aligned.
constexpr int kRecordBytes = static_cast<int>((sizeof(BoundedFile) + 15) / 16 * 16);

std::atomic<sqlite3_int64> g_temporary_bytes{0};
std::atomic<sqlite3_int64> g_temporary_high{0};
std::atomic<sqlite3_int64> g_log_high{0};
std::atomic<sqlite3_int64> g_growth_high{0};
std::atomic<unsigned long> g_call{1};
thread_local Bound t_bound_hit = Bound::None;

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<BoundedFile*>(f)->inner; }

void raise_high_water(std::atomic<sqlite3_int64>& high, sqlite3_int64 value) {
  sqlite3_int64 seen = high.load();
  while (value > seen && !high.compare_exchange_weak(seen, value)) {
  }
}

// Grows the bytes a temporary file holds to end, unless all of them together would pass the bound.
bool count_temporary(BoundedFile* f, sqlite3_int64 end) {
  if (end <= f->counted) return true;
  const sqlite3_int64 grow = end - f->counted;
  const sqlite3_int64 total = g_temporary_bytes.fetch_add(grow) + grow;
  if (total > kMaxTemporaryBytes) {
    g_temporary_bytes.fetch_sub(grow);
    return false;
  }
  raise_high_water(g_temporary_high, total);
  f->counted = end;
  return true;
}

void uncount_temporary(BoundedFile* f, sqlite3_int64 end) {
  if (end >= f->counted) return;
  g_temporary_bytes.fetch_sub(f->counted - end);
  f->counted = end;
}

// Whether a database file may reach end bytes: its first change in a call takes its size.
bool within_growth(BoundedFile* f, sqlite3_int64 end) {
  const unsigned long call = g_call.load();
  if (f->call != call) {
    sqlite3_int64 size = 0;
    if (f->inner->pMethods->xFileSize(f->inner, &size) != SQLITE_OK) size = 0;
    f->call = call;
    f->start = size;
  }
  if (end - f->start > kMaxGrowthBytes) return false;
  raise_high_water(g_growth_high, end - f->start);
  return true;
}

// Whether a file may reach end bytes.
bool within_bound(BoundedFile* f, sqlite3_int64 end) {
  if (f->kind == Kind::Database && !within_growth(f, end)) {
    t_bound_hit = Bound::Database;
    return false;
  }
  if (f->kind == Kind::Temporary && !count_temporary(f, end)) {
    t_bound_hit = Bound::Temporary;
    return false;
  }
  if (f->kind == Kind::Log) {
    if (end > kMaxLogBytes) {
      t_bound_hit = Bound::Log;
      return false;
    }
    raise_high_water(g_log_high, end);
  }
  return true;
}

int x_close(sqlite3_file* file) {
  auto* f = reinterpret_cast<BoundedFile*>(file);
  uncount_temporary(f, 0);
  return f->inner->pMethods->xClose(f->inner);
}
int x_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return inner(f)->pMethods->xRead(inner(f), buffer, amount, offset);
}
int x_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  auto* f = reinterpret_cast<BoundedFile*>(file);
  if (!within_bound(f, offset + amount)) return SQLITE_FULL;
  return f->inner->pMethods->xWrite(f->inner, buffer, amount, offset);
}
int x_truncate(sqlite3_file* file, sqlite3_int64 size) {
  auto* f = reinterpret_cast<BoundedFile*>(file);
  if (!within_bound(f, size)) return SQLITE_FULL;
  const int rc = f->inner->pMethods->xTruncate(f->inner, size);
  if (rc == SQLITE_OK && f->kind == Kind::Temporary) uncount_temporary(f, size);
  return rc;
}
int x_sync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int x_lock(sqlite3_file* f, int level) { return inner(f)->pMethods->xLock(inner(f), level); }
int x_unlock(sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int x_check_reserved_lock(sqlite3_file* f, int* out) {
  return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int x_file_control(sqlite3_file* file, int op, void* arg) {
  auto* f = reinterpret_cast<BoundedFile*>(file);
  // A size hint grows a file without a write: a bounded file only grows by its writes.
  if (op == SQLITE_FCNTL_SIZE_HINT && f->kind != Kind::Other) return SQLITE_OK;
  return f->inner->pMethods->xFileControl(f->inner, op, arg);
}
int x_sector_size(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int x_device_characteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); }
int x_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return inner(f)->pMethods->xFetch(inner(f), offset, amount, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return inner(f)->pMethods->xUnfetch(inner(f), offset, page);
}

const sqlite3_io_methods kMethods = {3,
                                     x_close,
                                     x_read,
                                     x_write,
                                     x_truncate,
                                     x_sync,
                                     x_file_size,
                                     x_lock,
                                     x_unlock,
                                     x_check_reserved_lock,
                                     x_file_control,
                                     x_sector_size,
                                     x_device_characteristics,
                                     x_shm_map,
                                     x_shm_lock,
                                     x_shm_barrier,
                                     x_shm_unmap,
                                     x_fetch,
                                     x_unfetch};

sqlite3_vfs* below(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int v_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = reinterpret_cast<BoundedFile*>(file);
  f->base.pMethods = nullptr;
  f->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRecordBytes);
  f->inner->pMethods = nullptr;
  f->counted = 0;
  f->call = 0;
  f->start = 0;
  constexpr int kTemporary =
      SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;
  f->kind = (flags & SQLITE_OPEN_WAL)       ? Kind::Log
            : (flags & kTemporary)          ? Kind::Temporary
            : (flags & SQLITE_OPEN_MAIN_DB) ? Kind::Database
                                            : Kind::Other;
  const int rc = below(vfs)->xOpen(below(vfs), name, f->inner, flags, out_flags);
  // SQLite closes a file whose methods are set even when its open failed.
  if (f->inner->pMethods) f->base.pMethods = &kMethods;
  return rc;
}
int v_delete(sqlite3_vfs* vfs, const char* name, int sync) { return below(vfs)->xDelete(below(vfs), name, sync); }
int v_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return below(vfs)->xAccess(below(vfs), name, flags, out);
}
int v_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return below(vfs)->xFullPathname(below(vfs), name, size, out);
}
void* v_dl_open(sqlite3_vfs* vfs, const char* name) { return below(vfs)->xDlOpen(below(vfs), name); }
void v_dl_error(sqlite3_vfs* vfs, int size, char* out) { below(vfs)->xDlError(below(vfs), size, out); }
void (*v_dl_sym(sqlite3_vfs* vfs, void* handle, const char* name))(void) {
  return below(vfs)->xDlSym(below(vfs), handle, name);
}
void v_dl_close(sqlite3_vfs* vfs, void* handle) { below(vfs)->xDlClose(below(vfs), handle); }
int v_randomness(sqlite3_vfs* vfs, int size, char* out) { return below(vfs)->xRandomness(below(vfs), size, out); }
int v_sleep(sqlite3_vfs* vfs, int micros) { return below(vfs)->xSleep(below(vfs), micros); }
int v_current_time(sqlite3_vfs* vfs, double* out) { return below(vfs)->xCurrentTime(below(vfs), out); }
int v_last_error(sqlite3_vfs* vfs, int size, char* out) { return below(vfs)->xGetLastError(below(vfs), size, out); }
int v_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return below(vfs)->xCurrentTimeInt64(below(vfs), out);
}

// SQLite's own open(2), and the one its files are opened through from now on: without
// waiting (a FIFO opened for reading waits for a writer, in the kernel, where nothing ends
// it), and never a FIFO or a socket. The flag changes nothing for a regular file or a folder.
using OpenCall = int (*)(const char*, int, int);
OpenCall g_system_open = nullptr;

int open_without_waiting(const char* path, int flags, int mode) {
  const int fd = g_system_open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  return fd;
}

sqlite3_vfs g_vfs{};

void register_file_system() {
  bound_memory();
  sqlite3_initialize();
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  if (system->iVersion >= 3 && system->xGetSystemCall && system->xSetSystemCall) {
    // SQLite's open(2) is one per process; it is replaced once, before any of our files opens.
    g_system_open = reinterpret_cast<OpenCall>(system->xGetSystemCall(system, "open"));
    if (g_system_open)
      system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&open_without_waiting));
  }
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = kRecordBytes + system->szOsFile;
  g_vfs.mxPathname = system->mxPathname;
  g_vfs.zName = "varnel-bounded";
  g_vfs.pAppData = system;
  g_vfs.xOpen = v_open;
  g_vfs.xDelete = v_delete;
  g_vfs.xAccess = v_access;
  g_vfs.xFullPathname = v_full_pathname;
  g_vfs.xDlOpen = v_dl_open;
  g_vfs.xDlError = v_dl_error;
  g_vfs.xDlSym = v_dl_sym;
  g_vfs.xDlClose = v_dl_close;
  g_vfs.xRandomness = v_randomness;
  g_vfs.xSleep = v_sleep;
  g_vfs.xCurrentTime = v_current_time;
  g_vfs.xGetLastError = v_last_error;
  g_vfs.xCurrentTimeInt64 = v_current_time_int64;
  sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* bounded_file_system_name() {
  static std::once_flag once;
  std::call_once(once, register_file_system);
  return g_vfs.zName;
}

namespace {
// Tests and the test system's fixtures build databases with SQLite itself: registering as
// the code is loaded bounds SQLite before any of them starts it.
[[maybe_unused]] const char* const g_registered_at_load = bounded_file_system_name();
}  // namespace

void begin_call() { g_call.fetch_add(1); }
Bound bound_hit() { return t_bound_hit; }
void clear_bound_hit() { t_bound_hit = Bound::None; }
long long temporary_bytes_high_water() { return g_temporary_high.load(); }
long long log_bytes_high_water() { return g_log_high.load(); }
long long growth_bytes_high_water() { return g_growth_high.load(); }

}  // namespace varnel::sql::detail
