// Another launcher session in a process of its own (lock_holder.cpp), holding
// what it took until the object goes.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/wait.h"

namespace brev::launcher::testkit {

// `what`: a user id (the sign-on lock), "UID:" + user id, or "PL:" + user
// id + "/" + kind + "/" + number (an entry of the picking list).
class LockHolder {
 public:
  LockHolder(const std::string& folder, const std::string& prefix, const std::string& user,
             const std::filesystem::path& status_file) {
    const std::string command = std::string("'") + LOCK_HOLDER + "' '" + folder + "' " + prefix + " " + user + " '" +
                                status_file.string() + "'";
    pipe_ = popen(command.c_str(), "w");
    testsupport::WaitUntil([&] { return std::filesystem::exists(status_file); }, std::chrono::seconds(30));
    std::ifstream(status_file) >> status_;
  }
  ~LockHolder() {
    if (pipe_) pclose(pipe_);
  }
  int status() const { return status_; }

 private:
  FILE* pipe_ = nullptr;
  int status_ = -1;
};

}  // namespace brev::launcher::testkit
