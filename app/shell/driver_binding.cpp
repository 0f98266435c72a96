/*
 * Binds the driver library's only exported entry point, by its export name, into the global driver
 * table.
 */
#include "app/shell/driver_binding.h"

#include <array>

namespace varnel {

DriverEntryPoints driver;

sys::BindResult bind_driver_library(sys::SharedLibrary& lib, const std::string& file_name) {
  const std::array exports{
      sys::bind_to("_quorvin2_entry_point", driver.entry_point),
  };
  return sys::bind_library(lib, file_name, exports);
}

}  // namespace varnel
