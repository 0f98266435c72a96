// The port search of the test set and the generator, and its small callbacks.
#include <cstdint>
#include <optional>
#include <string>

#include "app/core/serial_ports.h"
#include "platform/io/session.h"
#include "tests/app/instruments/static/generator_bench.h"

namespace varnel {
namespace {

TEST(GeneratorAddress, OnlyAStrictAddressAndItsLineFeedPass) {
  struct Case {
    const char* reply;
    bool ok;
  };
  const Case cases[] = {
      {"10.1.2.3\n", true},
      {"255.255.255.255\nrest", true},
      {"192.168.0.10\n", true},
      {"0.0.0.0\n", true},
      {"10.1.2.3 \n", false},  // blank before the line end
      {"10.1.2.03\n", false},  // leading zero
      {"1000.1.2.3\n", false},
      {"256.1.1.1\n", false},
      {"10.1.2\n", false},
      {"10.1.2.3.4\n", false},
      {"10..2.3\n", false},
      {"10.1.2.3", false},  // no line feed
      {"10.1.2.3\r\n", false},
      {" 10.1.2.3\n", false},
      {"+10.1.2.3\n", false},
      {"$GPGGA,1.2.3.4\n", false},  // a fragment of the NMEA stream
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    std::size_t length = 99;
    EXPECT_EQ(generator_address_reply(c.reply, &length), c.ok);
    if (c.ok) {
      const std::string reply = c.reply;
      EXPECT_EQ(reply.substr(0, length), reply.substr(0, reply.find('\n')));
    }
  }
}

// The test starts' link check: three dots and a line feed anywhere in the reply, whatever
// the numbers; the reply is not stored.
TEST(GeneratorLink, ThreeDotsAndALineFeedAnswer) {
  struct Case {
    const char* reply;
    bool ok;
  };
  const Case cases[] = {
      {"10.1.2.3\n", true},
      {"192.168.001.010\n", true},  // leading zeros
      {"1234.1.1.1\n", true},       // a four-digit number
      {"10.1.2.3.4\n", true},       // more than three dots
      {"10.1.2.3\r\n", true},
      {"10.1.2\n", false},  // two dots
      {"10.1.2.3", false},  // no line feed
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(generator_link_reply(c.reply), c.ok);
  }
}

class PortSearch : public GeneratorBench {
 protected:
  void SetUp() override {
    GeneratorBench::SetUp();
    setup_cancel_flag = 0;
  }
  // A search waits out every silent port and baud rate it tries: a short cap around the
  // search alone.
  static constexpr std::uint32_t kSearchCapMs = 40;
  void set_ports(std::initializer_list<int> ports) {
    serial_port_count = 0;
    for (int p : ports) serial_port_list[serial_port_count++] = p;
  }
  int search_from_sequence() {
    int result = -1;
    ui::script::Operator op;
    io::testing::ScopedTimeoutLimit quick{kSearchCapMs};
    EXPECT_TRUE(op.run([&] { result = find_instrument_ports(1, panels.CALDER, CALDER_ADSB_QUERY); }).ok);
    return result;
  }
  // A second Calder, at 19200 on COM 5, that keeps pace as the first does: its replies wait
  // before their reads, so the search's short cap ends only the silent ports.
  void add_calder_at_19200_on_com5() {
    other_.emplace(19200);
    other_port_.emplace(other_->device(), 5);
    other_->attach_port(&*other_port_);
    pace_.add(*other_port_);
  }
  std::optional<sim::CalderSim> other_;
  std::optional<sim::PtyPort> other_port_;
};

TEST_F(PortSearch, NoPortsListedDoesNothing) {
  set_ports({});
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "kept");
  EXPECT_EQ(find_instrument_ports(1, panels.CALDER, CALDER_ADSB_QUERY), kPortSearchOk);
  EXPECT_EQ(diagnostic(), "kept");
  EXPECT_EQ(pellam_slots[1].session, 0u);
}

TEST_F(PortSearch, FindsTheCalderAndTheGeneratorAndChecksTheAddress) {
  set_ports({kNmeaCom, kCom, 40});
  calder_link.comm_port = 1;
  copy_text(generator_settings.ip_address, "");
  EXPECT_EQ(search_from_sequence(), kPortSearchOk);
  EXPECT_EQ(calder_link.comm_port, kCom);
  EXPECT_EQ(calder_link.baud_rate, 9600);
  EXPECT_EQ(number(panels.CALDER, CALDER_COMMPORT), kCom);
  EXPECT_EQ(number(panels.CALDER, CALDER_BAUDRATE), 9600);
  EXPECT_EQ(pellam_link.comm_port, kNmeaCom);
  EXPECT_EQ(std::string(generator_settings.ip_address), address_);
  EXPECT_EQ(text(panels.PELLAM, PELLAM_IPADDR), address_);
  EXPECT_EQ(generator_found_flag, 1);
  EXPECT_EQ(diagnostic(), "Pellam:  RS-232 found.; Pellam:  IP Address found.");
  for (const InstrumentSlot& s : pellam_slots) EXPECT_EQ(s.session, 0u);
  EXPECT_EQ(calder_slots[0].session, 0u);
  int visible = 1;
  ui::get_panel_attribute(panels.initializing_popup, ui::PanelAttr::Visible, visible);
  EXPECT_EQ(visible, 0);
}

TEST_F(PortSearch, ACalderAtItsThirdBaudRateAndPortsBeyond32) {
  // COM 7 stays silent; a Calder at 19200 answers on COM 5 only.
  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  add_calder_at_19200_on_com5();
  generator_settings.position_source = 0;
  fill_comm_port_lists();  // the rings list COM 5 too
  set_ports({7, 1, 5});
  EXPECT_EQ(search_from_sequence(), kPortSearchOk);
  EXPECT_EQ(calder_link.comm_port, 5);
  EXPECT_EQ(calder_link.baud_rate, 19200);
  EXPECT_EQ(number(panels.CALDER, CALDER_COMMPORT), 5);
  EXPECT_EQ(diagnostic(), "Calder:  RS-232 found.");

  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  set_ports({40, 3});
  EXPECT_EQ(search_from_sequence(), kPortSearchCalderNotFound);
  EXPECT_EQ(diagnostic(), "Calder:  RS-232 not found.  Refer to Troubleshooting Section of the manual.");
}

TEST_F(PortSearch, ANetworkCheckAfterAnEarlierFind) {
  set_ports({kNmeaCom});
  generator_settings.position_source = 1;
  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  EXPECT_EQ(search_from_sequence(), kPortSearchCalderNotFound);  // the generator is found
  EXPECT_EQ(generator_found_flag, 1);

  // Now no NMEA port answers: the address found before is still checked.
  pellam_.set_fault(sim::PellamSim::Fault::kSilentAddress, true);
  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  EXPECT_EQ(search_from_sequence(), kPortSearchGeneratorNotFound);
  EXPECT_NE(diagnostic().find("Pellam:  IP Address found."), std::string::npos) << diagnostic();
  copy_text(generator_settings.ip_address, "127.0.0.0");  // nothing listens there
  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  EXPECT_EQ(search_from_sequence(), kPortSearchNetworkFailed);
  EXPECT_TRUE(diagnostic().ends_with("Pellam:  Network setting problem.  Refer to Troubleshooting Section of the "
                                     "manual.  Address tried: 127.0.0.0."))
      << diagnostic();
}

TEST_F(PortSearch, APortHeldByAnotherSessionIsSkipped) {
  io::Session rm = 0, held = 0;
  ASSERT_EQ(io::open_default_rm(&rm), io::kSuccess);
  ASSERT_EQ(io::open(rm, "ASRL6::INSTR", io::kNoLock, 0, &held), io::kSuccess);
  set_ports({kNmeaCom});
  sim_.fault_next(sim::CalderSim::Fault::kSilence, 1000);
  pellam_.command_device().transcript().clear();
  pellam_.nmea_device().transcript().clear();
  // The generator's failure, the later one, gives the result.
  EXPECT_EQ(search_from_sequence(), kPortSearchGeneratorNotFound);
  EXPECT_EQ(generator_found_flag, 0);
  EXPECT_TRUE(pellam_.nmea_device().transcript().received().empty());  // nothing written into it
  io::close(rm);
}

TEST_F(PortSearch, RingAutoOnTheGeneratorRing) {
  set_ports({kNmeaCom, kCom});
  fill_comm_port_lists();
  set_ports({kNmeaCom, kCom});
  // While this program runs the generator, "Auto" searches nothing.
  generator_running_flag = 1;
  ui::script::Operator op;
  ASSERT_TRUE(op.run([] {
                  ui::set_value(panels.PELLAM, PELLAM_PELLAMCOMMPORT, AUTO_COMM_PORT);
                  EXPECT_EQ(find_instrument_ports(0, panels.PELLAM, PELLAM_PELLAMCOMMPORT), kPortSearchOk);
                }).ok);
  EXPECT_EQ(generator_found_flag, 0);
  EXPECT_EQ(progress_state.handle, 0);

  generator_running_flag = 0;
  int result = -1;
  ui::script::Operator op2;
  {
    io::testing::ScopedTimeoutLimit quick{kSearchCapMs};
    ASSERT_TRUE(op2.run([&] {
                     ui::set_value(panels.PELLAM, PELLAM_PELLAMCOMMPORT, AUTO_COMM_PORT);
                     result = find_instrument_ports(0, panels.PELLAM, PELLAM_PELLAMCOMMPORT);
                   }).ok);
  }
  EXPECT_EQ(result, kPortSearchOk);
  EXPECT_EQ(generator_found_flag, 1);
  EXPECT_EQ(number(panels.PELLAM, PELLAM_PELLAMCOMMPORT), kNmeaCom);
  EXPECT_EQ(calder_slots[0].session, 0u);  // the test set was not searched
  EXPECT_EQ(progress_state.handle, 0);
}

TEST_F(PortSearch, AutoConfigurationToggleAndDynamicIntervention) {
  app_settings.static_auto_config = 0;
  autoconfig_toggle(panels.BRASK, BRASK_STATAUTOCONFIG, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(app_settings.static_auto_config, 1);
  EXPECT_EQ(number(panels.CALDER, CALDER_STATAUTOCONFIG), 1);
  EXPECT_EQ(number(panels.BRASK, BRASK_STATAUTOCONFIG), 1);
  autoconfig_toggle(panels.CALDER, CALDER_STATAUTOCONFIG, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(app_settings.static_auto_config, 0);
  EXPECT_EQ(number(panels.BRASK, BRASK_STATAUTOCONFIG), 0);
}

}  // namespace
}  // namespace varnel
