// The index search library over a real records database: the word index
// tool builds MATR and WORD from file folders, documents and boxes, and THES
// from a synonym list; the searches then read it through the record library,
// as the search program does, and the result list's check text re-tests each
// hit. The tests link the shared library itself.
#include <dlfcn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "noise/noise.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"
#include "testsupport/temp_dir.h"
#include "testsupport/trace_capture.h"
#include "vectors.h"

namespace fs = std::filesystem;
using brev::testsupport::TempDir;

namespace {

// One indexed document as the tests expect it: add_document writes it to the database, and
// checked_hits rebuilds the record's text from it for the re-check.
struct Document {
  int32_t number;
  std::string abstract, author;
};

// Each number must be the entry's position plus one, because checked_hits looks up record r at
// index r - 1. The texts hold near misses on purpose: "Councils" in 7 beside "council" in 1 and 2,
// and "Smyth" in 3 beside "Smith" in 1 and 5.
const std::vector<Document> kDocuments = {
    {1, "City council minutes of the planning meeting", "Smith J"},
    {2, "Council of the city: budget", "Jones A"},
    {3, "Green house gases report", "Smyth K"},
    {4, "The green field and the house", "Brown B"},
    {5, "Company accounts 2026", "Smith J"},
    {6, "Computer systems inventory 12-345", "White W"},
    {7, "Councils and committees", "Green G"},
    {8, "Automobile registration", "Black B"},
};

// Blanks fill the code and the record before anything is copied in, so a three-letter code such as
// BOX keeps a trailing blank and fields that are not set read as blank. The code may have at most
// four characters, since its length is not checked.
FileControlBlock block(short connection, const char* code) {
  FileControlBlock b{};
  std::memset(b.file_code, ' ', 4);
  std::memcpy(b.file_code, code, std::strlen(code));
  std::memset(b.record, ' ', sizeof b.record);
  b.connection = connection;
  return b;
}

// Copies the text without a terminator and without a bounds check: offset plus length must stay
// inside the record, and a text longer than its field runs into the next one.
void put(FileControlBlock& b, int offset, const std::string& text) { std::memcpy(b.record + offset, text.data(), text.size()); }

// Pads with leading zeros to the fixed width of the number fields, so 608 becomes "00000608".
std::string number8(int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", n);
  return digits;
}

}  // namespace

// Parameter: store every vector raw.
class EndToEnd : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The reader captures the fixture and uses folder_, so it is installed before the connection
    // is made and TearDown removes it before the fixture is gone.
    brev::recordio::SetSettingReader([this](std::string_view section, std::string_view key, std::string_view fallback) {
      if (section == "DATABASE" && key == "FileStoreRoot") return folder_.path().string();
      if (section == "DATABASE" && key == "DbType") return std::string("3");
      return std::string(fallback);
    });
    ASSERT_EQ(io_connect(1, &handle_), IO_OK);
    ASSERT_EQ(io_setDirectory(handle_, (folder_ / "db").c_str(), "TST"), IO_OK);
    fs::create_directories(folder_ / "db");
    make_database();
    // A word in two groups; groups that share no word stay apart.
    std::ofstream(folder_ / "synonyms.txt") << "automobile car motor\n\ninventory  stock\nstock accounts\n";
    // The tool has to run after make_database, whose records it indexes, and before the searches
    // below open MATR, WORD and THES.
    ASSERT_EQ(run_tool("--synonyms '" + (folder_ / "synonyms.txt").string() + "'"), 0);
    // These blocks are members because the index library is handed their addresses and goes on
    // searching after SetUp returns.
    matr_ = block(handle_, "MATR");
    word_ = block(handle_, "WORD");
    thes_ = block(handle_, "THES");
    ASSERT_EQ(io_open(&matr_, ""), IO_OK);
    ASSERT_EQ(io_open(&word_, ""), IO_OK);
    ASSERT_EQ(io_open(&thes_, ""), IO_OK);
    ASSERT_EQ(index_open(&matr_, &word_, &thes_), 0);
    // The tests of one process share the library's word lists, and
    // NoiseImportantAndSynonymSearches adds to both, so each test starts by emptying them.
    clear_noise();
    clear_important();
  }
  // Takes things down in the reverse order of SetUp: the index first, while its connection still
  // exists, and the setting reader last.
  void TearDown() override {
    index_close();
    io_disconnect(1, handle_);
    io_appTerminate();
    brev::recordio::SetSettingReader(nullptr);
  }

  // Opens and closes a block of its own, so that a test can also add a record after SetUp, while
  // the search files are open.
  void add_document(const Document& d) {
    FileControlBlock docs = block(handle_, "DOCS");
    ASSERT_EQ(io_open(&docs, ""), IO_OK);
    put(docs, 0, "D" + number8(d.number));
    put(docs, 24, number8(d.number));
    put(docs, 588, "BC" + number8(d.number));  // a unique key
    put(docs, 32, d.author);
    put(docs, 109, d.abstract);
    ASSERT_EQ(io_add(&docs), IO_OK);
    io_close(&docs);
  }

  void make_database() {
    FileControlBlock conf = block(handle_, "CONF");
    ASSERT_EQ(io_create(&conf, ""), IO_OK);
    put(conf, 0, "C00");
    // The three counters start too low, at 5, 0 and 0. The tool has to raise them to the highest
    // document, file and box numbers, and TheToolWritesEveryVectorInTheChosenForms expects 608, 12
    // and 31.
    put(conf, 43, number8(5));
    put(conf, 51, number8(0));
    put(conf, 952, number8(0));
    // Important words for the tool, each padded with blanks to the same width.
    // NoiseImportantAndSynonymSearches gives the search side the same two through index_important;
    // the two lists have to agree.
    put(conf, 443, "HOUSE       GREEN       ");
    put(conf, 866, "N");
    put(conf, 868, "0");
    put(conf, 869, "N");
    ASSERT_EQ(io_add(&conf), IO_OK);

    FileControlBlock docs = block(handle_, "DOCS");
    ASSERT_EQ(io_create(&docs, ""), IO_OK);
    for (const Document& d : kDocuments) add_document(d);
    // Many records with one shared word make its vectors dense at the
    // front, so that the splay-coded form is written too.
    for (int32_t n = 9; n <= 608; ++n) add_document({n, "Filler common entry", "Nobody"});

    // The one file has number 12 and the one box number 31, so a hit shows which record was found,
    // and neither can be taken for a count.
    FileControlBlock file = block(handle_, "FILE");
    ASSERT_EQ(io_create(&file, ""), IO_OK);
    put(file, 0, "F1");
    put(file, 84, number8(12));
    put(file, 148, "Council correspondence");
    put(file, 610, "Letters to the council");
    ASSERT_EQ(io_add(&file), IO_OK);
    FileControlBlock box = block(handle_, "BOX");
    ASSERT_EQ(io_create(&box, ""), IO_OK);
    put(box, 0, "BOX1");
    put(box, 40, "Council archive 1990");
    put(box, 268, number8(31));
    ASSERT_EQ(io_add(&box), IO_OK);
    // The box's other content: one text in pieces of 500 characters, joined
    // in line order.
    FileControlBlock cont = block(handle_, "CONT");
    ASSERT_EQ(io_create(&cont, ""), IO_OK);
    for (const auto& [line, text] : {std::pair{"002", "graphs of the site"}, std::pair{"001", "Loose plans and photo"}}) {
      // The block is reused, so it is blanked to keep the text of the previous line out of this
      // one.
      std::memset(cont.record, ' ', sizeof cont.record);
      put(cont, 0, number8(31) + line);
      put(cont, 11, text);
      ASSERT_EQ(io_add(&cont), IO_OK);
    }
  }

  // The word index tool runs as its own process on the same database; its
  // exit status, or -1 when it did not exit.
  int run_tool(const std::string& options) {
    // The shell parses this line: the paths stand in single quotes and must not contain one, and
    // the options go in as they are, so callers quote their own file names.
    const std::string command = std::string(BREVWORDINDEX) + " '" + (folder_ / "db").string() + "' TST" +
                                (GetParam() ? " --raw " : " ") + options + " > /dev/null 2>&1";
    // std::system returns only when the tool has ended, so its database changes are complete
    // before the test goes on.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<int32_t> walk() {
    std::vector<int32_t> out;
    // The number goes in as the place to continue from and comes back as the next hit, so it
    // starts at 0, below the first record. Any nonzero return ends the walk.
    int32_t r = 0;
    while (index_next(&r) == 0) out.push_back(r);
    return out;
  }
  // Copies the line into a writable, zero-terminated buffer for index_search. As the tests use it,
  // field 0 searches files, 1 abstracts, 2 authors and 3 boxes, and a phrase value of -1 asks for
  // the words in order.
  short search(const std::string& line, short field, short phrase = 0) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    return index_search(text.data(), field, phrase);
  }
  // The hits that pass the documents list's re-check.
  std::vector<int32_t> checked_hits() {
    std::vector<int32_t> out;
    for (int32_t r : walk()) {
      // Numbers above 8 are all taken for filler records. Tests that expect a file, a box or the
      // added document 609 therefore compare walk() instead, since this text would be the wrong
      // one for them.
      const Document* d = r <= 8 ? &kDocuments[size_t(r - 1)] : nullptr;
      // The bytes 2 and 3 open the abstract and the author, so that the re-check can tell the
      // field groups apart. "\x02" is a literal of its own because the F of "Filler" would
      // otherwise be read as another hex digit.
      std::string text = d ? "\x02" + d->abstract + "\x03" + d->author : "\x02" "Filler common entry\x03Nobody";
      const short rc = index_check(text.data());
      // A negative result is an error, 0 rejects the candidate and a positive one accepts it.
      EXPECT_GE(rc, 0);
      if (rc > 0) out.push_back(r);
    }
    return out;
  }

  TempDir folder_;
  short handle_ = 0;
  FileControlBlock matr_{}, word_{}, thes_{};
};

TEST_P(EndToEnd, TheToolWritesEveryVectorInTheChosenForms) {
  std::set<int> forms;
  std::set<int> parts_of_vector;
  FileControlBlock scan = block(handle_, "MATR");
  ASSERT_EQ(io_open(&scan, ""), IO_OK);
  // Zeros in place of the blanks give the lowest possible key, so the scan begins at the first
  // record of the file.
  std::memset(scan.record, 0, sizeof scan.record);
  ASSERT_EQ(io_start(&scan, 0, 0, 1), IO_OK);
  int records = 0, vectors = 0;
  while (io_next(&scan, 0) == IO_OK) {
    ++records;
    const auto* rec = reinterpret_cast<const brev::indexlib::MatrixRecord*>(scan.record);
    // A vector may take several records. Only its first part is numbered '1', so this counts each
    // vector once, and the first data byte of that part tells the form it is stored in.
    if (rec->part == '1') {
      ++vectors;
      forms.insert(rec->data[0]);
    }
  }
  io_endstart(&scan);
  EXPECT_EQ(vectors, brev::indexlib::kMatrVectorCount);
  if (GetParam()) {
    // A raw vector takes nine records whatever it holds; the compressed forms must average fewer
    // than two.
    EXPECT_EQ(records, 9 * vectors);
  } else {
    EXPECT_EQ(forms, (std::set<int>{0, 1})) << "both compressed forms are in use";
    EXPECT_LT(records, 2 * vectors);
  }

  FileControlBlock conf = block(handle_, "CONF");
  io_open(&conf, "");
  put(conf, 0, "C00");
  ASSERT_EQ(io_read(&conf, 0, 0), IO_OK);
  EXPECT_EQ(std::string(conf.record + 43, 8), "00000608");
  EXPECT_EQ(std::string(conf.record + 51, 8), "00000012");
  EXPECT_EQ(std::string(conf.record + 952, 8), "00000031");
}

TEST_P(EndToEnd, WordPhrasePrefixAndCodeSearches) {
  // All options are off here; the fourth one, which SynonymSearchesThroughTheToolsThesaurus sets
  // to 1, turns synonyms on.
  index_option(0, 0, 0, 0);
  // index_start begins a new search and takes the highest record number to consider, here the last
  // filler document.
  index_start(608);
  ASSERT_EQ(search("council", 1), 0);
  // Record 7 holds only "Councils", which is a different word, so it must not appear.
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{1, 2}));

  index_start(608);
  ASSERT_EQ(search("city council", 1, -1), 0);
  // Record 2 holds both words as "Council of the city", in the other order, so only record 1 has
  // the phrase.
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{1})) << "the phrase keeps its order";

  index_start(608);
  ASSERT_EQ(search("comp*", 1), 0);
  // "Company" and "Computer" match the prefix; "committees" in record 7 shares only its first
  // three letters.
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{5, 6}));

  index_start(608);
  ASSERT_EQ(search("12345", 1), 0);
  // The record holds "12-345": the hyphen does not count when a code is compared.
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{6}));

  index_start(608);
  ASSERT_EQ(search("smith", 2), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{1, 5}));

  index_start(12);
  ASSERT_EQ(search("council", 0), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{12}));
  index_start(31);
  ASSERT_EQ(search("archive", 3), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{31}));
  index_start(31);
  ASSERT_EQ(search("plans photographs", 3), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{31})) << "the box's other content is indexed with its description";

  index_start(608);
  ASSERT_EQ(search("common", 1), 0);
  int32_t count = 0;
  EXPECT_EQ(index_estimate(&count), 0);
  // The filler documents run from 9 to 608, which makes 600, and no other abstract holds the word.
  EXPECT_EQ(count, 600);
}

TEST_P(EndToEnd, ASearchSeesVectorsTheToolRewroteInAnotherProcess) {
  index_option(0, 0, 0, 0);
  index_start(608);
  ASSERT_EQ(search("registration", 1), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{8}));  // its vectors are now decoded and kept

  // The word is searched once before this, so that its old vectors are already in this process's
  // memory when the tool rewrites them in the database.
  add_document({609, "Registration of the new archive", "Grey G"});
  ASSERT_EQ(run_tool(""), 0);
  // The limit goes up to 609, or the new record would lie outside the search.
  index_start(609);
  ASSERT_EQ(search("registration", 1), 0);
  const std::vector<int32_t> hits = walk();
  // Looks for the two numbers instead of comparing the whole list, because a walk without the
  // re-check may also hold records that lack the word.
  EXPECT_NE(std::find(hits.begin(), hits.end(), 609), hits.end()) << "the rewritten vectors are read afresh";
  EXPECT_NE(std::find(hits.begin(), hits.end(), 8), hits.end());
}

TEST_P(EndToEnd, NoiseImportantAndSynonymSearches) {
  index_noise("THE");
  index_option(0, 0, 0, 0);
  index_start(608);
  int32_t count = 5;
  ASSERT_EQ(search("the", 1), 0);
  EXPECT_EQ(index_estimate(&count), -1) << "only noise: no significant words";

  char house[] = "HOUSE", green[] = "GREEN";
  index_important(house);
  index_important(green);
  index_start(608);
  ASSERT_EQ(search("green house", 1), 0);
  // Two words on a line are ANDed and need not be adjacent: record 4 has "green field and the
  // house".
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{3, 4}));
  index_start(608);
  ASSERT_EQ(search("green", 2), 0);
  // Only record 7 has Green as its author. Records 3 and 4 have the word in their abstracts and
  // must stay out of an author search.
  EXPECT_EQ(walk(), (std::vector<int32_t>{7})) << "important words have a vector per field group";
}

// The thesaurus the tool writes from its synonym list: a term finds the
// records that hold only one of its synonyms, and the re-check accepts them.
TEST_P(EndToEnd, SynonymSearchesThroughTheToolsThesaurus) {
  // Each case is a search line, the synonym switch and the hits left after the re-check. "stock"
  // is in two groups of the list, so it reaches "inventory" in record 6 and "accounts" in record
  // 5, while "inventory" reaches only its own group.
  const struct {
    const char* line;
    short synonyms;
    std::vector<int32_t> hits;
  } cases[] = {
      {"car", 1, {8}},                   // the record holds only "automobile"
      {"car", 0, {}},
      {"automobile", 1, {8}},
      {"motor registration", 1, {8}},    // widened term ANDed with a plain one
      {"stock", 1, {5, 6}},              // in two groups: the words of both
      {"inventory", 1, {6}},             // not the words of stock's other group
      {"accounts", 1, {5}},
  };
  for (const auto& c : cases) {
    index_option(0, 0, 0, c.synonyms);
    index_start(608);
    ASSERT_EQ(search(c.line, 1), 0) << c.line;
    EXPECT_EQ(checked_hits(), c.hits) << c.line << ", synonyms " << c.synonyms;
  }
}

// The re-check traces each comparison and each synonym it tries.
TEST_P(EndToEnd, TheRecheckTracesItsComparisons) {
  // The capture has to exist before the search and the re-check run, since their trace lines are
  // what the test reads.
  const brev::testsupport::TraceCapture capture(2);
  index_option(0, 0, 0, 1);
  index_start(608);
  ASSERT_EQ(search("car", 1), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{8}));
  std::string trace = capture.Text();
  // Folds the trace to upper case, so the expected strings below match whatever case the terms are
  // traced in.
  for (char& c : trace) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(trace.find(": CMPTOKENS\n"), std::string::npos);
  EXPECT_NE(trace.find(": CMPTOKENS: SRCHTOKEN->TERM=CAR BASETOKEN->TERM="), std::string::npos);
  EXPECT_NE(trace.find(": CMPTOKENS: SYNLIST->TERM=AUTOMOBILE\n"), std::string::npos);
}

// A rebuild without a list keeps the thesaurus; a bad list fails before the
// database is touched.
TEST_P(EndToEnd, TheThesaurusSurvivesARebuildWithoutAListAndABadList) {
  // The first group is well formed and the second has a single word, which makes the list bad.
  // Searching for "vehicle" at the end shows that not even the good group was written.
  std::ofstream(folder_ / "bad.txt") << "car vehicle\nlonely\n";
  // Exit status 1 stands for a list that is bad or cannot be read, and 2 for an option without its
  // value.
  EXPECT_EQ(run_tool("--synonyms '" + (folder_ / "bad.txt").string() + "'"), 1);
  EXPECT_EQ(run_tool("--synonyms '" + (folder_ / "missing.txt").string() + "'"), 1);
  EXPECT_EQ(run_tool("--synonyms"), 2);
  EXPECT_EQ(run_tool(""), 0);
  index_option(0, 0, 0, 1);
  index_start(608);
  ASSERT_EQ(search("car", 1), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{8}));
  index_start(608);
  ASSERT_EQ(search("vehicle", 1), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{})) << "nothing of the bad list was written";
}

TEST_P(EndToEnd, SetOperations) {
  index_option(0, 0, 0, 0);
  index_start(608);
  ASSERT_EQ(search("council", 1), 0);
  ASSERT_EQ(search("city", 1), 0);
  // Each search leaves a result of its own, and index_and replaces the last two with their
  // intersection. Both words are in records 1 and 2, so the order of the words makes no difference
  // here.
  ASSERT_EQ(index_and(), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{1, 2}));

  index_start(608);
  ASSERT_EQ(search("green", 1), 0);
  ASSERT_EQ(search("accounts", 1), 0);
  ASSERT_EQ(index_or(), 0);
  ASSERT_EQ(search("gases", 1), 0);
  // The OR gives 3, 4 and 5: "green" is in 3 and 4, "accounts" in 5. NOT then takes the latest
  // result, "gases" in record 3, away from it and leaves 4 and 5.
  ASSERT_EQ(index_not(), 0);
  int32_t count = 0;
  EXPECT_EQ(index_estimate(&count), 0);
  EXPECT_EQ(checked_hits(), (std::vector<int32_t>{4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Forms, EndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Raw" : "Compressed"; });

TEST(SharedLibrary, LoadsUnderBothNamesWithItsExports) {
  for (const char* name : {"libbrantel32.so", "libbrantelq32.so"}) {
    // RTLD_NOW resolves every function the library needs at load time, so an unresolved one fails
    // here and not at a later call.
    void* lib = dlopen((fs::path(BRANTEL32_DIR) / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* symbol :
         {"index_open", "index_close", "index_option", "index_start", "index_search", "index_and", "index_or",
          "index_not", "index_estimate", "index_next", "index_check", "index_important", "find_important",
          "clear_important", "c_bopen", "c_bread", "c_bwrite", "c_bclose", "c_time", "c_delay", "CBL_Mktemp",
          "CBL_Remove", "CBL_Time", "CBL_Convdate", "SplitPath", "FCopyLocalRemote", "FCopyRemoteLocal",
          "CopyEDFile", "SetCurDir", "FindAppIndex", "WriteAppIdxInst", "FindAppInstance", "io_open_dmslog",
          "io_write_dmslog", "io_close_dmslog", "GetError", "IsWin32", "MemoryCopy", "CountNol", "CountEffLen",
          "upper", "lower", "DLLBaseWnd"})
      EXPECT_NE(dlsym(lib, symbol), nullptr) << name << ": " << symbol;
    // The mangled name spells out the function's parameter types, so it must be changed together
    // with the signature, or the lookup finds nothing for the wrong reason.
    EXPECT_EQ(dlsym(lib, "_ZN4brev8indexlib11vector_nextERKSt5arrayIhLm9144EEi"), nullptr) << "internals stay hidden";
    using IsWin32Fn = short (*)();
    EXPECT_EQ(reinterpret_cast<IsWin32Fn>(dlsym(lib, "IsWin32"))(), -1);
    dlclose(lib);
  }
}

// Transfers through the record library's direct access: names stay inside
// its file store.
TEST(Transfers, RoundTripInsideTheStoreAndNothingOutsideIt) {
  TempDir root;
  // Captures root by reference, so the reader is removed at the end of the test, before root is
  // destroyed.
  brev::recordio::SetSettingReader([&](std::string_view section, std::string_view key, std::string_view fallback) {
    if (section == "DATABASE" && key == "FileStoreRoot") return root.path().string();
    if (section == "DATABASE" && key == "DbType") return std::string("3");
    return std::string(fallback);
  });
  short handle = 0;
  ASSERT_EQ(io_connect(1, &handle), IO_OK);
  fs::create_directories(root / "store");
  ASSERT_EQ(io_setDirectory(handle, root.path().c_str(), "TST"), IO_OK);
  const std::string local = (root / "local.dat").string(), back = (root / "back.dat").string();
  std::ofstream(local, std::ios::binary) << std::string(5000, 'q');
  const std::string remote = (root / "store").string() + "\\DOC.DAT";
  // The stored file starts out longer than the new one, 9000 bytes against 5000, so a copy that
  // only wrote over its front would leave 4000 old bytes and fail the comparison.
  std::ofstream(root / "store" / "DOC.DAT", std::ios::binary) << std::string(9000, 'o');

  // Local names here are POSIX paths, which the path boundary passes through.
  EXPECT_EQ(FCopyLocalRemote(handle, local.c_str(), remote.c_str()), 0);
  std::ifstream stored(root / "store" / "DOC.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), std::string(5000, 'q'));
  EXPECT_FALSE(fs::exists(root / "store" / "DOC.DAT.~tmp"));
  EXPECT_EQ(FCopyRemoteLocal(handle, remote.c_str(), back.c_str()), 0);
  EXPECT_EQ(fs::file_size(back), 5000u);

  const std::string missing = (root / "store").string() + "\\NONE.DAT";
  // The copy reports the missing source, and back.dat must keep the 5000 bytes of the copy before
  // it.
  EXPECT_EQ(FCopyRemoteLocal(handle, missing.c_str(), back.c_str()), -6);
  EXPECT_FALSE(fs::exists(root / "store" / "NONE.DAT")) << "a read makes no file in the store";
  EXPECT_EQ(fs::file_size(back), 5000u);

  // The name starts inside the store and climbs out of it with ".." steps. It is refused with -3
  // in both directions, a different code from the -6 of a missing file.
  const std::string outside = (root / "store").string() + "\\..\\..\\..\\..\\..\\etc\\passwd";
  EXPECT_EQ(FCopyRemoteLocal(handle, outside.c_str(), back.c_str()), -3);
  EXPECT_EQ(fs::file_size(back), 5000u) << "a refused copy leaves the local file";
  EXPECT_EQ(FCopyLocalRemote(handle, local.c_str(), outside.c_str()), -3);

  io_disconnect(1, handle);
  brev::recordio::SetSettingReader(nullptr);
}
