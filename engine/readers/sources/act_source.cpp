// The contact source: databases of the contact manager named by the
// sections of the index's TARQ.ACT, opened through its automation object;
// one contact rendered as text (configured fields, then its history) is one
// document of format 61, named by the section and the contact's id.
#include "engine/readers/sources/act_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/frame/control_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/password.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/system_services.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/act_object_calls.h"
#include "engine/readers/sources/source_folders.h"
#include "inifile/file_update.h"
#include "inifile/ini_document.h"

namespace brev::engine {
namespace {

using namespace act;

constexpr char kActRulesFile[] = "TARQ.ACT";
// Its value becomes the title, so it is asked for ahead of the configured fields.
constexpr std::int32_t kNameField = 26;
constexpr std::size_t kTitleLimit = 150;

// Bind_Object leaves these pointers all set or all null. They point into the loaded library and
// must not be used once it is released.
struct ActObject {
  ACTOLE_Create_Function create = nullptr;
  ACTOLE_Release_Function release = nullptr;
  ACTOLE_open_Function open = nullptr;
  ACTOLE_close_Function close = nullptr;
  ACTOLE_Flag_Function error = nullptr, is_multi_user = nullptr, contact_error = nullptr, contact_eof = nullptr,
                       history_eof = nullptr;
  ACTOLE_validateuser_Function validate_user = nullptr;
  ACTOLE_FieldLabel_Function label = nullptr;
  ACTOLE_getdataex_Function get_data_ex = nullptr;
  ACTOLE_data_Function contact_data = nullptr, history_data = nullptr;
  ACTOLE_goto_Function go_to = nullptr;
  ACTOLE_Step_Function contact_first = nullptr, contact_next = nullptr, history_first = nullptr,
                       history_next = nullptr;
  ACTOLE_SetContactScope_Function set_contact_scope = nullptr;
};

// One database is open at a time. Section, user and password tell whether the next request can use
// it again, and labels[i] belongs to numbers[i + 1], because field 26 stands first.
struct ActState : StatePart<ActState> {
  std::shared_ptr<Outside_Library> library;
  ActObject calls;
  std::int32_t database = 0;  // the object of the open database, 0 when none
  std::string section, user, password;
  std::vector<std::pair<std::int32_t, std::string>> labels;  // configured fields, in order
  std::vector<std::int32_t> numbers;                          // 26, then the configured fields
};

ActState& Act() { return State().Part<ActState>(); }

bool Bind_Object(ActState& a) {
  // The library is stored only after every entry was found, so a stored one means that all calls
  // are bound.
  if (a.library) return true;
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load("ACTOLE.DLL")) return false;
  ActObject& c = a.calls;
  c.create = library->Entry_As<ACTOLE_Create_Function>("ACTOLE_Create");
  c.release = library->Entry_As<ACTOLE_Release_Function>("ACTOLE_Release");
  c.open = library->Entry_As<ACTOLE_open_Function>("ACTOLE_open");
  c.close = library->Entry_As<ACTOLE_close_Function>("ACTOLE_close");
  c.error = library->Entry_As<ACTOLE_Flag_Function>("ACTOLE_error");
  c.is_multi_user = library->Entry_As<ACTOLE_Flag_Function>("ACTOLE_IsMultiUser");
  c.validate_user = library->Entry_As<ACTOLE_validateuser_Function>("ACTOLE_validateuser");
  c.contact_error = library->Entry_As<ACTOLE_Flag_Function>("ACTOLE_contact_Error");
  c.label = library->Entry_As<ACTOLE_FieldLabel_Function>("ACTOLE_contact_FIELDS_Label");
  c.get_data_ex = library->Entry_As<ACTOLE_getdataex_Function>("ACTOLE_contact_getdataex");
  c.contact_data = library->Entry_As<ACTOLE_data_Function>("ACTOLE_contact_data");
  c.go_to = library->Entry_As<ACTOLE_goto_Function>("ACTOLE_contact_goto");
  c.contact_first = library->Entry_As<ACTOLE_Step_Function>("ACTOLE_contact_MoveFirst");
  c.contact_next = library->Entry_As<ACTOLE_Step_Function>("ACTOLE_contact_MoveNext");
  c.contact_eof = library->Entry_As<ACTOLE_Flag_Function>("ACTOLE_contact_IsEOF");
  c.set_contact_scope = library->Entry_As<ACTOLE_SetContactScope_Function>("ACTOLE_NoteHistory_SetContactScope");
  c.history_first = library->Entry_As<ACTOLE_Step_Function>("ACTOLE_NoteHistory_MoveFirst");
  c.history_next = library->Entry_As<ACTOLE_Step_Function>("ACTOLE_NoteHistory_movenext");
  c.history_eof = library->Entry_As<ACTOLE_Flag_Function>("ACTOLE_NoteHistory_IsEof");
  c.history_data = library->Entry_As<ACTOLE_data_Function>("ACTOLE_NoteHistory_data");
  // An object without one of the methods the engine calls is not the object.
  for (const void* call : {(const void*)c.create, (const void*)c.release, (const void*)c.open, (const void*)c.close,
                           (const void*)c.error, (const void*)c.is_multi_user, (const void*)c.validate_user,
                           (const void*)c.contact_error, (const void*)c.label, (const void*)c.get_data_ex,
                           (const void*)c.contact_data, (const void*)c.go_to, (const void*)c.contact_first,
                           (const void*)c.contact_next, (const void*)c.contact_eof, (const void*)c.set_contact_scope,
                           (const void*)c.history_first, (const void*)c.history_next, (const void*)c.history_eof,
                           (const void*)c.history_data}) {
    if (call == nullptr) {
      // Nothing is kept of a library that lacks an entry: the pointers are cleared, the local
      // library object goes, and the next call loads anew.
      a.calls = ActObject{};
      return false;
    }
  }
  a.library = std::move(library);
  return true;
}

std::string Act_Value_Text(const Value& value) { return std::string(value.text, strnlen(value.text, sizeof value.text)); }

std::vector<std::int32_t> Field_Numbers(const std::string& fields) {
  std::vector<std::int32_t> numbers;
  std::istringstream words(fields);
  // Fields are parted by blanks, and a word that is no number is passed over: "27 x 30" gives 27
  // and 30.
  for (std::string word; words >> word;) {
    std::int32_t number = 0;
    std::int16_t error = 0;
    Short_String_To_Long(word, number, error);
    if (error == 0) numbers.push_back(number);
  }
  return numbers;
}

std::string Rendered_Act_Value(const Value& value) { return Format_ACT_Value(value.kind, Act_Value_Text(value)); }

// The contact's section and id of a document name "section    [id]";
// false without the brackets.
bool Split_Contact_Name(const std::string& name, std::string& section, std::string& id) {
  const std::size_t open = name.find('[');
  // At least one character must stand between the brackets. In "Sales    [A7]" the bracket is at 9
  // of 13 characters, so the id is the 2 characters from 10 on and the section is "Sales" after
  // trimming.
  if (open == std::string::npos || name.empty() || name.back() != ']' || name.size() - open < 3) return false;
  section = Trim_Blanks(name.substr(0, open));
  id = name.substr(open + 1, name.size() - open - 2);
  return !section.empty();
}

std::int32_t Text_Checksum(const std::string& text) {
  std::int32_t sum = 0;
  // The length is passed as a 16-bit number, so longer text goes in pieces with the sum carried
  // on: 70,000 characters go as 32,000, 32,000 and 6,000. Empty text gives 0.
  for (std::size_t at = 0; at < text.size(); at += 32000) {
    const auto n = static_cast<std::int16_t>(std::min<std::size_t>(32000, text.size() - at));
    Compute_Checksum(sum, reinterpret_cast<const std::uint8_t*>(text.data() + at), n);
  }
  return sum;
}

// Format 61: the current contact's rendering as the document.
std::int16_t Open_ACT_Contact(ReaderState& r) {
  std::string section, id;
  if (!Split_Contact_Name(r.document_name, section, id)) return open_result::kCannotOpen;
  std::string error;
  Open_ACT_Database(Make_Document_Path(section, format::kAct), error);
  if (!error.empty()) return open_result::kCannotOpen;
  ActState& a = Act();
  std::string text, title;
  // go_to must come first, since the rendering takes whichever contact is current.
  if (a.calls.go_to(a.database, id.c_str()) == 0 || !Render_ACT_Contact(text, title)) return open_result::kCannotOpen;
  Init_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  Activate_Memory_Image(r.image);
  r.document_size = r.image.length;
  r.meta_title = title;
  // A contact carries the checksum of its text in place of a time. Scan_ACT_Databases records the
  // same sum, so the two agree as long as the rendered text is unchanged.
  r.time_stamp_override = Text_Checksum(text);
  return open_result::kOpened;
}

}  // namespace

ReaderFormat ACT_Contact_Reader_Format() {
  ReaderFormat contact = Reader_Format_Of(Read_Memory_Image_Character);
  contact.open = Open_ACT_Contact;
  return contact;
}

// A number not in the table gives an empty name, which leaves the entry's type blank in the text.
std::string ACT_History_Type_Name(std::int32_t number) {
  static const std::pair<std::int32_t, const char*> kNames[] = {
      {0, "Call Attempted"},   {1, "Call Completed"},   {2, "Call Received"},       {3, "Field Changed"},
      {4, "Access"},           {5, "Letter Sent"},      {6, "Meeting Held"},        {7, "Meeting Not Held"},
      {8, "To-do Done"},       {9, "To-do Not Done"},   {10, "Timer"},              {11, "Call Erased"},
      {12, "Contact Deleted"}, {13, "Update Contact"},  {14, "Update Activity"},    {15, "Delete Activity"},
      {16, "E-mail Sent"},     {17, "Call Left Message"}, {50, "Fax Sent"},         {51, "Sent Sync"},
      {52, "Received Sync"},   {53, "Replace Fields Log"}, {54, "To-do Erased"},    {55, "Meeting Erased"},
      {56, "Error"},           {57, "Closed/Won Sale"}, {58, "Lost Sale"},          {100, "Note"},
      {101, "Attachment"},     {102, "E-mail"}};
  for (const auto& [n, name] : kNames)
    if (n == number) return name;
  return {};
}

std::string Format_ACT_Value(std::int32_t kind, const std::string& text) {
  if (kind == kEmpty) return {};
  if (kind != kDate) return text;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The date is enough; a missing time counts as 0 and shows as 12:00:00 am. The month is checked
  // because it indexes the table below, and text that does not pass is returned as it came.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) < 3 ||
      month < 1 || month > 12)
    return text;
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // "2001-03-05 14:07:09" comes out as "Mar 05 2001 02:07:09 pm"; hour 0 is written as 12 am.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char out[48];
  std::snprintf(out, sizeof out, "%s %02d %04d %02d:%02d:%02d %s", kMonths[month - 1], day, year, hour12, minute,
                second, hour < 12 ? "am" : "pm");
  return out;
}

void Open_ACT_Database(const std::string& section, std::string& error) {
  ActState& a = Act();
  std::string user, password, fields;
  // The file is read on each call, so a changed user or password leads to a new opening. Without
  // the file all three values stay empty and the opening is still tried.
  if (const auto text = inifile::ReadWholeFile(Host_Path(Index_Folder() + kActRulesFile))) {
    const inifile::IniDocument ini = inifile::IniDocument::Parse(*text);
    user = ini.Get(section, "UID").value_or("");
    password = Unscramble_Password(ini.Get(section, "PW").value_or(""));
    fields = ini.Get(section, "Fields").value_or("");
  }
  if (a.database != 0 && section == a.section && user == a.user && password == a.password) {
    error.clear();
    return;
  }
  Ensure_Com();
  // Closing clears the section, user and password, so it must come before the new ones are stored.
  Close_ACT_Database();
  error = "Failed to open Act";
  a.section = section;
  a.user = user;
  a.password = password;
  // A failed open leaves no database open, so the next call tries again.
  const auto fail = [&](const char* text) {
    Close_ACT_Database();
    error = text;
  };
  // Binding comes first because create is null until then. A handle of 0 or less is no object and
  // is set to 0, so that Close_ACT_Database does not pass it on.
  if (!Bind_Object(a) || (a.database = a.calls.create()) <= 0) {
    a.database = 0;
    return fail("ACT not installed on this machine");
  }
  a.calls.open(a.database, section.c_str());
  // The open and validate_user calls return nothing, so the object's error flag is asked after
  // each of them.
  if (a.calls.error(a.database) != 0) return fail("ACT database failed to open");
  if (a.calls.is_multi_user(a.database) != 0) {
    a.calls.validate_user(a.database, user.c_str(), password.c_str());
    if (a.calls.error(a.database) != 0) return fail("ACT UserID and Password are not valid");
  }
  a.numbers = {kNameField};
  for (const std::int32_t number : Field_Numbers(fields)) {
    char label[kLabelSize + 1] = {};
    // The buffer is one byte longer than the size given, so a label that fills all 64 characters
    // still ends in a zero byte.
    a.calls.label(a.database, number, label, kLabelSize);
    a.labels.emplace_back(number, std::string(label, strnlen(label, kLabelSize)));
    a.numbers.push_back(number);
  }
  error.clear();
}

void Close_ACT_Database() {
  ActState& a = Act();
  // With no database open just the stored values are cleared, so a second call in a row makes no
  // call into the object.
  if (a.database != 0) {
    a.calls.close(a.database);
    a.calls.release(a.database);
  }
  a.database = 0;
  a.section.clear();
  a.user.clear();
  a.password.clear();
  a.labels.clear();
  a.numbers.clear();
}

void Unload_ACT_Object() {
  // The database must be closed while the calls are still bound, and the library goes last because
  // the calls point into it.
  Close_ACT_Database();
  Act().calls = ActObject{};
  Act().library.reset();
}

// Renders the contact the object stands on; the caller must have moved there first. On false the
// text may be half built and must not be used.
bool Render_ACT_Contact(std::string& text, std::string& title) {
  ActState& a = Act();
  if (a.database == 0 || a.calls.contact_error(a.database) != 0) return false;
  // Fresh values have kind 0, which is kEmpty, so a field the object leaves alone renders as
  // nothing.
  std::vector<Value> values(a.numbers.size());
  if (a.calls.get_data_ex(a.database, a.numbers.data(), static_cast<std::int32_t>(a.numbers.size()), values.data()) ==
      0)
    return false;
  text.clear();
  title = Rendered_Act_Value(values[0]).substr(0, kTitleLimit);
  for (std::size_t i = 0; i < a.labels.size(); ++i) {
    // values[0] is field 26, hence the shift by one. An empty field gives no line; a filled one
    // becomes a paragraph "label: value".
    const std::string value = Rendered_Act_Value(values[i + 1]);
    if (!value.empty()) text += a.labels[i].second + ": " + value + '\x0E';
  }
  text += '\x0E';
  Value id{};
  if (a.calls.contact_data(a.database, 1, &id) == 0) return false;
  // The history is limited to this contact before its first entry is asked for; field 1 is the id
  // that also names the document.
  a.calls.set_contact_scope(a.database, Act_Value_Text(id).c_str());
  a.calls.history_first(a.database);
  while (a.calls.history_eof(a.database) == 0) {
    Value date{}, type{}, note{}, attachment{};
    // These numbers count the history's own fields, so 26 is the note here and not the contact's
    // title field. One unreadable field gives up the whole contact.
    if (a.calls.history_data(a.database, 2, &date) == 0 || a.calls.history_data(a.database, 25, &type) == 0 ||
        a.calls.history_data(a.database, 26, &note) == 0 || a.calls.history_data(a.database, 28, &attachment) == 0)
      return false;
    std::int32_t type_number = 0;
    std::int16_t bad = 0;
    Short_String_To_Long(Act_Value_Text(type), type_number, bad);
    std::string note_text = Rendered_Act_Value(note);
    std::replace(note_text.begin(), note_text.end(), '\x0A', '\0');
    text += "\x0E------\x0D";
    text += Rendered_Act_Value(date) + "   " + (bad == 0 ? ACT_History_Type_Name(type_number) : std::string()) + '\x0D';
    text += note_text + '\x0D';
    if (const std::string file = Rendered_Act_Value(attachment); !file.empty()) text += "Attachment: " + file + '\x0D';
    a.calls.history_next(a.database);
  }
  return true;
}

void Scan_ACT_Databases(Scan_Members& members) {
  const std::string rules_file = Index_Folder() + kActRulesFile;
  // Its sections name the databases the contact object opens.
  if (!File_Exists(rules_file) || !Module_May_Obey(rules_file, "database")) return;
  const auto rules = inifile::ReadWholeFile(Host_Path(rules_file));
  if (!rules) return;
  for (const std::string& section : inifile::IniDocument::Parse(*rules).SectionNames()) {
    std::int32_t count = 0;
    members.Bump_Counter(1, 1);
    std::string error;
    Open_ACT_Database(section, error);
    if (!error.empty()) {
      Send_Message_Line("ACT " + section);
      Send_Message_Line(error);
      // One database that does not open ends the whole scan, and the sections after it are not
      // looked at.
      Set_Abort_Flag(1);
      return;
    }
    ActState& a = Act();
    a.calls.contact_first(a.database);
    while (a.calls.contact_eof(a.database) == 0 && !Aborted()) {
      members.Bump_Counter(2, 1);
      Send_Busy_Beat();
      ++count;
      members.Rule().format = format::kAct;
      Value id{};
      std::string text, title;
      // A contact that cannot be rendered is counted but not added, and the scan goes on.
      if (a.calls.contact_data(a.database, 1, &id) != 0 && Render_ACT_Contact(text, title)) {
        // Split_Contact_Name takes this form apart again when the document is opened, so the two
        // must change together.
        const std::string name = section + "    [" + Act_Value_Text(id) + "]";
        DosSearchRecord found;
        // The size is held to the largest signed 32-bit number; the time field carries the
        // checksum, as in Open_ACT_Contact.
        found.size = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
        found.time = Text_Checksum(text);
        members.Add(name, found, name);
      }
      a.calls.contact_next(a.database);
      Poll_Timer();
    }
    // After an abort the count may be incomplete, so no line is given.
    if (!Aborted()) members.Count_Line("ACT " + section, count);
  }
}

}  // namespace brev::engine
