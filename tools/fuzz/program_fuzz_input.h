// The program's own inputs run as a technician would run them, one fuzz input at a time:
// a static capture through the static analysis, a dynamic log through the compliance run,
// an ADS-B log and an NMEA log through the latency run, and the COM-port and data-source
// files through their readers. Shared by the libFuzzer targets and the test that replays
// their seeds and kept inputs (tests/tools/program_fuzz_replay_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/capture/data_tables.h"
#include "app/core/helpers.h"
#include "app/dynamic_analysis/compliance_run.h"
#include "app/dynamic_analysis/latency.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "app/static_analysis/static_analysis.h"
#include "app/ui/data_uir.h"
#include "platform/io/port_map.h"
#include "platform/sql/sql.h"
#include "tools/fuzz/app_fuzz_program.h"

namespace app_fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The bytes as both captures (ADS-B and UAT) of a static test, analysed.
inline void run_static_capture(const std::uint8_t* data, std::size_t size) {
  const InProgramFolder here;
  enter_mode(0);
  const std::string path = write_input("capture.ads", bytes_of(data, size));
  varnel::copy_text(varnel::adsb_file_path, path);
  varnel::copy_text(varnel::uat_file_path, path);
  varnel::abort_flag = 0;
  varnel::run_static_analysis(varnel::panels.DATAPNL, varnel::DATAPNL_STATICANALYSIS, varnel::ui::kEventCommit,
                              nullptr, 0, 0);
  varnel::copy_text(varnel::adsb_file_path, varnel::kNoFile);
  varnel::copy_text(varnel::uat_file_path, varnel::kNoFile);
}

// The bytes as a dynamic log: pass 0 and the five compliance passes.
inline void run_dynamic_log(const std::uint8_t* data, std::size_t size) {
  const InProgramFolder here;
  enter_mode(1);
  const std::string path = write_input("flight.ads", bytes_of(data, size));
  varnel::abort_flag = 0;
  varnel::run_compliance_passes(path.c_str());
}

// The bytes before the first NUL as the ADS-B log, the rest as the NMEA log: loaded and
// run through the latency computation as the Latency page runs it.
inline void run_latency_logs(const std::uint8_t* data, std::size_t size) {
  const InProgramFolder here;
  enter_mode(1);
  const auto [adsb, nmea] = split_input(data, size);
  const std::string adsb_path = write_input("latency.ads", adsb);
  const std::string nmea_path = write_input("latency.nme", nmea);
  std::FILE* a = std::fopen(adsb_path.c_str(), "rb");
  std::FILE* n = std::fopen(nmea_path.c_str(), "rb");
  if (!a || !n) std::abort();
  varnel::abort_flag = 0;
  varnel::load_latency_data(a, n);
  std::fclose(a);
  std::fclose(n);
  const int start = varnel::find_steady_speed_start();
  const int truth_start = varnel::find_truth_start(start);
  varnel::find_instantaneous_latency(start, truth_start);
  const double average = varnel::average_latency_series.size() > 0 ? varnel::average_latency_series.y[0] : 0.0;
  varnel::sweep_latency_offset(start, truth_start, average, average);
}

// The bytes as comports.cfg and as datasources.cfg.
inline void run_port_and_source_files(const std::uint8_t* data, std::size_t size) {
  const InProgramFolder here;
  program();
  const std::string path = write_input("settings.cfg", bytes_of(data, size));
  varnel::io::set_port_map_file(path);
  (void)varnel::io::com_ports();
  (void)varnel::io::com_port_path(1);
  varnel::io::set_port_map_file(program().folder() + "/no_such_map.cfg");
  varnel::sql::set_data_source_file(path);
  for (const char* name : {"MAPS", "maps", "TESTDB", "A"}) (void)varnel::sql::data_source_path(name);
  varnel::sql::set_data_source_file("");
}

}  // namespace app_fuzz
