// One fuzz input run through the codec: the first byte picks the entry point, the next two
// give its small numeric arguments, the rest is the text. Shared by the libFuzzer target and
// the test that replays the inputs kept under tests/driver/codec/regressions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/codec/codec_exports.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/interrogation_codec.h"
#include "driver/codec/mode5.h"
#include "driver/codec/parsed_fields.h"
#include "driver/codec/reply_codec.h"

namespace codec_fuzz {

// Output buffers exactly as large as the API asks of its callers, on the heap so that the
// address sanitizer sees one byte too many; empty texts behind which nothing is terminated.
struct Outputs {
  Outputs() { decoded[0] = aa[0] = '\0'; }
  std::vector<char> decoded = std::vector<char>(2048, 'Z');
  std::vector<char> aa = std::vector<char>(40, 'Z');
  short df = 0, bit6_8 = 0, ii = 0, imf = 0;

  void check() const {
    if (!std::memchr(decoded.data(), 0, decoded.size()) || !std::memchr(aa.data(), 0, aa.size()))
      std::abort();
  }
};

inline void check_text(const char* text, std::size_t capacity) {
  if (!std::memchr(text, 0, capacity)) std::abort();
}

inline void run_codec_input(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const std::uint8_t op = data[0];
  const std::uint8_t a = data[1];
  const std::uint8_t b = data[2];
  // The text as a caller would pass it: NUL-terminated, in a buffer of its own length.
  std::vector<char> text(data + 3, data + size);
  text.push_back('\0');
  const double lon = (a - 128) * 1.40625;
  const double lat = (b - 128) * 0.703125;
  Outputs out;

  switch (op % 12) {
    case 0:
      Quorvin2_ADS_B_Convert_Raw_To_Fields(text.data(), &out.df, &out.bit6_8, out.aa.data(), &out.ii,
                                           out.decoded.data(), lon, lat);
      break;
    case 1:
      Quorvin2_TIS_B_Convert_Raw_To_Fields(text.data(), &out.df, &out.bit6_8, out.aa.data(), &out.ii,
                                           out.decoded.data(), &out.imf, lon, lat);
      break;
    case 2:
      Quorvin2_ADS_R_Convert_Raw_To_Fields(text.data(), &out.df, &out.bit6_8, out.aa.data(), &out.ii,
                                           out.decoded.data(), &out.imf, lon, lat);
      break;
    case 3:
      Quorvin2_ADS_B_Convert_Raw(text.data(), &out.df, &out.bit6_8, out.aa.data(), &out.ii,
                                 out.decoded.data());
      break;
    case 4:
      Quorvin2_Parse_MS_ME_Field_ADSB(static_cast<short>(a % 32), b, text.data(), out.decoded.data());
      break;
    case 5:
      Quorvin2_Parse_MS_ME_Field_TISB(static_cast<short>(a % 32), b, text.data(), out.decoded.data());
      break;
    case 6:
      Quorvin2_Parse_MS_ME_Field_ADSR(static_cast<short>(a % 32), b, text.data(), out.decoded.data());
      break;
    case 7:
      Quorvin2_Parse_MS_MB_Field_GICB(static_cast<short>(a | b << 8), text.data(), out.decoded.data());
      break;
    case 8: {
      // Any pair of doubles as the reference, NaN and infinities included.
      double ref[2] = {0.0, 0.0};
      std::memcpy(ref, text.data(), std::min(sizeof ref, text.size() - 1));
      Quorvin2_Set_SurfacePos_Reference(ref[0], ref[1]);
      const std::size_t skip = std::min(sizeof ref, text.size() - 1);
      Quorvin2_ADS_B_Convert_Raw_To_Fields(text.data() + skip, &out.df, &out.bit6_8, out.aa.data(), &out.ii,
                                           out.decoded.data(), ref[0], ref[1]);
      break;
    }
    case 9: {
      check_text(codec::Parse_Trans_MS_DF_Reply(text.data()), 112);
      codec::Split_Parsed_Fields(text.data());
      for (const auto& slot : codec::parsed_fields) check_text(slot, sizeof slot);
      check_text(codec::Parse_Trans_MS_ME_Field_260A(static_cast<short>(a % 32), b, text.data()), 2048);
      break;
    }
    case 10: {
      // The in-place rewriters get the room their interfaces ask for.
      std::vector<char> data_text(text.size() + 29, '\0');
      std::memcpy(data_text.data(), text.data(), text.size());
      check_text(codec::Parse_Read_MS_UF_Interrogation(static_cast<short>(a % 32), data_text.data()), 112);
      std::memcpy(data_text.data(), text.data(), text.size());
      const codec::ModeSFieldSet fields{static_cast<unsigned short>(a % 32),
                                        {b, a, b, static_cast<unsigned short>(a << 4 | b)}};
      const unsigned long address = static_cast<unsigned long>(a) << 16 | b;
      const long altitude = (a - 40) * 500L + b * 25L;
      check_text(codec::Parse_Inter_MS_DF_Reply(&fields, &address, &altitude, data_text.data()), 112);
      std::memcpy(data_text.data(), text.data(), text.size());
      check_text(codec::Parse_Config_MS_UF_Interrogation(&fields, &address, data_text.data()), 112);
      break;
    }
    case 11: {
      check_text(codec::Parse_Trans_M5_Reply(a % 32 - 4, text.data()), 100);
      check_text(codec::Parse_Trans_M5_Report(text.data()), 200);
      unsigned short fields[8] = {static_cast<unsigned short>(b % 6), a, b, a, b, a, b, a};
      const long alt[2] = {(a - 40) * 300L + b, b * 500L - 1000};
      const double pos[2] = {lon * 2, lat * 2};
      check_text(codec::Parse_Inter_M5L2_Report(fields, alt, pos), 100);
      fields[0] = a % 30;
      check_text(codec::Parse_Inter_M5L1_Reply(fields), 100);
      char word[8] = "";
      codec::Degrees_to_Hex(static_cast<short>(b % 6), lon, word, static_cast<short>(a % 3));
      check_text(word, sizeof word);
      (void)codec::Calc_Decimal_to_Degree(text.data(), a % 3, static_cast<short>(b % 6));
      break;
    }
  }
  out.check();
}

}  // namespace codec_fuzz
