// The test-system library's operator on the panel toolkit: its popups, file dialogs,
// beeps and event processing become the toolkit's, so tests answer them with the
// toolkit's scripted operator (platform/ui/script) and a program could show them.
#pragma once

#include "driver/testsys/operator.h"

namespace varnel::testsys_operator {

class ToolkitOperator final : public quorvin::testsys::Operator {
 public:
  void message(std::string_view title, std::string_view text) override;
  int ask(quorvin::testsys::Question& question) override;
  bool select_file(const quorvin::testsys::FileRequest& request, std::string& path) override;
  void process_events() override;
  void beep() override;

  // Panels of the utility panel file (utility_panels.cpp).
  int load_panel(std::string_view file, int panel) override;
  void discard_panel(int handle) override;
  void set_panel_title(int handle, std::string_view title) override;
  void set_panel_height(int handle, int height) override;
  void set_control(int handle, int control, quorvin::testsys::PanelSetting setting, int value) override;
  void set_control_text(int handle, int control, std::string_view text) override;
  void set_control_label(int handle, int control, std::string_view label) override;
  std::string control_text(int handle, int control) override;
  void set_active_control(int handle, int control) override;
  void show_panel(int handle, bool popup) override;
  int poll_commit(int handle) override;
  std::string status_text(int status) override;
};

// Registers the library's utility panel file with the toolkit (once).
void register_utility_panels();

// Installs a ToolkitOperator for the life of a scope.
class ScopedToolkitOperator {
 public:
  ScopedToolkitOperator() { quorvin::testsys::set_operator(&operator_); }
  ~ScopedToolkitOperator() { quorvin::testsys::set_operator(nullptr); }
  ScopedToolkitOperator(const ScopedToolkitOperator&) = delete;
  ScopedToolkitOperator& operator=(const ScopedToolkitOperator&) = delete;

 private:
  ToolkitOperator operator_;
};

}  // namespace varnel::testsys_operator
