// An operator that records the library's messages and questions and answers the questions
// from a queue (button, entry); an empty queue takes the escape button.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/testsys/operator.h"

namespace quorvin::testing {

// Makes itself the current operator when built and removes itself when destroyed, so only one
// should live at a time. Calls are recorded in the public vectors and counters for tests to check
// afterwards.
class AnsweringOperator final : public testsys::Operator {
 public:
  AnsweringOperator() { testsys::set_operator(this); }
  ~AnsweringOperator() override { testsys::set_operator(nullptr); }
  void message(std::string_view title, std::string_view text) override {
    messages.push_back(std::string(title) + ": " + std::string(text));
  }
  // Records "title: message" and takes the oldest queued answer, writing its entry into the
  // question. An empty queue returns escape_button, or button 1 when that is 0.
  int ask(testsys::Question& q) override {
    questions.push_back(q.title + ": " + q.message);
    if (answers.empty()) return q.escape_button ? q.escape_button : 1;
    auto [button, entry] = answers.front();
    answers.pop_front();
    q.entry = entry;
    return button;
  }
  // File requests are always refused.
  bool select_file(const testsys::FileRequest&, std::string&) override { return false; }
  // Counts each call and then runs the test's hook, if one is set.
  void process_events() override {
    ++events;
    if (on_events) on_events();
  }
  void beep() override { ++beeps; }

  // Returns *this so answers chain, e.g. op.answer(1).answer(2, "x") answers two questions in
  // turn.
  AnsweringOperator& answer(int button, std::string entry = {}) {
    answers.emplace_back(button, std::move(entry));
    return *this;
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::deque<std::pair<int, std::string>> answers;
  std::function<void()> on_events;
  int events = 0;
  int beeps = 0;
};

}  // namespace quorvin::testing
