/*
 * Writes a record file's whole text through sys::rewrite_file, turns how the write ended into a
 * WriteOutcome, and then turns that into the matching file-error popup and title.
 * rewrite_with_outcome gives the outcome and result that report_write_outcome takes, and
 * refused_line adds the reason a target was refused.
 */
#include "app/core/record_write.h"

#include <cctype>
#include <cstdio>

#include "app/core/shell_ui.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

namespace {
constexpr char kOpenTitle[] = "ERROR: Unable To Open File";
constexpr char kWriteTitle[] = "ERROR: Unable To Write File Data";
constexpr char kCloseTitle[] = "WARNING: Unable To Close File";
}  // namespace

WriteOutcome rewrite_with_outcome(const std::string& path, std::string_view content,
                                  sys::FileResult* result) {
  // The outcome stays OpenFailed unless the writer runs; when its write and flush succeed it
  // becomes CloseFailed, so a rewrite that fails after that point is taken as a close failure.
  WriteOutcome outcome = WriteOutcome::OpenFailed;
  const sys::FileResult ok = sys::rewrite_file(path, [&](std::FILE* f) {
    // Text still in the stream's buffer is not written until the flush.
    const bool written = (content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size()) &&
                         std::fflush(f) == 0;
    outcome = written ? WriteOutcome::CloseFailed : WriteOutcome::WriteFailed;
    return written;
  });
  if (result) *result = ok;
  return ok ? WriteOutcome::Done : outcome;
}

namespace {

// The popup's line for a reason of refusal ("it is a folder"); empty for none.
std::string reason_line(std::string reason) {
  if (reason.empty()) return reason;
  // The first letter is raised and a line feed and full stop are added: "it is a folder" gives a
  // new line reading "It is a folder.".
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  return "\n" + reason + ".";
}

std::string report(WriteOutcome outcome, const std::string& what, bool open_popup,
                   const std::string& refused) {
  switch (outcome) {
    case WriteOutcome::Done:
      return "PASS";
    case WriteOutcome::OpenFailed:
      // Only the open failure can be silent; the write failure always shows its popup, and the
      // close popup never carries the refusal line.
      if (open_popup)
        show_file_error_popup(kOpenTitle, ("Unable To Open The " + what + "!").c_str(),
                              ("No Data Will Be Recorded,  Program Will ABORT!" + refused).c_str());
      return kOpenTitle;
    case WriteOutcome::WriteFailed:
      show_file_error_popup(kWriteTitle, ("Error While Writing To " + what + "!").c_str(),
                            ("File Write Error, Stored File Data May Be Corrupt!" + refused).c_str());
      return kWriteTitle;
    default:
      show_file_error_popup(kCloseTitle, ("Unable To Close " + what + "!").c_str(),
                            "Bad File Handle, Stored File Data May Be Corrupt!");
      return kCloseTitle;
  }
}

}  // namespace

std::string refused_line(const sys::FileResult& result) {
  return reason_line(sys::kind_refusal_text(result));
}

std::string report_write_outcome(WriteOutcome outcome, const std::string& what, bool open_popup,
                                 const sys::FileResult& result) {
  return report(outcome, what, open_popup, refused_line(result));
}

}  // namespace varnel
