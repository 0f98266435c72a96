// The static tests of the simulated ramp's compliant aircraft end to end: the scripted
// operator runs an ADS-B Query and a UAT Query against the simulated Calder hearing the
// simulated aircraft (on the program's virtual clock, which the Calder and the aircraft
// follow), loads the aircraft's setup file
// shipped beside the program, and the analysis (the driver library's own codec) judges the
// captures.
#include <string>
#include <vector>

#include "app/core/driver_binding.h"
#include "app/core/error_log.h"
#include "app/core/record_commands.h"
#include "app/core/setup_file.h"
#include "app/static_analysis/static_analysis.h"
#include "app/ui/data_uir.h"
#include "tests/app/instruments/static/sim_query.h"
#include "tests/app/instruments/static/static_bench.h"
#include "tools/sim/world.h"

namespace varnel {
namespace {

class SimulatedRamp : public StaticBench {
 protected:
  void SetUp() override {
    StaticBench::SetUp();
#define VARNEL_BIND(name) driver.name = &::name;
    VARNEL_DRIVER_EXPORTS(VARNEL_BIND)
#undef VARNEL_BIND
    world_.attach(sim_);  // in place of the bench's scripted history
    abort_flag = 0;
  }
  // Both queries, then File > User-defined Setup > Load... of the shipped setup file, which
  // runs the analysis.
  void test_and_analyse() {
    run_sim_static_query(CALDER_ADSB_QUERY);
    adsb_text_ = textbox();
    adsb_on_ground_ = world_.on_ground();
    run_sim_static_query(CALDER_UAT_QUERY);
    ASSERT_NE(std::string(adsb_file_path), "None");
    ASSERT_NE(std::string(uat_file_path), "None");
    ui::script::Operator op;
    op.choose_file(VARNEL_SIM_SETUP_FILE);
    ASSERT_TRUE(op.run([] { user_defined_setup(panels.menu_bar, MENUBAR_FILE_USERDEFINED_OPEN, nullptr, panels.ADSB); }).ok);
  }
  // The AC 20-165 verdicts: ADS-B airborne, surface, UAT airborne, surface.
  static std::vector<std::string> verdicts() {
    std::vector<std::string> out;
    for (int row : {1, 2})
      for (int column : {1, 2}) {
        std::string t;
        ui::get_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, t);
        out.push_back(t);
      }
    return out;
  }
  // The finding lines of the error log (after its "Aircraft Tested" line).
  static std::vector<std::string> findings() {
    std::vector<std::string> out;
    const std::string log = error_log_text;
    std::size_t at = 0;
    for (std::size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = log.substr(at, end - at);
      if (!line.empty() && line.rfind("Aircraft Tested:", 0) != 0 && line != "No errors") out.push_back(line);
    }
    return out;
  }

  std::string adsb_text_;
  bool adsb_on_ground_ = false;
  sim::SimWorld world_{[this] { return clock_.seconds(); }, nullptr};
};

TEST_F(SimulatedRamp, TheCompliantAircraftPassesBothLinksAirborneAndOnTheGround) {
  test_and_analyse();
  EXPECT_EQ(verdicts(), (std::vector<std::string>{"PASS", "PASS", "PASS", "PASS"}));
  EXPECT_TRUE(findings().empty()) << error_log_text;
  // The surface section was captured on the ground: a surface position (type code 7, ME
  // field beginning 0x38) where the airborne section had an airborne one (0x58).
  const std::size_t surface = adsb_text_.find("[SURFACE]");
  ASSERT_NE(surface, std::string::npos);
  EXPECT_LT(adsb_text_.find(",\"58"), surface);
  EXPECT_NE(adsb_text_.find(",\"38", surface), std::string::npos) << adsb_text_;
  EXPECT_TRUE(adsb_on_ground_);
}

// A ring takes only one of its items: a value of the setup file that is none keeps the
// ring blank, and the analysis then expects nothing there. Every value the shipped file
// holds reads back from its cell as written.
TEST_F(SimulatedRamp, EveryValueOfTheShippedSetupFileIsOneItsCellTakes) {
  ui::script::Operator op;
  op.choose_file(VARNEL_SIM_SETUP_FILE);
  ASSERT_TRUE(op.run([] { user_defined_setup(panels.menu_bar, MENUBAR_FILE_USERDEFINED_OPEN, nullptr, panels.ADSB); }).ok);
  static UserDefinedCells file{};
  ASSERT_EQ(read_user_defined_values(VARNEL_SIM_SETUP_FILE, file), 0);
  const int air[4] = {panels.ADDRESS, panels.PHYSICAL, panels.POSITION, panels.QUALITY};
  const int ground[4] = {panels.ADDR_GND, panels.PHYS_GND, panels.POS_GND, panels.QUAL_GND};
  int checked = 0;
  for (int state = 0; state < 2; ++state) {
    for (int k = 0; k < kSetupKeyCount; ++k) {
      if (!file.present[state][k]) continue;
      const SetupKey& key = kSetupKeys[k];
      SCOPED_TRACE(std::string(key.key) + (state ? " Gnd" : ""));
      std::string shown;
      ASSERT_EQ(ui::get_cell_value((state ? ground : air)[key.table], kDataTableControl, ui::Cell{2, key.row}, shown), 0);
      EXPECT_EQ(shown, file.cell[state][k]);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2 * kSetupKeyCount);  // the file names every key of both states
}

TEST_F(SimulatedRamp, ALowNacpIsTheOneFinding) {
  world_.set_nacp(6);
  test_and_analyse();
  const std::vector<std::string> v = verdicts();
  EXPECT_EQ(v, (std::vector<std::string>{"FAIL", "FAIL", "FAIL", "FAIL"}));
  const std::vector<std::string> lines = findings();
  ASSERT_FALSE(lines.empty()) << error_log_text;
  // Every finding is about the NACp, the only value that changed.
  for (const std::string& line : lines)
    EXPECT_TRUE(line.find("NACP") != std::string::npos || line.find("NACp") != std::string::npos) << line;
}

}  // namespace
}  // namespace varnel
