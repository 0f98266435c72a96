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

}  // namespace quorvin::testsys
