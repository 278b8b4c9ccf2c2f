// SQLite back end: one database file per folder, one table per numbered file.
//
// Table shape (t = prefix + "_" + suffix):
//   bookmark INTEGER PRIMARY KEY AUTOINCREMENT  -- record number, never reused
//   record   BLOB      -- the record bytes, authoritative
//   stale    INTEGER   -- 1 after an outside UPDATE of a typed column; the
//                         library's own writes flip it between 0 and -1 so
//                         that they never look like one
//   key_0 .. key_n BLOB -- computed key bytes, one indexed column per key
//   <typed columns>    -- derived from the record: TEXT, NUMERIC, DATE
// A trigger marks a row stale when a typed column changes while the record
// bytes do not (an SQL UPDATE from outside); the next access of the row or
// the next keyed start writes the column values back into the bytes.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include "files/held_folder.h"
#include "library.h"
#include "record_codec.h"
#include "recordio/recordio.h"
#include "sql_table.h"
#include "store.h"

namespace brev::recordio {

namespace {

using layouts::FieldType;
using layouts::FileLayout;

constexpr const char* kDatabaseFile = "records.db";

// One prepared statement, reset after each use.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Prepare(sqlite3* db, const std::string& sql) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  // Prepared on first use instead: a statement few sessions run costs a
  // table's opening nothing.
  void PrepareOnUse(sqlite3* db, std::string sql) {
    db_ = db;
    sql_ = std::move(sql);
  }
  // nullptr when the preparation on first use failed.
  sqlite3_stmt* Use() {
    if (!stmt_ && db_ && !Prepare(db_, sql_)) return nullptr;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return stmt_;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;  // with sql_, for a preparation on first use
  std::string sql_;
};

void BindBlob(sqlite3_stmt* stmt, int index, const std::string& bytes) {
  // A zero-length blob, not NULL, for an empty key bound.
  static const char empty = 0;
  sqlite3_bind_blob(stmt, index, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

void BindValue(sqlite3_stmt* stmt, int index, const Value& value) {
  if (const auto* s = std::get_if<std::string>(&value))
    sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else if (const auto* i = std::get_if<int64_t>(&value))
    sqlite3_bind_int64(stmt, index, *i);
  else if (const auto* d = std::get_if<double>(&value))
    sqlite3_bind_double(stmt, index, *d);
  else if (const auto* date = std::get_if<Date>(&value))
    sqlite3_bind_text(stmt, index, date->iso.data(), static_cast<int>(date->iso.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(stmt, index);
}

Value SqliteColumnValue(sqlite3_stmt* stmt, int index, FieldType type) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, index);
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
      if (type == FieldType::Date) return Date{value};
      return value;
    }
  }
}

int StatusOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return IO_OK;
    case SQLITE_CONSTRAINT:
      return IO_KEY_EXISTS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // Another session's transaction holds the database: the file is held
      // elsewhere; IO_LOCKED is only ever a record lock.
      return IO_HELD_ELSEWHERE;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return IO_READ_ONLY;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return IO_DAMAGED;
    case SQLITE_CANTOPEN:
      return IO_UNREACHABLE;
    default:
      return IO_BACKEND_ERROR;
  }
}

// A scan in progress fetches the next 4 rows, then twice as many each time up
// to 32: most scans past their positioning read a few rows only (a one-row
// move, a short list, the end of a selection), and every row fetched is
// decoded.
constexpr int kFirstReadAhead = 4;
constexpr int kMaxReadAhead = 32;

// What the tables of one database share with their store: the write
// generation, and the snapshot a read group holds (one read transaction over
// the group's reads) until the group ends or something is written.
struct Writes {
  // The snapshot's two statements are prepared once: a page of a result list
  // opens and ends a group every few reads, and parsing the two texts each
  // time was most of what a group cost.
  explicit Writes(sqlite3* database) : db(database) {
    begin_snapshot.Prepare(db, "BEGIN");
    end_snapshot.Prepare(db, "COMMIT");
  }
  // Before every write: a write never joins a read group's snapshot, it
  // commits on its own, as outside a group.
  void Before() {
    ++generation;
    EndSnapshot();
  }
  void EndSnapshot() {
    if (!snapshot_open) return;
    snapshot_open = false;
    Run(end_snapshot);  // ends a read: nothing to fail
  }

  // Opens the snapshot (a deferred transaction): true when it is open.
  bool BeginSnapshot() { return snapshot_open = Run(begin_snapshot) == SQLITE_DONE; }
  static int Run(Statement& statement) {
    sqlite3_stmt* s = statement.Use();
    if (!s) return SQLITE_ERROR;
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
  }
  sqlite3* db;
  Statement begin_snapshot, end_snapshot;
  uint64_t generation = 0;  // bumped by every write and transaction end
  bool snapshot_open = false;
};

// Keys fetched ahead (FindKeysAhead) are left to their own reads: on a local
// file one statement per key costs less than one statement for several (an
// IN list of 2 to 10 keys measured 5 to 40% slower per key than single
// reads), and a key fetched ahead that the walk does not reach is a read
// for nothing.
class SqliteTable final : public Table {
 public:
  SqliteTable(sqlite3* db, std::string name, const FileLayout* layout, Writes* writes)
      : db_(db), name_(std::move(name)), layout_(layout), columns_(TypedColumns(layout)), writes_(writes) {}

  const std::string& Name() const override { return name_; }
  const FileLayout* Layout() const override { return layout_; }
  size_t KeyCount() const { return layout_ ? layout_->keys.size() : 0; }

  int Create() {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + Quote(name_) +
                      " (bookmark INTEGER PRIMARY KEY AUTOINCREMENT, record BLOB NOT NULL,"
                      " stale INTEGER NOT NULL DEFAULT 0";
    for (size_t k = 0; k < KeyCount(); ++k) sql += ", " + KeyColumn(k) + " BLOB NOT NULL DEFAULT x''";
    for (const auto& c : columns_) sql += ", " + Quote(c.name) + " " + SqlType(c.layout->type);
    sql += ")";
    if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return StatusOf(rc);
    return CreateIndexesAndTrigger();
  }

  // Adds columns that a newer layout has and the table lacks, then derives
  // them for every row. 0 or a status.
  int Upgrade() {
    std::vector<std::string> have;
    {
      Statement info;
      if (!info.Prepare(db_, "SELECT name FROM pragma_table_info(?1)")) return IO_BACKEND_ERROR;
      sqlite3_stmt* s = info.Use();
      sqlite3_bind_text(s, 1, name_.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(s) == SQLITE_ROW) have.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    auto has = [&](const std::string& n) {
      for (const auto& h : have)
        if (sqlite3_stricmp(h.c_str(), n.c_str()) == 0) return true;
      return false;
    };
    if (!has("record") || !has("bookmark") || !has("stale")) return IO_DAMAGED;
    bool added = false;
    for (size_t k = 0; k < KeyCount(); ++k)
      if (!has("key_" + std::to_string(k))) {
        std::string sql = "ALTER TABLE " + Quote(name_) + " ADD COLUMN " + KeyColumn(k) + " BLOB NOT NULL DEFAULT x''";
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return StatusOf(rc);
        added = true;
      }
    for (const auto& c : columns_)
      if (!has(c.name)) {
        std::string sql = "ALTER TABLE " + Quote(name_) + " ADD COLUMN " + Quote(c.name) + " " + SqlType(c.layout->type);
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return StatusOf(rc);
        added = true;
      }
    if (!added) return IO_OK;
    std::string drop = "DROP TRIGGER IF EXISTS " + Quote(name_ + "_sync");
    sqlite3_exec(db_, drop.c_str(), nullptr, nullptr, nullptr);
    if (int status = CreateIndexesAndTrigger()) return status;
    if (int status = PrepareStatements()) return status;
    Statement all;
    if (!all.Prepare(db_, "SELECT bookmark, record FROM " + Quote(name_))) return IO_BACKEND_ERROR;
    std::vector<std::pair<int64_t, std::string>> rows;
    sqlite3_stmt* s = all.Use();
    while (sqlite3_step(s) == SQLITE_ROW) rows.emplace_back(sqlite3_column_int64(s, 0), RecordOf(s, 1));
    for (const auto& [bookmark, record] : rows)
      if (int status = Write(bookmark, record.data())) return status;
    return IO_OK;
  }

  int PrepareStatements() {
    const std::string t = Quote(name_);
    std::string names = "record, stale", marks = "?1, 0", sets = "record = ?1, stale = CASE WHEN stale = 0 THEN -1 ELSE 0 END";
    int n = 1;
    for (size_t k = 0; k < KeyCount(); ++k) {
      ++n;
      names += ", " + KeyColumn(k);
      marks += ", ?" + std::to_string(n);
      sets += ", " + KeyColumn(k) + " = ?" + std::to_string(n);
    }
    for (const auto& c : columns_) {
      ++n;
      names += ", " + Quote(c.name);
      marks += ", ?" + std::to_string(n);
      sets += ", " + Quote(c.name) + " = ?" + std::to_string(n);
    }
    last_value_index_ = n;
    insert_ = std::make_unique<Statement>();
    update_ = std::make_unique<Statement>();
    touch_ = std::make_unique<Statement>();
    remove_ = std::make_unique<Statement>();
    read_ = std::make_unique<Statement>();
    stale_ = std::make_unique<Statement>();
    columns_read_ = std::make_unique<Statement>();
    bool ok = insert_->Prepare(db_, "INSERT INTO " + t + " (" + names + ") VALUES (" + marks + ")") &&
              update_->Prepare(db_, "UPDATE " + t + " SET " + sets + " WHERE bookmark = ?" + std::to_string(n + 1)) &&
              touch_->Prepare(db_, "UPDATE " + t + " SET stale = 0 WHERE bookmark = ?1") &&
              remove_->Prepare(db_, "DELETE FROM " + t + " WHERE bookmark = ?1") &&
              read_->Prepare(db_, "SELECT bookmark, record, stale FROM " + t + " WHERE bookmark = ?1") &&
              stale_->Prepare(db_, "SELECT bookmark FROM " + t + " WHERE stale > 0 LIMIT 64");
    std::string typed = "SELECT record";
    for (const auto& c : columns_) typed += ", " + Quote(c.name);
    ok = ok && columns_read_->Prepare(db_, typed + " FROM " + t + " WHERE bookmark = ?1");
    find_.clear();
    next_.clear();
    prev_.clear();
    next_look_.clear();
    prev_look_.clear();
    keys_.clear();
    // Keyed reads also tell whether any row is stale (the last column, one
    // probe of the partial stale index per statement), so that the check a
    // keyed start makes (Reconcile) costs no statement of its own when the
    // read finds a row.
    const std::string any_stale = "(SELECT EXISTS (SELECT 1 FROM " + t + " WHERE stale > 0))";
    for (size_t k = 0; k < KeyCount() && ok; ++k) {
      const std::string key = KeyColumn(k);
      const std::string columns = "SELECT bookmark, record, stale, " + key + ", ";
      const std::string select = columns + any_stale + " FROM " + t;
      const std::string bounds = " AND " + key + " >= ?3 AND " + key + " < ?4";
      const std::string after = " WHERE (" + key + ", bookmark) > (?1, ?2)" + bounds + " ORDER BY " + key +
                                ", bookmark LIMIT ?5";
      const std::string before = " WHERE (" + key + ", bookmark) < (?1, ?2)" + bounds + " ORDER BY " + key +
                                 " DESC, bookmark DESC LIMIT ?5";
      // A positioning also tells whether a row lies on its other side (one
      // probe of the key's index): column 4, before the stale flag.
      auto other_side = [&](const char* compare) {
        return columns + "(SELECT EXISTS (SELECT 1 FROM " + t + " WHERE (" + key + ", bookmark) " + compare +
               " (?1, ?2)" + bounds + ")), " + any_stale + " FROM " + t;
      };
      find_.push_back(std::make_unique<Statement>());
      next_.push_back(std::make_unique<Statement>());
      prev_.push_back(std::make_unique<Statement>());
      next_look_.push_back(std::make_unique<Statement>());
      prev_look_.push_back(std::make_unique<Statement>());
      keys_.push_back(std::make_unique<Statement>());
      next_look_.back()->PrepareOnUse(db_, other_side("<=") + after);
      prev_look_.back()->PrepareOnUse(db_, other_side(">=") + before);
      // The key's index holds the bookmark: a key scan reads no record.
      ok = keys_.back()->Prepare(db_, "SELECT " + key + ", bookmark FROM " + t + " ORDER BY " + key + ", bookmark") &&
           find_.back()->Prepare(db_, select + " WHERE " + key + " = ?1 ORDER BY " + key + ", bookmark LIMIT 1") &&
           next_.back()->Prepare(db_, select + after) && prev_.back()->Prepare(db_, select + before);
    }
    return ok ? IO_OK : StatusOf(sqlite3_errcode(db_));
  }

  int Insert(const char* record, int64_t* bookmark) override {
    writes_->Before();
    sqlite3_stmt* s = insert_->Use();
    BindRow(s, record);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return StatusOf(rc);
    *bookmark = sqlite3_last_insert_rowid(db_);
    return IO_OK;
  }

  int Update(int64_t bookmark, const char* record) override { return Write(bookmark, record); }

  int Remove(int64_t bookmark) override {
    writes_->Before();
    sqlite3_stmt* s = remove_->Use();
    sqlite3_bind_int64(s, 1, bookmark);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return StatusOf(rc);
    return sqlite3_changes(db_) == 0 ? IO_NOT_FOUND : IO_OK;
  }

  int ReadBookmark(int64_t bookmark, Row* row) override {
    sqlite3_stmt* s = read_->Use();
    sqlite3_bind_int64(s, 1, bookmark);
    return Fetch(s, sqlite3_step(s), -1, row, IO_NOT_FOUND);
  }

  int FindKey(int key_index, const std::string& key, Row* row) override {
    sqlite3_stmt* s = find_[static_cast<size_t>(key_index)]->Use();
    BindBlob(s, 1, key);
    int rc;
    if (int status = StepKeyed(s, &rc)) return status;
    return Fetch(s, rc, 3, row, IO_NOT_FOUND);
  }

  int Seek(const SeekSpec& spec, SeekUse use, Row* row) override {
    return ahead_.Seek(
        spec, use, writes_->generation,
        [this](ReadAhead& entry, int limit, bool other_side) { return Fill(entry, limit, other_side); }, row);
  }

  int ScanKeys(int key_index, const KeyVisitor& each) override {
    if (check_stale_) {
      check_stale_ = false;
      if (int status = ReconcileAll()) return status;
    }
    sqlite3_stmt* s = keys_[static_cast<size_t>(key_index)]->Use();
    std::string key;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* bytes = static_cast<const char*>(sqlite3_column_blob(s, 0));
      key.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      if (const int stop = each(key, sqlite3_column_int64(s, 1))) {
        sqlite3_reset(s);
        return stop;
      }
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? IO_OK : StatusOf(rc);
  }

  int Fill(ReadAhead& entry, int limit, bool other_side) {
    auto& set = other_side ? (entry.forward ? next_look_ : prev_look_) : (entry.forward ? next_ : prev_);
    sqlite3_stmt* s = set[static_cast<size_t>(entry.key_index)]->Use();
    if (!s) return IO_BACKEND_ERROR;  // its preparation on first use failed
    BindBlob(s, 1, entry.key);
    sqlite3_bind_int64(s, 2, entry.bookmark);
    BindBlob(s, 3, entry.low);
    // No upper bound: above every key, as it is longer than any and all 0xFF.
    BindBlob(s, 4, entry.high.empty() ? std::string(entry.key.size() + entry.low.size() + 2, '\xff') : entry.high);
    sqlite3_bind_int(s, 5, limit);
    int rc;
    if (int status = StepKeyed(s, &rc)) return status;
    int count = 0;
    bool stale = false;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
      Row row;
      row.bookmark = sqlite3_column_int64(s, 0);
      row.record = RecordOf(s, 1);
      stale = sqlite3_column_int(s, 2) > 0;  // reconciled below; the rows after it are read again
      const char* key = static_cast<const char*>(sqlite3_column_blob(s, 3));
      row.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 3)));
      if (other_side && count == 0) entry.behind_first = sqlite3_column_int(s, 4) ? RowBeyond::Some : RowBeyond::None;
      entry.rows.push_back(std::move(row));
      ++count;
      if (stale) break;
    }
    sqlite3_reset(s);
    if (!stale && rc != SQLITE_DONE) return StatusOf(rc);
    entry.exhausted = !stale && count < limit;
    if (stale) {
      entry.exhausted = false;
      if (int status = ReconcileRow(entry.rows.back().bookmark, &entry.rows.back().record)) return status;
    }
    return IO_OK;
  }

  // Marks the next keyed read to bring stale rows in step first.
  int Reconcile() override {
    check_stale_ = !columns_.empty();
    return IO_OK;
  }

 private:
  // The first step of a keyed read. When a check is due and rows are stale,
  // they are brought in step and the read runs again; an empty answer asks
  // the stale-row index on its own, as it has no row to carry the flag.
  // 0 with *rc the step's result, or a status.
  int StepKeyed(sqlite3_stmt* s, int* rc) {
    *rc = sqlite3_step(s);
    if (!check_stale_) return IO_OK;
    check_stale_ = false;
    bool any = false;
    if (*rc == SQLITE_ROW) {
      any = sqlite3_column_int(s, sqlite3_column_count(s) - 1) != 0;
    } else if (*rc == SQLITE_DONE) {
      sqlite3_stmt* probe = stale_->Use();
      const int probed = sqlite3_step(probe);
      sqlite3_reset(probe);
      if (probed != SQLITE_ROW && probed != SQLITE_DONE) return StatusOf(probed);
      any = probed == SQLITE_ROW;
    }
    if (!any) return IO_OK;
    sqlite3_reset(s);  // the bindings stay for the read again
    if (int status = ReconcileAll()) return status;
    *rc = sqlite3_step(s);
    return IO_OK;
  }

  int ReconcileAll() {
    std::vector<int64_t> stale, previous;
    bool reindexed = false;
    do {
      stale.clear();
      sqlite3_stmt* s = stale_->Use();
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) stale.push_back(sqlite3_column_int64(s, 0));
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) return StatusOf(rc);
      // Every round brings the rows it found in step, so finding the same
      // rows again means the stale-row index disagrees with the table (what
      // a crash on a failing disk leaves): it is rebuilt once, and a file
      // that still makes no progress is damaged.
      if (!stale.empty() && stale == previous) {
        if (reindexed) return IO_DAMAGED;
        reindexed = true;
        const std::string rebuild = "REINDEX " + Quote(name_ + "_stale");
        if (sqlite3_exec(db_, rebuild.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return IO_DAMAGED;
        previous.clear();
        continue;
      }
      previous = stale;
      for (int64_t bookmark : stale) {
        std::string record;
        int status = ReconcileRow(bookmark, &record);
        // A column change that would duplicate a unique key is dropped: the
        // record bytes stay as they were.
        if (status == IO_KEY_EXISTS) status = ClearStale(bookmark);
        if (status != IO_OK) return status;
      }
    } while (!stale.empty());
    return IO_OK;
  }

  static const char* SqlType(FieldType type) {
    switch (type) {
      case FieldType::Text: return "TEXT";
      case FieldType::Number: return "NUMERIC";
      case FieldType::Date: return "DATE";
    }
    return "TEXT";
  }

  static std::string KeyColumn(size_t k) { return "key_" + std::to_string(k); }

  static std::string RecordOf(sqlite3_stmt* s, int index) {
    std::string record(IO_RECORD_SIZE, ' ');
    const void* blob = sqlite3_column_blob(s, index);
    int bytes = sqlite3_column_bytes(s, index);
    if (blob) std::memcpy(record.data(), blob, static_cast<size_t>(std::min(bytes, int{IO_RECORD_SIZE})));
    return record;
  }

  int CreateIndexesAndTrigger() {
    for (size_t k = 0; k < KeyCount(); ++k) {
      // The rowid (bookmark) is part of every SQLite index, so duplicates of a
      // non-unique key come back in record-number order from the same index.
      std::string sql = std::string("CREATE ") + (layout_->keys[k].unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                        Quote(name_ + "_" + KeyColumn(k)) + " ON " + Quote(name_) + " (" + KeyColumn(k) + ")";
      if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return StatusOf(rc);
    }
    std::string stale = "CREATE INDEX IF NOT EXISTS " + Quote(name_ + "_stale") + " ON " + Quote(name_) +
                        " (bookmark) WHERE stale > 0";
    if (int rc = sqlite3_exec(db_, stale.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return StatusOf(rc);
    if (columns_.empty()) return IO_OK;
    std::string list;
    for (const auto& c : columns_) list += (list.empty() ? "" : ", ") + Quote(c.name);
    std::string trigger = "CREATE TRIGGER IF NOT EXISTS " + Quote(name_ + "_sync") + " AFTER UPDATE OF " + list +
                          " ON " + Quote(name_) + " WHEN NEW.record IS OLD.record AND NEW.stale = OLD.stale BEGIN UPDATE " + Quote(name_) +
                          " SET stale = 1 WHERE bookmark = NEW.bookmark; END";
    int rc = sqlite3_exec(db_, trigger.c_str(), nullptr, nullptr, nullptr);
    return StatusOf(rc);
  }

  void BindRow(sqlite3_stmt* s, const char* record) {
    BindBlob(s, 1, std::string(record, IO_RECORD_SIZE));
    int n = 1;
    for (size_t k = 0; k < KeyCount(); ++k) BindBlob(s, ++n, ComputeKey(record, layout_->keys[k]));
    for (const auto& c : columns_) BindValue(s, ++n, DeriveValue(record, *c.layout, c.element));
  }

  int Write(int64_t bookmark, const char* record) {
    writes_->Before();
    sqlite3_stmt* s = update_->Use();
    BindRow(s, record);
    sqlite3_bind_int64(s, last_value_index_ + 1, bookmark);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return StatusOf(rc);
    return sqlite3_changes(db_) == 0 ? IO_NOT_FOUND : IO_OK;
  }

  int ClearStale(int64_t bookmark) {
    if (columns_.empty()) return IO_OK;
    writes_->Before();
    sqlite3_stmt* s = touch_->Use();
    sqlite3_bind_int64(s, 1, bookmark);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? IO_OK : StatusOf(rc);
  }

  // Column values win over the bytes they differ from; keys follow. Each
  // column is compared with what the bytes gave before any change, so that a
  // column over the same bytes as a changed one does not undo the change.
  int ReconcileRow(int64_t bookmark, std::string* record) {
    sqlite3_stmt* s = columns_read_->Use();
    sqlite3_bind_int64(s, 1, bookmark);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
      sqlite3_reset(s);
      return rc == SQLITE_DONE ? IO_NOT_FOUND : StatusOf(rc);
    }
    *record = RecordOf(s, 0);
    std::string before = *record;
    int index = 0;
    for (const auto& c : columns_) {
      ++index;
      Value stored = SqliteColumnValue(s, index, c.layout->type);
      if (!SameValue(stored, DeriveValue(before.data(), *c.layout, c.element)))
        PatchValue(record->data(), *c.layout, c.element, stored);
    }
    sqlite3_reset(s);
    if (*record == before) return ClearStale(bookmark);
    return Write(bookmark, record->data());
  }

  // The row of a statement stepped to `rc`.
  int Fetch(sqlite3_stmt* s, int rc, int key_column, Row* row, int none) {
    if (rc == SQLITE_DONE) {
      sqlite3_reset(s);
      return none;
    }
    if (rc != SQLITE_ROW) {
      sqlite3_reset(s);
      return StatusOf(rc);
    }
    row->bookmark = sqlite3_column_int64(s, 0);
    row->record = RecordOf(s, 1);
    bool stale = sqlite3_column_int(s, 2) > 0;
    if (key_column >= 0) {
      const char* key = static_cast<const char*>(sqlite3_column_blob(s, key_column));
      row->key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, key_column)));
    }
    sqlite3_reset(s);
    if (stale) return ReconcileRow(row->bookmark, &row->record);
    return IO_OK;
  }

  sqlite3* db_;
  std::string name_;
  const FileLayout* layout_;
  std::vector<Column> columns_;
  int last_value_index_ = 1;
  std::unique_ptr<Statement> insert_, update_, touch_, remove_, read_, stale_, columns_read_;
  Writes* writes_;
  ReadAheadCache ahead_{kFirstReadAhead, kMaxReadAhead};
  std::vector<std::unique_ptr<Statement>> find_, next_, prev_, next_look_, prev_look_, keys_;
  bool check_stale_ = false;  // a keyed start asked for stale rows to be brought in step
};

// Waiting for the database while another session writes. One session writes
// at a time and a write holds the database for well under a millisecond, so
// the waits are short sleeps (20 us doubling to 250 us) rather than the long
// ones SQLite's own timeout makes (1 ms growing to 100 ms, which sends a
// waiter to sleep well past the end of the write it waits for), until the
// bound is reached. Measured with 16 sessions: the rewrite's p99 about half.
class BusyWait {
 public:
  explicit BusyWait(std::chrono::milliseconds bound) : bound_(bound) {}
  void Attach(sqlite3* db) { sqlite3_busy_handler(db, &BusyWait::OnBusy, this); }
  // A shorter bound while a checkpoint waits for readers and writers.
  void set_bound(std::chrono::milliseconds bound) { bound_ = bound; }
  std::chrono::milliseconds bound() const { return bound_; }

 private:
  static constexpr int kLongestSleepUs = 250;

  static int OnBusy(void* self, int attempts) {
    auto* wait = static_cast<BusyWait*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) wait->since_ = now;
    if (now - wait->since_ >= wait->bound_) return 0;
    usleep(static_cast<useconds_t>(std::min(kLongestSleepUs, 20 << std::min(attempts, 6))));
    return 1;
  }

  std::chrono::milliseconds bound_;
  std::chrono::steady_clock::time_point since_{};
};

// The write-ahead log is copied back into the database and started again
// from its beginning once it holds kCheckpointFrames pages. SQLite's own
// automatic checkpoint never waits, so under steady readers (some session is
// always reading) it never finds the log free to restart and the log grows
// without end. A restarting checkpoint holds writers off and waits briefly
// until the readers have moved to the copied-back database. A reader that
// keeps an old snapshot open makes it give up after that wait, having copied
// back what it could; it is tried again only after the log has grown by
// another kCheckpointFrames, so that such a reader slows no commit but one
// in a thousand pages.
constexpr int kCheckpointFrames = 1000;
constexpr auto kCheckpointWait = std::chrono::milliseconds(20);
// The log file is cut back to this size when it starts again.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit = 16777216";

class SqliteStore final : public Store {
 public:
  SqliteStore(sqlite3* db, std::string lock_path, std::unique_ptr<BusyWait> busy)
      : db_(db), lock_path_(std::move(lock_path)), busy_(std::move(busy)), writes_(db) {
    sqlite3_wal_hook(db_, &SqliteStore::OnCommit, this);
  }
  ~SqliteStore() override {
    tables_.Clear();
    sqlite3_close_v2(db_);
  }

  Table* OpenTable(const std::string& name, const FileLayout* layout, bool create, int* status) override {
    if (Table* open = tables_.Find(name, layout)) {
      *status = IO_OK;
      return open;
    }
    writes_.EndSnapshot();  // making or upgrading the table writes
    Statement exists;
    if (!exists.Prepare(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1")) {
      *status = StatusOf(sqlite3_errcode(db_));
      return nullptr;
    }
    sqlite3_stmt* s = exists.Use();
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      *status = StatusOf(rc);
      return nullptr;
    }
    bool present = rc == SQLITE_ROW;
    if (!present && !create) {
      *status = IO_NO_FILE;
      return nullptr;
    }
    return tables_.Add(std::make_unique<SqliteTable>(db_, name, layout, &writes_), present, status);
  }

  int Begin() override {
    writes_.EndSnapshot();
    return Exec("BEGIN IMMEDIATE");
  }
  int Commit() override { return Exec("COMMIT"); }
  int Rollback() override {
    ++writes_.generation;
    return Exec("ROLLBACK");
  }
  // A read group's snapshot is no transaction of the caller's.
  bool InTransaction() const override { return !sqlite3_get_autocommit(db_) && !writes_.snapshot_open; }

  // The group's snapshot starts with its first read (a deferred transaction)
  // and is held only while the group lasts, so it neither hides other
  // sessions' commits from later reads nor holds the log's checkpoint back
  // beyond the group. Inside a transaction of the caller's there is nothing
  // to open.
  void BeginReadGroup() override {
    if (read_groups_++ > 0 || !sqlite3_get_autocommit(db_)) return;
    writes_.BeginSnapshot();
  }
  void EndReadGroup() override {
    if (read_groups_ > 0 && --read_groups_ == 0) writes_.EndSnapshot();
  }
  const std::string& LockFilePath() const override { return lock_path_; }

 private:
  int Exec(const char* sql) { return StatusOf(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

  static int OnCommit(void* self, sqlite3* db, const char* schema, int frames) {
    auto* store = static_cast<SqliteStore*>(self);
    if (frames < kCheckpointFrames) store->next_checkpoint_ = kCheckpointFrames;
    if (frames < store->next_checkpoint_) return SQLITE_OK;
    // Most of the copying is done first without holding writers off; the
    // restart then has little left to copy while they wait.
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    BusyWait& busy = *store->busy_;
    const auto bound = busy.bound();
    busy.set_bound(kCheckpointWait);
    const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    busy.set_bound(bound);
    store->next_checkpoint_ = rc == SQLITE_OK ? kCheckpointFrames : frames + kCheckpointFrames;
    return SQLITE_OK;  // a checkpoint that could not finish is no failure of the commit
  }

  sqlite3* db_;
  std::string lock_path_;
  std::unique_ptr<BusyWait> busy_;
  int next_checkpoint_ = kCheckpointFrames;  // log size (pages) at which a checkpoint is tried
  Writes writes_;
  int read_groups_ = 0;  // read groups begun and not yet ended
  OpenTables<SqliteTable> tables_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, bool create, int* status) {
  struct stat info {};
  const bool found = stat(folder.c_str(), &info) == 0;
  if (!found || !S_ISDIR(info.st_mode)) {
    NoteOpenFailure("the database folder " + folder + " cannot be reached: " +
                    (found ? std::string("not a folder") : std::strerror(errno)));
    *status = IO_UNREACHABLE;
    return nullptr;
  }
  std::string path = folder + "/" + kDatabaseFile;
  if (!create && access(path.c_str(), F_OK) != 0) {
    if (errno != ENOENT) NoteOpenFailure("the records database " + path + " cannot be reached: " + std::strerror(errno));
    *status = errno == ENOENT ? IO_NO_FILE : IO_UNREACHABLE;
    return nullptr;
  }
  // The file was made, or found a plain file, at the folder's descriptor
  // (a link at its name refused). SQLite opens it by the path where the
  // folder stands now, which has no link in it, and follows none, so the
  // name cannot be made a link in between.
  const files::HeldFolder held = files::HeldFolder::OpenNamed(folder);
  const std::string folder_now = held.IsOpen() ? files::HeldFolder::RealPathOf(held.fd()) : std::string();
  const std::string to_open = folder_now.empty() ? path : folder_now + "/" + kDatabaseFile;
  sqlite3* db = nullptr;
  int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(to_open.c_str(), &db, flags, nullptr);
  auto busy = std::make_unique<BusyWait>(std::chrono::milliseconds(LockWaitMs()));
  if (rc == SQLITE_OK) busy->Attach(db);
  // Reading the schema is what shows a damaged or foreign file.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kLogSizeLimit, nullptr, nullptr, nullptr);
  // No memory map: every commit of another session makes each session drop
  // its whole map of the file and fault it in again, so with several sessions
  // writing, mapping costs more than it saves (measured: a 1 GiB map gave
  // 16 sessions an eighth of the throughput, 4 sessions a sixth less, while a
  // result list's walk gained a tenth). Reads go through a page cache of up
  // to 256 MiB, taken only as pages are read: a list walks its candidates'
  // records again on every page and on every Next, each record fills a page
  // of its own, and a 32 MiB cache held only a few thousand of them (a walk
  // of 20,000 candidates spent a quarter of its record reads' time reading
  // pages the cache had just dropped).
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    NoteOpenFailure("the records database " + path + " cannot be opened: " +
                    (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    *status = StatusOf(rc);
    if (*status == IO_OK) *status = IO_BACKEND_ERROR;
    sqlite3_close_v2(db);
    return nullptr;
  }
  *status = IO_OK;
  return std::make_unique<SqliteStore>(db, path + ".locks", std::move(busy));
}

}  // namespace brev::recordio
