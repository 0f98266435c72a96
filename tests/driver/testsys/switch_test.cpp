// The switch layer end to end: maps read from databases, connections found both ways
// round, groups across switches, simulated switches, cards and relay units behind it, and
// the failures that must not be reported as switched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/switch/cards.h"
#include "driver/testsys/switch/relays.h"
#include "driver/testsys/switch/switch.h"
#include "platform/io/session.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tests/driver/testsys/abort_from_thread.h"
#include "tests/driver/testsys/map_fixture.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/other_user.h"
#include "tools/sim/card_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/relay_unit_sim.h"
#include "tools/sim/vxi11_server.h"

namespace quorvin {
namespace {

using testing::MapRow;
using testsys::switch_row_state;

class SwitchLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    testsys::switch_reset_layer();
    testsys::cards_reset_to_load();
    testsys::relays_reset_to_load();
    test_exec_abort_flag = 0;
  }
  void TearDown() override {
    testsys::switch_reset_layer();
    testsys::cards_reset_to_load();
    testsys::relays_reset_to_load();
    test_exec_abort_flag = 0;
  }
  void load() { Switch_Load_MapFile(maps.work().c_str(), "work.mdb", maps.maps().c_str(), "MAPS"); }
  void not_installed(short from) {
    for (short sw = from; sw <= 5; ++sw) Switch_init(sw, "NOT INSTALLED", "", "", "", "", "");
  }

  // Opening a unit opens a link per board; nothing here may hang, and replies end their reads.
  varnel::io::testing::ScopedTimeoutLimit limit{varnel::sim::kHangBound};
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
  testing::RecordingOperator op;
  testing::MapFolder maps;
};

TEST_F(SwitchLayer, SimulatedSwitchWithGroups) {
  ASSERT_TRUE(maps.write_map("map_sim.mdb", {
                                                MapRow{"PIU", "3.07", "A1", "", "B1", "", "G1", ""},
                                                MapRow{"PIU", "3.08", "A2", "", "B2", "", "G1", ""},
                                                MapRow{"PIU", "", "A3", "", "B3", "", "", ""},
                                                MapRow{"PIU", "3.09", "A1", "", "B1", "", "", ""},
                                                MapRow{"PIU", "3.10", "A4", "", "B4", "", "", "C1"},
                                                MapRow{"PIU", "3.11", "A5", "", "B5", "", "", "C1"},
                                            }));
  EXPECT_EQ(Switch_init(1, "SIMULATED", "", "", "", "", ""), 0);
  not_installed(2);
  op.file_answer = maps.maps() + "map_sim.mdb";
  load();
  EXPECT_TRUE(op.messages.empty()) << op.messages.front();

  // Asked the other way round; the first matching row wins. No PIU driver is open: the
  // rows of a simulated switch never reach one.
  EXPECT_EQ(Switch_On(1, "B1", "A1"), 0);
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), 1);
  EXPECT_EQ(Switch_On(1, "A2", "B2"), 0);  // opens A1-B1 first
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), 0);
  EXPECT_EQ(switch_row_state(1, "A2", "B2"), 1);
  EXPECT_EQ(Switch_Off(1, "A2", "B2"), 0);  // a simulated switch's Off keeps the row's state
  EXPECT_EQ(switch_row_state(1, "A2", "B2"), 1);
  EXPECT_EQ(Switch_State(1, 1, "A4", "B4"), 0);  // the companion follows
  EXPECT_EQ(switch_row_state(1, "A5", "B5"), 1);
  // An Off still turns the close group, the connection's own row among its members.
  EXPECT_EQ(Switch_Off(1, "A4", "B4"), 0);
  EXPECT_EQ(switch_row_state(1, "A4", "B4"), 0);
  EXPECT_EQ(switch_row_state(1, "A5", "B5"), 0);
  EXPECT_EQ(Switch_State(1, 1, "A4", "B4"), 0);
  EXPECT_EQ(switch_row_state(1, "A5", "B5"), 1);
  EXPECT_EQ(Switch_State(1, 2, "A4", "B4"), 0);  // but only for 0 and 1
  EXPECT_EQ(switch_row_state(1, "A4", "B4"), 2);
  EXPECT_EQ(switch_row_state(1, "A5", "B5"), 1);

  EXPECT_EQ(Switch_On(1, "A3", "B3"), kSwitchNoRelay);
  EXPECT_EQ(Switch_On(1, "X", "Y"), kSwitchNoConnection);
  EXPECT_EQ(op.messages.back(), "Switch Driver Error: Connection not found in Map File.\n   Sw #: 1\nCon #1: X\nCon #2: Y\n");
  EXPECT_EQ(Switch_On(2, "A1", "B1"), kSwitchNoConnection);  // a switch without rows
  EXPECT_EQ(Switch_On(6, "A1", "B1"), kSwitchParameter1);

  test_exec_abort_flag = 1;
  EXPECT_EQ(Switch_On(1, "A1", "B1"), kSwitchAborted);
  EXPECT_EQ(Switch_Off(7, "A1", "B1"), kSwitchAborted);
  EXPECT_EQ(Switch_reset(1), 0);
  test_exec_abort_flag = 0;

  char message[256] = {};
  EXPECT_EQ(Switch_errorMessage(1, -1010, message), 0);
  EXPECT_STREQ(message, "Parameter 6 Out Of-Range.");
  EXPECT_EQ(Switch_errorMessage(1, kSwitchNoConnection, message), 0);
  EXPECT_STREQ(message, "Unknown Error Code.");
  EXPECT_EQ(Switch_errorMessage(2, kSwitchNoConnection, message), kSwitchNotInstalled);
  EXPECT_EQ(Switch_errorMessage(0, kSwitchNoConnection, message), kSwitchInvalidDevice);
  char driver[256] = {}, instrument[256] = {};
  EXPECT_EQ(Switch_revisionQuery(1, driver, instrument), 0);
  EXPECT_STREQ(driver, "41-2908-01, Rev. 1.8:SIMULATED");
  EXPECT_STREQ(instrument, "NA:SIMULATED");
  EXPECT_EQ(SwTypeFromString("piu"), -1);
  EXPECT_EQ(SwTypeFromString("7821"), 6);
}

TEST_F(SwitchLayer, CardAddressFromTheMapAndCardSwitching) {
  ASSERT_TRUE(maps.write_map("map_7294.mdb", {
                                                 MapRow{"7294", "508.01", "P1", "", "Q1", "", "", ""},
                                                 MapRow{"7294-x", "508.02", "P2", "", "Q2", "", "", ""},
                                                 MapRow{"7294 2", "508.03", "P3", "", "Q3", "", "", ""},
                                                 MapRow{"7294 3", "508.04", "P4", "", "Q4", "", "", ""},
                                             }));
  ASSERT_TRUE(maps.write_map("map_7517.mdb", {MapRow{"7517 2", "500.01", "T1", "", "U1", "", "", ""}}));
  ASSERT_TRUE(maps.write_map("map_eru.mdb", {MapRow{"ERU", "100.01", "E1", "", "F1", "", "", ""}}));
  Switch_init(1, "7294", "", "", "ASRL", "", "");
  Switch_init(2, "7517", "", "", "ASRL", "", "");
  not_installed(3);
  load();
  ASSERT_TRUE(op.messages.empty()) << op.messages.front();
  // The first good sixth character gave each card its port.
  varnel::sim::CardSystemSim sim(varnel::sim::CardSystemSim::Protocol::kBinary);
  varnel::sim::PtyPort port(sim.device(), 2);
  ASSERT_TRUE(port.ok());
  ASSERT_EQ(Switch_init(1, "7294", "", "", "ASRL", "", ""), 0);
  ASSERT_EQ(Switch_init(2, "7517", "", "", "ASRL", "", ""), 0);

  EXPECT_EQ(Switch_On(1, "Q1", "P1"), 0);
  // The card took the frame in once it is in the transcript.
  ASSERT_TRUE(sim.device().transcript().wait_received_bytes(3, varnel::sim::kHangBound));
  EXPECT_EQ(sim.image(0, 0), 0x01);
  EXPECT_EQ(switch_row_state(1, "P1", "Q1"), 1);
  // The 7517 takes no Switch_On; Switch_State drives it.
  EXPECT_EQ(Switch_On(2, "T1", "U1"), kSwitchInvalidDevice);
  EXPECT_EQ(Switch_State(2, 3, "T1", "U1"), 0);
  EXPECT_EQ(switch_row_state(2, "T1", "U1"), 3);
  EXPECT_EQ(Switch_Off(2, "T1", "U1"), 0);
  short states[65] = {};
  EXPECT_EQ(Switch_Status(2, 0, states), 0);
  EXPECT_EQ(states[2], 0);  // no longer driven
  EXPECT_EQ(Switch_Status(1, 8, states), varnel::io::make_status(0xBFFC0001));
  // The port is released after every call: a second open of COM 2 succeeds.
  EXPECT_EQ(Switch_Off(1, "P1", "Q1"), 0);
  EXPECT_EQ(Switch_close(1), 0);
  // The ERU switch was NOT INSTALLED: its map was not loaded.
  EXPECT_EQ(Switch_On(3, "E1", "F1"), kSwitchNoConnection);
}

TEST_F(SwitchLayer, TruncatedOrMissingColumnsEndTheLoad) {
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {
                                                MapRow{"PIU", "3.07", "A1", "", "B1", "", "", ""},
                                                MapRow{"PIU", "3.08", "POINT-NAME-16-CH", "", "B2", "", "", ""},
                                            }));
  ASSERT_TRUE(maps.write_map("map_eru.mdb", {MapRow{"ERU", "100.01", "A1", nullptr, "B1", "", "", ""}}));
  Switch_init(1, "SIMULATED", "", "", "", "", "");
  Switch_init(2, "PIU", "", "", "GPIB0", "1", "0");
  Switch_init(3, "ERU", "", "", "GPIB0", "2", "0");
  not_installed(4);
  load();  // the simulated switch cancels its file dialog
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0],
            "MAP File Loading ERROR: Check Integrity Of MAP Data File: map_piu.mdb\nTruncated Data From "
            "'Connections' Table Field!");
  EXPECT_EQ(Switch_On(2, "A1", "B1"), kSwitchNoConnection);

  // A null column likewise.
  ASSERT_TRUE(maps.write_map("map_piu.mdb.tmp", {}));
  std::remove((maps.maps() + "map_piu.mdb").c_str());
  op.messages.clear();
  load();
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_NE(op.messages[0].find("map_eru.mdb"), std::string::npos) << op.messages[0];
  // The relay units were not available: no session, so reset and close say so.
  EXPECT_EQ(Switch_reset(2), kSwitchNotInitialized);
  EXPECT_EQ(Switch_close(3), kSwitchNotInitialized);
}

TEST_F(SwitchLayer, AMapThatIsTheWorkFileIsLoadedAndKept) {
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {MapRow{"PIU", "3.07", "A1", "", "B1", "", "", ""}}));
  const std::string map = maps.maps() + "map_piu.mdb";
  struct stat before {};
  ASSERT_EQ(::stat(map.c_str(), &before), 0);
  ASSERT_EQ(::symlink(map.c_str(), (maps.work() + "/link.mdb").c_str()), 0);
  std::ofstream(maps.dir + "/same.cfg") << "SAME=" << map << "\nLINK=" << maps.work() << "/link.mdb\n";
  varnel::sql::set_data_source_file(maps.dir + "/same.cfg");
  Switch_init(1, "SIMULATED", "", "", "", "", "");
  Switch_init(2, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(3);
  struct Case {
    std::string folder, file, source;
  };
  // The same path, and a link to the map as the work file.
  for (const Case& c : {Case{maps.dir + "/maps", "map_piu.mdb", "SAME"}, Case{maps.work(), "link.mdb", "LINK"}}) {
    SCOPED_TRACE(c.source);
    Switch_Load_MapFile(c.folder.c_str(), c.file.c_str(), maps.maps().c_str(), c.source.c_str());
    EXPECT_TRUE(op.messages.empty()) << op.messages.front();
    struct stat after {};
    ASSERT_EQ(::stat(map.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(switch_row_state(2, "A1", "B1"), 0);
  }
}

// The work file is written again where a new file cannot take its place: another user's
// writable work file in a root-owned folder, or root's 0666 work file in a sticky folder,
// is copied over in place and its rows load. A work file that is not a regular file is
// refused at once, with the reason in the popup, and left as it was.
TEST_F(SwitchLayer, TheWorkFileIsWrittenInPlaceWhereOnlyItIsWritableAndNeverReplacesAFifo) {
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {MapRow{"PIU", "3.07", "A1", "", "B1", "", "", ""}}));
  Switch_init(1, "SIMULATED", "", "", "", "", "");
  Switch_init(2, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(3);
  const std::string work = maps.work() + "/work.mdb";
  ASSERT_TRUE(varnel::testing::make_fifo(work));
  bool loaded = false;
  ASSERT_TRUE(varnel::testing::returns_without_waiting(work, [&] { load(), loaded = true; }));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(op.messages, std::vector<std::string>{"MAP File Loading ERROR: Cannot copy " + maps.maps() + "map_piu.mdb to " +
                                                  maps.work() + "/work.mdb: it is not a regular file."});
  struct stat st {};
  ASSERT_EQ(::lstat(work.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::unlink(work.c_str()), 0);

  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  ASSERT_EQ(::chmod(maps.dir.c_str(), 0755), 0);
  for (const mode_t folder_mode : {mode_t{0755}, mode_t{01777}}) {
    SCOPED_TRACE(folder_mode);
    ASSERT_EQ(::chmod(maps.work().c_str(), folder_mode), 0);
    std::ofstream(work) << "old";
    ASSERT_EQ(::chmod(work.c_str(), 0666), 0);
    op.messages.clear();
    const auto result = varnel::testing::as_other_user([&] {
      load();
      return std::to_string(op.messages.size()) + " " + std::to_string(switch_row_state(2, "A1", "B1"));
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "0 0");
    ASSERT_EQ(::stat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
  }
}

TEST_F(SwitchLayer, AFailedLoadLeavesNoSwitchARowRange) {
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {MapRow{"PIU", "3.07", "A1", "", "B1", "", "", ""}}));
  ASSERT_TRUE(maps.write_map("map_eru.mdb", {MapRow{"ERU", "100.01", "A1", nullptr, "B1", "", "", ""}}));
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  Switch_init(2, "ERU", "", "", "GPIB0", "2", "0");
  not_installed(3);
  load();
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), -1);  // the PIU map loaded before the ERU map failed
  EXPECT_EQ(Switch_On(1, "A1", "B1"), kSwitchNoConnection);
}

TEST_F(SwitchLayer, AHostileConnectionTableIsRefusedQuickly) {
  const std::string columns = "(CardType, Relay, PointA, Col4, PointB, Col6, OpenGroup, CloseGroup)";
  struct Case {
    const char* name;
    std::string schema;
    const char* message;  // part of the popup
  };
  const Case cases[] = {
      {"a view that never returns",
       "create view Connection as with recursive r(n) as (select 1 union all select n + 1 from r) "
       "select 'PIU', '3.07', 'A1', '', 'B1', '', '', '' from r where n < 0",
       "'Connection' Is Not A Stored Table"},
      {"a view of huge values",
       "create view Connection as select 'PIU', '3.07', 'A1', zeroblob(900000000), 'B1', '', '', ''",
       "'Connection' Is Not A Stored Table"},
      {"a stored huge value",
       "create table Connection" + columns + "; insert into Connection values('PIU', '3.07', 'A1', "
       "zeroblob(5000000), 'B1', '', '', '')",
       "too big"},
      {"a computed column",
       "create table Connection(CardType, Relay, PointA, Col4 generated always as (zeroblob(900000000)), PointB, "
       "Col6, OpenGroup, CloseGroup); insert into Connection(CardType, Relay, PointA, PointB) values('PIU', "
       "'3.07', 'A1', 'B1')",
       "'Connection' Is Not A Stored Table"},
  };
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((maps.maps() + "map_piu.mdb").c_str());
    ASSERT_TRUE(maps.write_map_sql("map_piu.mdb", c.schema));
    op.messages.clear();
    auto loading = std::async(std::launch::async, [this] { load(); });
    if (loading.wait_for(varnel::testing::kHangBound) != std::future_status::ready) {
      test_exec_abort_flag = 1;  // stop it, or the test never ends
      loading.wait();
      test_exec_abort_flag = 0;
      ADD_FAILURE() << "the load did not end";
    }
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].find(c.message), std::string::npos) << op.messages[0];
    EXPECT_EQ(switch_row_state(1, "A1", "B1"), -1);
  }
}

// A proper Connection table beside 100,000 unused views: SQLite reads the whole schema
// before the first statement, which took a minute and gigabytes and let no abort in. The
// load is refused at once (or, at the latest, by the abort raised from another thread).
TEST_F(SwitchLayer, AMapWithAHugeSchemaIsRefusedQuickly) {
  ASSERT_TRUE(varnel::testing::write_with_views(
      maps.maps() + "map_piu.mdb",
      "create table Connection(CardType, Relay, PointA, Col4, PointB, Col6, OpenGroup, CloseGroup); insert into "
      "Connection values('PIU', '3.07', 'A1', '', 'B1', '', '', '')",
      "Connection", 100000));
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(2);
  testing::ends_on_abort([this] { load(); }, std::chrono::seconds(2));
  ASSERT_EQ(op.messages.size(), 1u);
  const bool refused = op.messages[0].find("more schema entries than a database") != std::string::npos;
  const bool aborted = op.messages[0].find("Loading Of MAP Data File map_piu.mdb Aborted.") != std::string::npos;
  EXPECT_TRUE(refused || aborted) << op.messages[0];
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), -1);
}

// A map file larger than any map (a sparse file that claims 256 MB on a few kilobytes of
// disk) is refused before anything is copied: the work folder gets no byte of it.
TEST_F(SwitchLayer, AMapFileLargerThanAnyMapIsNotCopied) {
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {MapRow{"PIU", "3.07", "A1", "", "B1", "", "", ""}}));
  const std::string map = maps.maps() + "map_piu.mdb";
  ASSERT_EQ(::truncate(map.c_str(), off_t{256} << 20), 0);
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(2);
  testing::ends_on_abort([this] { load(); }, std::chrono::seconds(5));
  EXPECT_EQ(op.messages, std::vector<std::string>{"MAP File Loading ERROR: Cannot copy " + map + " to " + maps.work() +
                                                  "/work.mdb: it is larger than 64 MB."});
  EXPECT_TRUE(std::filesystem::is_empty(maps.work()));
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), -1);
}

// A map that claims no size (a /proc file reads on for ever) passes the size check and is
// stopped by the copy at the bound, which says so; an abort that stops the copy says that
// the load was aborted (both read "No such file or directory", the clean-up's error).
TEST_F(SwitchLayer, AStoppedMapCopySaysWhyItStopped) {
  const std::string map = maps.maps() + "map_piu.mdb";
  ASSERT_EQ(::symlink("/proc/self/pagemap", map.c_str()), 0);
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  not_installed(2);
  load();
  EXPECT_EQ(op.messages, std::vector<std::string>{"MAP File Loading ERROR: Cannot copy " + map + " to " + maps.work() +
                                                  "/work.mdb: it is larger than 64 MB."});
  EXPECT_TRUE(std::filesystem::is_empty(maps.work()));
  // The abort is raised from another thread while the copy runs: on the program's one thread
  // nothing else could raise it then. Tried again should it miss the copy: the load ended
  // before it, or the abort came before the load began (which then loads on, as every load
  // begun with the flag set does) and the copy ran to the bound.
  const std::vector<std::string> bound = op.messages;
  for (int attempt = 0; attempt < 20; ++attempt) {
    op.messages.clear();
    const double after_abort = testing::ends_on_abort([this] { load(); }, std::chrono::milliseconds(2));
    test_exec_abort_flag = 0;
    if (after_abort < 0 || op.messages == bound) continue;
    EXPECT_EQ(op.messages,
              std::vector<std::string>{"MAP File Loading ERROR: Loading Of MAP Data File map_piu.mdb Aborted."});
    EXPECT_TRUE(std::filesystem::is_empty(maps.work()));
    EXPECT_EQ(switch_row_state(1, "A1", "B1"), -1);
    return;
  }
  GTEST_SKIP() << "the copy always ended before the abort could be raised";
}

TEST_F(SwitchLayer, FailedSwitchingIsNotRecorded) {
  varnel::sim::RelayUnitSim sim({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  varnel::sim::Vxi11Server::Options o;
  o.device_name = "ctl";
  o.more_devices = sim.board_devices();
  varnel::sim::Vxi11Server server(sim.unit(), o);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(maps.write_map("map_piu.mdb", {
                                                MapRow{"PIU", "3.07", "A1", "", "B1", "", "G", ""},
                                                MapRow{"PIU", "3.08", "A2", "", "B2", "", "G", ""},
                                                MapRow{"PIU", "13.01", "A3", "", "B3", "", "", ""},
                                            }));
  ASSERT_EQ(Switch_init(1, "PIU", "", "", "TCPIP", "127.0.0.1", "ctl"), 0);
  not_installed(2);
  load();
  sim.take_log();
  EXPECT_EQ(Switch_On(1, "A1", "B1"), 0);
  EXPECT_EQ(sim.take_log(), (std::vector<std::string>{"ctl 00 60", "3 00 40"}));
  EXPECT_EQ(Switch_On(1, "A3", "B3"), varnel::io::make_status(0xBFFC0001));
  EXPECT_EQ(switch_row_state(1, "A3", "B3"), 0);

  // The unit goes away: opening A1-B1 fails, so A2-B2 must not close (break before make),
  // and A1-B1 is still recorded closed.
  server.drop_connections();
  EXPECT_LT(Switch_On(1, "A2", "B2"), 0);
  EXPECT_EQ(switch_row_state(1, "A1", "B1"), 1);
  EXPECT_EQ(switch_row_state(1, "A2", "B2"), 0);
  EXPECT_TRUE(sim.take_log().empty());
}

TEST(SwitchInitCleanUp, ClosesWhatAFailedOpenLeftOpen) {
  varnel::io::Session rm = 0, other_rm = 0;
  ASSERT_GE(varnel::io::open_default_rm(&rm), 0);
  ASSERT_GE(varnel::io::open_default_rm(&other_rm), 0);
  varnel::io::Session session = other_rm;  // any open session stands in for the device's
  EXPECT_EQ(Switch_initCleanUp(rm, &session, -1234), -1234);
  EXPECT_EQ(session, 0u);
  EXPECT_LT(varnel::io::close(rm), 0);  // both were closed already
  EXPECT_LT(varnel::io::close(other_rm), 0);
  EXPECT_EQ(Switch_initCleanUp(0, nullptr, 7), 7);
}

}  // namespace
}  // namespace quorvin
