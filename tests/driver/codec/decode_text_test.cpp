/*
 * Exercises DecodeText, which builds "label=value" items separated by "; " inside a
 * caller-supplied char buffer and keeps that buffer a terminated C string after every call. Calls
 * chain, so one expression can add several items, raw appends and hex or integer items in order.
 * The tests cover separator placement, resetting with clear and set, copying of high bytes one for
 * one, and the size limit. To check the limit, the writer is given fewer bytes than the array
 * holds, and the array is prefilled with 'Z' so any write past the limit would show.
 */
#include "driver/codec/decode_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/codec/number_format.h"

namespace codec {
namespace {

// The first item gets no separator and each later item is preceded by "; ". append adds its text
// with no separator, so the closing quote sticks to 38000. item_named prints the name and then the
// code in hex in parentheses.
TEST(DecodeText, ItemsAreJoinedBySemicolonAndBlank) {
  char buf[128];
  DecodeText t(buf, sizeof buf);
  // The constructor alone must leave an empty C string in the buffer.
  EXPECT_STREQ(buf, "");
  t.item("Register", "05 (0x5)").item_int("Type Code", -11).item_hex("AA", 0x4840D6, 6).item_hex("AP", 0x1F);
  t.item_named("Emergency", "None", 0).item_int("Alt", 38000).append("'");
  EXPECT_STREQ(t.c_str(),
               "Register=05 (0x5); Type Code=-11; AA=0x4840D6; AP=0x1F; Emergency=None (0x0); Alt=38000'");
  // size() counts the characters written, not the terminator, so it must match strlen of the
  // shared buffer.
  EXPECT_EQ(t.size(), std::strlen(buf));
  EXPECT_FALSE(t.truncated());
}

TEST(DecodeText, ClearAndSetStartAfresh) {
  char buf[32];
  DecodeText t(buf, sizeof buf);
  t.item("A", "1");
  // set replaces the whole content instead of adding an item, so the earlier "A=1" is gone.
  t.set("--");
  EXPECT_STREQ(buf, "--");
  t.clear();
  EXPECT_TRUE(t.empty());
  t.item("B", "2");
  EXPECT_STREQ(buf, "B=2") << "no separator before the first item after a clear";
}

TEST(DecodeText, KeepsHighBytesAsSingleBytes) {
  char buf[32];
  DecodeText t(buf, sizeof buf);
  // The high bytes must come through as the same single bytes, with nothing widened or escaped.
  t.item("Heading", num::fixed(243.9844, 4)).append("\xB0").append(" \xB1");
  EXPECT_EQ(std::string(buf), "Heading=243.9844\xB0 \xB1");
}

// Every way of writing stops at the buffer's end, one byte kept for the terminator.
TEST(DecodeText, NeverWritesPastItsBuffer) {
  char storage[16];
  std::memset(storage, 'Z', sizeof storage);
  // Only 8 of the 16 bytes are handed over: at most 7 characters plus the terminator, and
  // storage[8] still being 'Z' shows that nothing spilled.
  DecodeText t(storage, 8);
  t.append("0123456789");
  EXPECT_STREQ(storage, "0123456");
  EXPECT_TRUE(t.truncated());
  // Once the buffer is full, item, append and item_hex all add nothing, and size stays at 7.
  t.item("X", "Y").append("long text").item_hex("H", 0xFFFF, 10);
  EXPECT_EQ(t.size(), 7u);
  EXPECT_EQ(storage[8], 'Z');

  // clear also resets the truncated flag, so the flag describes only the text since the last
  // reset.
  t.clear();
  EXPECT_FALSE(t.truncated());
  t.append("abcdefghij");
  EXPECT_STREQ(storage, "abcdefg");
  EXPECT_TRUE(t.truncated());
  EXPECT_EQ(storage[8], 'Z');

  // A zero-size writer writes not even a terminator: storage[0] still holds the 'a' from the text
  // before.
  DecodeText none(storage, 0);
  none.append("x").item("A", "B").item_int("C", 1).item_hex("D", 2);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(storage[0], 'a');
}

// A number item that reaches the end is cut there like any other text.
TEST(DecodeText, NumberItemsCutAtTheEnd) {
  // Each case gives the text written before a number item, the item kind and value, and the exact
  // text and truncation flag expected.
  const struct {
    const char* before;  // text written first, or nullptr
    bool hex;
    long value;
    const char* expected;
    bool truncated;
  } cases[] = {
      {nullptr, true, 0x4840D6, "AA=0x484", true}, {nullptr, false, -12345, "AA=-1234", true},
      {"A=1", false, 12345, "A=1; AA=", true},     {"A=", true, 0x5, "A=; AA=0", true},
      {nullptr, true, 0x123, "AA=0x123", false},   {"A", false, -7, "A; AA=-7", false},
  };
  for (const auto& c : cases) {
    char storage[12];
    std::memset(storage, 'Z', sizeof storage);
    // Size 9 allows 8 characters. For example, "A=1" plus "; AA=" fills all 8, so the value 12345
    // is dropped whole and truncated is set. "A; AA=-7" is exactly 8 characters, so it fits
    // untruncated.
    DecodeText t(storage, 9);
    if (c.before) t.append(c.before);
    if (c.hex)
      t.item_hex("AA", static_cast<unsigned long>(c.value));
    else
      t.item_int("AA", c.value);
    EXPECT_STREQ(storage, c.expected) << c.expected;
    EXPECT_EQ(t.truncated(), c.truncated) << c.expected;
    EXPECT_EQ(storage[9], 'Z');
  }
}

}  // namespace
}  // namespace codec
