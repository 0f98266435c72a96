// The program's entry points into the driver library, bound by name at start-up.
#pragma once

#include <string>

#include "driver/api/Quorvin2.h"
#include "platform/sys/shared_library.h"

namespace varnel {

inline constexpr char kDriverLibraryFile[] = "libQuorvin2.so";

struct DriverEntryPoints {
  decltype(&_quorvin2_entry_point) entry_point = nullptr;
};

extern DriverEntryPoints driver;

// Loads the driver library and binds every entry point; on failure the message names the
// library or the missing export and no entry point is set.
sys::BindResult bind_driver_library(sys::SharedLibrary& lib, const std::string& file_name = kDriverLibraryFile);

}  // namespace varnel
