#include "app/core/keypad_logic.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

// Keys as text: 'C' clear, '<' backspace, '-' the sign key, others as typed.
void press(NumericEntry& e, const std::string& keys) {
  for (char k : keys) numeric_entry_key(e, k == 'C' ? kKeyClearEntry : k == '<' ? kKeyBackspaceEntry : k);
}

TEST(NumericKeys, SequencesFromTheEditingRules) {
  const struct {
    double maximum, minimum;
    int decimals;
    std::string start, keys, field;
  } cases[] = {
      {999, 0, 2, "", "1.257", "1.25"},           // no third decimal
      {999, 0, 0, "", "9999", "999"},             // the bound refuses the fourth 9
      {5, 0, 0, "3", "9", "9"},                   // the first key replaces, even beyond the bound
      {5, 0, 0, "3", "99", "9"},
      {-93, -130, 1, "-100.0", "C", "-"},         // a level in dBm
      {-93, -130, 1, "-100.0", ".", "-."},
      {-93, -130, 1, "-100.0", "C.5", "-.5"},
      {100, -100, 0, "", "25-", "-25"},           // the sign key
      {100, -100, 0, "", "25--", "+25"},
      {100, -20, 0, "", "25-", "25"},             // -25 would be below the minimum
      {100, 0, 0, "12", "<", ""},                 // backspace right after opening clears
      {100, 0, 0, "", "12<", "1"},
      {100, 0, 0, "", "1<5", "5"},                // emptied: the next digit starts afresh
      {100, 0, 2, "", "5..", "5."},
      {1e30, 0, 0, "", std::string(25, '9'), std::string(20, '9')},  // capped at the field's size
  };
  for (const auto& c : cases) {
    NumericEntry e = numeric_entry_setup(c.maximum, c.minimum, c.decimals, 20);
    e.text = c.start;
    press(e, c.keys);
    EXPECT_EQ(e.text, c.field) << c.start << " + " << c.keys;
  }
}

TEST(NumericKeys, DoneStoresInRangeValuesAndTheSentinels) {
  const struct {
    double maximum, minimum;
    int decimals;
    std::string field;
    bool negate;
    double before, after;
  } cases[] = {
      {999, 0, 0, "9", false, 3, 9},
      {5, 0, 0, "9", false, 3, 3},                 // out of range: kept
      {100, 0, 0, "No Info", false, 3, KEYPAD_NO_INFO},
      {100, 0, 0, "", false, 3, KEYPAD_BLANK},
      {5000, 0, 0, "1500", true, -200, -1500},     // "Dn" selected
      {-93, -130, 1, "-100.5", false, -95, -100.5},
      {1e30, -1e30, 11, "99999999999999999999", false, 0, 99999999999999999999.0},  // no integer overflow
      {99.999, 0, 2, "99.99", false, 0, 0},        // the maximum counts truncated: 99
  };
  for (const auto& c : cases) {
    NumericEntry e = numeric_entry_setup(c.maximum, c.minimum, c.decimals, 20);
    e.text = c.field;
    double v = c.before;
    numeric_entry_result(e, c.negate, v);
    EXPECT_DOUBLE_EQ(v, c.after) << c.field;
  }
}

TEST(CutText, CutsInsteadOfRounding) {
  EXPECT_EQ(cut_text(1.239, 2), "1.23");
  EXPECT_EQ(cut_text(-1500, 0), "-1500");
  EXPECT_EQ(cut_text(59.99999, 4), "59.9999");
  EXPECT_DOUBLE_EQ(entry_number("-12.5x"), -12.5);
  EXPECT_DOUBLE_EQ(entry_number("No Info"), 0.0);
}

TEST(HexOctalKeys, EntriesAndBases) {
  const struct {
    bool mode3a;
    std::string keys;  // 'T' toggles the base
    std::string field, result;
  } cases[] = {
      {false, "4840D6", "4840D6", "4840D6"},
      {false, "4840D6T", "22040326", "4840D6"},
      {false, "4840D6TT", "4840D6", "4840D6"},
      {false, "4840D61", "4840D6", "4840D6"},   // a seventh digit is ignored
      {false, "T123456701", "12345670", "29CBB8"},  // a ninth octal digit is ignored
      {true, "7700", "7700", "000FC0"},
      {true, "77009", "7700", "000FC0"},         // a fifth digit and 8, 9 are ignored
      {true, "78A9", "7", "000007"},
      {true, "T12", "12", "00000A"},             // the base of a Mode 3/A code is fixed
      {false, "", "", ""},
  };
  for (const auto& c : cases) {
    HexOctalEntry e;
    e.mode3a = c.mode3a;
    e.octal = c.mode3a;
    e.text = "FFFF";  // the first key replaces what the caller passed
    if (c.keys.empty()) e.text.clear();
    for (char k : c.keys) {
      if (k == 'T')
        hex_octal_toggle(e);
      else
        hex_octal_key(e, k);
    }
    EXPECT_EQ(e.text, c.field) << c.keys;
    EXPECT_EQ(hex_octal_result(e), c.result) << c.keys;
  }
}

TEST(PositionKeys, OpeningShowsTheFieldsOfEachFormat) {
  const struct {
    double value;
    int axis, format;
    std::string d, m, s;
    int hemisphere;
  } cases[] = {
      {45.5125, 0, 2, "45", "30", "45.0000", 0},
      {45.1234567, 0, 0, "45.123456", "", "", 0},
      {-122.5, 1, 1, "122", "30.00000", "", 1},
      {-0.99999999, 0, 2, "0", "59", "59.9999", 1},
      {KEYPAD_BLANK, 0, 2, "", "", "", 0},
  };
  for (const auto& c : cases) {
    PositionEntry e;
    position_entry_open(e, c.value, c.axis, c.format);
    EXPECT_EQ(e.labels[0], c.d) << c.value;
    EXPECT_EQ(e.labels[1], c.m) << c.value;
    EXPECT_EQ(e.labels[2], c.s) << c.value;
    EXPECT_EQ(e.hemisphere, c.hemisphere) << c.value;
  }
}

TEST(PositionKeys, DoneRightAwayOrAfterSelectingKeepsTheValue) {
  PositionEntry e;
  position_entry_open(e, 45.5125, 0, 2);
  EXPECT_TRUE(commit_position_entry(e));
  EXPECT_DOUBLE_EQ(e.working, 45.5125);
  position_entry_select(e, kSeconds);
  EXPECT_EQ(e.text, "45.0000");
  EXPECT_TRUE(commit_position_entry(e));
  EXPECT_NEAR(e.working, 45.5125, 1e-12);
}

TEST(PositionKeys, FieldLimitsWhileTyping) {
  const struct {
    int axis, field;
    std::string keys, entry;
  } cases[] = {
      {0, kDegrees, "91", "9"},    // above 90 cannot be typed
      {0, kDegrees, "90", "90"},
      {1, kDegrees, "180", "180"},
      {1, kDegrees, "181", "18"},
      {0, kMinutes, "61", "6"},
      {0, kMinutes, "60", "60"},
      {0, kSeconds, "5.12345", "5.1234"},
      {0, kMinutes, ".5", "0."},   // no decimals for minutes in this format
      {0, kSeconds, "12<<3", "3"},
  };
  for (const auto& c : cases) {
    PositionEntry e;
    position_entry_open(e, 10.0, c.axis, 2);
    position_entry_select(e, c.field);
    for (char k : c.keys) position_entry_key(e, k == '<' ? kKeyBackspaceEntry : k);
    EXPECT_EQ(e.text, c.entry) << c.keys;
  }
}

TEST(PositionKeys, BlankAndOutOfRangeTotals) {
  PositionEntry e;
  position_entry_open(e, 45.0, 0, 2);
  position_entry_blank(e);
  EXPECT_TRUE(commit_position_entry(e));
  EXPECT_EQ(e.working, KEYPAD_BLANK);

  position_entry_open(e, 90.0, 0, 1);
  position_entry_select(e, kMinutes);
  for (char k : std::string("30")) position_entry_key(e, k);
  EXPECT_FALSE(commit_position_entry(e));  // 90 degrees 30 minutes

  position_entry_open(e, 10.0, 1, 0);
  e.hemisphere = 1;
  position_entry_select(e, kDegrees);
  for (char k : std::string("12.5")) position_entry_key(e, k);
  EXPECT_EQ(position_entry_enter(e), 1);
  EXPECT_EQ(e.labels[0], "12.500000");
  EXPECT_DOUBLE_EQ(e.working, -12.5);
}

TEST(CategoryTexts, FirstMatchingPairInOrder) {
  EXPECT_EQ(parse_nacv_text("< 0.3 m/s"), 0);  // the value text must match as written
  EXPECT_EQ(parse_nacv_text("<0.3M/S"), 4);
  EXPECT_EQ(parse_nacv_text("< 10m/s"), 1);
  EXPECT_EQ(parse_nacp_text("EPU >= 18.52 km"), 12);
  EXPECT_EQ(parse_nacp_text("EPU > 18.52km"), 0);
  EXPECT_EQ(parse_nacp_text("EPU < 92.6m"), 8);
  EXPECT_EQ(parse_nacp_text("EPU < 3m"), 11);
  EXPECT_EQ(parse_sil_text("<= 1E-7"), 3);
  EXPECT_EQ(parse_sil_text_alt("> 1e-3"), 0);
}

}  // namespace
}  // namespace varnel
