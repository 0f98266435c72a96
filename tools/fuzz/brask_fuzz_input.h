// One fuzz input run through the test-set driver's reply handling: the first byte picks the
// parser or reader, the second gives a small argument, the rest is what the instrument
// answered. The readers get it through an I/O table that answers every read with those
// bytes, so the whole road from the read to the caller's outputs is covered. Shared by the
// libFuzzer target and the test that replays the inputs kept under tests/driver/brask/regressions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/brask/commands.h"
#include "driver/brask/core.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/reply.h"
#include "platform/sys/clock.h"

namespace brask_fuzz {

namespace vio = varnel::io;

namespace detail {

inline std::string_view g_answer;

inline vio::Status ok_session(vio::Session* s) {
  if (s) *s = 1;
  return 0;
}
inline vio::Status read(vio::Session, void* buf, std::uint32_t count, std::uint32_t* ret) {
  const std::size_t n = std::min<std::size_t>(g_answer.size(), count);
  if (n) std::memcpy(buf, g_answer.data(), n);
  if (ret) *ret = static_cast<std::uint32_t>(n);
  return n == count ? vio::kSuccessMaxCount : vio::kSuccessTermChar;
}
inline vio::Status write(vio::Session, const void*, std::uint32_t count, std::uint32_t* ret) {
  if (ret) *ret = count;
  return 0;
}

inline const brask::InstrumentIo kAnswering = {
    ok_session,
    [](vio::Session, std::string_view, std::uint32_t, std::uint32_t, vio::Session* s) {
      return ok_session(s);
    },
    [](vio::Session) -> vio::Status { return 0; },
    [](vio::Session, vio::Attr, vio::AttrValue) -> vio::Status { return 0; },
    [](vio::Session, vio::Attr, vio::AttrValue* v) -> vio::Status {
      if (v) *v = 0;
      return 0;
    },
    [](vio::Session, std::uint16_t, std::uint32_t) -> vio::Status { return 0; },
    [](vio::Session, std::uint16_t) -> vio::Status { return 0; },
    read,
    write,
    [](vio::Session, std::uint16_t* stb) -> vio::Status {
      if (stb) *stb = 0xFF;
      return 0;
    },
    [](vio::Session, vio::EventType, std::uint16_t, std::uint32_t) -> vio::Status { return 0; },
    [](vio::Session, vio::EventType, std::uint16_t) -> vio::Status { return 0; },
    [](vio::Session, vio::EventType, std::uint32_t, vio::EventType*, vio::Session*) -> vio::Status {
      return 0;
    },
    [](vio::Session, vio::Status, char* desc, std::size_t size) -> vio::Status {
      if (desc && size) desc[0] = '\0';
      return vio::kWarnUnknownStatus;
    },
};

// A text output of `capacity` bytes must come back terminated within them.
inline void check_text(const std::vector<char>& text, std::size_t capacity) {
  if (!std::memchr(text.data(), 0, capacity)) std::abort();
}

}  // namespace detail

inline void run_brask_input(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::uint8_t op = data[0];
  const std::uint8_t arg = data[1];
  const std::string_view reply(reinterpret_cast<const char*>(data + 2), size - 2);
  detail::g_answer = reply;
  brask::set_instrument_io(&detail::kAnswering);
  varnel::sys::VirtualClock clock;  // any wait a reader makes takes no time
  varnel::sys::ScopedClock scoped(clock);
  constexpr brask::ViSession kVi = 1;  // never opened: no link waits

  // Outputs exactly as large as the interfaces ask, on the heap so that the address
  // sanitizer sees one byte too many: empty texts behind which nothing is terminated (a
  // reader that fails leaves them as they are).
  std::vector<char> text, more, third, fourth;
  const auto outputs = [&](std::size_t capacity) {
    for (auto* t : {&text, &more, &third, &fourth}) {
      t->assign(capacity, 'Z');
      (*t)[0] = '\0';
    }
  };
  outputs(256);
  switch (op % 8) {
    case 0: {
      brask::ValueSlots slots;
      const int n = brask::split_reply(reply, slots);
      if (n < 0 || n > brask::kValueSlots) std::abort();
      for (const auto& s : slots)
        if (!std::memchr(s, 0, sizeof s)) std::abort();
      break;
    }
    case 1:
    case 2: {
      unsigned long count[brask::kHistoryEntries];
      char hdata[brask::kHistoryEntries][brask::kHistoryDataSize];
      char htime[brask::kHistoryEntries][brask::kHistoryTimeSize];
      short channel[brask::kHistoryEntries], type[brask::kHistoryEntries] = {};
      const bool types = op % 8 == 2;
      const int n = brask::parse_history(reply, {count, hdata, htime, channel, types ? type : nullptr});
      if (n < 0 || n > brask::kHistoryEntries) std::abort();
      for (int i = 0; i < brask::kHistoryEntries; ++i)
        if (!std::memchr(hdata[i], 0, sizeof hdata[i]) || !std::memchr(htime[i], 0, sizeof htime[i]) ||
            (i >= n && count[i] != 0))
          std::abort();
      // The same reply as the instrument's answer, with and without count and channel tables.
      if (arg & 1)
        brask::Brask_read_AdsbO_Meas_HistoryType(kVi, nullptr, hdata, htime, nullptr, type);
      else
        brask::Brask_read_AdsbO_Meas_History(kVi, count, hdata, htime, channel);
      break;
    }
    case 3: {
      // The raw read with any size up to the buffer's: terminated within it on every path.
      text.assign(256, 'Z');
      const std::int32_t want = arg % (text.size() + 1);
      std::int32_t got = -1;
      brask::Brask_readInstrData(kVi, want, text.data(), &got);
      if (want > 0) detail::check_text(text, static_cast<std::size_t>(want));
      if (got < 0 || got > want) std::abort();
      break;
    }
    case 4: {
      short flag = 0;
      long counts[3];
      double v[9];
      brask::Brask_read_AdsbO_Meas_MS_Ext_Squitter(kVi, static_cast<short>(arg % 13), &flag, text.data(),
                                                   &counts[0], &counts[1], &counts[2], &v[0], &v[1], &v[2],
                                                   &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
      detail::check_text(text, 80);
      break;
    }
    case 5: {
      // The identity texts: four buffers of 100 bytes.
      outputs(100);
      brask::Brask_read_IDN(kVi, text.data(), more.data(), third.data(), fourth.data());
      for (const auto* t : {&text, &more, &third, &fourth}) detail::check_text(*t, 100);
      short f[5];
      brask::Brask_read_OPT(kVi, &f[0], &f[1], &f[2], &f[3], &f[4]);
      break;
    }
    case 6: {
      // Readers of the command tables: words, numbers, reals and a copied text.
      short a = 0, b = 0;
      double x = 0, y = 0;
      brask::current_mode = arg % 8;
      outputs(80);
      switch (arg / 8 % 11) {
        case 0:
          brask::Brask_read_Inst_Sense_Recovery(kVi, &a, &b);
          break;
        case 1:
          brask::Brask_read_AdsbO_Meas_Setup(kVi, &a, &b, text.data());
          detail::check_text(text, 80);
          break;
        case 2:
          brask::Brask_read_Inst_Direct(kVi, &x, &y);
          break;
        case 3:
          brask::Brask_read_Inst_Progout(kVi, &a, &b);
          break;
        case 4:
          outputs(20);
          brask::Brask_readInst(kVi, text.data());
          detail::check_text(text, 20);
          break;
        case 5: {
          // The status reply split by its own reader: 21 numbers.
          short st[brask::kInterStatusNumbers];
          brask::Brask_read_Inter_Status(kVi, &st[0], &st[1], &st[2], &st[3], &st[4], &st[5], &st[6], &st[7],
                                         &st[8], &st[9], &st[10], &st[11], &st[12], &st[13], &st[14], &st[15],
                                         &st[16], &st[17], &st[18], &st[19], &st[20]);
          break;
        }
        case 6: {
          long address = 0;
          brask::Brask_read_Inter_Table_ModeS(kVi, &address, text.data(), &a, &b);
          detail::check_text(text, 80);
          break;
        }
        case 7: {
          long address = 0;
          brask::Brask_read_Trans_Table(kVi, &a, text.data(), &b, more.data(), &a, &address);
          detail::check_text(text, 80);
          detail::check_text(more, 80);
          break;
        }
        case 8: {
          long value = 0;
          brask::Brask_read_Pulse_Var2(kVi, text.data(), more.data(), &x, &y, &x, &a, &value, third.data());
          for (const auto* t : {&text, &more, &third}) detail::check_text(*t, 80);
          break;
        }
        case 9:
          // The selections read the set-up first, then send the name; the same bytes answer all.
          brask::Brask_Meas_Pulse(kVi, "S5");
          brask::Brask_Pulse_Var_Id(kVi, "P1");
          break;
        default:
          brask::Brask_read_AdsbO_Meas_Avg_Ch_Power(kVi, &x);
          break;
      }
      break;
    }
    default: {
      // Null outputs everywhere the readers allow them.
      brask::Brask_read_AdsbO_Meas_MS_Ext_Squitter(kVi, static_cast<short>(arg % 13), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      brask::Brask_read_Inst_Sense_Recovery(kVi, nullptr, nullptr);
      brask::Brask_read_IDN(kVi, nullptr, nullptr, nullptr, nullptr);
      break;
    }
  }
  brask::set_instrument_io(nullptr);
  detail::g_answer = {};
}

}  // namespace brask_fuzz
