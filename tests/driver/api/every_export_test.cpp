// Every slot export, taken from the export table itself so that exports added later are
// covered: bad slots give an error and touch nothing; null outputs never crash, whatever
// the slot's state and the instrument's mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "driver/api/Quorvin2.h"
#include "driver/api/export_parts.h"
#include "driver/api/slots.h"
#include "driver/brask/core.h"
#include "driver/testsys/abort_flag.h"
#include "platform/sys/clock.h"
#include "tests/driver/brask/fake_io.h"

namespace quorvin {
namespace {

using brask::testing::FakeIoScope;

// Room for any output of any export, one area per parameter so that no two alias.
struct Scratch {
  static constexpr std::size_t kBytes = 4096;
  static constexpr std::size_t kAreas = 24;  // more than the longest parameter list
  alignas(std::max_align_t) unsigned char area[kAreas][kBytes];
  void fill(unsigned char byte) {
    for (auto& a : area)
      for (auto& b : a) b = byte;
  }
};

template <class P>
P argument(std::size_t position, bool null_pointers, Scratch& s) {
  if constexpr (std::is_pointer_v<P>)
    return null_pointers ? nullptr : reinterpret_cast<P>(s.area[position]);
  else
    return P{};
}

template <class... P, std::size_t... I>
long call(long (*f)(short, P...), short slot, [[maybe_unused]] bool null_pointers,
          [[maybe_unused]] Scratch& s, std::index_sequence<I...>) {
  static_assert(sizeof...(P) <= Scratch::kAreas);
  return f(slot, argument<P>(I, null_pointers, s)...);
}

struct Export {
  const char* name;
  long (*call)(short slot, bool null_pointers, Scratch& s);
};

template <class... P>
constexpr auto caller(long (*)(short, P...)) {
  return std::index_sequence_for<P...>{};
}

#define QUORVIN2_ENTRY(name)                                          \
  Export{#name, [](short slot, bool null_pointers, Scratch& s) {      \
           return call(&name, slot, null_pointers, s, caller(&name)); \
         }},
#define QUORVIN2_ROW(name, params, args, variant, forward, sim) QUORVIN2_ENTRY(name)
#define QUORVIN2_SPECIAL(name, params, args, impl) QUORVIN2_ENTRY(name)
const Export kExports[] = {
#include "driver/api/brask_exports.def"
};
#undef QUORVIN2_ROW
#undef QUORVIN2_SPECIAL
#undef QUORVIN2_ENTRY

// Every field a reply splitter or the history parser could look for.
constexpr char kReply[] =
    "COUN=1; DATA=0x8DA1B2C3990C7A; TIME=1.5; CHAN=TOP; TYPE=3; A=1,2,3; B=4; C=5; D=6; E=7; F=8; G=9; "
    "H=10; I=11; J=12\r\n";

class EveryExport : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  void reset() {
    brask::reset_driver_to_load();
    reset_slots_to_load();
    sim_values = QuorvinSimValues{};
    test_exec_abort_flag = 0;
  }
  static char* s(const char* text) { return const_cast<char*>(text); }

  varnel::sys::VirtualClock clock_;
  varnel::sys::ScopedClock scoped_{clock_};
  FakeIoScope fake;
  Scratch scratch;
};

// Exports that may answer a bad slot otherwise: the Mode 5 preamble writes nothing and
// returns 0 for any slot; the pulse selector refuses measurement 0 before any slot is looked
// at and always clears its result; the field builders check their data text (here the
// scratch, no text at all) before the slot; the percent-reply selector refuses type 0
// before it calls a reader.
struct BadSlotAnswer {
  const char* name;
  long status;
  bool writes;
};
constexpr BadSlotAnswer kOwnAnswers[] = {
    {"Quorvin2_Inter_M5_Preamble", 0, false},
    {"Quorvin2_read_Inter_M5_Preamble", 0, false},
    {"Quorvin2_Meas_Pulse_Select", invalid_parameter(3), true},
    {"Quorvin2_Inter_Table_MS_DF16_Field", invalid_parameter(6), false},
    {"Quorvin2_Inter_Table_MS_DF17_Field", invalid_parameter(5), false},
    {"Quorvin2_Inter_Table_MS_DF20_Field", invalid_parameter(6), false},
    {"Quorvin2_Inter_Table_MS_DF21_Field", invalid_parameter(6), false},
    {"Quorvin2_read_Trans_Meas_PercentReply", invalid_parameter(4), false},
};
const BadSlotAnswer* own_answer(const char* name) {
  for (const BadSlotAnswer& a : kOwnAnswers)
    if (std::string(a.name) == name) return &a;
  return nullptr;
}

TEST_F(EveryExport, BadSlotsGiveAnErrorAndTouchNothing) {
  for (const Export& e : kExports) {
    const BadSlotAnswer* own = own_answer(e.name);
    for (short slot : {short{0}, short{3}, short{-1}, short{32767}, short{-32768}}) {
      for (bool null_pointers : {false, true}) {
        scratch.fill(0xA5);
        const long status = e.call(slot, null_pointers, scratch);
        if (own) {
          EXPECT_TRUE(status == own->status || status == kBadSlot) << e.name << " slot " << slot << " gave " << status;
        } else if (null_pointers) {
          // A null text may be refused before the slot is looked at.
          EXPECT_LT(status, 0) << e.name << " slot " << slot;
        } else {
          EXPECT_TRUE(status == kBadSlot || status == kFunctionNotAvailable)
              << e.name << " slot " << slot << " gave " << status;
        }
        EXPECT_TRUE(fake.io().log.empty()) << e.name;
      }
    }
    // Only the status text may be written for a bad slot; every other output is left.
    if (std::string(e.name) != "Quorvin2_errorMessage" && !(own && own->writes)) {
      scratch.fill(0xA5);
      e.call(3, false, scratch);
      bool untouched = true;
      for (const auto& area : scratch.area)
        for (unsigned char b : area) untouched = untouched && b == 0xA5;
      EXPECT_TRUE(untouched) << e.name;
    }
  }
}

TEST_F(EveryExport, NullOutputsNeverCrashInAnySlotStateOrMode) {
  enum class State { kEmpty, kSimulated, kOther, kConnected, kClosed };
  for (State state : {State::kEmpty, State::kSimulated, State::kOther, State::kConnected, State::kClosed}) {
    for (int mode : {brask::kModeNone, brask::kModeInt, brask::kModeTran, brask::kModeTac, brask::kModeCw,
                     brask::kModeAdsbo}) {
      for (const Export& e : kExports) {
        for (bool null_pointers : {true, false}) {
          reset();
          switch (state) {
            case State::kEmpty:
              break;
            case State::kSimulated:
              ASSERT_EQ(Quorvin2_init(1, s("SIMULATED"), s(""), s(""), s(""), s(""), s("")), 0);
              break;
            case State::kOther:
              ASSERT_EQ(Quorvin2_init(1, s("Other"), s(""), s(""), s(""), s(""), s("")), 0);
              break;
            case State::kConnected:
            case State::kClosed:
              ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("ETHERNET"), s("10.0.0.5"), s("")), 0);
              if (state == State::kClosed) {
                ASSERT_EQ(Quorvin2_close(1), 0);
              }
              break;
          }
          slot(1)->mode = mode;
          fake.io().reads.assign(4, {kReply});
          scratch.fill(0);
          // The status may be anything; that it comes back, under the sanitizers, is the test.
          e.call(1, null_pointers, scratch);
        }
      }
    }
  }
  SUCCEED();
}

// The outputs the exports give a slot of another model while a test set is connected;
// every other output of every export stays as it was.
struct OtherModelWrite {
  const char* name;
  std::size_t area;  // the output's position after the slot
  std::function<bool(const unsigned char*)> holds;
};
template <class T>
std::function<bool(const unsigned char*)> value(T expected) {
  return [expected](const unsigned char* area) {
    T v{};
    std::memcpy(&v, area, sizeof v);
    return v == expected;
  };
}
const OtherModelWrite kOtherModelWrites[] = {
    {"Quorvin2_read_Trans_Burst", 6, value<short>(6)},     // burst_mode: no word read is "INF"
    {"Quorvin2_read_Trans_Meas_Sif", 3, value<short>(0)},  // fmt: no word read is "any other format"
    {"Quorvin2_Meas_Pulse_Select", 2, value<double>(0.0)},  // cleared before the reader is asked
    {"Quorvin2_errorMessage", 1,
     [](const unsigned char* area) { return std::strcmp(reinterpret_cast<const char*>(area), "Unknown Error Code.") == 0; }},
};

TEST_F(EveryExport, ASlotOfAnotherModelBesideAConnectedTestSetGetsOnlyItsOwnAnswers) {
  for (const Export& e : kExports) {
    reset();
    ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("ETHERNET"), s("10.0.0.5"), s("")), 0);
    ASSERT_EQ(Quorvin2_init(2, s("OTHER"), s(""), s(""), s(""), s(""), s("")), 0);
    fake.io().clear_record();
    scratch.fill(0xA5);
    for (auto& area : scratch.area) area[Scratch::kBytes - 1] = 0;  // input texts end in their area
    e.call(2, false, scratch);
    EXPECT_TRUE(fake.io().log.empty()) << e.name;
    const OtherModelWrite* write = nullptr;
    for (const OtherModelWrite& w : kOtherModelWrites)
      if (std::string(w.name) == e.name) write = &w;
    for (std::size_t a = 0; a < Scratch::kAreas; ++a) {
      if (write && a == write->area) {
        EXPECT_TRUE(write->holds(scratch.area[a])) << e.name;
        continue;
      }
      bool untouched = true;
      for (std::size_t b = 0; b + 1 < Scratch::kBytes; ++b) untouched = untouched && scratch.area[a][b] == 0xA5;
      EXPECT_TRUE(untouched) << e.name << " output " << a;
    }
  }
}

}  // namespace
}  // namespace quorvin
