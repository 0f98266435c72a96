// A file's bytes read or written whole with the standard streams, apart from the code under
// test: what a test sets up before it, or finds after it.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace varnel::testing {

// The file's bytes; empty where it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace varnel::testing
