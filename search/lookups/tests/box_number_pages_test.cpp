// Pages of the box number list over boxes and other-content lines written
// through the record layer.
#include "lookups/box_number_pages.h"

#include <gtest/gtest.h>

#include "core/field_access.h"
#include "lookup_records.h"

namespace brev::lookups {
namespace {

using core::FieldValue;

class BoxNumberPagesTest : public testing::LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    // A skip or fatal failure in the base SetUp only ends that function, so it has to be checked
    // here before files are opened.
    if (IsSkipped() || HasFatalFailure()) return;
    OpenFiles({kBox, kCont});
  }

  // Each box takes the next internal number, and AddContent links its line to the latest one.
  // Content must therefore be added before the next box is.
  void AddBox(const std::string& number, const std::string& description, int32_t security = 0) {
    AddRecord(kBox, {{&core::BOX_no, FieldValue(number)},
                     {&core::BOX_description, FieldValue(description)},
                     {&core::BOX_internal_no, FieldValue(++last_internal_no_)},
                     {&core::BOX_sec, FieldValue(security)}});
  }
  // A line of other content of the box added last.
  void AddContent(int32_t line, const std::string& text) {
    AddRecord(kCont, {{&core::CONT_internal_no, FieldValue(last_internal_no_)},
                      {&core::CONT_line_no, FieldValue(line)},
                      {&core::CONT_text, FieldValue(text)}});
  }

  // Boxes with every form of the second column, the first and last withheld.
  void AddBoxes() {
    AddBox("B00", "hidden", kWithheld);
    AddBox("B01", "Accounts");
    AddContent(1, "Plans");
    AddBox("B02", "Tabbed\tdescription");
    AddContent(2, "only a second line");
    AddBox("B03", "");
    // 99 + 2 = 101 characters, one over the limit, so the cut must drop just the "z".
    AddContent(1, std::string(99, 'x') + "yz");
    AddBox("B04", "");
    AddBox("B05", "  Padded  ");
    AddContent(1, "Photos\x01");
    AddBox("B06", "hidden", kWithheld);
  }

  core::BoxContentTexts contents_;
};

TEST_F(BoxNumberPagesTest, RowsJoinTheDescriptionAndTheFirstContentLine) {
  AddBoxes();
  PageTable page;
  page.Reset(kBoxNumberLastColumn);
  // Ten rows are asked for and five of the seven boxes can be seen, so the fill ends at the end of
  // the file and not at a full page.
  const PageFill fill = FillBoxesForward(page, "", 10, 10, true, contents_);
  EXPECT_EQ(Column(page, 1), "B01 B02 B03 B04 B05") << "withheld boxes are never listed";
  EXPECT_EQ(page.Cell(1, 2), "Accounts - Plans");
  EXPECT_EQ(page.Cell(2, 2), "Tabbed description -") << "no line 001: the description and the joint";
  EXPECT_EQ(page.Cell(3, 2), std::string(99, 'x') + "y") << "cut to 100 characters";
  // With neither description nor content the joint is left out too, unlike B02, which keeps it
  // after its description.
  EXPECT_EQ(page.Cell(4, 2), "");
  // The blanks around the description and the control character after the content are both gone.
  EXPECT_EQ(page.Cell(5, 2), "Padded - Photos");
  EXPECT_EQ(fill.added, 5);
  EXPECT_FALSE(fill.more_after) << "the last box read is the last visible one";
}

TEST_F(BoxNumberPagesTest, PagingForwardAndBackwardPassesOverWithheldBoxes) {
  AddBoxes();
  PageTable page;
  page.Reset(kBoxNumberLastColumn);
  PageFill fill = FillBoxesForward(page, "B02", 2, 2, true, contents_);
  EXPECT_EQ(Column(page, 1), "B02 B03");
  EXPECT_TRUE(fill.more_before);
  EXPECT_TRUE(fill.more_after);
  // With false the fill starts after the key, so B03 is not listed twice; with true, as above, the
  // box of the key itself is the first row.
  fill = FillBoxesForward(page, "B03", 1, 2, false, contents_);
  EXPECT_EQ(Column(page, 1), "B03 B04") << "one row on: the top row slides off";
  EXPECT_TRUE(fill.more_before);
  fill = FillBoxesBackward(page, "B03", 2, 2, contents_);
  // The backward fill leaves out its key, B03, and still lists the rows in ascending order.
  EXPECT_EQ(Column(page, 1), "B01 B02");
  EXPECT_EQ(fill.added, 2);
  EXPECT_TRUE(fill.more_after);

  // A key beyond the last box: nothing forward, the last visible box backward, alone.
  page.Reset(kBoxNumberLastColumn);
  fill = FillBoxesForward(page, "ZZZ", 2, 2, true, contents_);
  EXPECT_TRUE(page.Empty());
  fill = FillBoxesBackward(page, "ZZZ", 1, 2, contents_);
  EXPECT_EQ(Column(page, 1), "B05");
  // B06 does follow B05, but it is withheld and so does not count as more.
  EXPECT_FALSE(fill.more_after);
  EXPECT_TRUE(fill.more_before);
}

TEST_F(BoxNumberPagesTest, AnEmptyFileGivesAnEmptyPage) {
  // The file holds one box, but a withheld one, so for the list it is as good as empty in both
  // directions.
  AddBox("B00", "hidden", kWithheld);
  PageTable page;
  page.Reset(kBoxNumberLastColumn);
  FillBoxesForward(page, "", 5, 5, true, contents_);
  const PageFill fill = FillBoxesBackward(page, "", 1, 5, contents_);
  EXPECT_TRUE(page.Empty());
  EXPECT_FALSE(fill.more_before);
  EXPECT_FALSE(fill.more_after);
}

TEST_F(BoxNumberPagesTest, OkFindsOnlyAVisibleBoxOfThatExactNumber) {
  AddBoxes();
  EXPECT_TRUE(FindVisibleBox("B01  "));
  // The record found stays in the buffer, where the caller can read its fields.
  EXPECT_EQ(core::FieldText(core::BOX_no), "B01");
  EXPECT_FALSE(FindVisibleBox("B00")) << "withheld";
  EXPECT_FALSE(FindVisibleBox("B07"));
  // Cut short, this would become "B01" with trailing blanks, a form the first check shows to be
  // found.
  EXPECT_FALSE(FindVisibleBox("B01                 X")) << "longer than a number: never cut to one";
}

}  // namespace
}  // namespace brev::lookups
