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
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Answer of the last update of the compliance run's progress dialog: 1 once Cancel was
// pressed. Cleared by the run at its start; the run and every pass store into it.
extern int32_t progress_cancelled;

inline constexpr char kPassOk[] = "PASS";
inline constexpr char kPassCancelled[] = "Cancelled";

using PassFunction = const char* (*)(const char* path, int start_line, int end_line, int stop_line);

inline constexpr char kPassOpenError[] = "ERROR: Unable To Open File";

// The decoded text and aircraft address of every data line of one log, by line number.
// Pass 0 decodes each data line once, in file order, so every line is decoded with the
// codec state of the lines before it; passes 1-5 take the texts from here.
class DecodeStore {
 public:
  // Starts filling for path (drops what was held); expected_lines sizes the index.
  void begin(const std::string& path, std::size_t expected_lines = 0);
  void add(int line, std::string_view text, std::string_view address);
  // The whole file was read: the texts may be used.
  void complete();
  void clear();
  bool ready_for(const char* path) const;
  // False when the line holds no stored data line.
  bool find(int line, const char*& text, std::size_t& length, const char*& address) const;
  std::size_t bytes() const;

 private:
  struct Entry {
    const char* text = nullptr;  // nullptr: no data line
    uint32_t length = 0;
    char address[8] = {};
  };
  // Texts live in blocks that never move; a text equal to one of the last few kept is
  // shared (velocity, identification and status squitters of a steady flight repeat).
  static constexpr std::size_t kBlockSize = std::size_t{4} << 20;
  struct FreeBlock {
    void operator()(char* p) const;
  };
  static constexpr int kRecent = 8;
  const char* keep(std::string_view text);

  std::string path_;
  std::vector<std::unique_ptr<char, FreeBlock>> blocks_;
  std::size_t block_used_ = kBlockSize;
  std::size_t text_bytes_ = 0;
  std::string_view recent_[kRecent];
  int recent_next_ = 0;
  std::vector<Entry> entries_;  // index: line number
  bool filling_ = false;
  bool complete_ = false;
};
extern DecodeStore decode_store;

// The reader of every pass: opens, skips start_line lines unexamined, unscrambles,
// recognises data lines (first ';' at 28 or 14), takes the time stamp, decodes (from
// decode_store when it holds this file, else through the codec), reports progress every
// 5000 data lines and stops at stop_line. A stop_line of 0 reads to the end of the file.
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
  void decode_line();

  std::FILE* file_ = nullptr;
  std::string path_;
  int stop_line_;
  Decode decode_;
  bool from_store_ = false;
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
  char own_address_[32];
  std::function<void(std::string_view)> other_line_;
};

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
// is 00:01:01. Hours take more digits when needed; negative durations show 00:00:00.
std::string format_hh_mm_ss(double seconds);

}  // namespace varnel
