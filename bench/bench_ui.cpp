// The panel toolkit: loading and displaying a panel of 200 controls, 10,000 table cell
// writes, and the processor time that a program waiting in a modal loop costs (target:
// below 2 % of one core). Each runs on the bare model and with the Qt view (offscreen
// unless a platform is set).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/ui.h"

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

bool with_view(bool on) {
  static bool installed = false;
  if (on && !installed) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    installed = ui::qt::install_view(argc, argv);
  }
  ui::set_driver(on ? ui::qt::view_driver() : nullptr);
  return !on || installed;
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
    while (!flag && varnel::sys::timer_seconds() - t0 < 2.0) ui::process_system_events();
    cpu += cpu_seconds() - c0;
    wall += varnel::sys::timer_seconds() - t0;
  }
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_ModalWaitTwoSeconds)->Arg(0)->Arg(1)->ArgName("view")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
