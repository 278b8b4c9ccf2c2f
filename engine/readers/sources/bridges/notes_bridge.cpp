// The Notes bridge over databases of our own: each database file is an
// SQLite file with the tables
//   notes(id INTEGER PRIMARY KEY, unid TEXT, modified INTEGER, content TEXT)
//   fields(note INTEGER, name TEXT, value TEXT)
// where "modified" is the DOS date-time the engine takes as the note's time
// stamp. Database files are named by their drive paths; the server and port
// are not used (every database is local). Databases are opened read-only.
// Database handles come from a table and are checked when they come back;
// a note's handle is its id within the database it was last opened from.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "paths/paths.h"

namespace {

std::map<std::int32_t, sqlite3*> databases;
std::int32_t next_database = 1;
std::map<std::int32_t, std::int32_t> open_notes;  // note id -> database handle

constexpr std::int32_t kNoDatabase = 2, kNoNote = 3, kFailed = 4;

sqlite3* Database_Of(std::int32_t handle) {
  const auto it = databases.find(handle);
  return it == databases.end() ? nullptr : it->second;
}

sqlite3* Database_Of_Note(std::int32_t note) {
  const auto it = open_notes.find(note);
  return it == open_notes.end() ? nullptr : Database_Of(it->second);
}

// One value (not NULL) of a one-row query with one integer parameter.
std::optional<std::string> Query_Text(sqlite3* db, const char* sql, std::int64_t key, const char* text = nullptr) {
  if (db == nullptr) return std::nullopt;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
  sqlite3_bind_int64(statement, 1, key);
  if (text != nullptr) sqlite3_bind_text(statement, 2, text, -1, SQLITE_TRANSIENT);
  std::optional<std::string> value;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_blob(statement, 0));
    value = std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  return value;
}

std::optional<std::int64_t> Query_Number(sqlite3* db, const char* sql, std::int64_t key) {
  const auto text = Query_Text(db, sql, key);
  if (!text) return std::nullopt;
  try {
    return std::stoll(*text);
  } catch (...) {
    return std::nullopt;
  }
}

// Copies at most size - 1 bytes and a NUL.
void Put(const std::string& text, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::int32_t Open_Note(std::int32_t database, std::int64_t id, std::int32_t* error) {
  sqlite3* db = Database_Of(database);
  if (db == nullptr || id < 1 || id > INT32_MAX ||
      !Query_Number(db, "SELECT id FROM notes WHERE id = ?", id)) {
    if (error != nullptr) *error = db == nullptr ? kNoDatabase : kNoNote;
    return 0;
  }
  if (error != nullptr) *error = 0;
  open_notes[static_cast<std::int32_t>(id)] = database;
  return static_cast<std::int32_t>(id);
}

}  // namespace

#define BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C" {

BRIDGE_EXPORT void Call_OpenSession() {}

BRIDGE_EXPORT void Ext_Prepare_For_WEP() {
  for (auto& [handle, db] : databases) sqlite3_close(db);
  databases.clear();
  open_notes.clear();
}

BRIDGE_EXPORT std::int32_t OpenDatabaseByServer(const char* file, const char* /*server*/, const char* /*port*/,
                                                std::int32_t* error) {
  if (error != nullptr) *error = kNoDatabase;
  if (file == nullptr || *file == '\0') return 0;
  // Names in documents carry "/" where the rules file has "\".
  std::string name = file;
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::string path = brev::paths::ToPosix(name);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      !Query_Number(db, "SELECT count(*) FROM notes WHERE id > ?", 0)) {
    sqlite3_close(db);
    return 0;
  }
  const std::int32_t handle = next_database++;
  databases[handle] = db;
  if (error != nullptr) *error = 0;
  return handle;
}

BRIDGE_EXPORT std::int32_t GetNumRecords(std::int32_t database) {
  return static_cast<std::int32_t>(
      Query_Number(Database_Of(database), "SELECT count(*) FROM notes WHERE id > ?", 0).value_or(0));
}

BRIDGE_EXPORT std::int32_t OpenRecordByIndex(std::int32_t database, std::int32_t index, std::int32_t* error) {
  const auto id = Query_Number(Database_Of(database), "SELECT id FROM notes ORDER BY id LIMIT 1 OFFSET ?", index);
  if (!id || index < 0) {
    if (error != nullptr) *error = kNoNote;
    return 0;
  }
  return Open_Note(database, *id, error);
}

BRIDGE_EXPORT std::int32_t OpenRecordByID(std::int32_t database, std::int32_t id, std::int32_t* error) {
  return Open_Note(database, id, error);
}

BRIDGE_EXPORT std::int32_t GetRecordLastModifiedDate(std::int32_t note) {
  return static_cast<std::int32_t>(
      Query_Number(Database_Of_Note(note), "SELECT modified FROM notes WHERE id = ?", note).value_or(0));
}

BRIDGE_EXPORT std::int32_t GetRecordField(std::int32_t note, const char* field, char* buffer, std::int32_t size) {
  if (field == nullptr) return kFailed;
  const auto value =
      Query_Text(Database_Of_Note(note), "SELECT value FROM fields WHERE note = ? AND name = ?", note, field);
  if (!value) return kNoNote;
  Put(*value, buffer, size);
  return 0;
}

BRIDGE_EXPORT std::int32_t GetRecordTextSize(std::int32_t note, std::int32_t* size) {
  const auto text = Query_Text(Database_Of_Note(note), "SELECT content FROM notes WHERE id = ?", note);
  if (!text || size == nullptr || text->size() >= INT32_MAX) return kNoNote;
  *size = static_cast<std::int32_t>(text->size());
  return 0;
}

BRIDGE_EXPORT std::int32_t GetRecordContent(std::int32_t note, char* buffer, std::int32_t size) {
  const auto text = Query_Text(Database_Of_Note(note), "SELECT content FROM notes WHERE id = ?", note);
  if (!text || buffer == nullptr || size < 0) return kNoNote;
  std::memcpy(buffer, text->data(), std::min<std::size_t>(text->size(), static_cast<std::size_t>(size)));
  return 0;
}

BRIDGE_EXPORT void GetUNIDURLByID(std::int32_t database, std::int32_t id, char* buffer, std::int32_t* out) {
  const auto unid = Query_Text(Database_Of(database), "SELECT unid FROM notes WHERE id = ?", id);
  Put(unid.value_or(""), buffer, 256);
  if (out != nullptr) *out = unid ? 0 : kNoNote;
}

BRIDGE_EXPORT void CloseRecord(std::int32_t note) { open_notes.erase(note); }

BRIDGE_EXPORT void CloseDatabase(std::int32_t database) {
  if (sqlite3* db = Database_Of(database)) sqlite3_close(db);
  databases.erase(database);
  for (auto it = open_notes.begin(); it != open_notes.end();)
    it = it->second == database ? open_notes.erase(it) : std::next(it);
}
}
