// The range lists of the switching drivers' invalid-number popups.
#pragma once

#include <string>
#include <vector>

namespace quorvin::testsys {

// "\n\nValid Range:  " and the items one per line, the later ones indented by indent blanks;
// a line end after each, the last only when last_line_end.
inline std::string range_list(const std::vector<std::string>& items, int indent, bool last_line_end) {
  std::string text = "\n\nValid Range:  ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += std::string(static_cast<std::size_t>(indent), ' ');
    text += items[i];
    if (i + 1 < items.size() || last_line_end) text += "\n";
  }
  return text;
}

}  // namespace quorvin::testsys
