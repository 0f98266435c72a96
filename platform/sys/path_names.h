// The names of a path, for the walks that follow a path's links a name at a time (the write
// door's, and the look at whether a home is this user's own).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::sys::detail {

// Puts the names of text onto todo, the first one last (todo is taken from its back).
inline void push_names(std::vector<std::string>& todo, std::string_view text) {
  const std::size_t before = todo.size();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t slash = std::min(text.find('/', at), text.size());
    if (slash > at) todo.emplace_back(text.substr(at, slash - at));
    at = slash + 1;
  }
  std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(before), todo.end());
}

}  // namespace varnel::sys::detail
