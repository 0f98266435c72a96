// The squitter encoder of the simulators against published example messages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/sim/aircraft.h"
#include "tools/squitter/squitter.h"

namespace varnel::squitter {
namespace {

TEST(Squitter, IdentificationAndParityOfTheWellKnownExample) {
  // DF17 from 4840D6 with the callsign KLM1023, category 0 of set A.
  EXPECT_EQ(df17(0x4840D6, identification(0, "KLM1023")), "8D4840D6202CC371C32CE0576098");
}

TEST(Squitter, AirbornePositionFieldsOfTheWellKnownEvenFrame) {
  // 8D40621D58C382D690C8AC2863A7: type code 11, 38000 ft, even frame, CPR 93000 / 51372
  // for 52.2572 N, 3.91937 E.
  EXPECT_EQ(altitude_code(38000), 0xC38u);
  unsigned yz = 0, xz = 0;
  cpr_encode(52.2572, 3.91937, false, &yz, &xz);
  EXPECT_LE(std::abs(static_cast<int>(yz) - 93000), 1);
  EXPECT_LE(std::abs(static_cast<int>(xz) - 51372), 1);
  const std::string hex = df17(0x40621D, airborne_position(11, 52.2572, 3.91937, 38000, false));
  EXPECT_EQ(hex.substr(0, 12), "8D40621D58C3");
}

TEST(Squitter, AcquisitionSquitterCarriesItsParity) {
  const std::string hex = df11(0x4840D6);
  ASSERT_EQ(hex.size(), 14u);
  EXPECT_EQ(hex.substr(0, 8), "5D4840D6");
  const std::uint8_t m[7] = {0x5D, 0x48, 0x40, 0xD6, 0, 0, 0};
  char tail[7];
  std::snprintf(tail, sizeof tail, "%06X", parity(m, 32));
  EXPECT_EQ(hex.substr(8), tail);
}

TEST(Aircraft, TransmitsAtItsRatesOnBothAntennas) {
  const sim::SimulatedAircraft aircraft;
  const auto ten = aircraft.due(0.0, 10.0);
  int positions = 0, idents = 0, status = 0, df11s = 0, top = 0;
  for (const auto& s : ten) {
    positions += s.type == 11;
    idents += s.type == 4;
    status += s.type == 31;
    df11s += s.type == 0;
    top += s.top;
    EXPECT_EQ(s.hex.size(), s.type == 0 ? 14u : 28u);
  }
  EXPECT_EQ(positions, 20);
  EXPECT_EQ(idents, 2);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(df11s, 10);
  EXPECT_GT(top, 0);
  EXPECT_LT(top, static_cast<int>(ten.size()));
  // Consecutive positions alternate between the even and the odd frame (bit 22 of the ME).
  std::vector<int> frames;
  for (const auto& s : ten)
    if (s.type == 11) frames.push_back((std::strtoul(s.hex.substr(12, 2).c_str(), nullptr, 16) >> 2) & 1);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_NE(frames[0], frames[1]);
}

}  // namespace
}  // namespace varnel::squitter
