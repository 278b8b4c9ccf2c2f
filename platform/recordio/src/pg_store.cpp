// PostgreSQL back end. Tables have the shape of the SQLite back end's:
//   bookmark bigint identity primary key  -- record number, never reused
//   record   bytea      -- the record bytes, authoritative
//   stale    integer    -- 1 after an outside UPDATE of a typed column
//   key_0 .. key_n bytea -- computed key bytes; bytea orders by unsigned bytes
//   <typed columns>      -- text, numeric, date derived from the record
// A trigger marks a row stale when a typed column changes while the record
// bytes and the stale flag do not; the next access writes the column values
// back into the bytes. Texts travel in Windows-1252; a typed text column
// cannot hold NUL or the five bytes that code page leaves undefined, so those
// become "?" in the column (the record bytes keep them).
#include "pg_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "library.h"
#include "pg_client.h"
#include "record_codec.h"
#include "recordio/recordio.h"

namespace brev::recordio {
namespace {

using layouts::ColumnLayout;
using layouts::FieldType;
using layouts::FileLayout;
using pg::Bytes;
using pg::Int;
using pg::Param;
using pg::Result;
using pg::Server;
using pg::Text;

std::string Quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string PgText(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) c = '?';
  }
  return text;
}

Param ValueParam(const Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return Text(PgText(*s));
  if (const auto* i = std::get_if<int64_t>(&value)) return Int(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", *d);
    return Text(buffer);
  }
  if (const auto* date = std::get_if<Date>(&value)) return Text(date->iso);
  return {{}, false, true};
}

// A typed column read back in text form.
Value ColumnValue(const Result& result, int row, int column, FieldType type) {
  if (result.Null(row, column)) return {};
  std::string text = result.Value(row, column);
  switch (type) {
    case FieldType::Date:
      return Date{text};
    case FieldType::Number: {
      char* end = nullptr;
      const long long whole = std::strtoll(text.c_str(), &end, 10);
      if (end && *end == '\0') return static_cast<int64_t>(whole);
      if (end && *end == '.' && std::strspn(end + 1, "0") == std::strlen(end + 1)) return static_cast<int64_t>(whole);
      return std::strtod(text.c_str(), nullptr);
    }
    case FieldType::Text:
      return text;
  }
  return text;
}

bool SameValue(const Value& stored, const Value& derived) {
  Value expected = derived;
  if (auto* s = std::get_if<std::string>(&expected)) *s = PgText(*s);
  if (stored == expected) return true;
  auto as_double = [](const Value& v, double* out) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *out = static_cast<double>(*i), true;
    if (const auto* d = std::get_if<double>(&v)) return *out = *d, true;
    return false;
  };
  double a = 0, b = 0;
  return as_double(stored, &a) && as_double(expected, &b) && a == b;
}

std::string DecodeByteaText(const std::string& text) {
  // Text form of bytea: "\x" and hexadecimal digits.
  std::string out;
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 2; i + 1 < text.size(); i += 2) out += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
  return out;
}

std::string RecordBytes(std::string bytes) {
  bytes.resize(IO_RECORD_SIZE, ' ');
  return bytes;
}

struct Column {
  std::string name;
  const ColumnLayout* layout;
  int element;
};

// A scan in progress fetches 32 rows ahead, doubling with each fetch up to
// 1,024: each fetch is a round trip to the server.
constexpr int kReadAhead = 32;
constexpr int kMaxReadAhead = 1024;
constexpr auto kReadAheadAge = std::chrono::milliseconds(20);

struct ReadAhead {
  int key_index = -1;
  bool forward = true;
  std::string key;
  int64_t bookmark = 0;
  std::string low, high;
  std::deque<Row> rows;
  bool exhausted = false;
  uint64_t generation = ~uint64_t{0};
  std::chrono::steady_clock::time_point fetched{};
  uint64_t used = 0;
  int batch = 1;
};

class PgTable final : public Table {
 public:
  PgTable(Server* server, std::string name, const FileLayout* layout, uint64_t* generation, int id)
      : server_(server), name_(std::move(name)), layout_(layout), generation_(generation), id_(id) {
    NewStatementNames();
    if (layout_)
      for (const auto& column : layout_->columns)
        if (column.use != layouts::FieldUse::FieldOnly)
          for (int e = 0; e < ColumnCount(column); ++e) columns_.push_back({ColumnName(column, e), &column, e});
  }

  const std::string& Name() const override { return name_; }
  const FileLayout* Layout() const override { return layout_; }
  size_t KeyCount() const { return layout_ ? layout_->keys.size() : 0; }

  int Create() {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + Quote(name_) +
                      " (bookmark bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, record bytea NOT NULL,"
                      " stale integer NOT NULL DEFAULT 0";
    for (size_t k = 0; k < KeyCount(); ++k) sql += ", " + KeyColumn(k) + " bytea NOT NULL DEFAULT ''";
    for (const auto& c : columns_) sql += ", " + Quote(c.name) + " " + SqlType(c.layout->type);
    sql += ")";
    if (int status = server_->Exec(sql).Status()) return status;
    return CreateIndexesAndTrigger();
  }

  int Upgrade() {
    if (int status = PrepareOne("cols", "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND table_name = $1"))
      return status;
    Result info = server_->Run(tag_ + "cols", {Text(name_)}, true);
    if (!info.Ok()) return info.Status();
    std::set<std::string> have;
    for (int r = 0; r < info.Rows(); ++r) have.insert(info.Value(r, 0));
    if (!have.count("record") || !have.count("bookmark") || !have.count("stale")) return IO_DAMAGED;
    bool added = false;
    for (size_t k = 0; k < KeyCount(); ++k)
      if (!have.count("key_" + std::to_string(k))) {
        if (int status = server_->Exec("ALTER TABLE " + Quote(name_) + " ADD COLUMN " + KeyColumn(k) +
                                       " bytea NOT NULL DEFAULT ''").Status())
          return status;
        added = true;
      }
    for (const auto& c : columns_)
      if (!have.count(c.name)) {
        if (int status = server_->Exec("ALTER TABLE " + Quote(name_) + " ADD COLUMN " + Quote(c.name) + " " +
                                       SqlType(c.layout->type)).Status())
          return status;
        added = true;
      }
    if (!added) return IO_OK;
    server_->Exec("DROP TRIGGER IF EXISTS " + Quote(name_ + "_sync") + " ON " + Quote(name_));
    if (int status = CreateIndexesAndTrigger()) return status;
    if (int status = PrepareStatements()) return status;
    Result all = server_->Exec("SELECT bookmark, record FROM " + Quote(name_));
    if (!all.Ok()) return all.Status();
    for (int r = 0; r < all.Rows(); ++r) {
      const std::string record = RecordBytes(DecodeByteaText(all.Value(r, 1)));
      if (int status = Write(std::stoll(all.Value(r, 0)), record.data())) return status;
    }
    return IO_OK;
  }

  int PrepareStatements() {
    NewStatementNames();  // statements of an earlier shape stay behind under their old names
    const std::string t = Quote(name_);
    std::string names = "record, stale", marks = "$1, 0",
                sets = "record = $1, stale = CASE WHEN stale = 0 THEN -1 ELSE 0 END";
    int n = 1;
    for (size_t k = 0; k < KeyCount(); ++k) {
      ++n;
      names += ", " + KeyColumn(k);
      marks += ", $" + std::to_string(n);
      sets += ", " + KeyColumn(k) + " = $" + std::to_string(n);
    }
    for (const auto& c : columns_) {
      ++n;
      names += ", " + Quote(c.name);
      marks += ", $" + std::to_string(n) + "::" + SqlType(c.layout->type);
      sets += ", " + Quote(c.name) + " = $" + std::to_string(n) + "::" + SqlType(c.layout->type);
    }
    last_value_index_ = n;
    std::string typed = "SELECT record";
    for (const auto& c : columns_) typed += ", " + Quote(c.name);
    int status = PrepareOne("insert", "INSERT INTO " + t + " (" + names + ") VALUES (" + marks + ") RETURNING bookmark");
    if (!status) status = PrepareOne("update", "UPDATE " + t + " SET " + sets + " WHERE bookmark = $" + std::to_string(n + 1));
    if (!status) status = PrepareOne("touch", "UPDATE " + t + " SET stale = 0 WHERE bookmark = $1");
    if (!status) status = PrepareOne("remove", "DELETE FROM " + t + " WHERE bookmark = $1");
    if (!status) status = PrepareOne("read", "SELECT bookmark, record, stale FROM " + t + " WHERE bookmark = $1");
    if (!status) status = PrepareOne("stale", "SELECT bookmark FROM " + t + " WHERE stale > 0 LIMIT 64");
    if (!status) status = PrepareOne("columns", typed + " FROM " + t + " WHERE bookmark = $1");
    // Keyed reads also tell whether any row is stale, so that the check a
    // keyed start makes (Reconcile) costs no round trip of its own.
    auto checked = [&](const std::string& inner, const std::string& order) {
      return "SELECT s.any_stale, r.* FROM (SELECT EXISTS (SELECT 1 FROM " + t +
             " WHERE stale > 0) AS any_stale) s LEFT JOIN LATERAL (" + inner + ") r ON true ORDER BY " + order;
    };
    for (size_t k = 0; k < KeyCount() && !status; ++k) {
      const std::string key = KeyColumn(k), i = std::to_string(k);
      const std::string select = "SELECT bookmark, record, stale, " + key + " FROM " + t;
      status = PrepareOne("find" + i, checked(select + " WHERE " + key + " = $1 ORDER BY bookmark LIMIT 1", "2"));
      if (!status)
        status = PrepareOne("next" + i, checked(select + " WHERE (" + key + ", bookmark) > ($1, $2) AND " + key +
                                                    " >= $3 AND " + key + " < $4 ORDER BY " + key + ", bookmark LIMIT $5",
                                                "5, 2"));
      if (!status)
        status = PrepareOne("prev" + i, checked(select + " WHERE (" + key + ", bookmark) < ($1, $2) AND " + key +
                                                    " >= $3 AND " + key + " < $4 ORDER BY " + key +
                                                    " DESC, bookmark DESC LIMIT $5",
                                                "5 DESC, 2 DESC"));
    }
    return status;
  }

  int Insert(const char* record, int64_t* bookmark) override {
    ++*generation_;
    Result result = server_->Write(tag_ + "insert", RowParams(record));
    if (!result.Ok()) return result.Status();
    *bookmark = result.Int64(0, 0);
    return IO_OK;
  }

  int Update(int64_t bookmark, const char* record) override { return Write(bookmark, record); }

  int Remove(int64_t bookmark) override {
    ++*generation_;
    Result result = server_->Write(tag_ + "remove", {Int(bookmark)});
    if (!result.Ok()) return result.Status();
    return std::string_view(PQcmdTuples(result.get())) == "0" ? IO_NOT_FOUND : IO_OK;
  }

  int ReadBookmark(int64_t bookmark, Row* row) override {
    return Fetch(server_->Run(tag_ + "read", {Int(bookmark)}), 0, false, row);
  }

  int FindKey(int key_index, const std::string& key, Row* row) override {
    Result result;
    if (int status = RunKeyed(tag_ + "find" + std::to_string(key_index), {Bytes(key)}, &result)) return status;
    return Fetch(result, 1, true, row);
  }

  // Scans read ahead as the SQLite back end does: a seek that continues where
  // the last row of the same scan ended is served from rows fetched less than
  // kReadAheadAge ago, as long as this connection wrote nothing since.
  int Seek(const SeekSpec& spec, Row* row) override {
    const auto now = std::chrono::steady_clock::now();
    ReadAhead* entry = nullptr;
    for (auto& e : ahead_)
      if (e.key_index == spec.key_index && e.forward == spec.forward && e.key == spec.key &&
          e.bookmark == spec.bookmark && e.low == spec.low && e.high == spec.high && e.generation == *generation_ &&
          now - e.fetched < kReadAheadAge)
        entry = &e;
    int limit = 1;
    if (entry) {
      if (entry->rows.empty() && entry->exhausted) return IO_END_OF_FILE;
      if (entry->rows.empty()) entry->batch = entry->batch == 1 ? kReadAhead : std::min(entry->batch * 2, kMaxReadAhead);
      limit = entry->batch;
    } else {
      entry = &*std::min_element(ahead_.begin(), ahead_.end(), [](const auto& a, const auto& b) { return a.used < b.used; });
      *entry = ReadAhead{};
      entry->key_index = spec.key_index;
      entry->forward = spec.forward;
      entry->key = spec.key;
      entry->bookmark = spec.bookmark;
      entry->low = spec.low;
      entry->high = spec.high;
    }
    entry->used = ++use_clock_;
    if (entry->rows.empty()) {
      if (int status = Fill(*entry, limit)) {
        entry->generation = ~uint64_t{0};
        return status;
      }
      entry->generation = *generation_;
      entry->fetched = now;
    }
    if (entry->rows.empty()) return IO_END_OF_FILE;
    *row = std::move(entry->rows.front());
    entry->rows.pop_front();
    entry->key = row->key;
    entry->bookmark = row->bookmark;
    return IO_OK;
  }

  // Marks the next keyed read to bring stale rows in step first.
  int Reconcile() override {
    check_stale_ = !columns_.empty();
    return IO_OK;
  }

 private:
  int ReconcileAll() {
    while (true) {
      Result result = server_->Run(tag_ + "stale", {});
      if (!result.Ok()) return result.Status();
      if (result.Rows() == 0) return IO_OK;
      for (int r = 0; r < result.Rows(); ++r) {
        std::string record;
        const int64_t bookmark = result.Int64(r, 0);
        int status = ReconcileRow(bookmark, &record);
        // A column change that would duplicate a unique key is dropped.
        if (status == IO_KEY_EXISTS) status = ClearStale(bookmark);
        if (status != IO_OK) return status;
      }
    }
  }

  // A keyed read; when a check is due and rows are stale, they are brought in
  // step and the read runs again.
  int RunKeyed(const std::string& name, const std::vector<Param>& params, Result* result) {
    *result = server_->Run(name, params);
    if (check_stale_ && result->Ok() && result->Rows() > 0 && result->Value(0, 0) == std::string(1, '\1')) {
      check_stale_ = false;
      if (int status = ReconcileAll()) return status;
      *result = server_->Run(name, params);
    }
    check_stale_ = false;
    return result->Ok() ? IO_OK : result->Status();
  }

  static const char* SqlType(FieldType type) {
    switch (type) {
      case FieldType::Text: return "text";
      case FieldType::Number: return "numeric";
      case FieldType::Date: return "date";
    }
    return "text";
  }

  static std::string KeyColumn(size_t k) { return "key_" + std::to_string(k); }

  void NewStatementNames() { tag_ = "t" + std::to_string(id_) + "_" + std::to_string(++rounds_) + "_"; }

  int PrepareOne(const std::string& name, const std::string& sql) {
    return server_->Prepare(tag_ + name, sql) ? IO_OK : IO_BACKEND_ERROR;
  }

  int CreateIndexesAndTrigger() {
    for (size_t k = 0; k < KeyCount(); ++k) {
      const std::string key = KeyColumn(k);
      std::string sql = "CREATE INDEX IF NOT EXISTS " + Quote(name_ + "_" + key) + " ON " + Quote(name_) + " (" + key +
                        ", bookmark)";
      if (int status = server_->Exec(sql).Status()) return status;
      if (layout_->keys[k].unique) {
        sql = "CREATE UNIQUE INDEX IF NOT EXISTS " + Quote(name_ + "_" + key + "_unique") + " ON " + Quote(name_) +
              " (" + key + ")";
        if (int status = server_->Exec(sql).Status()) return status;
      }
    }
    std::string stale = "CREATE INDEX IF NOT EXISTS " + Quote(name_ + "_stale") + " ON " + Quote(name_) +
                        " (bookmark) WHERE stale > 0";
    if (int status = server_->Exec(stale).Status()) return status;
    if (columns_.empty()) return IO_OK;
    std::string list;
    for (const auto& c : columns_) list += (list.empty() ? "" : ", ") + Quote(c.name);
    const std::string function = Quote(name_ + "_sync");
    std::string sql = "CREATE OR REPLACE FUNCTION " + function +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF NEW.record IS NOT DISTINCT FROM OLD.record "
                      "AND NEW.stale = OLD.stale THEN NEW.stale := 1; END IF; RETURN NEW; END$$";
    if (int status = server_->Exec(sql).Status()) return status;
    server_->Exec("DROP TRIGGER IF EXISTS " + function + " ON " + Quote(name_));
    sql = "CREATE TRIGGER " + function + " BEFORE UPDATE OF " + list + " ON " + Quote(name_) +
          " FOR EACH ROW EXECUTE FUNCTION " + function + "()";
    return server_->Exec(sql).Status();
  }

  std::vector<Param> RowParams(const char* record) {
    std::vector<Param> params{Bytes(std::string(record, IO_RECORD_SIZE))};
    for (size_t k = 0; k < KeyCount(); ++k) params.push_back(Bytes(ComputeKey(record, layout_->keys[k])));
    for (const auto& c : columns_) params.push_back(ValueParam(DeriveValue(record, *c.layout, c.element)));
    return params;
  }

  int Write(int64_t bookmark, const char* record) {
    ++*generation_;
    std::vector<Param> params = RowParams(record);
    params.push_back(Int(bookmark));
    Result result = server_->Write(tag_ + "update", params);
    if (!result.Ok()) return result.Status();
    return std::string_view(PQcmdTuples(result.get())) == "0" ? IO_NOT_FOUND : IO_OK;
  }

  int ClearStale(int64_t bookmark) {
    ++*generation_;
    return server_->Write(tag_ + "touch", {Int(bookmark)}).Status();
  }

  // Column values win over the bytes they differ from; keys follow. Each
  // column is compared with what the bytes gave before any change.
  int ReconcileRow(int64_t bookmark, std::string* record) {
    Result result = server_->Run(tag_ + "columns", {Int(bookmark)}, true);
    if (!result.Ok()) return result.Status();
    if (result.Rows() == 0) return IO_NOT_FOUND;
    *record = RecordBytes(DecodeByteaText(result.Value(0, 0)));
    const std::string before = *record;
    int index = 0;
    for (const auto& c : columns_) {
      ++index;
      Value stored = ColumnValue(result, 0, index, c.layout->type);
      if (!SameValue(stored, DeriveValue(before.data(), *c.layout, c.element)))
        PatchValue(record->data(), *c.layout, c.element, stored);
    }
    if (*record == before) return ClearStale(bookmark);
    return Write(bookmark, record->data());
  }

  // A row's bookmark, record, stale flag and key from column `base` on.
  Row RowOf(const Result& result, int r, int base, bool with_key) {
    Row row;
    row.bookmark = result.Int64(r, base);
    row.record = RecordBytes(result.Value(r, base + 1));
    if (with_key) row.key = result.Value(r, base + 3);
    return row;
  }

  int Fetch(const Result& result, int base, bool with_key, Row* row) {
    if (!result.Ok()) return result.Status();
    if (result.Rows() == 0 || result.Null(0, base)) return IO_NOT_FOUND;
    *row = RowOf(result, 0, base, with_key);
    if (result.Int32(0, base + 2) > 0) return ReconcileRow(row->bookmark, &row->record);
    return IO_OK;
  }

  int Fill(ReadAhead& entry, int limit) {
    const std::string name = tag_ + (entry.forward ? "next" : "prev") + std::to_string(entry.key_index);
    const std::string high =
        entry.high.empty() ? std::string(entry.key.size() + entry.low.size() + 2, '\xff') : entry.high;
    Result result;
    if (int status = RunKeyed(name, {Bytes(entry.key), Int(entry.bookmark), Bytes(entry.low), Bytes(high), Int(limit)},
                              &result))
      return status;
    bool stale = false;
    int count = 0;
    for (int r = 0; r < result.Rows() && !stale; ++r) {
      if (result.Null(r, 1)) continue;  // the one row of an empty answer
      entry.rows.push_back(RowOf(result, r, 1, true));
      stale = result.Int32(r, 3) > 0;  // reconciled below; the rows after it are read again
      ++count;
    }
    entry.exhausted = !stale && count < limit;
    if (stale) return ReconcileRow(entry.rows.back().bookmark, &entry.rows.back().record);
    return IO_OK;
  }

  Server* server_;
  std::string name_;
  const FileLayout* layout_;
  uint64_t* generation_;
  int id_;
  int rounds_ = 0;
  std::string tag_;  // prefix of this table's prepared statement names
  std::vector<Column> columns_;
  int last_value_index_ = 1;
  std::array<ReadAhead, 8> ahead_{};
  uint64_t use_clock_ = 0;
  bool check_stale_ = false;  // a keyed start asked for stale rows to be brought in step
};

// Advisory lock keys: the table (or name) hashed into the high half, the
// record number in the low half.
int64_t LockKey(std::string_view scope, int64_t number) {
  uint32_t hash = 2166136261u;
  for (char c : scope) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int64_t>(uint64_t{hash} << 32 | (static_cast<uint64_t>(number) & 0xffffffffu));
}

class PgStore final : public Store {
 public:
  explicit PgStore(std::unique_ptr<Server> server) : server_(std::move(server)) {
    server_->Prepare("lock", "SELECT pg_try_advisory_lock($1)");
    server_->Prepare("unlock", "SELECT pg_advisory_unlock($1)");
    server_->Prepare("exists", "SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = $1");
  }
  ~PgStore() override { tables_.clear(); }

  Table* OpenTable(const std::string& name, const FileLayout* layout, bool create, int* status) override {
    auto found = tables_.find({name, layout});
    if (found != tables_.end()) {
      *status = IO_OK;
      return found->second.get();
    }
    Result exists = server_->Run("exists", {Text(name)});
    if (!exists.Ok()) {
      *status = exists.Status();
      return nullptr;
    }
    const bool present = exists.Rows() > 0;
    if (!present && !create) {
      *status = IO_NO_FILE;
      return nullptr;
    }
    auto table = std::make_unique<PgTable>(server_.get(), name, layout, &generation_, ++table_ids_);
    *status = present ? table->Upgrade() : table->Create();
    if (*status == IO_OK) *status = table->PrepareStatements();
    if (*status != IO_OK) return nullptr;
    Table* result = table.get();
    tables_[{name, layout}] = std::move(table);
    return result;
  }

  int Begin() override { return server_->Exec("BEGIN").Status(); }
  int Commit() override { return server_->Exec("COMMIT").Status(); }
  int Rollback() override {
    ++generation_;
    return server_->Exec("ROLLBACK").Status();
  }
  bool InTransaction() const override { return server_->InTransaction(); }
  const std::string& LockFilePath() const override { return no_lock_file_; }

  int LockRecord(const std::string& table, int64_t bookmark) override { return Lock(table, LockKey(table, bookmark)); }
  int TestRecord(const std::string& table, int64_t bookmark) override { return Test(LockKey(table, bookmark)); }
  void UnlockRecord(const std::string& table, int64_t bookmark) override { Unlock(LockKey(table, bookmark)); }
  void UnlockTable(const std::string& table) override {
    for (auto it = held_.begin(); it != held_.end();) {
      auto next = std::next(it);
      if (it->second == table) Unlock(it->first);
      it = next;
    }
  }
  void UnlockDatabase() override {
    while (!held_.empty()) Unlock(held_.begin()->first);
  }
  int LockName(const std::string& name) override { return Lock("", LockKey("name:" + name, 0)); }
  int TestName(const std::string& name) override { return Test(LockKey("name:" + name, 0)); }
  void UnlockName(const std::string& name) override { Unlock(LockKey("name:" + name, 0)); }

 private:
  // Within this process a held lock is held: taking it again succeeds.
  int Lock(const std::string& table, int64_t key) {
    if (held_.count(key)) return IO_OK;
    Result result = server_->Run("lock", {Int(key)}, true);
    if (!result.Ok()) return result.Status();
    if (result.Value(0, 0) != "t") return IO_LOCKED;
    held_[key] = table;
    return IO_OK;
  }
  int Test(int64_t key) {
    if (held_.count(key)) return IO_OK;
    Result result = server_->Run("lock", {Int(key)}, true);
    if (!result.Ok()) return result.Status();
    if (result.Value(0, 0) != "t") return IO_LOCKED;
    server_->Run("unlock", {Int(key)}, true);
    return IO_OK;
  }
  void Unlock(int64_t key) {
    if (held_.erase(key)) server_->Run("unlock", {Int(key)}, true);
  }

  std::unique_ptr<Server> server_;
  std::map<std::pair<std::string, const FileLayout*>, std::unique_ptr<PgTable>> tables_;
  std::map<int64_t, std::string> held_;  // lock key -> table ("" for names)
  uint64_t generation_ = 0;
  int table_ids_ = 0;
  std::string no_lock_file_;
};

// The password file: its first line; refused unless only its owner may read it.
bool ReadPasswordFile(const std::string& path, std::string* password) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  std::string text;
  char buffer[512];
  ssize_t got;
  while (ok && (got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  if (!ok) return false;
  *password = text.substr(0, text.find_first_of("\r\n"));
  return true;
}

}  // namespace

bool RecordStoreOnServer(PgServer* server, int* status) {
  std::string engine = Setting("DATABASE", "RecordStore", "SQLite");
  for (char& c : engine) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  *status = IO_OK;
  if (engine != "postgresql") return false;
  server->host = Setting("DATABASE", "PgHost", "127.0.0.1");
  server->port = Setting("DATABASE", "PgPort", "5432");
  server->database = Setting("DATABASE", "PgDatabase", "brevwin");
  server->user = Setting("DATABASE", "PgUser", "brevwin");
  const std::string password_file = Setting("DATABASE", "PgPasswordFile", "");
  if (!password_file.empty() && !ReadPasswordFile(MapPath(password_file), &server->password))
    *status = IO_UNREACHABLE;
  return true;
}

std::unique_ptr<Store> OpenPgStore(const PgServer& server, int* status) {
  const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", "application_name",
                        "connect_timeout", nullptr};
  // The session names its process, so that an administrator sees who holds it.
  const std::string application = "brevwin-records-" + std::to_string(getpid());
  const char* values[] = {server.host.c_str(), server.port.c_str(), server.database.c_str(), server.user.c_str(),
                          server.password.c_str(), "WIN1252", application.c_str(), "10", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    PQfinish(conn);
    *status = IO_UNREACHABLE;
    return nullptr;
  }
  *status = IO_OK;
  return std::make_unique<PgStore>(std::make_unique<Server>(conn));
}

}  // namespace brev::recordio
