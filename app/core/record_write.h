// Writing a record file (varnel.cfg, setup files, data files) in one piece, and the
// file-error popups that say how a write failed.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

// How a rewrite (sys::rewrite_file) ended: the file could not be made or opened, a write or
// the flush of the written text failed, or the final sync, close or rename (or, written in
// place, the copy of the finished text into the file) failed. The target keeps its old text
// unless Done. result (when given) gets the rewrite's result, with the reason of a failure.
enum class WriteOutcome { Done, OpenFailed, WriteFailed, CloseFailed };
WriteOutcome rewrite_with_outcome(const std::string& path, std::string_view content,
                                  sys::FileResult* result = nullptr);

// The file-error popup of an outcome (the open-error popup only with open_popup); what
// names the file in the messages ("File", "Configuration File: varnel.cfg"). Returns the
// popup's title, or "PASS" for Done. A target refused for what it is (a folder, a device, a
// FIFO) is said on a line of its own.
std::string report_write_outcome(WriteOutcome outcome, const std::string& what, bool open_popup,
                                 const sys::FileResult& result);

// That line ("\nIt is a folder." ...) for a result refused for what the file is; empty for
// any other result.
std::string refused_line(const sys::FileResult& result);

}  // namespace varnel
