/*
 * Holds capture-file handling shared by the capture readers: unscrambling a line through a table
 * built from scramble_data_byte, choosing and checking a file to load, and storing the antenna
 * line into the airborne and surface stores.
 */
#include "app/capture/capture_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "app/capture/capture_fields.h"
#include "app/core/data_file.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/record_commands.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

const std::array<char, 256>& unscramble_table() {
  // Built once on first use, with one entry per byte value.
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = scramble_data_byte(static_cast<char>(c));
    return t;
  }();
  return table;
}

}  // namespace

void unscramble_line(char* line, std::size_t length) {
  const auto& table = unscramble_table();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[i];
    // Carriage returns and line feeds are kept so that line ends survive the mapping.
    if (c != '\r' && c != '\n') line[i] = table[static_cast<unsigned char>(c)];
  }
}

bool take_capture_file(const char* pattern, char (&path)[kPathSize], int name_control) {
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  const std::string chosen = choose_file(ui::FileSelectMode::Load, static_log_folder(), pattern, pattern, "File Select");
  // An empty choice returns false and leaves path untouched.
  if (chosen.empty()) return false;
  // A cut path would name another file.
  if (chosen.size() >= kPathSize) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  The file's path is longer than 259 characters.");
    return false;
  }
  // Only a regular file is read as a capture: a FIFO, a device or a folder read as one
  // would be "no valid data", and the operator would not learn why.
  if (chosen != kNoFile) {
    // The descriptor only shows that the file opens as a regular file, and it is closed at once.
    const int fd = sys::open_regular(chosen.c_str());
    if (fd < 0) {
      ui::set_value(panels.ADSB, ADSB_TEXTMSG,
                    "Diagnostic Message:  " + std::string(file_name_part(chosen)) + " is not read: " +
                        sys::refusal_text(errno, 0) + ".");
      return false;
    }
    ::close(fd);
  }
  // kNoFile is still copied into path before returning false, so path then holds kNoFile and the
  // name control is not updated.
  copy_text(path, chosen);
  if (chosen == kNoFile) return false;
  ui::set_value(panels.ADSB, name_control, std::string(file_name_part(chosen)));
  return true;
}

void take_antenna_line(std::string_view line, DecodedParamStore& airborne, DecodedParamStore& surface) {
  const std::size_t comma = line.find(',');
  const std::string_view word = comma == std::string_view::npos ? std::string_view() : trim(line.substr(comma + 1));
  // Only "Top" or "Bottom" after the first comma counts; any other word, or no comma at all,
  // clears both antenna records.
  const bool known = word == "Top" || word == "Bottom";
  // Both stores always receive the same antenna text and presence.
  for (DecodedParamStore* store : {&airborne, &surface}) {
    DecodedParam& antenna = store->antenna_tested();
    copy_bounded(antenna.text, sizeof antenna.text, known ? word : std::string_view());
    antenna.present = known ? 1 : 0;
  }
}

}  // namespace varnel
