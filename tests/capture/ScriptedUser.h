#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/CaptureWorkflow.h"
#include "capture/WorkflowUser.h"

/// Answers the questions of a workflow or a store from a queue and keeps every text it was
/// shown; a question with no answer queued fails the test.
class ScriptedUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view caption, Icon, Buttons) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
    // What happens elsewhere while the question is open: another program, another tool.
    if (whileAsking) std::exchange(whileAsking, nullptr)();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::Cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ReportError(std::string_view message) override {
    shown.push_back("Error: " + std::string(message));
  }
  // The workflow ends itself: the window only shows the message, and ends after the call.
  void FatalError(std::string_view message) override {
    shown.push_back("Fatal: " + std::string(message));
    if (flow != nullptr) fatalInOperation.push_back(flow->InOperation());
  }
  void BagNumberChanged() override { ++bagNumberChanges; }

  std::deque<Answer> answers;
  std::function<void()> whileAsking;
  int bagNumberChanges = 0;
  std::vector<std::string> shown;
  /// For each fatal end, whether the operation that met it was still running when told (known
  /// only with flow set).
  std::vector<bool> fatalInOperation;
  CaptureWorkflow* flow = nullptr;
};
