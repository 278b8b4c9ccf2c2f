// This process's window socket and the delivery of messages to its windows.
//
// The endpoint is made on first use by the thread that becomes the process's
// user-interface thread. Its descriptor (an epoll set over the listening
// socket and the queue of posted messages) is what the event loop watches.
// A child made by fork() starts without one: the windows are its parent's.
#pragma once

#include "ipcstore/unique_fd.h"
#include "registry.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace brev::winmsg {

using ipcstore::UniqueFd;

class Endpoint {
 public:
  // The process's endpoint; made when `create` is set and there is none yet.
  // nullptr when there is none or it can't be made (no usable session folder).
  static Endpoint* Get(bool create);

  int slot() const { return slot_; }
  Registry& registry() { return registry_; }
  int event_fd() const { return epoll_.get(); }
  bool OnUiThread() const { return std::this_thread::get_id() == ui_thread_; }

  // Handles the requests that wait. Posted messages are delivered only when
  // `sends_only` is false (not while this thread waits for an answer).
  void ProcessPending(bool sends_only);
  // Waits for the reply on `fd`; on the user-interface thread it goes on
  // handling sends to this process's windows meanwhile.
  bool AwaitReply(int fd, int64_t* result, std::string* data);
  void QueuePost(const Message& message);

 private:
  struct Posted {
    HWND hwnd;
    uint32_t msg;
    intptr_t wParam;
    intptr_t lParam;
    std::string data;
  };

  Endpoint(int slot, std::string socket_path);
  bool Open();
  void Serve(int connection);
  void DeliverPosts();
  void EnterWait();
  void LeaveWait();

  const int slot_;
  const std::string socket_path_;
  const pid_t owner_pid_;
  const std::thread::id ui_thread_;
  Registry registry_;
  UniqueFd listener_;
  UniqueFd epoll_;
  UniqueFd posted_signal_;  // an eventfd, readable while posts wait
  std::mutex posted_mutex_;
  std::deque<Posted> posted_;
  int wait_depth_ = 0;

  friend void UnlinkSocketAtExit();
};

// True when the process at the other end of a Unix socket runs as this user.
bool PeerIsSameUser(int fd);
// The socket of the process that owns the windows of `slot`.
std::string SocketPath(const std::string& session_folder, int slot);

}  // namespace brev::winmsg
