// Test-program utilities on the virtual clock: waits, warm-up, counters, the module
// verdict, dates, the operator message panel and the adapter checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/dmm/dmm.h"
#include "driver/testsys/switch/switch.h"
#include "driver/testsys/utility/utility.h"
#include "platform/sys/clock.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/ui.h"
#include "tests/driver/testsys/answering_operator.h"
#include "tools/testsys_operator/testsys_operator.h"

namespace quorvin {
namespace {

using testing::AnsweringOperator;
namespace script = varnel::ui::script;
namespace ui = varnel::ui;

// Each test starts and ends with the utility state and the abort flag cleared. The fixture also
// puts a virtual clock in scope, so the tests measure waits with clock.seconds() instead of real
// time.
class Utility : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests rely on counting from zero. For example, the first FailureCounter(1) below expects
    // a failure count of exactly 1.
    testsys::utility_reset();
    test_exec_abort_flag = 0;
  }
  void TearDown() override {
    testsys::utility_reset();
    // The DMM layer is reset here because AdapterChecks opens a simulated meter in its SetUp, and
    // the next test must not inherit it.
    testsys::dmm_reset_layer();
    test_exec_abort_flag = 0;
  }
  // clock is declared before scoped, so it is constructed first and destroyed last, and scoped
  // never refers to a dead clock.
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
};

TEST_F(Utility, WaitTimeBoundsAndRemainingTime) {
  AnsweringOperator op;
  std::vector<double> remaining;
  // Runs each time the operator handles events during a wait, and records what the wait reports as
  // still to go.
  op.on_events = [&] { remaining.push_back(UTL_RemainingWait()); };

  // A delay is accepted only when it is above zero and at most 900. The 900 case below is
  // accepted.
  EXPECT_EQ(WaitTime(900.5), kUtlDelayAbove900);
  EXPECT_EQ(WaitTime(0), kUtlDelayNotPositive);
  EXPECT_EQ(WaitTime(-3), kUtlDelayNotPositive);

  double start = clock.seconds();
  EXPECT_EQ(WaitTime(5), 0);
  EXPECT_GE(clock.seconds() - start, 5.0);
  // The elapsed time may pass the requested 5 seconds, but by less than 0.2 seconds.
  EXPECT_LT(clock.seconds() - start, 5.2);
  ASSERT_FALSE(remaining.empty());
  for (double r : remaining) EXPECT_EQ(r, 0.0);  // short waits never show a remaining time

  remaining.clear();
  start = clock.seconds();
  EXPECT_EQ(WaitTime(900), 0);
  EXPECT_GE(clock.seconds() - start, 900.0);
  // For a long wait, the first recorded value is just under the full 900 seconds.
  EXPECT_GT(remaining.front(), 899.0);
  // Once the wait is over, the remaining time reads zero again.
  EXPECT_EQ(UTL_RemainingWait(), 0.0);

  // The abort flag ends a wait part way.
  op.on_events = [&] {
    // Sets a nonzero flag once more than 3 seconds have gone by, which ends the wait below part
    // way through.
    if (clock.seconds() - start > 3.0) test_exec_abort_flag = 2;
  };
  start = clock.seconds();
  EXPECT_EQ(WaitTime(20), kUtlAborted);
  // Stopping before 4 seconds shows that the flag is checked during the wait, not only at its end.
  EXPECT_LT(clock.seconds() - start, 4.0);
  EXPECT_EQ(UTL_RemainingWait(), 0.0);
  // The flag is still set, so even a 1 second wait is refused as aborted.
  EXPECT_EQ(WaitTime(1), kUtlAborted);
}

TEST_F(Utility, CountersAndAbortFlag) {
  // One call of a counter with its control value, the result it must return, and both counts it
  // must leave afterwards.
  struct Step {
    long (*fn)(long);
    long control;
    long result;
    long failures;
    long tests;
  };
  // Each step runs on the counters the steps before it left.
  const Step steps[] = {
      {FailureCounter, 1, 0, 1, 0},  {FailureCounter, -1, 0, 0, 0}, {FailureCounter, -1, 0, 0, 0},
      {FailureCounter, 2, kUtlBadFailureControl, 0, 0},              {TestCounter, 1, 0, 0, 1},
      {TestCounter, 2, kUtlBadTestControl, 0, 1},                    {TestCounter, -1, 0, 0, 0},
      {TestCounter, -1, 0, 0, 0},    {TestCounter, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    // Trace of the rows: FailureCounter(1) raises failures to 1. Two calls with -1 bring it to 0
    // and keep it there. Control 2 is rejected and changes nothing. TestCounter follows the same
    // pattern, and control 0 leaves the count at 0.
    EXPECT_EQ(s.fn(s.control), s.result);
    EXPECT_EQ(UTL_FailureCount(), s.failures);
    EXPECT_EQ(UTL_TestCount(), s.tests);
  }
  for (int i = 0; i < 9999; ++i) ASSERT_EQ(FailureCounter(1), 0);
  // The 10000th failure is reported as excessive, yet the count still reads 10000.
  EXPECT_EQ(FailureCounter(1), kUtlExcessiveFailures);
  EXPECT_EQ(UTL_FailureCount(), 10000);
  for (int i = 0; i < 99999; ++i) ASSERT_EQ(TestCounter(1), 0);
  // For tests, the 100000th call is refused and the count stays at 99999, unlike the failure count
  // above.
  EXPECT_EQ(TestCounter(1), kUtlExcessiveTests);
  EXPECT_EQ(UTL_TestCount(), 99999);

  // Values outside the accepted range are rejected, and the flag is left at 0.
  EXPECT_EQ(AbortFlag(7), kUtlBadAbortValue);
  EXPECT_EQ(AbortFlag(-1), kUtlBadAbortValue);
  EXPECT_EQ(test_exec_abort_flag, 0);
  EXPECT_EQ(AbortFlag(6), 0);
  // While the flag holds 6, both counters answer kUtlAborted even to control 0.
  EXPECT_EQ(FailureCounter(0), kUtlAborted);
  EXPECT_EQ(TestCounter(0), kUtlAborted);
  // Writing 0 clears the flag, so the counters work again.
  EXPECT_EQ(AbortFlag(0), 0);
  EXPECT_EQ(FailureCounter(0), 0);
}

TEST_F(Utility, ModuleVerdicts) {
  EXPECT_EQ(ModuleStatus(), 0);  // nothing counted since load
  // Trace of the verdicts: nothing counted gives return 0 and code 7. One new test with no new
  // failure gives return 1 and code 2. A new failure gives return 0 and code 3. A set abort flag
  // gives return 0 and code 9.
  EXPECT_EQ(UTL_ModuleStatusCode(), 7);
  TestCounter(1);
  EXPECT_EQ(ModuleStatus(), 1);
  EXPECT_EQ(UTL_ModuleStatusCode(), 2);
  EXPECT_EQ(ModuleStatus(), 0);  // no change since the last verdict
  EXPECT_EQ(UTL_ModuleStatusCode(), 7);
  TestCounter(1);
  FailureCounter(1);
  EXPECT_EQ(ModuleStatus(), 0);
  EXPECT_EQ(UTL_ModuleStatusCode(), 3);
  TestCounter(1);  // a passing test after a failure: the failure count did not move
  EXPECT_EQ(ModuleStatus(), 1);
  EXPECT_EQ(UTL_ModuleStatusCode(), 2);
  test_exec_abort_flag = 1;
  EXPECT_EQ(ModuleStatus(), 0);
  EXPECT_EQ(UTL_ModuleStatusCode(), 9);
}

TEST_F(Utility, CompareDatesCountsGregorianDays) {
  struct Case {
    const char* first;
    const char* second;
    long result;
    long days;
  };
  // Dates are MM-DD-YYYY within 1900 to 2099, and the day count ignores which date comes first.
  // Worked number: 1900-01-01 to 2100-01-01 is 200×365 days plus 49 leap days (1904 to 2096, 1900
  // not included), which is 73049. Ending on 12-31-2099 takes one day off, giving 73048.
  const Case cases[] = {
      {"01-01-2000", "01-01-2001", 0, 366},  // 2000 is a leap year
      {"01-01-2001", "01-01-2002", 0, 365},
      {"12-31-1999", "01-01-2000", 0, 1},
      {"01-01-2000", "12-31-1999", 0, 1},
      {"02-28-2004", "03-01-2004", 0, 2},
      {"02-28-1900", "03-01-1900", 0, 1},  // 1900 is not
      {"02-29-2004", "02-29-2004", 0, 0},
      {"01-01-1900", "12-31-2099", 0, 73048},
      {"01-01-2000", "13-01-2000", kUtlSecondDateInvalid, 0},
      {"00-10-2000", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"02-30-2000", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"02-29-2001", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"01-01-1899", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"01-01-2000", "01-01-2100", kUtlSecondDateInvalid, 0},
      {"1-1-2000", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"01-01-2000", "01-0", kUtlSecondDateInvalid, 0},
      {"01/01/2000", "01-01-2000", kUtlFirstDateInvalid, 0},
      {"01-01-2000", "0a-01-2000", kUtlSecondDateInvalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    // days starts at 77, so the cases show that a rejected date writes 0 rather than leaving the
    // value as it was.
    long days = 77;
    EXPECT_EQ(CompareDates(c.first, c.second, &days), c.result);
    EXPECT_EQ(days, c.days);
  }
  long days = 5;
  // A null first date is reported like a malformed one.
  EXPECT_EQ(CompareDates(nullptr, "01-01-2000", &days), kUtlFirstDateInvalid);
  test_exec_abort_flag = 1;
  // Both dates are valid, so the abort flag alone causes this result.
  EXPECT_EQ(CompareDates("01-01-2000", "01-02-2000", &days), kUtlAborted);
}

TEST_F(Utility, TextsMessagesAndTheReportBuffer) {
  EXPECT_STREQ(GetUTL1ErrorString(-20), "ERROR: Invalid ABORT flag value passe");
  EXPECT_STREQ(GetUTL1ErrorString(0), "The function was successful");
  EXPECT_STREQ(GetUTL1ErrorString(-9999), "");
  EXPECT_STREQ(GetUTL1ErrorString(-25), "UNKNOWN ERROR code sent to 'GetUTL1ErrorString' function");
  char text[64];
  // The library name and its revision text are written into a caller buffer of 64 chars.
  _utility1_entry_point(text);
  EXPECT_STREQ(text, "utility1.lib");
  _utility1_revisionQuery(text);
  EXPECT_STREQ(text, "20-0917-01, Rev 3.3");

  EXPECT_EQ(SetDiagnosticMsg(std::string(240, 'd').c_str()), 0);
  // A 241-char message is refused, and the 240-char message stored before it stays in place.
  EXPECT_EQ(SetDiagnosticMsg(std::string(241, 'x').c_str()), kUtlDelayNotPositive);
  EXPECT_EQ(std::string(UTL_DiagnosticMsg()), std::string(240, 'd'));

  for (int i = 0; i < 401; ++i) TPSWriteToBuffer(std::to_string(i).c_str());
  TPSWriteToBuffer(std::string(200, 'L').c_str());
  // All 401 numbered lines plus the long line are kept, 402 lines in all.
  ASSERT_EQ(UTL_ReportLineCount(), 402);
  EXPECT_STREQ(UTL_ReportLine(400), "400");
  // A line longer than 180 chars is cut to its first 180.
  EXPECT_EQ(std::string(UTL_ReportLine(401)), std::string(180, 'L'));
  // An index past the last line returns null.
  EXPECT_EQ(UTL_ReportLine(402), nullptr);

  EXPECT_EQ(OperatorAlert(4), static_cast<long>(testsys::make_status(0xBFFC0001)));
  EXPECT_EQ(OperatorAlert(-1), 0);
  UTL_SetModIdentifier(3, "M12x");
  // The shorter name M12 is found in the stored identifier M12x, while M13 is not.
  EXPECT_EQ(FindMod("M12"), 1);
  EXPECT_EQ(FindMod("M13"), 0);
}

TEST_F(Utility, WarmUpLimitsAndAMissingPanel) {
  AnsweringOperator op;
  // The argument is in minutes: 0.5 results in at least 30 seconds below, that is, 0.5 × 60. The
  // accepted range lies above 0.05 and up to 30.
  EXPECT_EQ(WarmUpTime(0.05), kUtlWarmUpBelowMinimum);
  EXPECT_EQ(WarmUpTime(30.5), kUtlWarmUpAbove30);
  // Without its panel the warm-up is reported and still waits its period.
  const double start = clock.seconds();
  EXPECT_EQ(WarmUpTime(0.5), 0);
  EXPECT_GE(clock.seconds() - start, 30.0);
  // The missing panel produces exactly one operator message, which carries the load error text.
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0],
            "Utility 1 Library - WARM-UP DELAY ERROR: ERROR: Warm-Up Delay Panel From Utility 1 Library\n"
            "       Will Not Load.  Returned Error Code: -94\n       Returned Error Message: File not found");
  test_exec_abort_flag = 3;
  // Abort flag value 3 also ends the warm-up at once with kUtlAborted.
  EXPECT_EQ(WarmUpTime(1), kUtlAborted);
}

// Drives the real utility panels through a scripted operator, which presses controls and reads
// attributes while the code under test waits.
class UtilityPanels : public Utility {
 protected:
  varnel::testsys_operator::ScopedToolkitOperator seam;
  script::Operator op;
  // Names the message panel. script::resolve turns it into a panel handle at the moment the script
  // needs one.
  script::PanelRef message_panel() { return script::panel(kUtilityPanelFile, kMessagePanel); }
};

TEST_F(UtilityPanels, WarmUpRunsDownOrIsBypassed) {
  const double start = clock.seconds();
  long result = 1;
  // result starts at 1, so seeing 0 proves that the call ran to its end.
  auto run = op.run([&] { result = WarmUpTime(0.2); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(result, 0);
  // 0.2 minutes is 12 seconds, and the check allows 2 seconds of slack.
  EXPECT_GE(clock.seconds() - start, 12.0 - 2.0);

  // The scripted press on the bypass control ends the next warm-up early.
  op.wait_for(script::panel(kUtilityPanelFile, kWarmUpPanel)).press(script::panel(kUtilityPanelFile, kWarmUpPanel),
                                                                     WARMUP_BYPASS);
  run = op.run([&] { result = WarmUpTime(10); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(result, kUtlWarmUpBypassed);
  // A 10 minute warm-up would take 600 seconds. Finishing within 60 seconds of the start shows the
  // bypass cut it short.
  EXPECT_LT(clock.seconds() - start, 60.0);
}

TEST_F(UtilityPanels, OperatorMessageAnswersByButtonMode) {
  struct Case {
    long mode;
    int control;
    const char* answer;
  };
  const Case cases[] = {
      {0, MSG_CONTINUE, "CONTINUE"}, {1, MSG_YES, "YES"}, {1, MSG_NO, "NO"},   {2, MSG_YES, "PASS"},
      {2, MSG_NO, "FAIL"},           {3, MSG_NO, "NO"},   {4, MSG_YES, "PASS"}, {4, MSG_NO, "FAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string answer;
    std::string title;
    // Each case queues its own script: wait for the panel, read its title, then press the case's
    // button.
    op.wait_for(message_panel())
        .call([&] {
          ui::get_panel_attribute(script::resolve(message_panel()), ui::PanelAttr::Title, title);
        })
        .press(message_panel(), c.control);
    auto run = op.run([&] { answer = OperatorMessage("Check", "Lamp lit?", c.mode, 0, 0); });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(answer, c.answer);
    // The panel title is taken from the first argument.
    EXPECT_EQ(title, "Check");
  }
}

// Every shown control inside the panel.
std::string clipped_controls(int panel) {
  int height = 0, width = 0;
  ui::get_panel_attribute(panel, ui::PanelAttr::Height, height);
  ui::get_panel_attribute(panel, ui::PanelAttr::Width, width);
  std::string out;
  for (int c : ui::panel_controls(panel)) {
    int visible = 0, top = 0, left = 0, h = 0, w = 0;
    ui::get_attribute(panel, c, ui::CtrlAttr::Visible, visible);
    ui::get_attribute(panel, c, ui::CtrlAttr::Top, top);
    ui::get_attribute(panel, c, ui::CtrlAttr::Left, left);
    ui::get_attribute(panel, c, ui::CtrlAttr::Height, h);
    ui::get_attribute(panel, c, ui::CtrlAttr::Width, w);
    // A visible control counts as clipped when its top or left edge is negative, or when its
    // bottom or right edge passes the panel's height or width. Hidden controls are ignored, and an
    // empty result means nothing is clipped.
    if (visible && (top < 0 || left < 0 || top + h > height || left + w > width)) out += std::to_string(c) + " ";
  }
  return out;
}

TEST_F(UtilityPanels, LayoutsGrowWithTheMessageAndStayInside) {
  struct Case {
    long buttons, entry, large;
    const char* message;
    int height;      // of the panel
    int button_top;  // of the answer buttons
  };
  const Case cases[] = {
      {0, 0, 0, "one line", 200, 150},
      {0, 0, 1, "1\n2\n3\n4\n5", 200, 150},                 // four line ends fit
      {1, 0, 0, "1\n2\n3\n4\n5\n6\n7", 240, 190},          // six: two extra lines
      {0, 2, 0, "1\n2\n3\n4\n5", 220, 170},                 // with an entry, three fit
      {0, 3, 1, "1\n2\n3\n4\n5\n6", 240, 190},              // large text moved right, still inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    int height = 0, top = 0;
    // clipped starts at "?", so the check fails if the panel never appears.
    std::string clipped = "?";
    op.wait_for(message_panel()).call([&] {
      const int p = script::resolve(message_panel());
      ui::get_panel_attribute(p, ui::PanelAttr::Height, height);
      // With answer buttons the YES button's top is read, otherwise the CONTINUE button's.
      ui::get_attribute(p, c.buttons ? MSG_YES : MSG_CONTINUE, ui::CtrlAttr::Top, top);
      clipped = clipped_controls(p);
    });
    // The entry is filled before the button press, because an empty entry is not accepted as an
    // answer.
    if (c.entry) op.enter_value(message_panel(), MSG_ENTRY, std::string("x"));
    op.press(message_panel(), c.buttons ? MSG_YES : MSG_CONTINUE);
    auto run = op.run([&] { OperatorMessage("Layout", c.message, c.buttons, c.entry, c.large); });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(top, c.button_top);
    EXPECT_EQ(clipped, "");
  }
}

TEST_F(UtilityPanels, AnEntryIsRequiredBeforeContinue) {
  // Only an empty entry is refused; blanks are an answer like any other text.
  for (const std::string entry : {"SN 4711", "   "}) {
    std::string answer;
    int marker_visible = 0;
    // The script presses CONTINUE once with the entry empty, reads the required marker, types the
    // entry, then presses CONTINUE again.
    op.wait_for(message_panel())
        .press(message_panel(), MSG_CONTINUE)  // empty: no answer, the marker shows
        .call([&] {
          ui::get_attribute(script::resolve(message_panel()), MSG_REQUIRED, ui::CtrlAttr::Visible, marker_visible);
        })
        .enter_value(message_panel(), MSG_ENTRY, entry)
        .press(message_panel(), MSG_CONTINUE);
    auto run = op.run([&] { answer = OperatorMessage("Serial", "Enter the serial number", 0, 1, 1); });
    ASSERT_TRUE(run.ok) << run.message;
    // The marker only shows because of the first, empty press.
    EXPECT_EQ(marker_visible, 1);
    EXPECT_EQ(answer, entry);
  }
}

TEST_F(Utility, OperatorMessageWithoutItsPanelOrWhenAborted) {
  AnsweringOperator op;
  // With no panel to show, the question gets the same "ABORTED" answer as when the flag is set.
  EXPECT_STREQ(OperatorMessage("T", "M", 1, 0, 0), "ABORTED");  // nothing to answer it
  test_exec_abort_flag = 1;
  EXPECT_STREQ(OperatorMessage("T", "M", 1, 0, 0), "ABORTED");
}

// The adapter checks on a SIMULATED meter (the operator types the readings) and a
// SIMULATED switch without a map (the switching only reports that the points are unknown).
class AdapterChecks : public Utility {
 protected:
  void SetUp() override {
    // The base reset runs first so that the meter is opened on cleared state. A failed init stops
    // the test before its body runs.
    Utility::SetUp();
    ASSERT_EQ(DMM_init(1, "SIMULATED", "", "", "", "", ""), 0);
  }
  AnsweringOperator op;
};

TEST_F(AdapterChecks, IdentWithinAndOutsideTolerance) {
  UTL_SetTuaIdent(5.0f);  // 5000 ohms, 250 ohms either way
  op.answer(2).answer(1, "5240");  // REAR terminals, reading
  TUA_IdentCheck("ID_A", "ID_B", "ID_C", "ID_D");
  EXPECT_EQ(test_exec_abort_flag, 0);
  // 5240 is within 250 of 5000, so no question carries a warning.
  for (const auto& q : op.questions) EXPECT_EQ(q.find("WARNING"), std::string::npos) << q;

  op.questions.clear();
  op.answer(1).answer(1).answer(2).answer(1, "5300").answer(1);  // FRONT, RETRY, REAR, reading, ABORT
  TUA_IdentCheck("ID_A", "ID_B", "ID_C", "ID_D");
  ASSERT_GE(op.questions.size(), 5u);
  // The first answer selects FRONT, so the second question is the warning about the FRONT terminal
  // setting.
  EXPECT_EQ(op.questions[1].rfind("DMM: The TERM switch is set to FRONT.", 0), 0u) << op.questions[1];
  EXPECT_NE(op.questions.back().find("TUA IDENT Measured:  5300.000000 Ohms\n         TUA IDENT Expected:  "
                                     "5000.000000 Ohms"),
            std::string::npos)
      << op.questions.back();
  // The final ABORT answer sets the flag to 1.
  EXPECT_EQ(test_exec_abort_flag, 1);
}

TEST_F(AdapterChecks, ModLevelDecoding) {
  struct Case {
    const char* r;
    const char* s;
    long offset;
    // MOD 0 is marked in every case shown.
    std::vector<int> installed;  // MODs 0..10 marked
  };
  const Case cases[] = {
      {"30000", "5000", 0, {0, 1, 2, 3}},           // decade: 3 MODs
      {"130000", "5000", 1, {0, 1, 2, 3}},          // decade with the offset
      {"200000", "5000", 0, {0}},                   // beyond the decade range: none
      {"5020", "500", 0, {0, 1, 3}},                // binary: 1000 + 4020
      {"5", "500", 0, {0}},                         // binary, nothing installed
      {"258580", "500", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.r) + " / " + c.s);
    // Each call asks for two readings, the first of r and then of s.
    op.answer(1, c.r).answer(1, c.s);
    TUA_ModLevel("MOD_A", "MOD_B", "MOD_C", "MOD_D", c.offset);
    std::vector<int> marked;
    for (int m = 0; m <= 10; ++m)
      if (UTL_InstalledMod(m)) marked.push_back(m);
    EXPECT_EQ(marked, c.installed);
  }
  // Six cases with two readings each make 12 questions.
  EXPECT_TRUE(op.questions.size() == 12u);  // only the readings were asked: nothing was required

  // A required MOD that is missing asks whether to go on; a non-digit names no MOD.
  UTL_SetRequiredMods("1-3,x");
  op.questions.clear();
  // The third answer, 2, selects CONTINUE on the question about the missing MOD.
  op.answer(1, "5020").answer(1, "500").answer(2);
  TUA_ModLevel("MOD_A", "MOD_B", "MOD_C", "MOD_D", 0);
  ASSERT_EQ(op.questions.size(), 3u);
  EXPECT_NE(op.questions[2].find("TUA MODs Installed:  1,3\n              TUA MODs Required:  1-3,x"),
            std::string::npos)
      << op.questions[2];
  EXPECT_EQ(test_exec_abort_flag, 0);  // CONTINUE

  UTL_SetRequiredMods("1,3");
  op.questions.clear();
  op.answer(1, "5020").answer(1, "500");
  TUA_ModLevel("MOD_A", "MOD_B", "MOD_C", "MOD_D", 0);
  // Readings 5020 and 500 install MODs 1 and 3, which meets the requirement "1,3", so only the two
  // readings are asked.
  EXPECT_EQ(op.questions.size(), 2u);
}

}  // namespace
}  // namespace quorvin
