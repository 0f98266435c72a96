// The panel toolkit: loading and displaying a panel of 200 controls, 10,000 table cell
// writes, and the processor time that a program waiting in a modal loop costs (target:
// below 2 % of one core). Each runs on the bare model and with the Qt view (offscreen
// unless a platform is set). Then the same figure for the static tests' own waits.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/raw_monitors.h"
#include "app/instruments/static/static_sequence.h"
#include "app/shell/mode_loop.h"
#include "app/shell/shell_callbacks.h"
#include "app/ui/panel_files.h"
#include "bench/bench_scratch.h"
#include "bench/bench_view.h"
#include "platform/io/port_map.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pty_port.h"

namespace ui = varnel::ui;

namespace {

constexpr int kControls = 200;
constexpr int kTableSide = 100;

struct BigFile {
  std::vector<std::string> names;
  std::vector<ui::ControlDef> controls;
  std::vector<ui::ColumnDef> columns;
  ui::TableDef table;
  std::vector<ui::PanelDef> panels;
  ui::PanelFile file;

  BigFile() {
    names.reserve(kControls + 1);
    const ui::ControlKind kinds[] = {ui::ControlKind::Numeric, ui::ControlKind::String, ui::ControlKind::TextMessage,
                                     ui::ControlKind::CommandButton, ui::ControlKind::CheckBox};
    for (int i = 0; i < kControls; ++i) {
      names.push_back("BIG_C" + std::to_string(i));
      ui::ControlDef c;
      c.id = i + 2;
      c.constant = names.back().c_str();
      c.kind = kinds[i % 5];
      c.label = "Label";
      c.top = 20 + (i / 10) * 30;
      c.left = 10 + (i % 10) * 90;
      c.height = 20;
      c.width = 80;
      controls.push_back(c);
    }
    columns.assign(kTableSide, ui::ColumnDef{.heading = "C", .width = 40});
    table = ui::TableDef{.rows = kTableSide, .columns = kTableSide, .column_defs = columns};
    names.push_back("TBL_TABLE");
    static ui::ControlDef table_control;
    table_control = ui::ControlDef{.id = 2, .constant = names.back().c_str(), .kind = ui::ControlKind::Table,
                                   .top = 10, .left = 10, .height = 500, .width = 800, .table = &table};
    panels.push_back(ui::PanelDef{.id = 1, .constant = "BIG", .title = "Big", .height = 640, .width = 920,
                                  .controls = controls});
    panels.push_back(ui::PanelDef{.id = 2, .constant = "TBL", .title = "Table", .height = 520, .width = 820,
                                  .controls = {&table_control, 1}});
    file = ui::PanelFile{.name = "bench.uir", .panels = panels};
    ui::register_panel_file(file);
  }
};

BigFile& big() {
  static BigFile f;
  return f;
}

void BM_LoadAndDisplay200Controls(benchmark::State& state) {
  big();
  const bool view = state.range(0) != 0;
  if (!with_view(view)) return state.SkipWithError("no view");
  for (auto _ : state) {
    const int p = ui::load_panel(0, "bench.uir", 1);
    ui::display_panel(p);
    if (view) ui::process_system_events();  // the view builds and shows its widgets here
    state.PauseTiming();
    ui::discard_panel(p);
    if (view) ui::process_system_events();
    state.ResumeTiming();
  }
  ui::reset();
}
BENCHMARK(BM_LoadAndDisplay200Controls)->Arg(0)->Arg(1)->ArgName("view")->Unit(benchmark::kMillisecond);

void BM_TenThousandCellWrites(benchmark::State& state) {
  big();
  if (!with_view(state.range(0) != 0)) return state.SkipWithError("no view");
  const int p = ui::load_panel(0, "bench.uir", 2);
  ui::display_panel(p);
  ui::process_system_events();
  int n = 0;
  for (auto _ : state) {
    for (int r = 1; r <= kTableSide; ++r)
      for (int c = 1; c <= kTableSide; ++c) ui::set_cell_value(p, 2, ui::Cell{c, r}, std::to_string(++n));
    ui::process_system_events();  // one catch-up of the view
  }
  state.SetItemsProcessed(state.iterations() * kTableSide * kTableSide);
  ui::reset();
}
BENCHMARK(BM_TenThousandCellWrites)->Arg(0)->Arg(1)->ArgName("view")->Unit(benchmark::kMillisecond);

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A dialog's wait: events are processed until a flag is set; here nothing sets it for 2 s.
void BM_ModalWaitTwoSeconds(benchmark::State& state) {
  if (!with_view(state.range(0) != 0)) return state.SkipWithError("no view");
  double cpu = 0.0, wall = 0.0;
  for (auto _ : state) {
    const double c0 = cpu_seconds(), t0 = varnel::sys::timer_seconds();
    int flag = 0;
    while (!flag && varnel::sys::timer_seconds() - t0 < 2.0) ui::wait_for_events();
    cpu += cpu_seconds() - c0;
    wall += varnel::sys::timer_seconds() - t0;
  }
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_ModalWaitTwoSeconds)->Arg(0)->Arg(1)->ArgName("view")->Iterations(1)->Unit(benchmark::kSecond);

// The static tests' waits, each for 10 s on the static window with a simulated Calder on
// a pseudo-terminal and a silent aircraft: the idle data dump, the GPS-fix wait and the
// operator intervention (target: each below 2 % of one core). The program's abort ends
// each wait; a driver raises it at the deadline, on the program's own thread.
class DeadlineDriver final : public ui::Driver {
 public:
  explicit DeadlineDriver(double seconds) : deadline_(varnel::sys::timer_seconds() + seconds) {}
  void pump() override {
    if (varnel::sys::timer_seconds() >= deadline_) varnel::abort_flag = 1;
  }

 private:
  double deadline_;
};

struct StaticWindow {
  static constexpr int kCom = 7;
  ScratchFolder folder{"varnel_bench_ui"};  // the program folder; first, so that it goes last
  varnel::sim::CalderSim sim;
  varnel::sim::PtyPort port{sim.device(), kCom};

  StaticWindow() {
    if (!folder.ok()) return;
    std::filesystem::create_directory("static_log");
    varnel::register_panel_files();
    varnel::register_shell_callbacks();
    varnel::register_instrument_callbacks();
    varnel::io::set_machine_ports_enabled(false);
    sim.attach_port(&port);
    // A copy of the program running on the machine must not take the window's place.
    varnel::single_instance_name = "varnel-bench-" + std::to_string(getpid());
    ok = varnel::build_static_window() == 1;
    ui::display_panel(varnel::panels.ADSB);
    ui::set_attribute(varnel::panels.CALDER, varnel::CALDER_DATA_DUMP, ui::CtrlAttr::Visible, 1);
    ui::set_value(varnel::panels.CALDER, varnel::CALDER_COMMPORT, kCom);
    ui::set_value(varnel::panels.CALDER, varnel::CALDER_BAUDRATE, 9600);
  }
  bool ok = false;
};

void run_wait(int which) {
  using namespace varnel;
  switch (which) {
    case 0:
      acquisition_calder(panels.CALDER, CALDER_DATA_DUMP, ui::kEventCommit, nullptr, 0, 0);
      break;
    case 1:
      wait_for_gps_fix(StaticLink::k1090);
      break;
    default:
      intervention("Set the UUT to Airborne.");
      break;
  }
}

void BM_StaticWaitTenSeconds(benchmark::State& state) {
  static StaticWindow window;
  if (!window.ok) return state.SkipWithError("no static window");
  with_view(false);
  const int which = static_cast<int>(state.range(0));
  varnel::calder_link = {StaticWindow::kCom, 9600, 8, 0, 1, 0};
  varnel::abort_flag = 0;
  if (which == 1 && varnel::prepare_calder(varnel::kSequencePreparation) != varnel::PrepareResult::kReady)
    return state.SkipWithError("the simulated Calder did not open");
  double cpu = 0.0, wall = 0.0;
  for (auto _ : state) {
    DeadlineDriver deadline(10.0);
    ui::set_driver(&deadline);
    varnel::abort_flag = 0;
    const double c0 = cpu_seconds(), t0 = varnel::sys::timer_seconds();
    run_wait(which);
    cpu += cpu_seconds() - c0;
    wall += varnel::sys::timer_seconds() - t0;
    ui::set_driver(nullptr);
  }
  if (which == 1) varnel::release_calder();
  varnel::abort_flag = 0;
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_StaticWaitTenSeconds)
    ->Arg(0)->Arg(1)->Arg(2)->ArgName("dump_fix_intervention")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
