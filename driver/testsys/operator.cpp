/*
 * Keeps the installed Operator in one file-wide pointer and forwards each library call to it,
 * answering with fixed fallbacks when none is installed.
 */
#include "driver/testsys/operator.h"

namespace quorvin::testsys {

namespace {
Operator* g_operator = nullptr;
}

void set_operator(Operator* op) { g_operator = op; }
Operator* current_operator() { return g_operator; }

void show_message(std::string_view title, std::string_view text) {
  if (g_operator) g_operator->message(title, text);
}

int ask(Question& question) {
  if (g_operator) return g_operator->ask(question);
  // Nobody to answer: the way out the question offers.
  if (question.escape_button >= 1 && question.escape_button <= 3 &&
      !question.buttons[question.escape_button - 1].empty())
    return question.escape_button;
  // Without an escape button, the answer is the highest-numbered labelled button, or 1 when none
  // has a label. Example: labels Yes, No and empty with escape 0 give 2.
  for (int b = 3; b >= 1; --b)
    if (!question.buttons[b - 1].empty()) return b;
  return 1;
}

bool select_file(const FileRequest& request, std::string& path) {
  // The path is cleared first, so a cancelled or absent dialog leaves no stale path.
  path.clear();
  return g_operator && g_operator->select_file(request, path);
}

void process_events() {
  if (g_operator) g_operator->process_events();
}

void beep() {
  if (g_operator) g_operator->beep();
}

int load_panel(std::string_view file, int panel) {
  return g_operator ? g_operator->load_panel(file, panel) : kPanelFileNotFound;
}

std::string panel_status_text(int status) {
  return g_operator ? g_operator->status_text(status) : std::string("File not found");
}

}  // namespace quorvin::testsys
