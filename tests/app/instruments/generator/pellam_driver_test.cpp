// The generator's low-level driver and command set, against the simulated generator.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/core/config_file.h"
#include "app/core/folders.h"
#include "tests/app/instruments/generator/pellam_bench.h"

namespace varnel {
namespace {

using Driver = PellamBench;

// The session counts as parameter 1, so pellam_param_error(n) names the refused argument by its
// position: the level is 2, and in Rout_Add_Point the speed is 7 (session, name, latitude,
// longitude, altitude, then a value before it) and the length is 9.
TEST_F(Driver, ArgumentChecksComeBeforeAnyIo) {
  open_command();
  const io::Session vi = command_session();
  struct Case {
    const char* what;
    long status;
    long expected;
  };
  // Every call runs while the array is being built, in order, before any check; the loop below
  // only compares the statuses that were kept.
  const Case cases[] = {
      {"level -156", Pellam_Set_RFLevel(vi, -156), pellam_param_error(2)},
      {"level -67", Pellam_Set_RFLevel(vi, -67), pellam_param_error(2)},
      {"month 13", Pellam_Setup_Date(vi, 13, 3, 2021), pellam_param_error(2)},
      {"day 0", Pellam_Setup_Date(vi, 2, 0, 2021), pellam_param_error(3)},
      {"year 2201", Pellam_Setup_Date(vi, 2, 3, 2201), pellam_param_error(4)},
      {"hour 24", Pellam_Setup_Time(vi, 24, 0, 0), pellam_param_error(2)},
      {"port word", Pellam_Set_RFPort(vi, "direct"), pellam_param_error(2)},
      {"units prefix too short", Pellam_Setup_Units(vi, "AERO/S"), pellam_param_error(2)},
      {"cable loss 12.1", Pellam_Set_DCab(vi, 12.1), pellam_param_error(2)},
      {"latitude not a number", Pellam_Sim_Lat(vi, std::nan("")), pellam_param_error(2)},
      {"empty almanac", Pellam_File_Alm_Load(vi, ""), pellam_param_error(2)},
      {"speed 0.0", Pellam_Rout_Add_Point(vi, "Start", 40.0, -100.0, 1000.0, 0.0, 0.0, 0.0, 9000.0),
       pellam_param_error(7)},
      {"latitude 90.1", Pellam_Rout_Add_Point(vi, "Start", 90.1, -100.0, 1000.0, 0.0, 1.0, 0.0, 9000.0),
       pellam_param_error(3)},
      {"length 328084", Pellam_Rout_Add_Point(vi, "Start", 0, 0, 0, 0, 1.0, 0, 328084.0), pellam_param_error(9)},
      {"waypoint accel", Pellam_Rout_Add_Wayp(vi, "W", 0.0, 1.0, 400.0, 0.0), pellam_param_error(5)},
      // Caller text that would end or split the command line is refused with its code.
      {"clock with ;", Pellam_Setup_Clock(vi, "USER;GPS:SIM:TRUN"), pellam_param_error(2)},
      {"clock with LF", Pellam_Setup_Clock(vi, "USER\nX"), pellam_param_error(2)},
      {"eref word with CR", Pellam_Set_ERef(vi, "ON\r"), pellam_param_error(2)},
      {"route name with quote", Pellam_Rout_Sav(vi, "a\"b"), pellam_param_error(2)},
      {"point name with ;", Pellam_Rout_Add_Point(vi, "a;b", 0, 0, 0, 0, 1.0, 0, 0), pellam_param_error(2)},
      {"text beyond the buffer", Pellam_Set_Gnss(vi, std::string(600, 'G').c_str()), pellam_param_error(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status, c.expected);
  }
  // seen_ is still 0, so this is every command the simulator has received since SetUp, the open
  // included; an empty list means no refused call wrote a byte.
  EXPECT_TRUE(sent().empty());
}

// The values are the edges of the ranges the previous test refuses: -155 and -68 pass where -156
// and -67 do not.
TEST_F(Driver, CommandsOnTheWire) {
  open_command();
  const io::Session vi = command_session();
  EXPECT_GE(Pellam_Set_RFLevel(vi, -155), 0);
  EXPECT_GE(Pellam_Set_RFLevel(vi, -68), 0);
  // Month comes before day, so (2, 3, 2021) is sent as "02/03/2021".
  EXPECT_GE(Pellam_Setup_Date(vi, 2, 3, 2021), 0);
  EXPECT_GE(Pellam_Setup_Time(vi, 7, 5, 0), 0);
  EXPECT_GE(Pellam_Set_ERef(vi, "ONE"), 0);
  EXPECT_GE(Pellam_Setup_Units(vi, "AERO/SI-X"), 0);
  EXPECT_GE(Pellam_Set_DCab(vi, 2.5), 0);
  // Sim_Alt is given metres (1000 ft written as metres) and sends them unchanged with three
  // decimals, while the route calls below take feet and mph and convert them.
  EXPECT_GE(Pellam_Sim_Alt(vi, 1000.0 / 3.2808398950131235), 0);
  EXPECT_GE(Pellam_Sim_Lat(vi, -33.5), 0);
  EXPECT_GE(Pellam_Sim_Long_DegMin(vi, 100, 7.25, "W"), 0);
  EXPECT_GE(Pellam_Rout_Add_Point(vi, "Delay", 40.0, -100.0, 1000.0, 0.0, 115.0, 0.0, 9000.0), 0);
  // The waypoint speed goes out with three decimals where the point's has five; the 3.28084 ft
  // acceleration becomes 1.000.
  EXPECT_GE(Pellam_Rout_Add_Wayp(vi, "W", 0.0, 115.0, 3.28084, 0.0), 0);
  EXPECT_GE(Pellam_Rout_Sav(vi, "Performance_Test"), 0);
  EXPECT_GE(Pellam_Rout_Del(vi, 1), 0);
  EXPECT_GE(Pellam_File_Alm_Load(vi, "week1.alm"), 0);
  EXPECT_GE(Pellam_Sim_TRun(vi), 0);
  const std::vector<std::string> expected = {
      "GPS:SET:RFLV -155",
      "GPS:SET:RFLV -68",
      "GPS:SETUP:DATE \"02/03/2021\"",
      "GPS:SETUP:TIME \"07:05:00\"",
      "GPS:SET:EREF ONE",
      "GPS:SETUP:UNITS AERO/SI-X",
      "GPS:SET:DCAB 2.5",
      "GPS:SIM:ALT 304.800",
      "GPS:SIM:LAT -33.5000000000",
      "GPS:SIM:LONG 100,7.2500,W",
      // 1000 ft = 304.800 m; 115 mph = 185.07462 km/h; 9000 ft = 2743.19991 m.
      "GPS:ROUT:ADD:POINT \"Delay\",40.0000000000,-100.0000000000,304.800,0.000,185.07462,0.000,2743.200",
      "GPS:ROUT:ADD:WAYP \"W\",0.000,185.075,1.000,0.000",
      "GPS:ROUT:SAV \"Performance_Test\"",
      "GPS:ROUT:DEL 1",
      "GPS:FILE:ALM:LOAD week1.alm",
      "GPS:SIM:TRUN",
  };
  // Waits until all 16 commands have arrived, within sim::kHangBound, so a slow simulator does not
  // cut the list short.
  EXPECT_EQ(sent(expected.size()), expected);
}

TEST_F(Driver, QueriesParseTheirReplies) {
  open_command();
  const io::Session vi = command_session();
  sim_.set_setting("GPS:SET:CCAB", "3.5");
  sim_.set_setting("GPS:SET:EREF", "ON");
  double loss = -1;
  EXPECT_GE(Pellam_read_Set_CCab(vi, &loss), 0);
  EXPECT_DOUBLE_EQ(loss, 3.5);
  // The x's show that the reply's terminator is written, not left to a zeroed buffer.
  char word[8] = "xxxxxxx";
  EXPECT_GE(Pellam_read_Set_ERef(vi, word, sizeof word), 0);
  EXPECT_STREQ(word, "ON");
  char state[50] = "";
  EXPECT_GE(Pellam_read_Sim_TRun(vi, state, sizeof state), 0);
  EXPECT_STREQ(state, "Stopped");
  // Four bytes hold three characters plus the terminator, and the read still reports success.
  char tiny[4] = "";
  EXPECT_GE(Pellam_read_Sim_TRun(vi, tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "Sto");  // cut to the caller's size

  // Elapsed time: 01:02:03 in quotes is 3723 s.
  sim_.set_running(true);
  // 3723.4 s of simulated time is sent as 01:02:03, and the fraction is dropped.
  sim_seconds_ = 3723.4;
  long seconds = -1;
  EXPECT_GE(Pellam_read_Sim_ETim(vi, &seconds), 0);
  EXPECT_EQ(seconds, 3723);
  // Latitude "40 DEG 30.000000 MIN": 40.5 degrees.
  sim_.set_running(false);
  // The stored 40.5 comes back in degrees and minutes, 40 + 30/60, and the read turns it into
  // degrees again.
  sim_.set_setting("GPS:SIM:LAT", "40.5");
  double lat = 0;
  EXPECT_GE(Pellam_read_Sim_Lat(vi, &lat), 0);
  EXPECT_NEAR(lat, 40.5, 1e-6);

  // A query without an answer leaves its output as it was.
  short level = 7;
  {
    // Caps the wait to kSilenceMs for this failing read only; the scope ends before the next
    // check.
    io::testing::ScopedTimeoutLimit quick{kSilenceMs};
    EXPECT_LT(Pellam_read_Diag_Ampl(vi, &level), 0);
  }
  EXPECT_EQ(level, 7);
}

// Both reads share one buffer, so the second shows whether the shorter reply is ended at its own
// length; each result keeps the reply's trailing newline.
TEST_F(Driver, IdentityRepliesEndAtTheBytesRead) {
  open_command();
  const io::Session vi = command_session();
  sim_.set_identity("Pellam Inc,PG-7700,GS0042,2.4.1-long-firmware-text");
  char id[200] = "";
  EXPECT_GE(Pellam_read_IDN(vi, id, sizeof id), 0);
  EXPECT_STREQ(id, "Pellam Inc,PG-7700,GS0042,2.4.1-long-firmware-text\n");
  sim_.set_identity("Pellam Inc,PG");
  EXPECT_GE(Pellam_read_IDN(vi, id, sizeof id), 0);
  EXPECT_STREQ(id, "Pellam Inc,PG\n");  // nothing of the longer reply before it
}

TEST_F(Driver, OpenChecksAndStatusTexts) {
  io::Session vi = 77;
  // Only 0 and 1 are accepted for the two flag arguments; the refusal sets vi to 0 from 77 and, as
  // the next checks show, sends nothing to the device.
  EXPECT_EQ(Pellam_init(links_.command->resource().c_str(), 2, 0, &vi), pellam_param_error(2));
  EXPECT_EQ(vi, 0u);
  EXPECT_EQ(Pellam_init(links_.command->resource().c_str(), 0, 2, &vi), pellam_param_error(3));
  EXPECT_EQ(sim_.command_device().transcript().received().size(), 0u);

  // A flag of 1 makes the open check the identity reply; a different maker fails with
  // kPellamIdentityFailed and leaves vi at 0.
  ASSERT_GE(Pellam_init(links_.command->resource().c_str(), 1, 0, &vi), 0);  // identity matches
  EXPECT_NE(vi, 0u);
  EXPECT_GE(Pellam_close(vi), 0);
  sim_.set_identity("Other Maker,PG-7700,1,1");
  EXPECT_EQ(Pellam_init(links_.command->resource().c_str(), 1, 0, &vi), kPellamIdentityFailed);
  EXPECT_EQ(vi, 0u);

  char text[256] = "";
  // A code with no text gets the warning status and a text holding its value in hex.
  EXPECT_EQ(Pellam_errorMessage(0, io::make_status(0xBFFC0009), text), io::kWarnUnknownStatus);
  EXPECT_STREQ(text, "Unknown Error 0xBFFC0009");
  EXPECT_EQ(Pellam_errorMessage(0, io::make_status(0xBFFC0803), text), 0);
  EXPECT_STREQ(text, "ERROR: Interpreting the instrument's response");
  EXPECT_EQ(Pellam_errorMessage(0, io::make_status(0xBFFC0002), text), 0);  // a text both drivers share
  EXPECT_STREQ(text, "ERROR: Parameter 2 out of range");
}

TEST_F(Driver, SelfTestAndRevision) {
  open_command();
  const io::Session vi = command_session();
  short result = 9;
  char message[256] = "";
  char software[20] = "", firmware[20] = "";
  // Covers both calls, since each one waits out a reply that never comes.
  io::testing::ScopedTimeoutLimit quick{kSilenceMs};
  // "*TST?" goes without a line end; the simulator waits for one, so the read times out.
  EXPECT_EQ(Pellam_selfTest(vi, &result, message), io::kErrorTimeout);
  EXPECT_LT(Pellam_revisionQuery(vi, software, firmware), 0);
}

// Each test runs with a new temporary folder as the working directory, so the transcript it writes
// can be found and then removed.
class DriverTranscript : public PellamBench {
 protected:
  void SetUp() override {
    PellamBench::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("pellam_transcript_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // The base TearDown closes any open slot while the temporary folder is still current, before
    // the folder is left and deleted.
    PellamBench::TearDown();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::string transcript() const {
    // Binary mode keeps the CR LF line ends; a missing file yields an empty string.
    std::ifstream in(folder_ / "tmp_debug.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path folder_, previous_;
};

TEST_F(DriverTranscript, KeptOnlyWithDiagnostics) {
  open_command();
  EXPECT_GE(PellamGen_Set_RFLevel(1, -100), 0);
  EXPECT_GE(PellamGen_close(1), 0);
  // With diagnostics off, no transcript file is created at all.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tmp_debug.txt"));

  comm_debug_enabled = 1;
  open_command();
  char state[50] = "", id[150] = "";
  EXPECT_GE(PellamGen_Set_RFLevel(1, -100), 0);
  EXPECT_GE(PellamGen_read_Sim_TRun(1, state, sizeof state), 0);
  EXPECT_GE(PellamGen_read_IDN(1, id, sizeof id), 0);
  EXPECT_GE(PellamGen_close(1), 0);
  // Commands are kept with the CR LF they were sent with, and replies are kept as received, ending
  // in LF.
  EXPECT_EQ(transcript(), "GPS:SET:RFLV -100\r\nGPS:SIM:TRUN?\r\nStopped\n*IDN?\r\nPellam Inc,PG-7700,GS0042,2.4.1\n");
  // A new open truncates it.
  open_command();
  EXPECT_GE(PellamGen_Sim_TRun(1), 0);
  EXPECT_GE(PellamGen_close(1), 0);
  EXPECT_EQ(transcript(), "GPS:SIM:TRUN\r\n");
}

// With a program folder that cannot be written the transcript goes beside the settings'
// copy, in the user's private folder, not in the working folder.
TEST_F(DriverTranscript, GoesToThePrivateFolderWhenTheProgramFolderIsReadOnly) {
  // Stops here if the program folder cannot be made read-only.
  ASSERT_TRUE(keep_config_read_only());
  const std::string folder(folder_part(config_file_path()));
  comm_debug_enabled = 1;
  open_command();
  EXPECT_GE(PellamGen_Set_RFLevel(1, -100), 0);
  EXPECT_GE(PellamGen_close(1), 0);
  const std::string kept = folder + "tmp_debug.txt";
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "GPS:SET:RFLV -100\r\n");
  struct stat st {};
  // lstat checks the folder itself rather than what a link might point to: it must be private
  // (0700) and owned by the effective user.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tmp_debug.txt"));
  // Removes the file and restores the writable setting so that later tests start as before.
  std::filesystem::remove(kept);
  end_config_read_only();
}

// The setting, almanac and route-list queries read their replies directly: the transcript
// holds their commands, not what the generator answered.
TEST_F(DriverTranscript, DirectReadsKeepOnlyTheirCommand) {
  comm_debug_enabled = 1;
  open_command();
  using Read = PellamStatus (*)(short, char*, std::size_t);
  struct Case {
    Read read;
    const char* command;
    const char* answer;
  } cases[] = {
      {PellamGen_read_Set_ERef, "GPS:SET:EREF?", "OFF"},
      {PellamGen_read_Set_RSrc, "GPS:SET:RSRC?", "INT"},
      {PellamGen_read_Set_TSrc, "GPS:SET:TSRC?", "AUTO"},
      {PellamGen_read_File_Alm_Filename, "GPS:FILE:ALM:FILENAME?", "current.alm"},
      {PellamGen_read_Rout_List, "GPS:ROUT:LIST?", "NONE"},
  };
  std::string expected;
  for (const Case& c : cases) {
    char text[100] = "";
    // Each reply still reaches the caller's buffer even though the transcript keeps only the
    // command.
    EXPECT_GE(c.read(1, text, sizeof text), 0) << c.command;
    EXPECT_STREQ(text, c.answer);
    expected += std::string(c.command) + "\r\n";
  }
  EXPECT_GE(PellamGen_close(1), 0);
  EXPECT_EQ(transcript(), expected);
}

}  // namespace
}  // namespace varnel
