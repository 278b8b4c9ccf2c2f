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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library.h"
#include "pg_client.h"
#include "paths/paths.h"
#include "pgsession/password_file.h"
#include "pgsession/record_server.h"
#include "pgsession/server_session.h"
#include "pgsession/session_options.h"
#include "record_codec.h"
#include "recordio/recordio.h"
#include "rows_ahead.h"
#include "sql_table.h"
#include "trace.h"

namespace brev::recordio {
namespace {

using layouts::FieldType;
using layouts::FileLayout;
using pg::Bytes;
using pg::Int;
using pg::Param;
using pg::Result;
using pg::Server;
using pg::Text;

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
Value PgColumnValue(const Result& result, int row, int column, FieldType type) {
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

// Texts compare as the typed column can hold them.
bool SameColumnValue(const Value& stored, const Value& derived) {
  Value expected = derived;
  if (auto* s = std::get_if<std::string>(&expected)) *s = PgText(*s);
  return SameValue(stored, expected);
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

// A scan that goes on past the rows its positioning fetched reads 4 rows
// ahead, doubling with each fetch up to 1,024: each fetch is a round trip to
// the server, yet most scans past their positioning read a few rows only (a
// one-row move, a short list, a match tested record by record), and the
// server sends and the client copies every row fetched.
constexpr int kRowBatch = 4;
constexpr int kMaxRowBatch = 1024;

// A key scan reads 64 keys a round trip, doubling up to 16,384: a scan its
// visitor ends early reads little, a long one takes few round trips, and the
// keys held at once stay bounded.
constexpr int kKeyBatch = 64;
constexpr int kMaxKeyBatch = 16384;

// The read groups of a store: how deep they are nested now, and which group
// is (or was last) open, for the rows fetched ahead inside one.
struct ReadGroups {
  int depth = 0;
  uint64_t number = 0;
};

// A bytea[] parameter in text form: each key as a quoted hex literal.
std::string ByteaArray(const std::vector<std::string>& keys) {
  static const char digits[] = "0123456789abcdef";
  std::string text = "{";
  for (const std::string& key : keys) {
    text += text.size() > 1 ? ",\"\\\\x" : "\"\\\\x";
    for (unsigned char c : key) {
      text += digits[c >> 4];
      text += digits[c & 15];
    }
    text += '"';
  }
  return text + "}";
}

class PgTable final : public Table {
 public:
  PgTable(Server* server, std::string name, const FileLayout* layout, uint64_t* generation, const ReadGroups* groups,
          int id)
      : server_(server),
        name_(std::move(name)),
        layout_(layout),
        generation_(generation),
        groups_(groups),
        id_(id),
        columns_(TypedColumns(layout)) {
    NewStatementNames();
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
    // Room on each page for a rewritten row's new version beside the old.
    sql += ") WITH (fillfactor = 60)";
    if (int status = server_->Exec(sql).Status()) return status;
    return CreateIndexesAndTrigger();
  }

  int Upgrade() {
    // The catalogue itself: the information schema's view of it takes tens
    // of milliseconds, once for every table a new session opens.
    if (int status = PrepareOne("cols", "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(quote_ident($1))"
                                        " AND attnum > 0 AND NOT attisdropped"))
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
                // The flag is set, not flipped: a column of a partial index's
                // condition that changes keeps the server from updating the row
                // in place, and every write would then add an entry to each
                // index, which sessions writing at once queue for. The
                // trigger tells this write from an outside one by the record
                // bytes; a write of unchanged bytes is marked stale and found
                // in step by the next check.
                sets = "record = $1, stale = 0";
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
    // keyed start makes (Reconcile) costs no round trip of its own. The check
    // asks for the highest stale bookmark, which only the partial stale index
    // answers at once: an EXISTS test is planned as a scan of the whole table
    // until the server has gathered statistics on it, and that scan on every
    // read made sessions queue for the server's processors.
    auto checked = [&](const std::string& inner, const std::string& order) {
      return "SELECT s.any_stale, r.* FROM (SELECT (SELECT max(bookmark) FROM " + t +
             " WHERE stale > 0) IS NOT NULL AS any_stale) s LEFT JOIN LATERAL (" + inner + ") r ON true ORDER BY " +
             order;
    };
    for (size_t k = 0; k < KeyCount() && !status; ++k) {
      const std::string key = KeyColumn(k), i = std::to_string(k);
      const std::string columns = "SELECT bookmark, record, stale, " + key;
      const std::string select = columns + " FROM " + t;
      const std::string bounds = " AND " + key + " >= $3 AND " + key + " < $4";
      const std::string after =
          " WHERE (" + key + ", bookmark) > ($1, $2)" + bounds + " ORDER BY " + key + ", bookmark LIMIT $5";
      const std::string before = " WHERE (" + key + ", bookmark) < ($1, $2)" + bounds + " ORDER BY " + key +
                                 " DESC, bookmark DESC LIMIT $5";
      // A positioning also tells whether a row lies on its other side (one
      // probe of the key's index, in the same round trip): column 5.
      auto other_side = [&](const char* compare) {
        return columns + ", EXISTS (SELECT 1 FROM " + t + " WHERE (" + key + ", bookmark) " + compare + " ($1, $2)" +
               bounds + ") FROM " + t;
      };
      status = PrepareOne("find" + i, checked(select + " WHERE " + key + " = $1 ORDER BY bookmark LIMIT 1", "2"));
      if (!status)
        status = PrepareOne("findmany" + i, "SELECT s.any_stale, r.* FROM (SELECT (SELECT max(bookmark) FROM " + t +
                                                " WHERE stale > 0) IS NOT NULL AS any_stale) s LEFT JOIN LATERAL (" +
                                                select + " WHERE " + key + " = ANY ($1::bytea[])) r ON true");
      // The key's index holds the bookmark: a key scan reads no record.
      if (!status)
        status = PrepareOne("keys" + i, "SELECT " + key + ", bookmark FROM " + t + " WHERE (" + key +
                                            ", bookmark) > ($1, $2) ORDER BY " + key + ", bookmark LIMIT $3");
      if (!status) status = PrepareOne("next" + i, checked(select + after, "5, 2"));
      if (!status) status = PrepareOne("prev" + i, checked(select + before, "5 DESC, 2 DESC"));
      if (!status) status = PrepareOne("nextlook" + i, checked(other_side("<=") + after, "5, 2"));
      if (!status) status = PrepareOne("prevlook" + i, checked(other_side(">=") + before, "5 DESC, 2 DESC"));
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
    if (int status; groups_->depth > 0 && rows_ahead_.Take(Stamp(), key_index, key, row, &status)) return status;
    Result result;
    if (int status = RunKeyed(tag_ + "find" + std::to_string(key_index), {Bytes(key)}, &result)) return status;
    return Fetch(result, 1, true, row);
  }

  // One round trip for all the keys. The server holds no snapshot for the
  // group: the rows are answered as they were when the group fetched them,
  // which the group allows.
  int FindKeysAhead(int key_index, const KeySource& next_key) override {
    if (groups_->depth == 0) return IO_OK;
    std::vector<std::string> keys;
    for (std::string key; next_key(&key);) keys.push_back(std::move(key));
    if (keys.empty()) return IO_OK;
    Result result;
    if (int status = RunKeyed(tag_ + "findmany" + std::to_string(key_index), {Text(ByteaArray(keys))}, &result))
      return status;
    // A key's answer is its row of the lowest bookmark. The rows come in no
    // order: ordering them on the server makes its plan walk the key's whole
    // index. A stale answer is left for its own read, which brings it in step.
    std::unordered_map<std::string, int> first;  // key -> result row
    for (int r = 0; r < result.Rows(); ++r) {
      if (result.Null(r, 1)) continue;  // the one row of an empty answer
      auto [at, added] = first.try_emplace(result.Value(r, 4), r);
      if (!added && result.Int64(r, 1) < result.Int64(at->second, 1)) at->second = r;
    }
    rows_ahead_.Start(Stamp(), key_index);
    for (const auto& [key, r] : first)
      if (result.Int32(r, 3) <= 0) rows_ahead_.KeepRow(key, RowOf(result, r, 1, true));
    for (const std::string& key : keys)
      if (!first.count(key)) rows_ahead_.KeepMissing(key);
    return IO_OK;
  }

  // Scans read ahead as the SQLite back end does: a seek that continues where
  // the last row of the same scan ended is served from rows fetched less than
  // kReadAheadAge ago, as long as this connection wrote nothing since.
  int Seek(const SeekSpec& spec, SeekUse use, Row* row) override {
    return ahead_.Seek(
        spec, use, *generation_,
        [this](ReadAhead& entry, int limit, bool other_side) { return Fill(entry, limit, other_side); }, row);
  }

  int ScanKeys(int key_index, const KeyVisitor& each) override {
    if (check_stale_) {
      check_stale_ = false;
      if (int status = ReconcileAll()) return status;
    }
    const std::string name = tag_ + "keys" + std::to_string(key_index);
    std::string key;  // each batch goes on after the last key and bookmark handed on
    int64_t bookmark = std::numeric_limits<int64_t>::min();
    for (int batch = kKeyBatch;; batch = std::min(batch * 2, kMaxKeyBatch)) {
      Result result = server_->Run(name, {Bytes(key), Int(bookmark), Int(batch)});
      if (!result.Ok()) return result.Status();
      for (int r = 0; r < result.Rows(); ++r) {
        key = result.Value(r, 0);
        bookmark = result.Int64(r, 1);
        if (const int stop = each(key, bookmark)) return stop;
      }
      if (result.Rows() < batch) return IO_OK;
    }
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
      Value stored = PgColumnValue(result, 0, index, c.layout->type);
      if (!SameColumnValue(stored, DeriveValue(before.data(), *c.layout, c.element)))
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

  int Fill(ReadAhead& entry, int limit, bool other_side) {
    const std::string name =
        tag_ + (entry.forward ? "next" : "prev") + (other_side ? "look" : "") + std::to_string(entry.key_index);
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
      if (other_side && count == 0)
        entry.behind_first = result.Value(r, 5) == std::string(1, '\1') ? RowBeyond::Some : RowBeyond::None;
      entry.rows.push_back(RowOf(result, r, 1, true));
      stale = result.Int32(r, 3) > 0;  // reconciled below; the rows after it are read again
      ++count;
    }
    entry.exhausted = !stale && count < limit;
    if (stale) return ReconcileRow(entry.rows.back().bookmark, &entry.rows.back().record);
    return IO_OK;
  }

  AheadStamp Stamp() const { return {*generation_, groups_->number}; }

  Server* server_;
  std::string name_;
  const FileLayout* layout_;
  uint64_t* generation_;
  const ReadGroups* groups_;
  int id_;
  int rounds_ = 0;
  std::string tag_;  // prefix of this table's prepared statement names
  std::vector<Column> columns_;
  int last_value_index_ = 1;
  ReadAheadCache ahead_{kRowBatch, kMaxRowBatch};
  RowsAhead rows_ahead_;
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
    server_->OnNewSession([this](PGconn* conn) { return TakeLocksAgain(conn); });
  }
  ~PgStore() override { tables_.Clear(); }

  Table* OpenTable(const std::string& name, const FileLayout* layout, bool create, int* status) override {
    if (Table* open = tables_.Find(name, layout)) {
      *status = IO_OK;
      return open;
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
    return tables_.Add(std::make_unique<PgTable>(server_.get(), name, layout, &generation_, &read_groups_, ++table_ids_), present, status);
  }

  int Begin() override { return server_->Exec("BEGIN").Status(); }
  int Commit() override { return server_->EndTransaction(true).Status(); }
  int Rollback() override {
    ++generation_;
    return server_->EndTransaction(false).Status();
  }
  bool InTransaction() const override { return server_->InTransaction(); }
  // A group is bookkeeping only: each read stands alone on the server, and
  // rows fetched ahead serve the group they were fetched in.
  void BeginReadGroup() override {
    if (read_groups_.depth++ == 0) ++read_groups_.number;
  }
  void EndReadGroup() override {
    if (read_groups_.depth > 0 && --read_groups_.depth == 0) ++read_groups_.number;
  }
  const std::string& LockFilePath() const override { return no_lock_file_; }

  int LockRecord(const std::string& table, int64_t bookmark) override {
    return Lock({table, bookmark}, LockKey(table, bookmark));
  }
  int TestRecord(const std::string& table, int64_t bookmark) override { return Test(LockKey(table, bookmark)); }
  bool HoldsRecord(const std::string& table, int64_t bookmark) override {
    return held_.count(LockKey(table, bookmark)) != 0;
  }
  void UnlockRecord(const std::string& table, int64_t bookmark) override {
    if (!HeldForTransaction(table, bookmark)) Unlock(LockKey(table, bookmark));
  }
  void UnlockTable(const std::string& table) override {
    UnlockWhere([&](const Holder& holder) { return holder.first == table; });
  }
  // The store serves every database on its server: only those of the prefix's
  // tables, and the names made from them ("signon:<table>").
  void UnlockDatabase(const std::string& prefix) override {
    UnlockWhere([&](const Holder& holder) {
      std::string_view locked = holder.first;
      if (locked.starts_with(kNamePrefix)) {
        locked.remove_prefix(kNamePrefix.size());
        if (const size_t tag = locked.find(':'); tag != std::string_view::npos) locked.remove_prefix(tag + 1);
      }
      return locked.starts_with(prefix + "_");
    });
  }
  int LockName(const std::string& name) override { return Lock(NameHolder(name), LockKey(NameHolder(name).first, 0)); }
  int TestName(const std::string& name) override { return Test(LockKey(NameHolder(name).first, 0)); }
  void UnlockName(const std::string& name) override { Unlock(LockKey(NameHolder(name).first, 0)); }
  int KeepLocks(std::vector<std::string>* lost_names) override {
    const int status = server_->KeepAlive();
    *lost_names = std::exchange(lost_names_, {});
    return status;
  }

 private:
  // What a lock key stands for: (table, record number), or ("name:" + the
  // name, 0) for a name, which no table is called.
  using Holder = std::pair<std::string, int64_t>;
  static constexpr std::string_view kNamePrefix = "name:";
  static Holder NameHolder(const std::string& name) { return {std::string(kNamePrefix) + name, 0}; }

  // Within this process a held lock is held: taking it again succeeds.
  int Lock(const Holder& holder, int64_t key) {
    if (held_.count(key)) return IO_OK;
    Result result = server_->Run("lock", {Int(key)}, true);
    if (!result.Ok()) return result.Status();
    if (result.Value(0, 0) != "t") return IO_LOCKED;
    held_[key] = holder;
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
  // On a new session after the server went away: rows fetched before are
  // not served again, and the record and sign-on locks this process held
  // are taken again. One that another session took while the server was
  // away is this process's no longer; a name's is kept for KeepLocks, so
  // that whose rule it was hears of it.
  bool TakeLocksAgain(PGconn* conn) {
    ++generation_;
    for (auto it = held_.begin(); it != held_.end();) {
      const std::string key = std::to_string(it->first);
      const char* values[] = {key.c_str()};
      Result taken(
          PQexecParams(conn, "SELECT pg_try_advisory_lock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0));
      if (!taken.Ok()) return false;
      if (taken.Value(0, 0) == "t") {
        ++it;
        continue;
      }
      TRACE_Printf(2, "record library: the lock of %s %lld was taken by another session while the server was away",
                   it->second.first.c_str(), static_cast<long long>(it->second.second));
      if (it->second.first.starts_with(kNamePrefix)) lost_names_.push_back(it->second.first.substr(kNamePrefix.size()));
      it = held_.erase(it);
    }
    return true;
  }

  // Releases the record locks `which` names, but those held for the transaction.
  template <typename Which>
  void UnlockWhere(Which which) {
    for (auto it = held_.begin(); it != held_.end();) {
      auto next = std::next(it);
      if (which(it->second) && !HeldForTransaction(it->second.first, it->second.second)) Unlock(it->first);
      it = next;
    }
  }

  std::unique_ptr<Server> server_;
  OpenTables<PgTable> tables_;
  std::map<int64_t, Holder> held_;  // lock key -> what it locks
  std::vector<std::string> lost_names_;  // names whose locks another session took, not yet handed over
  uint64_t generation_ = 0;
  ReadGroups read_groups_;
  int table_ids_ = 0;
  std::string no_lock_file_;
};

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
  std::string reason;
  if (!password_file.empty() && !pgsession::ReadPasswordFile(paths::ToPosix(password_file), &server->password, &reason)) {
    NoteOpenFailure(reason);
    *status = IO_UNREACHABLE;
  }
  server->role = Setting("DATABASE", "PgRole", "");
  server->ssl_mode = Setting("DATABASE", "PgSslMode", "");
  server->ssl_root_cert = Setting("DATABASE", "PgSslRootCert", "");
  if (!server->ssl_root_cert.empty()) server->ssl_root_cert = paths::ToPosix(server->ssl_root_cert);
  return true;
}

namespace {
// How messages name the server of the record stores.
std::string ServerName(const PgServer& server) {
  return "the records server " + server.host + ":" + server.port + " database " + server.database;
}
}  // namespace

std::unique_ptr<Store> OpenPgStore(const PgServer& server, int* status) {
  const char* keys[] = {"host",    "port",           "dbname",          "user",   "password", "client_encoding",
                        "options", "application_name", "connect_timeout", "sslmode", "sslrootcert", nullptr};
  // The session names its process, so that an administrator sees who holds it.
  const std::string application = "brevwin-records-" + std::to_string(getpid());
  // Every statement of the store is a keyed read or write that the generic
  // plan of its prepared form answers through the key's index; left to
  // choose, the server plans the scans' statements afresh on every execution,
  // which costs several times running them. A setting of the connection, so
  // that a session made again after the server went away has it too.
  std::string options =
      pgsession::RecordStoreSessionOptions(LockWaitMs()) + " -c plan_cache_mode=force_generic_plan";
  if (!pgsession::AddSessionRole(server.role, &options)) {
    NoteOpenFailure("the records server's role " + server.role + " (BREVWIN.INI PgRole) is not a plain role name");
    *status = IO_UNREACHABLE;
    return nullptr;
  }
  const char* values[] = {server.host.c_str(), server.port.c_str(), server.database.c_str(), server.user.c_str(),
                          server.password.c_str(), pgsession::kClientEncoding, options.c_str(),
                          application.c_str(), "10", server.ssl_mode.c_str(), server.ssl_root_cert.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // The server's own words name its address and what it refused; libpq
    // never puts the password in them.
    NoteOpenFailure(ServerName(server) + " cannot be reached: " + pgsession::ServerWords(conn));
    PQfinish(conn);
    *status = IO_UNREACHABLE;
    return nullptr;
  }
  // Tables laid out by another version of the programs are not read.
  std::string error;
  const auto version = pgsession::LayoutVersionOf(conn, &error);
  if (version != pgsession::kTableLayoutVersion) {
    if (version) error = pgsession::OtherLayoutMessage(server.database, *version);
    NoteOpenFailure(ServerName(server) + ": " + error);
    PQfinish(conn);
    *status = version ? IO_DAMAGED : IO_BACKEND_ERROR;
    return nullptr;
  }
  *status = IO_OK;
  return std::make_unique<PgStore>(std::make_unique<Server>(conn, ServerName(server)));
}

}  // namespace brev::recordio
