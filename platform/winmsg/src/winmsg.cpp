// Routing: a window of this process is served from the registry (directly on
// the user-interface thread), any other through its process's socket.
#include "winmsg/winmsg.h"

#include <dirent.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "endpoint.h"
#include "ipcstore/session.h"
#include "socket_address.h"

namespace brev::winmsg {
namespace {

// The slot is the upper half of the handle: 0x00030005 gives 3. Zero and negative handles give 0,
// which Connect refuses, so a bad handle ends as "nobody answered".
int SlotOf(HWND hwnd) { return hwnd > 0 ? static_cast<int>(static_cast<uint32_t>(hwnd) >> 16) : 0; }

// The local endpoint when `hwnd` is one of this process's windows.
Endpoint* LocalOwner(HWND hwnd) {
  Endpoint* endpoint = Endpoint::Get(false);
  return endpoint != nullptr && endpoint->slot() == SlotOf(hwnd) ? endpoint : nullptr;
}

UniqueFd Connect(int slot) {
  if (slot <= 0) return UniqueFd();
  std::string folder = ipcstore::SessionFolder();
  if (folder.empty()) return UniqueFd();
  const SocketAddress address(SocketPath(folder, slot));
  if (!address.usable()) return UniqueFd();
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // A process that has gone leaves no listener: the connect fails at once.
  if (!fd || connect(fd.get(), address.get(), address.size()) != 0) return UniqueFd();
  // The peer's user is checked before a single byte of the request is written.
  if (!PeerIsSameUser(fd.get())) return UniqueFd();
  return fd;
}

struct Reply {
  int64_t result = 0;
  std::string data;
};

// How a caller waits for its reply.
struct Wait {
  int timeout_ms = -1;  // -1: for as long as it takes
  bool serve = true;    // the user-interface thread handles sends meanwhile
};

// Makes one connection for one request. nullopt covers every failure alike: oversized data, no
// listener, a broken write, or no reply in time. For a post, success means only that the request
// was written, not that a handler ran.
std::optional<Reply> Call(int slot, wire::Kind kind, HWND hwnd, uint32_t msg, int64_t wparam, int64_t lparam,
                          std::string_view data, Wait wait = {}) {
  // Checked before connecting; it also keeps the narrowing of the size to 32 bits in the header
  // exact.
  if (data.size() > wire::kMaxData) return std::nullopt;
  UniqueFd fd = Connect(slot);
  if (!fd) return std::nullopt;
  wire::RequestHeader header{wire::kMagic, static_cast<uint8_t>(kind),        {}, hwnd, msg, wparam,
                             lparam,       static_cast<uint32_t>(data.size())};
  if (!wire::SendRequest(fd.get(), header, data)) return std::nullopt;
  if (kind == wire::Kind::kPost) return Reply{};
  Reply reply;
  // A process with an endpoint waits through it, which is what lets wait.serve take effect;
  // without one there are no windows to serve, and the plain wait is enough.
  Endpoint* local = Endpoint::Get(false);
  bool answered = local != nullptr
                      ? local->AwaitReply(fd.get(), &reply.result, &reply.data, wait.timeout_ms, wait.serve)
                      : AwaitReplyOnly(fd.get(), &reply.result, &reply.data, wait.timeout_ms);
  if (!answered) return std::nullopt;
  return reply;
}

// A query about any window of the session; nullopt when nobody answers.
std::optional<Reply> Ask(wire::Query query, HWND hwnd, int64_t wparam = 0, std::string_view data = {}) {
  // The direct path needs both ownership and the user-interface thread. Another thread of the
  // owning process goes through the socket, just as another process does.
  Endpoint* local = LocalOwner(hwnd);
  if (local != nullptr && local->OnUiThread()) {
    Reply reply;
    reply.result = local->registry().Answer(query, hwnd, wparam, std::string(data), &reply.data);
    return reply;
  }
  return Call(SlotOf(hwnd), wire::Kind::kQuery, hwnd, static_cast<uint32_t>(query), wparam, 0, data);
}

bool AskYes(wire::Query query, HWND hwnd, int64_t wparam = 0, std::string_view data = {}) {
  std::optional<Reply> reply = Ask(query, hwnd, wparam, data);
  return reply && reply->result != 0;
}

std::optional<std::string> AskText(wire::Query query, HWND hwnd) {
  std::optional<Reply> reply = Ask(query, hwnd);
  // A zero result means there is no text to give. An empty caption with a nonzero result still
  // comes back as an empty string, not as nullopt.
  if (!reply || reply->result == 0) return std::nullopt;
  return std::move(reply->data);
}

std::vector<int> SlotsOfSession() {
  std::vector<int> slots;
  std::string folder = ipcstore::SessionFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return slots;
  while (dirent* entry = readdir(dir)) {
    // "w.<slot>.sock"
    std::string_view name = entry->d_name;
    // The prefix and suffix take 2 + 5 = 7 characters, so a longer name has at least one between
    // them: "w.12.sock" has 9, and substr(2, 2) gives "12".
    if (name.size() <= 7 || !name.starts_with("w.") || !name.ends_with(".sock")) continue;
    std::string_view digits = name.substr(2, name.size() - 7);
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    // At most five digits, so the value is no more than 99999 and std::stoi cannot throw for
    // range.
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), is_digit)) continue;
    slots.push_back(std::stoi(std::string(digits)));
  }
  closedir(dir);
  return slots;
}

void AppendChildren(const std::string& records, std::vector<wire::ChildEntry>* out) {
  // Only whole records are read: with 12-byte entries, 30 bytes give two and the last 6 are
  // ignored. Each is copied out with memcpy because the string's bytes carry no alignment promise
  // for the record type.
  for (std::size_t at = 0; at + sizeof(wire::ChildEntry) <= records.size(); at += sizeof(wire::ChildEntry)) {
    wire::ChildEntry entry;
    std::memcpy(&entry, records.data() + at, sizeof entry);
    out->push_back(entry);
  }
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  // The sizes are compared first since strncasecmp is given a single length for both, and neither
  // view needs to end in a null character.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

HWND RegisterWindow(WindowOptions options) {
  Endpoint* endpoint = Endpoint::Get(true);
  return endpoint != nullptr ? endpoint->registry().Add(std::move(options)) : 0;
}

bool DestroyWindow(HWND hwnd) {
  Endpoint* local = LocalOwner(hwnd);
  if (local == nullptr) return false;
  // WM_DESTROY is dispatched while the window is still registered, so its handler can still use
  // the handle; removal comes last. CreateWindow asks for this message through send_destroy.
  if (local->registry().SendsDestroy(hwnd)) local->registry().Dispatch(Message{hwnd, WM_DESTROY, 0, 0, {}});
  return local->registry().Remove(hwnd);
}

bool SetLocalCaption(HWND hwnd, std::string caption) {
  Endpoint* local = LocalOwner(hwnd);
  return local != nullptr && local->registry().SetCaption(hwnd, std::move(caption));
}

bool SendMessageTimeout(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam, std::string_view data,
                        uint32_t flags, int timeout_ms, intptr_t* result) {
  *result = 0;
  // On the user-interface thread the handler runs inside this call, so neither the timeout nor the
  // flags have any effect there. The result was set to 0 above, and stays so whenever false is
  // returned.
  Endpoint* local = LocalOwner(hwnd);
  if (local != nullptr && local->OnUiThread()) {
    // Without this check an unknown handle with a valid slot would look like a message that was
    // delivered.
    if (!local->registry().Contains(hwnd)) return false;
    *result = local->registry().Dispatch(Message{hwnd, msg, wParam, lParam, data});
    return true;
  }
  // Any negative timeout becomes -1, a wait without limit. SMTO_BLOCK turns off the serving of
  // incoming sends during the wait.
  Wait wait{timeout_ms < 0 ? -1 : timeout_ms, (flags & SMTO_BLOCK) == 0};
  std::optional<Reply> reply = Call(SlotOf(hwnd), wire::Kind::kSend, hwnd, msg, wParam, lParam, data, wait);
  if (!reply) return false;
  *result = static_cast<intptr_t>(reply->result);
  return true;
}

intptr_t SendMessageData(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam, std::string_view data) {
  intptr_t result = 0;
  // Success is not passed on: a message that could not be delivered returns 0, the same as a
  // handler that answers 0. Callers who must tell them apart need SendMessageTimeout.
  SendMessageTimeout(hwnd, msg, wParam, lParam, data, SMTO_NORMAL, -1, &result);
  return result;
}

intptr_t SendMessage(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  // A pointer means nothing in another process, so the text itself travels as data and lParam is
  // sent as 0. It must be null-terminated, as its length is found from the terminator.
  if (msg == WM_SETTEXT && lParam != 0) {
    return SendMessageData(hwnd, msg, wParam, 0, reinterpret_cast<const char*>(lParam));
  }
  // The block is taken apart: its bytes become the data and dwData takes the place of lParam, so a
  // handler reads them from the Message and not through a COPYDATASTRUCT. A null lpData gives no
  // bytes, whatever cbData says.
  if (msg == WM_COPYDATA && lParam != 0) {
    const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::string_view bytes(static_cast<const char*>(block->lpData),
                           block->lpData != nullptr ? block->cbData : 0);
    return SendMessageData(hwnd, msg, wParam, static_cast<intptr_t>(block->dwData), bytes);
  }
  return SendMessageData(hwnd, msg, wParam, lParam, {});
}

bool PostMessage(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  // A post to one of this process's windows is queued from any thread, the user-interface thread
  // included, and never runs the handler inside this call.
  Endpoint* local = LocalOwner(hwnd);
  if (local != nullptr) {
    if (!local->registry().Contains(hwnd)) return false;
    local->QueuePost(Message{hwnd, msg, wParam, lParam, {}});
    return true;
  }
  return Call(SlotOf(hwnd), wire::Kind::kPost, hwnd, msg, wParam, lParam, {}).has_value();
}

intptr_t DefWindowProc(const Message& message) {
  Endpoint* local = LocalOwner(message.hwnd);
  return local != nullptr ? local->registry().Default(message) : 0;
}

bool IsWindow(HWND hwnd) { return AskYes(wire::Query::kIsWindow, hwnd); }

std::optional<std::string> GetClassName(HWND hwnd) { return AskText(wire::Query::kClassName, hwnd); }

std::optional<std::string> GetWindowText(HWND hwnd) { return AskText(wire::Query::kCaption, hwnd); }

bool SetWindowText(HWND hwnd, std::string_view caption) {
  // This goes out as a message, so the window's procedure sees the change and can refuse it by
  // answering 0; SetLocalCaption goes to the registry instead.
  return SendMessageData(hwnd, WM_SETTEXT, 0, 0, caption) != 0;
}

std::optional<WindowPlacement> GetWindowPlacement(HWND hwnd) {
  std::optional<std::string> bytes = AskText(wire::Query::kGetPlacement, hwnd);
  WindowPlacement placement;
  if (!bytes || !DecodePlacement(*bytes, &placement)) return std::nullopt;
  return placement;
}

bool SetWindowPlacement(HWND hwnd, const WindowPlacement& placement) {
  return AskYes(wire::Query::kSetPlacement, hwnd, 0, EncodePlacement(placement));
}

bool ShowWindow(HWND hwnd, int show_cmd) { return AskYes(wire::Query::kShow, hwnd, show_cmd); }

bool IsWindowVisible(HWND hwnd) { return AskYes(wire::Query::kVisible, hwnd); }

bool SetForegroundWindow(HWND hwnd) { return AskYes(wire::Query::kForeground, hwnd); }

HWND GetParent(HWND hwnd) {
  std::optional<Reply> reply = Ask(wire::Query::kParent, hwnd);
  return reply ? static_cast<HWND>(reply->result) : 0;
}

HWND SetParent(HWND hwnd, HWND new_parent) {
  std::optional<Reply> reply = Ask(wire::Query::kSetParent, hwnd, new_parent);
  // The result says only whether the parent was set; the returned handle comes as decimal text in
  // the reply data. A return of 0 can therefore mean failure or a text of "0".
  if (!reply || reply->result == 0) return 0;
  return static_cast<HWND>(std::strtol(reply->data.c_str(), nullptr, 10));
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<wire::ChildEntry> entries;
  if (parent != 0) {
    std::optional<Reply> reply = Ask(wire::Query::kChildren, parent);
    if (reply && reply->result != 0) AppendChildren(reply->data, &entries);
  } else {
    Endpoint* local = Endpoint::Get(false);
    // Top-level windows are spread over processes, so each slot with a socket in the session
    // folder is asked in turn. A slot that does not answer, such as a socket file left by a
    // process that has gone, adds nothing.
    for (int slot : SlotsOfSession()) {
      std::string records;
      // This process's own slot is read from the registry, without a connection to itself.
      if (local != nullptr && slot == local->slot()) {
        local->registry().Answer(wire::Query::kChildren, 0, 0, {}, &records);
      } else if (std::optional<Reply> reply = Call(slot, wire::Kind::kQuery, 0,
                                                   static_cast<uint32_t>(wire::Query::kChildren), 0, 0, {})) {
        records = std::move(reply->data);
      }
      AppendChildren(records, &entries);
    }
  }
  // Puts the topmost window first across all processes. Equal values keep the order in which they
  // were collected: 5, 9, 5 becomes 9, 5, 5.
  std::stable_sort(entries.begin(), entries.end(), [](const wire::ChildEntry& a, const wire::ChildEntry& b) {
    return a.z_order > b.z_order;
  });
  std::vector<HWND> handles;
  for (const wire::ChildEntry& entry : entries) handles.push_back(entry.hwnd);
  return handles;
}

int32_t WindowProcessId(HWND hwnd) {
  if (LocalOwner(hwnd) != nullptr) return IsWindow(hwnd) ? static_cast<int32_t>(getpid()) : 0;
  // The kernel knows the process at the other end of a connected socket, so no request is needed
  // for its id. The handle is still checked with IsWindow afterwards, because the slot can be
  // alive while the window is gone.
  ucred credentials{};
  {
    // Closed before the next request: the owner serves one connection at a time.
    UniqueFd fd = Connect(SlotOf(hwnd));
    socklen_t size = sizeof credentials;
    if (!fd || getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return 0;
  }
  return IsWindow(hwnd) ? static_cast<int32_t>(credentials.pid) : 0;
}

HWND FindWindow(std::string_view class_name, std::string_view caption) {
  // Candidates come topmost first, so the first match is the one nearest the top. An empty class
  // name or caption matches anything, and a window that closes between the listing and its query
  // is skipped.
  for (HWND hwnd : ChildWindows(0)) {
    if (!class_name.empty()) {
      std::optional<std::string> name = GetClassName(hwnd);
      if (!name || !SameWithoutCase(*name, class_name)) continue;
    }
    if (!caption.empty()) {
      std::optional<std::string> text = GetWindowText(hwnd);
      if (!text || !SameWithoutCase(*text, caption)) continue;
    }
    return hwnd;
  }
  return 0;
}

int EventFd() {
  Endpoint* endpoint = Endpoint::Get(true);
  return endpoint != nullptr ? endpoint->event_fd() : -1;
}

void ProcessPending() {
  if (Endpoint* endpoint = Endpoint::Get(false)) endpoint->ProcessPending(false);
}

}  // namespace brev::winmsg
