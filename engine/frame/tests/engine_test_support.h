// Shared fixtures of the engine's tests: a message-box recorder and a process
// exit that throws instead of ending the test binary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_link.h"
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

// The message lines the engine sends its host while this lives, as a host
// window that shows them would get them.
class Host_Lines {
 public:
  Host_Lines() {
    previous_window_ = State().host_window;
    State().host_window = 77;
    previous_ = Set_Host_Message_Sender([this](int32_t, uint32_t, intptr_t, intptr_t block) {
      const auto* record = reinterpret_cast<const char*>(block);
      if (record[0] == 'M') lines_.emplace_back(record + 1);
      return intptr_t{1};
    });
  }
  ~Host_Lines() {
    Set_Host_Message_Sender(previous_);
    State().host_window = previous_window_;
  }
  Host_Lines(const Host_Lines&) = delete;
  Host_Lines& operator=(const Host_Lines&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  // The lines that start with `start`, joined by line feeds.
  std::string Starting(const std::string& start) const {
    std::string joined;
    for (const std::string& line : lines_)
      if (line.rfind(start, 0) == 0) joined += line + "\n";
    return joined;
  }

 private:
  std::vector<std::string> lines_;
  HostMessageSender previous_;
  int32_t previous_window_ = 0;
};

inline std::string Buffer_Text(const char* buffer) {
  std::size_t n = 0;
  while (n < 240 && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

}  // namespace brev::engine::testing
