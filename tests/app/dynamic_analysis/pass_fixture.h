// Passes over scripted logs: each data line's decoded text is given by the test and put
// into the run's decode store, as pass 0 would have left it, so a pass sees exactly
// those texts. REP_PG4 is loaded for the result cells.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {

struct ScriptedLine {
  double time;
  std::string decoded;
  std::string address = "4840D6";
};

class PassFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    panels.REP_PG4 = ui::load_panel(0, kDynamicReportUir, REP_PG4);
    ASSERT_GT(panels.REP_PG4, 0);
    abort_flag = 0;
    progress_state = {};
    progress_cancelled = 0;
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    decode_store.clear();
  }
  void TearDown() override {
    decode_store.clear();
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    progress_state = {};
    WindowFixture::TearDown();
  }

  // Line k of the script is line k + 1 of the file; the trailer follows.
  static void write_script(const std::string& path, const std::vector<ScriptedLine>& lines) {
    std::string text;
    for (const ScriptedLine& l : lines) {
      char time[32];
      std::snprintf(time, sizeof time, "%.3f", l.time);
      text += std::string("8D4840D6202CC371C32CE0576098; ") + time + "; Top; 17\n";
    }
    write_file(path, data_file_content(text, TrailerKind::Dynamic));
    decode_store.begin(path);
    for (std::size_t k = 0; k < lines.size(); ++k)
      decode_store.add(static_cast<int>(k + 1), lines[k].decoded, lines[k].address);
    decode_store.complete();
  }

  static std::string cell(int table, int column, int row) {
    std::string text;
    ui::get_cell_value(panels.REP_PG4, table, ui::Cell{column, row}, text);
    return text;
  }
  static int colour(int table, int column, int row) {
    int c = -1;
    ui::get_cell_attribute(panels.REP_PG4, table, ui::Cell{column, row}, ui::CellAttr::BackColor, c);
    return c;
  }
  // "% Fail|Max dT|MCF|colour" of a column, colour 'W' white or 'R' red (rows 2-4 alike, else '?').
  static std::string block(int table, int column) {
    const int c = colour(table, column, 2);
    const bool same = c == colour(table, column, 3) && c == colour(table, column, 4);
    const char mark = !same ? '?' : c == 0xFFFFFF ? 'W' : c == 0xFF0000 ? 'R' : '?';
    return cell(table, column, 2) + "|" + cell(table, column, 3) + "|" + cell(table, column, 4) + "|" + mark;
  }
  static std::string log_text() { return error_log_text; }
  static bool logged(const std::string& line) { return log_text().find(line + "\n") != std::string::npos; }
};

}  // namespace varnel
