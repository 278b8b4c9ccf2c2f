// Loading the plug-ins: each "*.api" file of the folder is opened, its
// PlugInMain called, then the setup procedure, the handshake and the four
// procedures it hands back; at exit the unload procedure runs and the file
// is closed.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "host_state.h"
#include "trace.h"

namespace brev::pdfviewer {
namespace {

void Trace_Line(const std::string& line) {
  TRACE_Init();
  TRACE_Msg(0, ("pdf viewer: " + line).c_str());
}

// A callback without a procedure counts as a refusal, just like one that answers 0.
bool Call_Bool(abi::Handle callback) {
  auto procedure = reinterpret_cast<abi::BoolProc>(Callback_Procedure(callback));
  return procedure && procedure() != 0;
}

// The handshake; false leaves nothing of the plug-in registered but its callbacks.
bool Start_Plugin(Extension& extension, abi::PlugInMainProc main) {
  abi::PluginHostData host_data{reinterpret_cast<abi::Handle>(State().window.data()), extension.handle};
  std::uint32_t handshake_version = 0;
  abi::SetupProc setup = nullptr;
  // PlugInMain answers through the pointers: the handshake version it chose and the setup
  // procedure to call next. Success without a setup procedure is still a refusal.
  if (!main(abi::kHostVersion, &handshake_version, &setup, &host_data) || !setup) return false;
  abi::HandshakeRecord record{};
  record.size = sizeof record;
  record.handshake_version = handshake_version;
  record.extension = extension.handle;
  record.core = Core_Table();
  record.get_table = Table_By_Name;
  if (!setup(handshake_version, &record)) return false;
  // Setup has written the handshake callback into the record, so this can be read only after setup
  // succeeded. The call below then fills extension.handshake, which holds the four procedures.
  auto handshake = reinterpret_cast<abi::HandshakeProc>(Callback_Procedure(record.handshake));
  extension.handshake.size = sizeof extension.handshake;
  if (!handshake || !handshake(abi::kHandshakeVersion, &extension.handshake)) return false;
  // The order is export, import, init, and the first one to answer false ends the start, so init
  // runs only when both others agreed.
  if (!Call_Bool(extension.handshake.export_tables) || !Call_Bool(extension.handshake.import_replace)) return false;
  return Call_Bool(extension.handshake.init);
}

}  // namespace

int Load_Plugins(const std::string& folder) {
  // The window must exist before the first plug-in starts, because Start_Plugin passes its address
  // along.
  Viewer_Window();
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code, a folder that can't be opened gives an empty range instead of an
  // exception, and the result is 0 plug-ins.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string extension = entry.path().extension().string();
    // Lower case for the comparison only, so "READER.API" is found as well.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".api" && entry.is_regular_file(error)) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting gives the same loading order on each run.
  std::sort(files.begin(), files.end());
  int started = 0;
  for (const auto& file : files) {
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call.
    // RTLD_LOCAL keeps the symbols of one plug-in from resolving those of the next.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      Trace_Line("plug-in not loaded: " + file.string() + ": " + dlerror());
      continue;
    }
    auto main = reinterpret_cast<abi::PlugInMainProc>(dlsym(library, abi::kPlugInMainName));
    if (!main) {
      Trace_Line("not a plug-in (no PlugInMain): " + file.string());
      dlclose(library);
      continue;
    }
    auto extension = std::make_unique<Extension>();
    extension->file = file.string();
    extension->library = library;
    extension->handle = Add_Handle(extension.get());
    // The reference outlives the move below, since only the owning pointer changes place. A
    // plug-in that refuses stays in the list with its file open until Unload_Plugins.
    Extension& added = *extension;
    State().extensions.push_back(std::move(extension));
    if (Start_Plugin(added, main)) {
      ++started;
    } else {
      Trace_Line("plug-in refused the handshake: " + file.string());
    }
  }
  return started;
}

// There is no file to open, so library is left unset and Unload_Plugins has nothing to close; the
// name stands where the path would be.
bool Start_Linked_Plugin(abi::PlugInMainProc main, const std::string& name) {
  Viewer_Window();
  auto extension = std::make_unique<Extension>();
  extension->file = name;
  extension->handle = Add_Handle(extension.get());
  Extension& added = *extension;
  State().extensions.push_back(std::move(extension));
  return Start_Plugin(added, main);
}

void Unload_Plugins() {
  auto& extensions = State().extensions;
  while (!extensions.empty()) {
    // Plug-ins go in reverse order of loading. Each leaves the list before its unload procedure
    // runs, but its handle still works during that call.
    std::unique_ptr<Extension> extension = std::move(extensions.back());
    extensions.pop_back();
    Call_Bool(extension->handshake.unload);
    // Nothing of the plug-in's code may be called once its file is closed.
    const abi::Handle owner = extension->handle;
    // The handles are gathered first so that Destroy_Callback is not called while the callback
    // list is being walked.
    std::vector<abi::Handle> owned;
    for (const auto& callback : State().callbacks)
      if (callback->extension == owner) owned.push_back(callback->handle);
    for (abi::Handle callback : owned) Destroy_Callback(callback);
    Handles().Remove(owner);
    if (extension->library) dlclose(extension->library);
  }
}

}  // namespace brev::pdfviewer
