/*
 * Tests bind_driver_library, which loads a shared library into a sys::SharedLibrary and fills the
 * global driver table from its exports. A full stub binds the entry point and the exports, a stub
 * lacking one export fails with its name and leaves the table unbound, and a missing library fails
 * with its path in the message.
 */
#include "app/core/driver_binding.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(DriverBinding, BindsTheMarkerAndTheTwentyFiveExports) {
  sys::SharedLibrary lib;
  const auto r = bind_driver_library(lib, DRIVER_STUB_FULL);
  ASSERT_TRUE(r.ok) << r.message;
  char name[16] = {};
  driver.entry_point(name);
  EXPECT_STREQ(name, "stub.lib");
  // Each bound pointer must be the library's own symbol address.
  EXPECT_EQ(reinterpret_cast<void*>(driver.Quorvin2_Set_SurfacePos_Reference),
            lib.symbol("Quorvin2_Set_SurfacePos_Reference"));
  EXPECT_EQ(reinterpret_cast<void*>(driver.Quorvin2_read_Inst_Antenna), lib.symbol("Quorvin2_read_Inst_Antenna"));
  // Clears the global table so later tests start unbound.
  driver = {};
}

TEST(DriverBinding, AMissingExportIsNamedAndNothingIsBound) {
  sys::SharedLibrary lib;
  const auto r = bind_driver_library(lib, DRIVER_STUB_PARTIAL);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Quorvin2_Meas_Channel"), std::string::npos) << r.message;
  EXPECT_EQ(driver.entry_point, nullptr);
  EXPECT_EQ(driver.Quorvin2_Parse_MS_MB_Field_GICB, nullptr);
}

TEST(DriverBinding, AMissingLibraryIsNamed) {
  sys::SharedLibrary lib;
  const auto r = bind_driver_library(lib, "/nonexistent/libQuorvin2.so");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("libQuorvin2.so"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace varnel
