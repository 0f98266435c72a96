// The logged form of one squitter (the dynamic ADS-B log and the Brask monitor):
// "<message>; <time with 3 decimals>; Top|Btm; <type>\n".
#pragma once

#include <string>
#include <string_view>

namespace varnel {

std::string squitter_log_line(std::string_view message, std::string_view time_text, int channel, short type);

// Walks the parallel ";"-joined message and time lists of a history read: for each of the
// first `count` entries (stopping at a zero count) calls f(message, time, index) for the
// messages of 14 or 28 hex digits, until f returns false. Without a further ";" the rest
// of a list is taken only when it is 14 or 28 characters long.
template <class Count, class F>
void for_each_history_entry(std::string_view messages, std::string_view times, const Count* counts, int count, F f) {
  for (int i = 0; i < count && counts[i] != 0; ++i) {
    const std::size_t ms = messages.find(';'), ts = times.find(';');
    const std::string_view message = messages.substr(0, ms), time = times.substr(0, ts);
    messages = ms == std::string_view::npos ? std::string_view{} : messages.substr(ms + 1);
    times = ts == std::string_view::npos ? std::string_view{} : times.substr(ts + 1);
    if ((message.size() == 14 || message.size() == 28) && !f(message, time, i)) return;
  }
}

}  // namespace varnel
