// The Report menu's PDF exports on the Qt view (offscreen), each page drawn for paper and the
// pages made into a document in memory: the four performance report pages filled as a long
// test fills them (99-character summary fields, every other result column red), and the
// three latency graph pages with their six series drawn by the latency page's own code. A
// flight's measured values swing across the graph from one point to the next, so every
// series here is noise and crosses the plot at almost every point, two such lines a page
// (a flight's average latency is flat: the bench asks more). Targets: the four report pages
// in at most 0.3 s of CPU, their document at most 2.5 MB (counter pdf_megabytes); the three
// graph pages in at most 1 s of CPU at 600 and at 4,500 points a series.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/latency.h"
#include "app/dynamic_analysis/latency_page.h"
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

// The six series of a flight of n points, each value drawn at random between its bounds
// (the same values every run), then drawn as a latency run ends.
void plot_noisy_flight(std::size_t n) {
  using namespace varnel;
  std::uint32_t state = 12345;
  auto noise = [&state](double lo, double hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  struct Bounds {
    LatencySeries* series;
    double lo, hi;
  };
  const Bounds series[] = {{&position_error_series, 0.0, 400.0}, {&velocity_series, 120.0, 180.0},
                           {&latency_series, 0.1, 1.4},          {&average_latency_series, 0.5, 0.9},
                           {&along_track_series, -250.0, 250.0}, {&cross_track_series, -60.0, 60.0}};
  for (const Bounds& b : series) {
    b.series->clear();
    for (std::size_t i = 0; i < n; ++i) b.series->add(noise(b.lo, b.hi));
  }
  draw_latency_graphs();
  for (int i = 0; i < 5; ++i) ui::process_system_events();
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
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    return true;
  }();
  return ok;
}

// One export's document made from its pages.
void export_pages(benchmark::State& state, const std::vector<int>& pages, const varnel::PdfLayout& layout) {
  std::string pdf, reason;
  for (auto _ : state) {
    if (!varnel::write_panel_pdf(pages, layout, pdf, reason)) return state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_megabytes"] = static_cast<double>(pdf.size()) / 1e6;
}

// The four performance report pages.
void BM_ReportPdf(benchmark::State& state) {
  if (!dynamic_window()) return state.SkipWithError("the dynamic window did not build");
  using varnel::panels;
  export_pages(state, {panels.REP_PG1, panels.REP_PG2, panels.REP_PG3, panels.REP_PG4},
               varnel::kReportPdfLayout);
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

// The three latency graph pages; state.range(0): points a series.
void BM_LatencyGraphsPdf(benchmark::State& state) {
  if (!dynamic_window()) return state.SkipWithError("the dynamic window did not build");
  using varnel::panels;
  plot_noisy_flight(static_cast<std::size_t>(state.range(0)));
  export_pages(state, {panels.INSTTIME, panels.DISTANCE, panels.PLOT2}, varnel::kLatencyPdfLayout);
}
// 2,125 points is the flight the export was first seen slow on.
BENCHMARK(BM_LatencyGraphsPdf)
    ->Arg(600)
    ->Arg(2125)
    ->Arg(4500)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
