// The two-slot wrapper of the Calder and its slot convention.
#include <cstring>
#include <string>

#include "tests/app/instruments/calder/calder_bench.h"

namespace varnel {
namespace {

using CalderWrapper = CalderBench;

// Slot 3 is refused with kSlotInvalid before slot 1's record is touched, so its model stays empty.
// A GPIB bus is refused with kSlotWrongBus, yet its name is kept in the record, and no session
// opens in either case. Close and reset of a slot that never opened both return
// kSlotNotInitialized.
TEST_F(CalderWrapper, BadSlotsAndBusesOpenNothing) {
  EXPECT_EQ(AtcCalder_init(3, "Calder", "", "", "RS232", "7", ""), kSlotInvalid);
  EXPECT_EQ(calder_slots[0].model[0], '\0');
  EXPECT_EQ(AtcCalder_init(1, "Calder", "", "", "GPIB", "5", ""), kSlotWrongBus);
  EXPECT_STREQ(calder_slots[0].bus, "GPIB");
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_EQ(AtcCalder_close(1), kSlotNotInitialized);
  EXPECT_EQ(AtcCalder_reset(1), kSlotNotInitialized);
  // Each of these addresses makes init fail with a negative status and no session, while the model
  // "Calder" stays recorded for slot 1.
  for (const char* address : {"0", "33"}) {
    SCOPED_TRACE(address);
    EXPECT_LT(AtcCalder_init(1, "Calder", "", "", "RS232", address, ""), 0);
    EXPECT_EQ(calder_slots[0].session, 0u);
    // Later commands pass the model check and fail in the I/O layer.
    EXPECT_LT(AtcCalder_Adsb_Monitor_All(1), 0);
  }
}

// The stored parity codes map 1 to odd, 2 to even and 5 to none. The stored 19200 baud and two
// stop bits are read back from the opened session, and flow control is none in every case.
TEST_F(CalderWrapper, OpenAppliesTheStoredSerialSettings) {
  struct Case {
    long parity;
    io::AttrValue expected;
  };
  for (const Case& c : {Case{1, io::kParityOdd}, Case{5, io::kParityNone}, Case{2, io::kParityEven}}) {
    SCOPED_TRACE(c.parity);
    ASSERT_EQ(AtcCalder_init_Serial_Variables(2, 19200, 8, c.parity, 2), 0);
    open_slot();
    io::AttrValue parity = 99, stop = 0, baud = 0, flow = 9;
    io::get_attribute(session(), io::kAttrAsrlParity, &parity);
    io::get_attribute(session(), io::kAttrAsrlStopBits, &stop);
    io::get_attribute(session(), io::kAttrAsrlBaud, &baud);
    io::get_attribute(session(), io::kAttrAsrlFlowControl, &flow);
    EXPECT_EQ(parity, c.expected);
    EXPECT_EQ(stop, io::kStopTwo);
    EXPECT_EQ(baud, 19200u);
    EXPECT_EQ(flow, io::kFlowNone);
    // Closing in every case lets the next open apply the next stored parity to a new session.
    EXPECT_EQ(AtcCalder_close(1), 0);
  }
}

// The simulator's default options report UAT, so read_OPT gives uat 1. Antenna 1 selected on slot
// 1 reads back as 1, while slot 3 is refused. With the abort flag set, command calls return
// kSlotAbortSet but reset still runs. After close the session is 0, and a second close reports
// kSlotNotInitialized.
TEST_F(CalderWrapper, CommandsReachTheInstrumentOfACalderSlotOnly) {
  open_slot();
  short ms = 9, tcas = 9, uat = 9;
  EXPECT_GE(AtcCalder_read_OPT(1, &ms, &tcas, &uat), 0);
  EXPECT_EQ(uat, 1);
  EXPECT_EQ(AtcCalder_Xpdr_Antenna_Select(1, 1), 0);
  short antenna = 0;
  EXPECT_GE(AtcCalder_read_Xpdr_Antenna_Select(1, &antenna), 0);
  EXPECT_EQ(antenna, 1);
  EXPECT_EQ(AtcCalder_Xpdr_Antenna_Select(3, 1), kSlotInvalid);
  // The flag is a global, so it is cleared again before the test ends.
  calder_wrapper_abort_flag = 1;
  EXPECT_EQ(AtcCalder_Xpdr_Antenna_Select(1, 0), kSlotAbortSet);
  EXPECT_EQ(AtcCalder_reset(1), 0);  // not a command call: no abort test
  calder_wrapper_abort_flag = 0;
  EXPECT_EQ(AtcCalder_close(1), 0);
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_EQ(AtcCalder_close(1), kSlotNotInitialized);
}

// A SIMULATED slot returns 0 without I/O. read_OPT zeroes the three flags, and the cable-loss
// output keeps 4.5. The history read sets only counts[0] to 0, leaving the other entries and the
// message text as they were. Commands to a slot of a foreign model also return 0 and send nothing.
TEST_F(CalderWrapper, SimulatedSlotsAnswerWithoutIo) {
  ASSERT_EQ(AtcCalder_init(2, "SIMULATED", "", "", "RS232", "7", ""), 0);
  // Draining the transcript here makes the final sent() hold only what this test's calls sent.
  sent();
  short ms = 9, tcas = 9, uat = 9;
  EXPECT_EQ(AtcCalder_read_OPT(2, &ms, &tcas, &uat), 0);
  EXPECT_EQ(ms + tcas + uat, 0);
  double loss = 4.5;
  EXPECT_EQ(AtcCalder_read_Xpdr_CableLoss_Antenna(2, &loss), 0);
  EXPECT_EQ(loss, 4.5);
  long counts[4] = {3, 3, 3, 3};
  short antennas[4] = {1, 1, 1, 1}, types[4] = {5, 5, 5, 5};
  char messages[256] = "kept", times[128] = "kept";
  EXPECT_EQ(AtcCalder_read_History_Data(2, counts, messages, sizeof messages, times, sizeof times, antennas, types), 0);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(antennas[1], 0);
  EXPECT_EQ(types[1], 0);
  EXPECT_STREQ(messages, "kept");
  EXPECT_EQ(AtcCalder_Adsb_Monitor_All(2), 0);
  EXPECT_EQ(AtcCalder_init(2, "Other", "", "", "RS232", "7", ""), 0);  // a foreign model
  EXPECT_EQ(AtcCalder_Adsb_Monitor_All(2), 0);
  EXPECT_TRUE(sent().empty());
  char rev1[20], rev2[20];
  // Init also succeeds with an empty bus and address for this model, and revisionQuery then fills
  // fixed texts.
  EXPECT_EQ(AtcCalder_init(2, "SIMULATED", "", "", "", "", ""), 0);
  EXPECT_EQ(AtcCalder_revisionQuery(2, rev1, rev2), 0);
  EXPECT_STREQ(rev1, "1.00SIMULATED");
  EXPECT_STREQ(rev2, "NASIMULATED");
}

// The test set sends every record waiting in one reply; the driver keeps four, so with five
// waiting the fifth is lost and the next read finds the history empty.
TEST_F(CalderWrapper, WithFiveRecordsWaitingTheFifthIsLost) {
  open_slot();
  // Record i is timed at 1500.4 + 1000 i ms, so the first is at 2500.4 ms and the fourth at 5500.4
  // ms.
  for (int i = 1; i <= 5; ++i) sim_.queue_history({"8D4840D6202CC371C32CE057609" + std::to_string(i), 1500.4 + 1000.0 * i, true, 4, 1});
  long counts[4] = {};
  short antennas[4] = {}, types[4] = {};
  char messages[256], times[128];
  // The kept messages are joined by ';' in the order they were queued.
  EXPECT_GE(AtcCalder_read_History_Data(1, counts, messages, sizeof messages, times, sizeof times, antennas, types), 0);
  EXPECT_STREQ(messages,
               "8D4840D6202CC371C32CE0576091;8D4840D6202CC371C32CE0576092;8D4840D6202CC371C32CE0576093;"
               "8D4840D6202CC371C32CE0576094");
  EXPECT_STREQ(times, "2.501;3.501;4.501;5.501");  // 2500.4 ms + 0.5 ms, three decimals
  // The first reply carried all five, so nothing waits now: the texts hold only their three
  // separators, and counts[0] is 0.
  EXPECT_GE(AtcCalder_read_History_Data(1, counts, messages, sizeof messages, times, sizeof times, antennas, types), 0);
  EXPECT_STREQ(messages, ";;;");
  EXPECT_EQ(counts[0], 0);
}

TEST_F(CalderWrapper, HistoryTextsAlwaysHoldThreeSeparators) {
  open_slot();
  // One record at 1500.4 ms gives "1.501", and the three entries after it stay empty between the
  // separators.
  sim_.queue_history({"8D4840D6202CC371C32CE0576098", 1500.4, false, 17, 2});
  long counts[4] = {};
  short antennas[4] = {}, types[4] = {};
  char messages[256], times[128];
  EXPECT_GE(AtcCalder_read_History_Data(1, counts, messages, sizeof messages, times, sizeof times, antennas, types), 0);
  EXPECT_STREQ(messages, "8D4840D6202CC371C32CE0576098;;;");
  EXPECT_STREQ(times, "1.501;;;");
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(antennas[0], 1);
  // The short cap covers only the silent read. That read then fails with a negative status and
  // resets both texts to bare separators.
  io::testing::ScopedTimeoutLimit quick{kSilenceMs};
  sim_.fault_next(sim::CalderSim::Fault::kSilence);
  EXPECT_LT(AtcCalder_read_History_Data(1, counts, messages, sizeof messages, times, sizeof times, antennas, types), 0);
  EXPECT_STREQ(messages, ";;;");
  EXPECT_STREQ(times, ";;;");
}

// Even a call refused for slot 0 advances the virtual clock by 0.08 s, so the write's wait is not
// skipped by the slot check.
TEST_F(CalderWrapper, WriteWaitsOnEveryPath) {
  const double t0 = clock_.seconds();
  EXPECT_EQ(AtcCalder_writeInstrData(0, "*RST"), kSlotInvalid);
  EXPECT_NEAR(clock_.seconds() - t0, 0.08, 1e-9);
}

// Code -1021 finds its text on a slot that was never opened, and a status built by io::make_status
// gets its text too. Slot 7 is refused with kSlotInvalid, yet the text is still set to "Unknown
// Error Code.". A SIMULATED slot answers an unknown code with that same text. The opened slot
// gives the driver's identity-failure text.
TEST_F(CalderWrapper, ErrorTexts) {
  char text[256];
  EXPECT_EQ(AtcCalder_errorMessage(1, -1021, text), 0);
  EXPECT_STREQ(text, "Command Not Supported.");
  EXPECT_EQ(AtcCalder_errorMessage(1, io::make_status(0xBFFC0006), text), 0);
  EXPECT_STREQ(text, "Parameter 6 Out Of-Range.");
  EXPECT_EQ(AtcCalder_errorMessage(7, -2, text), kSlotInvalid);
  EXPECT_STREQ(text, "Unknown Error Code.");
  ASSERT_EQ(AtcCalder_init(1, "SIMULATED", "", "", "", "", ""), 0);
  EXPECT_EQ(AtcCalder_errorMessage(1, -2, text), 0);
  EXPECT_STREQ(text, "Unknown Error Code.");
  open_slot();
  EXPECT_EQ(AtcCalder_errorMessage(1, io::make_status(0xBFFC0011), text), 0);
  EXPECT_STREQ(text, "ERROR: Identification query failed");
}

}  // namespace
}  // namespace varnel
