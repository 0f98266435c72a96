// An operator that records the library's messages and answers nothing else.
#pragma once

#include <string>
#include <vector>

#include "driver/testsys/operator.h"

namespace quorvin::testing {

// The constructor installs this object as the library's operator and the destructor sets the
// operator to null. Each test fixture holds one as a member, so the popups raised between SetUp
// and TearDown are collected in messages.
class RecordingOperator final : public testsys::Operator {
 public:
  RecordingOperator() { testsys::set_operator(this); }
  ~RecordingOperator() override { testsys::set_operator(nullptr); }
  void message(std::string_view title, std::string_view text) override {
    messages.push_back(std::string(title) + ": " + std::string(text));
  }
  // Answers with the question's escape button when it is non-zero, otherwise with 1.
  int ask(testsys::Question& question) override { return question.escape_button ? question.escape_button : 1; }
  bool select_file(const testsys::FileRequest&, std::string& path) override {
    path = file_answer;
    // With the default empty file_answer, the request reports that no file was chosen.
    return !path.empty();
  }
  void process_events() override {}
  void beep() override {}

  std::vector<std::string> messages;
  std::string file_answer;
};

}  // namespace quorvin::testing
