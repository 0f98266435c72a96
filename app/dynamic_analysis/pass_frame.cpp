/*
 * Reads ADS-B log files line by line for analysis passes. Each byte is unscrambled and every data
 * line is decoded through the driver's codec. A pass opened with Decode::FillStore records the
 * decoded texts in the process-wide DecodeStore, which keeps most lines as a few bytes of
 * difference from a recent text of the same register. Later readers of the same path take decoded
 * text from the store, or, when every entry has a time, replay it without reading the file. Shared
 * pass helpers also live here: item lookup in decoded text, miss/good tallies with their longest
 * gap and run, progress reporting that honours Cancel, and writing results to the report cells.
 */
#include "app/dynamic_analysis/pass_frame.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/capture/capture_text.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/static_analysis/finding_log.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

// Set from the progress dialog by done_with_line, 1 once Cancel was pressed.
int32_t progress_cancelled = 0;
// A single store shared by every reader, valid for one path at a time.
DecodeStore decode_store;

namespace {

constexpr std::size_t kLineSize = 1024;
constexpr int kProgressEvery = 5000;
// Divisor of the progress when nothing better is known.
constexpr int kProgressScaleLines = 100000;
// Beyond this the store gives up and each pass decodes for itself.
constexpr std::size_t kMaxStoreBytes = std::size_t{768} << 20;

}  // namespace

// ---- DecodeStore -----------------------------------------------------------------------

namespace {

// Bytes two texts share at their start.
std::size_t common_prefix(const char* a, const char* b, std::size_t n) {
  // Compares eight bytes per step. On a mismatch, the lowest set bit of the XOR divided by 8 is
  // the first differing byte for little-endian loads. The tail is compared byte by byte.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Bytes two texts share at their end (a and b point just past their ends).
std::size_t common_suffix(const char* a, const char* b, std::size_t n) {
  // Mirror of common_prefix, walking back from the ends. The highest set bit of the XOR marks the
  // last differing byte of the eight loaded.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a - i - 8, 8);
    std::memcpy(&y, b - i - 8, 8);
    if (x != y) return i + static_cast<std::size_t>(__builtin_clzll(x ^ y) / 8);
  }
  while (i < n && a[-1 - static_cast<std::ptrdiff_t>(i)] == b[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
  return i;
}

// Texts of one register start alike ("Register=05 (0x5); ..."): the base they are kept
// against is found by this much of their beginning.
constexpr std::size_t kBaseKey = 11;
// A text that differs from its base in more than this is kept whole and becomes the base.
constexpr std::size_t kMaxOwn = 96;

}  // namespace

// Blocks of 1 MiB or more are rounded up to a multiple of 2 MiB, because aligned_alloc needs a
// size that is a multiple of the alignment. For example, 3 MiB becomes 4 MiB, aligned to 2 MiB and
// advised for huge pages. A request for 0 bytes still gets one byte, and a failure throws
// std::bad_alloc.
void* large_block_allocate(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  void* block = nullptr;
  if (bytes >= kHuge / 2) {
    const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    block = std::aligned_alloc(kHuge, rounded);
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
  } else {
    block = std::malloc(bytes > 0 ? bytes : 1);
  }
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Blocks of both sizes are released the same way.
void large_block_free(void* block) noexcept { std::free(block); }

void DecodeStore::begin(const std::string& path, std::size_t expected_lines) {
  clear();
  // Reservations are sized for at most four million lines, whatever the file size suggests.
  expected_lines = std::min<std::size_t>(expected_lines, 4000000);
  entries_.reserve(expected_lines);
  // Most texts are kept as a few bytes of difference.
  arena_.reserve(expected_lines * 32);
  path_ = path;
  filling_ = true;
}

// Appends to the arena and returns the offset of the first byte. The 768 MiB limit in add keeps
// offsets within 32 bits.
uint32_t DecodeStore::put(std::string_view bytes, bool terminate) {
  const auto at = static_cast<uint32_t>(arena_.size());
  arena_.insert(arena_.end(), bytes.begin(), bytes.end());
  if (terminate) arena_.push_back('\0');
  return at;
}

// A line without a time makes the whole store untimed: replays then reports false, but find still
// serves texts.
void DecodeStore::add(int line, std::string_view text, std::string_view address) {
  add(line, text, address, false, 0.0);
  timed_ = false;
}

void DecodeStore::add(int line, std::string_view text, std::string_view address, bool has_time, double time) {
  // Lines must be positive and strictly increasing, which keeps entries sorted for the binary
  // search in first_after. Anything else, or any call while not filling, is dropped.
  if (!filling_ || line <= 0 || (!entries_.empty() && line <= entries_.back().line)) return;
  text = text.substr(0, kMaxText);
  address = address.substr(0, 7);
  // Going past the limit empties the store and stops filling. Later adds are then ignored and
  // complete leaves the store incomplete, so no reader uses it.
  if (arena_.size() + text.size() + address.size() + 2 > kMaxStoreBytes) {
    clear();
    return;
  }
  Entry e{};
  e.line = line;
  e.has_time = has_time ? 1 : 0;
  e.time = time;
  e.length = static_cast<uint16_t>(text.size() & 0x7FFF);

  // A base matches when it has the same key length (the text length, at most 11) and the same
  // first bytes.
  const std::size_t key = std::min(text.size(), kBaseKey);
  Base* base = nullptr;
  for (Base& b : bases_) {
    if (b.used && std::min<std::size_t>(b.length, kBaseKey) == key &&
        std::memcmp(arena_.data() + b.offset, text.data(), key) == 0) {
      base = &b;
      break;
    }
  }
  bool whole = base == nullptr;
  if (!whole) {
    const char* bt = arena_.data() + base->offset;
    const std::size_t shorter = std::min<std::size_t>(base->length, text.size());
    const std::size_t prefix = common_prefix(bt, text.data(), shorter);
    // The suffix is limited to what the prefix left, so the two never overlap. Base "Register=05
    // (0x5); Alt=1000;" and text "Register=05 (0x5); Alt=1025;" share the prefix up to "Alt=10"
    // and the suffix ";", so only "25" is stored.
    const std::size_t suffix = common_suffix(bt + base->length, text.data() + text.size(), shorter - prefix);
    const std::size_t own = text.size() - prefix - suffix;
    if (own > kMaxOwn) {
      whole = true;
    } else {
      e.base = base->offset;
      e.prefix = static_cast<uint16_t>(prefix);
      e.own_length = static_cast<uint16_t>(own);
      e.own = put(text.substr(prefix, own), false);
      e.suffix_from = static_cast<uint16_t>(base->length - suffix);
    }
  }
  if (whole) {
    if (base == nullptr) {
      // No base has this key, so the next slot of the ring is taken, overwriting whichever base
      // has been there longest.
      base = &bases_[next_base_];
      next_base_ = (next_base_ + 1) % kBases;
    }
    // prefix and suffix_from both equal to the length marks a text kept whole, which text_at
    // returns straight from the arena. Earlier entries keep their own base offsets, and the arena
    // is only appended to, so replacing the slot leaves them intact.
    e.base = e.own = put(text, true);
    e.prefix = static_cast<uint16_t>(text.size());
    e.suffix_from = static_cast<uint16_t>(text.size());
    *base = Base{e.base, e.length, true};
  }
  // A log comes from one aircraft: its address is kept once while it stays the same.
  if (!has_address_ || std::string_view(arena_.data() + last_address_) != address) {
    last_address_ = put(address, true);
    has_address_ = true;
  }
  e.address = last_address_;
  entries_.push_back(e);
}

void DecodeStore::complete(int line_count) {
  // Only a store still filling becomes complete, so a store emptied by the size limit stays
  // unusable.
  if (filling_) {
    complete_ = true;
    line_count_ = line_count;
  }
  filling_ = false;
}

void DecodeStore::clear() {
  path_.clear();
  // Swapping with empty containers releases their memory, which clear() on the containers would
  // keep.
  decltype(arena_)().swap(arena_);
  decltype(entries_)().swap(entries_);
  for (Base& b : bases_) b = Base{};
  next_base_ = 0;
  last_address_ = 0;
  has_address_ = false;
  timed_ = true;
  line_count_ = -1;
  filling_ = false;
  complete_ = false;
}

bool DecodeStore::ready_for(const char* path) const { return complete_ && path != nullptr && path_ == path; }

// Replay also needs every entry to carry a time and the line count from complete.
bool DecodeStore::replays(const char* path) const { return ready_for(path) && timed_ && line_count_ >= 0; }

DecodeStore::Line DecodeStore::line_at(std::size_t index) const {
  const Entry& e = entries_[index];
  return Line{e.line, e.has_time != 0, e.time};
}

// Index of the first entry whose line is greater than line, or size() when there is none.
std::size_t DecodeStore::first_after(int line) const {
  const auto it = std::upper_bound(entries_.begin(), entries_.end(), line,
                                   [](int l, const Entry& e) { return l < e.line; });
  return static_cast<std::size_t>(it - entries_.begin());
}

// buffer must hold the longest stored text plus a terminator. A derived text is rebuilt as the
// base's prefix, then its own bytes, then the base from suffix_from. A text kept whole is returned
// from the arena without copying.
const char* DecodeStore::text_at(std::size_t index, char* buffer, std::size_t& length, const char*& address) const {
  static_assert(sizeof(Entry) == 32);
  const Entry& e = entries_[index];
  const char* arena = arena_.data();
  address = arena + e.address;
  length = e.length;
  // The text is its base.
  if (e.prefix == e.length && e.suffix_from == e.length) return arena + e.base;
  std::memcpy(buffer, arena + e.base, e.prefix);
  std::memcpy(buffer + e.prefix, arena + e.own, e.own_length);
  const std::size_t rest = e.length - e.prefix - e.own_length;
  std::memcpy(buffer + e.prefix + e.own_length, arena + e.base + e.suffix_from, rest);
  buffer[e.length] = '\0';
  return buffer;
}

bool DecodeStore::find(int line, const char*& text, std::size_t& length, const char*& address) const {
  // first_after(line - 1) is the first entry at or after line, which is then checked for an exact
  // match. The text goes into found_ and stays valid until the next find.
  const std::size_t index = first_after(line - 1);
  if (index >= entries_.size() || entries_[index].line != line) return false;
  text = text_at(index, found_, length, address);
  return true;
}

// Counts reserved capacity, not only the bytes in use.
std::size_t DecodeStore::bytes() const { return arena_.capacity() + entries_.capacity() * sizeof(Entry); }

// ---- PassReader ------------------------------------------------------------------------

namespace {

// The scramble as a table: the reader unscrambles every byte of a long log.
const std::array<char, 256>& unscramble_table() {
  // Built on first use from scramble_data_byte for every byte value, except that '\r' maps to
  // itself.
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = scramble_data_byte(static_cast<char>(c));
    t[static_cast<unsigned char>('\r')] = '\r';
    return t;
  }();
  return table;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

namespace {

// Skips blanks and one '+', then parses plain decimal with from_chars, which stops at the first
// character that is not part of the number: "12.5;" gives 12.5. Hexadecimal, out-of-range values,
// text with no number, and a '-' after a '+' go to the fallback on a copy of at most 127
// characters, so "0x1A" gives 26.
template <class T>
T leading_number(std::string_view text, T (*fallback)(const char*, char**)) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  std::string_view number = text.substr(i);
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  std::string_view digits = number;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  const bool plain = number.data() == text.data() + i || number.empty() || number[0] != '-';
  const bool hex = digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (plain && !hex) {
    T value{};
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc()) return value;
  }
  // What from_chars does not read (hexadecimal, out of range, no number): as strtod does.
  char copy[128];
  const std::size_t n = std::min(text.size(), sizeof copy - 1);
  std::memcpy(copy, text.data(), n);
  copy[n] = '\0';
  return fallback(copy, nullptr);
}

}  // namespace

double leading_double(std::string_view text) { return leading_number<double>(text, std::strtod); }
float leading_float(std::string_view text) { return leading_number<float>(text, std::strtof); }

PassReader::PassReader(const char* path, int start_line, int stop_line, Decode decode)
    : stop_line_(stop_line), decode_(decode) {
  own_address_[0] = '\0';
  if (path == nullptr || std::strcmp(path, kNoFile) == 0) return;
  file_ = sys::open_regular_file(path);
  if (file_ == nullptr) return;
  path_ = path;
  // Log lines are about 45 bytes: the expected count sizes the store and, without a stop
  // line, scales the progress.
  struct stat st {};
  // About 40 bytes per line plus 16, capped at 100 million so it fits an int. It is 0 when fstat
  // fails.
  const std::size_t expected = fstat(fileno(file_), &st) == 0 ? static_cast<std::size_t>(st.st_size) / 40 + 16 : 0;
  expected_lines_ = static_cast<int>(std::min<std::size_t>(expected, 100000000));
  if (decode_ == Decode::FillStore) {
    decode_store.begin(path_, expected);
  } else {
    from_store_ = decode_store.ready_for(path);
    replay_ = from_store_ && decode_store.replays(path);
  }
  if (replay_) {
    // As the file would be skipped: abort_flag stops after the first line read.
    const int lines = decode_store.line_count();
    if (start_line > 0) {
      line_number_ = abort_flag != 0 ? std::min(1, lines) : std::min(start_line, lines);
      if (abort_flag == 0 && start_line > lines) at_end_ = true;
    }
    replay_next_ = decode_store.first_after(line_number_);
    return;
  }
  lines_ = std::make_unique<sys::LineReader>(file_);
  // Reads and discards lines until line_number_ reaches start_line. The end of the file marks the
  // reader at its end.
  while (line_number_ < start_line) {
    if (lines_->read(raw_, kLineSize) < 0) {
      at_end_ = true;
      break;
    }
    ++line_number_;
    if (abort_flag != 0) break;
  }
}

PassReader::~PassReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PassReader::next() {
  // Every reader without an open file returns false, and so does one that was stopped, cancelled
  // or reached the end.
  if (file_ == nullptr || stopped_ || cancelled_ || at_end_) return false;
  return replay_ ? next_from_store() : next_from_file();
}

bool PassReader::next_from_store() {
  if (abort_flag != 0) return false;
  if (replay_next_ >= decode_store.size()) {
    // At the end the line number is raised to the recorded line count, the value a file read would
    // reach.
    line_number_ = std::max(line_number_, decode_store.line_count());
    at_end_ = true;
    return false;
  }
  const DecodeStore::Line l = decode_store.line_at(replay_next_);
  line_number_ = l.line;
  if (l.has_time) now_ = l.time;
  // Replay keeps no raw text, so message_ is empty for these lines.
  message_ = {};
  decoded_ = decode_store.text_at(replay_next_, text_, decoded_length_, address_);
  ++replay_next_;
  return true;
}

bool PassReader::next_from_file() {
  const auto& unscramble = unscramble_table();
  while (abort_flag == 0) {
    const long n = lines_->read(raw_, kLineSize);
    if (n < 0) {
      at_end_ = true;
      if (decode_ == Decode::FillStore) decode_store.complete(line_number_);
      return false;
    }
    const auto length = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < length; ++i) line_[i] = unscramble[static_cast<unsigned char>(raw_[i])];
    line_[length] = '\0';
    ++line_number_;

    const char* semi = static_cast<const char*>(std::memchr(line_, ';', length));
    const std::size_t at = semi == nullptr ? std::string_view::npos : static_cast<std::size_t>(semi - line_);
    // A data line has its first ';' at offset 28 or 14. Any other line goes, still scrambled, to
    // the other_line_ hook and is skipped.
    if (at != 28 && at != 14) {
      if (other_line_) other_line_(std::string_view(raw_, length));
      continue;
    }
    char* semi2 = static_cast<char*>(std::memchr(line_ + at + 1, ';', length - at - 1));
    // The time runs from the first ';' to the second. Without a second ';' now_ keeps the previous
    // line's time.
    if (semi2 != nullptr) {
      *semi2 = '\0';
      now_ = leading_double(std::string_view(line_ + at + 1, static_cast<std::size_t>(semi2 - line_ - at - 1)));
    }
    line_[at] = '\0';
    // message_ is the unscrambled text before the first ';'.
    message_ = std::string_view(line_, at);
    decode_line(semi2 != nullptr);
    return true;
  }
  // Reached only when abort_flag is set, which ends the pass without marking the end.
  return false;
}

void PassReader::decode_line(bool has_time) {
  // A store built for this path supplies the decoded text and address without calling the codec.
  if (from_store_ && decode_store.find(line_number_, decoded_, decoded_length_, address_)) return;
  decode_text[0] = '\0';
  own_address_[0] = '\0';
  // Without the codec function the line decodes to empty text and an empty address.
  if (driver.Quorvin2_ADS_B_Convert_Raw_To_Fields != nullptr) {
    short df = 0, ca = 0, ii = 0;
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields(line_, &df, &ca, own_address_, &ii, decode_text,
                                                position_reference.longitude_deg, position_reference.latitude_deg);
    // Terminates both buffers in case the codec filled them completely.
    decode_text[kDecodeTextSize - 1] = '\0';
    own_address_[sizeof own_address_ - 1] = '\0';
  }
  decoded_ = decode_text;
  decoded_length_ = std::strlen(decode_text);
  address_ = own_address_;
  if (decode_ == Decode::FillStore) decode_store.add(line_number_, decoded_view(), address_, has_time, now_);
}

void PassReader::done_with_line() {
  ++data_lines_;
  // Every 5000 lines the dialog is updated against the stop line, or the expected line count when
  // there is none. Cancel closes the file, so next() returns false from then on.
  if (data_lines_ % kProgressEvery == 0 && progress_state.handle != 0) {
    progress_cancelled =
        ui::update_progress_dialog(progress_state.handle, pass_progress_percent(data_lines_, stop_line_ > 0 ? stop_line_ : expected_lines_)) == 1;
    if (progress_cancelled != 0) {
      cancelled_ = true;
      std::fclose(file_);
      file_ = nullptr;
      return;
    }
  }
  stop_test();
}

void PassReader::stop_test() {
  // A stop line of 0 or less means the pass runs to the end of the file.
  if (stop_line_ > 0 && line_number_ >= stop_line_) stopped_ = true;
}

int pass_progress_percent(int data_lines, int scale_lines) {
  const int64_t total = progress_state.progress_total > 0 ? progress_state.progress_total : 1;
  const int64_t scale = scale_lines > 0 ? scale_lines : kProgressScaleLines;
  // This pass's share is capped at one step's worth. For example, 7 steps, step 2 and 50000 of
  // 100000 lines give 28 + min(7, 14) = 35 percent.
  const int64_t own = std::min<int64_t>(int64_t{100} * data_lines / (scale * total), 100 / total);
  return static_cast<int>(100 * progress_state.progress_step / total + own);
}

// ---- Items -----------------------------------------------------------------------------

ItemFind find_item(std::string_view decoded, std::string_view label, std::string_view& value) {
  // Uses the first occurrence of the label. The value runs up to the next ';', and without one the
  // item is Unreadable.
  const std::size_t at = decoded.find(label);
  if (at == std::string_view::npos) return ItemFind::Missing;
  const std::size_t from = at + label.size();
  const std::size_t end = decoded.find(';', from);
  if (end == std::string_view::npos) return ItemFind::Unreadable;
  value = decoded.substr(from, end - from);
  return ItemFind::Found;
}

bool item_code(std::string_view value, long& code) {
  // Reads the hex digits after the first "0x" in either case: "05 (0x5)" gives 5. A "0x" with no
  // digits gives 0 and still returns true.
  const std::size_t at = find_nocase(value, "0x");
  if (at == std::string_view::npos) return false;
  long v = 0;
  for (std::size_t i = at + 2; i < value.size() && std::isxdigit(static_cast<unsigned char>(value[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(value[i])));
    v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    if (v > 0xFFFFFFF) break;  // no code of the codec is this long
  }
  code = v;
  return true;
}

bool find_item_code(std::string_view decoded, std::string_view label, long& code) {
  std::string_view value;
  return find_item(decoded, label, value) == ItemFind::Found && item_code(value, code);
}

// ---- PassTally -------------------------------------------------------------------------

void PassTally::miss(double now) {
  // Consecutive misses form a run. Its start time is taken at the first miss.
  if (in_run == 1) {
    ++run_length;
  } else {
    run_start_time = now;
    in_run = 1;
    run_length = 1;
  }
  ++miss_count;
}

void PassTally::good(double now, bool counted) {
  last_good_time = now;
  if (in_run == 1) {
    // The gap runs from the first miss of the run to this good line. A run that started at time
    // 0.0 is not measured.
    if (run_start_time != 0.0 && last_good_time - run_start_time > max_gap) max_gap = last_good_time - run_start_time;
    if (max_run < run_length) max_run = run_length;
    in_run = 0;
  }
  run_length = 0;
  // With counted false the time and run are updated without adding to good_count.
  if (counted) ++good_count;
}

void PassTally::end(double now) {
  // A run still open at the end is measured up to now.
  if (in_run == 1) {
    last_good_time = now;
    if (run_start_time != 0.0 && last_good_time - run_start_time > max_gap) max_gap = last_good_time - run_start_time;
  }
  if (miss_count >= 1 && max_run < run_length) max_run = run_length;
}

std::string fail_percent_text(const PassTally& tally, const char* no_data_text) {
  // With no good lines the no-data text is shown instead of a percentage.
  if (tally.good_count == 0) return no_data_text;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * tally.miss_count / tally.total());
  return text;
}

std::string format_hh_mm_ss(double seconds) {
  // The longest duration shown: 99,999 hours, 59 minutes and 59 seconds. A log's time stamps
  // are any numbers its lines hold, so a gap may be any size up to infinite; one this long
  // (eleven years within one flight) comes only from a damaged time stamp, and shows as the
  // bound, which every field and cell of the report holds whole.
  constexpr long long kLongest = 99999LL * 3600 + 59 * 60 + 59;
  long long s = 0;
  if (seconds >= static_cast<double>(kLongest))
    s = kLongest;
  else if (seconds > 0.0)
    s = std::min(std::llround(seconds * 1000.0) / 1000, kLongest);
  char text[48];
  // 3725.4 s becomes 3725 whole seconds, shown as "01:02:05". Negative and NaN input give
  // "00:00:00".
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
  return text;
}

void write_tally_cells(const PassTally& tally, const TallyColumn& column, const PassRules& rules) {
  const int panel = panels.REP_PG4;
  // Rows 2, 3 and 4 of the column hold the fail percentage, the longest gap (after a space) and
  // the longest run.
  ui::set_cell_value(panel, column.table, ui::Cell{column.column, 2}, fail_percent_text(tally, rules.no_data_text));
  std::string max_dt = " ";
  max_dt += format_hh_mm_ss(tally.max_gap);
  ui::set_cell_value(panel, column.table, ui::Cell{column.column, 3}, max_dt);
  ui::set_cell_value(panel, column.table, ui::Cell{column.column, 4}, std::to_string(tally.max_run));
}

void write_tally_block(const PassTally& tally, const TallyColumn& column, const PassRules& rules) {
  const int panel = panels.REP_PG4;
  write_tally_cells(tally, column, rules);

  const int total = tally.total();
  const double percent = total > 0 ? 100.0 * tally.miss_count / total : 0.0;
  // A pass needs at least one line, a fail percentage within its limit and a longest run within
  // its limit. All three rows get the same mark.
  const bool passed = total >= 1 && percent <= rules.percent_limit && tally.max_run <= rules.run_limit;
  for (int row = 2; row <= 4; ++row) set_pass_fail_cell(panel, column.table, column.column, row, 0, passed ? 1 : 0);
  if (passed) return;
  // The percentage as it is: an integer quotient would show 5 of 201 as 2.0 against 2.0.
  if (total >= 1 && percent > rules.percent_limit)
    log_failed_item(rules.source, column.percent_text, rules.percent_limit, 0.0, percent, "", 1);
  else if (tally.max_run > rules.run_limit)
    log_failed_item(rules.source, column.run_text, rules.run_limit, 0.0, tally.max_run, "", 0);
  // When the column's flag row is within the failed-test table, it is marked for the summary.
  if (column.flag_row >= 0 && column.flag_row < kFailedTestCount) failed_test_flags[column.flag_row] = 1;
}

}  // namespace varnel
