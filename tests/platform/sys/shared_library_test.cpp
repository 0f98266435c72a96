/*
 * Tests that bind_library fills a table of function pointers from a shared library all at once or
 * not at all, that a failure names the missing export or file, and that program_folder is an
 * absolute path without a trailing slash. The two pointers are globals shared by every test, so a
 * test resets them before binding.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/sys/shared_library.h"

namespace varnel::sys {

namespace {
int (*first)(int) = nullptr;
int (*second)(int) = nullptr;

// Built anew on each call, pairing each export name with the pointer it fills.
std::array<ExportBinding, 2> table() { return {bind_to("binder_first", first), bind_to("binder_second", second)}; }
}  // namespace

TEST(SharedLibrary, BindsEveryExportOfACompleteLibrary) {
  // Reset because the pointers still hold the previous test's binding.
  first = second = nullptr;
  SharedLibrary lib;
  const auto r = bind_library(lib, BINDER_FULL, table());
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first(41), 42);
  EXPECT_EQ(second(21), 42);
}

TEST(SharedLibrary, MissingExportNamesItAndBindsNothing) {
  first = second = nullptr;
  SharedLibrary lib;
  // This library is expected to lack binder_second, which the message must name.
  const auto r = bind_library(lib, BINDER_PARTIAL, table());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("binder_second"), std::string::npos) << r.message;
  // All or nothing: a half-bound table would let a caller through a null pointer later.
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST(SharedLibrary, MissingLibraryNamesTheFile) {
  SharedLibrary lib;
  const auto r = bind_library(lib, "libno_such_library_here.so", table());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("libno_such_library_here.so"), std::string::npos) << r.message;
}

TEST(SharedLibrary, ProgramFolderIsAnAbsoluteFolder) {
  const auto f = program_folder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.front(), '/');
  // No trailing slash, so a file name joins it with one '/'.
  EXPECT_NE(f.back(), '/');
}

}  // namespace varnel::sys
