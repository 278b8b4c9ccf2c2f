/*
 * Tests the colour sets and the choice among them at start-up. A set counts as valid once one of
 * its colours is not zero, and the first valid source wins: the user's colours, then the
 * installation's, then the built-in ones. User and installation colours are read from the "std"
 * database, while the program itself works in "TST".
 */
#include "core/colours.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/texts.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

// Keys ignore case, so "focus" finds the fifth member and adding "Active" again throws.
TEST(ColourSets, MembersAndValidity) {
  clsColours set;
  EXPECT_EQ(set.Count(), 5);
  EXPECT_FALSE(set.ValidColourSet());
  set.Item("focus").Colour = 1;
  EXPECT_TRUE(set.ValidColourSet());
  EXPECT_EQ(set.Item(5).Colour, 1);
  EXPECT_THROW(set.Add(3, "Active"), std::invalid_argument);
  set.Add(3, "");  // a member without a key
  EXPECT_EQ(set.Count(), 6);
  set.Remove("INACTIVE");
  EXPECT_EQ(set.Count(), 5);
  EXPECT_THROW(set.Item("INACTIVE"), std::out_of_range);
  // Sets the colours back to zero, so the set is no longer valid.
  set.InitialiseColours();
  EXPECT_FALSE(set.ValidColourSet());

  // Reads the number at the start of the text and ignores the rest; no number gives 0, and one
  // past the 32-bit maximum throws.
  struct Case {
    const char* text;
    int32_t colour;
  } cases[] = {{"", 0}, {"abc", 0}, {"65535", 65535}, {" 12abc", 12}, {"2.5", 2}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(ColourFromText(c.text), c.colour) << c.text;
  EXPECT_THROW(ColourFromText("2147483648"), std::overflow_error);
}

// Both databases share one folder and differ by prefix. OpenFiles acts on the selected one, so the
// order matters, and "TST" is left selected.
class FieldColoursAtStartUp : public testkit::RecordsFixture {
 protected:
  FieldColoursAtStartUp() {
    SelectDatabase(Folder(), "std");
    OpenFiles({kConf, kUid});
    SelectDatabase(Folder(), "TST");
    OpenFiles({kConf});
  }
  // Adds a record to "std" and selects "TST" again, as InitialiseFieldColours expects to find it.
  void Standard(RecordFile file, std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>> fields) {
    SelectDatabase(Folder(), "std");
    OpenFiles({file});
    AddRecord(file, fields);
    SelectDatabase(Folder(), "TST");
  }
};

TEST_F(FieldColoursAtStartUp, PrecedenceOfTheSources) {
  // No user colours and no installation colours: the built-in ones.
  InitialiseFieldColours();
  ASSERT_EQ(FieldColours, &DatabaseColours());
  EXPECT_EQ(FieldColours->Item("ACTIVE").Colour, kButtonFaceColour);
  EXPECT_EQ(FieldColours->Item("FOCUS").Colour, kWhiteColour);

  // Blank colour fields count as none.
  Standard(kUid, {{&UID_user_id, std::string("jsmith")}});
  Standard(kConf, {{&CONF_key, std::string("C00")}, {&CONF_colour_active, std::string("255")},
               {&CONF_colour_focus, std::string("16711680")}});
  InitialiseFieldColours();
  ASSERT_EQ(FieldColours, &DatabaseColours());
  EXPECT_EQ(FieldColours->Item("ACTIVE").Colour, 255);
  // INACTIVE was left blank in C00 and stays 0: the sources are not mixed.
  EXPECT_EQ(FieldColours->Item("INACTIVE").Colour, 0);

  // One user colour makes the user's set win whole.
  SelectDatabase(Folder(), "std");
  SetField(UID_user_id, std::string("jsmith"));
  db_io_read(kUid, 0, 1);
  SetField(UID_colour_focus, std::string("65535"));
  db_io_rewrite(kUid);
  SelectDatabase(Folder(), "TST");
  InitialiseFieldColours();
  ASSERT_EQ(FieldColours, &UserColours());
  // The installation's 255 does not fill the gap in the user's set.
  EXPECT_EQ(FieldColours->Item("ACTIVE").Colour, 0);
  EXPECT_EQ(FieldColours->Item("FOCUS").Colour, 65535);

  // The current database is selected again and its CONF is open.
  std::string directory, prefix;
  db_io_getDirectory(MainConnection, directory, prefix);
  EXPECT_TRUE(SameText(prefix, "TST")) << prefix;
}

}  // namespace
}  // namespace brev::core
