// Helpers of the codec tests: a fixture that starts every test from the codec's state at load,
// ME fields built from (first bit, last bit, value) triples, the value of an item, and the
// decoded text of an MB field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "driver/codec/commb.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/state.h"

namespace codec_test {

// The state words and the decoders' memories as at load, before and after each test.
class FreshCodecState : public ::testing::Test {
 protected:
  void SetUp() override {
    codec::reset_state_to_load();
    codec::reset_es_memory_to_load();
  }
  void TearDown() override { SetUp(); }
};

// Fixture of an ME decoder with an IMF output (TIS-B, ADS-R): decode() runs it with imf preset
// to 77, so that an untouched output shows.
template <auto Decoder, unsigned short kDefaultCf>
class ImfDecoderTest : public FreshCodecState {
 protected:
  std::string decode(const std::string& me, unsigned short cf = kDefaultCf, short df = 18) {
    imf = 77;
    return Decoder(df, cf, me.c_str(), &imf);
  }

  short imf = 77;
};

// The decoded text of the MB field (14 hexadecimal digits) of register bds.
inline std::string decode_mb(int bds, const std::string& mb) {
  return codec::Parse_Trans_MS_MB_Field(static_cast<short>(bds), mb.c_str());
}

// The value of the item "label=" of a decoded text, up to the next ";".
inline std::string value_of(const std::string& text, const std::string& label) {
  const auto at = text.find(label + "=");
  if (at == std::string::npos) return "<missing " + label + ">";
  const auto from = at + label.size() + 1;
  return text.substr(from, text.find(';', from) - from);
}

struct Field {
  int first, last;
  std::uint64_t value;
};

// An ME field of 14 digits, bit 1 being the most significant bit of the text.
inline std::string me_hex(std::initializer_list<Field> fields) {
  std::uint64_t bits = 0;
  for (const Field& f : fields) {
    const int width = f.last - f.first + 1;
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    bits |= (f.value & mask) << (56 - f.last);
  }
  char text[15];
  std::snprintf(text, sizeof text, "%014llX", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace codec_test

// Degree and plus-minus signs are the single Latin-1 bytes.
#define DEG "\xB0"
#define PM "\xB1"
