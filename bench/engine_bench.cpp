// The engine's finds against Xapian and SQLite FTS5 on the same files, in one
// run: the text files of this machine's /usr/share/doc and 100,000 generated
// documents (seeded Zipf vocabulary of 50,000 words, 50 to 2,000 words in
// paragraphs). Each peer indexes the files itself; the engine's index comes
// from the test-support writer (words by the default character classes,
// paragraphs at empty lines). Queries of letter-only words, at least four of
// each kind (one term, AND, OR, phrase, prefix) from frequency bands; each
// query's time is the median of 21 runs after a warm-up. Prints per query the
// three document counts (a difference above 1% flagged) and times, and per
// kind the mean of engine time / faster peer time beside the goal of 1.0.
//
//   engine_bench [work folder]   (ENGINE_BENCH_DOCS: generated documents)
#include <sqlite3.h>
#include <xapian.h>

#include <algorithm>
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

#include "engine/database_open.h"
#include "engine/errors.h"
#include "engine/ombrel.h"
#include "engine/query/find_exports.h"
#include "engine/query/testing/fixture_index.h"

namespace fs = std::filesystem;
using brev::engine::QRB_Record;
using brev::engine::testing::Fixture_Document;
using brev::engine::testing::Fixture_Index;

namespace {

constexpr int kRuns = 21;
constexpr int kVocabulary = 50000;
constexpr int kQueriesPerKind = 4;

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text files of /usr/share/doc: regular, not links, not compressed, no NUL
// in their first 4 KB; copied into the corpus folder.
std::vector<fs::path> Copy_Doc_Files(const fs::path& target) {
  fs::create_directories(target);
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const std::string extension = it->path().extension().string();
    if (extension == ".gz" || extension == ".bz2" || extension == ".xz" || extension == ".zst" || extension == ".zip")
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    if (std::memchr(head, 0, static_cast<std::size_t>(in.gcount())) != nullptr) continue;
    const fs::path copy = target / (std::to_string(files.size() + 1) + ".txt");
    fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing, ec);
    if (!ec) files.push_back(copy);
  }
  return files;
}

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
    const fs::path file = target / (std::to_string(d) + ".txt");
    std::ofstream(file, std::ios::binary) << text;
    files.push_back(file);
  }
  return files;
}

// Letter-only words in lower case, as all three split them.
std::vector<std::string> Letter_Words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += static_cast<char>(c | 0x20);
    } else {
      if (!word.empty() && word.size() <= 20) out.push_back(word);
      word.clear();
    }
  }
  return out;
}

struct Query {
  std::string kind;
  std::vector<std::string> words;  // the prefix for a prefix query
};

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
    const std::size_t at = random() % (sample.size() - 3);
    queries.push_back({"phrase", {sample.begin() + static_cast<std::ptrdiff_t>(at),
                                  sample.begin() + static_cast<std::ptrdiff_t>(at + 2 + k % 2)}});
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

// One peer: indexes the files, then answers a query with its document count.
struct Peer {
  std::string name;
  std::function<std::size_t(const Query&)> count;
};

Peer Engine_Peer(const std::vector<fs::path>& files, const fs::path& folder) {
  Fixture_Index index;
  for (std::size_t i = 0; i < files.size(); ++i) index.Add_Document({files[i].string(), "", 0, Read_File(files[i])});
  index.Write(folder.string());
  static char buffer[240];
  TInstanceInfo info{};
  std::int16_t instance = 0;
  ::Init_Instance(0, (folder.string() + "/").c_str(), &info, &instance, buffer);
  ::Open_Database(folder.string().c_str(), 0, buffer);
  if (buffer[0] != '\0') std::cerr << "engine: " << buffer << "\n";
  return {"engine", [](const Query& q) {
            std::string text;
            if (q.kind == "one-term" || q.kind == "phrase") text = Join(q.words, " ");
            else if (q.kind == "AND") text = Join(q.words, " AND ");
            else if (q.kind == "OR") text = Join(q.words, " OR ");
            else text = q.words[0] + "*";
            QRB_Record summary{};
            ::Perform_Find(text.c_str(), 0, 0, &summary, buffer);
            return static_cast<std::size_t>(summary.documents);
          }};
}

Peer Xapian_Peer(const std::vector<fs::path>& files, const fs::path& folder) {
  {
    Xapian::WritableDatabase db(folder.string(), Xapian::DB_CREATE_OR_OVERWRITE);
    Xapian::TermGenerator generator;
    for (const fs::path& file : files) {
      Xapian::Document document;
      generator.set_document(document);
      generator.index_text(Read_File(file));
      db.add_document(document);
    }
    db.commit();
  }
  auto db = std::make_shared<Xapian::Database>(folder.string());
  return {"xapian", [db](const Query& q) {
            Xapian::Query query;
            if (q.kind == "one-term") query = Xapian::Query(q.words[0]);
            else if (q.kind == "prefix") query = Xapian::Query(Xapian::Query::OP_WILDCARD, q.words[0]);
            else {
              const auto op = q.kind == "AND" ? Xapian::Query::OP_AND
                                              : (q.kind == "OR" ? Xapian::Query::OP_OR : Xapian::Query::OP_PHRASE);
              query = Xapian::Query(op, q.words.begin(), q.words.end());
            }
            Xapian::Enquire enquire(*db);
            enquire.set_query(query);
            return static_cast<std::size_t>(enquire.get_mset(0, db->get_doccount()).size());
          }};
}

Peer Fts5_Peer(const std::vector<fs::path>& files, const fs::path& file) {
  sqlite3* db = nullptr;
  fs::remove(file);
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE docs USING fts5(body); BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO docs(rowid, body) VALUES(?, ?)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text = Read_File(files[i]);
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i + 1));
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  return {"fts5", [db](const Query& q) {
            std::string match;
            if (q.kind == "one-term") match = q.words[0];
            else if (q.kind == "AND") match = Join(q.words, " AND ");
            else if (q.kind == "OR") match = Join(q.words, " OR ");
            else if (q.kind == "phrase") match = "\"" + Join(q.words, " ") + "\"";
            else match = q.words[0] + "*";
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT rowid FROM docs WHERE docs MATCH ?", -1, &select, nullptr);
            sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
            std::size_t rows = 0;
            while (sqlite3_step(select) == SQLITE_ROW) ++rows;
            sqlite3_finalize(select);
            return rows;
          }};
}

double Median_Ms(const std::function<void()>& run) {
  run();  // warm-up
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

void Run_Corpus(const std::string& name, const std::vector<fs::path>& files, const fs::path& work) {
  std::printf("\n== %s: %zu files\n", name.c_str(), files.size());
  const std::vector<Query> queries = Choose_Queries(files);
  if (queries.empty()) {
    std::printf("too few words to choose queries\n");
    return;
  }
  std::vector<Peer> peers{Engine_Peer(files, work / (name + "-engine")), Xapian_Peer(files, work / (name + "-xapian")),
                          Fts5_Peer(files, work / (name + "-fts5.db"))};
  std::map<std::string, std::vector<double>> ratios;
  std::printf("%-9s %-32s %9s %9s %9s %10s %10s %10s %6s\n", "kind", "query", "engine", "xapian", "fts5", "engine ms",
              "xapian ms", "fts5 ms", "ratio");
  for (const Query& q : queries) {
    std::size_t counts[3];
    double times[3];
    for (std::size_t p = 0; p < peers.size(); ++p) {
      counts[p] = peers[p].count(q);
      times[p] = Median_Ms([&] { peers[p].count(q); });
    }
    const double faster_peer = std::min(times[1], times[2]);
    const double ratio = faster_peer > 0 ? times[0] / faster_peer : 0;
    ratios[q.kind].push_back(ratio);
    const std::size_t most = std::max({counts[0], counts[1], counts[2]});
    const std::size_t least = std::min({counts[0], counts[1], counts[2]});
    const bool differ = most > 0 && static_cast<double>(most - least) > 0.01 * static_cast<double>(most);
    std::printf("%-9s %-32s %9zu %9zu %9zu %10.3f %10.3f %10.3f %6.2f%s\n", q.kind.c_str(),
                Join(q.words, " ").substr(0, 32).c_str(), counts[0], counts[1], counts[2], times[0], times[1], times[2],
                ratio, differ ? "  counts differ" : "");
  }
  for (const auto& [kind, values] : ratios) {
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    std::printf("%s %-9s mean engine/faster peer %.2f (goal at most 1.00)%s\n", name.c_str(), kind.c_str(), mean,
                mean <= 1.0 ? "" : "  MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "engine_bench";
  fs::create_directories(work);
  const char* documents = std::getenv("ENGINE_BENCH_DOCS");
  const int generated = documents ? std::max(1, std::atoi(documents)) : 100000;
  Run_Corpus("usr-share-doc", Copy_Doc_Files(work / "doc-files"), work);
  char buffer[240];
  ::Close_Database(buffer);
  ::Close_Instance(buffer);
  Run_Corpus("generated", Generate_Files(work / "generated-files", generated), work);
  return 0;
}
