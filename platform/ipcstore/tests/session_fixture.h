// Test fixture: a private runtime folder and a fresh session in it, so tests
// never meet each other's values or the user's own sessions.
#pragma once

#include "ipcstore/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brev::ipcstore::testing {

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brevwin-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_dir_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    session_id_ = BeginSession();
    ASSERT_FALSE(session_id_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir_, ignored);
  }

  std::string runtime_dir_;
  std::string session_id_;
};

}  // namespace brev::ipcstore::testing
