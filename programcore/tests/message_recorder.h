// Records the message boxes shown through ShowMessage for one test.
#pragma once

#include <string>
#include <vector>

#include "core/show_message.h"

namespace brev::core::testkit {

struct ShownMessage {
  std::string prompt;
  int buttons;
  std::string title;
};

class MessageRecorder {
 public:
  // Each box is answered at once with the same number, 1 unless a test passes another, so no test
  // waits for input.
  explicit MessageRecorder(int answer = 1) {
    SetMessageHandler([this, answer](const std::string& prompt, int buttons, const std::string& title) {
      shown.push_back({prompt, buttons, title});
      return answer;
    });
  }
  ~MessageRecorder() { SetMessageHandler(nullptr); }
  // The handler holds this object's address; a copy would receive no messages itself, yet clear
  // the handler when destroyed.
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& m : shown) out.push_back(m.prompt);
    return out;
  }

  std::vector<ShownMessage> shown;
};

}  // namespace brev::core::testkit
