#include "driver/codec/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

namespace codec {
namespace {

std::string printf_fixed(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string fixed(double v, int decimals) { return std::string(num::fixed(v, decimals).view()); }

// Numbers are written as printf writes them, halves and signs included.
TEST(NumberFormat, FixedPointMatchesPrintf) {
  const struct {
    double v;
    int decimals;
  } edges[] = {{11.25, 1},  {0.125, 2}, {-0.703125, 1}, {-0.04, 1},  {-0.0, 6},       {0.0, 0},
               {2.5, 0},    {3.5, 0},   {1e15, 2},      {-180.0, 1}, {243.984375, 7}, {359.6484375, 7},
               {1208.0, 1}, {12.5, 2},  {0.05, 1},      {1e-9, 6},   {-1e-9, 6},      {52.2657801, 6}};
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

TEST(NumberFormat, IntegersInEveryForm) {
  EXPECT_EQ(num::dec(0).view(), "0");
  EXPECT_EQ(num::dec(-832).view(), "-832");
  EXPECT_EQ(num::dec(LLONG_MIN).view(), "-9223372036854775808");
  EXPECT_EQ(num::code(0).view(), "0x0");
  EXPECT_EQ(num::code(0x4840D6).view(), "0x4840D6");
  EXPECT_EQ(num::code(0x1F, 6).view(), "0x00001F");
  EXPECT_EQ(num::code(ULLONG_MAX).view(), "0xFFFFFFFFFFFFFFFF");
  EXPECT_EQ(num::hex(0xB, 2).view(), "0B");
  EXPECT_EQ(num::digits(0xABCD, num::Radix::HexLower, 6).view(), "00abcd");
  EXPECT_EQ(num::digits(0xABCDEF, num::Radix::Octal, 8).view(), "52746757");
  EXPECT_EQ(num::digits(0, num::Radix::Octal).view(), "0");
  EXPECT_EQ(num::hex(1, 1000).view().size(), std::size_t{num::kMaxWidth}) << "padding is capped";
}

// A writer never passes the end it is given; a number that does not fit is not taken.
TEST(NumberFormat, WritersStopAtTheirEnd) {
  char buf[8] = "zzzzzzz";
  EXPECT_EQ(num::put_dec(buf, buf + 3, -1000), nullptr);
  EXPECT_EQ(num::put_code(buf, buf + 1, 5), nullptr);
  EXPECT_EQ(num::put_code(buf, buf + 4, 0x1FF), nullptr);
  EXPECT_EQ(num::put_fixed(buf, buf + 4, 12.25, 2), nullptr);
  EXPECT_EQ(buf[4], 'z');
  char* end = num::put_dec(buf, buf + 4, -999);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(buf, end), "-999");
  EXPECT_TRUE(num::fixed(1e300, 2).view().empty()) << "longer than a number text holds";
}

// The writers run at compile time too (item texts composed in advance).
constexpr bool composes_at_compile_time() {
  char buf[16]{};
  char* p = num::put_dec(buf, buf + sizeof buf, 31);
  p = num::put_code(p, buf + sizeof buf, 31);
  return p - buf == 6 && buf[0] == '3' && buf[1] == '1' && buf[4] == '1' && buf[5] == 'F';
}
static_assert(composes_at_compile_time());

}  // namespace
}  // namespace codec
