// The saved-criteria tree of TARQ.SCT: its file read and written, deletes,
// moves and levels, the SCT exports with their 864-byte record, and a find
// of a saved entry.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "browse_test_support.h"
#include "engine/api/saved_criteria_exports.h"
#include "engine/frame/settings_state.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"
#include "engine/query/stores/saved_criteria.h"

namespace brev::engine {
namespace {

class SavedCriteriaTest : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    Database().database_folder = "D:\\IDX\\";
  }
  void TearDown() override {
    Free_SCT_Tree();
    Settings().saved_criteria_file.clear();
    BrowseFixture::TearDown();
  }
  // Frees the earlier tree first, so a test can load several files in turn. It also expects an
  // empty message area, so a message left by an earlier step has to be cleared before the next
  // load.
  void Load(const std::string& text) {
    Write("IDX/TARQ.SCT", text);
    Free_SCT_Tree();
    Load_SCT_File();
    ASSERT_EQ(Message_Area_Text(), "");
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string Titles_And_Levels() {
    std::string out;
    for (std::int32_t n = 1; n <= SCT_Count(); ++n)
      out += Get_SCT_Entry(n).title + ":" + std::to_string(Get_SCT_Entry(n).level) + " ";
    return out;
  }
  // Record fields are padded with blanks and need no closing zero, so the width must be given. For
  // an all-blank field find_last_not_of returns npos, and npos + 1 is 0, which gives an empty
  // string.
  static std::string Field(const char* field, std::size_t width) {
    std::string text(field, width);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Blanks fill the whole record, as text fields expect, so the numbers must be set afterwards: a
  // date left as blank bytes would read as non-zero and count as a constraint. The copies are not
  // bounded; a title must fit its 40 characters and an info line its 70.
  static Saved_Criteria_Record Record(const std::string& title, std::int16_t level, const std::string& info = "") {
    Saved_Criteria_Record record;
    std::memset(&record, ' ', sizeof record);
    std::memcpy(record.title, title.data(), title.size());
    std::memcpy(record.query, "q", 1);
    record.ored = 0;
    record.level = level;
    std::memcpy(record.info[0], info.data(), info.size());
    TFilterRecord& c = record.constraints;
    c.before_year = c.before_month = c.before_day = c.after_year = c.after_month = c.after_day = 0;
    return record;
  }
};

TEST_F(SavedCriteriaTest, TheFileIsReadAndWrittenBackByItsRules) {
  Load("Contracts=contract* and (lease or rent)\r\n"
       "stray line\r\n"
       "\r\n"
       "Title  Leases \r\nLEVEL 9\r\nQuery lease\r\nORed\r\nInfo one\r\nInfo two\r\nInfo three\r\nInfo four\r\nInfo five\r\n"
       "PathContains  \\deeds\r\nDatedAfter 990131\r\n\r\n"
       "Title Loose\r\nQuery x=y\r\n*\r\n"
       "Level 3\r\n");
  // The short form "title=query" makes an entry at level 1, and the stray line makes none. Level 9
  // is cut to 6. The Level 3 after the "*" neither changes Loose nor starts an entry.
  EXPECT_EQ(Titles_And_Levels(), "Contracts:1 Leases:6 Loose:1 ");
  EXPECT_EQ(Get_SCT_Entry(1).query, "contract* and (lease or rent)");
  EXPECT_EQ(Get_SCT_Entry(3).query, "x=y");
  // This reference and the one to its info point into the tree, so they must not be used after the
  // close below.
  const SCT_Item& leases = Get_SCT_Entry(2);
  EXPECT_TRUE(leases.ored);
  ASSERT_GE(leases.info, 0);
  const SCT_Item_Info& info = Saved_Criteria_Tree().infos[static_cast<std::size_t>(leases.info)];
  EXPECT_EQ(info.lines[3], "four");
  EXPECT_EQ(info.constraint.path_contains, "\\DEEDS");
  EXPECT_TRUE(info.constraint.active);

  char buffer[240];
  SCT_Close_And_Save(buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(Saved_Criteria_Tree().loaded);
  // The short form is written out in full and the fifth info line is gone. Leases goes from level
  // 6 to 2, as it may be only one deeper than Contracts before it, and the date 990131 gets its
  // century.
  EXPECT_EQ(Read("IDX/TARQ.SCT"),
            "Title Contracts\r\nLevel 1\r\nQuery contract* and (lease or rent)\r\n\r\n"
            "Title Leases\r\nLevel 2\r\nQuery lease\r\nORed\r\nInfo one\r\nInfo two\r\nInfo three\r\nInfo four\r\n"
            "PathContains \\DEEDS\r\nDatedAfter   19990131\r\n\r\n"
            "Title Loose\r\nLevel 1\r\nQuery x=y\r\n\r\n");
}

TEST_F(SavedCriteriaTest, DeletesMovesAndLevels) {
  Load("A=a\r\nTitle B\r\nLevel 2\r\n\r\nTitle C\r\nLevel 3\r\n\r\nTitle D\r\nLevel 3\r\n\r\nE=e\r\n");
  // The sub-entries of B are kept and each rises one level, from 3 to 2.
  Delete_SCT_Entry(2);
  EXPECT_EQ(Titles_And_Levels(), "A:1 C:2 D:2 E:1 ");

  Load("E1=1\r\nE2=2\r\nTitle E3\r\nLevel 1\r\n\r\nTitle E4\r\nLevel 2\r\n\r\nTitle E5\r\nLevel 2\r\n\r\nE6=6\r\nE7=7\r\nE8=8\r\n");
  // Entry 3 takes its sub-entries E4 and E5 along, and the block lands in front of the entry that
  // was number 8. With 1 as the target, as in the next move, it goes to the top.
  ASSERT_TRUE(Move_SCT_Entry_After(3, 8));
  EXPECT_EQ(Titles_And_Levels(), "E1:1 E2:1 E6:1 E7:1 E3:1 E4:2 E5:2 E8:1 ");
  ASSERT_TRUE(Move_SCT_Entry_After(5, 1));
  EXPECT_EQ(Titles_And_Levels(), "E3:1 E4:2 E5:2 E1:1 E2:1 E6:1 E7:1 E8:1 ");
  // Entry 2 is E4, part of the block that would move, so the move is refused and the order stays.
  EXPECT_FALSE(Move_SCT_Entry_After(1, 2));
  EXPECT_EQ(Message_Area_Text(), " Cannot move inside itself");
  EXPECT_EQ(Titles_And_Levels(), "E3:1 E4:2 E5:2 E1:1 E2:1 E6:1 E7:1 E8:1 ");
  // Clears the refusal's message, which would fail the check in the next Load.
  Begin_Export_Call();

  Load("Title A\r\nLevel 3\r\n\r\nTitle B\r\nLevel 3\r\n\r\nTitle C\r\nLevel 3\r\n\r\nTitle D\r\nLevel 1\r\n\r\n");
  // Each level is held to at most one more than the corrected level before it, and the first to 1:
  // 3, 3, 3, 1 becomes 1, 2, 3, 1.
  Make_SCT_Levels_Consistent();
  EXPECT_EQ(Titles_And_Levels(), "A:1 B:2 C:3 D:1 ");
}

TEST_F(SavedCriteriaTest, TheExportsReadAndEditEntriesInTheHostRecord) {
  Load("Title Top\r\nLevel 1\r\nQuery top\r\nInfo kept\r\nNameLike *.DOC\r\nDatedBefore 20240229\r\n\r\nTitle Child\r\nLevel 2\r\n\r\n");
  char buffer[240];
  EXPECT_EQ(SCT_Open(buffer), 2);
  Saved_Criteria_Record record;
  SCT_Entry(1, &record, buffer);
  EXPECT_EQ(Field(record.title, 40), "Top");
  EXPECT_EQ(Field(record.info[0], 70), "kept");
  EXPECT_EQ(Field(record.constraints.name_like, 100), "*.DOC");
  EXPECT_EQ(record.constraints.before_year, 2024);
  EXPECT_EQ(record.constraints.before_day, 29);
  // One past the last entry gives a blank record with level 0 instead of an old one; the record
  // still held Top.
  SCT_Entry(3, &record, buffer);
  EXPECT_EQ(Field(reinterpret_cast<const char*>(&record), 170), "");
  EXPECT_EQ(record.level, 0);

  // A new entry after entry 1 without lines or constraints has no info.
  const Saved_Criteria_Record plain = Record("New", 2);
  SCT_Insert_After(1, &plain, buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Titles_And_Levels(), "Top:1 New:2 Child:2 ");
  EXPECT_LT(Get_SCT_Entry(2).info, 0);
  SCT_Entry(2, &record, buffer);
  EXPECT_EQ(Field(record.info[0], 70), "");
  EXPECT_EQ(record.constraints.after_year, 0);

  // Empty lines and no constraints leave the old ones in place.
  const Saved_Criteria_Record renamed = Record("Renamed", 1);
  SCT_Replace(1, &renamed, buffer);
  SCT_Entry(1, &record, buffer);
  EXPECT_EQ(Field(record.title, 40), "Renamed");
  EXPECT_EQ(Field(record.info[0], 70), "kept");

  // Unlike Move_SCT_Entry_After, this takes no sub-entries along: Renamed and Child change places,
  // New stays between them, and the levels are kept.
  SCT_Move(1, 3, buffer);
  EXPECT_EQ(Titles_And_Levels(), "Child:2 New:2 Renamed:1 ");
  SCT_Move(4, 0, buffer);
  EXPECT_NE(std::string(buffer).find("Invalid concept entry 4"), std::string::npos) << buffer;
  SCT_Insert_After(9, &plain, buffer);
  EXPECT_NE(std::string(buffer).find("Invalid concept entry 9"), std::string::npos) << buffer;
  EXPECT_EQ(SCT_Count(), 3);

  // A save that fails keeps the tree.
  SCT_Set_File_Name("D:\\NO SUCH FOLDER\\TARQ.SCT", buffer);
  SCT_Close_And_Save(buffer);
  EXPECT_NE(std::string(buffer).find("Error writing D:\\NO SUCH FOLDER\\TARQ.SCT"), std::string::npos) << buffer;
  EXPECT_EQ(SCT_Count(), 3);
  // Closing without a save drops the tree, edits included.
  SCT_Close(buffer);
  EXPECT_EQ(SCT_Count(), 0);
}

TEST_F(SavedCriteriaTest, ATreeOfTheMostEntriesTakesNoMore) {
  std::string text;
  for (int k = 0; k < kMaxSavedCriteria + 5; ++k) text += "T" + std::to_string(k) + "=q\r\n";
  Load(text);
  // The five entries beyond the limit are left out without a message, as Load has checked; only an
  // insert into the full tree reports an error.
  EXPECT_EQ(SCT_Count(), kMaxSavedCriteria);
  char buffer[240];
  const Saved_Criteria_Record plain = Record("New", 1);
  SCT_Insert_After(1, &plain, buffer);
  EXPECT_NE(std::string(buffer).find("Too many concepts defined"), std::string::npos) << buffer;
}

TEST_F(SavedCriteriaTest, ASavedEntryIsFoundWithItsSubEntriesAndConstraints) {
  Write("DOCS/A.TXT", "lease of the house\n");
  Write("DOCS/B.TXT", "rent of the flat\n");
  Write("DOCS/C.TXT", "rent of the shop\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  // Written after the database is open and never loaded here, so the find has to read the tree
  // itself.
  Write("IDX/TARQ.SCT", "Title Leases\r\nLevel 1\r\nQuery lease\r\nORed\r\n\r\n"
                        "Title Rents\r\nLevel 2\r\nQuery rent\r\nNameUnlike   C.TXT\r\n\r\n");
  Begin_Export_Call();
  Perform_SCT_Find_Entry(1, "", false);
  EXPECT_EQ(Message_Area_Text(), "");
  std::set<std::string> names;
  for (std::int32_t n = 1; n <= Found_Document_Count(); ++n) {
    const std::string name = Get_Found_Document_Entry(n, true).name;
    names.insert(name.substr(name.rfind('\\') + 1));
  }
  // ORed joins the sub-entry's query to the parent's, so lease or rent matches all three
  // documents. The sub-entry's own NameUnlike then takes out C.TXT.
  EXPECT_EQ(names, (std::set<std::string>{"A.TXT", "B.TXT"}));
}

}  // namespace
}  // namespace brev::engine
