#include <cstdio>

#include "app/shell/driver_binding.h"

int main() {
  static varnel::sys::SharedLibrary library;
  const auto bound = varnel::bind_driver_library(library);
  if (!bound.ok) {
    std::fprintf(stderr, "varnel: %s\n", bound.message.c_str());
    return 1;
  }
  char module[16] = {};
  varnel::driver.entry_point(module);
  std::printf("varnel: driver library %s bound (%s); the operator windows are not built yet\n",
              library.path().c_str(), module);
  return 0;
}
