// Runs record_peer as a separate process and talks to it line by line.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace brev::recordio::testing {

class Peer {
 public:
  Peer() {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    char* argv[] = {const_cast<char*>(RECORD_PEER_PATH), nullptr};
    if (posix_spawn(&pid_, RECORD_PEER_PATH, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    in_ = fdopen(to_child[1], "w");
    out_ = fdopen(from_child[0], "r");
  }
  ~Peer() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  pid_t pid() const { return pid_; }

  // The status the peer answers; -1000 when it answered nothing.
  int Send(const std::string& command) {
    if (!in_ || !out_) return -1000;
    std::fprintf(in_, "%s\n", command.c_str());
    std::fflush(in_);
    int status = -1000;
    if (std::fscanf(out_, "%d", &status) != 1) return -1000;
    return status;
  }
  // A further answer to the last command; -1000 when none comes.
  int Receive() {
    int status = -1000;
    if (!out_ || std::fscanf(out_, "%d", &status) != 1) return -1000;
    return status;
  }
  // Kills the peer at once (SIGKILL), waits for it, and returns the last of
  // the answers it gave before it died (-1000 when none).
  int Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    int last = -1000;
    for (int answer; (answer = Receive()) != -1000;) last = answer;
    return last;
  }
  // Ends the peer without any cleanup of its own and waits for it.
  void Exit() {
    std::fprintf(in_, "exit\n");
    std::fflush(in_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

}  // namespace brev::recordio::testing
