// The contact manager's automation object over databases of our own: a
// database is an SQLite file (named by its drive path) with the tables
//   info(multiuser INTEGER)
//   users(name TEXT, salt BLOB, hash BLOB)   -- PBKDF2-HMAC-SHA256, 10,000 rounds
//   fields(number INTEGER PRIMARY KEY, label TEXT)
//   contacts(id TEXT PRIMARY KEY)            -- in rowid order
//   contact_values(contact TEXT, number INTEGER, kind INTEGER, value TEXT)
//   history(contact TEXT, position INTEGER, date TEXT, type INTEGER, text TEXT, attachment TEXT)
// Field 1 of a contact is its id. Databases are opened read-only; object
// handles come from a table and are checked when they come back.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/readers/sources/act_object_calls.h"
#include "paths/paths.h"

namespace {

using brev::engine::act::Value;
namespace kind = brev::engine::act;

// The columns stay texts because Rows returns texts; ACTOLE_NoteHistory_data adds the kind when it
// hands one out.
struct HistoryEntry {
  std::string date, type, text, attachment;
};

// One open database with two separate cursors. ACTOLE_open fills the contact ids, the contact
// calls move and read `current`, and ACTOLE_NoteHistory_SetContactScope loads the history that
// `history_at` walks. A default Object is the closed state that ACTOLE_close returns to.
struct Object {
  sqlite3* db = nullptr;
  // Set by a failed open or login; On_Contact then refuses to read contacts. A failed
  // ACTOLE_contact_goto sets contact_error instead.
  bool error = false;
  bool contact_error = false;
  std::vector<std::string> contacts;
  // Ranges from 0 to contacts.size(); the size itself means past the last contact.
  std::size_t current = 0;
  std::vector<HistoryEntry> history;
  std::size_t history_at = 0;
};

std::map<std::int32_t, Object> objects;
// Handles count up from 1 and a released number is not given out again, so a stale handle finds
// nothing.
std::int32_t next_handle = 1;

Object* Find(std::int32_t handle) {
  const auto it = objects.find(handle);
  return it == objects.end() ? nullptr : &it->second;
}

// An empty text turns the kind into kEmpty, whatever the caller passed. The struct is zeroed
// first, so a shorter text ends in zero bytes; a text that fills the array is cut there without a
// terminator.
void Set(Value* value, std::int32_t k, const std::string& text) {
  if (value == nullptr) return;
  std::memset(value, 0, sizeof *value);
  value->kind = text.empty() ? kind::kEmpty : k;
  std::memcpy(value->text, text.data(), std::min(text.size(), sizeof value->text));
}

// The rows of a query with text parameters, each row's columns as texts.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const char* sql, const std::vector<std::string>& params) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* statement = nullptr;
  // A closed database or a query that does not prepare gives no rows, so callers see the same
  // result as for an empty table.
  if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return rows;
  // SQLite numbers parameters from 1, so params[0] goes to the first "?". SQLITE_TRANSIENT makes
  // SQLite keep its own copy of the text.
  for (std::size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(statement, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      // Read as a blob with its byte count, so that a salt or hash with zero bytes inside arrives
      // whole. Integers come back as their digits, and NULL as a null pointer that becomes an
      // empty text. The pointer is fetched before the length because fetching may convert the
      // value.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_blob(statement, c));
      row.emplace_back(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  return rows;
}

bool Password_Matches(const std::string& password, const std::string& salt, const std::string& hash) {
  unsigned char derived[32];
  // The stored hash must be exactly 32 bytes, or the comparison below would read past its end.
  if (hash.size() != sizeof derived ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 10000,
                        EVP_sha256(), sizeof derived, derived) != 1)
    return false;
  // Compares in a time that does not depend on where the first difference lies.
  return CRYPTO_memcmp(derived, hash.data(), sizeof derived) == 0;
}

// A contact's value of one field: the id for field 1.
void Contact_Value(Object& o, std::int32_t number, Value* value) {
  // Indexes without a check, so callers must have passed On_Contact first.
  const std::string& id = o.contacts[o.current];
  if (number == 1) return Set(value, kind::kText, id);
  // The number is bound as text; the INTEGER column makes SQLite compare it as a number.
  const auto rows =
      Rows(o.db, "SELECT kind, value FROM contact_values WHERE contact = ? AND number = ?", {id, std::to_string(number)});
  if (rows.empty()) return Set(value, kind::kEmpty, "");
  std::int32_t k = kind::kText;
  // std::stoi throws for a kind that is no number or is too large; the value is then given as
  // text.
  try {
    k = std::stoi(rows[0][0]);
  } catch (...) {
  }
  Set(value, k, rows[0][1]);
}

// Guards the reads of the current contact: the handle is known, the object has no error and the
// cursor is not past the end.
bool On_Contact(const Object* o) { return o != nullptr && !o->error && o->current < o->contacts.size(); }

}  // namespace

#define OBJECT_EXPORT __attribute__((visibility("default")))

extern "C" {

OBJECT_EXPORT std::int32_t ACTOLE_Create() {
  const std::int32_t handle = next_handle++;
  objects[handle] = Object{};
  return handle;
}

// Resets the object in place, so the handle stays valid and can be opened again.
OBJECT_EXPORT void ACTOLE_close(std::int32_t handle) {
  if (Object* o = Find(handle)) {
    if (o->db != nullptr) sqlite3_close(o->db);
    *o = Object{};
  }
}

OBJECT_EXPORT void ACTOLE_Release(std::int32_t handle) {
  // The database has to be closed before the entry goes, since Object has no destructor that would
  // close it.
  ACTOLE_close(handle);
  objects.erase(handle);
}

OBJECT_EXPORT void ACTOLE_open(std::int32_t handle, const char* path) {
  Object* o = Find(handle);
  if (o == nullptr) return;
  ACTOLE_close(handle);
  // The error is set first and cleared on the last line, so every early return below leaves the
  // object in error.
  o->error = true;
  if (path == nullptr || *path == '\0') return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(brev::paths::ToPosix(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails, and it has to be closed as well.
    sqlite3_close(db);
    return;
  }
  o->db = db;
  // Rows cannot tell a failed query from an empty table, so the query is prepared once here to see
  // whether it works. SQLite reads the file late, so a file that is no database shows up at this
  // point and not at the open.
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id FROM contacts ORDER BY rowid", -1, &probe, nullptr) != SQLITE_OK) return;
  sqlite3_finalize(probe);
  for (auto& row : Rows(db, "SELECT id FROM contacts ORDER BY rowid", {})) o->contacts.push_back(row[0]);
  o->error = false;
}

// Yes is -1 and no is 0, as in the other calls that answer yes or no. An unknown handle counts as
// an error.
OBJECT_EXPORT std::int32_t ACTOLE_error(std::int32_t handle) {
  const Object* o = Find(handle);
  return o == nullptr || o->error ? -1 : 0;
}

OBJECT_EXPORT std::int32_t ACTOLE_IsMultiUser(std::int32_t handle) {
  const Object* o = Find(handle);
  if (o == nullptr) return 0;
  const auto rows = Rows(o->db, "SELECT multiuser FROM info", {});
  return !rows.empty() && rows[0][0] != "0" && !rows[0][0].empty() ? -1 : 0;
}

OBJECT_EXPORT void ACTOLE_validateuser(std::int32_t handle, const char* user, const char* password) {
  Object* o = Find(handle);
  if (o == nullptr) return;
  const auto rows = Rows(o->db, "SELECT salt, hash FROM users WHERE name = ?", {user != nullptr ? user : ""});
  // An unknown user, a wrong password and a closed database all end in the same error flag.
  o->error = rows.empty() || !Password_Matches(password != nullptr ? password : "", rows[0][0], rows[0][1]);
}

OBJECT_EXPORT std::int32_t ACTOLE_contact_Error(std::int32_t handle) {
  const Object* o = Find(handle);
  return o == nullptr || o->error || o->contact_error ? -1 : 0;
}

OBJECT_EXPORT std::int32_t ACTOLE_contact_FIELDS_Label(std::int32_t handle, std::int32_t number, char* label,
                                                       std::int32_t size) {
  Object* o = Find(handle);
  if (o == nullptr || label == nullptr || size <= 0) return 0;
  const auto rows = Rows(o->db, "SELECT label FROM fields WHERE number = ?", {std::to_string(number)});
  const std::string text = rows.empty() ? std::string() : rows[0][0];
  // Copies at most `size` bytes and adds the terminator only if there is room: with size 20,
  // "Company" takes 7 bytes and the NUL goes to index 7; with size 7 there is no NUL.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size));
  std::memcpy(label, text.data(), n);
  if (n < static_cast<std::size_t>(size)) label[n] = '\0';
  return rows.empty() ? 0 : -1;
}

OBJECT_EXPORT std::int32_t ACTOLE_contact_getdataex(std::int32_t handle, const std::int32_t* numbers,
                                                    std::int32_t count, Value* values) {
  Object* o = Find(handle);
  if (!On_Contact(o) || numbers == nullptr || values == nullptr || count < 0) return 0;
  for (std::int32_t i = 0; i < count; ++i) Contact_Value(*o, numbers[i], &values[i]);
  return -1;
}

OBJECT_EXPORT std::int32_t ACTOLE_contact_data(std::int32_t handle, std::int32_t number, Value* value) {
  Object* o = Find(handle);
  if (!On_Contact(o)) return 0;
  Contact_Value(*o, number, value);
  return -1;
}

// When the id is not found, the cursor stays where it was and contact_error stays set until a
// later goto succeeds or the object is closed.
OBJECT_EXPORT std::int32_t ACTOLE_contact_goto(std::int32_t handle, const char* contact) {
  Object* o = Find(handle);
  if (o == nullptr || contact == nullptr) return 0;
  const auto it = std::find(o->contacts.begin(), o->contacts.end(), contact);
  o->contact_error = it == o->contacts.end();
  if (o->contact_error) return 0;
  o->current = static_cast<std::size_t>(it - o->contacts.begin());
  return -1;
}

OBJECT_EXPORT void ACTOLE_contact_MoveFirst(std::int32_t handle) {
  if (Object* o = Find(handle)) o->current = 0;
}

OBJECT_EXPORT void ACTOLE_contact_MoveNext(std::int32_t handle) {
  // Stops at contacts.size(), so further calls past the end change nothing.
  if (Object* o = Find(handle); o != nullptr && o->current < o->contacts.size()) ++o->current;
}

// An unknown handle or an object in error also reports the end, so a loop over the contacts stops.
OBJECT_EXPORT std::int32_t ACTOLE_contact_IsEOF(std::int32_t handle) { return On_Contact(Find(handle)) ? 0 : -1; }

OBJECT_EXPORT void ACTOLE_NoteHistory_SetContactScope(std::int32_t handle, const char* contact) {
  Object* o = Find(handle);
  if (o == nullptr) return;
  // Loads the contact's whole history at once, in position order, and starts at its first entry.
  // The contact cursor is neither used nor moved.
  o->history.clear();
  o->history_at = 0;
  for (auto& row : Rows(o->db,
                        "SELECT date, type, text, attachment FROM history WHERE contact = ? ORDER BY position",
                        {contact != nullptr ? contact : ""}))
    o->history.push_back({row[0], row[1], row[2], row[3]});
}

OBJECT_EXPORT void ACTOLE_NoteHistory_MoveFirst(std::int32_t handle) {
  if (Object* o = Find(handle)) o->history_at = 0;
}

OBJECT_EXPORT void ACTOLE_NoteHistory_movenext(std::int32_t handle) {
  if (Object* o = Find(handle); o != nullptr && o->history_at < o->history.size()) ++o->history_at;
}

OBJECT_EXPORT std::int32_t ACTOLE_NoteHistory_IsEof(std::int32_t handle) {
  const Object* o = Find(handle);
  return o == nullptr || o->history_at >= o->history.size() ? -1 : 0;
}

OBJECT_EXPORT std::int32_t ACTOLE_NoteHistory_data(std::int32_t handle, std::int32_t number, Value* value) {
  const Object* o = Find(handle);
  if (o == nullptr || o->history_at >= o->history.size()) return 0;
  const HistoryEntry& entry = o->history[o->history_at];
  switch (number) {
    case 2: Set(value, kind::kDate, entry.date); break;
    case 25: Set(value, kind::kNumber, entry.type); break;
    case 26: Set(value, kind::kText, entry.text); break;
    case 28: Set(value, kind::kText, entry.attachment); break;
    // Other field numbers succeed with an empty value; 0 is returned only when there is no current
    // entry.
    default: Set(value, kind::kEmpty, ""); break;
  }
  return -1;
}
}
