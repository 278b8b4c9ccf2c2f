// Index maintenance on the text files of /usr/share/doc, in one run: UPDATE
// builds the index; copies of it are rebuilt by REBUILD, REBUILD CD and
// REBUILD CD COMPRESS (times and file sizes); a query set (words, phrases,
// prefixes, NOT, dates) runs on each index after a fresh open (each query's
// first run, then the median of 21 runs, the document counts compared); and
// every coded block of the
// compressed index is decoded beside zlib's raw inflate of the same plain
// blocks (each deflated alone at level 6).
//
// Goals: REBUILD <= 0.5 x UPDATE; CD COMPRESS <= 2 x REBUILD; compressed
// TARQ.IXB <= 0.9 x the plain CD one (the whole file; each kind of block's
// ratio is reported beside it, without a goal of its own); queries on the
// compressed index <= 1.25 x the plain CD index; decoding >= 0.5 x zlib.
//
// The machine's load changes while the benchmark runs: the four commands run
// in several rounds (each from a new UPDATE) and the ratios are taken within
// each round, their medians reported; the query sets of the two CD indexes
// run in turn, several times.
//
//   engine_maintenance_bench [work folder]   (MAINTENANCE_BENCH_FILES: at most
//   that many files of the corpus, for a short run; MAINTENANCE_BENCH_ROUNDS:
//   rounds of the commands, 3 unless set)
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "doc_corpus.h"
#include "engine_run.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/huffman_code.h"
#include "engine/frame/index_header.h"
#include "engine/frame/ombrel.h"

namespace fs = std::filesystem;

namespace {

using bench::Median_Seconds;
using bench::Set_Drive_Map;
using bench::Timed_Command;

std::int64_t Size(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// Words from frequency bands, phrases, prefixes, NOT and dates of the corpus.
std::vector<std::string> Choose_Queries(const std::vector<fs::path>& files) {
  std::map<std::string, int> frequency;
  std::vector<std::vector<std::string>> samples;
  std::set<std::string> dates;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text = bench::Read_File(files[i]);
    const std::vector<std::string> words = bench::Letter_Words(text);
    for (const std::string& w : std::set<std::string>(words.begin(), words.end())) ++frequency[w];
    if (i % std::max<std::size_t>(1, files.size() / 16) == 0 && words.size() > 8) samples.push_back(words);
    // dd/mm/yyyy dates as the engine recognises them
    for (std::size_t at = 0; dates.size() < 2 && at + 10 <= text.size(); ++at) {
      const char* d = text.data() + at;
      auto digits = [&](int from, int n) {
        for (int k = from; k < from + n; ++k)
          if (d[k] < '0' || d[k] > '9') return false;
        return true;
      };
      if ((at == 0 || d[-1] == ' ') && digits(0, 2) && d[2] == '/' && digits(3, 2) && d[5] == '/' && digits(6, 4) &&
          d[0] <= '3' && d[3] <= '1')
        dates.insert(std::string(d, 10));
    }
  }
  std::vector<std::pair<int, std::string>> ranked;
  for (const auto& [word, count] : frequency)
    if (word.size() >= 4 && count >= 2) ranked.emplace_back(count, word);
  std::sort(ranked.rbegin(), ranked.rend());
  if (ranked.size() < 100 || samples.empty()) return {};
  auto band = [&](std::size_t from, std::size_t k) { return ranked[std::min(ranked.size() - 1, from + 13 * k)].second; };
  const std::size_t middle = ranked.size() / 20, rare = ranked.size() / 4;
  std::vector<std::string> queries = {band(0, 0), band(middle, 1), band(rare, 2), band(0, 3) + " OR " + band(rare, 4)};
  for (std::size_t k = 0; k < 3 && k < samples.size(); ++k) {
    const std::vector<std::string>& s = samples[k];
    const std::size_t at = s.size() / 2;
    queries.push_back("\"" + s[at] + " " + s[at + 1] + "\"");
  }
  for (std::size_t k = 0; k < 3; ++k) queries.push_back(band(middle, 5 + k).substr(0, 4) + "*");
  for (std::size_t k = 0; k < 3; ++k) queries.push_back(band(0, k) + " NOT " + band(middle, 8 + k));
  for (const std::string& date : dates) queries.push_back(date);
  return queries;
}

struct Index_Copy {
  std::string title;
  fs::path folder;
  std::string database;  // its name on drive D:
};

// The query set on an index after a fresh open: per query the document
// count, the time of its first run (cold: the first after the open) and the
// median time of `runs` further runs (warm); the totals of both.
struct Query_Times {
  double warm = 0;
  double cold = 0;
};

Query_Times Run_Queries(const Index_Copy& index, const std::vector<std::string>& queries, std::vector<int>& counts,
                        int runs = 21) {
  char buffer[240] = {};
  ::Close_Database(buffer);
  ::Open_Database(index.database.c_str(), 0, buffer);
  if (buffer[0] != '\0') std::fprintf(stderr, "%s: %s\n", index.title.c_str(), buffer);
  Query_Times total;
  counts.clear();
  for (const std::string& query : queries) {
    brev::engine::QRB_Record summary{};
    const auto start = bench::Clock::now();
    ::Perform_Find(query.c_str(), 0, 0, &summary, buffer);
    total.cold += bench::Seconds_Since(start);
    counts.push_back(summary.documents);
    total.warm += Median_Seconds([&] { ::Perform_Find(query.c_str(), 0, 0, &summary, buffer); }, runs);
  }
  return total;
}

// A CD TARQ.IXB: per kind of block (0 uncoded, 1-3), the stored bytes, and
// the coded blocks with their bit counts.
struct Cd_Block {
  int kind = 0;
  std::int16_t stored = 0;  // length, or bit count of a coded block
  std::size_t at = 0;       // its bytes in the file
  int length = 0;
};

std::vector<Cd_Block> Cd_Blocks(const std::string& ixb, const brev::engine::TIndexHeader& h) {
  std::vector<Cd_Block> blocks;
  for (std::size_t at = brev::engine::kHeaderAndTableBytes; at + 2 <= ixb.size();) {
    Cd_Block b;
    std::memcpy(&b.stored, ixb.data() + at, 2);
    for (int k = 0; k < 3; ++k)
      if (h.ranges[k].first_block <= static_cast<std::int32_t>(at) &&
          static_cast<std::int32_t>(at) <= h.ranges[k].last_block)
        b.kind = k + 1;
    const bool coded = h.compressed && b.kind != 0;
    b.length = coded ? brev::engine::Huffman_Stored_Bytes(b.stored) : b.stored;
    b.at = at + 2;
    if (b.length < 0 || b.at + static_cast<std::size_t>(b.length) > ixb.size()) break;
    blocks.push_back(b);
    at = b.at + static_cast<std::size_t>(b.length);
  }
  return blocks;
}

brev::engine::TIndexHeader Header_Of(const std::string& ixb) {
  brev::engine::TIndexHeader h{};
  std::memcpy(&h, ixb.data(), std::min(ixb.size(), sizeof h));
  return h;
}

// Bytes per kind of block (2-byte length fields included).
std::array<std::int64_t, 4> Bytes_By_Kind(const std::vector<Cd_Block>& blocks) {
  std::array<std::int64_t, 4> bytes{};
  for (const Cd_Block& b : blocks) bytes[static_cast<std::size_t>(b.kind)] += 2 + b.length;
  return bytes;
}

// Decodes every coded block with its kind's stored tree, and inflates the
// same plain blocks deflated alone; prints both rates.
void Compare_Decoding(const std::string& ixb) {
  const brev::engine::TIndexHeader h = Header_Of(ixb);
  const std::vector<Cd_Block> blocks = Cd_Blocks(ixb, h);
  std::array<std::unique_ptr<brev::engine::Huffman_Decoder>, 3> decoders;
  for (int k = 0; k < 3; ++k) {
    const std::size_t tree_at = static_cast<std::size_t>(h.ranges[k].code_table_block) + 2;
    if (tree_at + brev::engine::kHuffmanTreeBytes > ixb.size()) return;
    decoders[static_cast<std::size_t>(k)] = brev::engine::Huffman_Decoder::From_Tree(
        reinterpret_cast<const std::uint8_t*>(ixb.data()) + tree_at, brev::engine::kHuffmanTreeBytes);
    if (!decoders[static_cast<std::size_t>(k)]) {
      std::printf("decode tree %d damaged\n", k + 1);
      return;
    }
  }
  std::vector<const Cd_Block*> coded;
  for (const Cd_Block& b : blocks)
    if (b.kind != 0) coded.push_back(&b);
  std::vector<std::vector<std::uint8_t>> plain(coded.size()), deflated(coded.size());
  std::int64_t plain_bytes = 0;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    const Cd_Block& b = *coded[i];
    if (!decoders[static_cast<std::size_t>(b.kind - 1)]->Decode(
            b.kind, reinterpret_cast<const std::uint8_t*>(ixb.data()) + b.at, b.stored, plain[i])) {
      std::printf("block at %zu does not decode\n", b.at - 2);
      return;
    }
    plain_bytes += static_cast<std::int64_t>(plain[i].size());
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    deflated[i].resize(deflateBound(&z, static_cast<uLong>(plain[i].size())));
    z.next_in = plain[i].data();
    z.avail_in = static_cast<uInt>(plain[i].size());
    z.next_out = deflated[i].data();
    z.avail_out = static_cast<uInt>(deflated[i].size());
    deflate(&z, Z_FINISH);
    deflated[i].resize(z.total_out);
    deflateEnd(&z);
  }
  std::vector<std::uint8_t> out;
  const double huffman = Median_Seconds(
      [&] {
        for (const Cd_Block* b : coded)
          decoders[static_cast<std::size_t>(b->kind - 1)]->Decode(
              b->kind, reinterpret_cast<const std::uint8_t*>(ixb.data()) + b->at, b->stored, out);
      },
      5);
  std::vector<std::uint8_t> inflated(brev::engine::kHuffmanWorkBuffer);
  z_stream z{};
  inflateInit2(&z, -15);
  const double zlib = Median_Seconds(
      [&] {
        for (std::vector<std::uint8_t>& d : deflated) {
          inflateReset(&z);
          z.next_in = d.data();
          z.avail_in = static_cast<uInt>(d.size());
          z.next_out = inflated.data();
          z.avail_out = static_cast<uInt>(inflated.size());
          inflate(&z, Z_FINISH);
        }
      },
      5);
  inflateEnd(&z);
  const double mb = static_cast<double>(plain_bytes) / (1024.0 * 1024.0);
  const double ratio = huffman > 0 ? zlib / huffman : 0;
  std::printf("decoding %zu coded blocks (%.1f MB plain): huffman %.1f MB/s, zlib raw inflate %.1f MB/s; "
              "huffman/zlib %.2f (goal at least 0.50)%s\n",
              coded.size(), mb, huffman > 0 ? mb / huffman : 0, zlib > 0 ? mb / zlib : 0, ratio,
              ratio >= 0.5 ? "" : "  MISSED");
}

const char* Goal(bool met) { return met ? "" : "  MISSED"; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The run's message, e.g. "0.45 (0.43-0.48)": the median and the range.
std::string Median_And_Range(const std::vector<double>& values) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Median(values), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work =
      fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "engine_maintenance_bench");
  fs::remove_all(work);
  fs::create_directories(work);
  Set_Drive_Map(work);
  std::vector<fs::path> files = bench::Copy_Doc_Files(work / "DOCFILES");
  if (const char* limit = std::getenv("MAINTENANCE_BENCH_FILES"))
    files.resize(std::min(files.size(), static_cast<std::size_t>(std::max(1, std::atoi(limit)))));
  // Only the chosen files: the others leave the corpus folder.
  const std::set<fs::path> chosen(files.begin(), files.end());
  for (const auto& entry : fs::directory_iterator(work / "DOCFILES"))
    if (!chosen.count(entry.path())) fs::remove(entry.path());
  std::int64_t text_bytes = 0;
  for (const fs::path& file : files) text_bytes += Size(file);
  std::printf("corpus: %zu files, %.1f MB\n", files.size(), static_cast<double>(text_bytes) / (1024.0 * 1024.0));
  const std::vector<std::string> queries = Choose_Queries(files);

  const fs::path updated = work / "UPDATED";
  const char* rounds_text = std::getenv("MAINTENANCE_BENCH_ROUNDS");
  const int rounds = std::max(1, rounds_text != nullptr ? std::atoi(rounds_text) : 3);
  std::vector<Index_Copy> indexes;
  std::map<std::string, double> times;
  std::vector<double> rebuild_ratios, cd_ratios;
  for (int round = 1; round <= rounds; ++round) {
    fs::remove_all(updated);
    fs::create_directories(updated);
    std::ofstream(updated / "TARQ.CFG", std::ios::binary) << "VERSION 6\r\nUNDER D:\\\r\nASCII DOCFILES\\*.TXT\r\n";
    std::ofstream(updated / "TARQ.CWD", std::ios::binary) << "\r\n";
    if (Timed_Command(updated, "CREATE NOUPDATE") < 0) return 1;
    times["UPDATE"] = Timed_Command(updated, "UPDATE");
    if (times["UPDATE"] < 0) return 1;
    indexes = {{"UPDATE", updated, "D:\\UPDATED"}};
    for (const auto& [title, command] : std::vector<std::pair<std::string, std::string>>{
             {"REBUILD", "REBUILD"}, {"CD", "REBUILD CD"}, {"CD COMPRESS", "REBUILD CD COMPRESS"}}) {
      std::string name = title;
      std::replace(name.begin(), name.end(), ' ', '_');
      const fs::path folder = work / name;
      fs::current_path(work);
      fs::remove_all(folder);
      fs::copy(updated, folder);
      times[title] = Timed_Command(folder, command);
      if (times[title] < 0) return 1;
      indexes.push_back({title, folder, "D:\\" + name});
    }
    rebuild_ratios.push_back(times["REBUILD"] / times["UPDATE"]);
    cd_ratios.push_back(times["CD COMPRESS"] / times["REBUILD"]);
    std::printf("round %d: UPDATE %.2f s, REBUILD %.2f s (%.2f of UPDATE), CD %.2f s, CD COMPRESS %.2f s (%.2f of "
                "REBUILD)\n",
                round, times["UPDATE"], times["REBUILD"], rebuild_ratios.back(), times["CD"], times["CD COMPRESS"],
                cd_ratios.back());
  }
  std::printf("%-12s %9s %12s %12s %12s   (last round)\n", "index", "seconds", "TARQ.IXA", "TARQ.IXB", "TARQ.IXC");
  for (const Index_Copy& index : indexes) {
    std::printf("%-12s %9.2f", index.title.c_str(), times[index.title]);
    for (const char* file : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"})
      std::printf(" %12lld", static_cast<long long>(Size(index.folder / file)));
    std::printf("\n");
  }
  const double rebuild_ratio = Median(rebuild_ratios), cd_ratio = Median(cd_ratios);
  std::printf("REBUILD/UPDATE %s (goal at most 0.50)%s; CD COMPRESS/REBUILD %s (goal at most 2.00)%s; medians of %d "
              "rounds (range)\n",
              Median_And_Range(rebuild_ratios).c_str(), Goal(rebuild_ratio <= 0.5), Median_And_Range(cd_ratios).c_str(),
              Goal(cd_ratio <= 2.0), rounds);

  const std::string cd_ixb = bench::Read_File(work / "CD" / "TARQ.IXB");
  const std::string compressed_ixb = bench::Read_File(work / "CD_COMPRESS" / "TARQ.IXB");
  // Both hold the blocks of one rebuild in one order: the plain index's
  // blocks take the kinds of the compressed index's ranges.
  std::vector<Cd_Block> plain_blocks = Cd_Blocks(cd_ixb, Header_Of(cd_ixb));
  const std::vector<Cd_Block> coded_blocks = Cd_Blocks(compressed_ixb, Header_Of(compressed_ixb));
  for (std::size_t i = 0; i < plain_blocks.size() && i < coded_blocks.size(); ++i) plain_blocks[i].kind = coded_blocks[i].kind;
  const auto plain_kinds = Bytes_By_Kind(plain_blocks);
  const auto coded_kinds = Bytes_By_Kind(coded_blocks);
  const char* kind_names[] = {"uncoded", "reference blocks", "tree pages", "checkpoint blocks"};
  for (std::size_t k = 1; k < 4; ++k) {
    const double ratio = plain_kinds[k] > 0 ? static_cast<double>(coded_kinds[k]) / static_cast<double>(plain_kinds[k]) : 0;
    std::printf("%-18s CD %12lld  compressed %12lld  ratio %.2f (reported)\n", kind_names[k],
                static_cast<long long>(plain_kinds[k]), static_cast<long long>(coded_kinds[k]), ratio);
  }
  const double whole = static_cast<double>(compressed_ixb.size()) / static_cast<double>(cd_ixb.size());
  std::printf("TARQ.IXB compressed/CD %.2f (goal at most 0.90, the whole file)%s\n", whole, Goal(whole <= 0.9));

  char buffer[240] = {};
  TInstanceInfo info{};
  std::int16_t instance = 0;
  ::Init_Instance(0, (updated.string() + "/").c_str(), &info, &instance, buffer);
  std::vector<int> reference_counts;
  for (const Index_Copy& index : indexes) {
    if (index.title == "CD" || index.title == "CD COMPRESS") continue;
    std::vector<int> counts;
    const Query_Times seconds = Run_Queries(index, queries, counts);
    if (index.title == "UPDATE") reference_counts = counts;
    std::printf("queries on %-12s %8.3f ms, first runs %8.3f ms%s\n", index.title.c_str(), seconds.warm * 1000,
                seconds.cold * 1000, counts == reference_counts ? "" : "  DOCUMENT COUNTS DIFFER");
  }
  // The two CD indexes in turn: each set of 7 runs a query after a fresh open.
  std::map<std::string, std::vector<double>> warm_totals, cold_totals;
  std::vector<double> warm_ratios, cold_ratios;
  for (int turn = 0; turn < 7; ++turn) {
    for (const Index_Copy& index : indexes) {
      if (index.title != "CD" && index.title != "CD COMPRESS") continue;
      std::vector<int> counts;
      const Query_Times seconds = Run_Queries(index, queries, counts, 7);
      warm_totals[index.title].push_back(seconds.warm);
      cold_totals[index.title].push_back(seconds.cold);
      if (counts != reference_counts) std::printf("queries on %s: DOCUMENT COUNTS DIFFER\n", index.title.c_str());
    }
    warm_ratios.push_back(warm_totals["CD COMPRESS"].back() / warm_totals["CD"].back());
    cold_ratios.push_back(cold_totals["CD COMPRESS"].back() / cold_totals["CD"].back());
  }
  for (const char* title : {"CD", "CD COMPRESS"})
    std::printf("queries on %-12s %8.3f ms, first runs %8.3f ms (medians of 7 turns)\n", title,
                Median(warm_totals[title]) * 1000, Median(cold_totals[title]) * 1000);
  ::Close_Database(buffer);
  ::Close_Instance(buffer);
  for (std::size_t q = 0; q < queries.size(); ++q)
    std::printf("  %-40s %6d documents\n", queries[q].substr(0, 40).c_str(), reference_counts[q]);
  const double warm_ratio = Median(warm_ratios), cold_ratio = Median(cold_ratios);
  std::printf("queries CD COMPRESS/CD %s (goal at most 1.25)%s; first runs after the open %s (goal at most 1.25)%s; "
              "medians of 7 turns (range)\n",
              Median_And_Range(warm_ratios).c_str(), Goal(warm_ratio <= 1.25), Median_And_Range(cold_ratios).c_str(),
              Goal(cold_ratio <= 1.25));

  Compare_Decoding(compressed_ixb);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
