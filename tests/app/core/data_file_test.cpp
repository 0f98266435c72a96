/*
 * Tests the data-file code: the byte scrambling of data lines, writing a file as scrambled CR LF
 * lines followed by a plain settings trailer, reading that trailer back into the global records,
 * copying a file under a fresh trailer, and the outcomes of writes that fail part way. Each
 * DataFile test runs in the ShellFixture working folder, and set_records gives it known record
 * values, so every expected trailer text can be spelled out. Tests that lower the file-size limit
 * or change the SIGXFSZ handler restore both right after the calls under test.
 */
#include "app/core/data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "app/core/record_write.h"
#include "app/core/settings.h"
#include "platform/sys/textfile.h"
#include "tests/app/core/shell_fixture.h"
#include "tests/platform/sys/other_user.h"

namespace varnel {
namespace {

// Scrambling is its own inverse, as the first test checks, so applying it again gives back the
// plain text of a stored line.
std::string unscrambled(std::string s) {
  scramble_data_text(s);
  return s;
}

TEST(Scramble, IsItsOwnInverseOverAllBytes) {
  // Every byte value from 0 to 255, scrambled twice, must come back unchanged.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    EXPECT_EQ(scramble_data_byte(scramble_data_byte(c)), c) << i;
  }
}

TEST(Scramble, KeepsLineEndsAndTerminatorsAndChangesEverythingElse) {
  for (int i = 0; i < 256; ++i) {
    const unsigned char out = static_cast<unsigned char>(scramble_data_byte(static_cast<char>(i)));
    // Only NUL, LF, CR and 0x1A map to themselves; every other byte must change.
    const bool fixed = i == 0x00 || i == 0x0A || i == 0x0D || i == 0x1A;
    if (fixed)
      EXPECT_EQ(out, i);
    else
      EXPECT_NE(out, i) << i;
  }
}

TEST(Scramble, NoProgramTextBecomesABracketAnEqualsSignOrALineEnd) {
  // Program text is ASCII and the defined bytes of Windows-1252; 0x81, 0x8D and 0x8F are
  // undefined there.
  EXPECT_EQ(static_cast<unsigned char>(scramble_data_byte('=')), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(scramble_data_byte('[')), 0x8D);
  EXPECT_EQ(static_cast<unsigned char>(scramble_data_byte(']')), 0x8F);
  // Byte 0 is skipped because it maps to itself. The other skipped values are the fixed bytes and
  // 0x81, 0x8D and 0x8F, whose images are '=', '[' and ']' because scrambling is its own inverse.
  for (int i = 1; i < 256; ++i) {
    if (i == 0x0A || i == 0x0D || i == 0x1A || i == 0x81 || i == 0x8D || i == 0x8F) continue;
    const char out = scramble_data_byte(static_cast<char>(i));
    for (char bad : {'[', ']', '=', '\r', '\n', '\0', '\x1A'}) EXPECT_NE(out, bad) << i;
    // ASCII input always lands at 0x80 or above, so no scrambled ASCII byte is itself ASCII.
    if (i < 0x80) {
      EXPECT_GE(static_cast<unsigned char>(out), 0x80) << i;
    }
  }
}

// Resets the settings and fills the records the trailer writes with known values.
// position_reference is given as altitude, longitude, latitude, because the checks below read 1250
// as altitude_ft and 45.1234567891 as latitude_deg.
void set_records() {
  reset_settings();
  copy_text(aircraft_summary.operator_, "Acme Air");
  copy_text(aircraft_summary.zip, "12345");
  copy_text(aircraft_summary.test_date, "03-14-2024");
  copy_text(aircraft_summary.test_time, "09:26:53");
  aircraft_summary.military = 1;
  copy_text(aircraft_summary.flight_id, "ABC123");
  copy_text(aircraft_summary.tail_number, "N123AB");
  copy_text(instrument_identity.calder_sn, "C-1001");
  copy_text(instrument_identity.brask_exp, "01-15-2027");
  copy_text(instrument_identity.pellam_sn, "P9");
  position_reference = {1250, -122.5, 45.1234567891};
}

// Starts each test in the ShellFixture folder with the records from set_records.
class DataFile : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    set_records();
  }
};

// The input ends its lines with LF; the stored file scrambles each line and ends it with CR LF,
// and the trailer follows unscrambled.
TEST_F(DataFile, StoredTextHasScrambledLinesThenThePlainTrailer) {
  ASSERT_TRUE(write_data_file("a.ads", "[AIRBORNE]\nA1,B=2\n", TrailerKind::Static));
  const std::string file = read_file("a.ads");
  const std::size_t first = file.find("\r\n");
  const std::size_t second = file.find("\r\n", first + 2);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(unscrambled(file.substr(0, first)), "[AIRBORNE]");
  EXPECT_EQ(unscrambled(file.substr(first + 2, second - first - 2)), "A1,B=2");
  // None of '[', ']' or '=' appears before the trailer, so a section or key reader cannot take a
  // data line for trailer text.
  EXPECT_EQ(file.substr(0, second).find_first_of("[]="), std::string::npos);
  // These 26 bytes are the CR LF ending the second line, two blank lines, and "[Aircraft Summary]"
  // (18 bytes) with its CR LF.
  EXPECT_EQ(file.substr(second, 26), "\r\n\r\n\r\n[Aircraft Summary]\r\n");
}

TEST_F(DataFile, ProducerCarriageReturnStaysBeforeTheLineEnd) {
  // A CR before the LF is kept as data, and the writer still adds its own CR LF, so "x\r\n" is
  // stored as scrambled x, CR, CR, LF.
  ASSERT_TRUE(write_data_file("a.ads", "x\r\ny\n", TrailerKind::Static));
  const std::string file = read_file("a.ads");
  const std::string expected{scramble_data_byte('x'), '\r', '\r', '\n', scramble_data_byte('y'), '\r', '\n'};
  EXPECT_EQ(file.substr(0, 7), expected);
  // Read back a line at a time, the reply keeps its own CR as data.
  std::FILE* f = std::fopen("a.ads", "rb");
  ASSERT_NE(f, nullptr);
  char line[16];
  // read_line returns the length without the line end: the first line counts 2 with its data CR at
  // index 1, and "y" counts 1.
  EXPECT_EQ(sys::read_line(f, line, 15), 2);
  EXPECT_EQ(line[1], '\r');
  EXPECT_EQ(sys::read_line(f, line, 15), 1);
  std::fclose(f);
}

// Both kinds share the Aircraft Summary block. Static adds Position Reference and none of the
// dynamic keys; Dynamic adds Military, Flight ID and Tail Number and no Position Reference.
TEST_F(DataFile, TrailerKindsCarryTheirOwnSections) {
  const std::string stat = data_file_trailer(TrailerKind::Static);
  const std::string dyn = data_file_trailer(TrailerKind::Dynamic);
  // Longitude and latitude are written with ten decimals and altitude as an integer, in the order
  // longitude, latitude, altitude.
  EXPECT_NE(stat.find("\r\n[Position Reference]\r\nLongitude Reference=-122.5000000000\r\n"
                      "Latitude Reference=45.1234567891\r\nAltitude Reference=1250\r\n"),
            std::string::npos);
  for (const std::string& t : {stat, dyn}) {
    // set_records sets only the operator and zip here, so every other summary key is written with
    // an empty value; date and time follow after a blank line.
    EXPECT_NE(t.find("\r\n\r\n[Aircraft Summary]\r\nOperator=Acme Air\r\nType=\r\nEngine=\r\nCertification=\r\n"
                     "Airworthiness=\r\nCertDate=\r\nExpiration=\r\nClassification=\r\nMake=\r\nYear=\r\nModel=\r\n"
                     "Serial=\r\nRegistration=\r\nOwner=\r\nStreet=\r\nStreet2=\r\nCity=\r\nState=\r\nZip=12345\r\n\r\n"
                     "Test Date=03-14-2024\r\nTest Time=09:26:53\r\n\r\n"),
              std::string::npos);
  }
  // In a static trailer the Calder section follows the test time directly.
  EXPECT_NE(stat.find("Test Time=09:26:53\r\n\r\n[Calder]\r\n"), std::string::npos);
  EXPECT_EQ(stat.find("Military="), std::string::npos);
  EXPECT_EQ(stat.find("Flight ID="), std::string::npos);
  EXPECT_EQ(dyn.find("[Position Reference]"), std::string::npos);
  EXPECT_NE(dyn.find("Test Time=09:26:53\r\n\r\nMilitary=1\r\nFlight ID=ABC123\r\nTail Number=N123AB\r\n\r\n[Calder]"),
            std::string::npos);
  // A dynamic trailer ends with the Pellam section and one blank line.
  const std::string end = "[Pellam]\r\nPellam SN=P9\r\nPellam Exp=\r\n\r\n";
  EXPECT_EQ(dyn.substr(dyn.size() - end.size()), end);
}

// Writes a capture, overwrites the records with other values, then reads the trailer back. The
// reader's count is 15 sections for Static and 7 for Dynamic.
TEST_F(DataFile, CaptureWrittenAndReadBackRestoresItsTrailer) {
  const struct {
    TrailerKind kind;
    int32_t sections;
    bool position_reference;
    bool dynamic_keys;
  } cases[] = {{TrailerKind::Static, 15, true, false}, {TrailerKind::Dynamic, 7, false, true}};
  for (const auto& c : cases) {
    set_records();
    ASSERT_TRUE(write_data_file("cap.ads", "8D4840D6;1.0;TOP;ES\n", c.kind));
    const AircraftSummary written = aircraft_summary;
    // reset_settings leaves military at 0, which the Static case expects to find again after the
    // read.
    reset_settings();
    copy_text(aircraft_summary.flight_id, "OLD");
    copy_text(aircraft_summary.test_date, "12-31-2025");
    copy_text(aircraft_summary.test_time, "23:00:00");
    position_reference = {7, 1.0, 2.0};
    // Fields the kind's trailer does not carry keep the values set here: the position reference in
    // the Dynamic case, and the flight ID and military flag in the Static case.
    EXPECT_EQ(read_data_file_trailer("cap.ads"), c.sections);
    EXPECT_STREQ(aircraft_summary.operator_, "Acme Air");
    // The file's test date and time are not taken: the ones in memory stay.
    EXPECT_STREQ(aircraft_summary.test_date, "12-31-2025");
    EXPECT_STREQ(aircraft_summary.test_time, "23:00:00");
    EXPECT_STREQ(instrument_identity.calder_sn, "C-1001");
    EXPECT_STREQ(instrument_identity.brask_exp, "01-15-2027");
    EXPECT_EQ(position_reference.altitude_ft, c.position_reference ? 1250 : 7);
    EXPECT_DOUBLE_EQ(position_reference.latitude_deg, c.position_reference ? 45.1234567891 : 2.0);
    EXPECT_STREQ(aircraft_summary.flight_id, c.dynamic_keys ? written.flight_id : "OLD");
    EXPECT_EQ(aircraft_summary.military, c.dynamic_keys ? 1 : 0);
  }
}

TEST_F(DataFile, LongestTrailerValuesReadBackEqual) {
  // Each summary text gets 99 copies of its own letter, so any field that is cut or shifted shows
  // up in the byte comparison below.
  for (std::size_t i = 0; i < kSummaryTextCount; ++i)
    copy_text(summary_text(aircraft_summary, i), std::string(99, static_cast<char>('A' + i)));
  std::memset(instrument_identity.brask_sn, '7', 99);
  // lowest() is about -1.8e308; written with ten decimals, it must still read back as exactly the
  // same double.
  position_reference.longitude_deg = std::numeric_limits<double>::lowest();
  const AircraftSummary written = aircraft_summary;
  ASSERT_TRUE(write_data_file("cap.ads", "x\n", TrailerKind::Static));
  reset_settings();
  read_data_file_trailer("cap.ads");
  // Compares the raw bytes of every field laid out before military with the copy taken before the
  // write.
  EXPECT_EQ(0, std::memcmp(&aircraft_summary, &written, offsetof(AircraftSummary, military)));
  EXPECT_EQ(std::string(instrument_identity.brask_sn), std::string(99, '7'));
  EXPECT_EQ(position_reference.longitude_deg, std::numeric_limits<double>::lowest());
}

TEST_F(DataFile, ReaderTakesOnlyTrailerKeysAndEmptiesOnEmptyValues) {
  // Besides trailer keys, the file holds keys from other sections (app mode, comm port, cable
  // loss, position format) that the reader must ignore, even though some share a section name with
  // the trailer.
  write_file("x.ads",
             "[APP MODE]\r\nApp Mode=1\r\n[Calder]\r\nCalder Comm Port=7\r\nCalder SN=\r\n[Brask]\r\n"
             "Brask Top Direct Cable Loss=-9.5\r\n[Aircraft Summary]\r\nOperator=\r\nFlight ID=\r\n"
             "Test Date=03-14\r-2024 and more text that runs on past the field's room\r\n"
             "Test Time=  \r\n[Setting]\r\nPosition Format=2\r\n");
  app_settings.app_mode = 0;
  calder_link.comm_port = 3;
  brask_link.cable_loss_top_direct_db = -1.0;
  app_settings.position_format = 1;
  copy_text(instrument_identity.calder_sn, "OLD SN");
  copy_text(aircraft_summary.operator_, "Old Operator");
  copy_text(aircraft_summary.flight_id, "OLD");
  copy_text(aircraft_summary.test_time, "00:00:01");
  read_data_file_trailer("x.ads");
  EXPECT_EQ(app_settings.app_mode, 0);
  EXPECT_EQ(calder_link.comm_port, 3);
  EXPECT_DOUBLE_EQ(brask_link.cable_loss_top_direct_db, -1.0);
  EXPECT_EQ(app_settings.position_format, 1);
  // An empty value empties the field; it does not keep the old text.
  EXPECT_STREQ(instrument_identity.calder_sn, "");
  EXPECT_STREQ(aircraft_summary.operator_, "");
  EXPECT_STREQ(aircraft_summary.flight_id, "");
  // Not keys of this reader: both as they were.
  EXPECT_STREQ(aircraft_summary.test_time, "00:00:01");
  EXPECT_STREQ(aircraft_summary.test_date, "03-14-2024");
}

// A missing file gives -1, which no section count can be.
TEST_F(DataFile, MissingFileGivesMinusOne) { EXPECT_EQ(read_data_file_trailer("none.ads"), -1); }

// A source with one long data line, CR LF and LF line ends and an old static trailer.
std::string old_capture(const std::string& long_line) {
  // The second data line is a scrambled 'b' ended by a bare LF; two CR LF blank lines come before
  // the old trailer, whose date and time differ from set_records.
  std::string s = long_line + "\r\n" + std::string(1, scramble_data_byte('b')) + "\n\r\n\r\n";
  s += "[Aircraft Summary]\r\nOperator=Old\r\n\r\nTest Date=02-29-2024\r\nTest Time=23:59:59\r\n\r\n";
  s += "[Position Reference]\r\nLongitude Reference=1.0\r\n";
  return s;
}

// The copy rewrites the data lines with CR LF ends, drops the old trailer and adds one built from
// the records. Before that, it takes the old trailer's Test Date and Test Time into the records.
TEST_F(DataFile, CopyKeepsLongLinesWholeAndTakesTheOldDateAndTime) {
  std::string long_line(10000, scramble_data_byte('7'));
  // A 10000-byte line shows that the copy does not cut lines at some buffer size; the CR at 5000
  // stays inside the line.
  long_line[5000] = '\r';  // a CR inside a line is data
  write_file("src.ads", old_capture(long_line));
  ASSERT_EQ(copy_data_file("src.ads", "new.ads", TrailerKind::Static), CopyResult::Done);
  const std::string out = read_file("new.ads");
  // The blank lines before the old trailer go: the new trailer brings its own.
  const std::string data = long_line + "\r\n" + scramble_data_byte('b') + "\r\n";
  EXPECT_EQ(out.substr(0, data.size()), data);
  EXPECT_EQ(out.substr(data.size()), data_file_trailer(TrailerKind::Static));
  EXPECT_STREQ(aircraft_summary.test_date, "02-29-2024");
  EXPECT_STREQ(aircraft_summary.test_time, "23:59:59");
  // The operator comes from the records, not from the old trailer's "Old".
  EXPECT_NE(out.find("Operator=Acme Air\r\n"), std::string::npos);
}

// Copying a copy gives the same bytes, because each copy drops the trailing blank lines and the
// old trailer, so trailers do not pile up.
TEST_F(DataFile, CopiesOfCopiesDoNotGrow) {
  const std::string q(3, scramble_data_byte('q'));
  // A blank line between data lines stays; those at the end of the data go.
  write_file("src.ads", q + "\r\n\r\n" + q + "\n\r\n\r\n");
  ASSERT_EQ(copy_data_file("src.ads", "one.rep", TrailerKind::Dynamic), CopyResult::Done);
  ASSERT_EQ(copy_data_file("one.rep", "two.rep", TrailerKind::Dynamic), CopyResult::Done);
  const std::string one = read_file("one.rep");
  // The inner blank line stays, and the bare LF before the end becomes CR LF.
  EXPECT_EQ(one, q + "\r\n\r\n" + q + "\r\n" + data_file_trailer(TrailerKind::Dynamic));
  EXPECT_EQ(read_file("two.rep"), one);
}

// With no trailer there is no date or time to take, so the records' date and time become empty,
// not the values from set_records.
TEST_F(DataFile, CopyOfAFileWithoutTrailerHasEmptyDateAndTime) {
  write_file("src.ads", std::string(3, scramble_data_byte('q')) + "\r\n");
  ASSERT_EQ(copy_data_file("src.ads", "new.rep", TrailerKind::Dynamic), CopyResult::Done);
  const std::string out = read_file("new.rep");
  EXPECT_NE(out.find("\r\nTest Date=\r\nTest Time=\r\n"), std::string::npos);
}

// The last argument asks for an in-place rewrite. A source that is not a dynamic log gives
// NotDynamic and keeps its bytes; a dynamic log gets a new trailer from the current records.
TEST_F(DataFile, InPlaceRewriteTouchesOnlyDynamicLogs) {
  write_file("static.ads", old_capture("zz"));
  const std::string before = read_file("static.ads");
  EXPECT_EQ(copy_data_file("static.ads", "static.ads", TrailerKind::Dynamic, true), CopyResult::NotDynamic);
  EXPECT_EQ(read_file("static.ads"), before);

  copy_text(aircraft_summary.test_date, "03-14-2024");
  ASSERT_TRUE(write_data_file("dyn.ads", "8D4840D6;1.0;TOP;ES\n", TrailerKind::Dynamic));
  // The date is emptied in memory, so 03-14-2024 after the rewrite can only come from the file's
  // own trailer.
  copy_text(aircraft_summary.test_date, "");
  copy_text(aircraft_summary.tail_number, "N9");
  ASSERT_EQ(copy_data_file("dyn.ads", "dyn.ads", TrailerKind::Dynamic, true), CopyResult::Done);
  const std::string after = read_file("dyn.ads");
  EXPECT_NE(after.find("Tail Number=N9\r\n"), std::string::npos);
  // The old tail number is gone, so the trailer was replaced, not appended.
  EXPECT_EQ(after.find("N123AB"), std::string::npos);
  EXPECT_STREQ(aircraft_summary.test_date, "03-14-2024");
}

TEST_F(DataFile, UnreadableSourceWritesNothing) {
  // When the source cannot be read, no destination file is created.
  EXPECT_EQ(copy_data_file("none.ads", "new.ads", TrailerKind::Static), CopyResult::SourceUnreadable);
  EXPECT_FALSE(std::filesystem::exists("new.ads"));
}

// Both a direct write and a copy onto keep.ads fail under the size limit. The old file stays
// whole, and the folder holds only keep.ads and src.ads afterwards, so no partial file is left
// behind.
TEST_F(DataFile, FailedWriteLeavesTheOldFileWhole) {
  write_file("keep.ads", "old content");
  write_file("src.ads", old_capture(std::string(200000, scramble_data_byte('1'))));
  // A file-size limit makes the writes fail part way, even for root.
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored, so going over the limit makes the write return an error instead of ending
  // the process.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // 65536 bytes is below both 200000-byte contents, so each write stops part way.
  small.rlim_cur = 65536;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool stored = write_data_file("keep.ads", std::string(200000, 'x'), TrailerKind::Static);
  const CopyResult copied = copy_data_file("src.ads", "keep.ads", TrailerKind::Static);
  // The limit and handler are restored right after the calls, before any check runs.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(stored);
  EXPECT_EQ(copied, CopyResult::WriteFailed);
  EXPECT_EQ(read_file("keep.ads"), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator{}), 2);
}

// rewrite_with_outcome reports Done when the content is replaced, OpenFailed when the path cannot
// be opened, and WriteFailed when writing or flushing fails.
TEST_F(DataFile, RewriteOutcomes) {
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  const struct {
    const char* name;
    std::string path;
    std::size_t size;
    rlim_t limit;
    WriteOutcome outcome;
  } cases[] = {
      {"written", "keep.usr", 3000, old_limit.rlim_cur, WriteOutcome::Done},
      {"no such folder", "none/keep.usr", 3000, old_limit.rlim_cur, WriteOutcome::OpenFailed},
      {"fails in the middle", "keep.usr", 300000, 65536, WriteOutcome::WriteFailed},
      // Still in the stream's buffer after the write: the flush fails, which is a write failure.
      {"fails at the flush", "keep.usr", 3000, 1000, WriteOutcome::WriteFailed},
  };
  for (const auto& c : cases) {
    // Each case starts from the same old file.
    write_file("keep.usr", "old content");
    struct rlimit limit = old_limit;
    // The written and no-such-folder cases keep the current limit unchanged.
    limit.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const WriteOutcome outcome = rewrite_with_outcome(c.path, std::string(c.size, 'x'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    // Only Done replaces the content; every failure leaves "old content".
    EXPECT_EQ(read_file("keep.usr"), c.outcome == WriteOutcome::Done ? std::string(c.size, 'x') : "old content")
        << c.name;
  }
  signal(SIGXFSZ, old_handler);
}

// In a folder its user may not write, the user's writable file is written (in place) and a
// write-protected one is refused and left whole. Root writes into any folder, so as root the
// user is another one.
TEST_F(DataFile, ReadOnlyFolderWritesAWritableFileAndLeavesAProtectedOneWhole) {
  char tmpl[] = "/tmp/varnel_ro_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  // reference.ads, written in a writable folder, gives the bytes a successful write must produce.
  ASSERT_TRUE(write_data_file((dir / "reference.ads").string(), "new\n", TrailerKind::Static));
  const std::string written = read_file((dir / "reference.ads").string());
  std::filesystem::create_directory(dir / "ro");
  const std::string writable = (dir / "ro/keep.ads").string(), protected_file = (dir / "ro/kept.ads").string();
  write_file(writable, "old content");
  write_file(protected_file, "old content");
  // 0444 makes kept.ads read-only for its owner.
  ASSERT_EQ(::chmod(protected_file.c_str(), 0444), 0);
  const bool as_other = geteuid() == 0;
  if (as_other) {
    // As root, the outer folder is opened to others, and ro and both files are given to the other
    // user, so that user owns what it writes.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    for (const auto& p : {dir / "ro", std::filesystem::path(writable), std::filesystem::path(protected_file)})
      ASSERT_EQ(::chown(p.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
  }
  // 0500 lets the owner list and enter ro but not create anything in it.
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0500), 0);
  const auto write_both = [&] {
    return std::string(write_data_file(writable, "new\n", TrailerKind::Static) ? "1" : "0") +
           (write_data_file(protected_file, "new\n", TrailerKind::Static) ? "1" : "0");
  };
  // The ASSERT below stops the test if no result comes back from the other user.
  const std::optional<std::string> results = as_other ? testing::as_other_user(write_both) : write_both();
  ASSERT_TRUE(results.has_value());
  // "10": the writable file was written and the protected one refused.
  EXPECT_EQ(*results, "10");
  EXPECT_EQ(read_file(writable), written);
  EXPECT_EQ(read_file(protected_file), "old content");
  ::chmod((dir / "ro").c_str(), 0700);
  std::filesystem::remove_all(dir);
}

// What the test above leaves goes with its working folder, also for a user who cannot write
// into a read-only folder.
TEST(ShellFixtureCleanUp, ReadOnlyFoldersGoWithTheWorkingFolder) {
  char tmpl[] = "/tmp/varnel_shell_ro_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  std::filesystem::create_directories(dir / "a/ro");
  std::ofstream(dir / "a/ro/keep.ads") << "old content";
  // Both folder levels lose owner write, so remove_tree must cope with folders at two levels whose
  // entries cannot be deleted as they stand.
  std::filesystem::permissions(dir / "a/ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::filesystem::permissions(dir / "a", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ShellFixture::remove_tree(dir);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace varnel
