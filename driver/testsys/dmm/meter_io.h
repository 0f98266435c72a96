// The pieces both multimeter drivers share: opening a session with the drivers' settings,
// formatted commands in a bounded buffer, replies, number parsing and file transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/testsys/driver_codes.h"

namespace quorvin::testsys::meter {

// Opens the default resource manager and the resource (no lock, no open time-out), then
// sets time-out 10000 ms, 4000-byte read and write buffers flushed on access. On a failed
// open of the resource the manager is closed and *vi is 0; on a failed setting *vi stays
// open for the caller's clean-up. *rm gets the manager.
Status open_session(std::string_view resource, Session* rm, Session* vi);
// Closes vi and rm (either may be 0) and returns status.
Status close_session(Session rm, Session vi, Status status);
// Closes vi and the resource manager it was opened through; the status of closing vi.
Status close_with_manager(Session vi);

Status write_text(Session vi, std::string_view text);
// printf into a bounded command buffer (room for 255 characters); a text that does not fit
// is refused with kInterpretReply before anything is written.
Status write_format(Session vi, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reads at most capacity - 1 bytes, terminated; *count (may be null) the bytes stored.
Status read_text(Session vi, char* buffer, std::size_t capacity, std::uint32_t* count = nullptr);

// A decimal number at the start of text (after blanks); false when there is none.
bool parse_number(const char* text, double* value, const char** end = nullptr);
bool parse_integer(const char* text, long base, long* value, const char** end = nullptr);

// Reads up to count bytes in chunks of chunk bytes into a new file.
Status read_to_file(Session vi, const char* file_name, long count, long* count_out, std::size_t chunk);
// Writes up to count bytes of a file in chunks, the last with END.
Status write_from_file(Session vi, const char* file_name, long count, long* count_out, std::size_t chunk);

}  // namespace quorvin::testsys::meter
