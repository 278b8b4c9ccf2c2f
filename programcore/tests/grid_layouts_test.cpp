/*
 * Saves column widths and search form choices as records of the kUcfg file and reads them back,
 * both through the loading functions and straight from the record. Grid layouts and search
 * settings share that file, told apart by grid number. Counting the records after repeated saves
 * shows that a second save updates the first record and adds no other.
 */
#include "core/grid_layouts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/dictionary_fields.h"
#include "forms/testing/harness.h"
#include "forms/view_controls.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

class ListForm : public forms::Form {
 public:
  ListForm() : Form("FileNumberList") {
    list = Add<forms::ListView>("lvwFiles");
    list->AddColumn("File No", 1500);
    list->AddColumn("Title", 3000);
    list->AddColumn("Part", 600);
  }
  forms::ListView* list;
};

class GridLayouts : public testkit::RecordsFixture {
 protected:
  GridLayouts() : form(h.Load<ListForm>()) { OpenFiles({kUcfg}); }
  // Walks the whole file and counts until db_io_next sets a nonzero db_io_erc. The buffer is
  // cleared first so that the walk starts without values left by an earlier read.
  int Records() {
    int count = 0;
    ClearRecordBuffer(kUcfg);
    db_io_start(kUcfg, 0, 0, 1025);
    for (db_io_next(kUcfg, 0); db_io_erc == 0; db_io_next(kUcfg, 0)) ++count;
    db_io_endstart(kUcfg);
    return count;
  }
  // Puts user and grid number into the record buffer as the key, reads, then unpacks the field's
  // array. It overwrites the buffer and does not look at the read's status, so ask only for a
  // record that has been saved.
  std::vector<FieldValue> Stored(const FieldDescriptor& field, int16_t grid) {
    SetField(UCFG_user_id, std::string("jsmith"));
    SetField(UCFG_grid_no, int32_t{grid});
    db_io_read(kUcfg, 0, 0);
    std::vector<FieldValue> values;
    GetFieldArray(field, values);
    return values;
  }
  forms::testing::Harness h;
  ListForm& form;
};

TEST_F(GridLayouts, SaveOnlyChangesAndLoadThemBack) {
  // Columns count from 1 but the stored array from 0, so column 2 is element [1]. Its width of
  // 12000 is stored as 9999, the largest value kept.
  form.list->SetColumnWidth(2, 12000);
  SaveGridLayout(*form.list, 0);
  EXPECT_EQ(Records(), 1);
  EXPECT_EQ(Stored(UCFG_column_width, 0)[1], FieldValue(int32_t{9999}));

  form.list->SetColumnWidth(1, 2220);
  SaveGridLayout(*form.list, 0);
  EXPECT_EQ(Stored(UCFG_column_width, 0)[0], FieldValue(int32_t{2220}));
  EXPECT_EQ(Stored(UCFG_column_width, 0)[1], FieldValue(int32_t{9999}));

  // A second form starts from the designed width of 1500, so 2220 in column 1 can only have come
  // from the record.
  auto& other = h.Load<ListForm>();
  LoadGridLayout(*other.list, 0);
  EXPECT_EQ(other.list->ColumnWidth(1), 2220);
  EXPECT_EQ(other.list->ColumnWidth(3), 600);
  LoadGridLayout(*other.list, 5);  // no record: the designed layout stays
  // Still the width loaded from grid 0: a missing record leaves the columns as they are and does
  // not go back to 1500.
  EXPECT_EQ(other.list->ColumnWidth(1), 2220);
}

TEST_F(GridLayouts, SearchFormSettings) {
  // The value -1 is none of the saved choices, so it shows that a failed load leaves the caller's
  // variable untouched.
  int16_t choice = -1, order = -1;
  EXPECT_FALSE(LoadSearchFormSettings(779, choice, order));
  EXPECT_EQ(choice, -1);

  // A record read earlier stays in the buffer; the new record takes none of it.
  ClearRecordBuffer(kUcfg);
  // Plants 35 bytes of Z where an earlier record could have left text. The saved record must hold
  // spaces there, which the check at the same offset reads after the load.
  std::memset(Fcb(kUcfg).record + 93, 'Z', 35);
  SaveSearchFormSettings(779, 3, 2);
  ASSERT_TRUE(LoadSearchFormSettings(779, choice, order));
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(std::string(Fcb(kUcfg).record + 93, 35), std::string(35, ' '));
  EXPECT_EQ(Stored(UCFG_column_position, 779)[1], FieldValue(int32_t{0}));

  SaveSearchFormSettings(779, 1, 1);
  ASSERT_TRUE(LoadSearchFormSettings(779, choice, order));
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(Records(), 1);
}

}  // namespace
}  // namespace brev::core
