// The engine's side of the Notes bridge: finding the Notes client, binding
// the bridge, "notes://" document names, reading a note (format 63) into
// the memory image and the scan stage over the databases of TARQ.NOT.
#include "engine/readers/sources/notes_source.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/notes_bridge_calls.h"
#include "engine/readers/sources/source_folders.h"
#include "inifile/file_update.h"
#include "inifile/ini_document.h"
#include "registry/registry.h"

namespace brev::engine {
namespace {

using namespace notes;

constexpr char kNotesRulesFile[] = "TARQ.NOT";
constexpr char kScheme[] = "notes://";
// Every note is listed with this size, because the scan does not ask the bridge for the text size;
// the real length is set when the note is opened.
constexpr std::int32_t kNotesListedSize = 256000;

// A non-null library means that every pointer except prepare_for_wep is set; that one is optional
// and is tested before each call. A failed binding or an unload puts the whole state back to
// empty.
struct NotesBridgeState : StatePart<NotesBridgeState> {
  std::shared_ptr<Outside_Library> library;
  Ext_Prepare_For_WEP_Function prepare_for_wep = nullptr;
  OpenDatabaseByServer_Function open_database = nullptr;
  GetNumRecords_Function record_count = nullptr;
  OpenRecordByIndex_Function open_by_index = nullptr;
  OpenRecordByID_Function open_by_id = nullptr;
  GetRecordLastModifiedDate_Function modified = nullptr;
  GetRecordField_Function field = nullptr;
  GetRecordTextSize_Function text_size = nullptr;
  GetRecordContent_Function content = nullptr;
  GetUNIDURLByID_Function unid = nullptr;
  CloseRecord_Function close_record = nullptr;
  CloseDatabase_Function close_database = nullptr;
};

NotesBridgeState& Notes_Bridge() { return State().Part<NotesBridgeState>(); }

// One NotesRule section of TARQ.NOT (Notes_Database_Entry).
struct Notes_Database_Entry {
  std::string server, port, path, username, password, title_field;
  bool recurse = false;
  std::vector<std::string> files;  // the last NSFfile first
};

// TARQ.NOT as the scan reads it (Tnotesini).
struct Notes_Rules {
  bool with_unids = false;
  std::vector<Notes_Database_Entry> entries;
};

// A missing key and an empty value both give an empty string, so the rules do not tell them apart.
std::string Cut(std::optional<std::string> text, std::size_t limit) {
  return text ? text->substr(0, limit) : std::string();
}

// An unreadable file gives rules without entries, and the scan then has no database to open.
Notes_Rules Read_Notes_Rules(const std::string& file) {
  Notes_Rules rules;
  const auto text = inifile::ReadWholeFile(Host_Path(file));
  if (!text) return rules;
  const inifile::IniDocument ini = inifile::IniDocument::Parse(*text);
  // Accepts "1", "-1" and "true" in any case; a missing value counts as no.
  const auto yes = [](const std::optional<std::string>& value) {
    return value && (*value == "1" || *value == "-1" || Upper_Case_String(*value) == "TRUE");
  };
  rules.with_unids = yes(ini.Get("Options", "WithUNIDs"));
  for (int n = 0;; ++n) {
    const std::string section = "NotesRule" + std::to_string(n);
    // Sections must be numbered without a gap from NotesRule0: with 0, 1 and 3 present, section 3
    // is not read.
    if (!ini.HasSection(section)) break;
    Notes_Database_Entry entry;
    entry.server = Cut(ini.Get(section, "Server"), 255);
    entry.port = Cut(ini.Get(section, "Port"), 50);
    entry.path = Cut(ini.Get(section, "Path"), 255);
    entry.recurse = ini.Get(section, "Recurse").value_or("0") == "1";
    entry.title_field = Cut(ini.Get(section, "DocTitle"), 255);
    entry.username = Cut(ini.Get(section, "Username"), 255);
    entry.password = Cut(ini.Get(section, "Password"), 50);
    std::int32_t count = 0;
    std::int16_t error = 0;
    Short_String_To_Long(ini.Get(section, "NSFfilescount").value_or("0"), count, error);
    // A count that is not a number is taken as zero, so the rule stays but names no files.
    if (error != 0) count = 0;
    // Runs downwards, so a count of 3 reads NSFfile2, NSFfile1 and NSFfile0. A count of zero or
    // less starts below 0 and reads nothing, and a huge count is held to 10000 lookups.
    for (std::int32_t k = std::min(count, 10000) - 1; k >= 0; --k) {
      const std::string file = ini.Get(section, "NSFfile" + std::to_string(k)).value_or("");
      if (!file.empty()) entry.files.push_back(file);
    }
    rules.entries.push_back(std::move(entry));
  }
  return rules;
}

// Stops at the first NUL or at `size`, so a buffer the bridge filled without a terminator is not
// read past its end.
std::string Text_Within(const char* buffer, std::size_t size) { return std::string(buffer, strnlen(buffer, size)); }

// Nine digits give at most 999999999, which fits an int, so the std::stoi in Open_Notes_Document
// cannot throw.
bool Is_Number(const std::string& text) {
  return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// Format 63: the note's title field and text through the bridge; a note
// whose text cannot be read opens with an empty text.
std::int16_t Open_Notes_Document(ReaderState& r) {
  const Notes_Document_Address address = Parse_Notes_Document_Name(r.document_name);
  // The id is tested first, so a malformed name is refused without loading the bridge.
  if (!Is_Number(address.id) || !Bind_Lotus_Notes_Bridge()) return open_result::kCannotOpen;
  NotesBridgeState& b = Notes_Bridge();
  Init_Memory_Image(r.image);
  std::int32_t error = 0;
  const std::int32_t database =
      b.open_database(address.file.c_str(), address.server.c_str(), address.port.c_str(), &error);
  if (database < 1) return open_result::kCannotOpen;
  bool opened = false;
  const std::int32_t note = b.open_by_id(database, std::stoi(address.id), &error);
  if (note >= 1) {
    // Cleared first, so a note without a readable title field does not keep a title set earlier in
    // this reader state.
    r.meta_title.clear();
    if (!address.title_field.empty()) {
      // One byte more than the size passed to the bridge and zero-filled, so the text stays
      // terminated even when the bridge uses all of that size.
      char title[kFieldSize + 1] = {};
      if (b.field(note, address.title_field.c_str(), title, kFieldSize) == 0)
        r.meta_title = Text_Within(title, kFieldSize);
    }
    r.time_stamp_override = b.modified(note);
    std::int32_t size = 0;
    if (b.text_size(note, &size) == 0 && size >= 0 && size < INT32_MAX) {
      std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
      // The text ends at the first NUL, so the document can be shorter than the size the bridge
      // reported.
      if (b.content(note, text.data(), size) == 0)
        Append_Memory_Image_String(r.image, std::string_view(text.data(), strnlen(text.data(), text.size())));
    }
    b.close_record(note);
    // Done even when no text was read, so the note opens with a length of zero instead of failing.
    Activate_Memory_Image(r.image);
    r.document_size = r.image.length;
    opened = true;
  }
  // Reached whether or not the note opened, so the database handle is released on both paths.
  b.close_database(database);
  return opened ? open_result::kOpened : open_result::kCannotOpen;
}

}  // namespace

// Once the open has filled the memory image, reading needs no bridge call, so the generic image
// reader serves here.
ReaderFormat Notes_Reader_Format() {
  ReaderFormat notes = Reader_Format_Of(Read_Memory_Image_Character);
  notes.open = Open_Notes_Document;
  return notes;
}

// The first key with a non-empty Path wins. The trailing backslash lets callers append a file name
// directly: "C:\Notes" becomes "C:\Notes\".
std::string Find_Notes_Folder() {
  for (const char* key : {"SOFTWARE\\Lotus\\Notes", "SOFTWARE\\Lotus\\Notes\\5.0"}) {
    if (auto path = registry::ReadValue(registry::Root::Machine, key, "Path"); path && !path->empty()) {
      if (path->back() != '\\') *path += '\\';
      return *path;
    }
  }
  return {};
}

// Can be called before every use: it returns at once when bound, and after a failure the next call
// tries everything again.
bool Bind_Lotus_Notes_Bridge() {
  NotesBridgeState& b = Notes_Bridge();
  if (b.library) return true;
  // Without the Notes client the bridge cannot work, so it is not loaded.
  const std::string notes_folder = Find_Notes_Folder();
  if (notes_folder.empty() || !File_Exists(notes_folder + "libnnotes.so") || !File_Exists(notes_folder + "libjs32.so"))
    return false;
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load("TARQLN.DLL")) return false;
  // The session call is optional and is not kept in the state; it runs once per load, before any
  // other function of the bridge is used.
  if (auto open_session = library->Entry_As<Call_OpenSession_Function>("Call_OpenSession")) open_session();
  b.prepare_for_wep = library->Entry_As<Ext_Prepare_For_WEP_Function>("Ext_Prepare_For_WEP");
  b.open_database = library->Entry_As<OpenDatabaseByServer_Function>("OpenDatabaseByServer");
  b.record_count = library->Entry_As<GetNumRecords_Function>("GetNumRecords");
  b.open_by_index = library->Entry_As<OpenRecordByIndex_Function>("OpenRecordByIndex");
  b.open_by_id = library->Entry_As<OpenRecordByID_Function>("OpenRecordByID");
  b.modified = library->Entry_As<GetRecordLastModifiedDate_Function>("GetRecordLastModifiedDate");
  b.field = library->Entry_As<GetRecordField_Function>("GetRecordField");
  b.text_size = library->Entry_As<GetRecordTextSize_Function>("GetRecordTextSize");
  b.content = library->Entry_As<GetRecordContent_Function>("GetRecordContent");
  b.unid = library->Entry_As<GetUNIDURLByID_Function>("GetUNIDURLByID");
  b.close_record = library->Entry_As<CloseRecord_Function>("CloseRecord");
  b.close_database = library->Entry_As<CloseDatabase_Function>("CloseDatabase");
  // A bridge that lacks one of the calls the engine makes is not used.
  if (!b.open_database || !b.record_count || !b.open_by_index || !b.open_by_id || !b.modified || !b.field ||
      !b.text_size || !b.content || !b.unid || !b.close_record || !b.close_database) {
    // Must run while the local `library` still holds the module and before the reset drops the
    // pointer. The reset keeps a half-bound set of functions from staying in the shared state.
    if (b.prepare_for_wep) b.prepare_for_wep();
    b = NotesBridgeState{};
    return false;
  }
  b.library = std::move(library);
  return true;
}

void Unload_Lotus_Notes_Bridge() {
  NotesBridgeState& b = Notes_Bridge();
  // The bridge's own clean-up comes first, because the reset below gives up both its pointer and
  // the library.
  if (b.library && b.prepare_for_wep) b.prepare_for_wep();
  b = NotesBridgeState{};
}

std::string Make_Notes_Document_Name(bool with_unids, std::int32_t database, std::int32_t note_id,
                                     const std::string& server, const std::string& port, const std::string& file,
                                     const std::string& title_field) {
  std::string name = kScheme;
  for (char c : server) name += c == '/' ? '-' : c;
  if (!port.empty()) name += ":" + port;
  name += '/';
  for (char c : file) name += c == '\\' ? '/' : c;
  name += "?id=" + std::to_string(note_id);
  if (!title_field.empty()) name += "&title=" + title_field;
  if (with_unids) {
    char unid[kUnidSize + 1] = {};
    std::int32_t out = 0;
    // Needs a bound bridge and an open database; without with_unids the name is built from the
    // arguments alone.
    Notes_Bridge().unid(database, note_id, unid, &out);
    name += "[" + Text_Within(unid, kUnidSize) + "]";
  }
  return name;
}

// Takes apart what Make_Notes_Document_Name builds. Parts not found stay empty, and an empty id
// makes Open_Notes_Document refuse the name.
Notes_Document_Address Parse_Notes_Document_Name(const std::string& full_name) {
  Notes_Document_Address a;
  // Drops the bracketed suffix that with_unids adds, since it is not needed to find the note.
  const std::string name = full_name.substr(0, full_name.find('['));
  const std::size_t start = name.find(kScheme);
  if (start == std::string::npos) return a;
  const std::size_t host = start + std::strlen(kScheme);
  std::size_t end = name.find_first_of("/:", host);
  a.server = name.substr(host, end == std::string::npos ? std::string::npos : end - host);
  std::replace(a.server.begin(), a.server.end(), '-', '/');
  if (end != std::string::npos && name[end] == ':') {
    const std::size_t slash = name.find('/', end + 1);
    a.port = name.substr(end + 1, slash == std::string::npos ? std::string::npos : slash - end - 1);
    // Moves the end on to the slash after the port, so the file is cut out the same way with or
    // without a port.
    end = slash;
  }
  if (end == std::string::npos) return a;
  const std::size_t question = name.find('?', end + 1);
  a.file = name.substr(end + 1, question == std::string::npos ? std::string::npos : question - end - 1);
  if (const std::size_t id = name.find("?id="); id != std::string::npos) {
    const std::size_t amp = name.find('&', id + 4);
    a.id = name.substr(id + 4, amp == std::string::npos ? std::string::npos : amp - id - 4);
  }
  // Runs to the end of the name, because the title is the last part written; a title field that
  // contains "&" is therefore kept whole.
  if (const std::size_t title = name.find("&title="); title != std::string::npos) a.title_field = name.substr(title + 7);
  for (std::string* part : {&a.server, &a.port, &a.file, &a.id, &a.title_field})
    if (part->size() > 255) part->resize(255);
  return a;
}

// The cheap tests come first: the bridge is loaded only when the rules file exists and may be
// obeyed.
void Scan_Notes_Databases(Scan_Members& members) {
  const std::string rules_file = Index_Folder() + kNotesRulesFile;
  // The bridge opens the databases the rules name.
  if (!File_Exists(rules_file) || !Module_May_Obey(rules_file, "NSFfile") || !Bind_Lotus_Notes_Bridge()) return;
  NotesBridgeState& b = Notes_Bridge();
  const Notes_Rules rules = Read_Notes_Rules(rules_file);
  for (const Notes_Database_Entry& entry : rules.entries) {
    for (const std::string& file : entry.files) {
      if (Aborted()) return;
      std::int32_t error = 0;
      const std::int32_t database = b.open_database(file.c_str(), entry.server.c_str(), entry.port.c_str(), &error);
      // A database that cannot be opened is passed over without a count line, and the remaining
      // files are still scanned.
      if (database < 1) continue;
      members.Bump_Counter(1, 1);
      std::int32_t count = 0;
      const std::int32_t notes = b.record_count(database);
      for (std::int32_t index = 0; index < notes && !Aborted(); ++index) {
        const std::int32_t id = b.open_by_index(database, index, &error);
        // No handle was given, so there is nothing to close; the note is left out of the counts.
        if (id < 1) continue;
        members.Bump_Counter(2, 1);
        Send_Busy_Beat();
        members.Rule().format = format::kNotes;
        DosSearchRecord found;
        found.size = kNotesListedSize;
        // Has to be asked before close_record, as it works on the open note. The id itself stays
        // usable afterwards, and the name built below carries it for the later open.
        found.time = b.modified(id);
        b.close_record(id);
        const std::string name = Make_Notes_Document_Name(rules.with_unids, database, id, entry.server, entry.port,
                                                          file, entry.title_field);
        members.Add(name, found, name);
        Poll_Timer();
        ++count;
      }
      // An abort ends only the inner loop, so the database is still closed and its partial count
      // written before the test at the top of the file loop returns.
      b.close_database(database);
      members.Count_Line("NOTES " + file, count);
    }
  }
}

}  // namespace brev::engine
