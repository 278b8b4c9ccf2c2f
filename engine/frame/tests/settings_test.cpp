/*
 * Checks how settings text becomes the engine's SettingsState, and how a settings record is stored
 * and read back. Text reaches the parser as a whole file through Read_Settings_File or
 * Load_Settings_File, or as one line through Apply_Setting_Line; the results are then read from
 * Settings(), State() and the message area. These outlive a single test, so the fixture puts back
 * what the tests change. Within one test, settings pile up from call to call, and several checks
 * rely on that order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/frame/dos_time.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine_test_support.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

using testing::EngineFixture;

class SettingsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Settings() = SettingsState{};
    // A test may replace these services with lambdas that capture its own locals by reference. The
    // saved set goes back in TearDown, so that nothing calls such a lambda once the test body has
    // ended.
    saved_neighbours_ = Neighbours();
  }
  void TearDown() override {
    Neighbours() = saved_neighbours_;
    Settings() = SettingsState{};
    State().prefix_every_code = false;
    State().engine_folder.clear();
    EngineFixture::TearDown();
  }

  // The temporary stream closes at the end of its statement, so the text is in the file before the
  // name is returned. Binary mode keeps each \r\n exactly as given.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    return Windows_Path(folder_ + "/" + name);
  }
  std::string Read(const std::string& name) { return testsupport::ReadFileBytes(temp_ / name); }

  testsupport::TempDir temp_;
  // Built from temp_, which therefore has to be declared before it.
  const std::string folder_ = temp_.path().string();
  NeighbourServices saved_neighbours_;
};

TEST_F(SettingsTest, KeywordEqualsAndValueMayBeJoinedSpacedOrOnThreeLines) {
  for (const char* text : {"PRINTER=ASCII", "printer = ascii", "Printer\r\n=\r\nASCII\r\n"}) {
    // Cleared on each pass, so that the 1 left by the previous spelling cannot stand in for this
    // one's result.
    Settings().printer_kind = 0;
    Read_Settings_File(Write("TARQ.SET", text));
    EXPECT_EQ(Settings().printer_kind, 1) << text;
    EXPECT_EQ(Message_Area_Text(), "") << text;
  }
}

TEST_F(SettingsTest, OptionLinesSetTheState) {
  Apply_Setting_Line("Sort = Relevancy ContextLines = PARA PreHit = \"<<a very long hit prefix beyond thirty-five>>\"");
  Apply_Setting_Line("NoPrint NoCopy Mono Enforce PopupKey = 0a1B LeftMargin = 8 AuditUID = \"Mary Smith\"");
  const SettingsState& s = Settings();
  EXPECT_EQ(s.sort_code, 8);
  EXPECT_EQ(s.context_lines, -1);
  // The quoted text has 45 characters and is cut to 35, ending in "beyond thi".
  EXPECT_EQ(s.hit_prefix, std::string("<<a very long hit prefix beyond thirty-five>>").substr(0, 35));
  EXPECT_FALSE(s.permissions.print);
  EXPECT_FALSE(s.permissions.copy);
  EXPECT_TRUE(s.mono);
  EXPECT_EQ(s.display_mode, 0);
  EXPECT_TRUE(s.security_visibility) << "a leading part of ENFORCESECURITYVISIBILITY";
  EXPECT_EQ(s.popup_key, 0x0A1B);
  EXPECT_EQ(s.left_margin, 8);
  EXPECT_EQ(s.audit.user_id, "Mary Smith");
  // Each word in the two lines was recognised; an unknown word would have raised this flag, as the
  // error cases below show.
  EXPECT_FALSE(s.filter.active);
  EXPECT_EQ(Message_Area_Text(), "");
}

TEST_F(SettingsTest, ErrorsKeepTheFirstMessageAndParsingGoesOn) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"PLAYDELAY = 5", "Unrecognized parameter: ="},
      {"PRINTER ASCII", "\"=\" expected following PRINTER"},
      {"PORT =", "Parameter missing for PORT"},
      {"ANNOTATIONDRIVE =", "Parameter missing for ANNOTATIONRIVE"},
      {"SORT = SIDEWAYS", "Unrecognised SORT parameter"},
      {"LEFTMARGIN = x", "Numeric quantity expected after LEFTMARGIN"},
      {"INDEXBATCHLIMIT = x", "Numeric quantity expected"},
      {"DEF = other.set PrintLimit = 3", "Cannot specify DEF= from within DEF file"},
      {"GRAPHTYPE = BMP", "Unexpected word after GRAPHTYPE="},
      {"SYN = NOWHERE.SYN", "SYN file NOWHERE.SYN cannot be opened"},
      {"BOGUS", "Unrecognized parameter: BOGUS"},
  };
  for (const Case& c : cases) {
    // The message area keeps the first error, so it is emptied before each case. Settings() is not
    // reset, which lets the checks after the loop see what the cases left behind.
    Begin_Export_Call();
    Apply_Setting_Line(c.line);
    EXPECT_EQ(Message_Area_Text(), std::string("ERROR:  Error in  ") + c.message) << c.line;
  }
  EXPECT_EQ(Settings().print_limit, 3) << "the words after DEF's name are parsed";
  EXPECT_EQ(Settings().synonym_file, "NOWHERE.SYN") << "the name is kept all the same";
  EXPECT_TRUE(Settings().filter.active) << "unrecognised words set the filter's active flag";
}

TEST_F(SettingsTest, KeywordsThatReadToTheEndOfTheInput) {
  std::vector<std::string> graphic_types;
  Neighbours().Reset_External_Graphic_Types = [&] { graphic_types.push_back("reset"); };
  Neighbours().Add_External_Graphic_Type = [&](const std::string& e) { graphic_types.push_back(e); };
  // After GraphType = External, every later word is an extension, across line ends, cut to three
  // letters and put in capitals: jpeg gives JPE and NoPrint gives NOP. The reset has to come
  // before the first addition.
  Read_Settings_File(Write("TARQ.SET", "GraphType = External\r\nTIFF jpeg\r\nNoPrint\r\n"));
  EXPECT_EQ(graphic_types, (std::vector<std::string>{"reset", "TIF", "JPE", "NOP"}));
  EXPECT_TRUE(Settings().permissions.print) << "NoPrint was taken as an extension";
  EXPECT_EQ(Settings().graphic_type, 2);

  // Query also takes the rest of the file, so NoCopy on the last line is part of the query and
  // copying stays allowed.
  Read_Settings_File(Write("TARQ.SET", "Query =\r\nfoo and bar\r\nNoCopy\r\n"));
  EXPECT_TRUE(Settings().permissions.copy);
  EXPECT_EQ(Settings().query_kind, 'Q');
  EXPECT_FALSE(State().prefix_every_code);
  // Query left this flag down and Hitlist raises it. It lives in State(), not in SettingsState, so
  // TearDown has to clear it separately.
  Apply_Setting_Line("Hitlist = x");
  EXPECT_TRUE(State().prefix_every_code);
}

TEST_F(SettingsTest, PlaceholdersExpandAtInstanceReadsOnly) {
  const testsupport::ScopedEnv set("OMBREL_TEST_VALUE", "expanded");
  const testsupport::ScopedEnv unset("OMBREL_UNSET_VALUE", std::nullopt);
  // The name between the braces is put in capitals before it is looked up, so the lower-case
  // spelling finds the variable. A name without a value keeps its braces but comes back in
  // capitals.
  EXPECT_EQ(Expand_Placeholders("a{ombrel_test_value}b{ombrel_unset_value}c"), "aexpandedb{OMBREL_UNSET_VALUE}c");
  EXPECT_EQ(Expand_Placeholders("{uid}"), Get_User_Name());

  const std::string file = Write("TARQ.SET", "AuditUID = \"{UID}\"\r\n");
  Read_Settings_File(file);
  EXPECT_EQ(Settings().audit.user_id, Get_User_Name());
  // Loaded over the expanded name from the read before, so finding the braces again shows that
  // this call stores the text as written.
  Load_Settings_File(file);
  EXPECT_EQ(Settings().audit.user_id, "{UID}");
}

TEST_F(SettingsTest, DatesOfSixAndEightDigitsAgree) {
  // Six digits are read as a year of the 1900s. A bad date such as month 13 gives 0, so two
  // failures would also agree; the check against 0 rules that out.
  EXPECT_EQ(Parse_Date_Digits("950317"), Parse_Date_Digits("19950317"));
  EXPECT_NE(Parse_Date_Digits("19950317"), 0);
  EXPECT_EQ(Parse_Date_Digits("19951317"), 0);
  Apply_Setting_Line("DatedAfter = 950317");
  DateTimeRecord r;
  Unpack_Time(Settings().filter.dated_after, r);
  EXPECT_EQ(r, (DateTimeRecord{1995, 3, 17, 0, 0, 0}));
  EXPECT_TRUE(Settings().filter.active);
  EXPECT_EQ(Hex_To_Word("0817"), 0x0817);
}

TEST_F(SettingsTest, SwapMustNameAnExistingFolder) {
  const std::string folder = Windows_Path(folder_);
  // The quotes keep the path's case, which matters where folder names are case-sensitive. The
  // stored name gains a closing backslash.
  Apply_Setting_Line("SWAP = \"" + folder + "\"");
  EXPECT_EQ(Settings().swap_folder, folder + "\\");
  EXPECT_TRUE(Settings().swap_given);
  // Testing for a folder by changing into it would move the whole process, so the working folder
  // is compared before and after the failed SWAP.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  Apply_Setting_Line("SWAP = \"" + folder + "\\none\"");
  EXPECT_EQ(Message_Area_Text(), "ERROR:  Error in  SWAP directory " + folder + "\\none does not exist");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST_F(SettingsTest, MissingFileIsReportedAndTheFlagCleared) {
  const std::string name = Windows_Path(folder_ + "/NONE.SET");
  Read_Settings_File(name);
  EXPECT_EQ(Message_Area_Text(), "ERROR:  Cannot Open " + name);
  EXPECT_FALSE(Aborted());
}

TEST_F(SettingsTest, StoredRecordIsWrittenAndLoadedBack) {
  State().engine_folder = Windows_Path(folder_) + "\\";
  // The file starts with PrintLimit = 1. Storing replaces the whole text, so that line must be
  // gone from the comparison below.
  Settings().settings_file = Write("TARQ.SET", "PrintLimit = 1\r\n");
  TDefaultSettings record{};
  record.command = 'S';
  std::strcpy(record.folder_constraint, "  \\data\\my docs ");
  record.print_limit = 25;
  record.dda_allowed = -1;
  record.copy_allowed = 0;
  record.synonym_edit_allowed = 1;  // any non-zero value is true
  record.saved_edit_allowed = -1;
  record.annotation_allowed = -1;
  record.audit_on = -1;
  std::strcpy(record.audit_user_id, "Clerk One");
  std::strcpy(record.audit_file, "\\logs\\audit trail.log");
  record.audit_queries = -1;
  record.folder_select_allowed = -1;
  record.category_edit_allowed = -1;
  record.print_allowed = 0;
  record.security_visibility = -1;
  Def_Settings_Worker(record);
  EXPECT_EQ(Message_Area_Text(), "");
  // A permission gets a line only when it is denied, so copy and print at 0 give NoCopy and
  // NoPrint while the allowed ones leave no trace. audit_errors is still 0 from the empty record
  // and has no line either. The folder has lost its outer blanks but kept the one inside.
  EXPECT_EQ(Read("TARQ.SET"),
            "AuditOn\r\nAuditUID = \"Clerk One\"\r\nAuditFILE = \"\\logs\\audit trail.log\"\r\nAuditQueries\r\n"
            "NoCopy\r\nNoPrint\r\nDirConstraint = \"\\data\\my docs\"\r\nPrintLimit = 25\r\n"
            "EnforceSecurityVisibility\r\n");

  // Drops the values in memory, settings_file among them, so that what 'L' returns has to come
  // from the stored file. The engine folder is kept in State() and survives this.
  Settings() = SettingsState{};
  TDefaultSettings loaded{};
  loaded.command = 'L';
  Def_Settings_Worker(loaded);
  EXPECT_EQ(std::string(loaded.folder_constraint), "\\data\\my docs");
  EXPECT_EQ(loaded.print_limit, 25);
  EXPECT_EQ(loaded.copy_allowed, 0);
  EXPECT_EQ(loaded.print_allowed, 0);
  // Went in as 1 and was not written, yet comes back as -1, the form in which the loaded record
  // gives true.
  EXPECT_EQ(loaded.synonym_edit_allowed, -1);
  EXPECT_EQ(loaded.audit_on, -1);
  EXPECT_EQ(loaded.audit_queries, -1);
  EXPECT_EQ(loaded.audit_errors, 0);
  EXPECT_EQ(std::string(loaded.audit_file), "\\logs\\audit trail.log");
  EXPECT_EQ(std::string(loaded.audit_user_id), "Clerk One");
  EXPECT_EQ(loaded.security_visibility, -1);
}

}  // namespace
}  // namespace brev::engine
