/*
 * Binds the module marker and each listed export by name into a local table, then copies the whole
 * table into the shared `driver` only when binding succeeds, so a failed bind leaves `driver` as
 * it was.
 */
#include "app/core/driver_binding.h"

#include <array>

namespace varnel {

DriverEntryPoints driver;

sys::BindResult bind_driver_library(sys::SharedLibrary& lib, const std::string& file_name) {
  DriverEntryPoints bound;
#define VARNEL_BIND(name) sys::bind_to(#name, bound.name),
  const std::array exports{
      sys::bind_to("_quorvin2_entry_point", bound.entry_point),
      VARNEL_DRIVER_EXPORTS(VARNEL_BIND)};
#undef VARNEL_BIND
  static_assert(exports.size() == kBoundExportCount + 1);
  sys::BindResult r = sys::bind_library(lib, file_name, exports);
  if (r.ok) driver = bound;
  return r;
}

}  // namespace varnel
