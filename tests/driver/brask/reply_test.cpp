/*
 * Tests the reply splitting and history parsing declared in reply.h. split_reply cuts a reply of
 * KEY=value fields, separated by ";" and ended by a CR, into value slots, and splits each value
 * again at commas; values_of turns the slots it reports into strings. parse_history reads the
 * COUN, DATA, TIME, CHAN and optional TYPE fields of each entry into parallel tables. The local
 * History struct holds those tables pre-filled with stale values, so each test can tell which rows
 * the parse wrote, cleared or left alone.
 */
#include "driver/brask/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brask {
namespace {

// Copies only the first n slots, where n is split_reply's return, so an empty vector means it
// reported zero values; slots past n are never read.
std::vector<std::string> values_of(const std::string& reply) {
  ValueSlots slots;
  const int n = split_reply(reply, slots);
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.emplace_back(slots[i]);
  return v;
}

struct SplitCase {
  const char* reply;
  std::vector<std::string> values;
  // Prints only the reply text, so a failing case is named by its input rather than by the bytes
  // of the whole struct.
  friend void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.reply));
  }
};

class SplitReply : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitReply, GivesTheValuesInOrder) { EXPECT_EQ(values_of(GetParam().reply), GetParam().values); }

// Each expected vector is what split_reply leaves in its first n slots; comma pieces of one value
// take consecutive slots, as in "B=2,3" giving "2" and "3".
INSTANTIATE_TEST_SUITE_P(Cases, SplitReply,
                         ::testing::Values(
                             // A CR ends the last field; without it the text after the last ";" is no field.
                             SplitCase{"A=1;B=2,3\r", {"1", "2", "3"}}, SplitCase{"A=1;B=2,3", {"1"}},
                             // A field without "=" ends the split.
                             SplitCase{"A=1;B\r", {"1"}}, SplitCase{"A=1;B;C=3\r", {"1"}},
                             // A later "=" in a field replaces the earlier one.
                             SplitCase{"A=x=5;B=6\r", {"5", "6"}},
                             // Empty values and pieces still take their slots.
                             SplitCase{"A=;B=,7\r", {"", "", "7"}}, SplitCase{"COUN=--\r", {"--"}},
                             // No "=" after the first character: the CR ends nothing.
                             SplitCase{"=5\r", {}}, SplitCase{"plain text\r", {}},
                             // An "=" as the first character is still the field's "=".
                             SplitCase{"=5;A=1\r", {"5"}}, SplitCase{"=5;A=1;\r", {"5", "1"}},
                             // Blank after ";" belongs to the next key, not to the value.
                             SplitCase{"STAT=ON; SYNC=OFF\r", {"ON", "OFF"}}));

// Each of the 25 fields ends with its own ";", so no CR is needed; the count of 20 and v[19] being
// "19" show that the first twenty are kept in order.
TEST(SplitReplyLimits, TwentyValuesAtMostAndEachWithin79Characters) {
  std::string reply;
  for (int i = 0; i < 25; ++i) reply += "K=" + std::to_string(i) + ";";
  const auto v = values_of(reply);
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v[19], "19");

  // A 120-character value is cut to 79 characters, and the following field B is still read, so the
  // cut does not shift later values.
  const std::string longer(120, 'x');
  const auto w = values_of("A=" + longer + ";B=1\r");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0], std::string(79, 'x'));
  EXPECT_EQ(w[1], "1");
}

TEST(SplitReplyLimits, CommaPiecesBeyondTwentyAreDropped) {
  std::string reply = "A=";
  // Piece i is the digit i % 10, so slot 10 holds "0"; with the trailing comma there are more than
  // 30 pieces, and only 20 are kept.
  for (int i = 0; i < 30; ++i) reply += std::to_string(i % 10) + ",";
  reply += "\r";
  const auto v = values_of(reply);
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v[10], "0");
}

// History --------------------------------------------------------------------------

struct History {
  // Five parallel tables, one row per entry; the constructor gives each row a stale value that a
  // parse can overwrite or clear.
  unsigned long count[kHistoryEntries];
  char data[kHistoryEntries][kHistoryDataSize];
  char time[kHistoryEntries][kHistoryTimeSize];
  short channel[kHistoryEntries];
  short type[kHistoryEntries];

  // The stale marks 77, "stale", 5 and -7 differ from anything the replies below carry, so a test
  // can tell a row that was written or cleared from one that was left alone.
  History() {
    for (int i = 0; i < kHistoryEntries; ++i) {
      count[i] = 77;
      std::snprintf(data[i], kHistoryDataSize, "stale");
      std::snprintf(time[i], kHistoryTimeSize, "stale");
      channel[i] = 5;
      type[i] = -7;
    }
  }
  int parse(const std::string& reply, bool types) {
    // When types is false the type table is passed as nullptr, which is how a history without
    // types is asked for.
    return parse_history(reply, {count, data, time, channel, types ? type : nullptr});
  }
};

// Builds one entry as the instrument reports it; a negative type leaves out the TYPE field, as for
// an entry reported without one.
std::string entry(int count, const std::string& hex, const std::string& time, const std::string& chan,
                  int type = -1) {
  std::string e = "COUN=" + std::to_string(count) + "; DATA=0x" + hex + "; TIME=" + time + "; CHAN=" + chan;
  if (type >= 0) e += "; TYPE=" + std::to_string(type);
  return e;
}

std::string reply_of(const std::vector<std::string>& entries) {
  std::string r;
  // Entries are joined by "; " and the last one is ended by CR LF, so the final CHAN value is
  // followed by "\r\n".
  for (std::size_t i = 0; i < entries.size(); ++i) r += entries[i] + (i + 1 < entries.size() ? "; " : "\r\n");
  return r;
}

// Two data texts of different lengths, 28 and 14 characters, so that rows holding the wrong text
// are caught.
const std::string kSq1 = "8DA1B2C3990C7A8D2004E1A2B3C4";
const std::string kSq2 = "5DA1B2C3123456";

TEST(History, EmptyHistoryGivesZeroCountsAndEmptyTexts) {
  History h;
  // "COUN=--" yields 0 entries, and every row, stale ones included, is cleared to a zero count and
  // empty texts.
  EXPECT_EQ(h.parse("COUN=--\r\n", false), 0);
  for (int i = 0; i < kHistoryEntries; ++i) {
    EXPECT_EQ(h.count[i], 0u);
    EXPECT_STREQ(h.data[i], "");
    EXPECT_STREQ(h.time[i], "");
    EXPECT_EQ(h.channel[i], 0);
  }
}

// Rows 3 and later are cleared to a zero count even though only three entries came, while the type
// table is never touched.
TEST(History, ThreeEntriesFillTheFirstThreeAndClearTheRest) {
  History h;
  const auto r = reply_of(
      {entry(1, kSq1, "12.345", "TOP"), entry(2, kSq2, "12.500", "BOTT"), entry(3, kSq1, "13.000", "top")});
  EXPECT_EQ(h.parse(r, false), 3);
  EXPECT_EQ(h.count[0], 1u);
  EXPECT_EQ(h.count[2], 3u);
  EXPECT_STREQ(h.data[0], kSq1.c_str());
  EXPECT_STREQ(h.data[1], kSq2.c_str());
  EXPECT_STREQ(h.time[1], "12.500");
  EXPECT_EQ(h.channel[0], 0);
  EXPECT_EQ(h.channel[1], 1);  // "BOTT"
  // Only an exact "TOP" gives channel 0; any other text, lower case included, gives 1.
  EXPECT_EQ(h.channel[2], 1);  // lower-case "top" is not TOP
  for (int i = 3; i < kHistoryEntries; ++i) EXPECT_EQ(h.count[i], 0u);
  EXPECT_EQ(h.type[0], -7);  // the history without types leaves them
}

TEST(History, LastChannelEndedByCarriageReturnHasNoCr) {
  History h;
  // Here the channel text is followed by "\r\n"; channel 0 shows that the line end is not kept as
  // part of the value compared with "TOP".
  EXPECT_EQ(h.parse(reply_of({entry(4, kSq2, "1.000", "TOP")}), false), 1);
  EXPECT_EQ(h.channel[0], 0);
}

TEST(History, TwelveEntriesGiveTheFirstTen) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 12; ++i) entries.push_back(entry(i, kSq2, std::to_string(i) + ".000", "TOP", i));
  History h;
  // The return of 10, with row 9 holding entry 10, shows that the eleventh and twelfth entries are
  // dropped.
  EXPECT_EQ(h.parse(reply_of(entries), true), 10);
  EXPECT_EQ(h.count[9], 10u);
  EXPECT_EQ(h.type[9], 10);
  EXPECT_STREQ(h.time[9], "10.000");
}

TEST(History, WithTypesReadsEachEntrysType) {
  History h;
  const auto r = reply_of({entry(1, kSq1, "1.5", "TOP", 17), entry(2, kSq2, "2.5", "BOTT", 5)});
  EXPECT_EQ(h.parse(r, true), 2);
  EXPECT_EQ(h.type[0], 17);
  EXPECT_EQ(h.type[1], 5);
  EXPECT_EQ(h.channel[1], 1);
  // Row 2 keeps its stale -7: rows past the parsed entries are cleared in the count table but left
  // in the type table.
  EXPECT_EQ(h.type[2], -7);  // not reported: left
}

TEST(History, EntryWithoutTypeKeepsItsPlace) {
  History h;
  const auto r = reply_of({entry(1, kSq1, "1.5", "TOP"), entry(2, kSq2, "2.5", "BOTT", 11)});
  EXPECT_EQ(h.parse(r, true), 2);
  EXPECT_STREQ(h.data[0], kSq1.c_str());
  // An entry without TYPE gets type 0 in its own row, and the next entry's type stays in row 1
  // rather than moving up.
  EXPECT_EQ(h.type[0], 0);
  EXPECT_STREQ(h.data[1], kSq2.c_str());
  EXPECT_EQ(h.type[1], 11);
}

TEST(History, OverlongTextsAreCut) {
  History h;
  const std::string hex(70, 'A');
  const std::string time(30, '9');
  EXPECT_EQ(h.parse(reply_of({entry(1, hex, time, "TOP")}), false), 1);
  // A 70-character data text is kept as its first 49 characters and a 30-character time as its
  // first 19; the entry still counts.
  EXPECT_EQ(std::string(h.data[0]), std::string(49, 'A'));
  EXPECT_EQ(std::string(h.time[0]), std::string(19, '9'));
}

// A malformed entry stops the parse; complete entries before it stay, and the broken one leaves
// row 1 with a zero count.
TEST(History, MalformedRepliesEndTheParseKeepingCompleteEntries) {
  const std::string good = entry(1, kSq1, "1.5", "TOP");
  const struct {
    std::string reply;
    int entries;
  } cases[] = {
      {good + "; COUN=2; DATA=5DA1\r\n", 1},              // data without ";"
      {good + "; COUN=2; DATA=--; TIME=3\r\n", 1},        // no "0x" for the data
      {good + "; COUN=2; DATA=0x5DA1; TIME\r\n", 1},      // time without "="
      {good + "; COUN=2; DATA=0x5DA1; TIME=3; CHAN", 1},  // channel without "="
      {"COUN=", 0},
      {"COUN=;;;;;;", 0},
      {std::string("COUN=1; ") + std::string(2000, 'x'), 0},
  };
  // A fresh History per case keeps the stale marks, so the zero count in row 1 shows the row was
  // cleared rather than never touched.
  for (const auto& c : cases) {
    History h;
    EXPECT_EQ(h.parse(c.reply, true), c.entries) << c.reply;
    EXPECT_STREQ(h.data[0], c.entries ? kSq1.c_str() : "") << c.reply;
    EXPECT_EQ(h.count[1], 0u) << c.reply;
  }
}

TEST(History, CountsAndChannelsMayBeLeftOut) {
  History h;
  const auto r = reply_of({entry(1, kSq1, "1.5", "TOP", 3), entry(2, kSq2, "2.5", "BOTT", 4)});
  for (short* type : {h.type, static_cast<short*>(nullptr)})
    EXPECT_EQ(parse_history(r, {nullptr, h.data, h.time, nullptr, type}), 2);
  EXPECT_STREQ(h.data[1], kSq2.c_str());
  EXPECT_STREQ(h.time[0], "1.5");
  EXPECT_EQ(h.type[1], 4);
  // The empty marker still clears the data and time tables when the count and channel tables are
  // null.
  EXPECT_EQ(parse_history("COUN=--\r\n", {nullptr, h.data, h.time, nullptr, nullptr}), 0);
  EXPECT_STREQ(h.data[0], "");
}

TEST(History, CountOrTypeTheTablesCannotHoldIsAMalformedEntry) {
  const std::string good = entry(1, kSq1, "1.5", "TOP", 17);
  // 99999999999, 4294967297 (2^32 + 1) and -1 are refused as counts, so the second entry is
  // malformed and row 1 is cleared.
  for (const char* bad : {"COUN=99999999999", "COUN=4294967297", "COUN=-1"}) {
    History h;
    EXPECT_EQ(h.parse(good + "; " + bad + "; DATA=0x5DA1; TIME=2; CHAN=TOP; TYPE=3\r\n", true), 1) << bad;
    EXPECT_EQ(h.count[1], 0u) << bad;
    EXPECT_STREQ(h.data[1], "") << bad;
  }
  // 32768 and -32769 lie just outside the range of short; the second entry is then malformed and
  // its type row keeps the stale -7, while row 0 keeps 17.
  for (const char* bad : {"TYPE=99999999999", "TYPE=32768", "TYPE=-32769"}) {
    History h;
    EXPECT_EQ(h.parse(good + "; COUN=2; DATA=0x5DA1; TIME=2; CHAN=TOP; " + bad + "\r\n", true), 1) << bad;
    EXPECT_EQ(h.type[0], 17) << bad;
    EXPECT_EQ(h.type[1], -7) << bad;
  }
  History h;
  // The largest accepted values, 2147483647 as count and 32767 as type, pass unchanged.
  EXPECT_EQ(h.parse(reply_of({entry(2147483647, kSq1, "1", "TOP", 32767)}), true), 1);
  EXPECT_EQ(h.count[0], 2147483647u);
  EXPECT_EQ(h.type[0], 32767);
}

TEST(History, EmptyMarkerAnywhereMeansEmpty) {
  History h;
  // A lower-case empty marker after a complete entry still empties the whole result, clearing row
  // 0 as well.
  EXPECT_EQ(h.parse(entry(1, kSq1, "1.5", "TOP") + "; coun=--\r\n", false), 0);
  EXPECT_EQ(h.count[0], 0u);
}

}  // namespace
}  // namespace brask
