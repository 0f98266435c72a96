// The raw monitors: the Calder's data dump on the simulated Calder, the Brask monitor on
// stand-ins of the driver library's exports, and the Brask port ring.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/instruments/static/raw_monitors.h"
#include "tests/app/instruments/static/static_bench.h"

namespace varnel {
namespace {

const auto kCalderPage = ui::script::panel(kInstrumentUir, CALDER);

class RawMonitors : public StaticBench {
 protected:
  void SetUp() override {
    StaticBench::SetUp();
    abort_flag = 0;
    for (int c : {CALDER_DATA_DUMP, CALDER_UAT_DUMP}) ui::set_attribute(panels.CALDER, c, ui::CtrlAttr::Visible, 1);
  }
  ui::script::RunResult dump(ui::script::Operator& op, int control = CALDER_DATA_DUMP) {
    return op.run([control] { acquisition_calder(panels.CALDER, control, ui::kEventCommit, nullptr, 0, 0); });
  }
  std::string path(const std::string& name) const { return (dir_ / "static_log" / name).string(); }
};

TEST_F(RawMonitors, AnIdleDumpRunsUntilStoppedAndStoresNothing) {
  ui::script::Operator op;
  std::string running_label;
  op.call([] {})
      .call([&] { running_label = label(panels.CALDER, CALDER_DATA_DUMP); })
      .press(kCalderPage, CALDER_DATA_DUMP);
  const auto r = dump(op);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(running_label, "ADS-B Data Dump Stop");
  EXPECT_EQ(label(panels.CALDER, CALDER_DATA_DUMP), "ADS-B Data Dump Start");
  EXPECT_TRUE(stored(".ads").empty());
  EXPECT_EQ(diagnostic(), "");
  EXPECT_EQ(last_command(), "SYST:SER:FCON XON");
}

TEST_F(RawMonitors, ALineThenSilenceEndsTheDumpAndOffersTheFile) {
  ui::script::Operator op;
  sim_.stream_after_options("*8D4840D6202CC371C32CE0576098;\r\n");
  op.choose_file(path("first.ads"), ui::kFileSelectNew);
  const auto r = dump(op, CALDER_UAT_DUMP);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(label(panels.CALDER, CALDER_UAT_DUMP), "UAT Data Dump Start");
  EXPECT_NE(textbox().find("*8D4840D6202CC371C32CE0576098;"), std::string::npos);
  EXPECT_EQ(stored(".ads"), std::vector<std::string>{"first.ads"});
  EXPECT_STREQ(uat_file_path, path("first.ads").c_str());
}

// The dump reads 100 bytes a pass and ends 500 passes after its first data, as many passes
// as its 50,000-byte text takes at full speed: a run of passes that find nothing waiting ends
// it short. The simulated Calder writes on its own thread through a pseudo-terminal, which
// takes its output in pieces as the dump reads; where a piece ends on a 100-byte boundary
// of the dump's reads, the line is empty until the simulator's next write, while a pass
// under the scripted operator takes no real time. So once the stream is on its way,
// wherever the dump processes events (before its first pass, every 10th pass and any pass
// that found nothing), this operator first waits until the dump would find the next ten
// passes' bytes waiting, or the rest of the stream.
class FullLineOperator : public ui::script::Operator {
 public:
  FullLineOperator(std::size_t stream, std::function<bool()> streaming)
      : stream_(stream), streaming_(std::move(streaming)) {}
  void idle(double seconds) override {
    if (!sequence_stop_flag && streaming_()) {
      std::string shown;
      ui::get_value(panels.CALDER, CALDER_TEXTBOX, shown);
      const long wanted = static_cast<long>(std::min<std::size_t>(1000, stream_ - std::min(stream_, shown.size())));
      long waiting = 0;
      varnel::testing::wait_until(
          [&] { return AtcCalder_read_Bytes_Available(1, &waiting) < 0 || waiting >= wanted; });
    }
    Operator::idle(seconds);
  }

 private:
  std::size_t stream_;
  std::function<bool()> streaming_;
};

TEST_F(RawMonitors, AFullDumpStopsBeforeItsLimitAndAFailedStoreStaysOnTheLine) {
  // Output without line ends is read in chunks of 100 bytes: 499 of them fit the 49999
  // bytes the store takes, the 500th ends the dump.
  const std::string stream(51000, 'A');
  FullLineOperator op(stream.size(), [this] {
    const auto commands = sim_.commands();
    return std::find(commands.begin(), commands.end(), "*OPT?") != commands.end();
  });
  sim_.stream_after_options(stream);
  op.choose_file((dir_ / "no_such_folder" / "x.ads").string(), ui::kFileSelectNew);
  const auto r = dump(op);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(textbox().size(), 49900u);
  EXPECT_EQ(diagnostic().rfind("Diagnostic Message:  ERROR", 0), 0u) << diagnostic();
}

TEST_F(RawMonitors, AFailedPreparationEndsTheDump) {
  sim_.fault_query("*OPT?", sim::CalderSim::Fault::kSilence, 3);
  ui::script::Operator op;
  ASSERT_TRUE(dump(op).ok);
  EXPECT_EQ(sequence_stop_flag, 1);
  EXPECT_EQ(label(panels.CALDER, CALDER_DATA_DUMP), "ADS-B Data Dump Start");
  EXPECT_EQ(calder_slots[0].session, 0u);
}

// ---- Brask ----

struct BraskCalls {
  long init = 0;
  std::vector<short> ports;
  int history_reads = 0;
  int closes = 0;
  int connected_at_read = -1;
};
BraskCalls brask;

long fake_init(short, char*, char*, char*, char*, char*, char*) { return brask.init; }
long fake_serial(short, long, long, long, long) { return 0; }
long fake_ok(short) { return 0; }
long fake_close(short) {
  ++brask.closes;
  return 0;
}
long fake_inst(short, char*) { return 0; }
long fake_port(short, short port) {
  brask.ports.push_back(port);
  return 0;
}
long fake_state(short, short) { return 0; }
// One read with a record of each kind, during which the operator changes the port ring;
// the next read finds the operator's Stop.
long fake_history(short, unsigned long* count, char* data, char* time, short* channel, short* type) {
  if (brask.history_reads++ == 0) {
    brask.connected_at_read = test_set_connected;
    ui::set_value(panels.BRASK, BRASK_PORT, 1);
    port_select(panels.BRASK, BRASK_PORT, ui::kEventCommit, nullptr, 0, 0);
    const unsigned long c[3] = {1, 1, 1};
    std::memcpy(count, c, sizeof c);
    count[3] = 0;
    std::strcpy(data, "8D4840D6202CC371C32CE0576098;5D4840D6ABCD12345678;5D4840D6202CC3;;;;;;;");
    std::strcpy(time, "12.3456;1.0;2.0;;;;;;;");
    channel[0] = 1;
    type[0] = 3;
    channel[2] = 0;
    type[2] = 0;
  } else {
    count[0] = 0;
    brask_data_query(panels.BRASK, BRASK_ADSB_QUERY, ui::kEventCommit, nullptr, 0, 0);  // Stop
  }
  return 0;
}

// One read that fills the texts as far as the export may: ten 28-digit messages and ten
// 19-character times (199 characters and the terminator); the next read finds Stop.
long fake_full_history(short, unsigned long* count, char* data, char* time, short* channel, short* type) {
  if (brask.history_reads++ == 0) {
    std::string d, t;
    for (int i = 0; i < 10; ++i) {
      if (i) d += ';', t += ';';
      d += "8D4840D6202CC371C32CE05760" + std::to_string(10 + i);
      t += "123456789.12345678" + std::to_string(i);
      count[i] = 1;
      channel[i] = 0;
      type[i] = 2;
    }
    std::memcpy(data, d.c_str(), d.size() + 1);
    std::memcpy(time, t.c_str(), t.size() + 1);
  } else {
    count[0] = 0;
    brask_data_query(panels.BRASK, BRASK_ADSB_QUERY, ui::kEventCommit, nullptr, 0, 0);  // Stop
  }
  return 0;
}

class BraskMonitor : public RawMonitors {
 protected:
  void SetUp() override {
    RawMonitors::SetUp();
    brask = {};
    test_set_connected = 0;
    driver.Quorvin2_init = &fake_init;
    driver.Quorvin2_init_Serial_Variables = &fake_serial;
    driver.Quorvin2_Sys_Comm_Buffer_Rst = &fake_ok;
    driver.Quorvin2_close = &fake_close;
    driver.Quorvin2_inst = &fake_inst;
    driver.Quorvin2_Inst_Port = &fake_port;
    driver.Quorvin2_AdsbO_Meas_History_State = &fake_state;
    driver.Quorvin2_read_AdsbO_Meas_HistoryType = &fake_history;
    ui::display_panel(panels.BRASK);
  }
  ui::script::RunResult monitor(ui::script::Operator& op) {
    return op.run([] { brask_data_query(panels.BRASK, BRASK_ADSB_QUERY, ui::kEventCommit, nullptr, 0, 0); });
  }
};

TEST_F(BraskMonitor, HistoryRecordsBecomeLogLinesAndThePortRingFollowsTheRun) {
  ui::set_value(panels.BRASK, BRASK_PORT, 0);
  port_select(panels.BRASK, BRASK_PORT, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_TRUE(brask.ports.empty());  // idle: kept for the next run only
  ui::script::Operator op;
  op.choose_file(path("monitor.ads"), ui::kFileSelectNew);
  const auto r = monitor(op);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(op.done());
  EXPECT_EQ(brask.connected_at_read, 1);
  EXPECT_EQ(test_set_connected, 0);
  // The 20-character entry gives no line; the entries around it do.
  EXPECT_EQ(text(panels.BRASK, BRASK_TEXTBOX),
            "8D4840D6202CC371C32CE0576098; 12.346; Btm; 3\n5D4840D6202CC3; 2.000; Top; 0\n");
  ASSERT_FALSE(brask.ports.empty());
  EXPECT_EQ(brask.ports.back(), 1);  // the ring's change reached the running monitor
  EXPECT_EQ(label(panels.BRASK, BRASK_ADSB_QUERY), "ADS-B Data Monitor Start");
  EXPECT_EQ(stored(".ads"), std::vector<std::string>{"monitor.ads"});
}

TEST_F(BraskMonitor, AReadThatFillsTheExportsTextsGivesTenLines) {
  driver.Quorvin2_read_AdsbO_Meas_HistoryType = &fake_full_history;
  ui::script::Operator op;
  op.choose_file(path("full.ads"), ui::kFileSelectNew);
  const auto r = monitor(op);
  ASSERT_TRUE(r.ok) << r.message;
  std::string expected;
  for (int i = 0; i < 10; ++i)
    expected += "8D4840D6202CC371C32CE05760" + std::to_string(10 + i) + "; 123456789.123; Top; 2\n";
  EXPECT_EQ(text(panels.BRASK, BRASK_TEXTBOX), expected);
}

TEST_F(BraskMonitor, AFailedOpenLeavesTheMonitorIdle) {
  brask.init = -1073807343;
  ui::script::Operator op;
  ASSERT_TRUE(monitor(op).ok);
  EXPECT_EQ(label(panels.BRASK, BRASK_ADSB_QUERY), "ADS-B Data Monitor Start");
  EXPECT_EQ(test_set_connected, 0);
  EXPECT_EQ(brask.closes, 1);
  EXPECT_EQ(brask.history_reads, 0);
}

}  // namespace
}  // namespace varnel
