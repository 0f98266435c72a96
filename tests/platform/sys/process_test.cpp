#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sys/process.h"

using namespace varnel::sys;

TEST(SingleInstance, SecondStartFindsTheFirstAndAsksItToRaise) {
  const std::string name = "varnel-test-" + std::to_string(::getpid());
  SingleInstance first;
  ASSERT_EQ(first.acquire(name, true), InstanceCheck::First);
  EXPECT_FALSE(first.take_raise_request());

  SingleInstance second;
  EXPECT_EQ(second.acquire(name, true), InstanceCheck::OtherRunning);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(first.take_raise_request());
  EXPECT_FALSE(first.take_raise_request());

  // Without activation the other instance is found but not disturbed.
  EXPECT_EQ(second.acquire(name, false), InstanceCheck::OtherRunning);
  EXPECT_FALSE(first.take_raise_request());

  first.release();
  EXPECT_EQ(second.acquire(name, true), InstanceCheck::First);
}

TEST(StartDetached, RunsTheProgramWithArgumentsInItsFolderWithoutAShell) {
  char tmpl[] = "/tmp/varnel_spawnXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  // The argument carries shell syntax that must arrive as plain text.
  ASSERT_TRUE(start_detached("/bin/sh", {"-c", "printf '%s' \"$0\" > out.txt", "a b;$(x)"}, dir.string()));
  const auto out = dir / "out.txt";
  std::string text;
  for (int i = 0; i < 200 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::getline(in, text);
  }
  EXPECT_EQ(text, "a b;$(x)");
  std::filesystem::remove_all(dir);
}

TEST(StartDetached, MissingProgramIsReported) {
  EXPECT_FALSE(start_detached("/no/such/program", {}));
}
