// The scripted operator for tests: states what the operator does, in order, and does it
// while the code under test waits for events (its modal loops move on as they would with
// a person at the screen). A program that waits with nothing left to do, or for a panel
// that never comes, fails the test with a message naming the panel in front instead of
// hanging: the operator throws ScriptFailure out of the event processing.
//
//   ui::script::Operator op;
//   op.wait_for(ui::script::panel("data.uir", KEYPAD)).press(..., KEYPAD_BTN_DONE);
//   auto result = op.run([] { numeric_entry_dialog(...); });
//   EXPECT_TRUE(result.ok) << result.message;
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/driver.h"

namespace varnel::ui::script {

// A panel as a test knows it: by handle, or by file and resource ID (the most recently
// loaded live panel of that definition).
struct PanelRef {
  int handle = 0;
  std::string file;
  int resource = 0;
};
inline PanelRef panel(int handle) { return PanelRef{handle, {}, 0}; }
inline PanelRef panel(std::string file, int resource) { return PanelRef{0, std::move(file), resource}; }
// Resolves to a live handle, 0 when none.
int resolve(const PanelRef& ref);

struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunResult {
  bool ok = true;
  std::string message;
};

class Operator : public Driver {
 public:
  // Installs itself as the driver; inner (a view, optional) still gets the changes and
  // supplies bitmaps. The previous driver comes back on destruction.
  explicit Operator(Driver* inner = nullptr);
  ~Operator() override;
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  // Actions, done in the order given. An action on a panel waits until that panel is
  // displayed.
  Operator& wait_for(PanelRef target);
  Operator& press(PanelRef target, int control);
  Operator& enter_value(PanelRef target, int control, int value);
  Operator& enter_value(PanelRef target, int control, double value);
  Operator& enter_value(PanelRef target, int control, std::string value);
  Operator& choose_ring_index(PanelRef target, int control, int index);
  Operator& click_cell(PanelRef target, int control, Cell cell);
  Operator& enter_cell(PanelRef target, int control, Cell cell, std::string text);
  Operator& key(PanelRef target, int key_code);
  Operator& type(PanelRef target, std::string text);  // one key press per character
  Operator& close(PanelRef target);
  // menu_panel: the panel that carries the menu bar.
  Operator& choose_menu_item(PanelRef menu_panel, int item);
  Operator& select_tab(PanelRef page);
  // The next popup (message, confirm, generic): optional entry, then button 1..3.
  Operator& answer_popup(int button, std::string entry = {});
  Operator& choose_file(std::string path, int status = kFileSelectExisting);
  Operator& cancel_file();
  Operator& answer_print_dialog(bool ok, std::string printer = {}, int copies = 1);
  Operator& cancel_progress();
  // Runs test code at this point of the script (checks, changes of the world).
  Operator& call(std::function<void()> step);

  // Runs code under test; a ScriptFailure out of it becomes {false, message}.
  RunResult run(const std::function<void()>& code);
  std::size_t remaining() const { return actions_.size(); }
  bool done() const { return actions_.empty(); }
  // How long (seconds the program meant to sleep; a virtual clock advances by them, a real
  // one is never slept on) the program may wait with no action deliverable before the
  // script fails. Default 600.
  void set_idle_limit(double seconds) { idle_limit_ = seconds; }
  // A print service of the test's own: the program sees these printers instead of the
  // system's, and each job is kept (its PDF's bytes) instead of printed; submit_status is
  // what a submission answers; paper is what the printers print on.
  struct PrintedJob {
    std::string printer;
    std::string title;
    int copies = 1;
    std::string pdf;
  };
  void use_printers(PrinterList list, int submit_status = kOk, Paper paper = kUnknownPaper);
  const std::vector<PrintedJob>& printed() const { return printed_; }

  // Popups the program showed, "title: message", oldest first.
  const std::deque<std::string>& popups_seen() const { return popups_seen_; }

  // Driver.
  void changed(Change what, int handle, int control, int extra) override;
  void pump() override;
  void idle(double seconds) override;
  int select_file(const FileSelect& request, std::string& path) override;
  PrintDialogAnswer print_dialog(const PrinterList& printers) override;
  int printers(PrinterList& list) override;
  int submit_print(const PrintJob& job) override;
  Paper printer_paper(const std::string& printer) override;
  int panel_bitmap(int panel, Bitmap& bitmap, int scale) override;
  void beep() override;

  struct Action {
    enum class Kind {
      WaitFor, Press, EnterInt, EnterDouble, EnterText, RingIndex, ClickCell, EnterCell, Key, Close,
      MenuItem, SelectTab, AnswerPopup, ChooseFile, CancelFile, PrintDialog, CancelProgress, Call,
    };
    Kind kind = Kind::WaitFor;
    PanelRef target;
    int control = 0;
    int number = 0;  // int value, ring index, key, menu item, button, status, copies
    double real = 0.0;
    std::string text;
    Cell cell;
    bool ok = false;
    std::function<void()> step;
  };

 private:
  Operator& add(Action action);
  bool try_deliver();
  [[noreturn]] void fail(const std::string& why);

  Driver* inner_;
  Driver* previous_;
  std::deque<Action> actions_;
  std::deque<std::string> popups_seen_;
  bool own_printers_ = false;
  PrinterList printer_list_;
  int submit_status_ = kOk;
  Paper paper_ = kUnknownPaper;
  std::vector<PrintedJob> printed_;
  double idle_limit_ = 600.0;
  static constexpr long kIdlePassLimit = 2000000;
  double idle_spent_ = 0.0;
  long idle_passes_ = 0;
  std::string waiting_reason_;
};

}  // namespace varnel::ui::script
