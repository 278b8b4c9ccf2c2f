// Window classes: a process-wide table of named procedures, kept under a
// lock; windows made from a class hold their own copy of its procedure.
#include "winmsg/window_classes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "endpoint.h"

namespace brev::winmsg {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  // tolower accepts only EOF and values that fit an unsigned char, so each byte is converted
  // first; a negative plain char would be out of its range.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

struct ClassTable {
  std::mutex mutex;
  std::map<std::string, WindowClass> classes;  // by folded name
};

ClassTable& Classes() {
  static ClassTable table;
  return table;
}

}  // namespace

bool RegisterClass(WindowClass window_class) {
  if (window_class.name.empty() || !window_class.proc) return false;
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  const std::string key = Folded(window_class.name);
  // emplace leaves an existing entry alone: with "Main" registered, "MAIN" folds to the same key
  // and the call returns false.
  return table.classes.emplace(key, std::move(window_class)).second;
}

bool UnregisterClass(std::string_view name) {
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  return table.classes.erase(Folded(name)) != 0;
}

bool IsClassRegistered(std::string_view name) {
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  return table.classes.count(Folded(name)) != 0;
}

HWND CreateWindow(std::string_view class_name, std::string_view caption, HWND parent, const void* creation_record) {
  WindowOptions options;
  {
    // The lock covers only the lookup and the copies. The WM_CREATE handler called below may use
    // the class table itself, and one thread cannot take a std::mutex twice.
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    auto it = table.classes.find(Folded(class_name));
    if (it == table.classes.end()) return 0;
    options.class_name = it->second.name;
    options.proc = it->second.proc;
  }
  options.caption = std::string(caption);
  options.parent = parent;
  options.send_destroy = true;
  const HWND hwnd = RegisterWindow(std::move(options));
  if (hwnd == 0) return 0;
  const intptr_t answer =
      SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<intptr_t>(creation_record));
  // A handler refuses the window by answering -1. The window is then taken straight out of the
  // registry, without the WM_DESTROY that DestroyWindow would dispatch.
  if (answer == -1) {
    if (Endpoint* endpoint = Endpoint::Get(false)) endpoint->registry().Remove(hwnd);
    return 0;
  }
  return hwnd;
}

WindowProc SubclassWindow(HWND hwnd, WindowProc proc) {
  Endpoint* endpoint = Endpoint::Get(false);
  // The upper 16 bits of a handle are its owner's slot, so 0x00030005 belongs to slot 3. For a
  // window of another process the caller gets an empty procedure back.
  if (endpoint == nullptr || endpoint->slot() != static_cast<int>(static_cast<uint32_t>(hwnd) >> 16)) return {};
  bool found = false;
  return endpoint->registry().ReplaceProc(hwnd, std::move(proc), &found);
}

intptr_t CallWindowProc(const WindowProc& previous, const Message& message) {
  // An empty previous procedure is a valid argument and means default handling.
  return previous ? previous(message) : DefWindowProc(message);
}

}  // namespace brev::winmsg
