// The scripted operator against modal loops written the way the program writes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/clock.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/ui.h"
#include "tests/platform/ui/demo_uir.h"

namespace ui = varnel::ui;
namespace script = varnel::ui::script;

namespace {

int done_flag = 0;

int modal_done(int, int, int event, void*, int, int) {
  if (event == ui::kEventCommit) done_flag = 1;
  return 0;
}

// A dialog of the program: shows the panel and processes events until its button sets the flag.
std::string run_modal_dialog() {
  // Loads the MODAL panel with no parent panel, so each call gets a fresh panel handle.
  const int panel = ui::load_panel(0, "demo.uir", MODAL);
  // The flag is reset before the panel shows, because a 1 left by an earlier dialog would skip the
  // loop and read the name before the operator has acted.
  done_flag = 0;
  ui::display_panel(panel);
  while (!done_flag) ui::wait_for_events();
  // The name is read only after the loop ends, then the panel is discarded, so the value has to be
  // copied out first.
  std::string name;
  ui::get_value(panel, MODAL_NAME, name);
  ui::discard_panel(panel);
  return name;
}

// Each case starts from a reset UI with the demo panel file and the modal_done callback
// registered, and ends reset again, because the cases share one process.
class UiScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::reset();
    // This is an ASSERT so that a panel file that fails to register stops the case, instead of
    // every later load failing.
    ASSERT_EQ(ui::register_panel_file(demo_uir), ui::kOk);
    ui::register_callback("modal_done", modal_done);
  }
  void TearDown() override { ui::reset(); }
  // The clock is declared before `use`, so the scoped override is made after the clock and undone
  // before the clock is destroyed. The operator's idle limits run on this clock, so waiting costs
  // no real time.
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock use{clock};
};

TEST_F(UiScript, AModalLoopMovesOnWhenTheOperatorActs) {
  // Steps are queued first and carried out only while run() has the program processing events. The
  // text goes "n1", then Backspace leaves "n", then "42" gives "n42".
  script::Operator op;
  const auto modal = script::panel("demo.uir", MODAL);
  // The operator clicks into the entry field (the program does not move the focus there).
  op.wait_for(modal)
      .call([&] { ui::set_active_ctrl(script::resolve(modal), MODAL_NAME); })
      .type(modal, "n1")
      .key(modal, ui::kKeyBackspace)
      .type(modal, "42")
      .press(modal, MODAL_DONE);
  std::string name;
  // run_modal_dialog blocks in wait_for_events; the operator's steps happen inside those waits,
  // and the press sets done_flag to end the loop.
  auto result = op.run([&] { name = run_modal_dialog(); });
  ASSERT_TRUE(result.ok) << result.message;
  // done() is checked besides ok, so that a script whose steps were not all used does not pass.
  EXPECT_TRUE(op.done());
  EXPECT_EQ(name, "n42");
}

TEST_F(UiScript, AProgramThatWaitsWithNothingLeftFailsNamingThePanel) {
  script::Operator op;
  // No steps are queued, so the dialog's loop can only end by reaching this 30-second idle limit
  // on the virtual clock.
  op.set_idle_limit(30.0);
  // The start time is taken before run(), so the assertions below measure only the virtual time
  // the run spent waiting.
  const double start = clock.seconds();
  auto result = op.run([] { run_modal_dialog(); });
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.message.find("ran dry"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("MODAL (demo.uir #4, \"Modal\")"), std::string::npos) << result.message;
  // It waited in virtual time only, about as long as the limit.
  EXPECT_GE(clock.seconds() - start, 30.0);
  EXPECT_LT(clock.seconds() - start, 31.0);
}

// Only passes that never wait are counted against the operator: a wait's passes come as
// fast as the machine runs them, so their number cannot tell a long wait from a hang, while
// a work loop that never waits is stopped by it.
TEST_F(UiScript, OnlyPassesThatNeverWaitCountTowardsTheOperatorsLimit) {
  constexpr long kPasses = 2500000;  // beyond the operator's count of passes
  script::Operator waiting;
  // The idle limit is set far out of reach, so only the count of passes can stop either run.
  waiting.set_idle_limit(1e12);
  auto result = waiting.run([] {
    for (long i = 0; i < kPasses; ++i) ui::wait_for_events();
  });
  EXPECT_TRUE(result.ok) << result.message;

  script::Operator working;
  working.set_idle_limit(1e12);
  result = working.run([] {
    // process_system_events handles events without waiting, so each of these 2.5 million passes
    // counts against the operator and it gives up.
    for (long i = 0; i < kPasses; ++i) ui::process_system_events();
  });
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("ran dry"), std::string::npos) << result.message;
}

TEST_F(UiScript, AnActionThatCannotHappenFailsWithTheReason) {
  script::Operator op;
  // This limit bounds the case's run on the virtual clock.
  op.set_idle_limit(5.0);
  const auto modal = script::panel("demo.uir", MODAL);
  // The call step dims the button before the press, so the press cannot happen; the message is
  // expected to name both the step and the reason.
  op.call([&] { ui::set_attribute(script::resolve(modal), MODAL_DONE, ui::CtrlAttr::Dimmed, 1); }).press(modal, MODAL_DONE);
  auto result = op.run([] { run_modal_dialog(); });
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.message.find("press MODAL_DONE"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("MODAL_DONE is dimmed"), std::string::npos) << result.message;
}

TEST_F(UiScript, PopupsAreAnsweredInOrder) {
  script::Operator op;
  // The answers are used in the order the popups open. The second answer, 2, is the one the
  // confirm popup turns into 0, "No"; the third also fills the generic popup's entry field.
  op.answer_popup(1).answer_popup(2).answer_popup(1, "5.5");
  int message = -1, confirm = -1, generic = -1;
  ui::GenericPopup g;
  auto result = op.run([&] {
    message = ui::message_popup("ERROR: Unable To Open File", "Unable To Open a File!\n", "CONTINUE");
    confirm = ui::confirm_popup("Quit", "Really?");
    g.title = "Virtual DMM";
    g.message = "Enter DMM Measured Value\n (Default is 5.0)";
    g.buttons[0] = "ENTER";
    g.buttons[1] = "ABORT TEST";
    g.enter_button = 1;
    g.escape_button = 2;
    g.entry_length = 8;
    generic = ui::generic_popup(g);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(message, 0);
  EXPECT_EQ(confirm, 0);  // "No"
  EXPECT_EQ(generic, 1);
  EXPECT_EQ(g.entry, "5.5");
  // popups_seen holds one line per popup; the first one reads as title, ": ", then message.
  ASSERT_EQ(op.popups_seen().size(), 3u);
  EXPECT_EQ(op.popups_seen()[0], "ERROR: Unable To Open File: Unable To Open a File!\n");
  // Once every popup has been answered, no modal panel is left open.
  EXPECT_EQ(ui::modal_panel(), 0);
}

TEST_F(UiScript, EnterAndEscapeAnswerAGenericPopup) {
  script::Operator op;
  // Escape goes to the first popup, which returns its escape_button, 3, not its active_button, 2.
  // The second popup gets '7' in its entry, then Enter returns its enter_button, 1.
  op.call([] { ui::input::key(ui::modal_panel(), ui::kKeyEscape); })
      .call([] {
        const int popup = ui::modal_panel();
        for (int key : {int{'7'}, ui::kKeyEnter}) ui::input::key(popup, key);
      });
  int first = 0, second = 0;
  ui::GenericPopup g;
  g.title = "DMM";
  g.message = "Select FRONT or REAR Terminals for measurement.\n(Default is REAR)";
  g.buttons[0] = "FRONT";
  g.buttons[1] = "REAR";
  g.buttons[2] = "ABORT TEST";
  g.enter_button = 2;
  g.escape_button = 3;
  g.active_button = 2;
  ui::GenericPopup e;
  e.title = "Virtual DMM";
  e.buttons[0] = "ENTER";
  e.buttons[1] = "ABORT TEST";
  e.enter_button = 1;
  e.escape_button = 2;
  e.entry_length = 8;
  auto result = op.run([&] {
    first = ui::generic_popup(g);
    second = ui::generic_popup(e);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(e.entry, "7");  // typed into the entry field, which has the focus
}

TEST_F(UiScript, FileDialogsAreAnsweredOrCancelled) {
  script::Operator op;
  op.choose_file("/tmp/dynamic_log/a.ads").cancel_file();
  // `second` starts as "old" so the case shows that cancelling clears the path rather than leaving
  // it as it was.
  std::string first, second = "old";
  int st1 = -1, st2 = -1;
  auto result = op.run([&] {
    ui::FileSelect fs;
    fs.title = "File Select";
    fs.default_pattern = "*.ads";
    st1 = ui::file_select_popup(fs, first);
    st2 = ui::file_select_popup(fs, second);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(st1, ui::kFileSelectExisting);
  EXPECT_EQ(first, "/tmp/dynamic_log/a.ads");
  EXPECT_EQ(st2, ui::kFileSelectCancelled);
  EXPECT_EQ(second, "");
}

// A name typed without the dialog's extension gets it in a save dialog ("ramp1" is saved
// as "ramp1.usr", so the load dialog lists it); a load dialog and names with a dot keep
// what was chosen.
TEST_F(UiScript, ASavedNameWithoutExtensionGetsTheDialogs) {
  char tmpl[] = "/tmp/varnel_ext_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // An empty old.usr exists so that saving "old" is expected to come back as an existing file.
  std::fclose(std::fopen((dir + "/old.usr").c_str(), "w"));
  const struct {
    ui::FileSelectMode mode;
    const char* pattern;
    const char* types;
    std::string chosen;
    std::string path;
    int status;
  } cases[] = {
      {ui::FileSelectMode::Save, "*.usr", "*.usr", dir + "/ramp1", dir + "/ramp1.usr", ui::kFileSelectNew},
      {ui::FileSelectMode::Save, "*.usr", "*.usr", dir + "/old", dir + "/old.usr", ui::kFileSelectExisting},
      {ui::FileSelectMode::Save, "Setup_4840D6.usr", "*.usr", dir + "/a", dir + "/a.usr", ui::kFileSelectNew},
      {ui::FileSelectMode::Save, "adsb.ads", "*.*", dir + "/cap", dir + "/cap.ads", ui::kFileSelectNew},
      {ui::FileSelectMode::Save, "*.rep", "*.rep", dir + "/r.v2", dir + "/r.v2", ui::kFileSelectNew},
      {ui::FileSelectMode::Save, "*", "*.ads; *.rep", dir + "/x", dir + "/x.ads", ui::kFileSelectNew},
      {ui::FileSelectMode::Save, "*.*", "*.*", dir + "/plain", dir + "/plain", ui::kFileSelectNew},
      {ui::FileSelectMode::Load, "*.usr", "*.usr", dir + "/ramp1", dir + "/ramp1", ui::kFileSelectExisting},
  };
  for (const auto& c : cases) {
    script::Operator op;
    // Save scripts pass kFileSelectNew, yet the "old" case expects kFileSelectExisting, which is
    // the status of the file that exists.
    op.choose_file(c.chosen, c.mode == ui::FileSelectMode::Load ? ui::kFileSelectExisting : ui::kFileSelectNew);
    std::string path;
    int status = -1;
    // ASSERT stops the loop at the first run that fails.
    ASSERT_TRUE(op.run([&] {
                    ui::FileSelect fs;
                    fs.mode = c.mode;
                    fs.default_pattern = c.pattern;
                    fs.type_list = c.types;
                    status = ui::file_select_popup(fs, path);
                  }).ok);
    EXPECT_EQ(path, c.path) << c.chosen;
    EXPECT_EQ(status, c.status) << c.chosen;
  }
  std::remove((dir + "/old.usr").c_str());
  ::rmdir(dir.c_str());
}

TEST_F(UiScript, AFileDialogTheScriptDidNotExpectFails) {
  script::Operator op;
  // The script expects a popup but the program opens a file dialog, so the run fails and says so.
  op.answer_popup(1);
  auto result = op.run([&] {
    std::string path;
    ui::file_select_popup(ui::FileSelect{}, path);
  });
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.message.find("file dialog"), std::string::npos) << result.message;
}

TEST_F(UiScript, CancelOnAProgressDialogIsSeenAtTheNextUpdate) {
  script::Operator op;
  op.cancel_progress();
  int steps = 0;
  auto result = op.run([&] {
    const int dialog = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
    ui::set_panel_position(dialog, 180, 345);
    // The percentages go 0, 14, 28, 42, 57, 71, 85, 100 by integer division, and a return of 1
    // from an update means the cancel was seen.
    for (int k = 0; k <= 7; ++k) {
      if (ui::update_progress_dialog(dialog, 100 * k / 7) == 1) break;
      ++steps;
    }
    ui::discard_progress_dialog(dialog);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(steps, 0);  // pressed while the first update processed events, and reported by it
}

TEST_F(UiScript, RunUserInterfaceEndsWhenACallbackQuits) {
  // The unary + turns the captureless lambda into a plain function pointer. Quitting with 7 makes
  // run_user_interface return 7.
  ui::register_callback("demo_button", +[](int, int, int event, void*, int, int) {
    if (event == ui::kEventCommit) ui::quit_user_interface(7);
    return 0;
  });
  const int demo = ui::load_panel(0, "demo.uir", DEMO);
  ui::display_panel(demo);
  script::Operator op;
  // The entered value stays in the panel after the run, which is checked below through get_value.
  op.enter_value(script::panel(demo), DEMO_STRING, std::string("N123")).press(script::panel(demo), DEMO_OK);
  int code = -1;
  auto result = op.run([&] { code = ui::run_user_interface(); });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(code, 7);
  std::string text;
  ui::get_value(demo, DEMO_STRING, text);
  EXPECT_EQ(text, "N123");
}

TEST_F(UiScript, PolledPanelsReportTheirCommits) {
  const int demo = ui::load_panel(0, "demo.uir", MODAL);
  // With no callback, the commit is queued for get_user_event, whose true argument makes it wait
  // until the press arrives.
  ui::install_ctrl_callback(demo, MODAL_DONE, nullptr, nullptr);  // polled, not called back
  ui::display_panel(demo);
  script::Operator op;
  op.press(script::panel(demo), MODAL_DONE);
  int panel = 0, control = 0, event = 0;
  auto result = op.run([&] { event = ui::get_user_event(true, panel, control); });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(event, ui::kEventCommit);
  EXPECT_EQ(panel, demo);
  EXPECT_EQ(control, MODAL_DONE);
}

}  // namespace
