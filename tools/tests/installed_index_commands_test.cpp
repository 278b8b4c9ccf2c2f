// Every index command over indexes of the size and shape users keep, run as
// the administrator runs them: the installed brevindex of an installation
// that install-layout.sh laid out, on copies of the sample's indexes, on
// 2,000 documents with long names in deep folders, on every format the
// tests can make, and on an index per language. After each command the
// index passes its own check, the next UPDATE finds nothing to do, and the
// installed engine finds in it exactly what it finds in a fresh CREATE over
// the same documents. A command that must refuse leaves the index byte for
// byte as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "dbase_maker.h"
#include "dwg_maker.h"
#include "mail_maker.h"
#include "ombrel_exports.h"
#include "paths/paths.h"
#include "pdf_fixture.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "word_maker.h"
#include "wordperfect_maker.h"
#include "zip_maker.h"

namespace {

namespace fs = std::filesystem;
namespace maker = brev::engine::testing;
using brev::testsupport::ReadFileBytes;
using brev::testsupport::TempDir;
using brev::testsupport::WriteFileBytes;

// The installation, laid out once for the program with the sample: laying
// out takes most of a case's time.
class Installation : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>("/tmp");
    fs::create_directories(home());
    const fs::path log = dir_->path() / "layout.log";
    const int status = std::system(AtTerminal("bash '" LAYOUT_SCRIPT "' '" + prefix().string() + "' --build '" BUILD_DIR
                                              "' > '" + log.string() + "' 2>&1")
                                       .c_str());
    ASSERT_EQ(status, 0) << ReadFileBytes(log);
  }
  void TearDown() override {
    engine_.reset();
    dir_.reset();
  }

  fs::path prefix() const { return dir_->path() / "install"; }
  fs::path program() const { return prefix() / "DOVRANE"; }
  fs::path home() const { return dir_->path() / "home"; }
  // A command run as the user runs it at a terminal, in the test's home.
  std::string AtTerminal(const std::string& command) const {
    return "env -u XDG_DATA_HOME HOME='" + home().string() + "' XDG_CONFIG_HOME='" + (dir_->path() / "config").string() +
           "' " + command;
  }
  // The installed engine, loaded from the program folder once: each find
  // starts an instance of its own on it.
  maker::Ombrel_Exports& Engine() {
    if (!engine_) engine_ = std::make_unique<maker::Ombrel_Exports>((program() / "libombrel.so").string());
    return *engine_;
  }

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<maker::Ombrel_Exports> engine_;
};

Installation* const kInstallation =
    static_cast<Installation*>(::testing::AddGlobalTestEnvironment(new Installation));

// What a find that finds nothing says.
constexpr const char* kNothingFound = " No references satisfied your search terms";

struct Result {
  int status = -1;
  std::string out, err;
};

// What the installed engine finds of each query: the name and hit count of
// every document found, in name order.
using Finds = std::map<std::string, std::vector<std::string>>;

// One body of documents and its index's settings.
struct Corpus {
  Corpus(std::string label_, std::string configuration_)
      : label(std::move(label_)), configuration(std::move(configuration_)) {}
  std::string label;
  std::string configuration;  // TARQ.CFG
  std::string common_words = "a an and the of\r\n";
  fs::path added;             // where a document new since the index was made goes
  std::vector<std::string> queries;  // each found in the fresh index
};

// The index commands, each run on a copy of the corpus's index. A command
// that takes in documents meets one new since the index was made; the
// others meet the documents the index holds. The commands that read the
// rules of TARQ.CFG refuse to run on rules that were not read whole; the
// rebuild and the optimisations reorganise what the index holds and read
// none.
struct Command {
  const char* label;
  std::vector<std::string> words;
  bool takes_in_new;
  bool reads_rules;
  const char* configuration_line = "";  // added to the copy's TARQ.CFG
  const char* leaves = "";              // a file the command makes beside the index
};
const Command kCommands[] = {
    {"CREATE", {"CREATE"}, true, true},
    {"UPDATE", {"UPDATE"}, true, true},
    {"ADD", {"ADD"}, true, true},
    {"PREVIEW", {"PREVIEW", "DETAIL"}, false, true},
    {"REINDEX", {"REINDEX"}, true, true},
    {"REBUILD", {"REBUILD"}, false, false},
    {"OPTIMIZE", {"OPTIMIZE"}, false, false},
    {"OPTIMIZE CD", {"OPTIMIZE", "CD"}, false, false},
    {"OPTIMIZE CD COMPRESS", {"OPTIMIZE", "CD", "COMPRESS"}, false, false},
    {"the backup of an UPDATE", {"UPDATE"}, true, true, "AUTOINDEXBACKUP 2\r\n", "TARQIndexBackups/1/TARQ.IXA"},
};

// The files of an index folder: the index's own and its settings.
std::map<std::string, std::string> FilesOf(const fs::path& index) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(index))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return files;
}

void CopyIndex(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
}

// A rule of TARQ.CFG for the files of `folder` that `pattern` names, in
// quotes (a path with blanks).
std::string Rule(const std::string& keyword, const fs::path& folder, const std::string& pattern,
                 const std::string& options = "") {
  return keyword + " \"" + brev::paths::ToWindows(folder.string()).substr(3) + "\\" + pattern + "\"" + options + "\r\n";
}
std::string Under(const fs::path& folder) {
  return "UNDER " + brev::paths::ToWindows(folder.string()).substr(0, 2) + "\r\n";
}

class InstalledIndexCommands : public ::testing::Test {
 protected:
  Result Brevindex(const fs::path& index, const std::vector<std::string>& words) const {
    std::string command = "'" + (kInstallation->program() / "brevindex").string() + "' --installation '" +
                          kInstallation->prefix().string() + "' --folder '" + index.string() + "'";
    for (const std::string& word : words) command += " '" + word + "'";
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    const int status =
        std::system(kInstallation->AtTerminal(command + " > '" + out.string() + "' 2> '" + err.string() + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
  }

  // A fresh index of the corpus made by CREATE in a folder of its own.
  fs::path Fresh(const Corpus& corpus, const std::string& name) {
    const fs::path index = dir_ / name;
    fs::create_directories(index);
    WriteFileBytes(index / "TARQ.CFG", corpus.configuration);
    WriteFileBytes(index / "TARQ.CWD", corpus.common_words);
    const Result created = Brevindex(index, {"CREATE"});
    EXPECT_EQ(created.status, 0) << corpus.label << "\n" << created.out << created.err;
    return index;
  }

  // What the installed engine, loaded from the installation's program
  // folder and started on its engine folder, finds in the index.
  static Finds FindIn(const fs::path& index, const std::vector<std::string>& queries) {
    using maker::Message_Text;
    maker::Message_Buffer buffer{};
    maker::Ombrel_Exports& engine = kInstallation->Engine();
    std::int16_t instance = 0;
    engine.Init_Instance(0, brev::paths::ToWindows((kInstallation->prefix() / "TARQ").string()).c_str(), nullptr,
                         &instance, buffer);
    EXPECT_EQ(Message_Text(buffer), "");
    engine.Open_Database(brev::paths::ToWindows(index.string()).c_str(), 0, buffer);
    EXPECT_EQ(Message_Text(buffer), "") << index;
    Finds finds;
    for (const std::string& query : queries) {
      brev::engine::QRB_Record summary{};
      engine.Perform_Find(query.c_str(), 0, 0, &summary, buffer);
      const std::string said = Message_Text(buffer);
      if (said != kNothingFound) {
        EXPECT_EQ(said, "") << query;
      }
      std::vector<std::string>& found = finds[query];
      for (std::int32_t n = 1; n <= summary.documents; ++n) {
        brev::engine::THostDocumentRecord record{};
        engine.Get_Document_Record(n, &record, buffer);
        found.push_back(std::string(record.name, strnlen(record.name, sizeof record.name)) + " | " +
                        std::to_string(record.hit_count) + " hits");
      }
      std::sort(found.begin(), found.end());
      engine.Close_Find(buffer);
    }
    engine.Close_Database(buffer);
    engine.Close_Instance(buffer);
    return finds;
  }

  // The index's own check passes, the next UPDATE finds nothing to do, and
  // the finds are those of a fresh index.
  void ExpectSoundAndAsFresh(const fs::path& index, const std::vector<std::string>& queries, const Finds& fresh) {
    const Result check = Brevindex(index, {"SUPPORT", "CHECK"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out.find("FAILED"), std::string::npos) << check.out;
    const Result update = Brevindex(index, {"UPDATE"});
    EXPECT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_NE(update.out.find("Indexes are up to date"), std::string::npos) << update.out << update.err;
    EXPECT_EQ(FindIn(index, queries), fresh);
  }

  // Runs every command of the table on a copy of `base`, an index of the
  // corpus, and checks what each leaves.
  void RunEveryCommand(const Corpus& corpus, const fs::path& base) {
    const auto add_new = [&] {
      WriteFileBytes(corpus.added, "A dispatch about the lighthouse keeper came late.\n");
    };
    const fs::path fresh_index = Fresh(corpus, corpus.label + " fresh");
    const Finds fresh = FindIn(fresh_index, corpus.queries);
    for (const std::string& query : corpus.queries)
      EXPECT_FALSE(fresh.at(query).empty()) << corpus.label << ": the fresh index finds no " << query;
    add_new();
    std::vector<std::string> with_new_queries = corpus.queries;
    with_new_queries.push_back("lighthouse");
    const Finds fresh_with_new = FindIn(Fresh(corpus, corpus.label + " fresh with new"), with_new_queries);
    fs::remove(corpus.added);

    int row = 0;
    for (const Command& command : kCommands) {
      SCOPED_TRACE(corpus.label + ": " + command.label);
      const fs::path index = dir_ / (corpus.label + " " + std::to_string(++row));
      CopyIndex(base, index);
      if (*command.configuration_line)
        std::ofstream(index / "TARQ.CFG", std::ios::app | std::ios::binary) << command.configuration_line;
      if (command.takes_in_new) add_new();
      const Result result = Brevindex(index, command.words);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      if (*command.leaves) {
        EXPECT_TRUE(fs::exists(index / command.leaves)) << command.leaves;
      }
      if (command.takes_in_new)
        ExpectSoundAndAsFresh(index, with_new_queries, fresh_with_new);
      else
        ExpectSoundAndAsFresh(index, corpus.queries, fresh);
      fs::remove(corpus.added);
      fs::remove_all(index);
    }
  }

  TempDir dir_{"/tmp"};
};

// The sample's three indexes, copied from the installation: their rules
// name the installation's image folders.
TEST_F(InstalledIndexCommands, TheSamplesIndexes) {
  int with_documents = 0;
  for (const char* database : {"STANDARD", "GENERAL", "ARCHIVE"}) {
    SCOPED_TRACE(database);
    const fs::path installed = kInstallation->prefix() / "MISC" / "TARQ" / database;
    ASSERT_TRUE(fs::exists(installed / "TARQ.IXA")) << installed;
    const fs::path base = dir_ / (std::string(database) + " base");
    CopyIndex(installed, base);
    Corpus corpus{database, ReadFileBytes(installed / "TARQ.CFG")};
    corpus.common_words = ReadFileBytes(installed / "TARQ.CWD");
    // The words of the fresh index, a fixed spread of them.
    const Result words = Brevindex(Fresh(corpus, std::string(database) + " words"), {"FREQ"});
    std::vector<std::string> all;
    const std::regex word("\t([A-Z][A-Z]+)\toccurs");
    for (auto it = std::sregex_iterator(words.out.begin(), words.out.end(), word); it != std::sregex_iterator(); ++it)
      all.push_back((*it)[1].str());
    if (all.empty()) continue;  // a database of the sample with no stored files
    ++with_documents;
    for (std::size_t i = 0; i < all.size(); i += std::max<std::size_t>(1, all.size() / 8))
      corpus.queries.push_back(all[i]);
    // A document new since the index was made goes to a block folder the
    // rules take in: the database's image folder is named in lower case.
    std::string lower = database;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const fs::path images = fs::weakly_canonical(kInstallation->prefix() / "images" / lower);
    ASSERT_TRUE(fs::is_directory(images)) << images;
    fs::path block = images / "zznew";
    for (const auto& entry : fs::directory_iterator(images))
      if (entry.is_directory()) block = entry.path();
    const bool made_block = fs::create_directories(block);
    corpus.added = block / "DISPATCH.TXT";
    RunEveryCommand(corpus, base);
    if (made_block) fs::remove_all(block);
  }
  EXPECT_GT(with_documents, 0) << "no index of the sample holds a document";
}

// Words of a small vocabulary, so that each find meets a share of the
// documents.
const char* const kHarbourWords[] = {"anchor", "buoy",  "cargo",  "dredger", "estuary", "ferry", "gantry",
                                     "hawser", "inlet", "jetty",  "keel",    "lock",    "mooring"};

// 2,000 small documents whose names run up to 235 characters, in deep
// folders with a dot early and a blank late in the path, as a user's data
// folder has them: names that share far more than their first 20
// characters, and names of every length between.
TEST_F(InstalledIndexCommands, TwoThousandDocumentsWithLongNamesInDeepFolders) {
  const fs::path root = dir_ / ".local" / "share" / "my data" / "harbour works v1.2" / "letters and notes";
  const std::size_t root_length = brev::paths::ToWindows(root.string()).size() - 2;
  ASSERT_LT(root_length, 120u) << root;
  constexpr int kDocuments = 2000;
  for (int n = 0; n < kDocuments; ++n) {
    const fs::path folder = root / ("box " + std::to_string(n % 7) + " of 20" + std::to_string(10 + n % 5));
    fs::create_directories(folder);
    // The name's length in the index: the folder's, its blank, then the file's.
    const std::size_t folder_length = brev::paths::ToWindows(folder.string()).size() - 2;
    const std::size_t wanted = 60 + static_cast<std::size_t>(n * 37) % 176;
    std::string name = "letter " + std::to_string(n) + " about the works";
    const std::size_t file_length = wanted > folder_length + 1 + name.size() + 4 ? wanted - folder_length - 1 - 4 : 0;
    if (name.size() < file_length) name += std::string(file_length - name.size(), 'x');
    std::ofstream(folder / (name + ".txt")) << "Letter " << n << " of the " << kHarbourWords[n % 13] << " and the "
                                            << kHarbourWords[(n / 13) % 13] << ".\n";
  }
  Corpus corpus{"long names", "VERSION 6\r\n" + Under(root) + Rule("ASCII", root, "*\\*.TXT")};
  corpus.added = root / "box 0 of 2010" / "dispatch.txt";
  corpus.queries = {"anchor", "mooring", "letter", "keel AND ferry", "hawser OR inlet"};
  const fs::path base = Fresh(corpus, "long names base");
  const Result listed = Brevindex(base, {"LIST"});
  EXPECT_NE(listed.out.find("Number of documents     " + std::to_string(kDocuments)), std::string::npos)
      << listed.out.substr(listed.out.size() > 400 ? listed.out.size() - 400 : 0);
  RunEveryCommand(corpus, base);
}

// Every format the engine reads that the tests can make, containers and
// messages among them: a ZIP with a text and a Word member, messages with a
// text and a ZIP attachment (one without a Date header), a dBASE table with
// memos, Word, RTF and Excel files, a PDF, WordPerfect 5 and 6, a drawing,
// HTML and XML.
TEST_F(InstalledIndexCommands, EveryFormatTheEngineReads) {
  const fs::path docs = dir_ / "formats" / "kept v2.0" / "all kinds";
  fs::create_directories(docs);
  WriteFileBytes(docs / "NOTE.TXT", "The quartermaster signed the note.\n");
  WriteFileBytes(docs / "PIER.HTM",
                 "<html><head><title>Pier plans</title></head><body><p>pontoon repairs</p></body></html>\n");
  WriteFileBytes(docs / "CAT.XML", "<?xml version=\"1.0\"?>\n<catalogue><entry><title>Harbour Report</title>"
                                   "<body>glaciers retreat</body></entry></catalogue>\n");
  const std::string word_text = "Tenders\x0Dquayside repairs\x0D";
  const std::string word = maker::Compound(
      maker::Make_Word(0xA5EC, {{word_text, false}}, static_cast<std::uint32_t>(word_text.size()), 418, 2, false));
  WriteFileBytes(docs / "QUAY.DOC", word);
  WriteFileBytes(docs / "PACK.ZIP",
                 maker::Make_Zip({{"tender.txt", "Tender for the boathouse roof.\n", 8}, {"offer.doc", word, 8}}));
  WriteFileBytes(docs / "PLANS.EML", maker::With_Attachments());
  WriteFileBytes(docs / "UNDATED.EML",
                 maker::Message("From: Bo Grey <bo@example.org>\r\nSubject: Undated\r\n"
                                "Content-Type: multipart/mixed; boundary=\"M\"\r\n",
                                "\r\n--M\r\n" + maker::kPlain + "the cormorant count\r\n--M\r\n"
                                "Content-Type: text/plain; name=\"count.txt\"\r\n"
                                "Content-Disposition: attachment; filename=\"count.txt\"\r\n\r\n"
                                "seventeen cormorants\r\non the breakwater\r\n--M--\r\n"));
  maker::DBaseMaker staff(0x83, {{"NAME", 'C', 10}, {"NOTES", 'M', 10}});
  staff.Record({"Ada", staff.Memo("harbour pilots\r\nand tides")});
  staff.Record({"Cy", staff.Memo("lockkeeper rota")});
  WriteFileBytes(docs / "STAFF.DBF", staff.Table());
  WriteFileBytes(docs / "STAFF.DBT", staff.Memo_File());
  for (const char* fixture : {"MEMO.DOC", "MEMO.RTF", "LEDGER.XLS", "DIGEST.EML"})
    fs::copy_file(fs::path(FORMAT_FIXTURES) / fixture, docs / fixture);
  brev::vendral::testing::Fixture_Pdf tides;
  tides.pages.push_back({"Tide tables of the estuary", "Spring and neap tides for the coming season"});
  WriteFileBytes(docs / "TIDES.PDF", brev::vendral::testing::Pdf_Bytes(tides));
  WriteFileBytes(docs / "FIVE.WP",
                 maker::Wp5_Document("Quarterly ledger" + maker::Wp5_Note("footnote remark") + " closed"));
  maker::Wp6Maker six;
  WriteFileBytes(docs / "SIX.WPD", six.Document("Annual\x80summit"));
  maker::DwgMaker drawing("AC1014");
  auto title = maker::Dwg_Entity(false, 1);
  drawing.Object(maker::Dwg_Text_Fields(title, false, "Boiler room valve").Bytes());
  WriteFileBytes(docs / "BOILER.DWG", drawing.File());

  Corpus corpus{"formats",
                "VERSION 6\r\nFORMATS ASCII HTML XML WINWORD RTF EXCEL PDF EML ZIP DBASEIII WORDPERFECT AUTOCAD\r\n" +
                    Under(docs) + Rule("DBASEIII", docs, "*.DBF") + Rule("XML", docs, "*.XML") +
                    Rule("AUTO", docs, "*.*")};
  corpus.added = docs / "DISPATCH.TXT";
  corpus.queries = {"quartermaster", "pontoon",   "glaciers", "quayside", "boathouse", "zebra",  "plan",
                    "cormorants",    "pilots",    "lockkeeper", "neap",   "ledger",    "summit", "boiler"};
  RunEveryCommand(corpus, Fresh(corpus, "formats base"));
}

// A small index in each language the engine knows.
TEST_F(InstalledIndexCommands, AnIndexInEveryLanguage) {
  const fs::path docs = dir_ / "languages" / "notes.d";
  fs::create_directories(docs);
  for (int n = 0; n < 5; ++n)
    WriteFileBytes(docs / ("note " + std::to_string(n) + ".txt"),
                   "Note " + std::to_string(n) + " on the " + kHarbourWords[n] + " and the harbour.\n");
  for (const char* language :
       {"European", "InsignifAccents", "Korean", "Chinese", "ChineseHK", "Japanese", "Arabic"}) {
    Corpus corpus{language, "VERSION 6\r\nLANGUAGE " + std::string(language) + "\r\n" + Under(docs) +
                                Rule("ASCII", docs, "*.TXT")};
    corpus.added = docs / "dispatch.txt";
    corpus.queries = {"harbour", "anchor", "cargo OR ferry"};
    RunEveryCommand(corpus, Fresh(corpus, std::string(language) + " base"));
  }
}

// A TARQ.CFG that the run refuses (a link at its name in a folder others
// may write) has every command that reads its rules refuse and leave the
// index byte for byte as it was.
TEST_F(InstalledIndexCommands, ARefusedConfigurationLeavesTheIndexAsItWas) {
  const fs::path docs = dir_ / "refused" / "notes.d";
  fs::create_directories(docs);
  for (int n = 0; n < 5; ++n)
    WriteFileBytes(docs / ("note " + std::to_string(n) + ".txt"), "Note on the " + std::string(kHarbourWords[n]) + ".\n");
  Corpus corpus{"refused", "VERSION 6\r\n" + Under(docs) + Rule("ASCII", docs, "*.TXT")};
  const fs::path index = Fresh(corpus, "refused base");
  const fs::path kept = dir_ / "refused" / "GENERAL.CFG";
  fs::rename(index / "TARQ.CFG", kept);
  fs::create_symlink(kept, index / "TARQ.CFG");
  fs::permissions(index, fs::perms::all);
  const std::map<std::string, std::string> before = FilesOf(index);
  WriteFileBytes(docs / "dispatch.txt", "A dispatch about the lighthouse keeper came late.\n");
  for (const Command& command : kCommands) {
    if (!command.reads_rules) continue;
    SCOPED_TRACE(command.label);
    const Result result = Brevindex(index, command.words);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("File cannot be opened"), std::string::npos) << result.err;
    EXPECT_EQ(FilesOf(index), before);
    EXPECT_FALSE(fs::exists(index / "TARQIndexBackups"));
  }
  fs::permissions(index, fs::perms(0755));
}

}  // namespace
