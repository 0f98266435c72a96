// What may stand where SQLite keeps its own files beside a database ("-journal", "-wal",
// "-shm") and must keep the database from being opened: a FIFO, a folder, a symlink (to
// link_target). Each with the words the refusal uses for it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/sys/fifo_guard.h"

namespace varnel::testing {

struct CompanionKind {
  const char* what;
  std::function<bool(const std::string& path)> make;
};

inline std::vector<CompanionKind> companion_kinds(const std::string& link_target) {
  return {
      {"a FIFO", [](const std::string& p) { return make_fifo(p); }},
      {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
      {"a symbolic link", [link_target](const std::string& p) { return ::symlink(link_target.c_str(), p.c_str()) == 0; }},
  };
}

}  // namespace varnel::testing
