// The acquisition keeps pace with its test set. The flights run on the test's clock, where
// the program's own waits take no time, so a real stall shows only as work: the wall time the
// program spends on a thousand history reads of a test set that answers at once. Its bound is
// ten times what a loaded machine needs, and far below what a stall in every read adds
// (0.15 s a read is 150 s).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "tests/app/instruments/dynamic/dynamic_bench.h"

namespace varnel {
namespace {

using namespace std::chrono_literals;

constexpr int kPaceReads = 1000;
// With the sanitizers the thousand reads took 0.5 s (Calder) and 0.7 s (Brask, ten records a
// read) on a quiet machine, and up to 1.5 s beside other flights on two cores shared with
// twelve busy loops, the process frozen for 0.4 s every 1.5 s as a loaded host does.
constexpr auto kPaceBound = 15s;

// Counts the history reads the test set answered, and the wall time from the first to the
// thousandth.
class ReadCount {
 public:
  // The number of this read, from 0.
  int read() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (reads_ == 0) first_ = now;
    if (reads_ + 1 == kPaceReads) took_ = now - first_;
    return reads_++;
  }
  int reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  // Since the first read; zero before it.
  std::chrono::steady_clock::duration running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_ ? std::chrono::steady_clock::now() - first_ : std::chrono::steady_clock::duration{};
  }
  // The thousand reads' wall time, in seconds; negative before the thousandth.
  double seconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_ >= kPaceReads ? std::chrono::duration<double>(took_).count() : -1.0;
  }

 private:
  std::mutex mutex_;
  int reads_ = 0;
  std::chrono::steady_clock::time_point first_;
  std::chrono::steady_clock::duration took_{};
};

// A route far longer than the thousand reads.
void long_route() { generator_settings.delay_time_min = 30; }

// Starts the acquisition and presses Stop, as a technician does, once the test set answered
// the thousand reads or the bound ran out.
void fly_and_stop_after_the_reads(ReadCount& count) {
  LineWatch watch;
  bool pressed = false;
  watch.on_pump = [&] {
    if (pressed || acquisition_idle_flag) return;
    if (count.reads() >= kPaceReads || count.running() > kPaceBound)
      pressed = ui::input::press(panels.INST_SETUP, INST_SETUP_STARTBUTTON) == ui::kOk;
  };
  dynamic_test_control(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_TRUE(pressed) << "the acquisition ended before the reads";
}

// What the flight shows: the thousand reads within the bound, and every record of the loop's
// reads logged (the first read, the wait for a first squitter, logs nothing).
void expect_kept_pace(ReadCount& count, std::size_t records_a_read, std::size_t lines_logged) {
  if (count.reads() < kPaceReads) {
    ADD_FAILURE() << count.reads() << " history reads of " << kPaceReads << " within the bound of "
                  << kPaceBound.count() << " s";
    return;
  }
  const double took = count.seconds();
  ::testing::Test::RecordProperty("seconds", std::to_string(took));
  EXPECT_LT(took, std::chrono::duration<double>(kPaceBound).count())
      << "seconds for " << kPaceReads << " history reads; the bound is " << kPaceBound.count() << " s";
  EXPECT_GE(lines_logged, records_a_read * (kPaceReads - 1));
}

class CalderPace : public DynamicTest {
 protected:
  static constexpr std::size_t kRecords = 4;  // what the driver keeps of a reply
  void SetUp() override {
    DynamicTest::SetUp();
    long_route();
    calder_.set_history_source([this] {
      const int read = count_.read();
      return std::vector<sim::CalderRecord>(kRecords, sim::CalderRecord{kPosition, 1000.0 + read, true, 5, 1});
    });
  }
  ReadCount count_;
};

TEST_F(CalderPace, AThousandHistoryReadsTakeTheProgramLittleTime) {
  fly_and_stop_after_the_reads(count_);
  expect_kept_pace(count_, kRecords, data_lines(read_file(adsb_file_path)).size());
  expect_closed_and_idle();
}

class BraskPace : public BraskFlight {
 protected:
  static constexpr std::size_t kRecords = 10;  // what the history keeps
  void SetUp() override {
    BraskFlight::SetUp();
    long_route();
  }
  std::vector<sim::BraskSquitter> heard() override {
    const int read = count_.read();
    return std::vector<sim::BraskSquitter>(kRecords, sim::BraskSquitter{kPosition, std::to_string(read) + ".25", true, 5, 1});
  }
  ReadCount count_;
};

TEST_F(BraskPace, AThousandHistoryReadsTakeTheProgramLittleTime) {
  fly_and_stop_after_the_reads(count_);
  expect_kept_pace(count_, kRecords, data_lines(read_file(adsb_file_path)).size());
  expect_closed_and_idle();
}

}  // namespace
}  // namespace varnel
