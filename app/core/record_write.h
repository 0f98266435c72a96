// Writing a record file (varnel.cfg, setup files, data files) in one piece, and the
// file-error popups that say how a write failed.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// How a rewrite (sys::rewrite_file) ended: the file could not be made or opened, a write or
// the flush of the written text failed, or the final sync, close or rename failed. The
// target is unchanged unless Done, except a file that had to be written in place.
enum class WriteOutcome { Done, OpenFailed, WriteFailed, CloseFailed };
WriteOutcome rewrite_with_outcome(const std::string& path, std::string_view content);

// The file-error popup of an outcome (the open-error popup only with open_popup); what
// names the file in the messages ("File", "Configuration File: varnel.cfg"). Returns the
// popup's title, or "PASS" for Done.
// error: errno as the failed write left it; a target refused for what it is (a folder, a
// device, a FIFO) is said on a line of its own.
std::string report_write_outcome(WriteOutcome outcome, const std::string& what, bool open_popup, int error);

// That line ("\nIt is a folder." ...) for errno error; empty for any other error.
std::string refused_line(int error);

}  // namespace varnel
