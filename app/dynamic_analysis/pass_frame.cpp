#include "app/dynamic_analysis/pass_frame.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/capture/capture_text.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/shell/data_file.h"
#include "app/shell/driver_binding.h"
#include "app/shell/error_log.h"
#include "app/shell/helpers.h"
#include "app/shell/panels.h"
#include "app/shell/settings.h"
#include "app/shell/varnel.h"
#include "app/static_analysis/finding_log.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

int32_t progress_cancelled = 0;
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

void DecodeStore::begin(const std::string& path, std::size_t expected_lines) {
  clear();
  entries_.reserve(std::min<std::size_t>(expected_lines, 4000000));
  path_ = path;
  filling_ = true;
}

void DecodeStore::FreeBlock::operator()(char* p) const { std::free(p); }

const char* DecodeStore::keep(std::string_view text) {
  for (const std::string_view r : recent_)
    if (r.size() == text.size() && r.data() != nullptr && std::memcmp(r.data(), text.data(), text.size()) == 0)
      return r.data();
  if (text.size() + 1 > kBlockSize - block_used_) {
    // Huge pages where the system gives them: a long log's texts are tens of megabytes,
    // and faulting them in page by page costs more than copying them.
    char* block = static_cast<char*>(std::aligned_alloc(std::size_t{2} << 20, kBlockSize));
    if (block == nullptr) return nullptr;
    madvise(block, kBlockSize, MADV_HUGEPAGE);
    blocks_.emplace_back(block);
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  block_used_ += text.size() + 1;
  text_bytes_ += text.size() + 1;
  recent_[recent_next_] = std::string_view(at, text.size());
  recent_next_ = (recent_next_ + 1) % kRecent;
  return at;
}

void DecodeStore::add(int line, std::string_view text, std::string_view address) {
  if (!filling_ || line <= 0) return;
  if (text_bytes_ + text.size() + 1 > kMaxStoreBytes) {
    clear();
    return;
  }
  text = text.substr(0, kBlockSize - 1);
  const auto index = static_cast<std::size_t>(line);
  if (index >= entries_.size()) entries_.resize(index + 1);
  Entry& e = entries_[index];
  e.text = keep(text);
  if (e.text == nullptr) {
    clear();
    return;
  }
  e.length = static_cast<uint32_t>(text.size());
  const std::size_t n = std::min(address.size(), sizeof e.address - 1);
  std::memcpy(e.address, address.data(), n);
  e.address[n] = '\0';
}

void DecodeStore::complete() {
  if (filling_) complete_ = true;
  filling_ = false;
}

void DecodeStore::clear() {
  path_.clear();
  std::vector<std::unique_ptr<char, FreeBlock>>().swap(blocks_);
  block_used_ = kBlockSize;
  text_bytes_ = 0;
  for (std::string_view& r : recent_) r = {};
  recent_next_ = 0;
  std::vector<Entry>().swap(entries_);
  filling_ = false;
  complete_ = false;
}

bool DecodeStore::ready_for(const char* path) const { return complete_ && path != nullptr && path_ == path; }

bool DecodeStore::find(int line, const char*& text, std::size_t& length, const char*& address) const {
  if (line <= 0 || static_cast<std::size_t>(line) >= entries_.size()) return false;
  const Entry& e = entries_[static_cast<std::size_t>(line)];
  if (e.text == nullptr) return false;
  text = e.text;
  length = e.length;
  address = e.address;
  return true;
}

std::size_t DecodeStore::bytes() const { return blocks_.size() * kBlockSize + entries_.capacity() * sizeof(Entry); }

// ---- PassReader ------------------------------------------------------------------------

PassReader::PassReader(const char* path, int start_line, int stop_line, Decode decode)
    : stop_line_(stop_line), decode_(decode) {
  own_address_[0] = '\0';
  if (path == nullptr || std::strcmp(path, kNoFile) == 0) return;
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return;
  path_ = path;
  // Log lines are about 45 bytes: the expected count sizes the store and, without a stop
  // line, scales the progress.
  struct stat st {};
  const std::size_t expected = fstat(fileno(file_), &st) == 0 ? static_cast<std::size_t>(st.st_size) / 40 + 16 : 0;
  expected_lines_ = static_cast<int>(std::min<std::size_t>(expected, 100000000));
  if (decode_ == Decode::FillStore) {
    decode_store.begin(path_, expected);
  }
  else
    from_store_ = decode_store.ready_for(path);
  while (line_number_ < start_line) {
    if (sys::read_line(file_, raw_, kLineSize) < 0) {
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
  if (file_ == nullptr || stopped_ || cancelled_ || at_end_) return false;
  while (abort_flag == 0) {
    const long n = sys::read_line(file_, raw_, kLineSize);
    if (n < 0) {
      at_end_ = true;
      if (decode_ == Decode::FillStore) decode_store.complete();
      return false;
    }
    const auto length = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < length; ++i) line_[i] = raw_[i] == '\r' ? raw_[i] : scramble_data_byte(raw_[i]);
    line_[length] = '\0';
    ++line_number_;

    const char* semi = static_cast<const char*>(std::memchr(line_, ';', length));
    const std::size_t at = semi == nullptr ? std::string_view::npos : static_cast<std::size_t>(semi - line_);
    if (at != 28 && at != 14) {
      if (other_line_) other_line_(std::string_view(raw_, length));
      continue;
    }
    char* semi2 = static_cast<char*>(std::memchr(line_ + at + 1, ';', length - at - 1));
    if (semi2 != nullptr) {
      *semi2 = '\0';
      now_ = std::strtod(line_ + at + 1, nullptr);
    }
    line_[at] = '\0';
    message_ = std::string_view(line_, at);
    decode_line();
    return true;
  }
  return false;
}

void PassReader::decode_line() {
  if (from_store_ && decode_store.find(line_number_, decoded_, decoded_length_, address_)) return;
  decode_text[0] = '\0';
  own_address_[0] = '\0';
  if (driver.Quorvin2_ADS_B_Convert_Raw_To_Fields != nullptr) {
    short df = 0, ca = 0, ii = 0;
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields(line_, &df, &ca, own_address_, &ii, decode_text,
                                                position_reference.longitude_deg, position_reference.latitude_deg);
    decode_text[kDecodeTextSize - 1] = '\0';
    own_address_[sizeof own_address_ - 1] = '\0';
  }
  decoded_ = decode_text;
  decoded_length_ = std::strlen(decode_text);
  address_ = own_address_;
  if (decode_ == Decode::FillStore) decode_store.add(line_number_, decoded_view(), address_);
}

void PassReader::done_with_line() {
  ++data_lines_;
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
  if (stop_line_ > 0 && line_number_ >= stop_line_) stopped_ = true;
}

int pass_progress_percent(int data_lines, int scale_lines) {
  const int64_t total = progress_state.progress_total > 0 ? progress_state.progress_total : 1;
  const int64_t scale = scale_lines > 0 ? scale_lines : kProgressScaleLines;
  const int64_t own = std::min<int64_t>(int64_t{100} * data_lines / (scale * total), 100 / total);
  return static_cast<int>(100 * progress_state.progress_step / total + own);
}

// ---- Items -----------------------------------------------------------------------------

ItemFind find_item(std::string_view decoded, std::string_view label, std::string_view& value) {
  const std::size_t at = decoded.find(label);
  if (at == std::string_view::npos) return ItemFind::Missing;
  const std::size_t from = at + label.size();
  const std::size_t end = decoded.find(';', from);
  if (end == std::string_view::npos) return ItemFind::Unreadable;
  value = decoded.substr(from, end - from);
  return ItemFind::Found;
}

bool item_code(std::string_view value, long& code) {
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
    if (run_start_time != 0.0 && last_good_time - run_start_time > max_gap) max_gap = last_good_time - run_start_time;
    if (max_run < run_length) max_run = run_length;
    in_run = 0;
  }
  run_length = 0;
  if (counted) ++good_count;
}

void PassTally::end(double now) {
  if (in_run == 1) {
    last_good_time = now;
    if (run_start_time != 0.0 && last_good_time - run_start_time > max_gap) max_gap = last_good_time - run_start_time;
  }
  if (miss_count >= 1 && max_run < run_length) max_run = run_length;
}

std::string fail_percent_text(const PassTally& tally, const char* no_data_text) {
  if (tally.good_count == 0) return no_data_text;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * tally.miss_count / tally.total());
  return text;
}

std::string format_hh_mm_ss(double seconds) {
  long long ms = std::isfinite(seconds) ? std::llround(seconds * 1000.0) : 0;
  if (ms < 0) ms = 0;
  const long long s = ms / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
  return text;
}

void write_tally_cells(const PassTally& tally, const TallyColumn& column, const PassRules& rules) {
  const int panel = panels.REP_PG4;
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
  const bool passed = total >= 1 && percent <= rules.percent_limit && tally.max_run <= rules.run_limit;
  for (int row = 2; row <= 4; ++row) set_pass_fail_cell(panel, column.table, column.column, row, 0, passed ? 1 : 0);
  if (passed) return;
  // The percentage as it is: an integer quotient would show 5 of 201 as 2.0 against 2.0.
  if (total >= 1 && percent > rules.percent_limit)
    log_failed_item(rules.source, column.percent_text, rules.percent_limit, 0.0, percent, "", 1);
  else if (tally.max_run > rules.run_limit)
    log_failed_item(rules.source, column.run_text, rules.run_limit, 0.0, tally.max_run, "", 0);
  if (column.flag_row >= 0 && column.flag_row < kFailedTestCount) failed_test_flags[column.flag_row] = 1;
}

}  // namespace varnel
