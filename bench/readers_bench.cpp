// The engine's document readers against the outside converters on the same
// files, in one run: a .doc, an .rtf and an .xls of about 5 MB that the office
// suite writes from seeded text, read to their last character by the engine
// and converted by antiword, unrtf --text and xls2csv; and a deflated ZIP
// member of 100 MB (written by the system's zip) extracted by the engine and
// by unzip -p. Each time is the median of 5 runs after a warm-up.
//
// Goal: the engine at least as fast as each tool (ratio engine / tool <= 1).
//
//   readers_bench [work folder]   (needs soffice with writer and calc,
//   antiword, unrtf, catdoc's xls2csv, zip and unzip)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_tables.h"
#include "engine_run.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDocumentBytes = 5u << 20;
constexpr std::size_t kMemberBytes = 100u << 20;
constexpr int kRuns = 5;

const char* const kWords[] = {"file",   "folder",   "letter",  "minute", "report", "register", "request",
                              "council", "committee", "budget", "contract", "tenant", "survey", "inspection",
                              "permit", "notice",   "archive", "record", "officer", "clerk", "district"};

// Seeded sentences of the registry's vocabulary, about `bytes` long.
std::vector<std::string> Sentences(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> out;
  for (std::size_t size = 0; size < bytes;) {
    std::string sentence;
    for (int w = 0, n = 6 + static_cast<int>(random() % 10); w < n; ++w)
      sentence += std::string(w == 0 ? "" : " ") + kWords[random() % std::size(kWords)];
    sentence += " " + std::to_string(random() % 10000) + ".";
    size += sentence.size() + 1;
    out.push_back(sentence);
  }
  return out;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// The office suite's .doc, .rtf and .xls of about 5 MB in `work`.
bool Make_Documents(const fs::path& work) {
  std::string html = "<html><body>";
  const std::vector<std::string> sentences = Sentences(kDocumentBytes, 5);
  for (std::size_t i = 0; i < sentences.size(); i += 6) {
    html += "<p>";
    for (std::size_t k = i; k < std::min(i + 6, sentences.size()); ++k) html += sentences[k] + " ";
    html += "</p>";
  }
  Write(work / "memo.html", html + "</body></html>");
  // Rows of text cells: the engine's workbook reader renders texts.
  std::string sheet =
      "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Ledger\">";
  for (const std::string& s : Sentences(kDocumentBytes / 2, 7)) {
    const std::size_t half = s.size() / 2;
    sheet += "<table:table-row>";
    for (const std::string& cell : {s.substr(0, half), s.substr(half)})
      sheet += "<table:table-cell office:value-type=\"string\"><text:p>" + cell + "</text:p></table:table-cell>";
    sheet += "</table:table-row>";
  }
  Write(work / "ledger.fods", sheet + "</table:table></office:spreadsheet></office:body></office:document>");
  const std::string office = "cd " + work.string() + " && soffice --headless --norestore -env:UserInstallation=file://" +
                             (work / "profile").string() + " --convert-to ";
  return Run(office + "'doc:MS Word 97' memo.html") && Run(office + "'rtf:Rich Text Format' memo.html") &&
         Run(office + "'xls:MS Excel 97' ledger.fods");
}

// Reads the document to its end through the engine; the characters read.
std::size_t Engine_Read(const std::string& name, std::uint8_t format) {
  using namespace brev::engine;
  Begin_Export_Call();
  ReaderState reader;
  reader.format = format;
  std::size_t count = 0;
  if (Open_Document_Reader(reader, name) == 0)
    for (; reader.current != rc::kEnd; ++count) Read_Reader_Character(reader);
  Close_Document_Reader(reader);
  return count;
}

void Report(const char* what, double engine, double tool) {
  std::printf("%-28s engine %8.3f s   tool %8.3f s   ratio %.2f (goal <= 1.0)\n", what, engine, tool, engine / tool);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "readers_bench");
  fs::create_directories(work);
  for (const char* tool : {"soffice", "antiword", "unrtf", "xls2csv", "zip", "unzip"}) {
    if (!Run(std::string("command -v ") + tool)) {
      std::fprintf(stderr, "readers_bench: %s is not installed\n", tool);
      return 2;
    }
  }
  std::printf("making the documents in %s ...\n", work.c_str());
  if (!Make_Documents(work)) {
    std::fprintf(stderr, "readers_bench: the office suite did not write the documents\n");
    return 1;
  }
  std::string member;
  for (const std::string& s : Sentences(kMemberBytes, 9)) member += s + "\n";
  Write(work / "member.txt", member);
  fs::remove(work / "pack.zip");
  if (!Run("cd " + work.string() + " && zip -q pack.zip member.txt")) return 1;

  fs::current_path(work);
  brev::engine::Begin_Export_Call();
  brev::engine::Config() = brev::engine::IndexConfig();
  for (int i = 2; i < brev::engine::kFormatCount; ++i) brev::engine::Config().formats_set.set(static_cast<std::size_t>(i));
  brev::engine::Load_Allowed_Formats();

  struct Document {
    const char* file;
    std::uint8_t format;
    const char* tool;
  };
  for (const Document& d : {Document{"memo.doc", 25, "antiword"}, Document{"memo.rtf", 20, "unrtf --text"},
                            Document{"ledger.xls", 52, "xls2csv"}}) {
    const std::size_t characters = Engine_Read(d.file, d.format);
    if (characters == 0) {
      std::fprintf(stderr, "readers_bench: the engine read nothing of %s\n", d.file);
      return 1;
    }
    std::printf("%s: %ju bytes, %zu characters read by the engine\n", d.file,
                static_cast<std::uintmax_t>(fs::file_size(d.file)), characters);
    const double engine = bench::Median_Seconds([&] { Engine_Read(d.file, d.format); }, kRuns);
    const std::string command = std::string(d.tool) + " " + d.file + " > /dev/null 2>&1";
    const double tool = bench::Median_Seconds([&] { std::system(command.c_str()); }, kRuns);
    Report(d.file, engine, tool);
  }

  brev::engine::ZipDirectoryCursor cursor;
  if (brev::engine::Find_First_Zip_Entry("pack.zip", cursor) != brev::engine::zip_result::kOk) return 1;
  const double engine = bench::Median_Seconds(
      [&] { brev::engine::Unzip_Member("pack.zip", "engine.out", cursor.local_header_offset, cursor.uncompressed_size); },
      kRuns);
  const double tool = bench::Median_Seconds([] { std::system("unzip -p pack.zip member.txt > unzip.out"); }, kRuns);
  if (fs::file_size("engine.out") != member.size() || fs::file_size("unzip.out") != member.size()) {
    std::fprintf(stderr, "readers_bench: the member did not extract whole\n");
    return 1;
  }
  Report("100 MB deflated member", engine, tool);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
