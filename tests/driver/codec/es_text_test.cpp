/*
 * Tests the text builders the ES decoders use. Piece chains raw, hex, decimal and fixed-point
 * items and writes them into a DecodeText buffer. FlagItem renders a one-bit field as a ";
 * Name=meaning (0xbit)" item.
 */
#include "driver/codec/es_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EsTextTest, HexAndFlagItems) {
  char buf[128];
  codec::DecodeText t(buf, sizeof buf);
  // raw adds a "0x" prefix and no padding; hex pads to the given width and has no prefix.
  codec::es::Piece().raw(0).s(" ").raw(0x1F).s(" ").hex(0xA1B2C, 6).s(" ").hex(0x7700, 4).to(t);
  EXPECT_STREQ(buf, "0x0 0x1F 0A1B2C 7700");
  t.clear();
  codec::es::Piece().dec(-832).s(" ").fixed(243.984375, 7).s(" ").fixed(-0.04, 1).to(t);
  EXPECT_STREQ(buf, "-832 243.9843750 -0.0");
  constexpr codec::es::FlagItem time{"Time", "Unsynchronized", "Synchronized"};
  constexpr codec::es::FlagItem bare{"NIC Supplement B"};
  EXPECT_EQ(time(false), "; Time=Unsynchronized (0x0)");
  EXPECT_EQ(time(true), "; Time=Synchronized (0x1)");
  EXPECT_EQ(bare(true), "; NIC Supplement B=(0x1)");
}

TEST(EsTextTest, PieceDropsWhatDoesNotFit) {
  char buf[512];
  codec::DecodeText t(buf, sizeof buf);
  codec::es::Piece p;
  // Four hundred characters plus more items is more than one Piece keeps. The output stays within
  // 160 characters and keeps the text at its start.
  for (int i = 0; i < 40; ++i) p.s("0123456789");
  p.fixed(1.5, 1).hex(0xFFFF, 8).dec(123456789);
  p.to(t);
  EXPECT_LE(t.size(), 160u);
  EXPECT_EQ(std::string(buf).substr(0, 10), "0123456789");
}

}  // namespace
