// Tests: a session of their own in a private runtime folder, so that tests
// never meet each other's session values or windows, nor the user's.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ipcstore/session.h"
#include "testsupport/temp_dir.h"

namespace brev::ipcstore::testing {

// Sets XDG_RUNTIME_DIR to a fresh folder and begins a session in it; puts the
// environment back and removes the folder when it goes.
class PrivateSession {
 public:
  PrivateSession()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_dir_.path().string()),
        session_env_(kSessionEnvironmentVariable, std::nullopt),
        id_(BeginSession()) {}

  const std::string& id() const { return id_; }
  std::string runtime_dir() const { return runtime_dir_.path().string(); }

 private:
  // Under /tmp: a case may let another user reach a socket in it, whatever
  // the caller's TMPDIR is.
  testsupport::TempDir runtime_dir_{"/tmp"};
  testsupport::ScopedEnv runtime_env_;
  testsupport::ScopedEnv session_env_;
  std::string id_;
};

// A fresh session for each test.
class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.emplace();
    session_id_ = session_->id();
    runtime_dir_ = session_->runtime_dir();
    ASSERT_FALSE(session_id_.empty());
  }
  void TearDown() override { session_.reset(); }

  std::optional<PrivateSession> session_;
  std::string session_id_;
  std::string runtime_dir_;
};

// One session for the whole test program, for programs whose windows live
// in it: a process serves its windows in the session it first joined.
//   const auto* const kEnvironment =
//       ::testing::AddGlobalTestEnvironment(new ProgramSessionEnvironment);
class ProgramSessionEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    session_.emplace();
    ASSERT_FALSE(session_->id().empty());
  }
  void TearDown() override { session_.reset(); }

 private:
  std::optional<PrivateSession> session_;
};

}  // namespace brev::ipcstore::testing
