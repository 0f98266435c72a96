// RS-232 calls on COM ports (numbered through the port map), over the serial back end of
// the session layer. A port is opened once with its settings and then addressed by its
// number. Every call returns a negative kRs232* error on failure.
#pragma once

#include <cstddef>

namespace varnel::io::rs232 {

// Errors (negative).
inline constexpr int kRs232UnknownError = -1;
inline constexpr int kRs232InvalidPort = -2;      // number outside 1..255
inline constexpr int kRs232PortNotOpen = -3;
inline constexpr int kRs232CannotOpen = -6;       // not mapped, missing, or not a terminal
inline constexpr int kRs232InvalidParameter = -7;  // baud, parity, data bits, stop bits, queue sizes
inline constexpr int kRs232WriteFailed = -9;
inline constexpr int kRs232ReadFailed = -10;
inline constexpr int kRs232Timeout = -99;          // only through last_error(): reads count bytes

// Opens COM<port> (closing it first when this process has it open). device_name is
// ignored (the port map names the device). parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; data_bits 5..8; stop_bits 1 or 2; input_queue 0..65536 bytes (0: 512);
// output_queue -1 (no queue: writes go straight out) or 0..65536. The time-out starts at
// 10 s. Returns 0.
int open_com_config(int port, const char* device_name, long baud, int parity, int data_bits,
                    int stop_bits, int input_queue, int output_queue);
int close_com(int port);
// Writes count bytes; returns the number written.
int com_write(int port, const void* buf, int count);
// Writes one byte (the low 8 bits of byte); returns 1.
int com_write_byte(int port, int byte);
// Reads until count bytes arrived or the port's time-out passed; returns the number
// read (fewer than count after a time-out, which sets last_error() to kRs232Timeout).
// Never stores past buf + count.
int com_read(int port, void* buf, int count);
// Discards everything received and not yet read. Returns 0.
int flush_in_queue(int port);
// Sets the time-out of reads and writes, in seconds (0 = return at once with what is
// there). Returns 0.
int set_com_time(int port, double seconds);

// The error of the last call of this thread (0 when it succeeded).
int last_error();
// Text of an error code.
const char* error_text(int code);

}  // namespace varnel::io::rs232
