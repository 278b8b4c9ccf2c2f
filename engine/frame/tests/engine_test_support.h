// Shared fixtures of the engine's tests: a message-box recorder and a process
// exit that throws instead of ending the test binary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/message_box.h"
#include "engine/frame/process_exit.h"

namespace brev::engine::testing {

struct ProcessEnded {
  int code;
};

inline void Throw_On_Exit(int code) { throw ProcessEnded{code}; }

struct ShownBox {
  std::string text, caption;
  unsigned style;
};

// Records every box and keeps the process alive through fatal errors.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_exit_ = Set_Process_Exit_Handler(Throw_On_Exit);
    previous_boxes_ = Set_Message_Box_Service([this](const std::string& text, const std::string& caption, unsigned style) {
      boxes_.push_back({text, caption, style});
      return kAnswerOk;
    });
    Begin_Export_Call();
  }
  void TearDown() override {
    Set_Process_Exit_Handler(previous_exit_);
    Set_Message_Box_Service(previous_boxes_);
  }

  std::vector<ShownBox> boxes_;

 private:
  ProcessExitHandler previous_exit_ = nullptr;
  MessageBoxService previous_boxes_;
};

inline std::string Buffer_Text(const char* buffer) {
  std::size_t n = 0;
  while (n < 240 && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

}  // namespace brev::engine::testing
