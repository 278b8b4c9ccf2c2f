// Word index against SQLite FTS5 on the same generated documents (abstracts
// with Zipf word frequencies) at 10,000, 40,000 and 100,000 records, in one
// run, answers compared: one word, two and three words (AND), OR, NOT,
// phrase and prefix searches.
//
// The word index's answer is what a result list shows: the search lines,
// then every candidate of index_next read from the DOCS file by its internal
// number (key 1, as the documents list reads it, the reads sharing one
// snapshot between the list's redraws) and re-checked with index_check
// against the record's abstract. Its rows must equal FTS5's rows for every
// query at every size, else the run says so and fails.
//
// Timed, each side in turn and the median of its runs:
// - the first page: the first 10 verified records, against FTS5's first 10
//   rows with their text (goal at 100,000: at most 1.0x);
// - the exact count: the walk of every candidate, against FTS5's count
//   (goal at 100,000: at most 3x);
// each as the first query after index_open (nothing decoded; FTS5 on a new
// connection) and repeated; and the growth of each from the smallest to the
// largest file beside FTS5's. Then one stored vector decoded beside zlib's
// inflate of the same vector. BREV_BENCH_RECORDS runs one size instead.
//
// With a PostgreSQL server named (the BREVWIN_PG_* variables, fsync on), the
// same walks at the largest size with the records on the server: each read
// group's candidates read ahead in one round trip, against each record read
// on its own, the answers compared.
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "index_builder.h"
#include "pg_server.h"
#include "record_stores_on_server.h"
#include "recordio/recordio.h"
#include "vector_cache.h"
#include "vectors.h"

namespace {

constexpr int kVocabulary = 20000;
constexpr int kPageRows = 10;
constexpr int kYieldEvery = 10;  // the list processes its events after every 10th elimination
constexpr size_t kAbstractLength = 335;  // the DOCS abstract field
constexpr int kAbstractOffset = 109, kInternalNumberOffset = 24, kRegistrationOffset = 0;
constexpr double kFirstPageGoal = 1.0, kCountGoal = 3.0;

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

// Each record's text is a document abstract: as many words as fit the field.
Corpus make_corpus(int records) {
  Corpus c;
  for (int k = 0; k < kVocabulary; ++k) c.words.push_back(word_for(k));
  std::vector<double> weights(kVocabulary);
  for (int k = 0; k < kVocabulary; ++k) weights[size_t(k)] = 1.0 / (k + 1);
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(23, 68);
  for (int r = 0; r < records; ++r) {
    std::string text;
    for (int k = length(rng); k > 0; --k) {
      const std::string& w = c.words[size_t(zipf(rng))];
      if (text.size() + w.size() > kAbstractLength) break;
      text += w + " ";
    }
    text.pop_back();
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

std::vector<Query> queries(const Corpus& c) {
  // Mid-frequency words: rank 50 appears in about 1 of 200 word slots.
  const std::string a = c.words[50], b = c.words[80], d = c.words[30], e = c.words[20];
  const std::string prefix = c.words[400].substr(0, 6);  // shared by a handful of words
  const std::string& text = c.texts[777];  // two adjacent words of a record, for the phrase
  const size_t s1 = text.find(' '), s2 = text.find(' ', s1 + 1);
  const std::string pa = text.substr(0, s1), pb = text.substr(s1 + 1, s2 - s1 - 1);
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

FileControlBlock create_file(short handle, const char* code) {
  FileControlBlock b{};
  std::memset(b.file_code, ' ', 4);
  std::memcpy(b.file_code, code, std::strlen(code));
  b.connection = handle;
  io_create(&b, "");
  return b;
}

// The word index and the documents it indexes, in one records database.
class WordIndex {
 public:
  WordIndex(const Corpus& corpus, int records, const std::string& folder) : records_(records) {
    io_connect(1, &handle_);
    io_setDirectory(handle_, folder.c_str(), "BEN");
    brev::indexbuild::IndexBuilder builder({});
    for (int r = 1; r <= records; ++r) builder.add_text(r, 1, corpus.texts[size_t(r - 1)]);
    matr_ = create_file(handle_, "MATR");
    word_ = create_file(handle_, "WORD");
    thes_ = create_file(handle_, "THES");
    docs_ = create_file(handle_, "DOCS");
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
    for (int r = 1; r <= records; ++r) {
      std::memset(docs_.record, ' ', sizeof docs_.record);
      char number[12];
      std::snprintf(number, sizeof number, "%08d", r);
      std::memcpy(docs_.record + kRegistrationOffset, number, 8);
      std::memcpy(docs_.record + kInternalNumberOffset, number, 8);
      const std::string& text = corpus.texts[size_t(r - 1)];
      std::memcpy(docs_.record + kAbstractOffset, text.data(), text.size());
      io_add(&docs_);
    }
    io_tranend(handle_, 1);
    stored_ = builder.matrix_records();
    reopen();
  }
  ~WordIndex() {
    index_close();
    io_close(&docs_);
    io_disconnect(1, handle_);
  }
  // Closes and opens the index with nothing decoded, as a program's first
  // search after index_open finds it.
  void reopen() {
    index_close();
    brev::indexlib::clear_vector_cache();
    index_open(&matr_, &word_, &thes_);
    index_option(0, 0, 0, 0);
  }

  // The records the result list shows: up to `limit` re-checked candidates.
  std::vector<int32_t> verified(const Query& q, size_t limit) {
    index_start(records_);
    for (const std::string& line : q.lines) {
      std::vector<char> text(line.begin(), line.end());
      text.push_back(0);
      index_search(text.data(), 1, q.phrase);
    }
    if (q.join) q.join();
    // The reads share one snapshot between the list's redraws: after each
    // row shown and each 10th record eliminated the snapshot is let go.
    // A group's first read reads ahead the candidates the group is likely to
    // reach: it ends at the next row shown or at the next 10th elimination,
    // and the walk so far tells how many candidates a row takes. A record
    // read ahead and not reached costs the server as much as it saves.
    std::vector<int32_t> rows;
    int32_t eliminated = 0;
    bool grouped = false;
    for (int32_t r = 0; rows.size() < limit && index_next(&r) == 0;) {
      if (!grouped) {
        grouped = io_readGroup(handle_, 1) == IO_OK;
        const int32_t per_row = (eliminated + int32_t(rows.size()) + 1) / (int32_t(rows.size()) + 1);
        const int32_t ahead = std::min(per_row, kYieldEvery - eliminated % kYieldEvery);
        if (grouped && reads_ahead_ && ahead > 1) read_ahead(r, ahead);
      }
      const bool passes = read_and_check(r);
      if (passes) rows.push_back(r);
      if (grouped && (passes || ++eliminated % kYieldEvery == 0)) {
        io_readGroup(handle_, 0);
        grouped = false;
      }
    }
    if (grouped) io_readGroup(handle_, 0);
    return rows;
  }

  // Whether each read group's candidates are read ahead (else each record is
  // read on its own).
  void set_reads_ahead(bool on) { reads_ahead_ = on; }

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

 private:
  // Reads DOCS ahead by the internal numbers of up to `count` candidates
  // from `first` on; the candidates are found only when the back end asks.
  void read_ahead(int32_t first, int count) {
    int32_t candidate = first;
    auto set_key = [](short i, char* record, void* context) -> short {
      auto& number = *static_cast<int32_t*>(context);
      if (i > 0 && index_next(&number) != 0) return 1;
      char digits[12];
      std::snprintf(digits, sizeof digits, "%08d", number);
      std::memcpy(record + kInternalNumberOffset, digits, 8);
      return 0;
    };
    io_readAhead(&docs_, 1, short(count), set_key, &candidate);
  }

  // Reads DOCS by its internal number and re-checks the abstract, as the
  // documents list does: "\2" abstract "\3" author, each right-trimmed.
  bool read_and_check(int32_t r) {
    char number[12];
    std::snprintf(number, sizeof number, "%08d", r);
    std::memcpy(docs_.record + kInternalNumberOffset, number, 8);
    if (io_read(&docs_, 1, 0) != IO_OK) return false;
    std::string text = "\x02" + std::string(docs_.record + kAbstractOffset, kAbstractLength);
    text.erase(text.find_last_not_of(' ') + 1);
    text += '\x03';
    return index_check(text.data()) == 1;
  }

  int records_;
  bool reads_ahead_ = true;
  short handle_ = 0;
  FileControlBlock matr_{}, word_{}, thes_{}, docs_{};
  std::vector<brev::indexlib::MatrixRecord> stored_;
};

class Fts5 {
 public:
  Fts5(const Corpus& corpus, int records, const std::string& file) : file_(file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(body); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert;
    sqlite3_prepare_v2(db, "INSERT INTO t(rowid, body) VALUES (?, ?)", -1, &insert, nullptr);
    for (int r = 1; r <= records; ++r) {
      sqlite3_bind_int(insert, 1, r);
      sqlite3_bind_text(insert, 2, corpus.texts[size_t(r - 1)].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    open();
  }
  ~Fts5() { close(); }
  // A new connection: nothing of the table is cached yet.
  void reopen() {
    close();
    open();
  }

  // The first rows in rowid order with their text, as a list shows them.
  std::vector<int32_t> first_rows(const std::string& query, int limit) {
    std::vector<int32_t> rows;
    sqlite3_bind_text(page_, 1, query.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(page_, 2, limit);
    while (sqlite3_step(page_) == SQLITE_ROW) {
      rows.push_back(sqlite3_column_int(page_, 0));
      if (sqlite3_column_text(page_, 1) == nullptr) rows.back() = -1;
    }
    sqlite3_reset(page_);
    return rows;
  }
  int32_t count(const std::string& query) {
    int32_t n = -1;
    sqlite3_bind_text(count_, 1, query.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(count_) == SQLITE_ROW) n = sqlite3_column_int(count_, 0);
    sqlite3_reset(count_);
    return n;
  }
  std::vector<int32_t> all_rows(const std::string& query) { return first_rows(query, -1); }

 private:
  void open() {
    sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db_, "SELECT rowid, body FROM t WHERE t MATCH ? ORDER BY rowid LIMIT ?", -1, &page_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &count_, nullptr);
  }
  void close() {
    sqlite3_finalize(page_);
    sqlite3_finalize(count_);
    sqlite3_close(db_);
  }
  std::string file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of the two sides' runs, taken in turn so that the machine's load
// falls on both alike; `prepare` runs untimed before each run of either.
struct Pair {
  double index = 0, fts = 0;
  double ratio() const { return fts > 0 ? index / fts : 0; }
};
Pair timed_in_turn(int runs, const std::function<void()>& prepare, const std::function<void()>& index,
                   const std::function<void()>& fts) {
  std::vector<double> a, b;
  for (int k = 0; k < runs; ++k) {
    prepare();
    a.push_back(seconds(index));
    prepare();
    b.push_back(seconds(fts));
  }
  return {median(a), median(b)};
}

// Enough runs for about a quarter second a side, at least 5, at most 200.
int runs_for(double one_run) { return std::clamp(int(0.25 / std::max(one_run, 1e-6)), 5, 200); }

struct Figures {
  int records;
  std::vector<Pair> page_first, page_repeated, count_first, count_repeated;
  std::vector<size_t> candidates, rows;
};

const char* verdict(double ratio, double goal) { return ratio <= goal ? "met" : "NOT met"; }

// The walks with the records on the server, reading ahead against one read
// at a time: false when their answers differ.
bool ServerFigures(const Corpus& corpus, int size, const std::vector<Query>& qs) {
  const std::string database = "brevindexbench_" + std::to_string(getpid());
  if (!brev::bench::ServerCommand("CREATE DATABASE " + database)) return false;
  brev::bench::RecordStoresOnServer(database, [](std::string_view, std::string_view, std::string_view fallback) {
    return std::string(fallback);
  });
  char folder[] = "/tmp/brevbench-XXXXXX";
  bool agree = mkdtemp(folder) != nullptr;
  if (agree) {
    std::fprintf(stderr, "building the word index of %d records on the server...\n", size);
    WordIndex index(corpus, size, folder);
    std::printf("\nOn the server (PostgreSQL), %d records: reading each group's candidates ahead / each record on "
                "its own = ratio (repeated queries, microseconds)\n%-18s | %-34s | %-34s\n",
                size, "query", "first page", "exact count");
    for (const Query& q : qs) {
      index.set_reads_ahead(true);
      const std::vector<int32_t> ahead = index.verified(q, SIZE_MAX);
      index.set_reads_ahead(false);
      if (index.verified(q, SIZE_MAX) != ahead) {
        agree = false;
        std::fprintf(stderr, "ANSWERS DIFFER on the server, %s\n", q.kind.c_str());
      }
      auto walk = [&](bool reads_ahead, size_t limit) {
        return [&index, &q, reads_ahead, limit] {
          index.set_reads_ahead(reads_ahead);
          index.verified(q, limit);
        };
      };
      auto nothing = [] {};
      const Pair page = timed_in_turn(5, nothing, walk(true, kPageRows), walk(false, kPageRows));
      const Pair count = timed_in_turn(3, nothing, walk(true, SIZE_MAX), walk(false, SIZE_MAX));
      std::printf("%-18s | %9.0f / %9.0f = %6.2f         | %9.0f / %9.0f = %6.2f\n", q.kind.c_str(), page.index * 1e6,
                  page.fts * 1e6, page.ratio(), count.index * 1e6, count.fts * 1e6, count.ratio());
    }
    std::filesystem::remove_all(folder);
  }
  brev::bench::ServerCommand("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  return agree;
}

}  // namespace

int main() {
  std::vector<int> sizes = {10000, 40000, 100000};
  if (const char* n = std::getenv("BREV_BENCH_RECORDS")) sizes = {std::max(1000, std::atoi(n))};
  const int largest = *std::max_element(sizes.begin(), sizes.end());
  std::fprintf(stderr, "generating %d records...\n", largest);
  const Corpus corpus = make_corpus(largest);
  const std::vector<Query> qs = queries(corpus);
  std::vector<Figures> all;
  bool answers_agree = true;
  std::vector<std::vector<uint8_t>> stored_vectors;

  for (const int size : sizes) {
    char folder[] = "/tmp/brevbench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::fprintf(stderr, "building the word index and the FTS5 table of %d records...\n", size);
    WordIndex index(corpus, size, folder);
    Fts5 fts(corpus, size, std::string(folder) + "/fts5.db");
    Figures f{size, {}, {}, {}, {}, {}, {}};
    for (const Query& q : qs) {
      // The answers first: the same rows, and the same first page.
      const std::vector<int32_t> exact = index.verified(q, SIZE_MAX), wanted = fts.all_rows(q.fts);
      const std::vector<int32_t> page = index.verified(q, kPageRows), fts_page = fts.first_rows(q.fts, kPageRows);
      int32_t candidates = 0;
      for (int32_t r = 0; index_next(&r) == 0;) ++candidates;
      f.candidates.push_back(size_t(candidates));
      f.rows.push_back(exact.size());
      if (exact != wanted || page != fts_page || int32_t(exact.size()) != fts.count(q.fts)) {
        answers_agree = false;
        std::fprintf(stderr, "ANSWERS DIFFER at %d records, %s: word index %zu rows, FTS5 %zu rows\n", size,
                     q.kind.c_str(), exact.size(), wanted.size());
      }

      auto page_index = [&] { index.verified(q, kPageRows); };
      auto page_fts = [&] { fts.first_rows(q.fts, kPageRows); };
      auto count_index = [&] { index.verified(q, SIZE_MAX); };
      auto count_fts = [&] { fts.count(q.fts); };
      auto cold = [&] {
        index.reopen();
        fts.reopen();
      };
      auto nothing = [] {};
      const int page_runs = runs_for(seconds(page_index)), count_runs = runs_for(seconds(count_index));
      f.page_first.push_back(timed_in_turn(5, cold, page_index, page_fts));
      f.page_repeated.push_back(timed_in_turn(page_runs, nothing, page_index, page_fts));
      f.count_first.push_back(timed_in_turn(5, cold, count_index, count_fts));
      f.count_repeated.push_back(timed_in_turn(count_runs, nothing, count_index, count_fts));
    }
    if (size == largest) stored_vectors = index.compressed_vectors();
    all.push_back(f);
    std::filesystem::remove_all(folder);
  }

  // Every figure beside its goal: times in microseconds, word index over FTS5.
  for (const Figures& f : all) {
    const bool goals = f.records == largest;
    std::printf("\n%d records%s\n%-18s %9s %6s | %-34s | %-34s\n", f.records, goals ? " (the goals' size)" : "", "query",
                "candidates", "rows", "first page: index / FTS5 = ratio", "exact count: index / FTS5 = ratio");
    for (size_t k = 0; k < qs.size(); ++k) {
      auto line = [&](const char* when, const Pair& page, const Pair& count) {
        std::printf("%-18s %9s %6s | %9.0f / %7.0f = %6.2f %-7s | %9.0f / %7.0f = %6.2f %-7s\n",
                    (std::string("  ") + when).c_str(), "", "", page.index * 1e6, page.fts * 1e6, page.ratio(),
                    goals ? verdict(page.ratio(), kFirstPageGoal) : "", count.index * 1e6, count.fts * 1e6,
                    count.ratio(), goals ? verdict(count.ratio(), kCountGoal) : "");
      };
      std::printf("%-18s %9zu %6zu |\n", qs[k].kind.c_str(), f.candidates[k], f.rows[k]);
      line("first after open", f.page_first[k], f.count_first[k]);
      line("repeated", f.page_repeated[k], f.count_repeated[k]);
    }
  }
  std::printf("\nGoals at %d records: first page at most %.1fx FTS5's first %d rows; exact count at most %.1fx FTS5's "
              "count.\n",
              largest, kFirstPageGoal, kPageRows, kCountGoal);
  if (all.size() > 1) {
    const Figures &small = all.front(), &large = all.back();
    std::printf("\nGrowth from %d to %d records (repeated queries): word index beside FTS5\n%-18s %14s %14s\n",
                small.records, large.records, "query", "first page", "exact count");
    for (size_t k = 0; k < qs.size(); ++k)
      std::printf("%-18s %6.1fx /%5.1fx %6.1fx /%5.1fx\n", qs[k].kind.c_str(),
                  large.page_repeated[k].index / small.page_repeated[k].index,
                  large.page_repeated[k].fts / small.page_repeated[k].fts,
                  large.count_repeated[k].index / small.count_repeated[k].index,
                  large.count_repeated[k].fts / small.count_repeated[k].fts);
  }

  // One stored vector decoded, beside zlib's inflate of the same vector.
  std::vector<std::vector<uint8_t>> zipped;
  brev::indexlib::TermVector v;
  for (const auto& stored : stored_vectors) {
    brev::indexlib::expand_vector(stored.data(), v.data(), int(stored.size()), brev::indexlib::kVectorBytes);
    uLongf length = compressBound(brev::indexlib::kVectorBytes);
    std::vector<uint8_t> z(length);
    compress2(z.data(), &length, v.data(), brev::indexlib::kVectorBytes, Z_DEFAULT_COMPRESSION);
    z.resize(length);
    zipped.push_back(std::move(z));
  }
  const Pair decode = timed_in_turn(
      5, [] {},
      [&] {
        for (const auto& s : stored_vectors)
          brev::indexlib::expand_vector(s.data(), v.data(), int(s.size()), brev::indexlib::kVectorBytes);
      },
      [&] {
        for (const auto& z : zipped) {
          uLongf length = brev::indexlib::kVectorBytes;
          uncompress(v.data(), &length, z.data(), z.size());
        }
      });
  double stored_bytes = 0;
  for (const auto& s : stored_vectors) stored_bytes += double(s.size());
  const double n = double(std::max<size_t>(stored_vectors.size(), 1));
  std::printf("\nOne stored vector (%zu vectors, mean %.0f stored bytes): decode %.1f us, zlib inflate %.1f us\n",
              stored_vectors.size(), stored_bytes / n, decode.index * 1e6 / n, decode.fts * 1e6 / n);

  if (brev::bench::Pg_Figures_Wanted() && !ServerFigures(corpus, largest, qs)) answers_agree = false;

  if (!answers_agree) {
    std::printf("\nFAILED: the word index's re-checked rows differ from FTS5's (see above)\n");
    return 1;
  }
  std::printf("\nThe word index's re-checked rows equal FTS5's for every query at every size.\n");
  return 0;
}
