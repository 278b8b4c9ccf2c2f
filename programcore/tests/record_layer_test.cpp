// The record layer over the real record library, with stand-in entry points
// where a rule is about how the layer treats an answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/fcb_table.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/unreachable_records.h"
#include "message_recorder.h"
#include "recordio/recordio_config.h"

namespace brev::core {
namespace {

using layouts::FileLayout;
using layouts::KeyLayout;
using layouts::KeySegment;

// One key over the first ten bytes of the record, shared by the three small layouts below, so that
// a record is told apart by those bytes alone.
constexpr std::array kFileKey{KeySegment{0, 10}};
constexpr std::array kFileKeys{KeyLayout{0, true, kFileKey}};
constexpr FileLayout kFileLayout{13, "FILE", "file", {}, kFileKeys};
constexpr FileLayout kMatrLayout{30, "MATR", "matr", {}, kFileKeys};
constexpr FileLayout kWordLayout{25, "WORD", "word", {}, kFileKeys};

// Gives each case an empty folder, fresh control blocks and a layout source that knows three
// files. The blocks, the status and the replaced library calls are global, so whatever a case
// changes has to be undone before the next one starts.
class RecordLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/record-layer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // A code is matched by its start, so whatever follows the four letters does not matter; a code
    // of another file gets null.
    recordio::SetLayoutSource([](std::string_view code) -> const FileLayout* {
      return code.starts_with("FILE") ? &kFileLayout : code.starts_with("MATR") ? &kMatrLayout : code.starts_with("WORD") ? &kWordLayout : nullptr;
    });
    // The blocks are reset before InitFileCodes runs, as the reset would wipe the codes it writes.
    for (int n = 0; n < kFcbCount; ++n) Fcb(layouts::RecordFileNumbered(n)) = FileControlBlock{};
    InitFileCodes();
    db_io_erc = 0;
  }
  void TearDown() override {
    // The replaced calls go first, so that the shutdown below does not run into a case's own entry
    // points; the folder is removed last, after the library has ended its work.
    SetRecordCalls({});
    SetIndexLibrary({});
    db_io_appTerminate();
    recordio::SetLayoutSource(nullptr);
    std::filesystem::remove_all(folder_);
  }
  // Connects and points the connection at the case's folder under the prefix TST. The handle is
  // returned so that a case can later turn the same connection to another prefix, which makes it
  // another database.
  int16_t Connect() {
    int16_t handle = 0;
    db_io_connect(1, handle);
    EXPECT_EQ(db_io_erc, 0);
    db_io_setDirectory(handle, folder_, "TST");
    EXPECT_EQ(db_io_erc, 0);
    return handle;
  }
  // Blanking the buffer first pads the key to its ten bytes; the copy leaves out the number's
  // terminating zero, which would otherwise become part of the key.
  static void PutFileNumber(const char* number) {
    ClearRecordBuffer(kFile);
    std::memcpy(Fcb(kFile).record, number, std::strlen(number));
  }
  std::string folder_;
};

TEST_F(RecordLayer, FileCodesAndVariants) {
  EXPECT_EQ(std::string(Fcb(kAo).file_code, 4), "AO  ");
  // Three blocks share the code PL and differ in the variant alone. The variants do not rise with
  // the names: kPl27 has 2 and kPl28 has 1.
  for (auto [file, variant] : {std::pair{kPl, 0}, {kPl27, 2}, {kPl28, 1}}) {
    EXPECT_EQ(std::string(Fcb(file).file_code, 4), "PL  ") << layouts::FileNumber(file);
    EXPECT_EQ(Fcb(file).variant, variant) << layouts::FileNumber(file);
  }
  // These blocks have no file code and keep the four zero bytes of the reset, not blanks.
  for (int block : {0, 80, 81, 82})
    EXPECT_EQ(std::string(Fcb(layouts::RecordFileNumbered(block)).file_code, 4), std::string(4, '\0')) << block;
  EXPECT_EQ(std::string(Fcb(kRule).file_code, 4), "RULE");
  // The last block is 82; a number past either end throws instead of reaching memory outside the
  // table.
  EXPECT_THROW(db_io_read(layouts::RecordFileNumbered(83), 0, 0), std::out_of_range);
  EXPECT_THROW(ClearRecordBuffer(layouts::RecordFileNumbered(-1)), std::out_of_range);
}

TEST_F(RecordLayer, ConnectionsReachEveryFileButBlockZero) {
  // The value 77 marks block 0, so that a connect writing to it would show.
  Fcb(layouts::RecordFileNumbered(0)).connection = 77;
  int16_t handle = Connect();
  for (int n = 1; n < kFcbCount; ++n) ASSERT_EQ(Fcb(layouts::RecordFileNumbered(n)).connection, handle) << n;
  EXPECT_EQ(Fcb(layouts::RecordFileNumbered(0)).connection, 77);
  db_io_set_connection(42);
  EXPECT_EQ(Fcb(layouts::RecordFileNumbered(82)).connection, 42);
  EXPECT_EQ(Fcb(layouts::RecordFileNumbered(0)).connection, 77);
  int16_t got = 0;
  db_io_get_connection(got);
  EXPECT_EQ(got, 42);

  // A failed connect leaves every block alone: by status and by exception.
  SetRecordCalls({.connect = [](short, short* h) -> short { *h = 9; return 1; }});
  int16_t failed = 0;
  db_io_connect(1, failed);
  EXPECT_EQ(db_io_erc, kConnectFailed);
  EXPECT_EQ(Fcb(kCal).connection, 42);
  // The exception is turned into the same status as a refused connect and does not reach the
  // caller.
  SetRecordCalls({.connect = [](short, short*) -> short { throw std::runtime_error("no library"); }});
  db_io_connect(1, failed);
  EXPECT_EQ(db_io_erc, kConnectFailed);
  EXPECT_EQ(Fcb(kCal).connection, 42);
}

TEST_F(RecordLayer, StatusRules) {
  Connect();
  // Nothing has created the file in this empty folder, so the library itself gives this answer.
  db_io_open(kFile, "");
  EXPECT_EQ(db_io_erc, IO_NO_FILE) << "other statuses pass unchanged";
  // This status is the exception to the rule above: the layer turns it into its own
  // kHeldElsewhere, on both ways of opening.
  SetRecordCalls({.open = [](FileControlBlock*, const char*) -> short { return IO_HELD_ELSEWHERE; },
                  .open_keep = [](FileControlBlock*, const char*) -> short { return IO_HELD_ELSEWHERE; }});
  db_io_open(kFile, "");
  EXPECT_EQ(db_io_erc, kHeldElsewhere);
  db_io_open_keep(kMatr, "");
  EXPECT_EQ(db_io_erc, kHeldElsewhere);

  // The rewrite's failure stays in db_io_erc, and the unlock runs anyway.
  static int unlocks;
  unlocks = 0;
  SetRecordCalls({.rewrite = [](FileControlBlock*) -> short { return IO_KEY_EXISTS; },
                  .unlock = [](FileControlBlock*) -> short { ++unlocks; return IO_OK; }});
  db_io_rewrite(kFile);
  EXPECT_EQ(db_io_erc, IO_KEY_EXISTS);
  EXPECT_EQ(unlocks, 1);

  static short last_flag;
  SetRecordCalls({.tranend = [](short, short flag) -> short { last_flag = flag; return IO_OK; }});
  // Zero reaches the library as 2, and each of the other values tried, the negative one included,
  // as 1.
  for (auto [given, passed] : {std::pair<int16_t, short>{0, 2}, {1, 1}, {-1, 1}, {7, 1}}) {
    db_io_tranend(1, given);
    EXPECT_EQ(last_flag, passed) << given;
  }

  // The marker 123 shows which calls record a status: suppress_on and is_first leave it standing,
  // suppress_off replaces it with 0.
  db_io_erc = 123;
  db_io_suppress_on(4);
  EXPECT_EQ(db_io_erc, 123) << "suppress_on records nothing";
  db_io_is_first(kFile);
  EXPECT_EQ(db_io_erc, 123);
  db_io_suppress_off(4);
  EXPECT_EQ(db_io_erc, 0);
  db_io_startClock();
  db_io_stopClock();
  EXPECT_EQ(IoClockActive(), 0);
}

TEST_F(RecordLayer, ReadsAndScansThroughTheBlocks) {
  Connect();
  db_io_create(kFile, "");
  ASSERT_EQ(db_io_erc, 0);
  // Added out of key order, so that the scan below proves it goes by key and not by the order of
  // adding.
  for (const char* number : {"B", "A", "C"}) {
    PutFileNumber(number);
    db_io_add(kFile);
    ASSERT_EQ(db_io_erc, 0);
  }
  PutFileNumber("B");
  db_io_read(kFile, 0, 1);
  ASSERT_EQ(db_io_erc, 0);
  // Byte 20 lies behind the ten-byte key, so the rewrite changes the record without moving it in
  // the key order. The mark is looked for again after the restore below.
  Fcb(kFile).record[20] = 'x';
  db_io_rewrite(kFile);
  EXPECT_EQ(db_io_erc, 0);

  ClearRecordBuffer(kFile);
  // The blank key sorts below the letters, so the scan begins in front of A.
  db_io_start(kFile, 0, 0, 1025);
  std::string order;
  for (db_io_next(kFile, 0); db_io_erc == 0; db_io_next(kFile, 0)) order += Fcb(kFile).record[0];
  EXPECT_EQ(order, "ABC");
  EXPECT_EQ(db_io_erc, IO_END_OF_FILE);
  int32_t bookmark = 0;
  db_io_get_bookmark(kFile, bookmark);
  EXPECT_EQ(db_io_erc, 0);
  EXPECT_EQ(bookmark, 3) << "the last record read, C, was added third";

  // A saved buffer restores into another file's block.
  PutFileNumber("B");
  db_io_read(kFile, 0, 0);
  SaveRecordBuffer(kFile);
  ClearRecordBuffer(kFile);
  RestoreRecordBuffer(kAo);
  EXPECT_EQ(std::string(Fcb(kAo).record, 1), "B");
  EXPECT_EQ(Fcb(kAo).record[20], 'x');
  // The restore fills the block it is given and no other: the file the buffer was saved from still
  // holds the blanks of the clear.
  EXPECT_EQ(std::string(Fcb(kFile).record, IO_RECORD_SIZE), std::string(IO_RECORD_SIZE, ' '));
}

// Documents without a registration number all hold blanks in key 2; the
// number list starts above them and lists equal numbers in record order.
TEST_F(RecordLayer, DocumentsShareBlankAndEqualRegistrationNumbers) {
  recordio::SetLayoutSource(nullptr);  // the stored DOCS layout
  Connect();
  db_io_create(kDocs, "");
  ASSERT_EQ(db_io_erc, 0);
  const std::pair<const char*, const char*> documents[] = {
      {"00000001", ""}, {"00000002", "R-7"}, {"00000003", ""}, {"00000004", "R-7"}, {"00000005", "A-1"}};
  for (auto [internal, registration] : documents) {
    ClearRecordBuffer(kDocs);
    // The internal number goes in at byte 24 and the registration number at byte 588. An empty
    // registration copies no bytes and so leaves the blanks of the clear.
    std::memcpy(Fcb(kDocs).record + 24, internal, 8);
    std::memcpy(Fcb(kDocs).record + 588, registration, std::strlen(registration));
    db_io_add(kDocs);
    EXPECT_EQ(db_io_erc, 0) << internal;
  }
  ClearRecordBuffer(kDocs);
  // The registration is left blank, which the loop above has shown to be accepted more than once,
  // so the refusal can come only from the repeated internal number.
  std::memcpy(Fcb(kDocs).record + 24, "00000001", 8);
  db_io_add(kDocs);
  EXPECT_EQ(db_io_erc, IO_KEY_EXISTS) << "the internal number stays unique";

  ClearRecordBuffer(kDocs);
  // Nine blanks and an exclamation mark, the character right after the blank in ASCII, make a key
  // just above the all-blank one, so documents 1 and 3 are passed over.
  std::memcpy(Fcb(kDocs).record + 588, "         !", 10);
  db_io_start(kDocs, 2, 0, 2049);
  std::string order;
  // Byte 31 is the last digit of the eight-byte internal number that starts at 24. A-1 sorts first
  // and gives 5; the two R-7 follow as 2 and 4.
  for (db_io_next(kDocs, 0); db_io_erc == 0; db_io_next(kDocs, 0)) order += Fcb(kDocs).record[31];
  EXPECT_EQ(order, "524");
}

TEST_F(RecordLayer, WordIndexOpensOncePerDatabase) {
  static int opens, closes;
  opens = closes = 0;
  SetIndexLibrary({.open =
                       [](FileControlBlock* matr, FileControlBlock*, FileControlBlock*) -> int16_t {
                         ++opens;
                         matr->lib_int32 = 4242;  // the library's own bytes come back
                         return 0;
                       },
                   .close = []() -> int16_t { ++closes; return 0; }});
  int16_t handle = Connect();
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(Fcb(kMatr).lib_int32, 4242);
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(opens, 1) << "already open on this database";
  EXPECT_EQ(closes, 0);
  // Same connection and folder but another prefix, so the index in use belongs to a database no
  // longer selected and the next open has to be a real one.
  db_io_setDirectory(handle, folder_, "abc");
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(closes, 1) << "the old workspace closes before the new one opens";
  EXPECT_EQ(db_io_index_close(), 0);
  // After the explicit close nothing counts as open, so the same database is opened again and not
  // skipped.
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(opens, 3);

  // Replacing the library closes the index through the old one. That makes the third close, after
  // the one for the change of database and the explicit one.
  SetIndexLibrary({});
  EXPECT_EQ(closes, 3) << "the index open through the library replaced is closed with it";
  SetIndexLibrary({});
  EXPECT_EQ(closes, 3) << "nothing was open";
}

// The index follows the word index files: moved to another database and
// the connection set back, the next open reads the files where they are now.
TEST_F(RecordLayer, WordIndexFollowsTheDatabaseItsFilesAreOpenIn) {
  static std::vector<std::string> opened_on;
  opened_on.clear();
  SetIndexLibrary({.open =
                       [](FileControlBlock* matr, FileControlBlock*, FileControlBlock*) -> int16_t {
                         // The value serves as a mark of the database the files are open in. The
                         // checks below need only that it differs between the two databases and
                         // comes back when the files return to the first.
                         opened_on.push_back(std::to_string(matr->lib_int16_a));
                         return 0;
                       },
                   .close = []() -> int16_t { return 0; }});
  const int16_t handle = Connect();
  // When the first open fails the file is created and opened again. The status of the create is
  // not looked at, since the second open overwrites it and tells the outcome.
  auto open_index_files = [] {
    for (RecordFile file : {kMatr, kWord}) {
      db_io_open(file, "");
      if (db_io_erc != 0) {
        db_io_create(file, "");
        db_io_open(file, "");
      }
      ASSERT_EQ(db_io_erc, 0) << file;
    }
  };
  auto close_index_files = [] {
    for (RecordFile file : {kMatr, kWord}) db_io_close(file);
  };
  open_index_files();
  ASSERT_EQ(db_io_index_open(), 0);
  ASSERT_EQ(opened_on.size(), 1u);
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(opened_on.size(), 1u) << "the files did not move";

  // The box searches' move: the files into another database, the connection back.
  close_index_files();
  // The connection is turned to STD only while the two files are opened. They stay open there
  // while the connection selects TST again, exactly as at the first index open, so comparing the
  // selected database alone would take the old index for the current one.
  db_io_setDirectory(handle, folder_, "STD");
  open_index_files();
  db_io_setDirectory(handle, folder_, "TST");
  ASSERT_EQ(db_io_index_open(), 0);
  ASSERT_EQ(opened_on.size(), 2u) << "the files moved although the selection is the same";
  EXPECT_NE(opened_on[1], opened_on[0]);

  // And back again: the current database's index is opened anew.
  close_index_files();
  open_index_files();
  ASSERT_EQ(db_io_index_open(), 0);
  ASSERT_EQ(opened_on.size(), 3u);
  EXPECT_EQ(opened_on[2], opened_on[0]);
}

// A result list keeps the generation it lists: every new query and every
// close or real open of the word index makes it stale; re-selecting the
// database the index is open on does not.
TEST_F(RecordLayer, SearchGenerationAdvancesWithEachQueryAndIndexSwitch) {
  static int32_t started_with;
  SetIndexLibrary({.open = [](FileControlBlock*, FileControlBlock*, FileControlBlock*) -> int16_t { return 0; },
                   .close = []() -> int16_t { return 0; }});
  SetIndexQueryCalls({.start = [](int32_t highest) -> int16_t { started_with = highest; return 0; },
                      .next = [](int32_t* record) -> int16_t { *record = 7; return 0; },
                      .check = [](char* text) -> int16_t { return text[0] == '\x02' ? 1 : 0; }});
  Connect();
  // The generation is compared only for being the same or not, so the cases do not depend on its
  // starting value or on how far it moves at a time.
  uint32_t listed = SearchGeneration();
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_NE(SearchGeneration(), listed) << "opening the index replaces the result";
  listed = SearchGeneration();
  ASSERT_EQ(db_io_index_open(), 0);
  EXPECT_EQ(SearchGeneration(), listed) << "already open there: the result stays";
  EXPECT_EQ(db_io_index_start(1234), 0);
  EXPECT_EQ(started_with, 1234);
  EXPECT_NE(SearchGeneration(), listed);
  listed = SearchGeneration();
  // Walking on to the next record and checking a text use the result that is already there, so a
  // list made from it stays good.
  int32_t record = 0;
  EXPECT_EQ(db_io_index_next(record), 0);
  EXPECT_EQ(record, 7);
  EXPECT_EQ(db_io_index_check(std::string("\x02WORDS")), 1);
  EXPECT_EQ(db_io_index_check("\x01WORDS"), 0);
  EXPECT_EQ(SearchGeneration(), listed) << "walking and re-checking keep the result";
  db_io_index_close();
  EXPECT_NE(SearchGeneration(), listed);
  SetIndexQueryCalls({});
  SetIndexLibrary({});
}

// The records' unreachability outlives the status that told it: an answer of
// an operation that reached for the records replaces it, one on the
// library's own state (an unlock) and a caller's reset of db_io_erc do not.
// While it stands every message names the records once, after the window's
// own words; a message that names them already is shown as it is.
TEST_F(RecordLayer, MessagesAfterUnreachableRecordsNameThemOnce) {
  static short open_answer, unlock_answer, tranend_answer;
  SetRecordCalls({.open = [](FileControlBlock*, const char*) { return open_answer; },
                  .unlock = [](FileControlBlock*) { return unlock_answer; },
                  .tranend = [](short, short) { return tranend_answer; }});
  testkit::MessageRecorder recorder;
  // Sends a prompt through ShowMessage and returns the prompt the recorder caught, that is, the
  // text after the reason has been added or left out.
  const auto shown = [&](const std::string& prompt) {
    ShowMessage(prompt, 0, "");
    return recorder.shown.back().prompt;
  };
  const std::string told = UnreachableRecordsMessage();
  // The message ends in a status number, which the text added to other messages leaves out;
  // cutting at the last mark keeps only the words in front of it. Without the mark rfind gives
  // npos and the whole text would be kept.
  const std::string reason = told.substr(0, told.rfind(" Erc = "));
  ASSERT_FALSE(reason.empty());
  const std::string window = "Error #94 while reading doc. rec.";

  // Not found is an answer from the records, so the window's words stay as they are although the
  // open failed.
  open_answer = IO_NOT_FOUND;
  db_io_open(kFile, "");
  EXPECT_EQ(shown(window), window);

  // The steps share one state and must run in this order. The unlock and the reset expect the
  // reason only because the open before them left the records unreachable; the commit clears that,
  // and the failing unlock after it sets it again, since an unreachable answer counts whatever the
  // operation.
  const struct {
    const char* step;
    void (*run)();
    bool named;
  } steps[] = {
      {"an open the records cannot answer", [] { open_answer = kUnreachable; db_io_open(kFile, ""); }, true},
      {"an unlock answered by the library", [] { unlock_answer = IO_OK; db_io_unlock(kFile); }, true},
      {"a caller's reset", [] { db_io_erc = 0; }, true},
      {"a commit the records answer", [] { tranend_answer = IO_OK; db_io_tranend(1, 1); }, false},
      {"an unlock the records cannot answer", [] { unlock_answer = kUnreachable; db_io_unlock(kFile); }, true},
      {"an open of a missing file", [] { open_answer = IO_NO_FILE; db_io_open(kFile, ""); }, false},
  };
  for (const auto& step : steps) {
    step.run();
    EXPECT_EQ(db_io_records_unreachable(), step.named) << step.step;
    EXPECT_EQ(shown(window), step.named ? window + "\n" + reason : window) << step.step;
    if (!step.named) continue;
    // An empty prompt becomes the reason alone, with no line break in front of it.
    EXPECT_EQ(shown(""), reason) << step.step;
    EXPECT_EQ(shown(told), told) << step.step;
    EXPECT_EQ(shown(WithUnreachableReason("Error reading CONF. record. Erc = 94", kUnreachable)),
              "Error reading CONF. record. Erc = 94\n" + reason)
        << step.step;
  }
}

// A read that failed is never taken for "no such record": only not found and
// the end of a scan are.
TEST_F(RecordLayer, OnlyNotFoundAndTheEndOfAScanSayThereIsNoRecord) {
  for (int16_t status : {IO_NOT_FOUND, IO_END_OF_FILE}) EXPECT_TRUE(NoSuchRecord(status)) << status;
  for (int16_t status : {IO_OK, IO_NOT_OPEN, IO_BAD_KEY, IO_NO_FILE, IO_LOCKED, IO_UNREACHABLE, IO_BACKEND_ERROR})
    EXPECT_FALSE(NoSuchRecord(status)) << status;
  EXPECT_STREQ(RecordReadError(kComp, kUnreachable).what(), "Error #94 while reading COMP rec.");
  // The one rule every lookup, detail window and list reads by.
  const struct {
    int16_t status;
    bool found, thrown;
  } answers[] = {{IO_OK, true, false},         {IO_NOT_FOUND, false, false},    {IO_END_OF_FILE, false, false},
                 {IO_UNREACHABLE, false, true}, {IO_HELD_ELSEWHERE, false, true}, {IO_NOT_OPEN, false, true}};
  for (const auto& a : answers) {
    // RecordFound goes by the status left in db_io_erc, so setting it stands for a read and no
    // file has to be open.
    db_io_erc = a.status;
    bool found = false, thrown = false;
    try {
      found = RecordFound(kComp);
    } catch (const RecordReadError& error) {
      thrown = true;
      EXPECT_EQ(error.what(), "Error #" + std::to_string(a.status) + " while reading COMP rec.");
    }
    EXPECT_EQ(found, a.found) << a.status;
    EXPECT_EQ(thrown, a.thrown) << a.status;
  }
}

}  // namespace
}  // namespace brev::core
