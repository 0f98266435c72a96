// The Calder driver on the wire: command lines, argument checks, replies and their
// parsing, the history parser and the status texts.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/instruments/calder/calder_driver.h"
#include "tests/app/instruments/calder/calder_bench.h"

namespace varnel {
namespace {

using Bench = CalderBench;

// This is the status for a refused n-th parameter, with the session counted as parameter 1. So in
// Calder_Adsb_CPR_Longitude(vi, 181, 0, 0, 0), a bad degrees value gives err(2), bad minutes
// err(3) and bad seconds err(4).
constexpr long err(unsigned n) { return calder_param_error(static_cast<int>(n)); }

// Each case gives the status and the one line it must send, or nullptr when the call is refused
// with nothing on the wire. West flag 1 gives "WEST" and latitude flag 7 gives "SOUT". Address
// 16777215 (2^24 - 1) passes and 16777216 is refused. Unit names are matched with case, so "dBm"
// fails where "DBM" passes. A cable loss of 9.9 passes, while 10, -0.1 and NaN do not.
TEST_F(Bench, SettingCommandsSendTheirLineOrRefuseBeforeAnyIo) {
  open_slot();
  const io::Session vi = session();
  struct Case {
    const char* what;
    std::function<long()> call;
    long status;
    const char* line;  // nullptr: nothing sent
  };
  const Case cases[] = {
      {"west longitude", [&] { return Calder_Adsb_CPR_Longitude(vi, 180, 59, 59, 1); }, 0,
       "ADSB:CPR:LONG 180, 59, 59, WEST"},
      {"181 degrees", [&] { return Calder_Adsb_CPR_Longitude(vi, 181, 0, 0, 0); }, err(2), nullptr},
      {"60 minutes", [&] { return Calder_Adsb_CPR_Longitude(vi, 10, 60, 0, 0); }, err(3), nullptr},
      {"south latitude", [&] { return Calder_Adsb_CPR_Latitude(vi, 39, 2, 15, 7); }, 0,
       "ADSB:CPR:LAT 39, 2, 15, SOUT"},
      {"latitude 91", [&] { return Calder_Adsb_CPR_Latitude(vi, 91, 0, 0, 0); }, err(2), nullptr},
      {"seconds -1", [&] { return Calder_Adsb_CPR_Latitude(vi, 9, 0, -1, 0); }, err(4), nullptr},
      {"largest address", [&] { return Calder_Xpdr_Address_Value(vi, 16777215); }, 0, "XPDR:ADDR:VAL 16777215"},
      {"address too big", [&] { return Calder_Xpdr_Address_Value(vi, 16777216); }, err(2), nullptr},
      {"power unit", [&] { return Calder_Sys_Unit_Power(vi, "DBM"); }, 0, "SYST:UNIT:POW DBM"},
      {"unit case matters", [&] { return Calder_Sys_Unit_Power(vi, "dBm"); }, err(2), nullptr},
      {"distance unit", [&] { return Calder_Sys_Unit_Distance(vi, "METERS"); }, 0, "SYST:UNIT:DIST METERS"},
      {"DF18", [&] { return Calder_Adsb_Set_Monitor(vi, "DF18"); }, 0, "ADSB:SET:MON DF18"},
      {"DF20", [&] { return Calder_Adsb_Set_Monitor(vi, "DF20"); }, err(2), nullptr},
      {"flow none", [&] { return Calder_Sys_Serial_FlowControl(vi, 0); }, 0, "SYST:SER:FCON NONE"},
      {"flow 3", [&] { return Calder_Sys_Serial_FlowControl(vi, 3); }, err(2), nullptr},
      {"coupler", [&] { return Calder_Sys_Antenna_Connect(vi, 2); }, 0, "SYST:ANT:CONN COUP"},
      {"history on", [&] { return Calder_History_State(vi, 1); }, 0, ":I:VARNL:HIST:STAR"},
      {"history 2", [&] { return Calder_History_State(vi, 2); }, err(2), nullptr},
      {"sync off", [&] { return Calder_History_Sync(vi, 0); }, 0, ":I:VARNL:HIST:SYNC OFF"},
      {"UF4 start", [&] { return Calder_Xpdr_Meas_UF4_State(vi, 1); }, 0, "XPDR:MEAS:MS:UF4:STAR"},
      {"UF4 stop", [&] { return Calder_Xpdr_Meas_UF4_State(vi, 0); }, 0, "XPDR:MEAS:STOP"},
      {"bottom antenna", [&] { return Calder_Xpdr_Antenna_Bottom(vi, 6, 99); }, 0, "XPDR:ANT:BOTT 6, 99"},
      {"range 251", [&] { return Calder_Xpdr_Antenna_Top(vi, 251, 5); }, err(2), nullptr},
      {"height 0", [&] { return Calder_Xpdr_Antenna_Top(vi, 10, 0); }, err(3), nullptr},
      {"select bottom", [&] { return Calder_Xpdr_Antenna_Select(vi, 1); }, 0, "XPDR:ANT:SEL BOTT"},
      {"manual address", [&] { return Calder_Xpdr_Address_State(vi, 1); }, 0, "XPDR:ADDR:STAT MAN"},
      {"cable loss 9.9", [&] { return Calder_Xpdr_CableLoss_Antenna(vi, 9.9); }, 0, ":XPDR:CLOS:ANT 9.9"},
      {"cable loss 10", [&] { return Calder_Xpdr_CableLoss_Direct(vi, 10.0); }, err(2), nullptr},
      {"coupler loss -0.1", [&] { return Calder_Xpdr_Coupler_Loss(vi, -0.1); }, err(2), nullptr},
      {"loss not a number", [&] { return Calder_Xpdr_CableLoss_Coupler(vi, std::nan("")); }, err(2), nullptr},
      {"register 11", [&] {
         char t[64];
         return Calder_read_Adsb_Monitor_Register(vi, 11, t, sizeof t);
       }, err(2), nullptr},
      {"payload 3", [&] {
         char t[64];
         return Calder_read_Uat_Adsb_Monitor_PTC(vi, 3, t, sizeof t);
       }, err(2), nullptr},
  };
  // Drains the lines sent while opening the slot, so each case sees only its own.
  sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.status);
    // Asking for one line waits until the simulator's thread has received it. A refused case waits
    // for none and must find nothing.
    const std::vector<std::string> lines = sent(c.line ? 1 : 0);
    if (c.line)
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
    else
      EXPECT_TRUE(lines.empty());
  }
}

// Every call sends *OPT? before checking the gains, so refused cases still send it: 21.0 as the
// third gain gives err(4), and -0.1 as the second gives err(3). Without UAT only the first two
// gains go on the line, although the third is still checked. With the lower-case "uat" option, the
// third gain is added.
TEST_F(Bench, AntennaGainsFollowTheUatOption) {
  open_slot();
  const io::Session vi = session();
  struct Case {
    const char* options;
    double g1, g2, g3;
    long status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"MS, TCAS", 3.0, 4.5, 21.0, err(4), {"*OPT?"}},
      {"MS, TCAS", 2.0, -0.1, 5.0, err(3), {"*OPT?"}},
      {"MS, TCAS", 1.0, 2.0, 3.0, 0, {"*OPT?", "XPDR:ANT:GAIN 1.0, 2.0"}},
      {"ms, uat", 1.0, 20.9, 0.0, 0, {"*OPT?", "XPDR:ANT:GAIN 1.0, 20.9, 0.0"}},
  };
  sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Setting the options before each call makes the *OPT? answer the case's own.
    sim_.set_options(c.options);
    EXPECT_EQ(Calder_Xpdr_Antenna_Gain(vi, c.g1, c.g2, c.g3), c.status);
    EXPECT_EQ(sent(c.lines.size()), c.lines);
  }
}

// Flags are found as substrings in any letter case, so "XMSX" sets ms. The uat result is also
// stored in the global calder_uat_flag.
TEST_F(Bench, OptionFlagsAreFoundAnywhereInAnyCase) {
  open_slot();
  struct Case {
    const char* reply;
    short ms, tcas, uat;
  };
  const Case cases[] = {{"TCAS", 0, 1, 0}, {"uat", 0, 0, 1}, {"XMSX", 1, 0, 0}, {"MS, TCAS, UAT", 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    sim_.set_options(c.reply);
    short ms = 9, tcas = 9, uat = 9;
    EXPECT_GE(Calder_read_OPT(session(), &ms, &tcas, &uat), 0);
    EXPECT_EQ(ms, c.ms);
    EXPECT_EQ(tcas, c.tcas);
    EXPECT_EQ(uat, c.uat);
    EXPECT_EQ(calder_uat_flag, c.uat);
  }
}

// Written values come back from the simulator's state. The longitude 77 degrees, 2 minutes, 30
// seconds packs to 770230 as d*10000 + m*100 + s. Calder_reset makes the simulator count one reset
// and returns both cable loss and antenna selection to 0.
TEST_F(Bench, SettingsReadBackAsWrittenAndResetRestoresTheDefaults) {
  open_slot();
  const io::Session vi = session();
  ASSERT_EQ(Calder_Xpdr_CableLoss_Antenna(vi, 2.5), 0);
  ASSERT_EQ(Calder_Xpdr_Antenna_Bottom(vi, 120, 7), 0);
  ASSERT_EQ(Calder_Adsb_CPR_Longitude(vi, 77, 2, 30, 1), 0);
  ASSERT_EQ(Calder_Xpdr_Address_Value(vi, 11259375), 0);
  ASSERT_EQ(Calder_Xpdr_Antenna_Select(vi, 1), 0);
  ASSERT_EQ(Calder_Adsb_Set_Monitor(vi, "DF18"), 0);
  double loss = 0;
  short range = 0, height = 0, antenna = 0;
  int d = 0, m = 0, s = 0, west = 0, address = 0;
  char format[50] = "";
  EXPECT_GE(Calder_read_Xpdr_CableLoss_Antenna(vi, &loss), 0);
  EXPECT_DOUBLE_EQ(loss, 2.5);
  EXPECT_GE(Calder_read_Xpdr_Antenna_Bottom(vi, &range, &height), 0);
  EXPECT_EQ(range, 120);
  EXPECT_EQ(height, 7);
  EXPECT_GE(Calder_read_Adsb_CPR_Longitude(vi, &d, &m, &s, &west), 0);
  EXPECT_EQ(d * 10000 + m * 100 + s, 770230);
  EXPECT_EQ(west, 1);
  EXPECT_GE(Calder_read_Xpdr_Address_Value(vi, &address), 0);
  EXPECT_EQ(address, 11259375);
  EXPECT_GE(Calder_read_Xpdr_Antenna_Select(vi, &antenna), 0);
  EXPECT_EQ(antenna, 1);
  EXPECT_GE(Calder_read_Adsb_Set_Monitor(vi, format, sizeof format), 0);
  EXPECT_STREQ(format, "DF18");

  EXPECT_GE(Calder_reset(vi), 0);
  EXPECT_GE(Calder_read_Xpdr_CableLoss_Antenna(vi, &loss), 0);
  EXPECT_DOUBLE_EQ(loss, 0.0);
  EXPECT_EQ(sim_.resets(), 1);
  EXPECT_GE(Calder_read_Xpdr_Antenna_Select(vi, &antenna), 0);
  EXPECT_EQ(antenna, 0);
}

// The copy into the 1024-byte buffer keeps 1023 characters and a terminator, so the line end is
// the part dropped. A 6-byte buffer takes "PASS," and its terminator, while a 64-byte one keeps
// the reply's "\n".
TEST_F(Bench, CopiedRepliesKeepTheirLineEndAndStopAtTheCallersSize) {
  open_slot();
  const std::string longest(1023, 'A');  // 1023 characters and the line end fill a 1024-byte read
  sim_.queue_uf4(longest.substr(0, 1023));
  char text[1024];
  std::memset(text, 'x', sizeof text);
  EXPECT_GE(Calder_read_Xpdr_Meas_UF4(session(), text, sizeof text), 0);
  EXPECT_EQ(std::strlen(text), 1023u);  // cut to the buffer, terminated
  EXPECT_EQ(text[1022], 'A');

  sim_.queue_register(0, "PASS,1,2");
  char small[6];
  EXPECT_GE(Calder_read_Adsb_Monitor_Register(session(), 0, small, sizeof small), 0);
  EXPECT_STREQ(small, "PASS,");
  char whole[64];
  EXPECT_GE(Calder_read_Adsb_Monitor_Register(session(), 0, whole, sizeof whole), 0);
  EXPECT_STREQ(whole, "PASS,1,2\n");
}

// A reply that fills its read ends at the count, whatever a longer reply left in the
// shared buffer beyond it.
TEST_F(Bench, AReplyCutAtItsCountEndsThere) {
  open_slot();
  char uf4[1024];
  sim_.queue_uf4(std::string(700, 'B'));
  ASSERT_GE(Calder_read_Xpdr_Meas_UF4(session(), uf4, sizeof uf4), 0);
  sim_.queue_register(0, std::string(600, 'A'));
  std::string text(1024, 'x');
  ASSERT_GE(Calder_read_Adsb_Monitor_Register(session(), 0, text.data(), text.size()), 0);
  EXPECT_EQ(std::string(text.c_str()), std::string(512, 'A'));

  // "UAT" at offset 60 of an earlier reply, then a 60-byte option reply without it.
  sim_.queue_uf4(std::string(60, 'B') + "UAT");
  ASSERT_GE(Calder_read_Xpdr_Meas_UF4(session(), uf4, sizeof uf4), 0);
  // This option reply is 60 bytes long, so a search bounded by the reply misses the "UAT" left at
  // offset 60. The result is ms 1, while uat and calder_uat_flag stay 0.
  sim_.set_options("MS" + std::string(58, ','));
  short ms = 9, tcas = 9, uat = 9;
  ASSERT_GE(Calder_read_OPT(session(), &ms, &tcas, &uat), 0);
  EXPECT_EQ(ms, 1);
  EXPECT_EQ(uat, 0);
  EXPECT_EQ(calder_uat_flag, 0);
}

// Under the short cap, a silent instrument makes both queries return io::kErrorTimeout with loss
// and identity untouched. An empty reply to the ERP query is not an error: it sets erp to -9999.0,
// and the next read gets the simulator's 51.3.
TEST_F(Bench, FailedQueriesLeaveTheirOutputs) {
  open_slot();
  double loss = 7.5;
  CalderIdentity id{"keep", "keep", "keep", "keep"};
  {
    io::testing::ScopedTimeoutLimit quick{kSilenceMs};
    sim_.fault_next(sim::CalderSim::Fault::kSilence);
    EXPECT_EQ(Calder_read_Xpdr_CableLoss_Antenna(session(), &loss), io::kErrorTimeout);
    EXPECT_EQ(loss, 7.5);
    sim_.fault_next(sim::CalderSim::Fault::kSilence);
    EXPECT_EQ(Calder_read_IDN(session(), &id), io::kErrorTimeout);
    EXPECT_STREQ(id.serial, "keep");
  }
  double erp = 0;
  sim_.fault_next(sim::CalderSim::Fault::kEmpty);
  EXPECT_GE(Calder_read_History_ERP(session(), &erp), 0);
  EXPECT_EQ(erp, -9999.0);
  EXPECT_GE(Calder_read_History_ERP(session(), &erp), 0);
  EXPECT_DOUBLE_EQ(erp, 51.3);
}

// The default identity splits at commas into maker, model, serial and firmware. Longer fields are
// cut, so 25 'M's become 19 and 100 'D's become 99.
TEST_F(Bench, IdentityFieldsAreCutToTheirTexts) {
  open_slot();
  CalderIdentity id{};
  EXPECT_GE(Calder_read_IDN(session(), &id), 0);
  EXPECT_STREQ(id.maker, "CALDERTEK");
  EXPECT_STREQ(id.model, "6000A");
  EXPECT_STREQ(id.serial, "100234");
  EXPECT_STREQ(id.firmware, "4.15.1");

  sim_.set_identity(std::string(25, 'M') + "," + std::string(100, 'D') + "," + std::string(30, 'S') + ",4.15.0");
  EXPECT_GE(Calder_read_IDN(session(), &id), 0);
  EXPECT_EQ(std::string(id.maker), std::string(19, 'M'));
  EXPECT_EQ(std::string(id.model), std::string(99, 'D'));
  EXPECT_EQ(std::string(id.serial).size(), 19u);  // the 150-byte read cut the rest
}

// The link's baud is changed to 19200 before opening, and the option query then gets no reply and
// times out under the short cap.
TEST_F(Bench, AWrongBaudRateGetsNoAnswer) {
  calder_link.baud_rate = 19200;
  open_slot();
  short ms, tcas, uat;
  io::testing::ScopedTimeoutLimit quick{kSilenceMs};
  EXPECT_EQ(Calder_read_OPT(session(), &ms, &tcas, &uat), io::kErrorTimeout);
}

// The identity-failure code finds its text in the driver's table. An unknown status returns
// io::kWarnUnknownStatus with the status printed in hex. A timeout is described by the I/O layer,
// so only a fragment of its text is checked.
TEST_F(Bench, StatusTextsAskTheIoLayerFirstThenTheTable) {
  open_slot();
  char text[256];
  EXPECT_EQ(Calder_errorMessage(session(), kCalderIdentityFailed, text), 0);
  EXPECT_STREQ(text, "ERROR: Identification query failed");
  EXPECT_EQ(Calder_errorMessage(session(), io::make_status(0xBFFC0009), text), io::kWarnUnknownStatus);
  EXPECT_STREQ(text, "Unknown Error 0xBFFC0009");
  EXPECT_EQ(Calder_errorMessage(session(), io::kErrorTimeout, text), 0);
  EXPECT_NE(std::string(text).find("ime"), std::string::npos) << text;
}

// An empty resource string fails with a negative status and sets the session from 77 to 0.
TEST(CalderOpen, AnEmptyResourceFailsWithoutASession) {
  io::Session vi = 77;
  EXPECT_LT(Calder_init("", 0, 0, &vi), 0);
  EXPECT_EQ(vi, 0u);
}

// ---- history ----

struct Parsed {
  // Counts the entries whose type no longer holds the -1 that parse() seeded.
  int records = 0;
  CalderHistory h{};
};

// Every entry is first seeded with -1 and "old", so the entries whose type changed show how many
// records the parser stored.
Parsed parse(const std::string& reply) {
  Parsed p;
  for (int i = 0; i < kCalderHistoryRecords; ++i) {
    p.h.count[i] = -1;
    std::strcpy(p.h.message[i], "old");
    std::strcpy(p.h.time[i], "old");
    p.h.type[i] = -1;
  }
  calder_parse_history(reply.c_str(), &p.h);
  for (int i = 0; i < kCalderHistoryRecords; ++i) p.records += p.h.type[i] != -1;
  return p;
}

// Builds one record in the reply's format; records are joined by "; ", and a whole reply ends in
// "\r".
std::string record(int n, const std::string& hex, const std::string& time, const char* chan, int type) {
  return "COUN=" + std::to_string(n) + "; 0x" + hex + "; TIME=" + time + "; CHAN=" + chan + "; TYPE=" +
         std::to_string(type);
}

// Only the first four records are kept. A reply cut before a record's TYPE stores nothing, and so
// does one whose fields lack '='. In the four-record reply, TOP gives antenna 0, BOTT gives 1, and
// 10 ms becomes "0.011".
TEST(CalderHistoryParse, RecordsOfTheReply) {
  const std::string m14 = "5D4840D6202CC3";
  const std::string m28 = "8D4840D6202CC371C32CE0576098";
  struct Case {
    const char* what;
    std::string reply;
    int records;
  };
  const std::string four = record(1, m28, "2500.2", "TOP", 17) + "; " + record(2, m14, "10", "BOTT", 11) + "; " +
                           record(3, m28, "20", "TOP", 17) + "; " + record(4, m28, "30", "TOP", 17) + "\r";
  const Case cases[] = {
      {"empty history", "COUN=--\r", 0},
      {"four records", four, 4},
      {"five records", four.substr(0, four.size() - 1) + "; " + record(5, m28, "40", "TOP", 17) + "\r", 4},
      {"cut in the message", "COUN=1; 0x8D4840", 0},
      {"cut after the time", "COUN=1; 0x" + m28 + "; TIME=5", 0},
      {"no equals sign", "COUN; 0x; TIME; CHAN; TYPE\r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse(c.reply).records, c.records);
  }
  const Parsed p = parse(four);
  EXPECT_EQ(p.h.count[1], 2);
  EXPECT_STREQ(p.h.message[0], m28.c_str());
  EXPECT_STREQ(p.h.message[1], m14.c_str());
  EXPECT_STREQ(p.h.time[0], "2.501");  // 2500.2 ms: 2.5002 + 0.0005 with three decimals
  EXPECT_STREQ(p.h.time[1], "0.011");
  EXPECT_EQ(p.h.antenna[0], 0);
  EXPECT_EQ(p.h.antenna[1], 1);
  EXPECT_EQ(p.h.type[1], 11);
  EXPECT_EQ(parse("COUN=--\r").h.count[2], -1);  // entries are left as they were
}

// A record without TYPE does not move on to the next entry. The second record therefore overwrites
// the first, only one entry is filled, and 2000 ms gives "2.001".
TEST(CalderHistoryParse, RecordsWithoutTypeShareTheirEntry) {
  const std::string m28 = "8D4840D6202CC371C32CE0576098";
  const Parsed p = parse("COUN=1; 0x" + m28 + "; TIME=1000; CHAN=TOP; COUN=2; 0x" + m28 +
                         "; TIME=2000; CHAN=BOTT; TYPE=17\r");
  EXPECT_EQ(p.records, 1);
  EXPECT_EQ(p.h.count[0], 2);  // the second record overwrote the first
  EXPECT_STREQ(p.h.time[0], "2.001");
  EXPECT_EQ(p.h.antenna[0], 1);
}

// An 80-character message keeps 49 characters, and the text of the 1e300 time keeps 19.
TEST(CalderHistoryParse, LongFieldsAreCutToTheirSlots) {
  const Parsed p = parse("COUN=1; 0x" + std::string(80, 'A') + "; TIME=1e300; CHAN=TOP; TYPE=17\r");
  EXPECT_EQ(p.records, 1);
  EXPECT_EQ(std::string(p.h.message[0]), std::string(49, 'A'));
  EXPECT_EQ(std::strlen(p.h.time[0]), 19u);
}

// An empty history sets count[0] to 0 and leaves every other value, here count[1] and antenna[2],
// as it was.
TEST_F(Bench, HistoryQueryClearsOnlyTheFirstEntries) {
  open_slot();
  CalderHistory h{};
  h.count[1] = 5;
  h.antenna[2] = 1;
  EXPECT_GE(Calder_read_History_Data(session(), &h), 0);  // "COUN=--"
  EXPECT_EQ(h.count[0], 0);
  EXPECT_EQ(h.count[1], 5);
  EXPECT_EQ(h.antenna[2], 1);
}

}  // namespace
}  // namespace varnel
