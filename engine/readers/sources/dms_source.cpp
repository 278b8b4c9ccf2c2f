// The engine's side of the DMS bridge: binding it for the index, fetching an
// item into a local file for the reader, and listing the items in the scan.
#include "engine/readers/sources/dms_source.h"

#include <cstring>
#include <memory>

#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/names.h"
#include "engine/frame/outside_library.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/source_folders.h"

namespace brev::engine {
namespace {

constexpr int kNameBuffer = 256;
constexpr char kPrefix[] = "DMS: ";

extern "C" {
using DMSInitialize_Function = void (*)(const char* rules_file);
using DMSUninitialize_Function = void (*)();
using DMSFind_Function = std::int32_t (*)(char* name, std::int32_t* value, std::int32_t* time_stamp,
                                          std::uint8_t* format);
using DMSFindClose_Function = void (*)();
using DMSGetFile_Function = std::int32_t (*)(const char* item, char* local_path, std::int32_t* flags,
                                             std::int32_t* time_stamp);
}

struct DmsState : StatePart<DmsState> {
  std::shared_ptr<Outside_Library> library;
  bool initialised = false;
  std::string folder;
  DMSInitialize_Function initialize = nullptr;
  DMSUninitialize_Function uninitialize = nullptr;
  DMSFind_Function find_first = nullptr, find_next = nullptr;
  DMSFindClose_Function find_close = nullptr;
  DMSGetFile_Function get_file = nullptr;
};

DmsState& Dms() { return State().Part<DmsState>(); }

std::string Text(const char* buffer) { return std::string(buffer, strnlen(buffer, kNameBuffer)); }

// The reader frame's first step: a "DMS: " name becomes the bridge's local
// file, a temporary copy deleted at close when the bridge says so.
bool Fetch_DMS_Item(ReaderState& r, std::string& name) {
  if (!Is_Dms_Name(name)) return true;
  if (!Bind_DMS_Module(Index_Folder())) return false;
  char local[kNameBuffer] = {};
  std::int32_t flags = 0, time_stamp = 0;
  const std::string item = name.substr(std::strlen(kPrefix));
  if (Dms().get_file(item.c_str(), local, &flags, &time_stamp) != 0) return false;
  name = Text(local);
  r.document_name = name;
  r.time_stamp_override = time_stamp;
  if ((flags & 1) != 0) r.work_file_name = name;
  return true;
}

}  // namespace

void Install_DMS_Source() {
  Document_Source_Steps().fetch_dms = Fetch_DMS_Item;
}

bool Bind_DMS_Module(const std::string& folder) {
  DmsState& dms = Dms();
  if (dms.initialised && dms.folder == folder) return true;
  // The bridge serves the files below the folder TARQ.DMS names.
  if (!Module_May_Obey(folder + "TARQ.DMS", "ROOT")) return false;
  if (!dms.library) {
    auto library = std::make_shared<Outside_Library>();
    if (!library->Load("TARQDMS.DLL") && !library->Load_From_Subfolder("DMS\\", "TARQDMS.DLL")) return false;
    dms.initialize = library->Entry_As<DMSInitialize_Function>("DMSInitialize");
    dms.uninitialize = library->Entry_As<DMSUninitialize_Function>("DMSUninitialize");
    dms.find_first = library->Entry_As<DMSFind_Function>("DMSFindFirst");
    dms.find_next = library->Entry_As<DMSFind_Function>("DMSFindNext");
    dms.find_close = library->Entry_As<DMSFindClose_Function>("DMSFindClose");
    dms.get_file = library->Entry_As<DMSGetFile_Function>("DMSGetFile");
    // A bridge without one of its six calls is no bridge.
    if (!dms.initialize || !dms.uninitialize || !dms.find_first || !dms.find_next || !dms.find_close ||
        !dms.get_file)
      return false;
    dms.library = std::move(library);
  }
  if (dms.initialised) dms.uninitialize();
  dms.folder = folder;
  dms.initialize((folder + "TARQ.DMS").c_str());
  dms.initialised = true;
  return true;
}

void Unload_DMS_Module() {
  DmsState& dms = Dms();
  if (dms.initialised && dms.uninitialize) dms.uninitialize();
  dms.initialised = false;
  dms.folder.clear();
  dms.library.reset();
}

void Scan_DMS_Items(Scan_Members& members) {
  const std::string folder = Index_Folder();
  if (!File_Exists(folder + "TARQ.DMS") || !Bind_DMS_Module(folder)) return;
  DmsState& dms = Dms();
  members.Bump_Counter(1, 1);
  char name[kNameBuffer] = {};
  std::int32_t value = 0, count = 0;
  std::uint8_t format = 0;
  DosSearchRecord found;
  std::int32_t more = dms.find_first(name, &value, &found.time, &format);
  while (more == 0 && !Aborted()) {
    members.Bump_Counter(2, 1);
    Send_Busy_Beat();
    members.Rule().format = format;
    const std::string document = kPrefix + Text(name);
    // The listing compares the stored time stamp and clears an unchanged
    // item's bit itself.
    members.Add(document, found, document);
    Poll_Timer();
    ++count;
    more = dms.find_next(name, &value, &found.time, &format);
  }
  dms.find_close();
  members.Count_Line("DMS ", count);
}

}  // namespace brev::engine
