// SQLite back end: the database file of a records database, opened beside the
// record library's own connections.
#include <sqlite3.h>

#include <string_view>

#include "ado/ado.h"
#include "backend.h"
#include "hex_text.h"
#include "sqlstatements/sql_tokens.h"

namespace brev::ado {

using namespace sqlstatements;

namespace {

// The text is fetched before the byte count, because sqlite3_value_text may convert the value and
// the count must be that of the converted text. The view points into SQLite's own buffer, so use
// it before the function returns.
std::string_view ValueBytes(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value))};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; the callers pass strings that die when
// they return.
void ResultText(sqlite3_context* context, const std::string& text) {
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void RawToHexFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  ResultText(context, HexOf(ValueBytes(argv[0])));
}

// NULL stays NULL, and text that is not hexadecimal fails the whole statement with an error. The
// digits 4120 give "A " without trim and "A" with it.
void DecodeFunction(sqlite3_context* context, sqlite3_value** argv, bool trim) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  std::optional<std::string> text = TextOfHex(ValueBytes(argv[0]));
  if (!text) return sqlite3_result_error(context, "not a hexadecimal text", -1);
  // For text of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  if (trim) text->erase(text->find_last_not_of(' ') + 1);
  ResultText(context, *text);
}

void HexToCharFunction(sqlite3_context* context, int, sqlite3_value** argv) { DecodeFunction(context, argv, false); }
void HexToRawFunction(sqlite3_context* context, int, sqlite3_value** argv) { DecodeFunction(context, argv, true); }

// Only a value stored as an integer is padded: 123 with width 8 gives 00000123. Text and real
// values pass through as their text, and NULL stays NULL.
void NumFieldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(context);
    case SQLITE_INTEGER:
      return ResultText(context, ZeroPadded(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1])));
    default:
      return ResultText(context, std::string(ValueBytes(argv[0])));
  }
}

// Owns the connection it is given and closes it in the destructor; nothing else may close it once
// the object exists.
class SqliteBackend : public Backend {
 public:
  explicit SqliteBackend(sqlite3* db) : db_(db) {}
  ~SqliteBackend() override { sqlite3_close_v2(db_); }

  BackendKind Kind() const override { return BackendKind::Sqlite; }
  // SQLite takes milliseconds, and zero or less would switch waiting off, so a timeout of 0
  // becomes one hour instead of an immediate failure on a locked database.
  void SetTimeout(int seconds) override { sqlite3_busy_timeout(db_, seconds > 0 ? seconds * 1000 : 60 * 60 * 1000); }

  // Runs one statement with its values bound as text. Fields come back as text too, with NULL as
  // an empty optional.
  ResultRows Run(const std::string& sql, const std::vector<std::string>& parameters) override {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
      throw Error(sqlite3_errmsg(db_));
    // SQLite compiles only the first statement and points tail at the rest. "select 1;" leaves
    // nothing and passes; "select 1; select 2" is refused before anything runs.
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
      sqlite3_finalize(stmt);
      throw Error("one statement at a time");
    }
    // A parameter left unbound would silently count as NULL, so a wrong number of values is an
    // error. The count must be read before the statement is finalized.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(parameters.size())) {
      const int wanted = sqlite3_bind_parameter_count(stmt);
      sqlite3_finalize(stmt);
      throw Error(ParameterCountMessage(wanted, parameters.size()));
    }
    for (size_t i = 0; i < parameters.size(); ++i)
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), parameters[i].data(), static_cast<int>(parameters[i].size()),
                        SQLITE_TRANSIENT);
    ResultRows result;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) result.names.emplace_back(sqlite3_column_name(stmt, c));
    int status;
    while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto& row = result.rows.emplace_back();
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          // As in ValueBytes, the text comes first and its length second; the copy is needed
          // because the next step reuses the buffer.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
    }
    // Finalizing first frees the statement on both outcomes; it reports a failed step's error
    // again, so sqlite3_errmsg still has the message.
    sqlite3_finalize(stmt);
    if (status != SQLITE_DONE) throw Error(sqlite3_errmsg(db_));
    // SQLite keeps the count of the last change, so a query with result columns must not report it
    // as its own.
    if (columns == 0) result.changed = sqlite3_changes64(db_);
    return result;
  }

 private:
  sqlite3* db_;
};

}  // namespace

// Opens an existing file, since no create flag is given, joins the other databases and registers
// the SQL functions. The backend takes over the handle only near the end, so the error paths
// before that close it themselves.
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& file, const std::vector<std::string>& attached) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still hands back a handle, which carries the message and must be
    // closed; it is null only when memory ran out.
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw Error("cannot open the SQL database: " + message);
  }
  for (size_t i = 0; i < attached.size(); ++i) {
    // ATTACH would create a missing file: only existing databases join.
    sqlite3* probe = nullptr;
    const bool exists = sqlite3_open_v2(attached[i].c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_close_v2(probe);
    sqlite3_stmt* attach = nullptr;
    // The file name is bound as a value, so quotes in a path do no harm. The first database is
    // attached1.
    const std::string sql = "ATTACH DATABASE ?1 AS attached" + std::to_string(i + 1);
    // For a missing file nothing is prepared and attach stays null, which sqlite3_finalize
    // accepts, so both failures share the error path below.
    int rc = exists ? sqlite3_prepare_v2(db, sql.c_str(), -1, &attach, nullptr) : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(attach, 1, attached[i].c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db);
      throw Error("cannot attach the SQL database " + attached[i]);
    }
  }
  struct Function {
    const char* name;
    int args;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
  };
  // SQLite matches function names without case, so RAWTOHEX in a statement finds rawtohex. The
  // deterministic flag holds because the results depend on the arguments alone.
  for (const Function& f : {Function{"rawtohex", 1, RawToHexFunction}, Function{"hextochar", 1, HexToCharFunction},
                            Function{"hextoraw", 1, HexToRawFunction}, Function{"numfield", 2, NumFieldFunction}}) {
    sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.call, nullptr,
                               nullptr, nullptr);
  }
  auto backend = std::make_unique<SqliteBackend>(db);
  backend->SetTimeout(30);
  return backend;
}

}  // namespace brev::ado
