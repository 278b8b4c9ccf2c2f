// The viewer libraries and the redirector window: loaded at the first
// WYSIWYG open of the engine load, kept until Close_Instance.
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "docviewer/viewer_interface.h"
#include "engine/frame/errors.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/registry_values.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/viewer/document_viewer.h"
#include "winmsg/window_classes.h"

namespace brev::engine {
namespace {

namespace dv = docviewer;

// Looked for both under this bare name and in the kViewerSubfolder below it; Load_Viewer decides
// which.
constexpr char kViewerLibrary[] = "KVVAPI.DLL";
constexpr char kViewerSubfolder[] = "VIEWER32\\";
constexpr char kRedirectorClass[] = "TARQ-WFW-REDIRECTOR";
constexpr char kLoadFailure[] = "Cannot initialize KVVAPI.DLL - may be missing ancillary DLLs";
// Exactly the room needed when everything loads: 6 helpers plus 14 filters. A name added to either
// table needs this raised too, because Load_Other silently returns once the slots are full.
constexpr std::size_t kOtherLibraries = 20;

// The viewer's own helper libraries, then the filters by the format the
// open index must accept for them to be loaded.
constexpr const char* kHelperLibraries[] = {"KWRES.DLL",    "KWAD.DLL",   "KVDOCVE.DLL",
                                            "KPIFUTIL.DLL", "KVUTIL.DLL", "KVOLEFIO.DLL"};
struct Filter {
  std::uint8_t format;
  const char* library;
};
// Rows may share a format: accepting 25 asks for three libraries, accepting 52 for five. Helpers
// come before these rows, so filters take the slots that are left.
constexpr Filter kFilters[] = {{25, "MW6SR.DLL"},   {25, "MISR.DLL"},    {25, "MW8SR.DLL"},   {6, "WP6SR.DLL"},
                               {6, "WOSR.DLL"},     {30, "LASR.DLL"},    {20, "RTFSR.DLL"},   {2, "AFSR.DLL"},
                               {49, "HTMSR.DLL"},   {52, "WKSSR.DLL"},   {52, "XLSSR.DLL"},   {52, "KVSSVWR.DLL"},
                               {52, "KVWKBVE.DLL"}, {52, "KVSSFUN.DLL"}};

// State of the viewer for the whole process. others and other_names run in parallel, slot i of one
// naming slot i of the other, filled from 0 without gaps.
struct ViewerLibrary {
  bool loaded = false;
  // Not reset by Close_Viewer, so once a failure was reported a later Load_Viewer gives up at once
  // instead of trying again.
  bool failure_reported = false;
  bool in_subfolder = false;  // Viewer_Folder: VIEWER32 when KVVAPI.DLL lies there
  Outside_Library viewer;
  std::array<std::unique_ptr<Outside_Library>, kOtherLibraries> others;
  std::array<std::string, kOtherLibraries> other_names;
  std::int32_t redirector = 0;
};

// Built on the first call, so it does not depend on the order in which static objects of other
// files are initialised.
ViewerLibrary& Library() {
  static ViewerLibrary library;
  return library;
}

// The caller keeps next across both loading loops. It advances after a successful load alone, so a
// missing DLL leaves no hole and the following one takes the same slot.
void Load_Other(std::size_t& next, const char* name) {
  ViewerLibrary& v = Library();
  if (next >= kOtherLibraries) return;
  auto library = std::make_unique<Outside_Library>();
  const bool loaded = v.in_subfolder ? library->Load_From_Subfolder(kViewerSubfolder, name) : library->Load(name);
  if (!loaded) return;  // a missing filter is tolerated
  v.others[next] = std::move(library);
  v.other_names[next] = name;
  ++next;
}

// Gives -1 unless the whole value is a decimal number: "12" gives 12, while "12pt" stops at the p
// and an empty value consumes nothing, so both give -1. Callers therefore cannot tell a stored -1
// from an unreadable value.
std::int32_t Registry_Int(const char* name, const char* fallback) {
  char buffer[21] = {};
  Get_User_Registry_Value("QUERY", name, fallback, sizeof buffer, buffer);
  char* end = nullptr;
  const long value = std::strtol(buffer, &end, 10);
  return end != buffer && *end == '\0' ? static_cast<std::int32_t>(value) : -1;
}

void Fill_Display_Options(dv::Display_Options& options, bool indexing_run) {
  // Resets the caller's structure first, so fields not set below do not carry over what its memory
  // held before.
  options = dv::Display_Options{};
  options.outside_runs36 = indexing_run ? 0 : 1;
  options.outside_runs44 = indexing_run ? 0 : 1;
  options.field56 = 1;
  options.field60 = 2;
  options.field64 = 2;
  // Each margin assigned in place: no reference binds to a packed field.
  for (std::size_t side = 0; side < std::extent_v<decltype(dv::Display_Options::margins)>; ++side)
    options.margins[side] = 1440;
  const std::int32_t size = Registry_Int("Draft FontSize", "10");
  // Negative covers the unreadable case of Registry_Int as well; a stored 0 is passed on as it is.
  options.font_size = size < 0 ? 10 : size;
  char font[33] = {};
  Get_User_Registry_Value("QUERY", "Draft FontName", "Courier New", sizeof font, font);
  // Copies at most one byte less than the field holds and no terminator, so the closing zero has
  // to come from the reset at the top. Longer names are cut.
  std::memcpy(options.font_name, font, std::min(std::strlen(font), sizeof options.font_name - 1));
}

// The inner window's parent: the host's window the viewer is shown in.
std::int32_t Host_Window_Of(const ViewerDocument* document) {
  // Zero stands for no host; the callers test for it and drop the message.
  if (document == nullptr || document->window == 0) return 0;
  std::int32_t inner = 0;
  // The viewer answers through the pointer, not the return value. If it writes nothing, inner
  // stays 0 and no parent is looked up.
  winmsg::SendMessage(document->window, dv::kViewerCommand, dv::kCommandInnerWindow, reinterpret_cast<intptr_t>(&inner));
  return inner != 0 ? winmsg::GetParent(inner) : 0;
}

}  // namespace

// Shows the message once per process. Load_Viewer reads the same flag, so calling this while
// nothing is loaded also stops later attempts to load.
void Report_Viewer_Failure() {
  ViewerLibrary& v = Library();
  if (v.failure_reported) return;
  v.failure_reported = true;
  Show_Message(kLoadFailure);
}

// Returns at once when loaded or when a failure was already reported. Otherwise the main library
// must load first; helpers and filters are optional and do not change the result.
bool Load_Viewer() {
  ViewerLibrary& v = Library();
  if (v.loaded) return true;
  if (v.failure_reported) return false;
  // Decided once, before any load, because Load_Other reads it too: the helpers and filters come
  // from the same place as the main library.
  v.in_subfolder = access(Outside_Library_File(kViewerLibrary, kViewerSubfolder).c_str(), F_OK) == 0;
  Register_Viewer_Filters();
  const bool loaded = v.in_subfolder ? v.viewer.Load_From_Subfolder(kViewerSubfolder, kViewerLibrary)
                                     : v.viewer.Load(kViewerLibrary);
  if (!loaded) {
    Report_Viewer_Failure();
    return false;
  }
  std::size_t next = 0;
  for (const char* name : kHelperLibraries) Load_Other(next, name);
  for (const Filter& filter : kFilters)
    if (Format_Allowed(filter.format)) Load_Other(next, filter.library);
  // Close_Viewer destroys the window but leaves its class registered, so a reload after a close
  // must skip this step.
  if (!winmsg::IsClassRegistered(kRedirectorClass)) {
    winmsg::RegisterClass({kRedirectorClass, [](const winmsg::Message& m) -> intptr_t {
                             std::int32_t sender = 0;
                             // The sending viewer's window travels as the message's data. Anything
                             // but exactly four bytes counts as no sender, and the procedure then
                             // falls back to the current reader's document.
                             if (m.data.size() == sizeof sender) std::memcpy(&sender, m.data.data(), sizeof sender);
                             return Viewer_Redirector_Proc(m.hwnd, m.msg, m.wParam, m.lParam, sender);
                           }});
  }
  v.redirector = winmsg::CreateWindow(kRedirectorClass, "", 0, nullptr);
  v.loaded = true;
  return true;
}

// Zero before the first successful load and again after Close_Viewer.
std::int32_t Viewer_Redirector_Window() { return Library().redirector; }

// Names in loading order, without those that failed to load. The main library has its own member
// and is not in the list.
std::vector<std::string> Loaded_Viewer_Libraries() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kOtherLibraries; ++i)
    if (Library().others[i]) names.push_back(Library().other_names[i]);
  return names;
}

// Undoes Load_Viewer so that it can run again. The window goes before the libraries, so no
// redirected message arrives while they are being released. Without a completed load it does
// nothing.
void Close_Viewer() {
  ViewerLibrary& v = Library();
  if (!v.loaded) return;
  if (v.redirector != 0) winmsg::DestroyWindow(v.redirector);
  v.redirector = 0;
  for (std::size_t i = 0; i < kOtherLibraries; ++i) {
    v.others[i].reset();
    v.other_names[i].clear();
  }
  v.viewer.Unload();
  v.loaded = false;
}

// Receives what the viewers send and either answers it, hands text to the reader or passes it on
// to the host window of the sender's document.
std::intptr_t Viewer_Redirector_Proc(std::int32_t window, std::uint32_t message, std::intptr_t wparam,
                                     std::intptr_t lparam, std::int32_t sender) {
  // Has a side effect: it switches to the sender's slot before the lookup. Reader() in the
  // fallback is therefore read after that switch.
  const auto document_of_sender = [&]() -> std::shared_ptr<ViewerDocument> {
    if (sender != 0) {
      Switch_To_Viewer_Slot(sender);
      if (std::shared_ptr<ViewerDocument> document = Find_Viewer_Document(sender)) return document;
    }
    return Reader().viewer;
  };
  switch (message) {
    case dv::kDisplayOptions:
      if (wparam == 1 && lparam != 0) {
        // Looks the document up without document_of_sender, so asking for display options does not
        // switch the slot. Without a document the reader's own indexing_run decides.
        const std::shared_ptr<ViewerDocument> document = sender != 0 ? Find_Viewer_Document(sender) : Reader().viewer;
        Fill_Display_Options(*reinterpret_cast<dv::Display_Options*>(lparam),
                             document ? document->indexing_run : Reader().indexing_run);
      }
      return -1;
    case dv::kViewerStatus:
      if (wparam == 4) return -1;
      if (wparam == 10) {
        const std::shared_ptr<ViewerDocument> document = document_of_sender();
        const auto* text = reinterpret_cast<const char*>(lparam);
        // Reads at most 4096 bytes, so a text without a terminator is cut there; a null pointer
        // gives empty data.
        const std::string_view data = text != nullptr ? std::string_view(text, strnlen(text, 4096)) : std::string_view();
        if (const std::int32_t host = Host_Window_Of(document.get())) winmsg::SendMessageData(host, 2025, 2, lparam, data);
      }
      return 0;
    case dv::kViewerActivated:
      // Called for the slot switch alone; the document it returns is not needed.
      document_of_sender();
      return 0;
    case dv::kTextChunk: {
      const std::shared_ptr<ViewerDocument> document = document_of_sender();
      if (!document) return 0;
      const auto* chunk = reinterpret_cast<dv::Text_Chunk*>(lparam);
      if (chunk == nullptr) {
        // A null chunk is still reported, with no bytes and false as the last argument, so the
        // receiver can tell it from a chunk of length 0.
        Receive_Viewer_Text(*document, nullptr, 0, 0, false);
      } else {
        // The low 16 bits alone count as the length: 0x10005 passes on 5 bytes.
        Receive_Viewer_Text(*document, chunk->bytes, chunk->offset, chunk->length & 0xFFFF, true);
      }
      return 0;
    }
    case dv::kViewerCleared:
      if (const std::int32_t host = Host_Window_Of(document_of_sender().get())) winmsg::SendMessage(host, 2021, 0, 0);
      return 0;
    default:
      // Both ends of the range belong to it. These messages go on with their number and parameters
      // unchanged and count as handled even when no host is found.
      if (message >= dv::kViewerForwardFirst && message <= dv::kViewerForwardLast) {
        if (const std::int32_t host = Host_Window_Of(document_of_sender().get()))
          winmsg::SendMessage(host, message, wparam, lparam);
        return 0;
      }
      return winmsg::DefWindowProc(winmsg::Message{window, message, wparam, lparam, {}});
  }
}

}  // namespace brev::engine
