// The test-system library's one way to the operator. The library may not use the panel
// toolkit, so every popup, file dialog, beep and event processing of it goes through an
// installable Operator (tools/testsys_operator puts one on the toolkit).
//
// Without an operator: messages are not shown, a question takes its escape button (else
// its last one), file dialogs are cancelled, and there are no events to process.
#pragma once

#include <string>
#include <string_view>

namespace quorvin::testsys {

// A modal question: a message, up to three buttons and optionally an entry field.
struct Question {
  std::string title;
  std::string message;
  std::string buttons[3];  // empty label: no button
  int enter_button = 1;    // 1..3, 0 none
  int escape_button = 0;   // 1..3, 0 none
  int active_button = 1;   // 1..3: focus at start without an entry field
  int entry_length = 0;    // > 0: an entry field of at most this many characters, holding the focus
  std::string entry;       // the operator's entry on return
};

struct FileRequest {
  std::string title;
  std::string start_folder;
  std::string default_pattern;  // "map*.mdb"
  std::string type_list;        // "*.mdb"
  bool restrict_extension = false;
  bool allow_cancel = true;
};

// Control settings of a library panel (the toolkit's attributes of the same names).
enum class PanelSetting { Visible, Top, Left, Width, Height, ShortcutKey, TextStyle };

// A panel file that is not there.
inline constexpr int kPanelFileNotFound = -94;
inline constexpr int kShortcutEnter = 13;

class Operator {
 public:
  virtual ~Operator() = default;
  virtual void message(std::string_view title, std::string_view text) = 0;
  // Returns the button pressed, 1..3.
  virtual int ask(Question& question) = 0;
  // True with the chosen path of an existing file; false when cancelled.
  virtual bool select_file(const FileRequest& request, std::string& path) = 0;
  virtual void process_events() = 0;
  virtual void beep() = 0;

  // Panels of the library's own panel files, driven by polling loops. load_panel gives a
  // handle > 0 or a negative toolkit status; the default has no panels.
  virtual int load_panel(std::string_view /*file*/, int /*panel*/) { return kPanelFileNotFound; }
  virtual void discard_panel(int /*handle*/) {}
  virtual void set_panel_title(int /*handle*/, std::string_view /*title*/) {}
  virtual void set_panel_height(int /*handle*/, int /*height*/) {}
  virtual void set_control(int /*handle*/, int /*control*/, PanelSetting /*setting*/, int /*value*/) {}
  virtual void set_control_text(int /*handle*/, int /*control*/, std::string_view /*text*/) {}
  virtual void set_control_label(int /*handle*/, int /*control*/, std::string_view /*label*/) {}
  virtual std::string control_text(int /*handle*/, int /*control*/) { return {}; }
  virtual void set_active_control(int /*handle*/, int /*control*/) {}
  // Centres and shows the panel; a popup takes the input until it is discarded.
  virtual void show_panel(int /*handle*/, bool /*popup*/) {}
  // The control of the panel committed since the last call, 0 when none; never waits.
  virtual int poll_commit(int /*handle*/) { return 0; }
  // True when the mouse moved since the panel was shown.
  virtual bool mouse_moved(int /*handle*/) { return false; }
  virtual std::string status_text(int /*status*/) { return "File not found"; }
};

// Installs the operator (not owned); nullptr removes it.
void set_operator(Operator* op);
Operator* current_operator();

// The calls the library makes, with the rules for a missing operator.
void show_message(std::string_view title, std::string_view text);
int ask(Question& question);
bool select_file(const FileRequest& request, std::string& path);
void process_events();
void beep();
// The installed operator's panels, or "file not found" without one.
int load_panel(std::string_view file, int panel);
std::string panel_status_text(int status);

}  // namespace quorvin::testsys
