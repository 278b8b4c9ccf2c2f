// Finds widened by synonym rings on the text files of /usr/share/doc, in one
// run: the engine's index (UPDATE) with a TARQ.SYN of up to 20,000 rings made
// from the WordNet data of this machine; per query word, the find with ring
// synonyms, the same words as the engine's explicit OR query, and SQLite
// FTS5's OR query of them (median of 21 runs taken in turn; document counts
// and the engine's references compared). Beside each median stands the first
// run after a fresh open of the index (the engine's database, FTS5's
// connection): cold caches, and the ring find builds its ring word index.
// The ring result's reference count is printed too (the engine's cost grows
// with references, FTS5's with documents).
//
// Goals: the ring find at most 1.25 x the explicit OR find and no slower than
// FTS5.
//
//   engine_synonym_bench [work folder]   (SYNONYM_BENCH_FILES: at most that
//   many files of the corpus, for a short run)
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doc_corpus.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/ombrel.h"
#include "engine_run.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRings = 20000;
constexpr std::size_t kQueries = 12;
constexpr char kWordNetData[] = "/usr/share/wordnet";
constexpr char kDatabase[] = "D:\\INDEX";

using Ring = std::vector<std::string>;

// Rings of the synsets of WordNet's data files: their one-word, letter-only
// words in upper case, when at least two remain.
std::vector<Ring> WordNet_Rings() {
  std::vector<Ring> rings;
  for (const char* part : {"noun", "verb", "adj", "adv"}) {
    std::ifstream in(fs::path(kWordNetData) / (std::string("data.") + part));
    std::string line;
    while (rings.size() < kRings && std::getline(in, line)) {
      if (line.empty() || line[0] == ' ') continue;  // the licence lines
      std::istringstream fields(line);
      std::string offset, lexicon, type, count_text;
      fields >> offset >> lexicon >> type >> count_text;
      const long count = std::strtol(count_text.c_str(), nullptr, 16);
      std::set<std::string> seen;
      Ring ring;
      for (long w = 0; w < count; ++w) {
        std::string word, lex_id;
        fields >> word >> lex_id;
        if (word.size() < 3 || !std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
          continue;
        std::transform(word.begin(), word.end(), word.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        if (seen.insert(word).second) ring.push_back(word);
      }
      if (ring.size() >= 2) rings.push_back(ring);
    }
  }
  return rings;
}

// TARQ.SYN: one word a line, an empty line after each ring.
void Write_Synonym_File(const fs::path& file, const std::vector<Ring>& rings) {
  std::ofstream out(file, std::ios::binary);
  for (const Ring& ring : rings) {
    for (const std::string& word : ring) out << word << "\r\n";
    out << "\r\n";
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

std::string Joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
  return out;
}

struct Synonym_Query {
  std::string word;                // the term the rings widen
  std::vector<std::string> words;  // every word of every ring that holds it
};

// Ring words of the corpus whose rings hold at least one more word of the
// corpus, from frequent to rarer ones.
std::vector<Synonym_Query> Choose_Queries(const std::vector<fs::path>& files, const std::vector<Ring>& rings) {
  std::map<std::string, int> frequency;
  for (const fs::path& file : files) {
    const std::vector<std::string> words = bench::Letter_Words(bench::Read_File(file));
    for (const std::string& w : std::set<std::string>(words.begin(), words.end())) ++frequency[w];
  }
  std::map<std::string, std::set<std::string>> synonyms;
  for (const Ring& ring : rings)
    for (const std::string& word : ring) synonyms[word].insert(ring.begin(), ring.end());
  std::vector<std::pair<int, std::string>> candidates;
  for (const auto& [word, all] : synonyms) {
    const auto found = frequency.find(Lower(word));
    if (found == frequency.end() || found->second < 3) continue;
    const int others = static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& w) {
      return w != word && frequency.count(Lower(w));
    }));
    if (others >= 1) candidates.emplace_back(found->second, word);
  }
  std::sort(candidates.rbegin(), candidates.rend());
  std::vector<Synonym_Query> queries;
  const std::size_t step = std::max<std::size_t>(1, candidates.size() / kQueries);
  for (std::size_t i = 0; i < candidates.size() && queries.size() < kQueries; i += step) {
    const std::string& word = candidates[i].second;
    const std::set<std::string>& all = synonyms[word];
    std::vector<std::string> words(all.begin(), all.end());
    // The explicit OR must fit a query (255 characters) and hold no operator word.
    const bool operator_word = std::any_of(words.begin(), words.end(), [](const std::string& w) {
      return w == "AND" || w == "OR" || w == "NOT" || w == "NEAR" || w == "BUT" || w == "WITH";
    });
    if (Joined(words, " OR ").size() > 255 || operator_word) continue;
    queries.push_back({word, words});
  }
  return queries;
}


sqlite3* Fts5_Index(const fs::path& file, const std::vector<fs::path>& files) {
  fs::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE docs USING fts5(body); BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO docs(body) VALUES(?)", -1, &insert, nullptr);
  for (const fs::path& path : files) {
    const std::string text = bench::Read_File(path);
    sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  return db;
}

int Fts5_Count(sqlite3* db, const std::string& match) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM docs WHERE docs MATCH ?", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
  int rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) ++rows;
  sqlite3_finalize(select);
  return rows;
}

brev::engine::QRB_Record Engine_Find(const std::string& query, std::uint8_t flags) {
  static char buffer[240];
  brev::engine::QRB_Record summary{};
  ::Perform_Find(query.c_str(), flags, 0, &summary, buffer);
  return summary;
}

// The index open anew: the engine's caches start empty.
void Reopen_Engine(char* buffer) {
  ::Close_Database(buffer);
  ::Open_Database(kDatabase, 0, buffer);
  if (buffer[0] != '\0') std::fprintf(stderr, "open: %s\n", buffer);
}

// The answer of one run and its time in seconds.
template <typename Run>
auto Timed_Run(Run run) {
  const auto start = bench::Clock::now();
  auto answer = run();
  return std::make_pair(answer, bench::Seconds_Since(start));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "engine_synonym_bench");
  fs::remove_all(work);
  fs::create_directories(work);
  bench::Set_Drive_Map(work);
  const std::vector<Ring> rings = WordNet_Rings();
  if (rings.empty()) {
    std::printf("no WordNet data under %s\n", kWordNetData);
    return 1;
  }
  std::vector<fs::path> files = bench::Copy_Doc_Files(work / "DOCFILES");
  if (const char* limit = std::getenv("SYNONYM_BENCH_FILES")) {
    files.resize(std::min(files.size(), static_cast<std::size_t>(std::max(1, std::atoi(limit)))));
    const std::set<fs::path> chosen(files.begin(), files.end());
    for (const auto& entry : fs::directory_iterator(work / "DOCFILES"))
      if (!chosen.count(entry.path())) fs::remove(entry.path());
  }
  std::printf("corpus: %zu files; TARQ.SYN of %zu rings\n", files.size(), rings.size());

  const fs::path index = work / "INDEX";
  fs::create_directories(index);
  std::ofstream(index / "TARQ.CFG", std::ios::binary) << "VERSION 6\r\nUNDER D:\\\r\nASCII DOCFILES\\*.TXT\r\n";
  std::ofstream(index / "TARQ.CWD", std::ios::binary) << "\r\n";  // no common words, as FTS5
  Write_Synonym_File(index / "TARQ.SYN", rings);
  if (bench::Timed_Command(index, "CREATE NOUPDATE") < 0 || bench::Timed_Command(index, "UPDATE") < 0) return 1;
  const fs::path fts5_file = work / "fts5.db";
  sqlite3* fts5 = Fts5_Index(fts5_file, files);
  const std::vector<Synonym_Query> queries = Choose_Queries(files, rings);

  // The index folder is the engine folder too: the open finds TARQ.SYN there.
  char buffer[240] = {};
  TInstanceInfo info{};
  std::int16_t instance = 0;
  ::Init_Instance(0, (index.string() + "/").c_str(), &info, &instance, buffer);
  ::Open_Database(kDatabase, 0, buffer);
  if (buffer[0] != '\0') std::fprintf(stderr, "open: %s\n", buffer);

  std::printf("%-14s %5s %7s %6s %6s %6s %9s %9s %9s %9s %9s %9s\n", "word", "words", "refs", "rings", "OR", "fts5",
              "rings ms", "first", "OR ms", "first", "fts5 ms", "first");
  double ring_total = 0, or_total = 0, fts5_total = 0;
  double ring_first_total = 0, or_first_total = 0, fts5_first_total = 0;
  int at_most_fts5 = 0;  // queries whose ring find is no slower than FTS5
  for (const Synonym_Query& q : queries) {
    const std::string explicit_or = Joined(q.words, " OR ");
    std::vector<std::string> lower;
    for (const std::string& w : q.words) lower.push_back(Lower(w));
    const std::string fts5_or = Joined(lower, " OR ");
    Reopen_Engine(buffer);
    const auto [by_rings, ring_first] = Timed_Run([&] { return Engine_Find(q.word, 1); });
    Reopen_Engine(buffer);
    const auto [by_or, or_first] = Timed_Run([&] { return Engine_Find(explicit_or, 0); });
    sqlite3_close(fts5);
    sqlite3_open(fts5_file.string().c_str(), &fts5);
    const auto [by_fts5, fts5_first] = Timed_Run([&] { return Fts5_Count(fts5, fts5_or); });
    const std::vector<double> medians = bench::Interleaved_Median_Seconds(
        {[&] { Engine_Find(q.word, 1); }, [&] { Engine_Find(explicit_or, 0); }, [&] { Fts5_Count(fts5, fts5_or); }});
    const double ring_s = medians[0], or_s = medians[1], fts5_s = medians[2];
    ring_total += ring_s;
    or_total += or_s;
    fts5_total += fts5_s;
    if (ring_s <= fts5_s) ++at_most_fts5;
    ring_first_total += ring_first;
    or_first_total += or_first;
    fts5_first_total += fts5_first;
    std::printf("%-14s %5zu %7d %6d %6d %6d %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f%s\n", q.word.c_str(), q.words.size(),
                by_rings.references, by_rings.documents, by_or.documents, by_fts5, ring_s * 1000, ring_first * 1000,
                or_s * 1000, or_first * 1000, fts5_s * 1000, fts5_first * 1000,
                by_rings.documents == by_or.documents && by_rings.references == by_or.references ? "" : "  counts differ");
  }
  ::Close_Database(buffer);
  ::Close_Instance(buffer);
  sqlite3_close(fts5);
  const double to_or = or_total > 0 ? ring_total / or_total : 0, to_fts5 = fts5_total > 0 ? ring_total / fts5_total : 0;
  std::printf("ring finds / explicit OR %.2f (goal at most 1.25)%s; ring finds / FTS5 %.2f (goal at most 1.00)%s\n",
              to_or, to_or <= 1.25 ? "" : "  MISSED", to_fts5, to_fts5 <= 1.0 ? "" : "  MISSED");
  std::printf("queries whose ring find is no slower than FTS5: %d of %zu\n", at_most_fts5, queries.size());
  std::printf("first runs (cold): ring finds %.3f ms, explicit OR %.3f ms, FTS5 %.3f ms; ring / explicit OR %.2f, "
              "ring / FTS5 %.2f\n",
              ring_first_total * 1000, or_first_total * 1000, fts5_first_total * 1000,
              or_first_total > 0 ? ring_first_total / or_first_total : 0,
              fts5_first_total > 0 ? ring_first_total / fts5_first_total : 0);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
