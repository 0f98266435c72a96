/*
 * Binds the built driver library from QUORVIN2_FILE and checks that its entry point reports
 * "quorvin2.lib".
 */
#include <gtest/gtest.h>

#include "app/shell/driver_binding.h"

TEST(DriverBinding, BindsTheBuiltLibrary) {
  varnel::sys::SharedLibrary lib;
  const auto r = varnel::bind_driver_library(lib, QUORVIN2_FILE);
  ASSERT_TRUE(r.ok) << r.message;
  char name[16] = {};
  varnel::driver.entry_point(name);
  EXPECT_STREQ(name, "quorvin2.lib");
}
