// Writing a record file (varnel.cfg, setup files, data files) in one piece, and the
// file-error popups that say how a write failed.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// How an atomic rewrite ended: the temporary file could not be made, a write or the flush
// of the written text failed, or the final sync, close or rename failed. The target is
// unchanged unless Done.
enum class WriteOutcome { Done, OpenFailed, WriteFailed, CloseFailed };
WriteOutcome rewrite_with_outcome(const std::string& path, std::string_view content);

// The file-error popup of an outcome (the open-error popup only with open_popup); what
// names the file in the messages ("File", "Configuration File: varnel.cfg"). Returns the
// popup's title, or "PASS" for Done.
std::string report_write_outcome(WriteOutcome outcome, const std::string& what, bool open_popup);

}  // namespace varnel
