// GPIB: this system has no GPIB controller and no driver for one. A back end for a
// controller implements Link (read, write, status byte, trigger, clear, service
// requests) and is returned from here.
#include "platform/io/link.h"

namespace varnel::io::detail {

std::unique_ptr<Link> open_gpib(const ResourceName& name, Detail* detail) {
  detail->status = kErrorRsrcNotFound;
  detail->text = "GPIB is not available on this system (no GPIB controller or driver): " +
                 name.canonical + " cannot be opened.";
  return nullptr;
}

}  // namespace varnel::io::detail
