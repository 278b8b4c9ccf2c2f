// Keyed reads, writes and scans over real SQLite files.

#include <sqlite3.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "record_folder.h"
#include "recordio/recordio_config.h"
#include "testsupport/time_cap.h"

namespace brev::recordio::testing {
namespace {

// How a scan is drained: plainly, or with both end tests before every step
// and after it, those after it noted per row; `fresh`: each end test after a
// step asked with the read-ahead given up (as after a write), so that the
// back end answers it with a statement of its own.
struct EndTests {
  bool on = false;
  bool fresh = false;
  std::string* answers = nullptr;  // "<io_is_first>/<io_is_last> " per row
};

class Records : public RecordFolder {
 protected:
  // FOLD record: number (10), part (4 digits), title (30).
  void AddFolder(FileControlBlock& fold, std::string_view number, std::string_view part, std::string_view title,
                 short expected = IO_OK) {
    Blank(fold);
    Put(fold, 0, number);
    Put(fold, 10, part);
    Put(fold, 14, title);
    EXPECT_EQ(io_add(&fold), expected) << number << "/" << part;
  }
  // Every folder number + part of a scan, until the status is not 0. With
  // end tests, the one in the scan's direction is checked at every row: -1
  // exactly at the last.
  std::vector<std::string> Drain(FileControlBlock& fold, bool forward, short* last, EndTests end_tests = {}) {
    std::vector<std::string> seen;
    std::vector<short> at_end;
    for (;;) {
      if (end_tests.on) {
        (void)io_is_first(&fold);
        (void)io_is_last(&fold);
      }
      if ((*last = forward ? io_next(&fold, 0) : io_prev(&fold, 0)) != IO_OK) break;
      std::string number = Get(fold, 0, 10);
      number.erase(number.find_last_not_of(' ') + 1);
      seen.push_back(number + "/" + Get(fold, 10, 4));
      if (!end_tests.on) continue;
      if (end_tests.fresh) GiveUpReadAhead();
      const short first = io_is_first(&fold);
      if (end_tests.fresh) GiveUpReadAhead();
      const short at_last = io_is_last(&fold);
      at_end.push_back(forward ? at_last : first);
      if (end_tests.answers) *end_tests.answers += std::to_string(first) + "/" + std::to_string(at_last) + " ";
    }
    if (end_tests.on && !seen.empty()) {
      std::vector<short> expected(seen.size(), 0);
      expected.back() = -1;
      EXPECT_EQ(at_end, expected);
    }
    return seen;
  }
  // An empty transaction ends the read-ahead of every scan, as a write does.
  void GiveUpReadAhead() {
    ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
    ASSERT_EQ(io_tranend(handle_, 2), IO_OK);
  }
};

TEST_F(Records, ReadFindAddOnACompositeKey) {
  FileControlBlock fold = Open("FOLD");
  AddFolder(fold, "A1", "0001", "first");
  AddFolder(fold, "A1", "0002", "second");
  AddFolder(fold, "B7", "0001", "third");
  AddFolder(fold, "A1", "0002", "again", IO_KEY_EXISTS);

  struct Case {
    const char* number;
    const char* part;
    short key;
    short status;
    const char* title;
  } cases[] = {
      {"A1", "0001", 0, IO_OK, "first"},
      {"A1", "0002", 0, IO_OK, "second"},
      {"B7", "0001", 0, IO_OK, "third"},
      {"A1", "0003", 0, IO_NOT_FOUND, nullptr},
      {"A", "0001", 0, IO_NOT_FOUND, nullptr},  // a shorter number is another key
      {"A1", "0001", 5, IO_BAD_KEY, nullptr},
  };
  for (const auto& c : cases) {
    Blank(fold);
    Put(fold, 0, c.number);
    Put(fold, 10, c.part);
    EXPECT_EQ(io_find(&fold, c.key), c.status) << c.number << c.part;
    EXPECT_EQ(Get(fold, 14, 5), "     ") << "find leaves the buffer alone";
    EXPECT_EQ(io_read(&fold, c.key, 0), c.status) << c.number << c.part;
    if (c.title) {
      EXPECT_EQ(Get(fold, 14, static_cast<int>(std::strlen(c.title))), c.title);
    }
  }

  // Key 1 (title, not unique): duplicates come in record-number order.
  AddFolder(fold, "C1", "0001", "same");
  AddFolder(fold, "C0", "0001", "same");
  Blank(fold);
  Put(fold, 14, "same");
  ASSERT_EQ(io_read(&fold, 1, 0), IO_OK);
  EXPECT_EQ(Get(fold, 0, 2), "C1");
  ASSERT_EQ(io_next(&fold, 1), IO_OK);
  EXPECT_EQ(Get(fold, 0, 2), "C0");
}

TEST_F(Records, RewriteAndDeleteKeepRecordNumbers) {
  FileControlBlock fold = Open("FOLD");
  AddFolder(fold, "A1", "0001", "one");
  int32_t first = 0;
  ASSERT_EQ(io_get_bookmark(&fold, &first), IO_OK);
  AddFolder(fold, "A2", "0001", "two");
  int32_t second = 0;
  ASSERT_EQ(io_get_bookmark(&fold, &second), IO_OK);
  EXPECT_GT(second, first);

  // Rewrite through a read, and onto a key another record holds.
  Blank(fold);
  Put(fold, 0, "A1");
  Put(fold, 10, "0001");
  ASSERT_EQ(io_read(&fold, 0, 1), IO_OK);
  Put(fold, 14, "renamed");
  ASSERT_EQ(io_rewrite(&fold), IO_OK);
  Put(fold, 0, "A2");
  EXPECT_EQ(io_rewrite(&fold), IO_KEY_EXISTS);

  // Delete the second and add again: a new number, the old one stays gone.
  ASSERT_EQ(io_readrec(&fold, &second, 0), IO_OK);
  ASSERT_EQ(io_delete(&fold), IO_OK);
  EXPECT_EQ(io_readrec(&fold, &second, 0), IO_NOT_FOUND);
  AddFolder(fold, "A2", "0001", "two again");
  int32_t third = 0;
  ASSERT_EQ(io_get_bookmark(&fold, &third), IO_OK);
  EXPECT_GT(third, second);
  ASSERT_EQ(io_readrec(&fold, &first, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 7), "renamed");

  // io_rewrec writes the buffer at a given record number.
  Put(fold, 14, "by number");
  ASSERT_EQ(io_rewrec(&fold, &first), IO_OK);
  Blank(fold);
  ASSERT_EQ(io_readrec(&fold, &first, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 9), "by number");
}

// One block opened in two databases, each on its own connection: the
// connection the block carries decides which database it reads, and a copy
// whose own open was made on its connection keeps that open.
TEST_F(Records, TheBlocksConnectionChoosesTheDatabase) {
  FileControlBlock fold = Open("FOLD");
  AddFolder(fold, "A1", "0001", "first database");
  const FileControlBlock opened_first = fold;
  short other = 0;
  ASSERT_EQ(io_connect(1, &other), IO_OK);
  ASSERT_EQ(io_setDirectory(other, folder_.c_str(), "TSB"), IO_OK);
  fold.connection = other;
  ASSERT_EQ(io_create(&fold, ""), IO_OK);
  AddFolder(fold, "A1", "0001", "second database");

  auto title = [&](FileControlBlock& block, short connection) {
    block.connection = connection;
    Blank(block);
    Put(block, 0, "A1");
    Put(block, 10, "0001");
    EXPECT_EQ(io_read(&block, 0, 0), IO_OK);
    return Get(block, 14, 15);
  };
  EXPECT_EQ(title(fold, handle_), "first database ");
  EXPECT_EQ(title(fold, other), "second database");
  FileControlBlock copy = opened_first;
  EXPECT_EQ(title(copy, handle_), "first database ");
  // A connection that ends leaves the block with its own open.
  ASSERT_EQ(io_disconnect(1, other), IO_OK);
  fold.connection = other;
  Blank(fold);
  Put(fold, 0, "A1");
  Put(fold, 10, "0001");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 15), "second database");
}

TEST_F(Records, RecordBytesComeBackExactly) {
  FileControlBlock fold = Open("FOLD");
  std::string bytes(IO_RECORD_SIZE, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  std::memcpy(bytes.data(), "K1        0001", 14);
  std::memcpy(bytes.data() + 14, "ti\0tle", 6);     // NUL inside a text field
  std::memcpy(bytes.data() + 48, "      ", 6);      // blanks in a number field
  std::memcpy(fold.record, bytes.data(), bytes.size());
  ASSERT_EQ(io_add(&fold), IO_OK);
  Blank(fold);
  Put(fold, 0, "K1        0001");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(std::string(fold.record, IO_RECORD_SIZE), bytes);
}

// Scan patterns of the callers over folders A1/0001-0003, B7/0001, B7/0002, C2/0001.
TEST_F(Records, ScanStartsFlagsAndRanges) {
  FileControlBlock fold = Open("FOLD");
  for (auto [n, p] : {std::pair{"B7", "0001"}, {"A1", "0002"}, {"C2", "0001"}, {"A1", "0001"}, {"B7", "0002"},
                      {"A1", "0003"}})
    AddFolder(fold, n, p, "t");

  struct Case {
    const char* name;
    const char* range_number;  // nullptr: no io_startRange
    const char* range_part;
    const char* number;
    const char* part;
    short pass_over;
    short flags;
    std::vector<std::string> expected;
    const char* first_row_ends;  // io_is_first/io_is_last at the first row read
  } cases[] = {
      {"forward from a key", nullptr, nullptr, "B7", "0001", 0, 1, {"B7/0001", "B7/0002", "C2/0001"}, "0/0"},
      {"pass-over skips the equal key", nullptr, nullptr, "B7", "0001", -1, 1025, {"B7/0002", "C2/0001"}, "0/0"},
      {"backward from a key", nullptr, nullptr, "B7", "0001", 0, 2, {"B7/0001", "A1/0003", "A1/0002", "A1/0001"},
       "0/0"},
      {"backward with pass-over", nullptr, nullptr, "B7", "0001", -1, 2050, {"A1/0003", "A1/0002", "A1/0001"}, "0/0"},
      {"flags 2049 read forward", nullptr, nullptr, "A1", "0003", 0, 2049, {"A1/0003", "B7/0001", "B7/0002", "C2/0001"},
       "0/0"},
      {"blank start reads all", nullptr, nullptr, "", "    ", 0, 1025,
       {"A1/0001", "A1/0002", "A1/0003", "B7/0001", "B7/0002", "C2/0001"}, "-1/0"},
      {"range upper end 9999", "A1", "9999", "A1", "0000", 0, 1025, {"A1/0001", "A1/0002", "A1/0003"}, "-1/0"},
      {"range lower end, start at the top", "A1", "0001", "A1", "9999", 0, 1025, {"A1/0001", "A1/0002", "A1/0003"},
       "-1/0"},
      {"range with the rest blank", "B7", "    ", "B7", "    ", -1, 1025, {"B7/0001", "B7/0002"}, "-1/0"},
      {"range with the rest zero", "B7", "0000", "B7", "0000", 0, 1025, {"B7/0001", "B7/0002"}, "-1/0"},
      {"range read backward from 9999", "A1", "0000", "A1", "9999", 0, 1026, {"A1/0003", "A1/0002", "A1/0001"},
       "0/-1"},
      {"range without 1024 starts at the key", "A1", "    ", "A1", "0002", 0, 1, {"A1/0002", "A1/0003"}, "0/0"},
      {"range of an absent folder", "A5", "    ", "A5", "    ", 0, 1025, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Once plainly, once with the end tests between the steps (they leave
    // the scan where it was), and once more with each end test asked afresh:
    // the answers the read-ahead gives (the first row's look back comes with
    // the start) are the ones a statement of their own gives.
    std::string answers[2];
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(pass == 0 ? "plain" : pass == 1 ? "with end tests" : "with fresh end tests");
      const EndTests end_tests{pass > 0, pass == 2, pass > 0 ? &answers[pass - 1] : nullptr};
      if (c.range_number) {
        Blank(fold);
        Put(fold, 0, c.range_number);
        Put(fold, 10, c.range_part);
        ASSERT_EQ(io_startRange(&fold, 0), IO_OK);
      }
      Blank(fold);
      Put(fold, 0, c.number);
      Put(fold, 10, c.part);
      short start = io_start(&fold, 0, c.pass_over, c.flags);
      EXPECT_EQ(start, c.expected.empty() ? IO_END_OF_FILE : IO_OK);
      short last = 0;
      EXPECT_EQ(Drain(fold, (c.flags & 2) == 0, &last, end_tests), c.expected);
      EXPECT_EQ(last, IO_END_OF_FILE);
      EXPECT_EQ(io_endstart(&fold), IO_OK);
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0].substr(0, answers[0].find(' ')), c.first_row_ends) << "the first row's end tests";
  }

  // A range is used by one start only: the next start reads on past it.
  Blank(fold);
  Put(fold, 0, "A1");
  ASSERT_EQ(io_startRange(&fold, 0), IO_OK);
  ASSERT_EQ(io_start(&fold, 0, 0, 1025), IO_OK);
  Blank(fold);
  Put(fold, 0, "A1        0003");
  ASSERT_EQ(io_start(&fold, 0, 0, 1025), IO_OK);
  short last = 0;
  EXPECT_EQ(Drain(fold, true, &last).size(), 4u);
}

// A record read by its number inside an open scan becomes the scan's
// position in the scan's own key and direction; with no scan open it is
// placed in key 0 order.
TEST_F(Records, ReadByNumberLandsInTheOpenScan) {
  FileControlBlock fold = Open("FOLD");
  // Key 1 (title) repeats: the shared titles come in record-number order.
  std::vector<int32_t> bookmarks;
  for (auto [n, t] : {std::pair{"D4", "same"}, {"A1", "same"}, {"C3", "same"}, {"B2", "other"}, {"E5", "zeta"}}) {
    AddFolder(fold, n, "0001", t);
    bookmarks.push_back(0);
    ASSERT_EQ(io_get_bookmark(&fold, &bookmarks.back()), IO_OK);
  }
  const int32_t a1 = bookmarks[1];
  auto scan = [&](short flags) {
    Blank(fold);
    Put(fold, 14, "same");
    ASSERT_EQ(io_start(&fold, 1, 0, flags), IO_OK);
  };
  auto numbers = [&](bool forward) {
    short last = 0;
    std::string seen;
    for (const std::string& row : Drain(fold, forward, &last)) seen += row.substr(0, 2) + " ";
    EXPECT_EQ(last, IO_END_OF_FILE);
    return seen;
  };

  struct Case {
    const char* name;
    short flags;  // 0: no scan open
    bool forward;
    const char* expected;  // read after the record numbered a1
  } cases[] = {
      {"forward scan on the title", 1025, true, "C3 E5 "},
      {"backward scan on the title", 1026, false, "D4 B2 "},
      {"forward scan, read back", 1025, false, "D4 B2 "},
      {"no scan: number order", 0, true, "B2 C3 D4 E5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flags != 0) scan(c.flags);
    int32_t at = a1;
    ASSERT_EQ(io_readrec(&fold, &at, 0), IO_OK);
    EXPECT_EQ(Get(fold, 0, 2), "A1");
    EXPECT_EQ(numbers(c.forward), c.expected);
    io_endstart(&fold);
  }

  // A number not on file leaves the scan where it stood.
  scan(1025);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);  // D4
  int32_t missing = bookmarks.back() + 100;
  EXPECT_EQ(io_readrec(&fold, &missing, 0), IO_NOT_FOUND);
  EXPECT_EQ(numbers(true), "A1 C3 E5 ");

  // An ended scan or a keyed read leaves none open: key 0 again.
  for (bool keyed_read : {false, true}) {
    scan(1025);
    if (keyed_read) {
      Blank(fold);
      Put(fold, 0, "E5        0001");
      ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
    } else {
      ASSERT_EQ(io_endstart(&fold), IO_OK);
    }
    int32_t at = a1;
    ASSERT_EQ(io_readrec(&fold, &at, 0), IO_OK);
    EXPECT_EQ(numbers(true), "B2 C3 D4 E5 ");
  }
}

// A key scan gives what a scan of that key steps through, key bytes and
// record numbers, without moving the block; a key changed from outside is
// seen, and the visitor can end it.
TEST_F(Records, KeyScansListTheKeysInScanOrderAndLeaveTheBlock) {
  FileControlBlock fold = Open("FOLD");
  for (auto [n, t] : {std::pair{"D4", "same"}, {"A1", "same"}, {"C3", "zeta"}, {"B2", "other"}, {"E5", "same"}})
    AddFolder(fold, n, "0001", t);
  struct Visit {
    std::vector<std::pair<std::string, int32_t>> keys;
    int stop_after = -1;
  };
  auto keys = [&](short key, Visit* visit) {
    return io_keys(
        &fold, key,
        [](const char* bytes, short length, int32_t bookmark, void* context) -> short {
          auto* v = static_cast<Visit*>(context);
          v->keys.emplace_back(std::string(bytes, static_cast<size_t>(length)), bookmark);
          return static_cast<int>(v->keys.size()) == v->stop_after ? 99 : IO_OK;
        },
        visit);
  };
  // What a scan of the title from the first steps through.
  auto scanned = [&] {
    std::vector<std::pair<std::string, int32_t>> seen;
    Blank(fold);
    EXPECT_EQ(io_start(&fold, 1, 0, 1025), IO_OK);
    while (io_next(&fold, 1) == IO_OK) {
      int32_t bookmark = 0;
      EXPECT_EQ(io_get_bookmark(&fold, &bookmark), IO_OK);
      seen.emplace_back(Get(fold, 14, 30), bookmark);
    }
    io_endstart(&fold);
    return seen;
  };

  Blank(fold);
  Put(fold, 0, "B2        0001");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  Visit all;
  ASSERT_EQ(keys(1, &all), IO_OK);
  EXPECT_EQ(Get(fold, 0, 2), "B2") << "the block keeps its record";
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  EXPECT_EQ(Get(fold, 0, 2), "C3") << "and its position";
  ASSERT_EQ(all.keys.size(), 5u);
  EXPECT_EQ(all.keys, scanned());
  EXPECT_EQ(all.keys[0].first.substr(0, 5), "other");

  Sql("UPDATE tst_fold SET fold_title = 'aardvark' WHERE fold_number = 'C3'");
  Visit changed;
  ASSERT_EQ(keys(1, &changed), IO_OK);
  EXPECT_EQ(changed.keys.front().first.substr(0, 8), "aardvark");
  EXPECT_EQ(changed.keys, scanned());

  Visit stopped;
  stopped.stop_after = 2;
  EXPECT_EQ(keys(1, &stopped), 99);
  EXPECT_EQ(stopped.keys.size(), 2u);
  Visit none;
  EXPECT_EQ(keys(7, &none), IO_BAD_KEY);
  EXPECT_TRUE(none.keys.empty());

  // Enough rows that a back end reading the keys in batches crosses batch
  // ends, among titles shared by many records.
  for (int n = 0; n < 300; ++n)
    AddFolder(fold, "M" + std::to_string(n), "0001", n % 3 == 0 ? "same" : n % 3 == 1 ? "other" : "many");
  Visit many;
  ASSERT_EQ(keys(1, &many), IO_OK);
  ASSERT_EQ(many.keys.size(), 305u);
  EXPECT_EQ(many.keys, scanned());
}

TEST_F(Records, NewestFirstDateParts) {
  FileControlBlock movs = Open("MOVS");
  auto add = [&](const char* folder, unsigned char century, unsigned char year, unsigned char month,
                 unsigned char day, const char* time) {
    Blank(movs);
    Put(movs, 0, folder);
    const char date[4] = {static_cast<char>(century), static_cast<char>(year), static_cast<char>(month),
                          static_cast<char>(day)};
    Put(movs, 10, std::string_view(date, 4));
    Put(movs, 14, time);
    ASSERT_EQ(io_add(&movs), IO_OK);
  };
  add("F1", 19, 99, 12, 31, "2359");
  add("F1", 20, 24, 2, 29, "0800");
  add("F1", 20, 24, 2, 29, "1700");
  add("F2", 20, 25, 1, 1, "0000");

  // The part's newest movement: range on the folder with an empty date, then
  // start at the highest date and read forward.
  Blank(movs);
  Put(movs, 0, "F1");
  Put(movs, 10, std::string_view("\0\0\0\0", 4));
  ASSERT_EQ(io_startRange(&movs, 0), IO_OK);
  Put(movs, 10, "\xff\xff\xff\xff");
  Put(movs, 14, "9999");
  ASSERT_EQ(io_start(&movs, 0, 0, 1), IO_OK);
  std::vector<std::string> seen;
  while (io_next(&movs, 0) == IO_OK) seen.push_back(Get(movs, 14, 4));
  EXPECT_EQ(seen, (std::vector<std::string>{"1700", "0800", "2359"}));
}

TEST_F(Records, BlockCopiesScanIndependently) {
  FileControlBlock fold = Open("FOLD");
  for (const char* n : {"A", "B", "C", "D"}) AddFolder(fold, n, "0001", "t");
  Blank(fold);
  ASSERT_EQ(io_start(&fold, 0, 0, 1025), IO_OK);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  FileControlBlock copy = fold;
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  EXPECT_EQ(Get(fold, 0, 1), "C");
  ASSERT_EQ(io_next(&copy, 0), IO_OK);
  EXPECT_EQ(Get(copy, 0, 1), "B");
  EXPECT_EQ(io_is_last(&copy), 0);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  EXPECT_EQ(io_is_last(&fold), -1);
  EXPECT_EQ(io_next(&fold, 0), IO_END_OF_FILE);
  ASSERT_EQ(io_prev(&copy, 0), IO_OK);
  EXPECT_EQ(Get(copy, 0, 1), "A");
  EXPECT_EQ(io_is_first(&copy), -1);
}

TEST_F(Records, KeysLongerThanTheBlockKeepsScanExactly) {
  FileControlBlock block = Open("LONG");
  std::string common(120, 'k');  // the keys differ only after the kept bytes
  for (const char* tail : {"c", "a", "b", "b"}) {
    Blank(block);
    Put(block, 0, common + tail);
    ASSERT_EQ(io_add(&block), IO_OK);
  }
  Blank(block);
  Put(block, 0, common + "a");
  ASSERT_EQ(io_start(&block, 0, -1, 1), IO_OK);
  std::string order;
  while (io_next(&block, 0) == IO_OK) order += Get(block, 120, 1);
  EXPECT_EQ(order, "bbc");
  Blank(block);
  Put(block, 0, common + "c");
  ASSERT_EQ(io_start(&block, 0, -1, 2), IO_OK);
  order.clear();
  while (io_prev(&block, 0) == IO_OK) order += Get(block, 120, 1);
  EXPECT_EQ(order, "bba");
}

// Keys read ahead in one go answer the reads that follow in the group, in
// the order the reads ask, a key without a record included; a write in the
// group and the group's end drop what was read ahead.
TEST_F(Records, ReadAheadAnswersTheGroupsReadsUntilAWriteOrItsEnd) {
  FileControlBlock fold = Open("FOLD"), writer = Open("FOLD");
  for (const char* number : {"K1", "K2", "K3", "K4"}) AddFolder(fold, number, "0001", std::string("title ") + number);
  auto read_ahead = [&](std::vector<std::string> numbers) {
    auto set_key = [](short i, char* record, void* context) -> short {
      const auto& numbers = *static_cast<std::vector<std::string>*>(context);
      if (size_t(i) >= numbers.size() || numbers[size_t(i)].empty()) return 1;  // an empty number ends the keys
      std::memset(record, ' ', 10);
      std::memcpy(record, numbers[size_t(i)].data(), numbers[size_t(i)].size());
      std::memcpy(record + 10, "0001", 4);
      return 0;
    };
    return io_readAhead(&fold, 0, short(numbers.size()), set_key, &numbers);
  };
  auto read = [&](const char* number) {
    Blank(fold);
    Put(fold, 0, number);
    Put(fold, 10, "0001");
    const short status = io_read(&fold, 0, 0);
    return status == IO_OK ? Get(fold, 14, 8) : "status " + std::to_string(status);
  };

  ASSERT_EQ(io_readGroup(handle_, 1), IO_OK);
  Blank(fold);
  Put(fold, 14, "mine");
  ASSERT_EQ(read_ahead({"K3", "K1", "K9", "K2", "", "K4"}), IO_OK);
  EXPECT_EQ(Get(fold, 14, 4), "mine") << "the block's record stays as it was";
  EXPECT_EQ(read("K3"), "title K3");
  EXPECT_EQ(read("K1"), "title K1");
  EXPECT_EQ(read("K9"), "status 4");
  EXPECT_EQ(read("K2"), "title K2");
  EXPECT_EQ(read("K4"), "title K4") << "a key after the keys' end";
  EXPECT_EQ(read_ahead({"K1"}), IO_OK);
  EXPECT_EQ(io_readAhead(&fold, 5, 0, nullptr, nullptr), IO_BAD_KEY);

  // A write in the group: the record read ahead before it is read again.
  ASSERT_EQ(read_ahead({"K2"}), IO_OK);
  Blank(writer);
  Put(writer, 0, "K2");
  ASSERT_EQ(io_start(&writer, 0, 0, 0), IO_OK);
  ASSERT_EQ(io_next(&writer, 0), IO_OK);
  Put(writer, 14, "written ");
  ASSERT_EQ(io_rewrite(&writer), IO_OK);
  EXPECT_EQ(read("K2"), "written ");

  // The group's end: a change made from outside since is seen.
  ASSERT_EQ(read_ahead({"K3"}), IO_OK);
  ASSERT_EQ(io_readGroup(handle_, 0), IO_OK);
  Sql("UPDATE tst_fold SET fold_title = 'outside' WHERE fold_number = 'K3'");
  EXPECT_EQ(read("K3"), "outside ");
  ASSERT_EQ(read_ahead({"K4"}), IO_OK) << "outside a group nothing is fetched";
  Sql("UPDATE tst_fold SET fold_title = 'outside' WHERE fold_number = 'K4'");
  EXPECT_EQ(read("K4"), "outside ");
}

TEST_F(Records, ScanSeesWritesMadeDuringIt) {
  FileControlBlock fold = Open("FOLD");
  for (const char* n : {"A", "B", "C", "D", "E"}) AddFolder(fold, n, "0001", "t");
  FileControlBlock other = fold;
  Blank(fold);
  ASSERT_EQ(io_start(&fold, 0, 0, 1), IO_OK);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  ASSERT_EQ(io_next(&fold, 0), IO_OK);  // B: the scan now reads ahead
  AddFolder(other, "BB", "0001", "t");
  Blank(other);
  Put(other, 0, "C         0001");
  ASSERT_EQ(io_read(&other, 0, 0), IO_OK);
  ASSERT_EQ(io_delete(&other), IO_OK);
  std::string rest;
  while (io_next(&fold, 0) == IO_OK) rest += Get(fold, 0, 2);
  EXPECT_EQ(rest, "BBD E ");
}

// The row a scan's start or an end test has already fetched is not the next
// step's answer once this session wrote: the step sees the write.
TEST_F(Records, StepAfterALookSeesWritesMadeBetween) {
  FileControlBlock fold = Open("FOLD");
  for (const char* n : {"B", "D"}) AddFolder(fold, n, "0001", "t");
  FileControlBlock other = fold;
  Blank(fold);
  ASSERT_EQ(io_start(&fold, 0, 0, 1025), IO_OK);  // has found B
  AddFolder(other, "A", "0001", "t");
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  EXPECT_EQ(Get(fold, 0, 1), "A");
  EXPECT_EQ(io_is_last(&fold), 0);  // has found B again
  AddFolder(other, "AB", "0001", "t");
  ASSERT_EQ(io_next(&fold, 0), IO_OK);
  EXPECT_EQ(Get(fold, 0, 2), "AB");
}

// A start also learns whether a row lies behind its first row, for the end
// test looking back from it: a row deleted or moved in key order by another
// client since the scan before is seen by the next start at once.
TEST_F(Records, TheFirstRowsLookBackSeesOutsideChangesAtTheNextStart) {
  FileControlBlock fold = Open("FOLD");
  for (const char* n : {"A", "C", "E"}) AddFolder(fold, n, "0001", "t");
  // One row on from "B", as a list scrolls: the row and both end tests.
  auto scroll = [&] {
    Blank(fold);
    Put(fold, 0, "B");
    if (io_start(&fold, 0, -1, 1) != IO_OK || io_next(&fold, 0) != IO_OK) return std::string("nothing");
    const std::string first = std::to_string(io_is_first(&fold)), last = std::to_string(io_is_last(&fold));
    io_endstart(&fold);
    return Get(fold, 0, 1) + " " + first + "/" + last;
  };
  EXPECT_EQ(scroll(), "C 0/0");
  Sql("DELETE FROM tst_fold WHERE fold_number = 'A'");
  EXPECT_EQ(scroll(), "C -1/0");
  Sql("UPDATE tst_fold SET fold_number = 'AA' WHERE fold_number = 'E'");  // a key column: the row moves
  EXPECT_EQ(scroll(), "C 0/-1");
}

TEST_F(Records, TypedColumnsFollowTheBytesBothWays) {
  FileControlBlock fold = Open("FOLD");
  Blank(fold);
  Put(fold, 0, "T1        0042title");
  Put(fold, 44, std::string_view("\x14\x18\x02\x1d", 4));  // 2024-02-29
  Put(fold, 48, "000017");
  ASSERT_EQ(io_add(&fold), IO_OK);
  AddFolder(fold, "T2", "    ", "");  // blank number and no date: NULL

  EXPECT_EQ(Sql("SELECT fold_number, fold_part, fold_title, fold_created, fold_count FROM tst_fold ORDER BY bookmark"),
            "T1|42|title|2024-02-29|17|T2|NULL||NULL|NULL|");

  // An SQL UPDATE of typed columns reaches the record bytes.
  Sql("UPDATE tst_fold SET fold_title = 'changed', fold_count = 5, fold_created = '1999-12-31' "
      "WHERE fold_number = 'T1'");
  Blank(fold);
  Put(fold, 0, "T1        0042");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 10), "changed   ");
  EXPECT_EQ(Get(fold, 44, 4), std::string("\x13\x63\x0c\x1f", 4));
  EXPECT_EQ(Get(fold, 48, 6), "000005");
  // Two columns over the same bytes: the changed one wins.
  Sql("UPDATE tst_fold SET fold_part = 7 WHERE fold_number = 'T1'");
  Blank(fold);
  Put(fold, 0, "T1        0007");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(Sql("SELECT fold_part_text FROM tst_fold WHERE fold_number = 'T1'"), "0007|");
  // A changed key column moves the record in key order.
  Sql("UPDATE tst_fold SET fold_number = 'T9' WHERE fold_number = 'T1'");
  Blank(fold);
  Put(fold, 0, "T9        0007");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 7), "changed");
  EXPECT_EQ(Sql("SELECT count(*) FROM tst_fold WHERE stale > 0"), "0|");
}

// A key column changed by another client moves its row for the next keyed
// read or scan start, whether the read finds a row (the row tells of the
// change) or finds none (the change is asked for on its own). Each case moves
// its own second row, "<c>B", to "<c>Z".
TEST_F(Records, AKeyChangedFromOutsideIsSeenByTheNextKeyedReadOrScan) {
  FileControlBlock fold = Open("FOLD");
  auto read = [&](char tag, char number) {
    Blank(fold);
    Put(fold, 0, std::string{tag, number} + "        0001");
    const short status = io_read(&fold, 0, 0);
    return status == IO_OK ? Get(fold, 0, 2) : "status " + std::to_string(status);
  };
  auto scan_from = [&](char tag, char number) {
    Blank(fold);
    Put(fold, 0, std::string{tag, number});
    if (short status = io_start(&fold, 0, 0, 0)) return "status " + std::to_string(status);
    std::string seen;
    while (io_next(&fold, 0) == IO_OK && Get(fold, 0, 1)[0] == tag) seen += Get(fold, 0, 2) + " ";
    return seen;
  };
  struct Case {
    char tag;
    const char* what;
    std::function<std::string(char)> act;
    std::string expected;
  };
  const Case cases[] = {
      {'a', "read of the new key (no row yet)", [&](char t) { return read(t, 'Z'); }, "aZ"},
      {'b', "read of the old key (the row found is stale)", [&](char t) { return read(t, 'B'); }, "status 4"},
      {'c', "read of another row, then of the new key", [&](char t) { return read(t, 'A') + read(t, 'Z'); }, "cAcZ"},
      {'d', "scan from the first row", [&](char t) { return scan_from(t, 'A'); }, "dA dC dZ "},
      {'e', "scan from beyond every row but the moved one", [&](char t) { return scan_from(t, 'Y'); }, "eZ "},
  };
  for (const Case& c : cases)
    for (char n : {'A', 'B', 'C'}) AddFolder(fold, std::string{c.tag, n}, "0001", "t");
  for (const Case& c : cases) {
    Sql(std::string("UPDATE tst_fold SET fold_number = '") + c.tag + "Z' WHERE fold_number = '" + c.tag + "B'");
    EXPECT_EQ(c.act(c.tag), c.expected) << c.what;
  }
}

#ifndef RECORDIO_TEST_POSTGRES  // the embedded back end's own index
// A stale-row index that names a row the table holds as in step (a damaged
// file): the start rebuilds the index and goes on, never loops.
TEST_F(Records, AStaleRowIndexThatDisagreesWithItsTableEndsTheLoop) {
  FileControlBlock fold = Open("FOLD");
  AddFolder(fold, "T1", "0001", "");
  Sql("UPDATE tst_fold SET fold_title = 'changed' WHERE fold_number = 'T1'");  // the row is stale
  io_appTerminate();
  // While the index claims another condition, clearing the flag leaves the
  // index entry behind; then the index's own condition is put back.
  auto rewrite_condition = [&](const char* from, const char* to) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, '") +
                            from + "', '" + to + "') WHERE name = 'tst_fold_stale'; PRAGMA writable_schema = OFF;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  rewrite_condition("stale > 0", "stale > 5");
  Sql("UPDATE tst_fold SET stale = 0");
  rewrite_condition("stale > 5", "stale > 0");
  ASSERT_EQ(Sql("SELECT count(*) FROM tst_fold INDEXED BY tst_fold_stale WHERE stale > 0"), "1|") << "the damage";

  EXPECT_EQ(testsupport::RunWithin(std::chrono::seconds(5),
                                   [&] {
                                     FileControlBlock again = Open("FOLD");
                                     return io_start(&again, 0, 0, 0) == IO_OK;
                                   }),
            "ok");
}
#endif

// A table made under an older layout gains the columns and keys of a newer one.
TEST_F(Records, NewerLayoutsUpgradeTheTable) {
  static constexpr std::array kKey{layouts::KeySegment{0, 10}};
  static constexpr std::array kKeys{layouts::KeyLayout{0, true, kKey}};
  static constexpr layouts::FileLayout kOld{1, "FOLD", "fold", {}, kKeys};
  SetLayoutSource([](std::string_view code) { return code.starts_with("FOLD") ? &kOld : nullptr; });
  FileControlBlock fold = Open("FOLD");
  Blank(fold);
  Put(fold, 0, "U1        0003title");
  ASSERT_EQ(io_add(&fold), IO_OK);
  io_appTerminate();

  SetLayoutSource(FixtureLayout);
  ASSERT_EQ(io_open(&fold, ""), IO_OK);
  Blank(fold);
  Put(fold, 14, "title");
  ASSERT_EQ(io_read(&fold, 1, 0), IO_OK) << "the new key 1 is filled for the old rows";
  EXPECT_EQ(Get(fold, 0, 2), "U1");
  EXPECT_EQ(Sql("SELECT fold_part FROM tst_fold"), "3|");
}

TEST_F(Records, RecordKindsDeriveTheirOwnColumns) {
  FileControlBlock cfg = Open("CFG");
  Blank(cfg);
  Put(cfg, 0, "C00500A");
  ASSERT_EQ(io_add(&cfg), IO_OK);
  Blank(cfg);
  Put(cfg, 0, "C10000123");
  ASSERT_EQ(io_add(&cfg), IO_OK);
  EXPECT_EQ(Sql("SELECT cfg_release, cfg_count FROM tst_cfg ORDER BY cfg_key"), "500A|NULL|NULL|123|");
}

TEST_F(Records, TransactionRollbackLeavesNothing) {
  FileControlBlock fold = Open("FOLD");
  AddFolder(fold, "KEEP", "0001", "kept");
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  AddFolder(fold, "GONE", "0001", "added");
  Blank(fold);
  Put(fold, 0, "KEEP      0001");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  Put(fold, 14, "changed");
  ASSERT_EQ(io_rewrite(&fold), IO_OK);
  ASSERT_EQ(io_tranend(handle_, 2), IO_OK);

  Blank(fold);
  Put(fold, 0, "GONE      0001");
  EXPECT_EQ(io_read(&fold, 0, 0), IO_NOT_FOUND);
  Put(fold, 0, "KEEP      0001");
  ASSERT_EQ(io_read(&fold, 0, 0), IO_OK);
  EXPECT_EQ(Get(fold, 14, 4), "kept");

  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  AddFolder(fold, "NEW", "0001", "committed");
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  EXPECT_EQ(io_find(&fold, 0), IO_OK);
  EXPECT_EQ(io_tranend(handle_, 1), IO_BAD_NAME) << "no transaction open";
}

TEST_F(Records, AFailedWriteLeavesTheTransactionGoing) {
  FileControlBlock fold = Open("FOLD");
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  AddFolder(fold, "A", "0001", "first");
  AddFolder(fold, "A", "0001", "again", IO_KEY_EXISTS);
  AddFolder(fold, "B", "0001", "second");
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  for (const char* key : {"A         0001", "B         0001"}) {
    Blank(fold);
    Put(fold, 0, key);
    EXPECT_EQ(io_read(&fold, 0, 0), IO_OK) << key;
  }
}

}  // namespace
}  // namespace brev::recordio::testing
