// Capture tests: an own folder, the codec bound as the driver's GICB decoder, empty
// stores, and abort_flag clear so the readers run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/data_tables.h"
#include "app/core/driver_binding.h"
#include "app/core/varnel.h"
#include "driver/codec/codec_exports.h"
#include "tests/app/capture/capture_builder.h"
#include "tests/app/core/shell_fixture.h"

namespace varnel {

inline void clear_capture_stores() {
  clear_adsb_stores();
  uat_airborne_store.clear();
  uat_surface_store.clear();
  for (auto& state : tail_numbers)
    for (auto& record : state) record = {};
}

class CaptureFixture : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    driver = {};
    driver.Quorvin2_Parse_MS_MB_Field_GICB = &::Quorvin2_Parse_MS_MB_Field_GICB;
    abort_flag = 0;
    clear_capture_stores();
  }
  void TearDown() override {
    clear_capture_stores();
    driver = {};
    abort_flag = 1;
    ShellFixture::TearDown();
  }
  std::string capture(const std::string& name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(testing::write_capture(path, text));
    return path;
  }
};

}  // namespace varnel
