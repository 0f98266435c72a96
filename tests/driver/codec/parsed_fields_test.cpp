/*
 * Checks Split_Parsed_Fields, which splits a "NAME=value; ..." text into the shared parsed_fields
 * table, storing each value in the next slot. A value is what follows the last '=' of its field,
 * and ';', CR and LF end a field. A field with no '=' stops the split. An empty text leaves the
 * table as it was, while any other text clears every slot first. The table keeps 40 slots of
 * kParsedFieldWidth - 1 characters.
 */
#include "driver/codec/parsed_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace codec {
namespace {

class SplitParsedFields : public ::testing::Test {
 protected:
  void SetUp() override { Split_Parsed_Fields("x"); }  // a text with no field: every slot clear
  static std::string slot(int k) { return parsed_fields[k]; }
};

TEST_F(SplitParsedFields, SplitsReplyTexts) {
  Split_Parsed_Fields("DF=17; CA=5; AA=0x4840D6; II=0x8; ME=0x202CC371C32CE0");
  EXPECT_EQ(slot(0), "17");
  EXPECT_EQ(slot(1), "5");
  EXPECT_EQ(slot(2), "0x4840D6");
  EXPECT_EQ(slot(3), "0x8");
  EXPECT_EQ(slot(4), "0x202CC371C32CE0");
  EXPECT_EQ(slot(5), "");
}

TEST_F(SplitParsedFields, AFieldWithoutEqualsSignEndsTheSplitting) {
  // "B" has no '=', so the split stops there and C=3 is never stored.
  Split_Parsed_Fields("A=1; B; C=3");
  EXPECT_EQ(slot(0), "1");
  EXPECT_EQ(slot(1), "");
  EXPECT_EQ(slot(2), "");
}

TEST_F(SplitParsedFields, ValueFollowsTheLastEqualsSign) {
  Split_Parsed_Fields("A=B=2; C=3");
  EXPECT_EQ(slot(0), "2");
  EXPECT_EQ(slot(1), "3");
}

TEST_F(SplitParsedFields, LineEndsSeparateLikeSemicolons) {
  for (const char* text : {"A=1; B=2", "A=1\r\nB=2", "A=1\rB=2", "A=1\nB=2"}) {
    SetUp();
    Split_Parsed_Fields(text);
    EXPECT_EQ(slot(0), "1") << text;
    EXPECT_EQ(slot(1), "2") << text;
  }
}

TEST_F(SplitParsedFields, LineEndsBeforeTheFirstEqualsSignDoNotSeparate) {
  // Before the first '=' a line end is part of the name, so "X\r\nA" is one name and 1 goes to
  // slot 0.
  Split_Parsed_Fields("X\r\nA=1");
  EXPECT_EQ(slot(0), "1");
}

TEST_F(SplitParsedFields, EmptyTextKeepsTheSlotsAndAnyOtherClearsThemAll) {
  Split_Parsed_Fields("A=1; B=2; C=3");
  Split_Parsed_Fields("");
  EXPECT_EQ(slot(2), "3");
  Split_Parsed_Fields("A=9");
  EXPECT_EQ(slot(0), "9");
  EXPECT_EQ(slot(1), "");
  EXPECT_EQ(slot(2), "");
  Split_Parsed_Fields("A; B=2");
  EXPECT_EQ(slot(0), "") << "cleared even when nothing is stored";
}

TEST_F(SplitParsedFields, LongValuesAndManyFieldsStayInsideTheTable) {
  const std::string long_value(5000, '7');
  // The 5000 sevens are cut to the slot width, yet the split still finds B after them.
  Split_Parsed_Fields(("A=" + long_value + "; B=2").c_str());
  EXPECT_EQ(slot(0), std::string(kParsedFieldWidth - 1, '7'));
  EXPECT_EQ(slot(1), "2");

  std::string many;
  // Sixty fields are written, but only slots 0 to 39 exist.
  for (int i = 0; i < 60; ++i) many += "F=" + std::to_string(i) + ";";
  Split_Parsed_Fields(many.c_str());
  EXPECT_EQ(slot(39), "39");
  EXPECT_EQ(slot(40), "") << "only 40 fields are tracked";
}

}  // namespace
}  // namespace codec
