/*
 * Runs the TARQ.CFG code on real files: text goes to a scratch folder, is parsed into an
 * IndexConfig, and is then queried for formats and folders or written back and compared. Options
 * and rules live in the IndexConfig, while messages and the abort state are shared by the process.
 * Begin_Export_Call clears that shared part, so tests that provoke an error call it again before
 * the next step. Rule lookups also depend on current_area, which must be set first.
 */
#include "engine/frame/index_config.h"

#include "engine/frame/config_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "paths/paths.h"
#include "store_test_support.h"
#include "testsupport/time_cap.h"

namespace brev::engine {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin_Export_Call(); }
  // The index folder has two names here: host_folder is where the file really lies, while folder
  // is the DOS name that decides which area takes the rules standing before the first UNDER.
  IndexConfig Read(const std::string& text, const std::string& folder = "C:\\IDX") {
    WriteText(scratch.Path("TARQ.CFG"), text);
    IndexConfig config;
    config.host_folder = scratch.Folder();
    config.host_folder.pop_back();
    Reset_Config(config, folder);
    return config;
  }
  // Replaces the file that Read stored, so the text returned is what a later read would see. For a
  // config that was not read whole, the old bytes come back instead.
  std::string Written(IndexConfig& config) {
    Write_Config_File(config);
    return ReadText(scratch.Path("TARQ.CFG"));
  }
  ScratchFolder scratch;
};

// The first write already differs from the source, because it settles case and spacing. The stable
// form is therefore checked between the first and the second write.
TEST_F(ConfigTest, WriteReadWriteGivesTheSameBytes) {
  const std::string source =
      "* a comment\r\n"
      "VERSION 6\r\n"
      "NAME   Company letters and memos\r\n"
      "LOAD MYMOD.DLL\r\n"
      "FORMATS ASCII RTF HTML PDF WINWORD EXCEL XML ZIP CHM MSG EML POWERPOINT WORDPERFECT AMIPRO\r\n"
      "SIGNIFICANT -#\r\n"
      "INSIGNIFICANT '.\r\n"
      "STATIC \"c:\\archive\\old\"\r\n"
      "Concurrent\r\nDateRecognition\r\nDotHandling\r\nMetaTitles\r\nLanguage Arabic\r\n"
      "TitleAfter 3\r\nTitleContains memo to\r\nAnnotationDrive \"N:\\My Notes\"\r\nLatency 15 Mins\r\n"
      "FrontPage C:\\Docs\\Welcome.txt\r\nAutoIndexBackup 3\r\nCloseIndexEvery 500 Docs\r\n"
      "CloseIndexEvery 90000 words\r\n"
      "UNDER C:\\\r\n"
      "  ASCII  C:\\DOCS\\**\\*.TXT  OEM WIDELINES\r\n"
      "  BYPASS .\\DOCS\\PRIVATE\\*.*\r\n"
      "  DBASEIII .\\DATA\\*.DBF IDENT CUSTNO\r\n"
      "  XML \"C:\\My Data\\*.XML\" IDENT record title\r\n"
      "UNDER NETWORK\r\n"
      "  AUTO \\\\SERVER\\SHARE\\LETTERS\\*.*\r\n"
      "UNDER ..\r\n"
      "  RTF .\\README\r\n";
  IndexConfig config = Read(source);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(config.rules.size(), 6u);
  const std::string first = Written(config);
  IndexConfig again = Read(first);
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Written(again), first);

  // The writer's own line texts.
  for (const char* text : {"Version 6\r\n", "NAME Company letters and memos\r\n\r\n", "Load MYMOD.DLL\r\n\r\n",
                           "Static C:\\ARCHIVE\\OLD\\\r\n", "Language Arabic\r\n", "TitleContains MEMO TO\r\n",
                           "AnnotationDrive \"N:\\My Notes\"\r\n", "Latency 15 Mins\r\n",
                           "CloseIndexEvery 500 Docs\r\n", "CloseIndexEvery 90000 WORDS\r\n", "UNDER ..\r\n",
                           "UNDER Network\r\n", "UNDER C:\\\r\n",
                           "  ASCII           DOCS\\**\\*.TXT    WIDELINES OEM \r\n",
                           "  DBASEIII        DATA\\*.DBF    IDENT CUSTNO\r\n",
                           "  XML             \"MY DATA\\*.XML\"     IDENT RECORD TITLE\r\n",
                           "  RTF             .\\README.    \r\n",
                           "  AUTO            SERVER\\SHARE\\LETTERS\\*.*    \r\n"}) {
    EXPECT_NE(first.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(again.close_every_words, 90000);
  // TitleAfter fills the high byte, and the character sum of the TitleContains text, cut to eight
  // bits, the low one. MEMO TO adds up to 497, which leaves 241, so the value is 3 * 256 + 241 =
  // 1009.
  EXPECT_EQ(again.title_settings, static_cast<std::uint16_t>((3 << 8) | (('M' + 'E' + 'M' + 'O' + ' ' + 'T' + 'O') & 0xFF)));
}

// No FORMATS line names ZIP in either text. Without VERSION it still counts as set and in use,
// while after VERSION 6 it stays unset.
TEST_F(ConfigTest, FileWithoutVersionGetsZipAndHtmlRawForChm) {
  IndexConfig config = Read("UNDER C:\\\r\nCHM .\\HELP\\*.CHM\r\n");
  EXPECT_TRUE(config.formats_set.test(format::kZip));
  EXPECT_TRUE(config.formats_in_use.test(format::kZip));
  EXPECT_TRUE(config.formats_set.test(format::kHtmlRaw));
  IndexConfig current = Read("VERSION 6\r\n");
  EXPECT_FALSE(current.formats_set.test(format::kZip));
}

// Rules before the first UNDER are relative to the index folder. Once read, they become rules of
// the drive or network area holding that folder, ahead of those written there, which matters
// because the first matching rule wins.
TEST_F(ConfigTest, HereRulesMoveToTheFrontOfTheIndexFolderArea) {
  struct Case {
    const char* folder;
    int area;
    std::vector<std::string> first_folders;
  };
  // A moved rule gets the index folder's steps in front of its own: with D:\INDEX, A\*.TXT has the
  // steps ".", INDEX and A. For a network folder, server and share count as steps too.
  const Case cases[] = {
      {"D:\\INDEX", Area_Of_Drive('D'), {".", "INDEX", "A"}},
      {"\\\\SRV\\SHARE\\INDEX", kAreaNetwork, {".", "SRV", "SHARE", "INDEX", "A"}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("VERSION 6\r\nASCII A\\*.TXT\r\nRTF B\\*.RTF\r\nUNDER ") +
                             (c.area == kAreaNetwork ? "NETWORK" : "D:\\") + "\r\nPDF .\\X\\*.PDF\r\n";
    IndexConfig config = Read(text, c.folder);
    ASSERT_EQ(config.rules.size(), 3u);
    EXPECT_FALSE(config.areas[kAreaHere].in_use);
    const Rule_Area& area = config.areas[static_cast<std::size_t>(c.area)];
    // Both ends are one-based and inclusive: 1 to 3 covers the entries that the rules vector holds
    // at 0 to 2.
    EXPECT_EQ(area.first, 1) << c.folder;
    EXPECT_EQ(area.last, 3) << c.folder;
    EXPECT_EQ(config.rules[0].folders, c.first_folders) << c.folder;
    EXPECT_EQ(config.rules[0].format, 2);
    EXPECT_EQ(config.rules[1].format, 20);
    EXPECT_EQ(config.rules[2].format, 51);
    EXPECT_EQ(Written(config).find("UNDER HERE"), std::string::npos);
  }
}

// A "?" takes one character, or none once the name has ended. AB fits AB?, but AC does not fit
// A?C, because "?" takes the C and leaves nothing for the pattern's last letter. A "*" may also
// stand for nothing.
TEST_F(ConfigTest, WildcardMatching) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"AB", "AB?", true},    {"ABC", "AB?", true},   {"ABCD", "AB?", false}, {"", "?", true},
      {"A", "?", true},       {"AB", "?", false},     {"ANY", "*", true},     {"LETTER", "LET*", true},
      {"LET", "LET*", true},  {"LETTER", "*TER", true}, {"LETTER", "*TEX", false}, {"DOC", "DOC", true},
      {"DOC", "DOT", false},  {"README", "R*D*E", true}, {"AXC", "A?C", true}, {"AC", "A?C", false},
      {"", "", true},         {"X", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Wildcard_Match(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Many "*" in a name pattern, or many "**" folder steps in a rule, are
// settled in a moment against long names and deep paths.
TEST_F(ConfigTest, ManyWildcardsMatchWithoutStalling) {
  // The pattern wants ten A's and then a B, which this name lacks. There are about 848 million
  // ways to pick ten of forty letters, so plain backtracking would have a great deal to repeat
  // before saying no.
  const std::string name(40, 'A');
  Config_Rule rule;
  for (int i = 0; i < 12; ++i) rule.folders.push_back("**");
  std::vector<std::string> folders;
  for (int i = 1; i <= 20; ++i) folders.push_back("D" + std::to_string(i));
  EXPECT_EQ(testsupport::RunWithin(std::chrono::seconds(5),
                                   [&] {
                                     Config_Rule missing = rule, found = rule;
                                     missing.folders.push_back("NONE");
                                     found.folders.push_back("D20");
                                     return !Wildcard_Match(name, "*A*A*A*A*A*A*A*A*A*A*B") &&
                                            Wildcard_Match(name + "B", "*A*A*A*A*A*A*A*A*A*A*B") &&
                                            !Match_Rule_Folders(folders, missing, 1, true, 1) &&
                                            Match_Rule_Folders(folders, found, 1, true, 1);
                                   }),
            "ok");
}

// Rules are tried from the top and the first match decides. BYPASS has to stand before WINWORD, or
// the .DOC files in PRIVATE would get 25 instead of 1.
TEST_F(ConfigTest, RulesChooseFilesAndFoldersInFileOrder) {
  IndexConfig config = Read(
      "VERSION 6\r\nUNDER C:\\\r\n"
      "BYPASS .\\DOCS\\PRIVATE\\**\\*.*\r\n"
      "WINWORD .\\DOCS\\**\\*.DOC\r\n"
      "ZIP .\\DOCS\\*.ZIP\r\n"
      "ASCII .\\NOTES\\README\r\n"
      "RTF .\\PROJ\\**\\PLANS\\*.RTF\r\n"
      "UNDER E:\\\r\n"
      "ASCII *.TXT\r\n");
  ASSERT_EQ(Message_Area_Text(), "");
  // The lookups work within this area, so it is set before them and changed again below before
  // paths on E: are asked about.
  config.current_area = Area_Of_Drive('C');
  struct FileCase {
    const char* path;
    std::uint8_t format;
  };
  // The answer is 1 both for a bypassed file and for one that no rule fits. "**" covers no folder
  // as well as several, so A.DOC and SUB\DEEP\B.DOC both get 25. TARQ.DOC gets 1 although the
  // WINWORD pattern fits it.
  const FileCase files[] = {
      {"C:\\DOCS\\A.DOC", 25},         {"C:\\DOCS\\SUB\\DEEP\\B.DOC", 25}, {"C:\\DOCS\\PRIVATE\\C.DOC", 1},
      {"C:\\DOCS\\PRIVATE\\X\\C.DOC", 1}, {"C:\\DOCS\\PACK.ZIP", 33},      {"C:\\NOTES\\README", 2},
      {"C:\\NOTES\\README.TXT", 1},   {"C:\\DOCS\\TARQ.DOC", 1},        {"C:\\DOCS\\SETUP.EXE", 1},
      {"C:\\OTHER\\A.DOC", 1},        {"C:\\PROJ\\X\\PLANS\\S.RTF", 20},
  };
  for (const FileCase& f : files) EXPECT_EQ(Format_From_Rules(config, f.path), f.format) << f.path;
  // A ZIP rule answers kAuto, the 33 in the table, and leaves its own format in rule_format. The
  // loop ended on another file, so the lookup is repeated before that field is read.
  EXPECT_EQ(Format_From_Rules(config, "C:\\DOCS\\PACK.ZIP"), format::kAuto);
  EXPECT_EQ(config.rule_format, format::kZip);

  struct FolderCase {
    const char* folder;
    bool walk;
  };
  // A folder is walked when a rule can still find files in it. PRIVATE also fits DOCS\**, but the
  // BYPASS rule comes first and closes it.
  const FolderCase folders[] = {
      {"C:\\DOCS", true},  {"C:\\DOCS\\ANY", true},       {"C:\\DOCS\\PRIVATE", false},
      {"C:\\NOTES", true}, {"C:\\ELSEWHERE", false},       {"C:\\PROJ", true},
      // A "**" followed by further patterns lets the scan reach the folders
      // before it, not those below that level by this rule alone.
      {"C:\\PROJ\\X", false},
  };
  for (const FolderCase& f : folders) {
    int rule = 0;
    EXPECT_EQ(Match_Directory_Rules(config, f.folder, rule), f.walk) << f.folder;
  }
  int rule = 0;
  Match_Directory_Rules(config, "C:\\DOCS\\PRIVATE", rule);
  // The out parameter gives the one-based number of the deciding rule, here BYPASS.
  EXPECT_EQ(rule, 1);

  // A rule without folders applies in every folder of its area.
  config.current_area = Area_Of_Drive('E');
  EXPECT_EQ(Format_From_Rules(config, "E:\\A\\B\\C.TXT"), 2);
  EXPECT_TRUE(Match_Directory_Rules(config, "E:\\A\\B", rule));
  config.current_area = Area_Of_Drive('C');
  EXPECT_TRUE(Path_In_Rule_Area(config, "C:\\PROJ"));
  EXPECT_FALSE(Path_In_Rule_Area(config, "C:\\ELSEWHERE"));
  EXPECT_FALSE(Directory_Is_Indexable(config, "C:\\OMBREL\\WORDNET\\", "C:\\OMBREL\\"));
}

// A folder's name in a rule is kept whole, however long: cut, it matched no
// folder of the disk (the documents below passed over without a word) and a
// store wrote the cut name back into TARQ.CFG.
TEST_F(ConfigTest, AFolderNameOfAnyLengthInARuleIsKeptWhole) {
  const std::string folder = std::string(60, 'Y') + ".REPORTS";
  IndexConfig config = Read("VERSION 6\r\nUNDER C:\\\r\nASCII .\\" + folder + "\\*.TXT\r\n");
  ASSERT_EQ(Message_Area_Text(), "");
  config.current_area = Area_Of_Drive('C');
  EXPECT_EQ(Format_From_Rules(config, "C:\\" + folder + "\\A.TXT"), 2);
  EXPECT_EQ(Format_From_Rules(config, "C:\\" + folder.substr(0, 40) + "\\A.TXT"), 1);
  int rule = 0;
  EXPECT_TRUE(Match_Directory_Rules(config, "C:\\" + folder, rule));
  ASSERT_EQ(config.rules.size(), 1u);
  EXPECT_NE(Rule_To_Text(config.rules[0], true).find(folder + "\\*.TXT"), std::string::npos)
      << Rule_To_Text(config.rules[0], true);
}

TEST_F(ConfigTest, StaticFolders) {
  std::string text = "VERSION 6\r\n";
  for (int i = 0; i < 27; ++i) text += "STATIC c:\\s" + std::to_string(i) + "\r\n";
  IndexConfig config = Read(text);
  // Case does not matter, but the whole folder must match: a subfolder of a static folder is not
  // static itself.
  EXPECT_TRUE(Is_Static_Path(config, "C:\\S0\\"));
  EXPECT_TRUE(Is_Static_Path(config, "c:\\s24\\"));
  EXPECT_FALSE(Is_Static_Path(config, "C:\\S25\\"));  // beyond the 25 slots: dropped
  EXPECT_FALSE(Is_Static_Path(config, "C:\\S0\\SUB\\"));
  EXPECT_EQ(Message_Area_Text(), "");
}

// Each bad line stands between two options. The one before it stays in force and the one after it
// is not reached, so the read stops there without undoing earlier lines.
TEST_F(ConfigTest, BadLinesStopTheReadAndAStoreIsRefused) {
  struct Case {
    const char* line;
    const char* message_part;
  };
  const Case cases[] = {
      {"LANGUAGE Klingon", "KLINGON"},
      {"LANGUAGE", "LANGUAGE"},
      {"UNDER", "UNDER"},
      {"UNDER 1:\\", "Invalid drive in UNDER"},
      {"FROBNICATE", "Unrecognized keyword in TARQ.CFG"},
      {"CLOSEINDEXEVERY 5 PAGES", "PAGES"},
      {"ASCII C:\\*.TXT BOLD", "Extraneous parameter in TARQ.CFG"},
  };
  for (const Case& c : cases) {
    Begin_Export_Call();
    const std::string original = std::string("VERSION 6\r\nDATERECOGNITION\r\n") + c.line + "\r\nDOTHANDLING\r\n";
    IndexConfig config = Read(original);
    EXPECT_NE(Message_Area_Text().find(c.message_part), std::string::npos) << c.line << ": " << Message_Area_Text();
    EXPECT_TRUE(config.not_read_whole) << c.line;
    EXPECT_TRUE(Aborted()) << c.line << ": left pending, so that no caller writes the index from it";
    EXPECT_TRUE(config.date_recognition) << c.line;
    EXPECT_FALSE(config.dot_handling) << c.line;
    EXPECT_EQ(config.language, 0) << c.line;
    // Clears the pending error, so that the refusal to store rests on not_read_whole in the config
    // and not on the abort state.
    Begin_Export_Call();
    Write_Config_File(config);
    EXPECT_NE(Message_Area_Text(), "");
    EXPECT_EQ(ReadText(scratch.Path("TARQ.CFG")), original) << c.line;
  }
}

// A missing file gives a message and the defaults, among them meta titles on. A file that is read
// but has no MetaTitles line leaves them off, as the settings record test shows.
TEST_F(ConfigTest, MissingFileAndTooManyRules) {
  IndexConfig missing;
  missing.host_folder = scratch.Folder() + "nowhere";
  Reset_Config(missing, "C:\\IDX");
  EXPECT_NE(Message_Area_Text().find("File cannot be opened"), std::string::npos);
  EXPECT_TRUE(missing.meta_titles);
  EXPECT_FALSE(missing.not_read_whole);

  Begin_Export_Call();
  std::string text = "VERSION 6\r\nUNDER C:\\\r\n";
  for (int i = 0; i < 502; ++i) text += "ASCII .\\D" + std::to_string(i) + "\\*.TXT\r\n";
  IndexConfig config = Read(text);
  EXPECT_EQ(config.rules.size(), 500u);
  EXPECT_NE(Message_Area_Text().find("Too Many Entries in TARQ.CFG"), std::string::npos);
}

// Something at TARQ.CFG's name that is refused or cannot be read holds rules
// nobody knows: its error (2011) stays pending, as a bad line's does, and
// the file is not stored over it. Only a missing file reads as none.
TEST_F(ConfigTest, AConfigurationThereButNotReadIsPendingAndNotStored) {
  struct Case {
    const char* label;
    void (*place)(const std::filesystem::path& folder);
    bool pending;
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {}, false},
      {"a pipe", [](const std::filesystem::path& folder) { ASSERT_EQ(::mkfifo((folder / "TARQ.CFG").c_str(), 0600), 0); },
       true},
      {"a link to nothing",
       [](const std::filesystem::path& folder) {
         // A check that follows links would take this for a missing file, but the link itself is
         // there, so the error stays pending.
         std::filesystem::create_symlink(folder / "GONE.CFG", folder / "TARQ.CFG");
       },
       true},
      {"a link in a folder others may write",
       [](const std::filesystem::path& folder) {
         // The target is a valid file, so the refusal comes from how it is reached. Its
         // DOTHANDLING line would show in the config if it were read after all.
         WriteText(folder / "REAL.CFG", "VERSION 6\r\nDOTHANDLING\r\n");
         std::filesystem::create_symlink(folder / "REAL.CFG", folder / "TARQ.CFG");
         std::filesystem::permissions(folder, std::filesystem::perms::all);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    c.place(folder.Path(""));
    Begin_Export_Call();
    IndexConfig config;
    config.host_folder = folder.Path("").parent_path().string();
    Reset_Config(config, "C:\\IDX");
    EXPECT_NE(Message_Area_Text().find("File cannot be opened"), std::string::npos) << Message_Area_Text();
    EXPECT_EQ(Aborted(), c.pending);
    EXPECT_EQ(config.not_read_whole, c.pending);
    EXPECT_TRUE(config.rules.empty());
    EXPECT_FALSE(config.dot_handling);
    if (!c.pending) continue;
    // Looks at the link itself and not its target, so a store that put a plain file in its place
    // would change the type.
    const auto before = std::filesystem::symlink_status(folder.Path("TARQ.CFG")).type();
    Begin_Export_Call();
    Write_Config_File(config);
    EXPECT_NE(Message_Area_Text().find("not read whole"), std::string::npos) << Message_Area_Text();
    EXPECT_EQ(std::filesystem::symlink_status(folder.Path("TARQ.CFG")).type(), before);
    std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_all);
  }
}

// Three reads give two entries: a LOAD line binds its file name without the folder, a file without
// LOAD binds the default module, and a missing file binds nothing.
TEST_F(ConfigTest, TheConfiguredModuleIsBoundByItsFileNameOnly) {
  std::vector<std::string> bound;
  Store_Neighbours().Bind_External_Access_Module = [&](const std::string& module) { bound.push_back(module); };
  Read("VERSION 6\r\nLOAD C:\\ELSEWHERE\\EVIL.DLL\r\n");
  Read("VERSION 6\r\n");
  IndexConfig missing;
  missing.host_folder = scratch.Folder() + "nowhere";
  Reset_Config(missing, "C:\\IDX");
  // The hook refers to the local vector and would outlive it, so it is removed before the test
  // ends.
  Store_Neighbours().Bind_External_Access_Module = nullptr;
  EXPECT_EQ(bound, (std::vector<std::string>{"EVIL.DLL", "TARQEX32.DLL"}));
}

TEST_F(ConfigTest, DrivesArePresentWhenTheDriveMapGivesThemAFolder) {
  paths::DriveMap map;
  // C leads to an existing folder and D to a missing one: an entry in the map alone does not make
  // a drive present.
  map.drives['C'] = paths::Drive{scratch.Folder(), ""};
  map.drives['D'] = paths::Drive{scratch.Folder() + "missing", ""};
  paths::SetDriveMap(map);
  IndexConfig config;
  EXPECT_FALSE(Scan_Drives(config));  // the result is that of Z
  EXPECT_TRUE(config.drives['C' - 'A']);
  EXPECT_FALSE(config.drives['D' - 'A']);
  paths::ReloadDriveMap();
}

// Command L fills the record from TARQ.CFG and S carries it back. The same record serves both, so
// fields left alone return as they were read.
TEST_F(ConfigTest, SettingsRecordLoadsAndStoresTheOptions) {
  WriteText(scratch.Path("TARQ.CFG"),
            "VERSION 6\r\nNAME Old name\r\nSIGNIFICANT -\r\nUNDER C:\\\r\nASCII .\\D\\*.TXT\r\n");
  IndexConfig config;
  config.host_folder = scratch.Folder();
  config.host_folder.pop_back();
  TConfigSettings record{};
  record.command = 'L';
  Config_Settings_Worker(config, "C:\\IDX", record);
  EXPECT_STREQ(record.index_name, "Old name");
  EXPECT_STREQ(record.significant, "-");  // the line replaced every non-letter word character
  EXPECT_EQ(record.date_recognition, 0);
  EXPECT_EQ(record.meta_titles, 0);

  record.command = 'S';
  std::strcpy(record.index_name, "  New name  ");
  record.date_recognition = 1;  // any non-zero value is true
  std::strcpy(record.significant, "#");
  Config_Settings_Worker(config, "C:\\IDX", record);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::string text = ReadText(scratch.Path("TARQ.CFG"));
  EXPECT_NE(text.find("NAME New name\r\n"), std::string::npos);
  EXPECT_NE(text.find("SIGNIFICANT #\r\n"), std::string::npos);
  EXPECT_NE(text.find("DateRecognition Set\r\n"), std::string::npos);
  EXPECT_NE(text.find("  ASCII           D\\*.TXT    \r\n"), std::string::npos);  // rules are kept
}

}  // namespace
}  // namespace brev::engine
