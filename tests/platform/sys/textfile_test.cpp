#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>

#include "platform/sys/textfile.h"

using namespace varnel::sys;
namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/varnel_textXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

std::string slurp(const std::string& p) {
  std::string s;
  EXPECT_TRUE(read_file(p, s, 1 << 20));
  return s;
}
}  // namespace

TEST(TextFile, LinesAreWrittenWithCrLfAndHighBytesKept) {
  TempDir d;
  const auto p = d.file("a.txt");
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(write_line(f, "Lat 45\xB0"));
  EXPECT_TRUE(write_line(f, ""));
  std::fclose(f);
  EXPECT_EQ(slurp(p), std::string("Lat 45\xB0\r\n\r\n"));
}

TEST(TextFile, ReadLineBoundsAndDropsTheRestOfLongLines) {
  TempDir d;
  const auto p = d.file("b.txt");
  ASSERT_TRUE(rewrite_file(p, std::string("abcdefghij\r\nxy\nlast-no-end")));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_TRUE(f);
  char buf[5 + 1];
  // Guard bytes after the buffer catch a write past max_chars + 1.
  struct {
    char b[6];
    char guard[8];
  } g;
  std::memset(g.guard, 0x5A, sizeof g.guard);
  EXPECT_EQ(read_line(f, g.b, 5), 5);
  EXPECT_STREQ(g.b, "abcde");
  for (char c : g.guard) EXPECT_EQ(c, 0x5A);
  EXPECT_EQ(read_line(f, buf, 5), 2);  // the tail "fghij" was dropped, not returned as a line
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(read_line(f, buf, 5), 5);
  EXPECT_STREQ(buf, "last-");
  EXPECT_EQ(read_line(f, buf, 5), -1);
  std::fclose(f);
}

TEST(TextFile, CrOnlyAtTheCutIsKeptAsData) {
  TempDir d;
  const auto p = d.file("c.txt");
  ASSERT_TRUE(rewrite_file(p, std::string("ab\rcd\r\n")));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  std::string s;
  EXPECT_EQ(read_line(f, s, 3), 3);
  EXPECT_EQ(s, "ab\r");
  std::fclose(f);
}

TEST(TextFile, RewriteReplacesWholeOrNotAtAll) {
  TempDir d;
  const auto p = d.file("cfg");
  ASSERT_TRUE(rewrite_file(p, std::string("old\r\n")));
  // A writer that fails half-way leaves the old file whole and no temporary behind.
  EXPECT_FALSE(rewrite_file(p, [](std::FILE* f) {
    std::fputs("half", f);
    return false;
  }));
  EXPECT_EQ(slurp(p), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);

  EXPECT_TRUE(rewrite_file(p, std::string("new\r\n")));
  EXPECT_EQ(slurp(p), "new\r\n");
}

TEST(TextFile, RewriteIntoMissingFolderFails) {
  TempDir d;
  EXPECT_FALSE(rewrite_file(d.file("no/such/file"), std::string("x")));
}

TEST(TextFile, ReadFileRefusesOversizedFiles) {
  TempDir d;
  const auto p = d.file("big");
  ASSERT_TRUE(rewrite_file(p, std::string(100, 'x')));
  std::string s;
  EXPECT_FALSE(read_file(p, s, 99));
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(read_file(p, s, 100));
  EXPECT_EQ(s.size(), 100u);
}
