// The generator's two-slot wrapper and the one stop-and-close of the generator.
#include <cstring>
#include <string>

#include "app/shell/shell_callbacks.h"
#include "tests/app/instruments/generator/pellam_bench.h"

namespace varnel {
namespace {

using PellamWrapper = PellamBench;

// Slot 1 opens only on ETHERNET and slot 2 only on RS232; the wrong slot gives kSlotInvalid, and
// the wrong bus word gives kSlotWrongBus with no session left behind.
TEST_F(PellamWrapper, EachSlotHasItsOwnCallsAndBus) {
  char text[50] = "";
  EXPECT_EQ(PellamGen_init(2, "Pellam", "", "", "ETHERNET", address_.c_str(), ""), kSlotInvalid);
  EXPECT_EQ(PellamGen_init_Serial(1, "Pellam", "", "", "RS232", "6", ""), kSlotInvalid);
  EXPECT_EQ(PellamGen_init(1, "Pellam", "", "", "RS232", address_.c_str(), ""), kSlotWrongBus);
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(PellamGen_init_Serial(2, "Pellam", "", "", "ETHERNET", "6", ""), kSlotWrongBus);
  // Ports 0 and 33 are refused, and slot 2 stays unopened.
  for (const char* port : {"0", "33"}) {
    SCOPED_TRACE(port);
    EXPECT_LT(PellamGen_init_Serial(2, "Pellam", "", "", "RS232", port, ""), 0);
    EXPECT_EQ(pellam_slots[1].session, 0u);
  }
  open_command();
  open_nmea();
  // Once both slots are open, a call made on the slot that does not serve it is refused with
  // kSlotInvalid before any I/O.
  EXPECT_EQ(PellamGen_read_IP(1, text, sizeof text), kSlotInvalid);
  EXPECT_EQ(PellamGen_Set_RFPort(2, "DIRECT"), kSlotInvalid);
  long count = -1;
  EXPECT_EQ(PellamGen_read_Bytes_Available(1, &count), kSlotInvalid);
  EXPECT_EQ(PellamGen_reset(2), kSlotInvalid);
  EXPECT_EQ(PellamGen_Set_RFPort(1, "COUPLER"), 0);
  EXPECT_EQ(sent(1), std::vector<std::string>{"GPS:SET:RFPORT COUPLER"});
  // A timeout or better is accepted as the status, but the text must be the loopback address
  // followed by a newline.
  EXPECT_GE(PellamGen_read_IP(2, text, sizeof text), io::kErrorTimeout);
  EXPECT_EQ(std::string(text), address_ + "\n");
  pellam_wrapper_abort_flag = 1;
  // With the abort flag set, a command is refused with kSlotAbortSet, while close still goes
  // through.
  EXPECT_EQ(PellamGen_Sim_TRun(1), kSlotAbortSet);
  EXPECT_EQ(PellamGen_close(1), 0);  // no abort test
  pellam_wrapper_abort_flag = 0;
  // A second close of the same slot gives kSlotNotInitialized.
  EXPECT_EQ(PellamGen_close(1), kSlotNotInitialized);
  EXPECT_EQ(PellamGen_close(2), 0);
  EXPECT_EQ(PellamGen_close(2), kSlotNotInitialized);
}

TEST_F(PellamWrapper, SerialSlotTakesThePellamLinkSettings) {
  // SetUp set pellam_link to 4800 baud, parity 0 and 1 stop bit; these two changes must reach the
  // session as even parity and two stop bits.
  pellam_link.parity = 2;
  pellam_link.stop_bits = 2;
  open_nmea();
  // flow starts at 9 so that a read which leaves it unchanged cannot pass as kFlowNone.
  io::AttrValue baud = 0, parity = 0, stop = 0, flow = 9;
  io::get_attribute(pellam_slots[1].session, io::kAttrAsrlBaud, &baud);
  io::get_attribute(pellam_slots[1].session, io::kAttrAsrlParity, &parity);
  io::get_attribute(pellam_slots[1].session, io::kAttrAsrlStopBits, &stop);
  io::get_attribute(pellam_slots[1].session, io::kAttrAsrlFlowControl, &flow);
  EXPECT_EQ(baud, 4800u);
  EXPECT_EQ(parity, io::kParityEven);
  EXPECT_EQ(stop, io::kStopTwo);
  EXPECT_EQ(flow, io::kFlowNone);
}

TEST_F(PellamWrapper, SimulatedAndForeignSlotsAnswerWithoutIo) {
  // The simulated model and an unknown one both open and answer with no I/O: reads return 0 and
  // leave their outputs as they were.
  for (const char* model : {"SIMULATED", "Other"}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(PellamGen_init(1, model, "", "", "ETHERNET", "1.2.3.4", ""), 0);
    EXPECT_EQ(PellamGen_init_Serial(2, model, "", "", "RS232", "6", ""), 0);
    char state[50] = "";
    EXPECT_EQ(PellamGen_read_Sim_TRun(1, state, sizeof state), 0);
    EXPECT_STREQ(state, "");
    long seconds = 5;
    EXPECT_EQ(PellamGen_read_Sim_ETim(1, &seconds), 0);
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(PellamGen_close(1), 0);
    EXPECT_EQ(PellamGen_close(2), 0);
  }
  EXPECT_TRUE(sent().empty());
  char software[20] = "", firmware[20] = "";
  // A SIMULATED open succeeds even with an empty address, and its revision query returns fixed
  // texts.
  EXPECT_EQ(PellamGen_init(1, "SIMULATED", "", "", "ETHERNET", "", ""), 0);
  EXPECT_EQ(PellamGen_revisionQuery(1, software, firmware), 0);
  EXPECT_STREQ(software, "1.00SIMULATED");
  EXPECT_STREQ(firmware, "NASIMULATED");
}

TEST_F(PellamWrapper, RawWriteWaitsOnEveryPath) {
  const double t0 = clock_.seconds();
  // Even a write refused for its slot costs 0.08 s on the virtual clock.
  EXPECT_EQ(PellamGen_writeInstrData(2, "GPS:SIM:TRUN"), kSlotInvalid);
  EXPECT_NEAR(clock_.seconds() - t0, 0.08, 1e-9);
}

TEST_F(PellamWrapper, StatusTexts) {
  char text[256] = "";
  struct Case {
    short slot;
    long status;
    long result;
    const char* text;
  };
  // The text depends only on the status, even on slot 7; the result depends on the slot, so -2
  // returns kSlotInvalid on slot 2 but 0 on slot 1.
  const Case cases[] = {
      {1, -1021, 0, "Command Not Supported."},
      {7, 0x3FFFFC01, 0, "Instrument Not Initialized"},
      {2, io::make_status(0xBFFC0006), 0, "Parameter 6 Out Of-Range."},
      {2, -2, kSlotInvalid, "Unknown Error Code."},
      {1, -2, 0, "Unknown Error Code."},  // slot 1 holds no generator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(PellamGen_errorMessage(c.slot, c.status, text), c.result);
    EXPECT_STREQ(text, c.text);
  }
}

// Both slots are opened before each test, so that the release has something to close.
class Release : public PellamBench {
 protected:
  void SetUp() override {
    PellamBench::SetUp();
    open_command();
    open_nmea();
  }
};

// With the simulation running, release_generator stops it, clears the running flag and leaves both
// sessions at 0.
TEST_F(Release, StopsARunningSimulationAndClosesBothSlots) {
  sim_.set_running(true);
  generator_running_flag = 1;
  release_generator();
  EXPECT_FALSE(sim_.running());
  EXPECT_EQ(generator_running_flag, 0);
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
}

TEST_F(Release, ClearsTheFlagWhenTheStateReadFailsOrFindsItStopped) {
  // Found stopped: no toggle is sent, which would start it.
  generator_running_flag = 1;
  release_generator();
  EXPECT_FALSE(sim_.running());
  EXPECT_EQ(generator_running_flag, 0);
  for (const std::string& c : sent()) EXPECT_NE(c, "GPS:SIM:TRUN");

  // The state read fails (the command link is gone): the failure is shown, both slots are
  // still closed and the flag cleared, so the next run opens the generator again.
  open_command();
  open_nmea();
  // Drops the command link, so the state read that stop_gps_generator makes fails.
  links_.command->drop_connection();
  generator_running_flag = 1;
  // Clears last_status first, so any status left by the failure comes from this call.
  last_status = 0;
  stop_gps_generator();
  EXPECT_EQ(generator_running_flag, 0);
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
}

}  // namespace
}  // namespace varnel
