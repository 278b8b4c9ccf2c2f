// The viewer window (class "kvVAPI"), registered while the library is
// loaded. It shows nothing: it holds the document's text, hands it to the
// redirector in chunks, keeps the highlighted ranges, a position and a
// selection, and answers what the program asks of them.
//
// Invariants: every window of the class has one entry in the table, made at
// WM_CREATE and dropped at WM_DESTROY with its inner window; a delivered
// count never passes the text's size; chunks end after a blank or a
// paragraph or line end where there is one, so no word is cut in two.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docviewer/viewer_interface.h"
#include "document_text.h"
#include "paths/paths.h"
#include "winmsg/window_classes.h"

namespace brev::docviewer {
namespace {

using winmsg::HWND;
using winmsg::Message;

constexpr std::size_t kChunkSize = 8192;
// Posted to itself while it hands out the text of its own accord, and once
// after an open when it hands it out on request: the first chunk comes unasked.
constexpr std::uint32_t kDeliverLater = winmsg::WM_USER + 3001;
constexpr std::uint32_t kDeliverFirst = winmsg::WM_USER + 3002;

struct Viewer {
  HWND inner = 0;
  std::string settings_key;
  bool on_request = false;
  std::int32_t colour = 0;
  std::optional<Document_Text> text;
  std::size_t delivered = 0;
  bool complete_sent = false;
  std::vector<std::pair<std::int32_t, std::int32_t>> highlights;
  Position_Record position;
  Range_Record selection;
  Notify_Callback notify = nullptr;
};

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

std::map<HWND, Viewer>& Viewers() {
  static std::map<HWND, Viewer> viewers;
  return viewers;
}

// The viewer of a window, run under the lock.
template <class Work>
auto With_Viewer(HWND hwnd, Work work) -> decltype(work(std::declval<Viewer&>())) {
  std::lock_guard lock(Lock());
  auto it = Viewers().find(hwnd);
  if (it == Viewers().end()) return {};
  return work(it->second);
}

// Sends a message to the redirector, naming this viewer in its data.
intptr_t Tell_Redirector(HWND hwnd, std::uint32_t msg, intptr_t wparam, intptr_t lparam) {
  const HWND parent = winmsg::GetParent(hwnd);
  if (parent == 0) return 0;
  const std::int32_t sender = hwnd;
  return winmsg::SendMessageData(parent, msg, wparam, lparam,
                                 std::string_view(reinterpret_cast<const char*>(&sender), sizeof sender));
}

// The next piece of text, ending after a separator where one lies in it.
std::optional<std::pair<std::int32_t, std::string>> Next_Piece(Viewer& v) {
  if (!v.text || v.delivered >= v.text->bytes.size()) return std::nullopt;
  const std::string& bytes = v.text->bytes;
  std::size_t end = std::min(bytes.size(), v.delivered + kChunkSize);
  if (end < bytes.size()) {
    std::size_t cut = end;
    while (cut > v.delivered && static_cast<unsigned char>(bytes[cut - 1]) > ' ') --cut;
    if (cut > v.delivered) end = cut;
  }
  const auto offset = static_cast<std::int32_t>(v.delivered);
  std::string piece = bytes.substr(v.delivered, end - v.delivered);
  v.delivered = end;
  return std::make_pair(offset, std::move(piece));
}

// Hands the redirector the next chunk, or once the end of the text; false
// when there was nothing left to send.
bool Deliver_Next(HWND hwnd) {
  std::optional<std::pair<std::int32_t, std::string>> piece;
  bool send_end = false;
  Notify_Callback notify = nullptr;
  With_Viewer(hwnd, [&](Viewer& v) {
    piece = Next_Piece(v);
    if (!piece && v.text && !v.complete_sent) {
      v.complete_sent = true;
      send_end = true;
      notify = v.notify;
    }
    return 0;
  });
  if (piece) {
    Text_Chunk chunk{piece->first, static_cast<std::int32_t>(piece->second.size()),
                     reinterpret_cast<const std::uint8_t*>(piece->second.data())};
    Tell_Redirector(hwnd, kTextChunk, 0, reinterpret_cast<intptr_t>(&chunk));
    return true;
  }
  if (send_end) {
    Tell_Redirector(hwnd, kTextChunk, 0, 0);
    if (notify != nullptr) notify("Document text complete");
  }
  return false;
}

intptr_t Open_Document(HWND hwnd, const Open_Block* block) {
  if (block == nullptr || block->document_name == nullptr) return 0;
  const std::string name(block->document_name, strnlen(block->document_name, 4096));
  std::optional<Document_Text> text = Read_Document_Text(paths::ToPosix(name));
  if (!text) return 0;
  const bool on_request = With_Viewer(hwnd, [&](Viewer& v) {
    v.text = std::move(text);
    v.delivered = 0;
    v.complete_sent = false;
    v.highlights.clear();
    v.position = Position_Record{};
    return v.on_request;
  });
  winmsg::PostMessage(hwnd, on_request ? kDeliverFirst : kDeliverLater, 0, 0);
  return 1;
}

std::int32_t Page_Of(const Viewer& v, std::int32_t offset) {
  if (!v.text) return -1;
  const auto& starts = v.text->page_starts;
  return 1 + static_cast<std::int32_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

intptr_t Viewer_Proc(const Message& m) {
  switch (m.msg) {
    case winmsg::WM_CREATE: {
      const auto* record = reinterpret_cast<const Creation_Record*>(m.lParam);
      if (record == nullptr || record->kind != 2) return -1;
      Viewer v;
      if (record->settings_key != nullptr) v.settings_key.assign(record->settings_key, strnlen(record->settings_key, 512));
      v.inner = winmsg::RegisterWindow({"kvVAPIView", "", m.hwnd, nullptr, {}});
      std::lock_guard lock(Lock());
      Viewers()[m.hwnd] = std::move(v);
      return 0;
    }
    case winmsg::WM_DESTROY: {
      HWND inner = 0;
      {
        std::lock_guard lock(Lock());
        auto it = Viewers().find(m.hwnd);
        if (it == Viewers().end()) return 0;
        inner = it->second.inner;
        Viewers().erase(it);
      }
      if (inner != 0) winmsg::DestroyWindow(inner);
      return 0;
    }
    case kViewerCommand:
      if (m.wParam == kCommandInitialise) {
        Display_Options options;
        Tell_Redirector(m.hwnd, kDisplayOptions, 1, reinterpret_cast<intptr_t>(&options));
        return 1;
      }
      if (m.wParam == kCommandOpen) return Open_Document(m.hwnd, reinterpret_cast<const Open_Block*>(m.lParam));
      if (m.wParam == kCommandInnerWindow && m.lParam != 0) {
        const HWND inner = With_Viewer(m.hwnd, [](Viewer& v) { return v.inner; });
        *reinterpret_cast<std::int32_t*>(m.lParam) = inner;
        return inner != 0 ? 1 : 0;
      }
      return 0;
    case kTextAccess:
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        v.on_request = m.wParam == 1;
        if (m.lParam != 0) v.colour = reinterpret_cast<const Text_Access*>(m.lParam)->highlight_colour;
        return 1;
      });
    case kHighlight:
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        v.highlights.emplace_back(static_cast<std::int32_t>(m.lParam), static_cast<std::int32_t>(m.wParam));
        return 1;
      });
    case kDeliverText: return Deliver_Next(m.hwnd) ? 1 : 0;
    case kDeliverLater:
      if (Deliver_Next(m.hwnd)) winmsg::PostMessage(m.hwnd, kDeliverLater, 0, 0);
      return 0;
    case kDeliverFirst:
      if (With_Viewer(m.hwnd, [](Viewer& v) { return v.delivered; }) == 0) Deliver_Next(m.hwnd);
      return 0;
    case kRegisterNotify:
      if (m.wParam != kNotifyCallbackCode) return 0;
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        v.notify = reinterpret_cast<Notify_Callback>(m.lParam);
        return 1;
      });
    case kPosition:
      if (m.lParam == 0) return 0;
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        if (!v.text) return 0;
        auto* record = reinterpret_cast<Position_Record*>(m.lParam);
        if (m.wParam == 0) {
          *record = v.position;
        } else {
          const auto size = static_cast<std::int32_t>(v.text->bytes.size());
          v.position.offset = std::clamp(record->offset, 0, size);
          v.position.at_end = v.position.offset >= size ? 1 : 0;
        }
        return 1;
      });
    case kPageOfPosition:
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        return v.text ? Page_Of(v, static_cast<std::int32_t>(m.lParam)) : -1;
      });
    case kSelectRange:
      if (m.wParam != 1 || m.lParam == 0) return 0;
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        if (!v.text) return 0;
        v.selection = *reinterpret_cast<const Range_Record*>(m.lParam);
        v.position.offset = std::clamp(v.selection.start, 0, static_cast<std::int32_t>(v.text->bytes.size()));
        return 1;
      });
    case kGoToEnd:
      return With_Viewer(m.hwnd, [&](Viewer& v) -> intptr_t {
        if (!v.text) return 0;
        v.position.offset = static_cast<std::int32_t>(v.text->bytes.size());
        v.position.at_end = 1;
        return 1;
      });
    default: return winmsg::DefWindowProc(m);
  }
}

struct Class_Registration {
  Class_Registration() { winmsg::RegisterClass({kViewerClassName, Viewer_Proc}); }
  ~Class_Registration() { winmsg::UnregisterClass(kViewerClassName); }
};

const Class_Registration kRegistration;

}  // namespace
}  // namespace brev::docviewer

using namespace brev::docviewer;

extern "C" __attribute__((visibility("default"))) std::int32_t kvHighlightColour(std::int32_t viewer_window) {
  return With_Viewer(viewer_window, [](Viewer& v) { return v.colour; });
}

extern "C" __attribute__((visibility("default"))) std::int32_t kvHighlightRanges(std::int32_t viewer_window,
                                                                                 std::int32_t* pairs,
                                                                                 std::int32_t capacity) {
  return With_Viewer(viewer_window, [&](Viewer& v) {
    const auto count = static_cast<std::int32_t>(v.highlights.size());
    for (std::int32_t i = 0; i < std::min(count, capacity) && pairs != nullptr; ++i) {
      pairs[2 * i] = v.highlights[static_cast<std::size_t>(i)].first;
      pairs[2 * i + 1] = v.highlights[static_cast<std::size_t>(i)].second;
    }
    return count;
  });
}
