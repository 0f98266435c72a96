// The system and COMSEC command tables and their hand-written members: arguments to wire
// text or status, replies to outputs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/brask/commands.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
class SystemCommands : public testing::CommandTest {};

// Each row gives a label, the call under test, a mode (0 throughout this file), the expected
// status, and the one command line expected on the wire. A row with nullptr expects nothing to be
// sent. A refusal is param_out_of_range(n), where n is the argument position counting the session
// as 1. For Rtc_Time the hour is 2, the minute 3 and the second 4, so 24:0:0 gives 2 and 0:60:0
// gives 3.
TEST_F(SystemCommands, SettersWriteTheirCommandOrRefuse) {
  // When several arguments are bad, the highest position is reported: 24:60:60 and 13-32-1899 both
  // give 4, the seconds or the year. The year rows show 1900 taken and 2101 refused. Single digits
  // are zero-padded on the wire, so 7:5:9 becomes 07:05:09.
  const SetterCase cases[] = {
      {"time 7:5:9", [](ViSession v) { return Brask_System_Rtc_Time(v, 7, 5, 9); }, 0, 0,
       ":SYST:RTC:TIME 07:05:09"},
      {"time 24:60:60", [](ViSession v) { return Brask_System_Rtc_Time(v, 24, 60, 60); }, 0,
       param_out_of_range(4), nullptr},
      {"time 24:0:0", [](ViSession v) { return Brask_System_Rtc_Time(v, 24, 0, 0); }, 0, param_out_of_range(2),
       nullptr},
      {"time 0:60:0", [](ViSession v) { return Brask_System_Rtc_Time(v, 0, 60, 0); }, 0, param_out_of_range(3),
       nullptr},
      {"time 23:59:59", [](ViSession v) { return Brask_System_Rtc_Time(v, 23, 59, 59); }, 0, 0,
       ":SYST:RTC:TIME 23:59:59"},
      {"date 2-29-2024", [](ViSession v) { return Brask_System_Rtc_Date(v, 2, 29, 2024); }, 0, 0,
       ":SYST:RTC:DATE 02-29-2024"},
      {"date 1-1-2101", [](ViSession v) { return Brask_System_Rtc_Date(v, 1, 1, 2101); }, 0,
       param_out_of_range(4), nullptr},
      {"date 13-32-1899", [](ViSession v) { return Brask_System_Rtc_Date(v, 13, 32, 1899); }, 0,
       param_out_of_range(4), nullptr},
      {"date 12-31-1900", [](ViSession v) { return Brask_System_Rtc_Date(v, 12, 31, 1900); }, 0, 0,
       ":SYST:RTC:DATE 12-31-1900"},
      {"rtc sync", [](ViSession v) { return Brask_System_Rtc_Sync(v); }, 0, 0, ":SYST:RTC:SYNC"},
      {"data bits 6", [](ViSession v) { return Brask_Sys_Serial_Databits(v, 6); }, 0, param_out_of_range(2),
       nullptr},
      {"data bits 9", [](ViSession v) { return Brask_Sys_Serial_Databits(v, 9); }, 0, param_out_of_range(2),
       nullptr},
      {"data bits 8", [](ViSession v) { return Brask_Sys_Serial_Databits(v, 8); }, 0, 0, ":SYST:SER:DBIT 8"},
      {"parity even", [](ViSession v) { return Brask_Sys_Serial_Parity(v, 2); }, 0, 0, ":SYST:SER:PAR EVEN"},
      {"parity 3", [](ViSession v) { return Brask_Sys_Serial_Parity(v, 3); }, 0, param_out_of_range(2), nullptr},
      {"stop bits 2", [](ViSession v) { return Brask_Sys_Serial_SBits(v, 2); }, 0, 0, ":SYST:SER:SBIT 2"},
      {"serial save", [](ViSession v) { return Brask_Sys_Serial_Save(v); }, 0, 0, ":SYST:SER:SAVE"},
      {"host name", [](ViSession v) { return Brask_Sys_Lan_Name(v, "bench-7"); }, 0, 0,
       ":SYST:LAN:DNAM bench-7"},
      {"address", [](ViSession v) { return Brask_Sys_Lan_IPAddress(v, "10.0.0.9"); }, 0, 0,
       ":SYST:LAN:IPAD 10.0.0.9"},
      {"address injecting", [](ViSession v) { return Brask_Sys_Lan_IPAddress(v, "10.0.0.9;*RST"); }, 0,
       param_out_of_range(2), nullptr},
      {"gateway with line end", [](ViSession v) { return Brask_Sys_Lan_Gateway(v, "10.0.0.1\n*RST"); }, 0,
       param_out_of_range(2), nullptr},
      {"mask", [](ViSession v) { return Brask_Sys_Lan_Mask(v, "255.255.255.0"); }, 0, 0,
       ":SYST:LAN:SMAS 255.255.255.0"},
      {"dns 1", [](ViSession v) { return Brask_Sys_Lan_Primary_DNS(v, "1.1.1.1"); }, 0, 0,
       ":SYST:LAN:PDNS 1.1.1.1"},
      {"dns 2", [](ViSession v) { return Brask_Sys_Lan_Secondary_DNS(v, "8.8.8.8"); }, 0, 0,
       ":SYST:LAN:SDNS 8.8.8.8"},
      {"dns too long", [](ViSession v) { return Brask_Sys_Lan_Secondary_DNS(v, std::string(190, '1').c_str()); },
       0, param_out_of_range(2), nullptr},
      {"dhcp on", [](ViSession v) { return Brask_Sys_Lan_DHCP(v, "ON"); }, 0, 0, ":SYST:LAN:DHCP 1"},
      {"dhcp off", [](ViSession v) { return Brask_Sys_Lan_DHCP(v, "OFF"); }, 0, 0, ":SYST:LAN:DHCP 0"},
      {"dhcp on lower case", [](ViSession v) { return Brask_Sys_Lan_DHCP(v, "on"); }, 0, param_out_of_range(2),
       nullptr},
      {"lan save", [](ViSession v) { return Brask_Sys_Lan_Save(v); }, 0, 0, ":SYST:LAN:SAVE"},
      {"calibrate", [](ViSession v) { return Brask_Sys_SCalibration(v); }, 0, 0, ":CAL:SELF"},
      {"calibration save", [](ViSession v) { return Brask_Sys_SCalibration_Save(v); }, 0, 0, ":CAL:SELF:SAVE"},
      {"mode 4 internal", [](ViSession v) { return Brask_Comsec_Mode4_Type(v, 1); }, 0, 0,
       ":COMS:MODE4:TYPE INT"},
      {"mode 4 external", [](ViSession v) { return Brask_Comsec_Mode4_Type(v, 0); }, 0, 0,
       ":COMS:MODE4:TYPE EXT"},
      {"mode 4 type 2", [](ViSession v) { return Brask_Comsec_Mode4_Type(v, 2); }, 0, param_out_of_range(2),
       nullptr},
      {"mode 4 type -1", [](ViSession v) { return Brask_Comsec_Mode4_Type(v, -1); }, 0, param_out_of_range(2),
       nullptr},
      {"code B", [](ViSession v) { return Brask_Comsec_Mode4_Code(v, "B"); }, 0, 0, ":COMS:MODE4:CWOR B"},
      {"code b", [](ViSession v) { return Brask_Comsec_Mode4_Code(v, "b"); }, 0, param_out_of_range(2), nullptr},
      {"code C", [](ViSession v) { return Brask_Comsec_Mode4_Code(v, "C"); }, 0, param_out_of_range(2), nullptr},
      {"code AB", [](ViSession v) { return Brask_Comsec_Mode4_Code(v, "AB"); }, 0, param_out_of_range(2),
       nullptr},
      {"verify on", [](ViSession v) { return Brask_Comsec_Mode4_Verify_Bit(v, 1); }, 0, 0,
       ":COMS:MODE4:VBIT ON"},
  };
  // The serial rows show data bits 6 and 9 refused and parity 2 sent as EVEN. The LAN rows refuse
  // a ';' or an embedded line end, and a 190-character server for its length. DHCP takes only
  // upper-case ON or OFF and sends 1 or 0. Mode 4 type 1 is INT and 0 is EXT. Of the codes shown,
  // only upper-case B passes.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(SystemCommands, SerialAndNetworkSettersKeepTheWaitAndSavesSetTheirs) {
  // A 0.3 s wait is pending before the first setter. The clock readings add each command's own
  // wait on top of it: 0.3 + 1.5 = 1.8 after the LAN save, and 1.8 + 0.08 = 1.88 after the RTC
  // sync.
  waittime = 0.3;
  EXPECT_EQ(Brask_Sys_Serial_Databits(vi, 7), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.3);  // the TCP/IP wait of the previous command
  EXPECT_EQ(Brask_Sys_Lan_Save(vi), 0);
  // EXPECT_NEAR is used because sums such as 0.3 + 1.5 + 0.08 are not exact in binary floating
  // point.
  EXPECT_NEAR(clock_.seconds(), 0.3 + 1.5, 1e-9);
  EXPECT_EQ(Brask_System_Rtc_Sync(vi), 0);
  EXPECT_NEAR(clock_.seconds(), 0.3 + 1.5 + 0.08, 1e-9);
}

TEST_F(SystemCommands, BaudRateGoesStraightToTheSession) {
  // The baud rate bypasses the wait. The full line with CR LF is both written and left in
  // OutBuffer, the clock stays at 0, and the pending 0.3 s stays in waittime for a later command.
  waittime = 0.3;
  EXPECT_EQ(Brask_Sys_Serial_Baudrate(vi, 115200), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:SER:BAUD 115200\r\n");
  EXPECT_STREQ(OutBuffer, ":SYST:SER:BAUD 115200\r\n");
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.0);
  EXPECT_DOUBLE_EQ(waittime, 0.3);
}

TEST_F(SystemCommands, ReadersConvertReplyValues) {
  long baud = -1, word = -1;
  short parity = 9, stop = 9, data = 9;
  // MARK is a parity word the reader does not convert. The second reply below shows ODD converting
  // to 1.
  fake.io().reads = {{"BAUD=9600;PAR=MARK;SBIT=2;DBIT=7\r\n"}};
  EXPECT_GE(Brask_read_Sys_Serial(vi, &baud, &parity, &stop, &data), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:SER?\r\n");
  // The fake logs each read with its byte count, so this checks that the serial query is read with
  // a count of 200.
  EXPECT_EQ(fake.io().log.back(), "read 200");
  EXPECT_EQ(baud, 9600);
  EXPECT_EQ(parity, 9);  // an unknown word leaves it
  EXPECT_EQ(stop, 2);
  EXPECT_EQ(data, 7);
  fake.io().reads = {{"BAUD=9600;PAR=ODD;SBIT=1;DBIT=8\r\n"}};
  EXPECT_GE(Brask_read_Sys_Serial(vi, &baud, &parity, &stop, &data), 0);
  EXPECT_EQ(parity, 1);

  char t[8][80];
  // Each pair is a DHCP reply value and the text expected from it. A 1 gives ON; 0, and also the
  // dash placeholder, give OFF.
  const char* dhcp_cases[][2] = {{"1", "ON"}, {"0", "OFF"}, {"--", "OFF"}};
  for (const auto& c : dhcp_cases) {
    // The reply fields land in the outputs in argument order, so t[5] receives NAME and t[7]
    // receives MAC.
    fake.io().reads = {{std::string("IP=10.0.0.2;GW=10.0.0.1;MASK=255.0.0.0;P=1.1.1.1;S=9.9.9.9;NAME=b7;DHCP=") +
                        c[0] + ";MAC=00:11\r\n"}};
    EXPECT_GE(Brask_read_Sys_Lan(vi, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]), 0);
    EXPECT_STREQ(t[6], c[1]) << c[0];
  }
  // After the loop these hold the last reply's values, which are the same in every round.
  EXPECT_STREQ(t[0], "10.0.0.2");
  EXPECT_STREQ(t[5], "b7");
  EXPECT_STREQ(t[7], "00:11");

  // The status word: a leading "0x" only is skipped.
  const struct {
    const char* value;
    long word;
  } words[] = {{"0x001F", 31}, {"12AB", 0x12AB}, {"7", 7}, {"0XFFFFFFFF", -1}};
  for (const auto& w : words) {
    fake.io().reads = {{std::string("ERR=") + w.value + "\r\n"}};
    EXPECT_GE(Brask_read_System_Status_Error(vi, &word), 0) << w.value;
    EXPECT_EQ(word, w.word) << w.value;
  }

  char error[150];
  fake.io().reads = {{"-113,\"Undefined header\";STAT=1\r\n"}};
  EXPECT_GE(Brask_read_System_Error(vi, error), 0);
  // The error text is the whole line up to its LF. The CR stays, and the ;STAT=1 field is not
  // split off.
  EXPECT_STREQ(error, "-113,\"Undefined header\";STAT=1\r");
  // The read count of 150 matches the 150-byte error buffer.
  EXPECT_EQ(fake.io().log.back(), "read 150");

  short st[5] = {9, 9, 9, 9, 9};
  fake.io().reads = {{"STAT=--\r\n"}};
  EXPECT_GE(Brask_read_Sys_SCalibration_Status(vi, &st[0]), 0);
  // A dash in STAT converts to 0, and this reader's query is read with a count of 50.
  EXPECT_EQ(st[0], 0);
  EXPECT_EQ(fake.io().log.back(), "read 50");
  // Values go to the outputs in reply order (STAT, FREQ, CHAN, STEP, PROC), and the dash CHAN
  // gives 0.
  fake.io().reads = {{"STAT=1;FREQ=1030;CHAN=--;STEP=4;PROC=2\r\n"}};
  EXPECT_GE(Brask_read_Sys_SCalibration_Status_Debug(vi, &st[0], &st[1], &st[2], &st[3], &st[4]), 0);
  EXPECT_EQ(st[1], 1030);
  EXPECT_EQ(st[2], 0);
  EXPECT_EQ(st[4], 2);

  fake.io().reads = {{"DATE=07-04-2025;TIME=13:05:09\r\n"}};
  // Date and time are copied as text, not converted, and both come from the single :SYST:RTC?
  // query.
  EXPECT_GE(Brask_read_System_Rtc(vi, t[0], t[1]), 0);
  EXPECT_STREQ(t[0], "07-04-2025");
  EXPECT_STREQ(t[1], "13:05:09");
  EXPECT_EQ(fake.io().writes.back(), ":SYST:RTC?\r\n");
}

TEST_F(SystemCommands, SerialNumbersComeFromTwoQueries) {
  char sn[7][80];
  // Every output starts as old, so the checks show which outputs each of the two queries writes.
  for (auto& t : sn) std::strcpy(t, "old");
  // The first reply fills sn[0] and the second fills sn[1] to sn[6] in reply order, DIG first and
  // RIO last.
  fake.io().reads = {{"SNUM=BR1234\r\n"}, {"DIG=D1;TOP=T1;BOTT=B1;GEN=G1;CONT=C1;RIO=R1\r\n"}};
  EXPECT_GE(Brask_read_System_SN(vi, sn[0], sn[1], sn[2], sn[3], sn[4], sn[5], sn[6]), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:SNUM?\r\n:SYST:MOD?\r\n");
  EXPECT_STREQ(sn[0], "BR1234");
  EXPECT_STREQ(sn[1], "D1");
  EXPECT_STREQ(sn[6], "R1");

  // The second query fails: the instrument's number is in, the modules' are not.
  for (auto& t : sn) std::strcpy(t, "old");
  // Only one reply is queued, so the second query's read finds nothing and times out.
  fake.io().reads = {{"SNUM=BR9\r\n"}};
  EXPECT_EQ(Brask_read_System_SN(vi, sn[0], sn[1], sn[2], sn[3], sn[4], sn[5], sn[6]), vio::kErrorTimeout);
  EXPECT_STREQ(sn[0], "BR9");
  EXPECT_STREQ(sn[1], "old");
}

TEST_F(SystemCommands, CalibrationDataInBlocks) {
  // The buffer is prefilled with x, so the string checks show exactly where the reader ends its
  // text with a NUL.
  std::string data(kCalibrationDataSize, 'x');
  // One block ending with the marker: its text and one LF in place of the marker.
  fake.io().reads = {{"AB,12,34; STAT=END\r\n"}};
  EXPECT_GE(Brask_read_Sys_SCalibration_Data(vi, data.data()), 0);
  // The marker and everything after it are dropped, and one LF takes its place, giving AB,12,34
  // followed by a newline.
  EXPECT_STREQ(data.c_str(), "AB,12,34\n");
  EXPECT_EQ(fake.io().written(), ":CAL:SELF:BLOC?\r\n");
  // Each block is read with a count of 1000.
  EXPECT_EQ(fake.io().log.back(), "read 1000");

  // Blocks cut at their LF until the marker (any case) comes.
  fake.io().clear_record();
  fake.io().reads = {{"B1\r\n"}, {"B2\n"}, {"B3; stat=end\r\n"}};
  EXPECT_GE(Brask_read_Sys_SCalibration_Data(vi, data.data()), 0);
  // B1\r\n is cut at its LF, so its CR stays. B2\n gives B2. The lower-case marker ends B3 with an
  // LF. Together they make B1\rB2B3\n, with one :CAL:SELF:BLOC? query per block.
  EXPECT_STREQ(data.c_str(), "B1\rB2B3\n");
  EXPECT_EQ(fake.io().writes.size(), 3u);

  // Never a marker: 21 full blocks, then the last status.
  fake.io().clear_record();
  // Twenty-five full 1000-character blocks are queued, each read ending with kSuccessMaxCount.
  // Only 21 are asked for, giving 21 × 1000 = 21000 characters, and the call returns the last
  // read's status.
  for (int i = 0; i < 25; ++i) fake.io().reads.push_back({std::string(1000, 'a' + i % 26), vio::kSuccessMaxCount});
  EXPECT_EQ(Brask_read_Sys_SCalibration_Data(vi, data.data()), vio::kSuccessMaxCount);
  EXPECT_EQ(fake.io().writes.size(), 21u);
  EXPECT_EQ(std::strlen(data.c_str()), 21000u);

  fake.io().clear_record();
  fake.io().reads = {};
  // With no reply at all, the timeout is returned and the buffer is left as an empty string.
  EXPECT_EQ(Brask_read_Sys_SCalibration_Data(vi, data.data()), vio::kErrorTimeout);
  EXPECT_STREQ(data.c_str(), "");
}

TEST_F(SystemCommands, ComsecReadBack) {
  long type = 7, verify = 7;
  char code[80] = "old";
  // INT gives 1, the code word is copied as text, and VBIT ON gives 1. The second reply shows EXT
  // and a dash both giving 0.
  fake.io().reads = {{"TYPE=INT;CWOR=A;VBIT=ON\r\n"}};
  EXPECT_GE(Brask_read_Comsec_Mode4(vi, &type, code, &verify), 0);
  EXPECT_EQ(type, 1);
  EXPECT_STREQ(code, "A");
  EXPECT_EQ(verify, 1);
  fake.io().reads = {{"TYPE=EXT;CWOR=B;VBIT=--\r\n"}};
  EXPECT_GE(Brask_read_Comsec_Mode4(vi, &type, code, &verify), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(verify, 0);
  // An unknown type word stops before the other outputs.
  fake.io().reads = {{"TYPE=AUX;CWOR=A;VBIT=ON\r\n"}};
  EXPECT_EQ(Brask_read_Comsec_Mode4(vi, &type, code, &verify), kNotInThisMode);
  EXPECT_EQ(type, 0);
  // The code and verify outputs still hold the EXT reply's B and 0, since the refusal comes before
  // they are written.
  EXPECT_STREQ(code, "B");
  EXPECT_EQ(verify, 0);

  char s[4][80];
  fake.io().reads = {{"TYPE=KIV;STAT=READY;FAULT=NONE;AVA=YES\r\n"}};
  // The four status fields are copied as text in reply order.
  EXPECT_GE(Brask_read_Comsec_Status(vi, s[0], s[1], s[2], s[3]), 0);
  EXPECT_STREQ(s[1], "READY");
  EXPECT_STREQ(s[3], "YES");
}

TEST_F(SystemCommands, EntryPointsWithoutTrafficTouchNothing) {
  long l[4] = {5, 5, 5, 5};
  char c[8][80] = {"x"};
  short sh[9] = {5};
  double d[9] = {5};
  // These entry points send no query and no command. Each returns 0 and writes none of its
  // outputs.
  EXPECT_EQ(Brask_read_Comsec_Mode5_Key(vi, &l[0], &l[1], &l[2], &l[3]), 0);
  EXPECT_EQ(Brask_read_Comsec_Version(vi, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), 0);
  EXPECT_EQ(Brask_read_Comsec_Stagger_Report(vi, &sh[0], &sh[1], &sh[2], c[0], c[1], c[2], &sh[3], &sh[4], &sh[5],
                                             &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]),
            0);
  // Even an impossible 99:99:99 time returns 0 without being checked. The log check below confirms
  // that none of the five calls touched the session.
  EXPECT_EQ(Brask_Comsec_Mode5_Rtc_Time(vi, 99, 99, 99), 0);
  EXPECT_EQ(Brask_Comsec_Nack_Reset(vi), 0);
  EXPECT_EQ(l[0], 5);
  EXPECT_STREQ(c[0], "x");
  EXPECT_TRUE(fake.io().log.empty());
}

}  // namespace
}  // namespace brask
