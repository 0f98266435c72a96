// The Report menu's PDF exports on the Qt view (offscreen): the four performance report pages
// filled as a long test fills them (99-character summary fields, every other result column
// red), and the three latency graph pages with a graph each, drawn
// for paper and made into a document in memory. Targets: the four report pages in at most
// 0.3 s of CPU, and their document at most 2.5 MB (counter pdf_megabytes); the graphs' export
// is measured alongside.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/report_export.h"
#include "app/shell/mode_loop.h"
#include "app/shell/shell_callbacks.h"
#include "app/ui/dynamic_latency_uir.h"
#include "app/ui/dynamic_report_uir.h"
#include "app/ui/panel_files.h"
#include "bench/bench_scratch.h"
#include "bench/bench_view.h"
#include "platform/ui/ui.h"

namespace ui = varnel::ui;

namespace {

// What the operator may type into a summary field: 99 characters.
const std::string kTyped =
    "Northwestern Avionics Maintenance Corporation of Greater Wichita, Hangar 12, Mid-Continent Airport.";

void fill_report_pages() {
  using namespace varnel;
  for (int control : {REP_PG2_OPERATOR, REP_PG2_TYPEAC, REP_PG2_ENGINETYPE, REP_PG2_CERTIFICATION,
                      REP_PG2_MAKE, REP_PG2_MODEL, REP_PG2_SERIAL, REP_PG2_REGISTRATION, REP_PG2_OWNER,
                      REP_PG2_STREET1, REP_PG2_CITY, REP_PG2_STATE, REP_PG2_ATCSN, REP_PG2_PELLAMSN})
    ui::set_value(panels.REP_PG2, control, kTyped);
  ui::set_value(panels.REP_PG1, REP_PG1_FLTID, "WWWWWWWW");
  ui::set_value(panels.REP_PG1, REP_PG1_PERIOD, "12-31-2026 23:59:59 to 12-31-2026 23:59:59");
  ui::set_value(panels.REP_PG3, REP_PG3_EMITCAT, "6-High Performance [>5g accel and >400kts]");
  for (int c = 1; c <= 5; ++c) ui::set_cell_value(panels.REP_PG3, REP_PG3_PG3_TBL1, {c, 2}, "Yes");
  for (int table : {REP_PG4_PG4_TBL1, REP_PG4_PG4_TBL2, REP_PG4_PG4_TBL4, REP_PG4_PG4_TBL5, REP_PG4_PG4_TBL6,
                    REP_PG4_PG4_TBL7}) {
    int rows = 0, columns = 0;
    ui::get_num_table_rows(panels.REP_PG4, table, rows);
    ui::get_num_table_columns(panels.REP_PG4, table, columns);
    for (int c = 2; c <= columns; ++c)
      for (int r = 2; r <= rows; ++r) {
        ui::set_cell_value(panels.REP_PG4, table, {c, r}, r == 3 ? " 12:34:56" : "2.50%");
        // Every other column failed: red cells, as a real report has them.
        if (c % 2 == 0)
          ui::set_cell_attribute(panels.REP_PG4, table, {c, r}, ui::CellAttr::BackColor, 0xFF0000);
      }
  }
}

// A line of 600 points on each of the three graphs.
void draw_latency_graphs() {
  using namespace varnel;
  std::vector<double> x(600), y(600);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<double>(i);
    y[i] = 0.5 + 0.4 * static_cast<double>(i % 50) / 50.0;
  }
  const std::pair<int, int> graphs[] = {
      {panels.INSTTIME, INSTTIME_GRAPH}, {panels.DISTANCE, DISTANCE_GRAPH}, {panels.PLOT2, PLOT2_GRAPH}};
  for (auto [panel, graph] : graphs) ui::plot_xy(panel, graph, x.data(), y.data(), x.size(), 0xFF0000);
}

// The dynamic window, built once in a folder of its own, its pages filled.
bool dynamic_window() {
  static ScratchFolder folder("varnel_bench_report");
  static const bool ok = [] {
    if (!folder.ok() || !with_view(true)) return false;
    std::filesystem::create_directory("dynamic_log");
    varnel::register_panel_files();
    varnel::register_shell_callbacks();
    varnel::register_report_export_callbacks();
    varnel::single_instance_name = "varnel-bench-report-" + std::to_string(getpid());
    varnel::abort_flag = 0;
    if (varnel::build_dynamic_window(1, nullptr) != 1) return false;
    fill_report_pages();
    draw_latency_graphs();
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    return true;
  }();
  return ok;
}

// One export's document made from its pages; state.range(0): 0 the report, 1 the graphs.
void BM_PdfExport(benchmark::State& state) {
  if (!dynamic_window()) return state.SkipWithError("the dynamic window did not build");
  using varnel::panels;
  const bool graphs = state.range(0) != 0;
  const std::vector<int> pages =
      graphs ? std::vector<int>{panels.INSTTIME, panels.DISTANCE, panels.PLOT2}
             : std::vector<int>{panels.REP_PG1, panels.REP_PG2, panels.REP_PG3, panels.REP_PG4};
  const varnel::PdfLayout& layout = graphs ? varnel::kLatencyPdfLayout : varnel::kReportPdfLayout;
  std::string pdf, reason;
  for (auto _ : state) {
    if (!varnel::write_panel_pdf(pages, layout, pdf, reason)) return state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_megabytes"] = static_cast<double>(pdf.size()) / 1e6;
}
BENCHMARK(BM_PdfExport)->Arg(0)->Arg(1)->ArgName("graphs")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
