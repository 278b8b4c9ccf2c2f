// The engine against Xapian and SQLite FTS5 on the same files, in one run:
// the text files of this machine's /usr/share/doc and 100,000 generated
// documents (seeded Zipf vocabulary of 50,000 words, 50 to 2,000 words in
// paragraphs).
//
// Indexing: after one untimed read of the corpus each indexes the files,
// timed from its first file read to its index closed: the engine's UPDATE
// (after CREATE NOUPDATE, under a TARQ.CFG that takes every file as ASCII) in
// a child process whose peak resident size is reported, Xapian's indexing and
// commit, FTS5's inserts and COMMIT; throughput in MB of text per second.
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
//   engine_bench [work folder]   (ENGINE_BENCH_DOCS: generated documents)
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
#include <random>
#include <set>
#include <string>
#include <vector>

#include "doc_corpus.h"
#include "engine_run.h"
#include "engine/browse_exports.h"
#include "engine/database_open.h"
#include "engine/document_exports.h"
#include "engine/errors.h"
#include "engine/indexing/index_commands.h"
#include "engine/ombrel.h"
#include "engine/query/find_exports.h"
#include "engine/query/find_state.h"
#include "engine/readers/document_open.h"
#include "engine/readers/token_reader.h"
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
// the files were touched, and its find answering with a document count.
struct Peer {
  std::string name;
  double index_seconds = 0;
  double update_seconds = 0;
  std::function<std::size_t(const Query&)> count;
  // The ranked first page: the 50 best documents with their data.
  std::function<std::size_t(const Query&)> first_page;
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
          [](const Query& q) { return Engine_First_Page(Engine_Query_Text(q)); }};
}

// Documents are replaced by their file name, so an update replaces them.
double Xapian_Index(const fs::path& folder, const std::vector<fs::path>& files, bool create) {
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

Peer Xapian_Peer(const fs::path& folder) {
  auto db = std::make_shared<Xapian::Database>(folder.string());
  return {"xapian", 0, 0,
          [db](const Query& q) {
            Xapian::Enquire enquire(*db);
            enquire.set_query(Xapian_Query(q));
            return static_cast<std::size_t>(enquire.get_mset(0, db->get_doccount()).size());
          },
          [db](const Query& q) {
            Xapian::Enquire enquire(*db);
            enquire.set_query(Xapian_Query(q));
            const Xapian::MSet page = enquire.get_mset(0, 50);
            std::size_t documents = 0;
            for (auto it = page.begin(); it != page.end(); ++it)
              if (!it.get_document().get_data().empty()) ++documents;
            return documents;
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

sqlite3* Create_Fts5(const fs::path& file) {
  sqlite3* db = nullptr;
  fs::remove(file);
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE docs USING fts5(body);", nullptr, nullptr, nullptr);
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

Peer Fts5_Peer(sqlite3* db) {
  return {"fts5", 0, 0,
          [db](const Query& q) { return Fts5_Rows(db, "SELECT rowid FROM docs WHERE docs MATCH ?", Fts5_Match(q)); },
          [db](const Query& q) {
            return Fts5_Rows(db, "SELECT rowid FROM docs WHERE docs MATCH ? ORDER BY rank LIMIT 50", Fts5_Match(q));
          }};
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
  sqlite3* fts5 = Create_Fts5(work / (name + "-fts5.db"));
  const double fts5_first = Fts5_Index(fts5, files, all);

  std::vector<fs::path> touched_files;
  for (std::size_t i : touched) {
    const fs::path& file = files[i];
    std::ofstream(file, std::ios::binary | std::ios::app) << "\ntouched words\n";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    touched_files.push_back(file);
  }
  const Engine_Run engine_again = Engine_Update(engine.folder, false);
  const double xapian_again = Xapian_Index(xapian_folder, touched_files, false);
  const double fts5_again = Fts5_Index(fts5, files, touched);

  const auto rate = [&](double seconds) { return seconds > 0 ? megabytes / seconds : 0; };
  std::printf("indexing %.1f MB: engine UPDATE %.2f MB/s (%.1f s), xapian %.2f MB/s (%.1f s), fts5 %.2f MB/s (%.1f s)\n",
              megabytes, rate(engine_first.seconds), engine_first.seconds, rate(xapian_first), xapian_first,
              rate(fts5_first), fts5_first);
  const double to_xapian = xapian_first > 0 && engine_first.seconds > 0 ? xapian_first / engine_first.seconds : 0;
  std::printf("%s indexing engine/xapian %.2f (goal at least 1.00)%s, engine/fts5 %.2f; UPDATE peak %ld KiB "
              "(goal at most 65536)%s\n",
              name.c_str(), to_xapian, to_xapian >= 1.0 ? "" : "  MISSED",
              engine_first.seconds > 0 ? fts5_first / engine_first.seconds : 0, engine_first.peak_kib,
              engine_first.peak_kib <= 65536 ? "" : "  MISSED");
  Update_Peaks().push_back(engine_first.peak_kib);
  std::printf("1%% touched (%zu files): engine UPDATE %.3f s (peak %ld KiB), xapian %.3f s, fts5 %.3f s\n",
              touched.size(), engine_again.seconds, engine_again.peak_kib, xapian_again, fts5_again);
  return {Engine_Peer(engine, engine_first, engine_again), Xapian_Peer(xapian_folder), Fts5_Peer(fts5)};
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

// The ranked first page of each query on the three, per kind the mean of
// engine time / faster peer time.
void Run_First_Pages(const std::string& name, const std::vector<Query>& queries, std::vector<Peer>& peers) {
  std::map<std::string, std::vector<double>> ratios;
  std::printf("first page (50 best with their data)\n%-9s %-32s %10s %10s %10s %6s\n", "kind", "query", "engine ms",
              "xapian ms", "fts5 ms", "ratio");
  for (const Query& q : queries) {
    double times[3];
    for (std::size_t p = 0; p < peers.size(); ++p) times[p] = Median_Ms([&] { peers[p].first_page(q); });
    const double faster_peer = std::min(times[1], times[2]);
    const double ratio = faster_peer > 0 ? times[0] / faster_peer : 0;
    ratios[q.kind].push_back(ratio);
    std::printf("%-9s %-32s %10.3f %10.3f %10.3f %6.2f\n", q.kind.c_str(), Join(q.words, " ").substr(0, 32).c_str(),
                times[0], times[1], times[2], ratio);
  }
  for (const auto& [kind, values] : ratios) {
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    std::printf("%s first page %-9s mean engine/faster peer %.2f (goal at most 1.00)%s\n", name.c_str(), kind.c_str(),
                mean, mean <= 1.0 ? "" : "  MISSED");
  }
}

const char* Goal(bool met) { return met ? "" : "  MISSED"; }

std::int32_t Engine_Find(const std::string& query) {
  QRB_Record summary{};
  ::Perform_Find(query.c_str(), 0, 0, &summary, engine_buffer);
  return summary.documents;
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
  for (const int key : {4, 7, 8}) {
    const double engine_ms = Median_Ms([&] {
      Engine_Find(big);
      ::Sort_Documents(key, engine_buffer);
    }) - Median_Ms([&] { Engine_Find(big); });
    const double plain_ms = Median_Ms([&] {
      std::vector<brev::engine::TDocumentRecord> records(documents.size());
      for (std::size_t i = 0; i < documents.size(); ++i) brev::engine::Read_Document_Record(records[i], documents[i]);
      std::sort(records.begin(), records.end(), [key](const auto& a, const auto& b) {
        if (key == 4) return std::memcmp(a.name, b.name, sizeof a.name) < 0;
        if (key == 7) return a.file_time > b.file_time;
        return a.hashed_word_count > b.hashed_word_count;
      });
    });
    std::printf("Sort_Documents %d on %zu documents %.1f ms, records read and std::sort %.1f ms; ratio %.2f (goal at "
                "most 2.00)%s\n",
                key, documents.size(), engine_ms, plain_ms, plain_ms > 0 ? engine_ms / plain_ms : 0,
                Goal(plain_ms > 0 && engine_ms <= 2 * plain_ms));
  }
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
  const double open_ms = Median_Ms([&] {
    const std::int16_t handle = ::Open_Document(found, 0, &lines, &format, opened_name, engine_buffer);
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
  std::printf("largest text %s (%.1f MB, \"%s\"): Open_Document %.1f ms, reader and tokens alone %.1f ms; ratio %.2f "
              "(goal at most 2.00)%s\n",
              largest.filename().c_str(), static_cast<double>(fs::file_size(largest)) / (1024.0 * 1024.0),
              word.c_str(), open_ms, reader_ms, reader_ms > 0 ? open_ms / reader_ms : 0,
              Goal(reader_ms > 0 && open_ms <= 2 * reader_ms));

  char text[256];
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
  std::map<std::string, std::vector<double>> ratios;
  // Each query's first engine find (cold: its posting chains not yet kept by
  // the engine's cache) is printed beside the median of the later ones.
  std::printf("%-9s %-32s %9s %9s %9s %10s %10s %10s %6s %10s\n", "kind", "query", "engine", "xapian", "fts5",
              "engine ms", "xapian ms", "fts5 ms", "ratio", "engine 1st");
  for (const Query& q : queries) {
    std::size_t counts[3];
    double times[3], first[3];
    for (std::size_t p = 0; p < peers.size(); ++p) {
      times[p] = Median_Ms([&] { counts[p] = peers[p].count(q); }, &first[p]);
    }
    const double faster_peer = std::min(times[1], times[2]);
    const double ratio = faster_peer > 0 ? times[0] / faster_peer : 0;
    ratios[q.kind].push_back(ratio);
    const std::size_t most = std::max({counts[0], counts[1], counts[2]});
    const std::size_t least = std::min({counts[0], counts[1], counts[2]});
    const bool differ = most > 0 && static_cast<double>(most - least) > 0.01 * static_cast<double>(most);
    std::printf("%-9s %-32s %9zu %9zu %9zu %10.3f %10.3f %10.3f %6.2f %10.3f%s\n", q.kind.c_str(),
                Join(q.words, " ").substr(0, 32).c_str(), counts[0], counts[1], counts[2], times[0], times[1], times[2],
                ratio, first[0], differ ? "  counts differ" : "");
  }
  for (const auto& [kind, values] : ratios) {
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    std::printf("%s %-9s mean engine/faster peer %.2f (goal at most 1.00)%s\n", name.c_str(), kind.c_str(), mean,
                mean <= 1.0 ? "" : "  MISSED");
  }
  Run_First_Pages(name, queries, peers);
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
