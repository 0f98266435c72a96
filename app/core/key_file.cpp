/*
 * Writes the framed banner and end blocks of the key-file format, and reads such files line by
 * line. Every star line and framed line comes out 78 characters wide as long as its text fits the
 * 71 inner columns. scan_key_file checks the path, then splits each line into header, key and
 * value and hands it to the caller's callback. The views it hands over point into one buffer that
 * the next line overwrites, so they hold only during that call.
 */
#include "app/core/key_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/core/config_file.h"
#include "app/core/helpers.h"
#include "app/core/shell_ui.h"
#include "platform/sys/textfile.h"

namespace varnel {

namespace {

// Banner and end block: lines framed to one width, for people only.
constexpr std::size_t kFrameInner = 71;

std::string star_line() { return ";" + std::string(kFrameInner + 6, '*'); }

// The text is padded so that the figure ends four columns before the right frame: a 9-character
// figure starts at inner column 58, or right after a longer text. Text wider than the frame is not
// cut.
std::string framed(std::string_view text, std::string_view figure = {}) {
  std::string inner = "  " + std::string(text);
  if (!figure.empty()) {
    const std::size_t at = kFrameInner - figure.size() - 4;
    if (inner.size() < at) inner.resize(at, ' ');
    inner += figure;
  }
  if (inner.size() < kFrameInner) inner.resize(kFrameInner, ' ');
  return ";***" + inner + "***";
}

}  // namespace

void add_line(std::string& out, std::string_view line) {
  out += line;
  out += sys::kLineEnd;
}

void add_banner(std::string& out, const FileBanner& banner, std::string_view date) {
  const bool f = banner.figures;
  add_line(out, star_line());
  add_line(out, framed(""));
  add_line(out, framed(banner.title));
  add_line(out, framed(""));
  add_line(out, framed("File Name:  " + std::string(banner.file_name), f ? "  *****  " : ""));
  add_line(out, framed(std::string("Version:  ") + kAppVersion, f ? " ******* " : ""));
  add_line(out, framed("Date:  " + std::string(date), f ? "  *****  " : ""));
  add_line(out, framed(""));
  add_line(out, framed("FILE DESCRIPTION:"));
  for (std::string_view line : banner.description) add_line(out, framed(line));
  add_line(out, framed(""));
  add_line(out, framed("WARNING: THIS FILE IS CRITICAL TO PROPER OPERATION."));
  add_line(out, framed("ALWAYS USE CAUTION WHEN EDITING THIS FILE."));
  add_line(out, framed(""));
  add_end_block(out, "Configuration Data");
  add_line(out, "");
}

void add_end_block(std::string& out, std::string_view text) {
  add_line(out, star_line());
  add_line(out, framed(text));
  add_line(out, star_line());
}

int32_t scan_key_file(const char* path, KeySplit split, bool keep_ui_alive,
                      const std::function<void(const KeyFileLine&)>& on_line) {
  struct stat st{};
  // Only ENOENT gives kKeyFileMissing; any other stat failure gives kKeyFileNoInfo.
  if (::stat(path, &st) != 0) return errno == ENOENT ? kKeyFileMissing : kKeyFileNoInfo;
  // A folder reads as nothing and a pipe would block the open: only files are read.
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return kKeyFileCannotOpen;
  }
  std::FILE* f = sys::open_regular_file(path);
  if (!f) return kKeyFileCannotOpen;

  char buf[kKeyLineMax + 1];
  long got;
  long lines = 0;
  // Data files hold their trailer after every data line: a long log is read through.
  const auto reader = std::make_unique<sys::LineReader>(f);
  // read gives the length of the next line, cut to kKeyLineMax, and a negative value at the end,
  // which ends the loop with result 0.
  while ((got = reader->read(buf, kKeyLineMax)) >= 0) {
    if (keep_ui_alive && ++lines % 5000 == 0) process_pending_events();
    const std::string_view raw(buf, static_cast<std::size_t>(got));
    const std::string_view line = trim(raw);
    KeyFileLine l{};
    const std::size_t open = line.rfind('[');
    const std::size_t close = line.rfind(']');
    // A header needs its only "[" as the first character and some "]" after it; text after the
    // last "]" is dropped.
    if (open == 0 && close != std::string_view::npos && close >= 1) l.header = line.substr(0, close + 1);
    const std::size_t eq = split == KeySplit::FirstEquals ? line.find('=') : line.rfind('=');
    // Requiring eq of at least 1 leaves lines such as "=5" without a key.
    if (eq != std::string_view::npos && eq >= 1) {
      l.key = line.substr(0, eq);
      l.value = trim(line.substr(eq + 1));
      const std::size_t lead = static_cast<std::size_t>(line.data() - raw.data());
      // Measured on the untrimmed line: "Key= " gives true with an empty value, while "Key=" gives
      // false.
      l.value_given = lead + eq + 1 < raw.size();
    }
    on_line(l);
  }
  std::fclose(f);
  return 0;
}

}  // namespace varnel
