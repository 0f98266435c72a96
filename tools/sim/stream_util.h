// Helpers of the stream transports (pseudo-terminal, TCP).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "tools/sim/device.h"

namespace varnel::sim::detail {

// Sleeps for the delay in small steps, returning early when stop is set.
void sleep_unless(Millis delay, const std::atomic<bool>& stop);
// Writes all bytes to a blocking or non-blocking descriptor; false when the peer is gone, or
// took nothing for two seconds.
bool write_fully(int fd, const std::string& bytes);
// A non-blocking pipe for waking a transport thread; false on failure.
bool make_wake_pipe(int fds[2]);
void wake(const int fds[2]);
void close_fd(int& fd);
// Whether input waits on a descriptor (a connection's end counts as input). The poll also
// moves bytes the kernel still holds on their way into a pseudo-terminal into its line.
bool input_waiting(int fd);
// Whether a write to a descriptor would take bytes now.
bool room_to_write(int fd);
// A listening TCP socket on the loopback interface at *port (0: any free port, which
// *port then gets); -1 on failure.
int listen_loopback(std::uint16_t* port, const char* address = "127.0.0.1");
// A listening socket as listen_loopback gives it, with a wake pipe for the thread that
// serves it; -1 (and no pipe) on failure.
int listen_with_wake(std::uint16_t* port, int wake_fds[2], const char* address = "127.0.0.1");

}  // namespace varnel::sim::detail
