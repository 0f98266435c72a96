// The simulator's script: which response answers a command.
#include <gtest/gtest.h>

#include "tools/sim/device.h"

namespace varnel::sim {
namespace {

// Feeds bytes to the device and collects the bytes of each response, one for each complete
// command, with "" where the device stays silent.
std::vector<std::string> answers(LineDevice& d, std::string_view bytes) {
  std::vector<std::string> out;
  for (const Response& r : d.receive(bytes)) out.push_back(r.bytes);
  return out;
}

TEST(IoSimDevice, QueueThenRulesThenHandlerThenDefault) {
  LineDevice d;
  d.set_default(reply("DEFAULT\n"));
  d.on("*IDN?", reply("ID\n"));
  d.on_prefix(":MEAS", reply("MEAS\n"));
  d.on_prefix(":MEAS:VOLT", reply("never: the earlier rule wins\n"));
  d.set_handler([](const std::string& c) { return c.rfind("H", 0) == 0 ? reply("H:" + c + "\n") : silence(); });
  d.push(reply("QUEUED\n"));
  // A queued response answers the next command, whatever it is, before any rule is tried.
  EXPECT_EQ(answers(d, "*IDN?\r\n"), std::vector<std::string>{"QUEUED\n"});
  // Rules are tried in the order they were added, so ":MEAS" answers first; the handler's silence
  // for OTHER keeps the default from answering.
  EXPECT_EQ(answers(d, "*IDN?\r\n:MEAS:VOLT?\nHELLO\nOTHER\n"),
            (std::vector<std::string>{"ID\n", "MEAS\n", "H:HELLO\n", ""}));
  // After clear_script even the default is gone, but the transcript still holds every command with
  // its terminator.
  d.clear_script();
  EXPECT_EQ(answers(d, "*IDN?\n"), std::vector<std::string>{""});
  EXPECT_EQ(d.transcript().received(),
            (std::vector<std::string>{"*IDN?\r\n", "*IDN?\r\n", ":MEAS:VOLT?\n", "HELLO\n", "OTHER\n", "*IDN?\n"}));
}

// A command is in the transcript once the device answered it, so that a test that waits for
// it there finds what the device made of it.
TEST(IoSimDevice, ACommandIsRecordedOnceAnswered) {
  LineDevice d;
  std::vector<std::size_t> recorded_before;
  d.set_handler([&](const std::string&) {
    // The handler sees 0 entries before A and 1 before B, so a command is recorded only after it
    // is answered.
    recorded_before.push_back(d.transcript().received().size());
    return silence();
  });
  answers(d, "A\nB\n");
  EXPECT_EQ(recorded_before, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(d.transcript().received(), (std::vector<std::string>{"A\n", "B\n"}));
}

TEST(IoSimDevice, CommandsWaitForTheirTerminator) {
  LineDevice d('\r');
  d.on("A", reply("a"));
  // A command without its '\r' stays buffered until the next chunk ends it; reset_input drops that
  // part, so a lone '\r' is one empty command.
  EXPECT_TRUE(answers(d, "A").empty());
  EXPECT_EQ(answers(d, "\rA\r"), (std::vector<std::string>{"a", "a"}));
  d.reset_input();
  EXPECT_TRUE(answers(d, "A").empty());
  d.reset_input();
  EXPECT_TRUE(answers(d, "\r").size() == 1);  // an empty command
}

TEST(IoSimDevice, RawModeTakesEveryChunkAsItIs) {
  LineDevice d;
  d.set_raw();
  // In raw mode each chunk is one command, matched byte for byte.
  d.on(std::string("\xF0\x01\x80", 3), reply("ok"));
  EXPECT_EQ(answers(d, std::string_view("\xF0\x01\x80", 3)), std::vector<std::string>{"ok"});
}

TEST(IoSimDevice, GarbageHasNoLineEnds) {
  Response g = garbage(1000);
  EXPECT_EQ(g.bytes.size(), 1000u);
  EXPECT_EQ(g.bytes.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
}

}  // namespace
}  // namespace varnel::sim
