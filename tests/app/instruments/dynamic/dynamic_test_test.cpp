// The dynamic test end to end: flights with either test set, the NMEA abort and the
// failed set-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/app/instruments/dynamic/dynamic_bench.h"

namespace varnel {
namespace {

TEST_F(DynamicTest, TheCalderFlightLogsSquittersAndNmeaAndEndsCompleted) {
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);

  const std::string adsb = adsb_file_path, nmea = nmea_file_path;
  ASSERT_EQ(adsb, dynamic_log_folder() + "adsb_log_07_04_2026_09_30_00.ads");
  EXPECT_EQ(nmea, dynamic_log_folder() + "pellam_log_07_04_2026_09_30_00.nme");
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE), "adsb_log_07_04_2026_09_30_00.ads");
  const std::string content = read_file(adsb);
  EXPECT_TRUE(content.ends_with(data_file_trailer(TrailerKind::Dynamic)));
  const auto lines = data_lines(content);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind(std::string(kPosition) + "; ", 0), 0u) << line;
  EXPECT_EQ(read_file(dynamic_log_folder() + "tmp_adsb_log.ads"), content);
  std::string nmea_text = read_file(nmea);
  for (char& c : nmea_text) c = c == '\r' || c == '\n' ? c : scramble_data_byte(c);
  EXPECT_NE(nmea_text.find("$GPGGA"), std::string::npos);

  std::vector<std::string> names;
  for (const sim::PellamRoutePoint& p : pellam_.route()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Start", "Delay", "Accel", "Testing"}));
  EXPECT_FALSE(pellam_.running());
  EXPECT_EQ(generator_running_flag, 0);
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_EQ(acquisition_idle_flag, 1);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_LED, ui::CtrlAttr::OnColor), 0xFF0000);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed), 0);
  int lines_shown = 0;
  ui::get_num_text_box_lines(panels.INST_SETUP, INST_SETUP_TEXTBOX, lines_shown);
  EXPECT_GT(lines_shown, 0);
}

TEST_F(DynamicTest, AStreamOfOnlyVtgAbortsAndTheTrailerStillFollowsTheLines) {
  pellam_.set_fault(sim::PellamSim::Fault::kVtgOnly, true);
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Test Aborted.  No valid NMEA data detected.");
  const std::string content = read_file(adsb_file_path);
  EXPECT_TRUE(content.ends_with(data_file_trailer(TrailerKind::Dynamic)));
  EXPECT_FALSE(data_lines(content).empty());
  EXPECT_FALSE(pellam_.running());
}

TEST_F(DynamicTest, ASetUpThatFailsShowsWhyClosesWhatItOpenedAndLeavesTheTabIdle) {
  struct Case {
    const char* name;
    std::function<void(sim::PellamSim&)> arrange;
    const char* message;
    bool error_code;
  };
  const Case cases[] = {
      {"no Calder", [](sim::PellamSim&) { ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, 9); },
       "Calder failed to initialize.", true},
      {"no generator", [](sim::PellamSim&) { ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, "127.0.0.1"); },
       "Pellam ethernet failed to initialize.", true},
      {"no address over the NMEA link",
       [](sim::PellamSim& p) { p.set_fault(sim::PellamSim::Fault::kSilentAddress, true); },
       "Pellam serial port failed to initialize.", false},
  };
  map_com_port(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(pellam_);
    ui::hide_panel(panels.ERRORMSG);
    start();
    EXPECT_EQ(diagnostic(), c.message);
    EXPECT_EQ(error_shown(), c.error_code ? 1 : 0);
    EXPECT_EQ(calder_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[1].session, 0u);
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed), 0);
    EXPECT_EQ(acquisition_idle_flag, 1);
    EXPECT_FALSE(std::filesystem::exists(dynamic_log_folder() + "tmp_adsb_log.ads"));
    ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, kCalderCom);
    ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, address_);
  }
}

TEST_F(BraskFlight, TheBraskFlightLogsEveryHeardSquitterOnceAndEndsCompleted) {
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);
  const auto lines = data_lines(read_file(adsb_file_path));
  ASSERT_GT(lines.size(), 10u);
  // Time stamps count up by one: no squitter the history kept was lost, doubled or reordered
  // between two reads (the history keeps ten, the loop reads faster than they come).
  double last = -1;
  int gaps = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.rfind(std::string(kPosition) + "; ", 0), 0u) << line;
    const double t = std::stod(line.substr(std::strlen(kPosition) + 2));
    EXPECT_GT(t, last) << line;
    if (last >= 0 && t - last > 1.5) ++gaps;
    last = t;
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(brask_.state().loss_direct_top, -2.5);
  EXPECT_EQ(brask_.state().mode, "ADSBO");
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
}

}  // namespace
}  // namespace varnel
