#include "driver/codec/es_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string fixed(double v, int decimals) {
  char buf[256];
  codec::DecodeText t(buf, sizeof buf);
  codec::es::Piece().fixed(v, decimals).to(t);
  return buf;
}

std::string printf_fixed(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Numbers are written as printf writes them, halves and signs included.
TEST(EsTextTest, FixedPointMatchesPrintf) {
  const struct {
    double v;
    int decimals;
  } edges[] = {{11.25, 1},     {0.125, 2},      {-0.703125, 1}, {-0.04, 1},  {-0.0, 6},      {0.0, 0},
               {2.5, 0},       {3.5, 0},        {1e15, 2},      {-180.0, 1}, {243.984375, 7}, {359.6484375, 7},
               {1208.0, 1},    {12.5, 2},       {0.05, 1},      {1e-9, 6},   {-1e-9, 6},     {52.2657801, 6}};
  for (const auto& e : edges) EXPECT_EQ(fixed(e.v, e.decimals), printf_fixed(e.v, e.decimals)) << e.v;

  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(-360.0, 360.0);
  for (int i = 0; i < 20000; ++i) {
    const double v = angle(random);
    const int decimals = static_cast<int>(random() % 9);
    ASSERT_EQ(fixed(v, decimals), printf_fixed(v, decimals)) << v << " " << decimals;
    // Values on a grid of halves of the last decimal: the cases where the rounding direction matters.
    const double grid = std::nearbyint(v * 1000.0) / 1000.0 + 0.0005;
    ASSERT_EQ(fixed(grid, 3), printf_fixed(grid, 3)) << grid;
  }
}

TEST(EsTextTest, HexAndFlagItems) {
  char buf[128];
  codec::DecodeText t(buf, sizeof buf);
  codec::es::Piece().raw(0).s(" ").raw(0x1F).s(" ").hex(0xA1B2C, 6).s(" ").hex(0x7700, 4).to(t);
  EXPECT_STREQ(buf, "0x0 0x1F 0A1B2C 7700");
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
  for (int i = 0; i < 40; ++i) p.s("0123456789");
  p.fixed(1.5, 1).hex(0xFFFF, 8).dec(123456789);
  p.to(t);
  EXPECT_LE(t.size(), 160u);
  EXPECT_EQ(std::string(buf).substr(0, 10), "0123456789");
}

}  // namespace
