// Binary primitives, stored strings, path splitters and text helpers.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace quorvin {

namespace {

constexpr int32_t kShort = -2;
constexpr int kMaxFiles = 32;
std::FILE* g_files[kMaxFiles] = {};
// Whether the stream may write: only such a stream is synced when it is closed.
bool g_writes[kMaxFiles] = {};

std::FILE* file_of(int32_t handle) { return handle >= 0 && handle < kMaxFiles ? g_files[handle] : nullptr; }

// Items are little-endian on every host.
template <class T>
int32_t write_item(int32_t handle, T value) {
  std::FILE* f = file_of(handle);
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
  if (!f) return kShort;
  // Byte by byte into the stream's buffer: a sequence is hundreds of thousands of such items.
  // The engine and its files belong to one thread.
  for (const unsigned char b : bytes)
    if (putc_unlocked(b, f) == EOF) return kShort;
  return 0;
}

template <class T>
int32_t read_item(int32_t handle, T* value) {
  std::FILE* f = file_of(handle);
  unsigned char bytes[sizeof(T)] = {};
  const bool whole = f && std::fread(bytes, 1, sizeof(T), f) == sizeof(T);
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
  if (value) std::memcpy(value, bytes, sizeof(T));
  return whole ? 0 : kShort;
}

char* empty_text() {
  char* t = static_cast<char*>(std::malloc(1));
  if (t) t[0] = '\0';
  return t;
}

// Where the file name starts: after the last backslash, slash or colon.
std::size_t name_start(const char* path) {
  std::size_t i = std::strlen(path);
  while (i > 0 && path[i - 1] != '\\' && path[i - 1] != '/' && path[i - 1] != ':') --i;
  return i;
}

}  // namespace

namespace testsys {

int32_t tx_open_file(const char* path, const char* mode) {
  if (!path || !mode) return -1;
  for (int32_t h = 0; h < kMaxFiles; ++h) {
    if (g_files[h]) continue;
    g_files[h] = varnel::sys::open_file(path, mode);
    g_writes[h] = std::strpbrk(mode, "wa+") != nullptr;
    return g_files[h] ? h : -1;
  }
  return -1;
}

int32_t tx_adopt_file(std::FILE* file) {
  for (int32_t h = 0; file && h < kMaxFiles; ++h) {
    if (g_files[h]) continue;
    g_files[h] = file;
    g_writes[h] = true;
    return h;
  }
  return -1;
}

void tx_release_file(int32_t handle) {
  if (file_of(handle)) g_files[handle] = nullptr;
}

int32_t tx_close_file(int32_t handle) {
  std::FILE* f = file_of(handle);
  if (!f) return -1;
  g_files[handle] = nullptr;
  // A file that was written counts as closed only with its bytes in it. One that was only
  // read is just closed: a file system without a sync (proc, read-only media) fails one.
  if (g_writes[handle]) return varnel::sys::finish_file(f) ? 0 : -1;
  return std::fclose(f) == 0 ? 0 : -1;
}

}  // namespace testsys

int32_t TX_WriteByte(int32_t handle, uint8_t value) { return write_item(handle, value); }
int32_t TX_WriteShort(int32_t handle, int16_t value) { return write_item(handle, value); }
int32_t TX_WriteInt(int32_t handle, int32_t value) { return write_item(handle, value); }
int32_t TX_WriteDouble(int32_t handle, double value) { return write_item(handle, value); }
int32_t TX_ReadByte(int32_t handle, int8_t* value) { return read_item(handle, value); }
int32_t TX_ReadShort(int32_t handle, int16_t* value) { return read_item(handle, value); }
int32_t TX_ReadInt(int32_t handle, int32_t* value) { return read_item(handle, value); }
int32_t TX_ReadDouble(int32_t handle, double* value) { return read_item(handle, value); }

int32_t TX_WriteString(int32_t handle, const char* text) {
  const std::size_t n = text ? std::strlen(text) : 0;
  // The length field holds at most 32767; a longer text cannot be stored whole.
  if (n > 32767 || TX_WriteShort(handle, static_cast<int16_t>(n)) < 0) return TX_ReportEngineError(-21);
  if (n == 0) return 0;
  std::FILE* f = file_of(handle);
  if (!f || std::fwrite(text, 1, n, f) != n) return TX_ReportEngineError(-21);
  return 0;
}

char* TX_ReadString(int32_t handle, int32_t* status) {
  int32_t dummy = 0;
  if (!status) status = &dummy;
  int16_t n = 0;
  if (const int32_t st = TX_ReadShort(handle, &n); st < 0) {
    *status = st;
    return nullptr;
  }
  // A negative length cannot be read; the bytes are read before anything is allocated
  // for them, so a length beyond the end of the file costs no memory.
  static char bytes[32768];
  std::FILE* f = file_of(handle);
  if (n < 0 || (n > 0 && (!f || std::fread(bytes, 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n)))) {
    *status = TX_ReportEngineError(-19);
    return nullptr;
  }
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
  if (!text) {
    *status = TX_ReportEngineError(-1);
    return nullptr;
  }
  std::memcpy(text, bytes, static_cast<std::size_t>(n));
  text[n] = '\0';
  *status = 0;
  return text;
}

char* TX_StrDup(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

char* TX_GetBaseFileName(const char* path) {
  if (!path) return empty_text();
  return TX_StrDup(path + name_start(path));
}

char* TX_GetFileDir(const char* path) {
  if (!path) return empty_text();
  const std::size_t n = name_start(path);
  char* dir = static_cast<char*>(std::malloc(n + 1));
  if (!dir) return nullptr;
  std::memcpy(dir, path, n);
  dir[n] = '\0';
  return dir;
}

const char* TX_GetFileExt(const char* path) { return path ? std::strrchr(path, '.') : nullptr; }

int32_t TX_StrICmp(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  auto upper = [](char c) {
    const int v = static_cast<signed char>(c);
    return v >= 'a' && v <= 'z' ? v - 'a' + 'A' : v;
  };
  for (std::size_t i = 0;; ++i) {
    if (a[i] == '\0') return b[i] == '\0' ? 0 : -1;
    if (b[i] == '\0') return 1;
    const int x = upper(a[i]);
    const int y = upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
}

}  // namespace quorvin
