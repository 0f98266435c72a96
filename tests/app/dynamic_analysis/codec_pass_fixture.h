// Passes over logs written by the dynamic-log tool and decoded by the codec as the bound
// driver library would, starting from the codec's state at load; the report pages and
// the aircraft-summary form are loaded for the fields the passes write.
#pragma once

#include <string>

#include "app/core/settings.h"
#include "driver/codec/codec_exports.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/state.h"
#include "tests/app/dynamic_analysis/pass_fixture.h"
#include "tools/fixtures/dynamic_log.h"

namespace varnel {

class CodecPassFixture : public PassFixture {
 protected:
  void SetUp() override {
    PassFixture::SetUp();
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
    codec::reset_state_to_load();
    codec::reset_es_memory_to_load();
    position_reference.latitude_deg = fixtures::kStartLat;
    position_reference.longitude_deg = fixtures::kStartLon;
    panels.REP_PG1 = ui::load_panel(0, kDynamicReportUir, REP_PG1);
    panels.REP_PG2 = ui::load_panel(0, kDynamicReportUir, REP_PG2);
    panels.REP_PG3 = ui::load_panel(0, kDynamicReportUir, REP_PG3);
    panels.AC_SUMMARY = ui::load_panel(0, kDynamicReportUir, AC_SUMMARY);
    ASSERT_TRUE(panels.REP_PG1 > 0 && panels.REP_PG2 > 0 && panels.REP_PG3 > 0 && panels.AC_SUMMARY > 0);
  }
  void TearDown() override {
    codec::reset_state_to_load();
    codec::reset_es_memory_to_load();
    PassFixture::TearDown();
  }
  static std::string text(int panel, int control) {
    std::string value;
    ui::get_value(panel, control, value);
    return value;
  }
};

}  // namespace varnel
