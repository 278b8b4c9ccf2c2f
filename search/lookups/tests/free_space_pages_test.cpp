// The free space scan over spaces written through the record layer: the
// selection's spaces most space left first, pages that re-scan from the
// start, and the codes taken from the drop-down entries.
#include "lookups/free_space_pages.h"

#include <gtest/gtest.h>

#include "core/field_access.h"
#include "core/texts.h"
#include "lookup_records.h"

namespace brev::lookups {
namespace {

using core::FieldValue;

class FreeSpacePagesTest : public testing::LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OpenFiles({kSpce});
  }
  void AddSpace(const std::string& number, const std::string& type, const std::string& centre, int32_t left) {
    AddRecord(kSpce, {{&core::SPCE_no, FieldValue(number)},
                      {&core::SPCE_box_type, FieldValue(type)},
                      {&core::SPCE_rc_code, FieldValue(centre)},
                      {&core::SPCE_capacity, FieldValue(int32_t{10})},
                      {&core::SPCE_space_left, FieldValue(left)}});
  }
  // Spaces of the selection (STD in NORTH) mixed with others around it in key order.
  void AddSpaces() {
    AddSpace("N1", "STD", "NORTH", 3);
    AddSpace("N2", "STD", "NORTH", 0);
    AddSpace("N3", "STD", "NORTH", 9);
    AddSpace("N4", "STD", "NORTH", 5);
    AddSpace("N5", "STD", "NORTH", 1);
    AddSpace("A1", "STD", "ALPHA", 7);      // a centre before NORTH
    AddSpace("S1", "STD", "SOUTH", 8);      // a centre after it
    AddSpace("L1", "LGE", "NORTH", 9);      // another box type, same centre
    AddSpace("X1", "STE", "NORTH", 9);      // a box type after STD
    AddSpace("R1", "STD", "RECORDS CENTRE EAST", 4);  // 19 characters
  }
  static std::string Scan(const std::string& type, const std::string& centre) {
    std::string out;
    ScanFreeSpaces(type, centre, [&] {
      out += (out.empty() ? "" : " ") + core::FieldText(core::SPCE_no);
      return true;
    });
    return out;
  }
};

TEST_F(FreeSpacePagesTest, SelectionListsItsSpacesMostSpaceLeftFirst) {
  AddSpaces();
  EXPECT_EQ(Scan("STD", "NORTH"), "N3 N4 N1 N5 N2") << "space left 0 comes last";
  EXPECT_EQ(Scan("STD", "ALPHA"), "A1");
  EXPECT_EQ(Scan("STD", "SOUTH"), "S1");
  EXPECT_EQ(Scan("LGE", "NORTH"), "L1");
  EXPECT_EQ(Scan("NONE", "NORTH"), "");
  EXPECT_EQ(Scan("STD", "RECORDS CENTRE EAST"), "R1");
}

TEST_F(FreeSpacePagesTest, EntriesGiveTheirCodes) {
  EXPECT_EQ(BoxTypeOfEntry(core::PadToLength("STD", 15) + "Standard carton"), "STD       ");
  EXPECT_EQ(BoxTypeOfEntry(""), "");
  struct Case {
    std::string entry, centre;
  } cases[] = {
      {core::PadToLength("NORTH", 25) + "12 North Road", "NORTH"},
      // A centre code of 16 to 20 characters leaves fewer than 10 blanks before the name.
      {core::PadToLength("RECORDS CENTRE EAST", 25) + "Dock Road", "RECORDS CENTRE EAST"},
      {core::PadToLength("RECORDS CENTRE NORTH", 25) + "Quay", "RECORDS CENTRE NORTH"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CentreOfEntry(c.entry), c.centre) << c.entry;
}

TEST_F(FreeSpacePagesTest, PagesHoldOneSpaceFewerThanTheirSizeAndBeginAtTheirKey) {
  AddSpaces();
  PageTable page;
  FreeSpacePage first = FillFreeSpacePage(page, "STD", "NORTH", "", true, 3);
  EXPECT_EQ(Column(page, 1), "N3 N4");
  EXPECT_EQ(Column(page, 3), "9 5");
  EXPECT_EQ(first.first_space, "N3");
  EXPECT_EQ(first.next_page_key, "N1");
  FreeSpacePage second = FillFreeSpacePage(page, "STD", "NORTH", first.next_page_key, false, 3);
  EXPECT_EQ(Column(page, 1), "N1 N5");
  EXPECT_EQ(second.next_page_key, "N2");
  FreeSpacePage last = FillFreeSpacePage(page, "STD", "NORTH", second.next_page_key, false, 3);
  EXPECT_EQ(Column(page, 1), "N2");
  EXPECT_EQ(Column(page, 3), "0");
  EXPECT_EQ(last.next_page_key, "");
  // The space that began a page has gone: the page comes out empty.
  FreeSpacePage gone = FillFreeSpacePage(page, "STD", "NORTH", "N9", false, 3);
  EXPECT_TRUE(page.Empty());
  EXPECT_EQ(gone.taken, 0);
  // Exactly page size - 1 spaces: one page, no next one.
  FreeSpacePage whole = FillFreeSpacePage(page, "STD", "NORTH", "", true, 6);
  EXPECT_EQ(whole.taken, 5);
  EXPECT_EQ(whole.next_page_key, "");
}

}  // namespace
}  // namespace brev::lookups
