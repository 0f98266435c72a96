// The text form shared by varnel.cfg, the data-file trailers and the setup files: a framed
// banner and end block for people, and key lines under bracketed section headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace varnel {

// Appends line and CR LF.
void add_line(std::string& out, std::string_view line);

struct FileBanner {
  std::string_view title;      // "Varnel Configuration File"
  std::string_view file_name;  // "varnel.cfg"
  std::initializer_list<std::string_view> description;
  bool figures;  // star figures at the right of the name, version and date lines
};
// The banner from its first star line to the blank line before the first section.
void add_banner(std::string& out, const FileBanner& banner, std::string_view date);
// Star line, the framed text, star line.
void add_end_block(std::string& out, std::string_view text);

// Lines longer than this are cut; the rest of the line is dropped. It is the longest line
// the writers produce, so that everything written reads back whole: a key of at most 40
// characters, "=", and a text of at most 99 characters or a real printed in full (a
// finite double has at most 309 whole digits, with a sign and up to 10 decimals).
inline constexpr std::size_t kKeyMax = 40;
inline constexpr std::size_t kKeyLineMax = kKeyMax + 1 + 1 + 309 + 1 + 10;
// Results of scan_key_file that say why nothing was read.
inline constexpr int32_t kKeyFileMissing = -1;
inline constexpr int32_t kKeyFileNoInfo = -2;
inline constexpr int32_t kKeyFileCannotOpen = -3;

// One line of a key file as the readers take it: at most kKeyLineMax characters, white
// space around it removed.
struct KeyFileLine {
  // The line up to its last "]" when its last "[" is its first character; else empty.
  std::string_view header;
  // The text before the "=" (the first or the last one, as asked) and the trimmed text
  // after it; key is empty when the line has no "=" after at least one character.
  std::string_view key;
  std::string_view value;
  // Something, blanks included, followed that "=" in the line as read.
  bool value_given;
};
enum class KeySplit { FirstEquals, LastEquals };

// Hands every line of path to on_line; with keep_ui_alive pending events run every
// 5000 lines. Returns 0 or one of the results above.
int32_t scan_key_file(const char* path, KeySplit split, bool keep_ui_alive,
                      const std::function<void(const KeyFileLine&)>& on_line);

}  // namespace varnel
