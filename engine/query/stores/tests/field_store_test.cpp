// Field definitions of TARQ.FLD through the Field_ exports: loading with
// empty lines between, removal by an empty name, saving, and undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "browse_test_support.h"
#include "engine/api/find_exports.h"
#include "engine/query/find/field_definitions.h"

namespace brev::engine {
namespace {

class FieldStoreTest : public testing::BrowseFixture {
 protected:
  void Open_Index() {
    Write("DOCS/A.TXT", "alpha\n");
    Command("CREATE");
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }
  std::vector<std::string> Get(std::int16_t n) {
    char name[64] = "x", start[64] = "x", end[64] = "x";
    Field_Get(n, name, start, end, buffer_);
    return {name, start, end};
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(FieldStoreTest, DefinitionsAreReadSetRemovedSavedAndUndone) {
  Write("IDX/TARQ.FLD", "author   \r\nBy: \r\nEnd\r\n\r\n\r\n\r\nDATE\r\nDated\r\n\r\n\r\nTitle\r\nSubject:\r\n\r\n");
  Open_Index();
  EXPECT_EQ(Get(1), (std::vector<std::string>{"AUTHOR", "By: ", "End"}));
  EXPECT_EQ(Get(2), (std::vector<std::string>{"DATE", "Dated", ""}));
  EXPECT_EQ(Get(3), (std::vector<std::string>{"TITLE", "Subject:", ""}));
  EXPECT_EQ(Get(4)[0], "");
  ASSERT_TRUE(Find_Field_Definition("title"));

  Field_Set(2, "", "", "", buffer_);
  EXPECT_EQ(Get(2)[0], "TITLE");
  EXPECT_EQ(Field_Definitions().Count(), 2);
  Field_Set(0, "place", "at:", "", buffer_);
  EXPECT_EQ(Get(3), (std::vector<std::string>{"PLACE", "AT:", ""}));
  // A definition without a name stays out of the file.
  Field_Definitions().Set(1, Field_Definition{});
  Field_Save(buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(Read("IDX/TARQ.FLD"), "TITLE\r\nSubject:\r\n\r\n\r\nPLACE\r\nAT:\r\n\r\n\r\n");

  Field_Set(1, "changed", "", "", buffer_);
  Field_Undo(buffer_);
  EXPECT_EQ(Get(1)[0], "TITLE");
  EXPECT_EQ(Field_Definitions().Count(), 2);
  Close_Database_Worker();
  EXPECT_EQ(Field_Definitions().Count(), 0);
}

TEST_F(FieldStoreTest, AnIndexWithoutAFieldFileOpensWithoutFieldsAndSavesItsOwn) {
  Open_Index();
  EXPECT_EQ(Field_Definitions().Count(), 0);
  EXPECT_EQ(Get(1)[0], "");
  Field_Set(0, "author", "by", "end", buffer_);
  Field_Save(buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(Read("IDX/TARQ.FLD"), "AUTHOR\r\nBY\r\nEND\r\n\r\n");
}

// In a group-shared installation another member may put a link in place of
// the store: the save refuses it, and neither the link nor its file change.
TEST_F(FieldStoreTest, ASaveRefusesALinkInPlaceOfTheStore) {
  namespace fs = std::filesystem;
  Write("PRIVATE.TXT", "another member's notes\r\n");
  fs::create_symlink(root_ / "PRIVATE.TXT", root_ / "IDX" / "TARQ.FLD");
  Open_Index();
  Field_Set(0, "place", "at:", "", buffer_);
  Field_Save(buffer_);
  EXPECT_NE(std::string(buffer_).find("File will not open, possible security problem"), std::string::npos) << buffer_;
  EXPECT_EQ(Read("PRIVATE.TXT"), "another member's notes\r\n");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root_ / "IDX" / "TARQ.FLD")));
  Close_Database_Worker();
}

}  // namespace
}  // namespace brev::engine
