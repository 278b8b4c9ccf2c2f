// Word index against SQLite FTS5 on the same 100,000 generated records
// (titles and abstracts with Zipf word frequencies), in the same run: one
// word, two and three words (AND), OR, NOT, phrase and prefix searches, each
// counted with index_estimate and walked with index_next, and the same query
// answered by FTS5 (count, then every rowid in order). Prints the time ratio
// per kind for the whole query repeated, for its estimate and walk alone, and
// for the first query after index_open with nothing decoded yet; then the
// time to decode one stored vector beside zlib's inflate of the same vector.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "index_builder.h"
#include "recordio/recordio.h"
#include "vector_cache.h"
#include "vectors.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kVocabulary = 20000;

struct Corpus {
  std::vector<std::string> words;  // by rank
  std::vector<std::string> texts;  // record r + 1
};

std::string word_for(int rank) {
  // Pronounceable, distinct, letters only.
  static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "be", "da", "fu", "go", "hi", "pe", "zu", "qua"};
  std::string w;
  int n = rank + 16;
  while (n > 0) {
    w += syllables[n % 16];
    n /= 16;
  }
  for (char& c : w) c = char(c - 'a' + 'A');
  return w;
}

Corpus make_corpus() {
  Corpus c;
  for (int k = 0; k < kVocabulary; ++k) c.words.push_back(word_for(k));
  std::vector<double> weights(kVocabulary);
  for (int k = 0; k < kVocabulary; ++k) weights[size_t(k)] = 1.0 / (k + 1);
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> title_len(3, 8), abstract_len(20, 60);
  for (int r = 0; r < kRecords; ++r) {
    std::string text;
    const int n = title_len(rng) + abstract_len(rng);
    for (int k = 0; k < n; ++k) text += c.words[size_t(zipf(rng))] + " ";
    c.texts.push_back(text);
  }
  return c;
}

struct Query {
  std::string kind;
  std::vector<std::string> lines;  // index lines
  short phrase;
  short (*join)();                 // between the two lines, if two
  std::string fts;                 // the same query for FTS5
};

// The word index, built into a fresh records database.
class WordIndex {
 public:
  WordIndex(const Corpus& corpus, const std::string& folder) {
    io_connect(1, &handle_);
    io_setDirectory(handle_, folder.c_str(), "BEN");
    brev::indexbuild::IndexBuilder builder({});
    for (int r = 0; r < kRecords; ++r) builder.add_text(r + 1, 1, corpus.texts[size_t(r)]);
    matr_ = create("MATR");
    word_ = create("WORD");
    thes_ = create("THES");
    io_transtart(handle_, 0);
    for (const auto& rec : builder.matrix_records()) {
      std::memset(matr_.record, 0, sizeof matr_.record);
      std::memcpy(matr_.record, &rec, sizeof rec);
      io_add(&matr_);
    }
    for (const auto& rec : builder.word_records()) {
      std::memset(word_.record, ' ', sizeof word_.record);
      std::memcpy(word_.record, rec.data(), rec.size());
      io_add(&word_);
    }
    io_tranend(handle_, 1);
    stored_ = builder.matrix_records();
    reopen();
  }
  // Closes and opens the index with nothing decoded, as a program's first
  // search after index_open finds it.
  void reopen() {
    index_close();
    brev::indexlib::clear_vector_cache();
    index_open(&matr_, &word_, &thes_);
    index_option(0, 0, 0, 0);
  }
  // The stored (compressed) bytes of every vector written in compressed form.
  std::vector<std::vector<uint8_t>> compressed_vectors() const {
    std::vector<std::vector<uint8_t>> vectors;
    std::vector<uint8_t> gathered;
    for (const auto& rec : stored_) {
      const int length = (rec.matr_len[0] << 8) | rec.matr_len[1];
      if (length == 0) {
        gathered.insert(gathered.end(), rec.data, rec.data + brev::indexlib::kMatrPartData);
        continue;
      }
      const int rest = length - int(gathered.size());  // the last part's share
      if (length != brev::indexlib::kVectorBytes && rest > 0 && rest <= brev::indexlib::kMatrPartData) {
        gathered.insert(gathered.end(), rec.data, rec.data + rest);
        vectors.push_back(gathered);
      }
      gathered.clear();
    }
    return vectors;
  }
  ~WordIndex() {
    index_close();
    io_disconnect(1, handle_);
  }

  int32_t run(const Query& q) {
    prepare(q);
    return estimate_and_walk();
  }
  // The search lines and their join, leaving the result on the stack.
  void prepare(const Query& q) {
    index_start(kRecords);
    for (const std::string& line : q.lines) {
      std::vector<char> text(line.begin(), line.end());
      text.push_back(0);
      index_search(text.data(), 1, q.phrase);
    }
    if (q.join) q.join();
  }
  int32_t estimate_and_walk() {
    int32_t count = 0, r = 0, walked = 0;
    index_estimate(&count);
    while (index_next(&r) == 0) ++walked;
    return count + walked;
  }

 private:
  FileControlBlock create(const char* code) {
    FileControlBlock b{};
    std::memset(b.file_code, ' ', 4);
    std::memcpy(b.file_code, code, std::strlen(code));
    b.connection = handle_;
    io_create(&b, "");
    return b;
  }
  short handle_ = 0;
  FileControlBlock matr_{}, word_{}, thes_{};
  std::vector<brev::indexlib::MatrixRecord> stored_;
};

class Fts5 {
 public:
  explicit Fts5(const Corpus& corpus) {
    sqlite3_open(":memory:", &db_);
    sqlite3_exec(db_, "CREATE VIRTUAL TABLE t USING fts5(body); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert;
    sqlite3_prepare_v2(db_, "INSERT INTO t(rowid, body) VALUES (?, ?)", -1, &insert, nullptr);
    for (int r = 0; r < kRecords; ++r) {
      sqlite3_bind_int(insert, 1, r + 1);
      sqlite3_bind_text(insert, 2, corpus.texts[size_t(r)].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &count_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT rowid FROM t WHERE t MATCH ? ORDER BY rowid", -1, &walk_, nullptr);
  }
  ~Fts5() {
    sqlite3_finalize(count_);
    sqlite3_finalize(walk_);
    sqlite3_close(db_);
  }

  int32_t run(const Query& q) {
    int32_t total = 0;
    sqlite3_bind_text(count_, 1, q.fts.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(count_) == SQLITE_ROW) total += sqlite3_column_int(count_, 0);
    sqlite3_reset(count_);
    sqlite3_bind_text(walk_, 1, q.fts.c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(walk_) == SQLITE_ROW) ++total;
    sqlite3_reset(walk_);
    return total;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  sqlite3_stmt* walk_ = nullptr;
};

std::vector<Query> queries(const Corpus& c) {
  // Mid-frequency words: rank 50 appears in about 1 of 200 word slots.
  const std::string a = c.words[50], b = c.words[80], d = c.words[30], e = c.words[20];
  const std::string prefix = c.words[400].substr(0, 6);  // shared by a handful of words
  std::string pa, pb;  // two adjacent words of a record, for the phrase
  {
    std::string text = c.texts[777];
    const size_t s1 = text.find(' '), s2 = text.find(' ', s1 + 1);
    pa = text.substr(0, s1);
    pb = text.substr(s1 + 1, s2 - s1 - 1);
  }
  return {
      {"one word", {a}, 0, nullptr, a},
      {"two words (AND)", {a + " " + b}, 0, nullptr, a + " AND " + b},
      {"three words (AND)", {a + " " + b + " " + e}, 0, nullptr, a + " AND " + b + " AND " + e},
      {"OR", {a, b}, 0, index_or, a + " OR " + b},
      {"NOT", {a, d}, 0, index_not, a + " NOT " + d},
      {"phrase", {pa + " " + pb}, -1, nullptr, "\"" + pa + " " + pb + "\""},
      {"prefix", {prefix + "*"}, 0, nullptr, prefix + "*"},
  };
}

std::map<std::string, double> g_seconds;

double mean_size(const std::vector<std::vector<uint8_t>>& vectors) {
  double total = 0;
  for (const auto& v : vectors) total += double(v.size());
  return vectors.empty() ? 0.0 : total / double(vectors.size());
}  // "kind|engine" -> mean real time

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) g_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "generating %d records...\n", kRecords);
  const Corpus corpus = make_corpus();
  char folder[] = "/tmp/brevbench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::fprintf(stderr, "building the word index and the FTS5 table...\n");
  WordIndex index(corpus, folder);
  Fts5 fts(corpus);
  const std::vector<Query> qs = queries(corpus);
  for (const Query& q : qs) {
    benchmark::RegisterBenchmark((q.kind + "|word index").c_str(), [&index, &q](benchmark::State& s) {
      for (auto _ : s) benchmark::DoNotOptimize(index.run(q));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((q.kind + "|word index, estimate and walk").c_str(), [&index, &q](benchmark::State& s) {
      index.prepare(q);
      for (auto _ : s) benchmark::DoNotOptimize(index.estimate_and_walk());
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((q.kind + "|word index, first query").c_str(), [&index, &q](benchmark::State& s) {
      for (auto _ : s) {
        s.PauseTiming();
        index.reopen();
        s.ResumeTiming();
        benchmark::DoNotOptimize(index.run(q));
      }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((q.kind + "|FTS5").c_str(), [&fts, &q](benchmark::State& s) {
      for (auto _ : s) benchmark::DoNotOptimize(fts.run(q));
    })->Unit(benchmark::kMicrosecond);
  }
  // One stored vector decoded, beside zlib's inflate of the same vector.
  const auto vectors = index.compressed_vectors();
  std::vector<std::vector<uint8_t>> zipped;
  for (const auto& stored : vectors) {
    brev::indexlib::TermVector v;
    brev::indexlib::expand_vector(stored.data(), v.data(), int(stored.size()), brev::indexlib::kVectorBytes);
    uLongf length = compressBound(brev::indexlib::kVectorBytes);
    std::vector<uint8_t> z(length);
    compress2(z.data(), &length, v.data(), brev::indexlib::kVectorBytes, Z_DEFAULT_COMPRESSION);
    z.resize(length);
    zipped.push_back(std::move(z));
  }
  benchmark::RegisterBenchmark("vector|decode", [&vectors](benchmark::State& s) {
    brev::indexlib::TermVector v;
    size_t n = 0;
    for (auto _ : s) {
      const auto& stored = vectors[n++ % vectors.size()];
      benchmark::DoNotOptimize(brev::indexlib::expand_vector(stored.data(), v.data(), int(stored.size()),
                                                             brev::indexlib::kVectorBytes));
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("vector|zlib inflate", [&zipped](benchmark::State& s) {
    brev::indexlib::TermVector v;
    size_t n = 0;
    for (auto _ : s) {
      const auto& z = zipped[n++ % zipped.size()];
      uLongf length = brev::indexlib::kVectorBytes;
      benchmark::DoNotOptimize(uncompress(v.data(), &length, z.data(), z.size()));
    }
  })->Unit(benchmark::kMicrosecond);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Ratios above 1 mean the word index is faster; each stands beside its goal.
  constexpr double kWholeGoal = 1.0, kFirstGoal = 0.5;
  auto verdict = [](double ratio, double goal) { return ratio >= goal ? "met" : "NOT met"; };
  std::printf("\nRepeated queries (goal FTS5/whole >= %.1f)\n%-18s %12s %12s %12s %12s %8s %12s\n", kWholeGoal,
              "query", "whole (us)", "est+walk", "FTS5 (us)", "FTS5/whole", "goal", "FTS5/e+w");
  for (const Query& q : qs) {
    const double whole = g_seconds[q.kind + "|word index"],
                 walk = g_seconds[q.kind + "|word index, estimate and walk"], fts = g_seconds[q.kind + "|FTS5"];
    const double ratio = whole > 0 ? fts / whole : 0.0;
    std::printf("%-18s %12.1f %12.1f %12.1f %12.2f %8s %12.2f\n", q.kind.c_str(), whole, walk, fts, ratio,
                verdict(ratio, kWholeGoal), walk > 0 ? fts / walk : 0.0);
  }
  std::printf("\nFirst query after index_open, nothing decoded (goal FTS5/first >= %.1f)\n%-18s %12s %12s %12s %8s\n",
              kFirstGoal, "query", "first (us)", "FTS5 (us)", "FTS5/first", "goal");
  for (const Query& q : qs) {
    const double first = g_seconds[q.kind + "|word index, first query"], fts = g_seconds[q.kind + "|FTS5"];
    const double ratio = first > 0 ? fts / first : 0.0;
    std::printf("%-18s %12.1f %12.1f %12.2f %8s\n", q.kind.c_str(), first, fts, ratio, verdict(ratio, kFirstGoal));
  }
  std::printf("\nOne stored vector (%zu vectors, mean %.0f stored bytes): decode %.1f us, zlib inflate %.1f us\n",
              vectors.size(), mean_size(vectors), g_seconds["vector|decode"], g_seconds["vector|zlib inflate"]);
  std::filesystem::remove_all(folder);
  return 0;
}
