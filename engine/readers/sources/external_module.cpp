// The external access module binding, the reader steps of format 38, the
// module's say in format detection and its scan stage.
#include "engine/readers/sources/external_module.h"

#include <algorithm>
#include <memory>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/module_binding.h"

namespace brev::engine {
namespace {

// Connects format 38 to an outside library through a table of function pointers held in the engine
// state. Binding fills the table and unbinding puts back entries that report the missing module,
// so the reader steps can call required entries at any time without asking whether a library is
// there. Document open, format detection and the scan all look the table up through Module() when
// they run, which lets the library be exchanged between calls. The old library is finalised before
// another is loaded, and a new one is initialised before it is asked for its format names.
struct ExternalText {
  static constexpr const char* kText = kExternalModuleMissing;
};

// Every required entry the library lacks, and all of them when it is not
// loaded, reports the missing module (a read then gives the end of the
// document); optional entries stay unbound.
void Bind_Module_Entries(const Outside_Library& library, ExternalModuleEntries& e) {
  // Entries taken with Entry_As are optional and may be null, so the code that calls them tests
  // the pointer first. Those bound with Bind_Required are called without a test.
  e.Ext_Scan_First_Directory = library.Entry_As<ext::Ext_Scan_First_Directory_Function>("Ext_Scan_First_Directory");
  e.Ext_Scan_Next_Directory = library.Entry_As<ext::Ext_Scan_Next_Directory_Function>("Ext_Scan_Next_Directory");
  Bind_Required<ExternalText>(library, "Ext_Open_Document", e.Ext_Open_Document);
  Bind_Required<ExternalText>(library, "Ext_Get_Time_Stamp", e.Ext_Get_Time_Stamp);
  Bind_Required<ExternalText>(library, "Ext_Get_File_Size", e.Ext_Get_File_Size);
  Bind_Required<ExternalText, rc::kEnd>(library, "Ext_Read_Character", e.Ext_Read_Character);
  Bind_Required<ExternalText>(library, "Ext_Seek", e.Ext_Seek);
  Bind_Required<ExternalText>(library, "Ext_Close_Document", e.Ext_Close_Document);
  e.Ext_Prepare_For_WEP = library.Entry_As<ext::Ext_Prepare_For_WEP_Function>("Ext_Prepare_For_WEP");
  e.Ext_Get_Names = library.Entry_As<ext::Ext_Get_Names_Function>("Ext_Get_Names");
  e.Ext_Request_Document = library.Entry_As<ext::Ext_Request_Document_Function>("Ext_Request_Document");
  e.Ext_Release_Document = library.Entry_As<ext::Ext_Release_Document_Function>("Ext_Release_Document");
  e.Ext_Initialize = library.Entry_As<ext::Ext_Initialize_Function>("Ext_Initialize");
  e.Ext_Finalize = library.Entry_As<ext::Ext_Finalize_Function>("Ext_Finalize");
  e.Ext_Auto_Format = library.Entry_As<ext::Ext_Auto_Format_Function>("Ext_Auto_Format");
}

// Before any module is bound, the scan's first call, the open and the
// module fetch also report it.
ExternalModuleEntries Unbound_Entries() {
  ExternalModuleEntries e{};
  Bind_Module_Entries(Outside_Library(), e);
  // The result 0 is what a module returns when it has no first document, so a scan loop that
  // starts with this entry ends at once.
  Set_Missing<ExternalText, 0>(e.Ext_Scan_First_Directory);
  Set_Missing<ExternalText>(e.Ext_Request_Document);
  Set_Missing<ExternalText>(e.Ext_Release_Document);
  return e;
}

// There are three conditions: nothing bound (bound false), a library in use (bound true, library
// set), and a failed load (bound true, library null). The third keeps the name, so asking again
// for the same module does not repeat the load.
struct ExternalModuleState : StatePart<ExternalModuleState> {
  std::shared_ptr<Outside_Library> library;
  std::string bound_name;  // upper-cased; kept when the load failed
  bool bound = false;
  ExternalModuleEntries entries = Unbound_Entries();
};

ExternalModuleState& Module() { return State().Part<ExternalModuleState>(); }

// Ext_Get_Names works in place. The buffers go in holding the current names, so a module that
// leaves one untouched keeps that name. Each name is first cut to one byte less than its buffer,
// because the length byte takes the first place.
void Take_Module_Names(const ExternalModuleEntries& e) {
  if (e.Ext_Get_Names == nullptr) return;
  ExternalFormatNames& names = External_Format_Names();
  std::uint8_t display[ext::kFormatDisplayNameSize] = {};
  std::uint8_t short_name[ext::kFormatShortNameSize] = {};
  const auto display_in = Length_Prefixed(names.display.substr(0, ext::kFormatDisplayNameSize - 1));
  const auto short_in = Length_Prefixed(names.short_name.substr(0, ext::kFormatShortNameSize - 1));
  std::copy_n(display_in.begin(), sizeof display, display);
  std::copy_n(short_in.begin(), sizeof short_name, short_name);
  e.Ext_Get_Names(display, short_name);
  names.display = Length_Prefixed_Text(display, sizeof display);
  names.short_name = Length_Prefixed_Text(short_name, sizeof short_name);
}

// Format 38's reader steps: the module keeps the document; the engine keeps
// its handle and position.
std::int16_t Open_External_Document(ReaderState& r) {
  const ExternalModuleEntries& e = Module().entries;
  const auto name = Length_Prefixed(r.document_name);
  // The module's result is narrowed to 16 bits before the sign test; a negative handle means the
  // document could not be opened.
  const std::int16_t handle = static_cast<std::int16_t>(e.Ext_Open_Document(name.data()));
  if (handle < 0) return open_result::kCannotOpen;
  r.reader_value = handle;
  // The position counts from 1, so a freshly opened document stands at its first character.
  r.reader_value2 = 1;
  r.document_size = e.Ext_Get_File_Size(handle);
  return open_result::kOpened;
}

void Read_External_Character(ReaderState& r) { Read_Module_Character(Module().entries, r); }

// A foreign file system: the module copies the document to a local file,
// which is then read in its own format.
std::int16_t Fetch_External_Copy(ReaderState& r, std::string& name) {
  // kOpened here means "nothing to fetch, carry on": the name and format are left as they were. A
  // copy is asked for only when the configuration or the database says the file system is foreign.
  if (r.format != format::kExternal || !(Config().foreign_file_system || Database().foreign_file_system))
    return open_result::kOpened;
  const ExternalModuleEntries& e = Module().entries;
  // The buffer starts as zeros, so a module without Ext_Request_Document, or one that writes no
  // name, gives an empty copy name and the open ends with kWrongType.
  std::uint8_t local[ext::kLocalNameSize] = {};
  const auto document = Length_Prefixed(name);
  if (e.Ext_Request_Document != nullptr) e.Ext_Request_Document(local, document.data());
  const std::string copy = Length_Prefixed_Text(local, sizeof local);
  if (copy.empty()) return open_result::kWrongType;
  // A copy ending in TXT is taken as format 2 without looking at its content; other copies go
  // through detection.
  const std::uint8_t format = Upper_Case_String(File_Extension(copy)) == "TXT" ? 2 : Detect_File_Format(copy, "");
  // Format 38 is refused as well, since the copy must be read by one of the engine's own readers
  // and not go back to the module. A refused copy is released here, because external_local_name
  // has not been set and the later release step would not know of it.
  if (format < 2 || format == format::kCannotOpen || format == format::kExternal) {
    if (e.Ext_Release_Document != nullptr) e.Ext_Release_Document(Length_Prefixed(copy).data());
    return open_result::kWrongType;
  }
  r.format = format;
  // Kept apart from document_name so that the release step can hand the module the same local name
  // it gave out.
  r.external_local_name = copy;
  name = copy;
  r.document_name = copy;
  return open_result::kOpened;
}

// The module gets the engine's own finding in value and may replace it; if it leaves value alone,
// format stays as it was.
void Let_Module_Detect(const std::string& name, const std::string& hint, std::uint8_t& format,
                       const std::vector<std::uint8_t>& block) {
  const ExternalModuleEntries& e = Module().entries;
  if (e.Ext_Auto_Format == nullptr) return;
  // The module is given kDetectionBytes bytes whatever the block's length; a shorter file is
  // filled up with zeros, so the module does not read past the end of the block.
  std::vector<std::uint8_t> first(ext::kDetectionBytes, 0);
  std::copy_n(block.begin(), std::min<std::size_t>(block.size(), first.size()), first.begin());
  const auto file = Length_Prefixed(name);
  const auto extension = Length_Prefixed(hint.substr(0, ext::kExtensionHintSize - 1));
  std::int32_t value = format;
  e.Ext_Auto_Format(file.data(), extension.data(), &value, first.data());
  // Only the low byte is kept: a value of 0x0126 becomes 0x26, which is format 38.
  format = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

// The steps fetch Module().entries on each call instead of holding a copy, so a ReaderFormat made
// once goes on working after another module is bound.
ReaderFormat External_Module_Reader_Format() {
  ReaderFormat external;
  external.reader = Read_External_Character;
  external.open = Open_External_Document;
  external.seek = [](ReaderState& r) { return Seek_Module_Document(Module().entries, r); };
  external.close = [](ReaderState& r) { Close_Module_Document(Module().entries, External_Module_Loaded(), r); };
  external.time_stamp = [](ReaderState& r) { return Module().entries.Ext_Get_Time_Stamp(Module_Handle(r)); };
  return external;
}

void Install_External_Module() {
  DocumentSourceSteps& steps = Document_Source_Steps();
  steps.fetch_external = Fetch_External_Copy;
  steps.release_external = [](ReaderState& r) {
    const ExternalModuleEntries& e = Module().entries;
    if (e.Ext_Release_Document != nullptr) e.Ext_Release_Document(Length_Prefixed(r.external_local_name).data());
  };
  steps.module_format = Let_Module_Detect;
  Store_Neighbours().Bind_External_Access_Module = Bind_External_Access_Module;
}

bool External_Module_Loaded() { return Module().library != nullptr; }

const ExternalModuleEntries& External_Module() { return Module().entries; }

void Bind_External_Access_Module(const std::string& dll_name) {
  ExternalModuleState& module = Module();
  const std::string name = Upper_Case_String(dll_name);
  // Names are compared in upper case, so "tarqex32.dll" and "TARQEX32.DLL" count as the same
  // module and the bound one is not restarted.
  if (module.bound && module.bound_name == name) return;
  Unload_External_Access_Module();
  module.bound = true;
  module.bound_name = name;
  module.entries = ExternalModuleEntries{};
  auto library = std::make_shared<Outside_Library>();
  library->Load(dll_name);
  Bind_Module_Entries(*library, module.entries);
  // After a failed load the required entries report the missing module and the optional ones are
  // null. module.library stays empty, which is what External_Module_Loaded() tests.
  if (!library->Loaded()) return;
  module.library = std::move(library);
  if (module.entries.Ext_Initialize != nullptr)
    module.entries.Ext_Initialize(Engine_Module_Handle(), State().instance_number);
  Take_Module_Names(module.entries);
}

// Also valid when no library is loaded: the calls are skipped, but the remembered name is cleared,
// so a module that failed to load can be tried again.
void Unload_External_Access_Module() {
  ExternalModuleState& module = Module();
  if (module.library) {
    // Both calls go into the library's code, so they must come before the reset that lets it go.
    if (module.entries.Ext_Finalize != nullptr) module.entries.Ext_Finalize(State().instance_number);
    if (module.entries.Ext_Prepare_For_WEP != nullptr) module.entries.Ext_Prepare_For_WEP();
    module.library.reset();
  }
  module.bound = false;
  module.bound_name.clear();
  // The old pointers led into the library just released; replacing the whole table keeps later
  // calls away from them.
  module.entries = Unbound_Entries();
}

void Scan_External_Module(Scan_Members& members) {
  const ExternalModuleState& module = Module();
  if (!module.library) {
    Raise_Error(kErrorInterrupted, "EXTERNAL specified in FORMATS, but DLL could not be loaded");
    return;
  }
  const ExternalModuleEntries& e = module.entries;
  // Listing is optional: a module without this entry can still open documents by name, and the
  // scan leaves without a log line.
  if (e.Ext_Scan_First_Directory == nullptr) return;
  members.Log_Line("SCAN EAM");
  members.Bump_Counter(1, 1);
  std::int32_t count = 0;
  std::uint8_t name[ext::kScanNameSize] = {};
  DosSearchRecord found;
  std::int16_t more = e.Ext_Scan_First_Directory(name, &found.time, &found.size);
  // The abort flag is looked at before each document is added, so one already fetched by
  // Ext_Scan_Next_Directory when the user stops is not indexed.
  while (more != 0 && !Aborted()) {
    members.Bump_Counter(2, 1);
    Send_Busy_Beat();
    members.Rule().format = format::kExternal;
    // Copied out of the buffer now, because the next scan call writes the following name into it.
    const std::string document = Length_Prefixed_Text(name, sizeof name);
    members.Add(document, found, document);
    ++count;
    // A module that offers only the first call lists one document, and the count line then shows
    // 1.
    if (e.Ext_Scan_Next_Directory == nullptr) break;
    more = e.Ext_Scan_Next_Directory(name, &found.time, &found.size);
    Poll_Timer();
  }
  members.Count_Line("External", count);
}

}  // namespace brev::engine
