// The engine against Xapian and SQLite FTS5 on the same files, in one run:
// the text files of this machine's /usr/share/doc and 100,000 generated
// documents (seeded Zipf vocabulary of 50,000 words, 50 to 2,000 words in
// paragraphs).
//
// Indexing: after one untimed read of the corpus each indexes the files,
// timed from its first file read to its index closed: the engine's UPDATE
// (after CREATE NOUPDATE, under a TARQ.CFG that takes every file as ASCII) in
// a child process whose peak resident size is reported, Xapian's indexing and
// commit (with a bulk load's flush threshold), FTS5's inserts and COMMIT in
// one transaction; throughput in MB of text per second.
// Then 1% of the files are touched and each brings its index up to date.
//
// Finds on those indexes: queries of letter-only words, at least four of each
// kind (one term, AND, OR, phrase, prefix) from frequency bands (phrases
// without the engine's query words); each query's
// time is the median of 21 runs after a warm-up. Prints per query the three
// document counts (a difference above 1% flagged) and times, and per kind the
// mean of engine time / faster peer time beside the goal of 1.0. The ranked
// first page of each query (the engine's find, sort by relevance and first
// 50 records; Xapian's get_mset(0, 50) with each document's data; FTS5's
// MATCH ... ORDER BY rank LIMIT 50) is compared the same way.
//
// Floors of the same run: on the generated corpus the first 50 records of a
// result of about every document against those of about 1,000 (at most 2x),
// and Sort_Documents by keys 4, 7 and 8 against the same records read and
// sorted by std::sort (at most 2x); on /usr/share/doc the largest text opened
// by Open_Document against its reader and tokens alone (at most 2x), then
// its lines in order, 1,000 random lines (each, as its best of five passes,
// at most 20x an in-order line;
// the same lines also right after the open, cold)
// and every hit line both ways.
//
//   engine_bench [work folder]   (ENGINE_BENCH_DOCS: generated documents;
//   ENGINE_BENCH_GENERATED_ONLY: the generated corpus alone;
//   ENGINE_BENCH_UPDATE_ONLY: indexing and update figures alone)
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xapian.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <numeric>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "doc_corpus.h"
#include "engine_run.h"
#include "engine/api/browse_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/errors.h"
#include "engine/frame/ombrel.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/maintenance/index_commands.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/token_reader.h"
#include "paths/paths.h"

namespace fs = std::filesystem;
using brev::engine::QRB_Record;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 21;
constexpr int kVocabulary = 50000;
constexpr int kQueriesPerKind = 4;

using bench::Copy_Doc_Files;
using bench::Letter_Words;
using bench::Read_File;
using bench::Set_Drive_Map;

std::string Word_For(int rank) {
  static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo",
                                    "be", "da", "fu", "go", "hi", "pe", "zu", "qua"};
  std::string w;
  for (int n = rank + 16; n > 0; n /= 16) w += syllables[n % 16];
  return w;
}

// Generated documents as files: Zipf word ranks, paragraphs of 20-150 words.
std::vector<fs::path> Generate_Files(const fs::path& target, int documents) {
  fs::create_directories(target);
  std::mt19937 random(20260);
  std::vector<double> weights(kVocabulary);
  for (int r = 0; r < kVocabulary; ++r) weights[static_cast<std::size_t>(r)] = 1.0 / (r + 1);
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  std::uniform_int_distribution<int> length(50, 2000), paragraph(20, 150);
  std::vector<std::string> words(kVocabulary);
  for (int r = 0; r < kVocabulary; ++r) words[static_cast<std::size_t>(r)] = Word_For(r);
  std::vector<fs::path> files;
  for (int d = 1; d <= documents; ++d) {
    std::string text;
    int left_in_paragraph = paragraph(random);
    for (int w = length(random); w > 0; --w) {
      text += words[static_cast<std::size_t>(zipf(random))];
      if (--left_in_paragraph == 0) {
        text += ".\n\n";
        left_in_paragraph = paragraph(random);
      } else {
        text += ' ';
      }
    }
    const fs::path file = target / (std::to_string(d) + ".TXT");
    std::ofstream(file, std::ios::binary) << text;
    files.push_back(file);
  }
  return files;
}

struct Query {
  std::string kind;
  std::vector<std::string> words;  // the prefix for a prefix query
};

// The first place from `at` on (wrapping) where `length` words of the sample
// hold none of the engine's query words (AND, TO, IN...): a phrase holding one
// would be another query to the engine than to the peers.
std::size_t Phrase_Start(const std::vector<std::string>& sample, std::size_t at, std::size_t length) {
  static const std::set<std::string> kQueryWords = {"and", "or", "not", "xor", "except", "in", "to", "label"};
  const std::size_t places = sample.size() - length + 1;
  for (std::size_t tried = 0; tried < places; ++tried, at = (at + 1) % places) {
    std::string lower;
    bool plain = true;
    for (std::size_t w = at; w < at + length && plain; ++w) {
      lower = sample[w];
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      plain = kQueryWords.count(lower) == 0;
    }
    if (plain) return at;
  }
  return at;
}

// Queries from frequency bands: frequent, middle and rare words.
std::vector<Query> Choose_Queries(const std::vector<fs::path>& files) {
  std::map<std::string, int> frequency;
  std::vector<std::vector<std::string>> samples;
  std::mt19937 random(7);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::vector<std::string> words = Letter_Words(Read_File(files[i]));
    std::set<std::string> seen(words.begin(), words.end());
    for (const std::string& w : seen) ++frequency[w];
    if (i % std::max<std::size_t>(1, files.size() / 64) == 0 && words.size() > 3) samples.push_back(words);
  }
  std::vector<std::pair<int, std::string>> ranked;
  for (const auto& [word, count] : frequency)
    if (word.size() >= 4 && count >= 2) ranked.emplace_back(count, word);
  std::sort(ranked.rbegin(), ranked.rend());
  if (ranked.size() < 40 || samples.empty()) return {};
  auto band = [&](int b, int k) {  // b 0 frequent, 1 middle, 2 rare
    const std::size_t from = b == 0 ? 0 : (b == 1 ? ranked.size() / 20 : ranked.size() / 4);
    const std::size_t span = std::max<std::size_t>(1, (b == 0 ? ranked.size() / 100 : ranked.size() / 10));
    return ranked[std::min(ranked.size() - 1, from + static_cast<std::size_t>(k * 7919) % span)].second;
  };
  std::vector<Query> queries;
  for (int k = 0; k < kQueriesPerKind; ++k) {
    const int b = k % 3;
    queries.push_back({"one-term", {band(b, k)}});
    queries.push_back({"AND", {band(b, k + 1), band((b + 1) % 3, k + 2)}});
    queries.push_back({"OR", {band(b, k + 3), band((b + 2) % 3, k + 4)}});
    const std::vector<std::string>& sample = samples[static_cast<std::size_t>(k) % samples.size()];
    const std::size_t length = 2 + static_cast<std::size_t>(k % 2);
    const std::size_t at = Phrase_Start(sample, random() % (sample.size() - 3), length);
    queries.push_back({"phrase", {sample.begin() + static_cast<std::ptrdiff_t>(at),
                                  sample.begin() + static_cast<std::ptrdiff_t>(at + length)}});
    const std::string stem = band(b, k + 5);
    queries.push_back({"prefix", {stem.substr(0, 3 + k % 2)}});
  }
  return queries;
}

std::string Join(const std::vector<std::string>& words, const char* separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
  return out;
}

double Seconds_Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One peer's index: times of the first indexing and of the update after 1% of
// the files were touched, and its find answering with a document count, as
// its users count (unranked).
struct Peer {
  std::string name;
  double index_seconds = 0;
  double update_seconds = 0;
  std::function<std::size_t(const Query&)> count;
  // The ranked first page: the 50 best documents with their data.
  std::function<std::size_t(const Query&)> first_page;
  // Closes the index and opens it again, nothing of it kept in the process
  // (the operating system's file cache stays warm): the next find is a first run.
  std::function<void()> reopen;
};

struct Engine_Run {
  double seconds = 0;
  long peak_kib = 0;
};

// This process's peak resident size since its program started (VmHWM; the
// rusage of a child would count the parent it was spawned from).
long Peak_Resident_KiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The child's side of Engine_Update: CREATE NOUPDATE (the first time), then
// a timed UPDATE; its time goes to the pipe.
int Run_Engine_Update(const char* index, bool create, int pipe_fd) {
  fs::current_path(index);
  brev::engine::Begin_Export_Call();
  if (create) brev::engine::Run_Index_Command_Line("CREATE NOUPDATE");
  brev::engine::Begin_Export_Call();
  const auto start = Clock::now();
  brev::engine::Run_Index_Command_Line("UPDATE");
  const Engine_Run run{Seconds_Since(start), Peak_Resident_KiB()};
  [[maybe_unused]] const ssize_t written = ::write(pipe_fd, &run, sizeof run);
  const std::string message = brev::engine::Message_Area_Text();
  if (!message.empty()) std::fprintf(stderr, "engine UPDATE: %s\n", message.c_str());
  return message.empty() ? 0 : 1;
}

// UPDATE in a fresh process of this program (so that its peak resident size
// is the engine's alone): its time and peak resident size.
Engine_Run Engine_Update(const fs::path& index, bool create) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  std::fflush(stdout);
  std::string fd = std::to_string(pipe_fds[1]), index_text = index.string(), mode = create ? "create" : "update";
  std::string program = "engine_bench", option = "--engine-update";
  char* arguments[] = {program.data(), option.data(), index_text.data(), mode.data(), fd.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return {};
  }
  Engine_Run run;
  if (::read(pipe_fds[0], &run, sizeof run) != sizeof run) run = {};
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return run;
}

// The engine's index of a corpus folder under drive D: (the work folder).
struct Engine_Index {
  fs::path folder;
  std::string database;  // its name on drive D:
};

Engine_Index Create_Engine_Index(const fs::path& work, const std::string& corpus_folder, const std::string& name) {
  Engine_Index index{work / (name + "-ENGINE"), "D:\\" + name + "-ENGINE"};
  fs::remove_all(index.folder);
  fs::create_directories(index.folder);
  std::ofstream(index.folder / "TARQ.CFG", std::ios::binary)
      << "VERSION 6\r\nUNDER D:\\\r\nASCII " << corpus_folder << "\\*.TXT\r\n";
  std::ofstream(index.folder / "TARQ.CWD", std::ios::binary) << "\r\n";  // no common words, as the peers
  return index;
}

std::string Engine_Query_Text(const Query& q) {
  if (q.kind == "one-term" || q.kind == "phrase") return Join(q.words, " ");
  if (q.kind == "AND") return Join(q.words, " AND ");
  if (q.kind == "OR") return Join(q.words, " OR ");
  return q.words[0] + "*";
}

char engine_buffer[240];

// The engine's ranked first page: find, sort by relevance, the first 50 records.
std::size_t Engine_First_Page(const std::string& query) {
  QRB_Record summary{};
  ::Perform_Find(query.c_str(), 0, 0, &summary, engine_buffer);
  ::Sort_Documents(8, engine_buffer);
  const std::int32_t page = std::min<std::int32_t>(50, summary.documents);
  brev::engine::THostDocumentRecord record{};
  for (std::int32_t n = 1; n <= page; ++n) ::Get_Document_Record(n, &record, engine_buffer);
  return static_cast<std::size_t>(page);
}

Peer Engine_Peer(const Engine_Index& index, const Engine_Run& first, const Engine_Run& again) {
  TInstanceInfo info{};
  std::int16_t instance = 0;
  ::Init_Instance(0, (index.folder.string() + "/").c_str(), &info, &instance, engine_buffer);
  ::Open_Database(index.database.c_str(), 0, engine_buffer);
  if (engine_buffer[0] != '\0') std::cerr << "engine: " << engine_buffer << "\n";
  return {"engine", first.seconds, again.seconds,
          [](const Query& q) {
            QRB_Record summary{};
            ::Perform_Find(Engine_Query_Text(q).c_str(), 0, 0, &summary, engine_buffer);
            return static_cast<std::size_t>(summary.documents);
          },
          [](const Query& q) { return Engine_First_Page(Engine_Query_Text(q)); },
          [database = index.database] {
            ::Close_Database(engine_buffer);
            const std::size_t limit = brev::engine::Posting_Chains().Limit();
            brev::engine::Posting_Chains().Set_Limit(0);  // empties the decoded chains
            brev::engine::Posting_Chains().Set_Limit(limit);
            ::Open_Database(database.c_str(), 0, engine_buffer);
          }};
}

// A digest of the engine's answer to a query: its summary and every
// reference of the result (the same before and after a change of the engine,
// with the posting cache on and off).
std::uint64_t Engine_Find_Digest(const Query& q) {
  QRB_Record summary{};
  ::Perform_Find(Engine_Query_Text(q).c_str(), 0, 0, &summary, engine_buffer);
  std::uint64_t digest = 14695981039346656037u;
  const auto mix = [&digest](const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) digest = (digest ^ static_cast<const std::uint8_t*>(bytes)[i]) * 1099511628211u;
  };
  mix(&summary, sizeof summary);
  const brev::engine::Rlist& result = brev::engine::Find().current_result;
  for (std::int32_t n = 1; n <= result.Live_Count(); ++n) mix(&result.At(n), sizeof(brev::engine::Hit_Reference));
  return digest;
}

// Documents are replaced by their file name, so an update replaces them.
// Xapian's bulk load as its users tune it: the documented flush threshold
// (XAPIAN_FLUSH_THRESHOLD, documents held before an automatic commit) set
// for this corpus unless the environment sets one. Here fewer documents
// per flush index faster than its default of 10,000: the generated corpus
// at 20,000 documents took 84 / 75 / 93 / 124 / 179 s with 1,000 / 2,000 /
// 5,000 / 10,000 / 50,000 per flush, at 100,000 documents 497 / 521 s with
// 2,000 / 5,000.
const char* Xapian_Flush_Threshold() {
  ::setenv("XAPIAN_FLUSH_THRESHOLD", "2000", 0);
  return std::getenv("XAPIAN_FLUSH_THRESHOLD");
}

double Xapian_Index(const fs::path& folder, const std::vector<fs::path>& files, bool create) {
  Xapian_Flush_Threshold();
  const auto start = Clock::now();
  Xapian::WritableDatabase db(folder.string(), create ? Xapian::DB_CREATE_OR_OVERWRITE : Xapian::DB_OPEN);
  Xapian::TermGenerator generator;
  for (const fs::path& file : files) {
    Xapian::Document document;
    generator.set_document(document);
    generator.index_text(Read_File(file));
    const std::string id = "Q" + file.filename().string();
    document.add_boolean_term(id);
    document.set_data(file.filename().string());
    db.replace_document(id, document);
  }
  db.commit();
  return Seconds_Since(start);
}

Xapian::Query Xapian_Query(const Query& q) {
  if (q.kind == "one-term") return Xapian::Query(q.words[0]);
  if (q.kind == "prefix") return Xapian::Query(Xapian::Query::OP_WILDCARD, q.words[0]);
  const auto op = q.kind == "AND" ? Xapian::Query::OP_AND
                                  : (q.kind == "OR" ? Xapian::Query::OP_OR : Xapian::Query::OP_PHRASE);
  return Xapian::Query(op, q.words.begin(), q.words.end());
}

// Counted as its users count: unranked (BoolWeight), every match checked so
// that the count is exact; ranked (BM25) for the first page.
Peer Xapian_Peer(const fs::path& folder) {
  auto db = std::make_shared<std::unique_ptr<Xapian::Database>>(std::make_unique<Xapian::Database>(folder.string()));
  return {"xapian", 0, 0,
          [db](const Query& q) {
            Xapian::Enquire enquire(**db);
            enquire.set_query(Xapian_Query(q));
            enquire.set_weighting_scheme(Xapian::BoolWeight());
            const Xapian::MSet all = enquire.get_mset(0, 0, (*db)->get_doccount());
            return static_cast<std::size_t>(all.get_matches_estimated());
          },
          [db](const Query& q) {
            Xapian::Enquire enquire(**db);
            enquire.set_query(Xapian_Query(q));
            const Xapian::MSet page = enquire.get_mset(0, 50);
            std::size_t documents = 0;
            for (auto it = page.begin(); it != page.end(); ++it)
              if (!it.get_document().get_data().empty()) ++documents;
            return documents;
          },
          [db, folder] {
            db->reset();
            *db = std::make_unique<Xapian::Database>(folder.string());
          }};
}

// Row n is file n (from 1); an update deletes the row and inserts it again.
double Fts5_Index(sqlite3* db, const std::vector<fs::path>& files, const std::vector<std::size_t>& which) {
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM docs WHERE rowid = ?", -1, &remove, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO docs(rowid, body) VALUES(?, ?)", -1, &insert, nullptr);
  for (std::size_t i : which) {
    const std::string text = Read_File(files[i]);
    const auto row = static_cast<sqlite3_int64>(i + 1);
    sqlite3_bind_int64(remove, 1, row);
    sqlite3_step(remove);
    sqlite3_reset(remove);
    sqlite3_bind_int64(insert, 1, row);
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(remove);
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  return Seconds_Since(start);
}

// With the prefix index an FTS5 user makes for prefix queries of 3 and 4 letters.
sqlite3* Create_Fts5(const fs::path& file) {
  sqlite3* db = nullptr;
  fs::remove(file);
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE docs USING fts5(body, prefix='3 4');", nullptr, nullptr, nullptr);
  return db;
}

std::string Fts5_Match(const Query& q) {
  if (q.kind == "one-term") return q.words[0];
  if (q.kind == "AND") return Join(q.words, " AND ");
  if (q.kind == "OR") return Join(q.words, " OR ");
  if (q.kind == "phrase") return "\"" + Join(q.words, " ") + "\"";
  return q.words[0] + "*";
}

std::size_t Fts5_Rows(sqlite3* db, const char* statement, const std::string& match) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, statement, -1, &select, nullptr);
  sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
  std::size_t rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) ++rows;
  sqlite3_finalize(select);
  return rows;
}

std::size_t Fts5_Count(sqlite3* db, const std::string& match) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM docs WHERE docs MATCH ?", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
  std::size_t rows = 0;
  if (sqlite3_step(select) == SQLITE_ROW) rows = static_cast<std::size_t>(sqlite3_column_int64(select, 0));
  sqlite3_finalize(select);
  return rows;
}

Peer Fts5_Peer(sqlite3* db, const fs::path& file) {
  auto held = std::make_shared<sqlite3*>(db);
  return {"fts5", 0, 0, [held](const Query& q) { return Fts5_Count(*held, Fts5_Match(q)); },
          [held](const Query& q) {
            return Fts5_Rows(*held, "SELECT rowid FROM docs WHERE docs MATCH ? ORDER BY rank LIMIT 50", Fts5_Match(q));
          },
          [held, file] {
            sqlite3_close(*held);
            sqlite3_open(file.string().c_str(), held.get());
          }};
}

const char* Goal(bool met) { return met ? "" : "  MISSED"; }

// Appends to the files named by `which` and dates them `minutes_ago` (each
// touch with a later date than the touch before).
std::vector<fs::path> Touch_Files(const std::vector<fs::path>& files, const std::vector<std::size_t>& which, int minutes_ago) {
  std::vector<fs::path> touched;
  for (std::size_t i : which) {
    std::ofstream(files[i], std::ios::binary | std::ios::app) << "\ntouched words\n";
    fs::last_write_time(files[i], fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
    touched.push_back(files[i]);
  }
  return touched;
}

constexpr std::size_t kSmallIndex = 2000;

// The same touched files (1% of the first 2,000) updated in an index of those
// 2,000 and in the whole corpus's index: an UPDATE costs what changed.
void Same_Touched_Set(const fs::path& work, const std::string& corpus_folder, const std::vector<fs::path>& files,
                      const Engine_Index& whole) {
  const std::string small_folder = corpus_folder + "2K";
  fs::remove_all(work / small_folder);
  fs::create_directories(work / small_folder);
  std::vector<fs::path> small_files;
  std::vector<std::size_t> touched;
  for (std::size_t i = 0; i < kSmallIndex; ++i) {
    small_files.push_back(work / small_folder / files[i].filename());
    fs::copy_file(files[i], small_files.back());
    if (i % 100 == 50) touched.push_back(i);  // none touched before
  }
  const Engine_Index small = Create_Engine_Index(work, small_folder, "GENERATED2K");
  Engine_Update(small.folder, true);
  Touch_Files(small_files, touched, 1);
  Touch_Files(files, touched, 1);
  const Engine_Run at_small = Engine_Update(small.folder, false);
  const Engine_Run at_whole = Engine_Update(whole.folder, false);
  const double ratio = at_small.seconds > 0 ? at_whole.seconds / at_small.seconds : 0;
  std::printf("the same %zu files touched: engine UPDATE at %zu documents %.3f s (peak %ld KiB), at %zu documents "
              "%.3f s (peak %ld KiB); ratio %.2f (goal at most 2.00)%s\n",
              touched.size(), kSmallIndex, at_small.seconds, at_small.peak_kib, files.size(), at_whole.seconds,
              at_whole.peak_kib, ratio, Goal(at_small.seconds > 0 && ratio <= 2.0));
}

// The engine's UPDATE peaks of the corpora run so far.
std::vector<long>& Update_Peaks() {
  static std::vector<long> peaks;
  return peaks;
}

// Indexes the corpus with the three, touches 1% of the files and updates the
// three indexes; prints the times and returns the peers for the finds.
std::vector<Peer> Index_Corpus(const std::string& name, const std::string& corpus_folder,
                               const std::vector<fs::path>& files, const fs::path& work) {
  double megabytes = 0;
  for (const fs::path& file : files) megabytes += static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
  std::vector<std::size_t> all, touched;
  for (std::size_t i = 0; i < files.size(); ++i) all.push_back(i);
  for (std::size_t i = 0; i < files.size(); i += 100) touched.push_back(i);

  const Engine_Index engine = Create_Engine_Index(work, corpus_folder, name);
  const Engine_Run engine_first = Engine_Update(engine.folder, true);
  const fs::path xapian_folder = work / (name + "-xapian");
  const double xapian_first = Xapian_Index(xapian_folder, files, true);
  const fs::path fts5_file = work / (name + "-fts5.db");
  sqlite3* fts5 = Create_Fts5(fts5_file);
  const double fts5_first = Fts5_Index(fts5, files, all);

  const std::vector<fs::path> touched_files = Touch_Files(files, touched, 5);
  const Engine_Run engine_again = Engine_Update(engine.folder, false);
  const double xapian_again = Xapian_Index(xapian_folder, touched_files, false);
  const double fts5_again = Fts5_Index(fts5, files, touched);

  const auto rate = [&](double seconds) { return seconds > 0 ? megabytes / seconds : 0; };
  std::printf("indexing %.1f MB: engine UPDATE %.2f MB/s (%.1f s), xapian %.2f MB/s (%.1f s, flush threshold %s), "
              "fts5 %.2f MB/s (%.1f s, one transaction)\n",
              megabytes, rate(engine_first.seconds), engine_first.seconds, rate(xapian_first), xapian_first,
              Xapian_Flush_Threshold(), rate(fts5_first), fts5_first);
  // Ratios of peer time to engine time: at least 1.00 is the engine as fast.
  const auto peer_to_engine = [](double peer, double engine_seconds) { return engine_seconds > 0 ? peer / engine_seconds : 0; };
  const double to_xapian = peer_to_engine(xapian_first, engine_first.seconds);
  const double to_fts5 = peer_to_engine(fts5_first, engine_first.seconds);
  std::printf("%s indexing xapian/engine time %.2f (goal at least 1.00)%s, fts5/engine time %.2f (goal at least 0.50)%s; "
              "UPDATE peak %ld KiB (goal at most 65536)%s\n",
              name.c_str(), to_xapian, Goal(to_xapian >= 1.0), to_fts5, Goal(to_fts5 >= 0.5), engine_first.peak_kib,
              Goal(engine_first.peak_kib <= 65536));
  Update_Peaks().push_back(engine_first.peak_kib);
  std::printf("1%% touched (%zu files): engine UPDATE %.3f s (peak %ld KiB), xapian %.3f s, fts5 %.3f s\n",
              touched.size(), engine_again.seconds, engine_again.peak_kib, xapian_again, fts5_again);
  const double again_to_xapian = peer_to_engine(xapian_again, engine_again.seconds);
  std::printf("%s 1%% touched UPDATE xapian/engine time %.2f (goal at least 0.50)%s, peak %ld KiB (goal at most 65536)%s\n",
              name.c_str(), again_to_xapian, Goal(again_to_xapian >= 0.5), engine_again.peak_kib,
              Goal(engine_again.peak_kib <= 65536));
  if (name == "GENERATED" && files.size() > kSmallIndex) Same_Touched_Set(work, corpus_folder, files, engine);
  return {Engine_Peer(engine, engine_first, engine_again), Xapian_Peer(xapian_folder), Fts5_Peer(fts5, fts5_file)};
}

// The median of kRuns runs after a warm-up; `first` takes the warm-up's time.
double Median_Ms(const std::function<void()>& run, double* first = nullptr) {
  const auto warm_up = std::chrono::steady_clock::now();
  run();
  if (first) *first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - warm_up).count();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

constexpr int kFirstRunRounds = 5;

// The first run of `run` right after `reopen` (the median of kFirstRunRounds
// opens), in ms.
double First_Run_Ms(const std::function<void()>& reopen, const std::function<void()>& run) {
  std::vector<double> times;
  for (int round = 0; round < kFirstRunRounds; ++round) {
    reopen();
    const auto start = Clock::now();
    run();
    times.push_back(Seconds_Since(start) * 1000);
  }
  std::nth_element(times.begin(), times.begin() + kFirstRunRounds / 2, times.end());
  return times[kFirstRunRounds / 2];
}

// Ratios of engine time to the faster peer's, per query kind.
using Kind_Ratios = std::map<std::string, std::vector<double>>;

double Engine_To_Faster_Peer(const double times[3]) {
  const double faster_peer = std::min(times[1], times[2]);
  return faster_peer > 0 ? times[0] / faster_peer : 0;
}

void Print_Means(const std::string& label, const Kind_Ratios& ratios, double goal) {
  for (const auto& [kind, values] : ratios) {
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    std::printf("%s %-9s mean engine/faster peer %.2f over %zu queries (goal at most %.2f)%s\n", label.c_str(),
                kind.c_str(), mean, values.size(), goal, Goal(mean <= goal));
  }
}

// Each query on the three, counted unranked (`ranked` false) or as the ranked
// first page: the answers' sizes, the first run after an open and the median
// of repeated runs, for the engine also repeated with its posting cache off.
// A query whose sizes differ is reported apart and stays out of the means.
void Run_Finds(const std::string& name, const std::vector<Query>& queries, std::vector<Peer>& peers, bool ranked) {
  const auto work = [&](std::size_t p, const Query& q) { return ranked ? peers[p].first_page(q) : peers[p].count(q); };
  Kind_Ratios first_ratios, repeated_ratios, uncached_ratios;
  std::vector<std::string> apart;
  std::printf("%s\n%-9s %-28s %7s %7s %7s | %-33s | %-33s | engine, no cache\n",
              ranked ? "ranked first page (50 best with their data)" : "unranked count", "kind", "query", "engine",
              "xapian", "fts5", "first run after open, ms", "repeated (median), ms");
  std::printf("%-9s %-28s %23s | %8s %8s %8s %6s | %8s %8s %8s %6s | %8s %6s\n", "", "", "", "engine", "xapian", "fts5",
              "ratio", "engine", "xapian", "fts5", "ratio", "ms", "ratio");
  for (const Query& q : queries) {
    std::size_t sizes[3];
    double first[3], repeated[3];
    for (std::size_t p = 0; p < peers.size(); ++p) sizes[p] = work(p, q);
    for (std::size_t p = 0; p < peers.size(); ++p)
      first[p] = First_Run_Ms(peers[p].reopen, [&] { work(p, q); });
    for (std::size_t p = 0; p < peers.size(); ++p) repeated[p] = Median_Ms([&] { work(p, q); });
    brev::engine::Posting_Chain_Cache& cache = brev::engine::Posting_Chains();
    const std::size_t limit = cache.Limit();
    cache.Set_Limit(0);
    double uncached[3] = {Median_Ms([&] { work(0, q); }), repeated[1], repeated[2]};
    cache.Set_Limit(limit);
    const bool differ = sizes[0] != sizes[1] || sizes[0] != sizes[2];
    const std::string text = Join(q.words, " ").substr(0, 28);
    std::printf("%-9s %-28s %7zu %7zu %7zu | %8.3f %8.3f %8.3f %6.2f | %8.3f %8.3f %8.3f %6.2f | %8.3f %6.2f%s\n",
                q.kind.c_str(), text.c_str(), sizes[0], sizes[1], sizes[2], first[0], first[1], first[2],
                Engine_To_Faster_Peer(first), repeated[0], repeated[1], repeated[2], Engine_To_Faster_Peer(repeated),
                uncached[0], Engine_To_Faster_Peer(uncached), differ ? "  answers differ: not in the means" : "");
    if (differ) {
      apart.push_back(q.kind + " \"" + text + "\"");
      continue;
    }
    first_ratios[q.kind].push_back(Engine_To_Faster_Peer(first));
    repeated_ratios[q.kind].push_back(Engine_To_Faster_Peer(repeated));
    uncached_ratios[q.kind].push_back(Engine_To_Faster_Peer(uncached));
  }
  const std::string label = name + (ranked ? " first page" : " count");
  Print_Means(label + " first run", first_ratios, 2.0);
  Print_Means(label + " repeated", repeated_ratios, 1.0);
  Print_Means(label + " repeated, posting cache off", uncached_ratios, 1.0);
  if (!apart.empty()) {
    std::printf("%s: %zu queries whose answers differ, reported apart:", label.c_str(), apart.size());
    for (const std::string& a : apart) std::printf(" %s", a.c_str());
    std::printf("\n");
  }
}

// One digest of the engine's answers to every query, with the posting cache
// on and off: the two are equal, and equal before and after a change.
void Print_Find_Digests(const std::string& name, const std::vector<Query>& queries) {
  brev::engine::Posting_Chain_Cache& cache = brev::engine::Posting_Chains();
  const std::size_t limit = cache.Limit();
  std::uint64_t digests[2] = {0, 0};
  for (int off = 0; off < 2; ++off) {
    cache.Set_Limit(off ? 0 : limit);
    for (const Query& q : queries) {
      Engine_Find_Digest(q);  // a second find takes the kept chains when the cache is on
      digests[off] = digests[off] * 31 + Engine_Find_Digest(q);
    }
  }
  cache.Set_Limit(limit);
  std::printf("%s engine find digest %016llx with the posting cache on, %016llx off (goal equal)%s\n", name.c_str(),
              static_cast<unsigned long long>(digests[0]), static_cast<unsigned long long>(digests[1]),
              Goal(digests[0] == digests[1]));
}

std::int32_t Engine_Find(const std::string& query) {
  QRB_Record summary{};
  ::Perform_Find(query.c_str(), 0, 0, &summary, engine_buffer);
  return summary.documents;
}

// The median of kRuns runs of `timed`, each after an untimed `setup`, in ms.
double Median_Ms_After(const std::function<void()>& setup, const std::function<void()>& timed) {
  std::vector<double> times;
  for (int i = 0; i <= kRuns; ++i) {  // the first is a warm-up
    setup();
    const auto start = Clock::now();
    timed();
    if (i > 0) times.push_back(Seconds_Since(start) * 1000);
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

// Sort_Documents 8 with its scoring: the find's score pass over every
// reference (scores kept from an earlier find not taken: the posting cache is
// off) and the sort, against the same references scored by the plain rule
// (hit distances, Score_References) and ordered by std::sort.
void Relevance_Sort_Floor(const std::string& word) {
  brev::engine::Posting_Chain_Cache& cache = brev::engine::Posting_Chains();
  const std::size_t limit = cache.Limit();
  cache.Set_Limit(0);
  brev::engine::Rlist& result = brev::engine::Find().current_result;
  const double engine_ms = Median_Ms_After([&] { Engine_Find(word); },
                                           [&] {
                                             brev::engine::Compute_Rlist_Score_Range(result);
                                             ::Sort_Documents(8, engine_buffer);
                                           });
  Engine_Find(word);
  const std::vector<brev::engine::Hit_Reference> references(result.References().begin(), result.References().end());
  cache.Set_Limit(limit);
  struct Scored {
    std::int32_t document;
    std::int64_t basis;
  };
  const double plain_ms = Median_Ms([&] {
    std::vector<Scored> scored;
    for (std::size_t at = 0; at < references.size();) {
      const std::int32_t document = references[at].document;
      int previous_paragraph = 0, previous_word = 0;
      std::int64_t sum = 0, hits = 0;
      for (; at < references.size() && references[at].document == document; ++at, ++hits) {
        const int paragraph = references[at].paragraph, w = references[at].word;
        sum += paragraph == previous_paragraph ? std::min(50, std::abs(w - previous_word))
                                               : 100 * std::abs(paragraph - previous_paragraph);
        previous_paragraph = paragraph;
        previous_word = w;
      }
      scored.push_back({document, sum / hits});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
      return a.basis != b.basis ? a.basis < b.basis : a.document > b.document;
    });
  });
  std::printf("Sort_Documents 8 with its scoring on %zu references %.1f ms, scored and std::sort %.1f ms; ratio %.2f "
              "(goal at most 2.00)%s\n",
              references.size(), engine_ms, plain_ms, plain_ms > 0 ? engine_ms / plain_ms : 0,
              Goal(plain_ms > 0 && engine_ms <= 2 * plain_ms));
}

// Milliseconds of the first 50 records after a fresh find (median of 11).
double First_Records_Ms(const std::string& word) {
  std::vector<double> times;
  for (int run = 0; run < 11; ++run) {
    const std::int32_t documents = Engine_Find(word);
    const auto start = Clock::now();
    brev::engine::THostDocumentRecord record{};
    for (std::int32_t n = 1; n <= std::min<std::int32_t>(50, documents); ++n)
      ::Get_Document_Record(n, &record, engine_buffer);
    times.push_back(Seconds_Since(start) * 1000);
  }
  std::nth_element(times.begin(), times.begin() + 5, times.end());
  return times[5];
}

// On the generated corpus: lazy entries (the first records of a result of
// about every document against those of about 1,000) and the sorts against
// the same records read and sorted by std::sort.
void Result_Floors() {
  const std::string big = Word_For(0);
  std::string small;
  for (int rank = 1000; rank < kVocabulary && small.empty(); rank += rank / 4)
    if (Engine_Find(Word_For(rank)) <= 1000) small = Word_For(rank);
  if (small.empty()) return;
  const std::int32_t big_count = Engine_Find(big), small_count = Engine_Find(small);
  const double big_ms = First_Records_Ms(big), small_ms = First_Records_Ms(small);
  std::printf("first 50 records: %d-document result %.3f ms, %d-document result %.3f ms; ratio %.2f (goal at most "
              "2.00)%s\n",
              big_count, big_ms, small_count, small_ms, small_ms > 0 ? big_ms / small_ms : 0,
              Goal(small_ms > 0 && big_ms <= 2 * small_ms));

  Engine_Find(big);
  std::vector<std::int32_t> documents;
  const brev::engine::Rlist& result = brev::engine::Find().current_result;
  for (std::int32_t n = 1; n <= result.Live_Count(); ++n)
    if (documents.empty() || documents.back() != result.At(n).document) documents.push_back(result.At(n).document);
  for (const int key : {4, 7}) {
    const double engine_ms = Median_Ms([&] {
      Engine_Find(big);
      ::Sort_Documents(key, engine_buffer);
    }) - Median_Ms([&] { Engine_Find(big); });
    const double plain_ms = Median_Ms([&] {
      std::vector<brev::engine::TDocumentRecord> records(documents.size());
      for (std::size_t i = 0; i < documents.size(); ++i) brev::engine::Read_Document_Record(records[i], documents[i]);
      std::sort(records.begin(), records.end(), [key](const auto& a, const auto& b) {
        if (key == 4) return std::memcmp(a.name, b.name, sizeof a.name) < 0;
        return a.file_time > b.file_time;
      });
    });
    std::printf("Sort_Documents %d on %zu documents %.1f ms, records read and std::sort %.1f ms; ratio %.2f (goal at "
                "most 2.00)%s\n",
                key, documents.size(), engine_ms, plain_ms, plain_ms > 0 ? engine_ms / plain_ms : 0,
                Goal(plain_ms > 0 && engine_ms <= 2 * plain_ms));
  }
  Relevance_Sort_Floor(big);
}

// On /usr/share/doc: the largest text opened through Open_Document against
// its reader and tokens alone, then its lines in order, 1,000 random lines
// and every hit line both ways.
void Browse_Floors(const std::string& corpus_folder, const std::vector<fs::path>& files) {
  if (files.empty()) return;
  const fs::path largest = *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) < fs::file_size(b);
  });
  const std::string name = "D:\\" + corpus_folder + "\\" + largest.filename().string();
  std::map<std::string, int> counts;
  for (const std::string& w : Letter_Words(Read_File(largest)))
    if (w.size() >= 6) ++counts[w];
  if (counts.empty()) return;
  const std::string word =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  const std::int32_t documents = Engine_Find(word);
  std::int32_t found = 0;
  brev::engine::THostDocumentRecord record{};
  for (std::int32_t n = 1; n <= documents && found == 0; ++n) {
    ::Get_Document_Record(n, &record, engine_buffer);
    std::string held(record.name, strnlen(record.name, sizeof record.name));
    held.erase(held.find_last_not_of(' ') + 1);  // the host record's text is blank-padded
    if (held == name) found = n;
  }
  if (found == 0) return;
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char opened_name[256] = {};
  char text[256];
  // Opening is timed with reading every line: an open that leaves its work
  // to the lines is not cheaper for the user who reads them.
  const double open_ms = Median_Ms([&] {
    const std::int16_t handle = ::Open_Document(found, 0, &lines, &format, opened_name, engine_buffer);
    for (std::int32_t n = 1; n <= lines; ++n) ::Get_Document_Line(handle, n, text, engine_buffer);
    ::Close_Document(handle, engine_buffer);
  });
  const double reader_ms = Median_Ms([&] {
    brev::engine::ReaderState reader;
    reader.format = 2;
    if (brev::engine::Open_Document_Reader(reader, name) != 0) return;
    std::string token;
    while (brev::engine::Read_Next_Token(reader, token) != brev::engine::token::kEnd) {
    }
    brev::engine::Close_Document_Reader(reader);
  });
  std::printf("largest text %s (%.1f MB, \"%s\"): Open_Document and its %d lines %.1f ms, reader and tokens alone "
              "%.1f ms; ratio %.2f (goal at most 2.00)%s\n",
              largest.filename().c_str(), static_cast<double>(fs::file_size(largest)) / (1024.0 * 1024.0),
              word.c_str(), lines, open_ms, reader_ms, reader_ms > 0 ? open_ms / reader_ms : 0,
              Goal(reader_ms > 0 && open_ms <= 2 * reader_ms));

  // 1,000 random lines, each timed as its best of kRounds passes over the same
  // sequence: a single line takes about a microsecond, and this virtual machine
  // pauses a running thread for tens of microseconds thousands of times a second,
  // so one pass's slowest line measures a pause rather than the line.
  constexpr int kRounds = 5;
  std::vector<double> best(1000, std::numeric_limits<double>::infinity());
  const auto random_lines = [&](std::int16_t on) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> pick(1, std::max(1, lines));
    for (double& line_best : best) {
      const std::int32_t n = pick(random);
      const auto start = Clock::now();
      ::Get_Document_Line(on, n, text, engine_buffer);
      line_best = std::min(line_best, Seconds_Since(start) * 1000);
    }
  };
  // Their total and the slowest, in ms; starts the next measurement afresh.
  const auto take_best = [&] {
    const std::pair result{std::accumulate(best.begin(), best.end(), 0.0), *std::max_element(best.begin(), best.end())};
    std::fill(best.begin(), best.end(), std::numeric_limits<double>::infinity());
    return result;
  };
  // Cold: nothing of the document read yet but its stored checkpoints; a fresh open each round.
  for (int round = 0; round < kRounds; ++round) {
    const std::int16_t cold = ::Open_Document(found, 0, &lines, &format, opened_name, engine_buffer);
    random_lines(cold);
    ::Close_Document(cold, engine_buffer);
  }
  const auto [cold_total, cold_worst] = take_best();
  const std::int16_t handle = ::Open_Document(found, 0, &lines, &format, opened_name, engine_buffer);
  auto start = Clock::now();
  for (std::int32_t n = 1; n <= lines; ++n) ::Get_Document_Line(handle, n, text, engine_buffer);
  const double in_order_ms = Seconds_Since(start) * 1000;
  const double per_line = lines > 0 ? in_order_ms / lines : 0;
  for (int round = 0; round < kRounds; ++round) random_lines(handle);
  const auto [total, worst] = take_best();
  int hit_lines = 0;
  start = Clock::now();
  for (std::int32_t n = ::Get_Line_With_Hit_After(handle, 0, engine_buffer); n != 0;
       n = ::Get_Line_With_Hit_After(handle, n, engine_buffer))
    ++hit_lines;
  const double forward_ms = Seconds_Since(start) * 1000;
  start = Clock::now();
  for (std::int32_t n = ::Get_Line_With_Hit_Before(handle, lines + 1, engine_buffer); n != 0;
       n = ::Get_Line_With_Hit_Before(handle, n, engine_buffer)) {
  }
  const double backward_ms = Seconds_Since(start) * 1000;
  ::Close_Document(handle, engine_buffer);
  std::printf("%d lines in order %.1f ms (%.4f ms a line); 1,000 random lines (each its best of 5 rounds) %.1f ms, the "
              "slowest %.4f ms = %.1f x an "
              "in-order line (goal at most 20)%s; first (cold, before the lines in order) %.1f ms, the slowest %.4f "
              "ms = %.1f x; %d hit lines forward %.2f ms, backward %.2f ms\n",
              lines, in_order_ms, per_line, total, worst, per_line > 0 ? worst / per_line : 0,
              Goal(per_line > 0 && worst <= 20 * per_line), cold_total, cold_worst,
              per_line > 0 ? cold_worst / per_line : 0, hit_lines, forward_ms, backward_ms);
}

// Indexes a corpus and runs the finds; the engine's UPDATE peak resident size.
void Run_Corpus(const std::string& name, const std::string& corpus_folder, const std::vector<fs::path>& files,
                const fs::path& work) {
  std::printf("\n== %s: %zu files\n", name.c_str(), files.size());
  const std::vector<Query> queries = Choose_Queries(files);  // also the one untimed read
  if (queries.empty()) {
    std::printf("too few words to choose queries\n");
    return;
  }
  std::vector<Peer> peers = Index_Corpus(name, corpus_folder, files, work);
  if (std::getenv("ENGINE_BENCH_UPDATE_ONLY") != nullptr) return;
  Print_Find_Digests(name, queries);
  Run_Finds(name, queries, peers, false);
  Run_Finds(name, queries, peers, true);
  if (name == "DOCS") Browse_Floors(corpus_folder, files);
  if (name == "GENERATED") Result_Floors();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--engine-update") == 0) {
    Set_Drive_Map(fs::path(argv[2]).parent_path());
    return Run_Engine_Update(argv[2], std::strcmp(argv[3], "create") == 0, std::atoi(argv[4]));
  }
  const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "engine_bench");
  fs::create_directories(work);
  const char* documents = std::getenv("ENGINE_BENCH_DOCS");
  const int generated = documents ? std::max(1, std::atoi(documents)) : 100000;
  Set_Drive_Map(work);
  if (std::getenv("ENGINE_BENCH_GENERATED_ONLY") == nullptr)
    Run_Corpus("DOCS", "DOCFILES", Copy_Doc_Files(work / "DOCFILES"), work);
  char buffer[240];
  ::Close_Database(buffer);
  ::Close_Instance(buffer);
  Run_Corpus("GENERATED", "GENFILES", Generate_Files(work / "GENFILES", generated), work);
  const std::vector<long>& peaks = Update_Peaks();
  if (peaks.size() == 2) {
    const long apart = std::labs(peaks[0] - peaks[1]);
    std::printf("\nUPDATE peaks %ld KiB apart between the corpora (goal at most 8192)%s\n", apart,
                apart <= 8192 ? "" : "  MISSED");
  }
  return 0;
}
