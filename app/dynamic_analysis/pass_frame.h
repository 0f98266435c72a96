// What the compliance passes share: the one reader of a dynamic log, the store of the
// run's decoded squitters, the per-item tally with its three result cells, verdict and
// finding line, and the HH:MM:SS text of a duration.
//
// A pass is a PassFunction: (path, start_line, end_line, stop_line), lines counted from 1
// over the whole file, trailer included. The run passes pass 0's first_line as start_line,
// its last_line as end_line (no pass result depends on it) and its end_line (line count -
// 200, 0 for a short log) as stop_line. It returns kPassOk when it reached its end (end of
// file, stop line or abort_flag), whatever its checks found, kPassOpenError when the file
// does not open (nothing written) or kPassCancelled when the progress dialog reported
// Cancel (its cells and flags not written). The body of a pass:
//
//   PassReader reader(path, start_line, stop_line);
//   if (!reader.is_open()) return kPassOpenError;
//   ... zero the tallies and the pass's state ...
//   while (reader.next()) {
//     ... checks on reader.decoded() at reader.now() ...
//     reader.done_with_line();   // progress and stop test; skipped by a line that ends early
//   }
//   if (reader.cancelled()) return kPassCancelled;
//   ... END and write_tally_block for each tally ...
//   return kPassOk;
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/driver_binding.h"

namespace varnel {

namespace sys {
class LineReader;
}

// Answer of the last update of the compliance run's progress dialog: 1 once Cancel was
// pressed. Cleared by the run at its start; the run and every pass store into it.
extern int32_t progress_cancelled;

inline constexpr char kPassOk[] = "PASS";
inline constexpr char kPassCancelled[] = "Cancelled";

using PassFunction = const char* (*)(const char* path, int start_line, int end_line, int stop_line);

inline constexpr char kPassOpenError[] = "ERROR: Unable To Open File";

// Memory for the store's large arrays: in 2 MB pages where the system gives them, since a
// long log's store is megabytes and faulting it in page by page costs more than filling it.
void* large_block_allocate(std::size_t bytes);
void large_block_free(void* block) noexcept;
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(large_block_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { large_block_free(p); }
  bool operator==(const LargeBlockAllocator&) const { return true; }
};

// The decoded text, aircraft address and time stamp of every data line of one log.
// Pass 0 decodes each data line once, in file order, so every line is decoded with the
// codec state of the lines before it, and notes the file's line count; passes 1-5 then
// replay the lines from here instead of reading and decoding the file again. A store
// given texts alone (add without a time stamp) only stands in for the decode.
//
// A text is kept as its difference from an earlier text of the same register (the part
// between their common beginning and end): a steady flight's squitters differ in a few
// fields, and a long log's texts would otherwise take tens of megabytes.
class DecodeStore {
 public:
  // Starts filling for path (drops what was held); expected_lines sizes the index.
  void begin(const std::string& path, std::size_t expected_lines = 0);
  // Lines in increasing order. Without a time stamp the store cannot replay the file.
  void add(int line, std::string_view text, std::string_view address);
  void add(int line, std::string_view text, std::string_view address, bool has_time, double time);
  // The whole file was read (line_count lines; -1: not known): the texts may be used.
  void complete(int line_count = -1);
  void clear();
  bool ready_for(const char* path) const;
  // Holds every data line of path with its time stamp, and the file's line count.
  bool replays(const char* path) const;
  int line_count() const { return line_count_; }

  // Stored data lines, in line order.
  struct Line {
    int line;
    bool has_time;
    double time;
  };
  std::size_t size() const { return entries_.size(); }
  Line line_at(std::size_t index) const;
  // Index of the first stored line after line (size() when none).
  std::size_t first_after(int line) const;
  // The terminated text of entry index; buffer (kMaxText + 1 bytes) holds it when it has
  // to be put together. The address stays valid until the store changes.
  const char* text_at(std::size_t index, char* buffer, std::size_t& length, const char*& address) const;
  // False when the line holds no stored data line. The text stays valid until the next
  // find or change of the store.
  bool find(int line, const char*& text, std::size_t& length, const char*& address) const;
  std::size_t bytes() const;

  static constexpr std::size_t kMaxText = 2047;

 private:
  struct Entry {
    int32_t line;
    uint32_t base;     // arena offset of the terminated text this one differs from
    uint32_t own;      // arena offset of this text's own part
    uint32_t address;  // arena offset of the terminated address
    uint16_t prefix;   // bytes taken from the start of base
    uint16_t own_length;
    uint16_t suffix_from;  // the rest comes from base from here on
    uint16_t length : 15;
    uint16_t has_time : 1;
    double time;
  };
  struct Base {
    uint32_t offset = 0;
    uint16_t length = 0;
    bool used = false;
  };
  static constexpr int kBases = 16;
  uint32_t put(std::string_view bytes, bool terminate);

  std::string path_;
  std::vector<char, LargeBlockAllocator<char>> arena_;
  std::vector<Entry, LargeBlockAllocator<Entry>> entries_;
  Base bases_[kBases];
  int next_base_ = 0;
  uint32_t last_address_ = 0;
  bool has_address_ = false;
  bool timed_ = true;
  int line_count_ = -1;
  bool filling_ = false;
  bool complete_ = false;
  mutable char found_[kMaxText + 1] = {};
};
extern DecodeStore decode_store;

// The reader of every pass: opens, skips start_line lines unexamined, unscrambles,
// recognises data lines (first ';' at 28 or 14), takes the time stamp, decodes (from
// decode_store when it holds this file, else through the codec), reports progress every
// 5000 data lines and stops at stop_line. A stop_line of 0 reads to the end of the file.
// When decode_store replays the file, the lines come from there (the file is opened,
// not read) and message() is empty.
class PassReader {
 public:
  enum class Decode { FromStore, FillStore };
  PassReader(const char* path, int start_line, int stop_line, Decode decode = Decode::FromStore);
  ~PassReader();
  PassReader(const PassReader&) = delete;
  PassReader& operator=(const PassReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // Lines that are no data lines, as stored (plain, not unscrambled): pass 0 reads the
  // trailer through this.
  void on_other_line(std::function<void(std::string_view)> hook) { other_line_ = std::move(hook); }
  // The next data line, decoded. False at the end of the file, after the stop line, on
  // abort_flag or once cancelled.
  bool next();
  // After the line's checks: counts it for progress (Cancel noticed there) and applies
  // the stop test. A line whose processing ends early does not call it.
  void done_with_line();
  // The stop test alone, for a line that ends without a progress step but still counts
  // towards the stop line.
  void stop_test();
  bool cancelled() const { return cancelled_; }

  int line_number() const { return line_number_; }
  // The time stamp of the latest data line that had one (0.0 before).
  double now() const { return now_; }
  std::string_view message() const { return message_; }
  // Terminated decoded text of the line; empty when the message did not decode.
  const char* decoded() const { return decoded_; }
  std::string_view decoded_view() const { return {decoded_, decoded_length_}; }
  const char* address() const { return address_; }

 private:
  bool next_from_file();
  bool next_from_store();
  void decode_line(bool has_time);

  std::FILE* file_ = nullptr;
  std::unique_ptr<sys::LineReader> lines_;
  std::string path_;
  int stop_line_;
  Decode decode_;
  bool from_store_ = false;
  bool replay_ = false;
  std::size_t replay_next_ = 0;
  bool stopped_ = false;
  bool cancelled_ = false;
  bool at_end_ = false;
  int line_number_ = 0;
  int data_lines_ = 0;
  int expected_lines_ = 0;
  double now_ = 0.0;
  std::string_view message_;
  const char* decoded_ = "";
  std::size_t decoded_length_ = 0;
  const char* address_ = "";
  char raw_[1025];
  char line_[1025];
  char own_address_[kAddressTextSize];
  char text_[DecodeStore::kMaxText + 1];
  std::function<void(std::string_view)> other_line_;
};

// A number at the start of text as strtod reads it (leading blanks, sign, decimal or
// exponent form; 0 when there is none), without going past text's end.
double leading_double(std::string_view text);
// The same as strtof reads it.
float leading_float(std::string_view text);

// Progress of the running pass: its own sixth of the bar by data lines against the stop
// line (the reader passes the file's expected line count when there is none; 0 counts
// as 100,000), never beyond that sixth.
int pass_progress_percent(int data_lines, int scale_lines);

// The value of an item: the text after label (first occurrence, case-sensitive) up to the
// next ';'. Unreadable: the label stands there without a ';' after it.
enum class ItemFind { Missing, Unreadable, Found };
ItemFind find_item(std::string_view decoded, std::string_view label, std::string_view& value);
// The hexadecimal code between "0x" and ")" (both case-insensitive) of a value text;
// false when the value holds no "0x".
bool item_code(std::string_view value, long& code);
// The code of an item's value: false when the label, the ';' after it or the code is
// missing.
bool find_item_code(std::string_view decoded, std::string_view label, long& code);

// One item that a pass judges; all fields 0 when the pass starts.
struct PassTally {
  double run_start_time = 0.0;
  double last_good_time = 0.0;
  double max_gap = 0.0;
  int in_run = 0;
  int run_length = 0;
  int max_run = 0;
  int good_count = 0;
  int miss_count = 0;

  void miss(double now);
  // counted false: the run ends as for a good report, but good_count stays (a report of
  // several parts counts once).
  void good(double now, bool counted = true);
  // After the loop, at the time stamp of the last line read.
  void end(double now);
  int total() const { return good_count + miss_count; }
};

// How a pass writes its tallies: finding lines' source tag, "% Fail" text for no good
// report, percent and run limits.
struct PassRules {
  const char* source;
  const char* no_data_text;
  double percent_limit;
  int run_limit;
};

// A tally's column in a table of REP_PG4 and its finding texts; flag_row -1: none.
struct TallyColumn {
  int table;  // control on REP_PG4
  int column;
  const char* percent_text;
  const char* run_text;
  int flag_row;
};

// "% Fail", "Max dT", "MCF" of the column, then the verdict: white, or red with one
// finding line (percent before run; none without data) and the flag row set.
void write_tally_block(const PassTally& tally, const TallyColumn& column, const PassRules& rules);
// The three cells alone, for a tally with a verdict of its own.
void write_tally_cells(const PassTally& tally, const TallyColumn& column, const PassRules& rules);

// "% Fail" text of a tally.
std::string fail_percent_text(const PassTally& tally, const char* no_data_text);
// HH:MM:SS of a duration: rounded to milliseconds, then split in whole numbers, so 61 s
// is 00:01:01. Hours take more digits when needed, up to 99999:59:59, which any longer
// duration shows (infinite included); negative durations show 00:00:00.
std::string format_hh_mm_ss(double seconds);

}  // namespace varnel
