/*
 * Checks the keys that a global sort orders hits by, and the order that comes out of the sort. The
 * fixture writes two folders, two documents and two boxes, some dated and some not, and the first
 * test asks for keys by list kind, sort code and record number. An expected key is a value of
 * fixed width followed by the record number in eight digits, or blanks throughout when there is no
 * such record. The second test sends folder keys through a whole sort and reads the numbers back.
 */
#include "results/global_sort_keys.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/raw_date.h"
#include "forms/testing/harness.h"
#include "results/sorted_view.h"
#include "walk_fixture.h"

namespace brev::results {
namespace {

const core::FieldValue kNoDate{};  // stored as four NULs

class GlobalSortKeys : public testkit::WalkFixture {
 protected:
  GlobalSortKeys() {
    FileFolder(1, "TULIP BEDS");
    UpdateRecord(kFile, core::FILE_internal_no, 1, {{&core::FILE_date_created, core::Date{2023, 7, 4}}});
    FileFolder(2, "TULIP");
    UpdateRecord(kFile, core::FILE_internal_no, 2, {{&core::FILE_date_created, kNoDate}});
    Document(1, "TULIP",
             {{&core::DOCS_author, std::string("Jones J")},
              {&core::DOCS_date, core::Date{2024, 3, 1}},
              {&core::DOCS_event_date2, kNoDate},
              {&core::DOCS_on_file_no, std::string("LOOSE-7")}});
    Document(2, "TULIP", {{&core::DOCS_on_file, std::string("y")}, {&core::DOCS_file_no, std::string("F-1")}});
    Box(1, "TULIP BOX");
    UpdateRecord(kBox, core::BOX_internal_no, 1,
                 {{&core::BOX_date_created, core::Date{2022, 11, 30}}, {&core::BOX_event_date2, kNoDate}});
    Box(2, "TULIP CRATE");
    UpdateRecord(kBox, core::BOX_internal_no, 2, {{&core::BOX_date_created, kNoDate}});
  }
  ~GlobalSortKeys() override { SetSortCalls({}); }

  // Changes a record that is already written. The key field is set first so the read can find the
  // record, and the new values go in after the read, since values set earlier would be replaced by
  // the record it brings in.
  static void UpdateRecord(RecordFile file, const core::FieldDescriptor& key, int32_t n, testkit::Fields fields) {
    core::SetField(key, Eight(n));
    core::db_io_read(file, file == kDocs ? 1 : 2, 1);
    for (const auto& [field, value] : fields) core::SetField(*field, value);
    core::db_io_rewrite(file);
  }

  // The value may not be longer than the width: the subtraction is unsigned and would wrap to a
  // huge count. "F-1" in width 20 gives 17 blanks, then the number.
  static std::string Padded(const std::string& value, size_t width, int32_t n) {
    return value + std::string(width - value.size(), ' ') + Eight(n);
  }

  forms::testing::Harness h_;
};

TEST_F(GlobalSortKeys, ValueWidthAndNumberPerSortCode) {
  const std::string no_raw_date(core::kNoRawDate);
  struct Case {
    ListKind kind;
    int code;
    int32_t number;
    std::string key;
  };
  // Boxes keep a date as eight characters of text, so no date is eight blanks there, while folders
  // and documents use raw date bytes and a raw value for no date.
  const Case cases[] = {
      {ListKind::Folders, 1, 1, Padded("F-1", 20, 1)},
      {ListKind::Folders, 2, 1, Padded("TULIP BEDS", 200, 1)},
      {ListKind::Folders, 3, 1, core::DateToRawDateBytes({2023, 7, 4}) + Eight(1)},
      {ListKind::Folders, 3, 2, no_raw_date + Eight(2)},
      {ListKind::Folders, 8, 1, Eight(1)},  // outside the table: the number alone
      {ListKind::Documents, 1, 1, Padded("R1", 10, 1)},
      {ListKind::Documents, 2, 1, Padded("LOOSE-7", 20, 1)},
      {ListKind::Documents, 2, 2, Padded("F-1", 20, 2)},  // on file ("y"): the holding folder
      {ListKind::Documents, 3, 1, Padded("Jones J", 50, 1)},
      {ListKind::Documents, 4, 1, core::DateToRawDateBytes({2024, 3, 1}) + Eight(1)},
      {ListKind::Documents, 9, 1, no_raw_date + Eight(1)},
      {ListKind::Documents, 10, 1, Eight(1)},
      {ListKind::Boxes, 1, 2, Padded("B-2", 20, 2)},
      {ListKind::Boxes, 2, 1, Padded("TULIP BOX", 200, 1)},
      {ListKind::Boxes, 3, 1, "20221130" + Eight(1)},
      {ListKind::Boxes, 3, 2, Padded("", 8, 2)},  // no date: blanks
      {ListKind::Boxes, 7, 1, Padded("", 8, 1)},
      {ListKind::Boxes, 3, 99, std::string(16, ' ')},  // no such box: a blank key
      {ListKind::Folders, 2, 99, std::string(208, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeGlobalSortKey(c.kind, c.code, c.number), c.key)
        << "kind " << static_cast<int>(c.kind) << " code " << c.code << " record " << c.number;
    // The width leaves out the eight digits of the number: 200 for a folder title, with a key of
    // 208. It holds for missing records too.
    EXPECT_EQ(GlobalSortWidth(c.kind, c.code) + 8, static_cast<int>(c.key.size()));
  }
}

TEST_F(GlobalSortKeys, MissingDatesFirstAscendingLastDescendingTiesByNumber) {
  // Folder 3 shares folder 1's date; folder 2 has none.
  FileFolder(3, "TULIP FIELDS");
  UpdateRecord(kFile, core::FILE_internal_no, 3, {{&core::FILE_date_created, core::Date{2023, 7, 4}}});
  FileFolder(4, "TULIP SHOW");
  UpdateRecord(kFile, core::FILE_internal_no, 4, {{&core::FILE_date_created, core::Date{1999, 12, 31}}});
  hits = {1, 2, 3, 4, 77};  // 77: no record, left out
  auto sorted = [&](int16_t ascending) {
    std::vector<int32_t> numbers;
    EXPECT_EQ(FeedEveryHit(12, ascending, [](int32_t n) { return MakeFileSortKey(3, n); }), FeedResult::Fed);
    while (int32_t n = TakeSortedNumber(12, 4)) numbers.push_back(n);
    // Ends this sort before the next call of the lambda feeds a new one.
    EndSort();
    return numbers;
  };
  // Folders 1 and 3 share a date, so the number at the end of the key decides. Descending turns
  // the whole key round, which puts 3 before 1 as well.
  EXPECT_EQ(sorted(-1), (std::vector<int32_t>{2, 4, 1, 3}));
  EXPECT_EQ(sorted(0), (std::vector<int32_t>{3, 1, 4, 2}));
}

}  // namespace
}  // namespace brev::results
