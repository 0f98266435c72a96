// TCP connections of the network back ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/link.h"

namespace varnel::io::detail {

// Resolves host (no shell, the system resolver) and connects before the deadline.
// Returns a non-blocking socket, or -1 with *detail filled; *address gets the peer's
// numeric address.
int tcp_connect(const std::string& host, std::uint16_t port, const Deadline& deadline,
                std::string* address, Detail* detail);

// Sends all bytes before the deadline; kErrorTimeout, kErrorConnLost or kErrorIo.
Status send_all(int fd, const std::uint8_t* buf, std::size_t count, const Deadline& deadline);
// Receives exactly count bytes before the deadline; *got (when given) says how many came,
// also when it fails.
Status receive_exact(int fd, std::uint8_t* buf, std::size_t count, const Deadline& deadline,
                     std::size_t* got = nullptr);

}  // namespace varnel::io::detail
