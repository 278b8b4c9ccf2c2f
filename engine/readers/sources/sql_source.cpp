// The engine's side of the SQL bridge: loading and opening it, reading one
// record as a document, and the scan stage over its data sources.
#include "engine/readers/sources/sql_source.h"

#include <cstring>
#include <memory>

#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_config.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/outside_library.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/source_folders.h"
#include "engine/readers/sources/sql_bridge_calls.h"

namespace brev::engine {
namespace {

// Loads the SQL bridge on demand and uses it in two ways: to read one record as a document, and to
// list the records of the data sources during a scan. Both go through Ensure_SQL_Bridge, which
// checks the rules file, binds the functions and asks the library for a bridge handle.
// SqlBridgeState holds that handle, and kNotLoaded in it tells the other functions that the bridge
// cannot be called. Unload_SQL_Bridge returns the state to that value, after which a new request
// loads the library again.
constexpr std::int32_t kNotLoaded = 1;
// The listing call gives a key and a time but no size, so each listed record is given this one.
constexpr std::int32_t kSqlListedSize = 32000;

// The function pointers may be called just while bridge differs from kNotLoaded. They are not
// cleared on unload, and a failed Bind may leave some of them set, so test the handle and not the
// pointers.
struct SqlBridgeState : StatePart<SqlBridgeState> {
  std::shared_ptr<Outside_Library> library;
  std::int32_t bridge = kNotLoaded;
  sql::SQL_EnsureSQLBridgeAvailable_Function ensure = nullptr;
  sql::SQL_OpenSQLRecord_Function open_record = nullptr;
  sql::SQL_GetCharSQL_Function get_char = nullptr;
  sql::SQL_CloseRecord_Function close_record = nullptr;
  sql::SQL_GetFirstDataSource_Function first_source = nullptr;
  sql::SQL_ScanFirstNext_Function scan_first_next = nullptr;
  sql::SQL_DoneOneDoNext_Function done_one_do_next = nullptr;
  sql::SQL_GetLastError_Function last_error = nullptr;
  sql::SQL_ShutDown_Function shut_down = nullptr;
  sql::SQL_Wizard_Function wizard = nullptr;
  sql::SQL_ReadSourceTypes_Function read_source_types = nullptr;
};

SqlBridgeState& Sql_Bridge() { return State().Part<SqlBridgeState>(); }

bool Bind(SqlBridgeState& s, const Outside_Library& library) {
  s.ensure = library.Entry_As<sql::SQL_EnsureSQLBridgeAvailable_Function>("SQL_EnsureSQLBridgeAvailable");
  s.open_record = library.Entry_As<sql::SQL_OpenSQLRecord_Function>("SQL_OpenSQLRecord");
  s.get_char = library.Entry_As<sql::SQL_GetCharSQL_Function>("SQL_GetCharSQL");
  s.close_record = library.Entry_As<sql::SQL_CloseRecord_Function>("SQL_CloseRecord");
  s.first_source = library.Entry_As<sql::SQL_GetFirstDataSource_Function>("SQL_GetFirstDataSource");
  s.scan_first_next = library.Entry_As<sql::SQL_ScanFirstNext_Function>("SQL_ScanFirstNext");
  s.done_one_do_next = library.Entry_As<sql::SQL_DoneOneDoNext_Function>("SQL_DoneOneDoNext");
  s.last_error = library.Entry_As<sql::SQL_GetLastError_Function>("SQL_GetLastError");
  s.shut_down = library.Entry_As<sql::SQL_ShutDown_Function>("SQL_ShutDown");
  // These last two are not part of the test below, so a bridge without them is still accepted.
  s.wizard = library.Entry_As<sql::SQL_Wizard_Function>("SQL_Wizard");
  s.read_source_types = library.Entry_As<sql::SQL_ReadSourceTypes_Function>("SQL_ReadSourceTypes");
  // A bridge that lacks one of its calls is no bridge.
  return s.ensure && s.open_record && s.get_char && s.close_record && s.first_source && s.scan_first_next &&
         s.done_one_do_next && s.last_error && s.shut_down;
}

// An empty text means there is nothing to report, so this can follow a step that succeeded.
// Without a bridge the text is "SQL Driver not loaded", which is how a failed load gets reported.
void Report_SQL_Error() {
  const std::string text = Get_SQL_Last_Error();
  if (text.empty()) return;
  Send_Message_Line("SQL Error: " + text);
  Raise_Error(kErrorInterrupted, "SQL Error: " + text);
}

// Format 45: one record of the bridge, its position the reader's offset.
std::int16_t Open_SQL_Record(ReaderState& r) {
  if (!Ensure_SQL_Bridge()) return open_result::kCannotOpen;
  SqlBridgeState& s = Sql_Bridge();
  const std::string engine = Engine_Folder(), index = Index_Folder();
  std::int32_t size = 0, offset = 0, tertiary = 0;
  if (s.open_record(s.bridge, r.document_name.c_str(), engine.c_str(), index.c_str(), &size, &offset, &tertiary) == 0)
    return open_result::kCannotOpen;
  r.document_size = size;
  // The bridge chooses where reading starts; the reader begins at the offset and tertiary it gave.
  r.position.offset = offset;
  r.position.tertiary = tertiary;
  // Marks an open record, so that Close_SQL_Record calls the bridge just when there is one to
  // close.
  r.reader_value2 = 1;
  return open_result::kOpened;
}

void Read_SQL_Character(ReaderState& r) {
  SqlBridgeState& s = Sql_Bridge();
  // The bridge may have been unloaded since the record was opened; the text then ends here.
  if (s.bridge == kNotLoaded) {
    r.current = rc::kEnd;
    return;
  }
  // Starting from kEnd ends the text if the bridge writes no character. The bridge also gets the
  // offset by pointer and has to advance it, since nothing here does.
  std::uint8_t character = rc::kEnd;
  s.get_char(s.bridge, &r.position.offset, &character);
  r.current = character;
}

void Close_SQL_Record(ReaderState& r) {
  SqlBridgeState& s = Sql_Bridge();
  if (s.bridge != kNotLoaded && r.reader_value2 != 0) s.close_record(s.bridge);
  r.reader_value2 = 0;
}

}  // namespace

ReaderFormat SQL_Reader_Format() {
  ReaderFormat sql;
  sql.reader = Read_SQL_Character;
  sql.open = Open_SQL_Record;
  sql.close = Close_SQL_Record;
  // The position is the bridge's offset: nothing else to move.
  sql.seek = [](ReaderState&) { return std::optional<std::int32_t>(0); };
  return sql;
}

void Install_SQL_Source() {
  Neighbours().Unload_SQL_Bridge = Unload_SQL_Bridge;
  Store_Neighbours().Make_SQL_Bridge_Available = [] { Ensure_SQL_Bridge(); };
}

// An open bridge is returned before the rules file is checked again. A failure is not remembered,
// so each later call repeats the whole attempt.
bool Ensure_SQL_Bridge() {
  SqlBridgeState& s = Sql_Bridge();
  if (s.bridge != kNotLoaded) return true;
  // The bridge runs the statements TARQ.SQL names, with the runner's sources.
  if (!Module_May_Obey(Index_Folder() + "TARQ.SQL", "SOURCE")) return false;
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load_From_Subfolder("SQL\\", "TARQSQL.DLL") || !Bind(s, *library)) return false;
  // The library goes into the state before its first call, and is released again if the bridge
  // answers kNotLoaded.
  s.library = std::move(library);
  const std::string engine = Engine_Folder(), index = Index_Folder();
  s.bridge = s.ensure(engine.c_str(), index.c_str());
  if (s.bridge == kNotLoaded) s.library.reset();
  return s.bridge != kNotLoaded;
}

void Unload_SQL_Bridge() {
  SqlBridgeState& s = Sql_Bridge();
  if (s.bridge == kNotLoaded) return;
  // The shutdown function lives in the library, so it must be called before the library is
  // released.
  s.shut_down(s.bridge);
  s.library.reset();
  s.bridge = kNotLoaded;
}

std::string Get_SQL_Last_Error() {
  SqlBridgeState& s = Sql_Bridge();
  if (s.bridge == kNotLoaded) return "SQL Driver not loaded";
  char text[sql::kErrorBufferSize] = {};
  // An answer of 0 means no error and gives an empty text, which Report_SQL_Error passes over.
  if (s.last_error(s.bridge, text, sizeof text) == 0) return {};
  return std::string(text, strnlen(text, sizeof text));
}

// Each pass of the outer loop handles one data source and the inner loop its records. The rules
// are tested here before Ensure_SQL_Bridge tests them, because a refusal there would be reported
// as a driver that is not loaded.
void Scan_SQL_Sources(Scan_Members& members) {
  const std::string rules = Index_Folder() + "TARQ.SQL";
  // Refused rules are no failure of the scan: it goes on without them.
  if (!File_Exists(rules) || !Module_May_Obey(rules, "SOURCE")) return;
  SqlBridgeState& s = Sql_Bridge();
  if (!Ensure_SQL_Bridge() || s.first_source(s.bridge, Index_Folder().c_str()) == 0) {
    Report_SQL_Error();
    return;
  }
  bool more = true;
  while (more) {
    std::int32_t count = 0;
    char key[sql::kKeyBufferSize] = {};
    DosSearchRecord found;
    found.size = kSqlListedSize;
    // A first argument of 1 starts the listing of the current source and 0 continues it. An answer
    // of 0 ends it.
    if (s.scan_first_next(s.bridge, 1, key, sizeof key, &found.time) != 0) {
      members.Bump_Counter(1, 1);
      std::string name(key, strnlen(key, sizeof key));
      // The next key overwrites the buffer, so the loop works on a copy, and an empty name ends
      // it. Three keys followed by an answer of 0 leave count at 3.
      while (!name.empty() && !Aborted()) {
        members.Bump_Counter(2, 1);
        Send_Busy_Beat();
        members.Rule().format = format::kSql;
        members.Add(name, found, name);
        if (s.scan_first_next(s.bridge, 0, key, sizeof key, &found.time) != 0)
          name.assign(key, strnlen(key, sizeof key));
        else
          name.clear();
        Poll_Timer();
        ++count;
      }
    }
    // An answer of 0 may mean the end of the list or an error, so the error text is asked for
    // after each source.
    Report_SQL_Error();
    char source[sql::kKeyBufferSize] = {};
    // This call moves to the next source and also fills in the name that the count line prints
    // with the count just made.
    more = s.done_one_do_next(s.bridge, source, sizeof source) != 0;
    Report_SQL_Error();
    members.Count_Line("SQL " + std::string(source, strnlen(source, sizeof source)), count);
  }
}

}  // namespace brev::engine
