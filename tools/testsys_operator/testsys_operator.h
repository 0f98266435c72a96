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
};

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
