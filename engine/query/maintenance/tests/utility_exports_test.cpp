// A host runs index utility commands, settings and indexing hooks through
// libombrel.so loaded by name; the index is then read back by this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "dbase_maker.h"
#include "engine/api/rule_exports.h"
#include "engine/frame/config_settings.h"
#include "engine/frame/ombrel.h"
#include "indexing_test_support.h"
#include "ombrel_exports.h"
#include "zip_maker.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
using testing::IndexingFixture;

// The hooks are plain functions without a context argument, so what they hear is kept in
// function-local statics. Nothing empties this set, so it outlives a single test, and being a set
// it folds repeated questions about one name into one entry.
std::set<std::string>& Filtered_Names() {
  static std::set<std::string> names;
  return names;
}

// The name arrives length-prefixed: name[0] holds the length and the text starts at name + 1, so
// no terminator is relied on. The question is recorded before the verdict, so refused names are in
// the set too. 1 keeps the document and 0 leaves it out.
int16_t Leave_Out_Secret(int32_t code, const uint8_t* name) {
  const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  Filtered_Names().insert(std::to_string(code) + " " + text);
  return text.find("SECRET") == std::string::npos ? 1 : 0;
}

// A vector rather than a set, so a repeated or unexpected call shows up as an extra entry when the
// whole list is compared.
std::vector<std::string>& Opened_Documents() {
  static std::vector<std::string> names;
  return names;
}

// Record comes untyped and is read as a TDocumentRecord, and title is length-prefixed like the
// filter's name. An untitled document is noted as "1 D:\DOCS\OPEN.TXT []".
int32_t Note_Document(int32_t code, void* record, uint8_t* title) {
  Opened_Documents().push_back(std::to_string(code) + " " + Record_Name(*static_cast<TDocumentRecord*>(record)) +
                               " [" + std::string(reinterpret_cast<const char*>(title + 1), title[0]) + "]");
  return 0;
}

// What the filter was asked, in order: the code and the name, and but for
// code 3 the POSIX path after the name.
std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}

// Refuses to read a document whose name holds SECRET, and to open a further
// file whose path holds REFUSED.
int16_t Refuse_Secret_At_Read(int32_t code, const uint8_t* name) {
  // The buffer holds a length byte, the name, and directly after it a path that ends in NUL, which
  // is why the path is found at name + 1 + name[0].
  std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  const std::string path(reinterpret_cast<const char*>(name + 1 + name[0]));
  // A code 3 call with an empty name is thus recorded as "3 ", the entry the tests look for as the
  // end of a read.
  if (code != 3) text += " @" + path;
  Asked().push_back(std::to_string(code) + " " + text);
  if (code == 2) return text.find("SECRET") == std::string::npos ? 1 : 0;
  // Code 1 gets a 1 here even for a SECRET name, so such a document is listed and its refusal
  // comes at code 2. The REFUSED check applies to code 4 alone, so a table with that word in its
  // path can still be opened itself.
  return code == 4 && path.find("REFUSED") != std::string::npos ? 0 : 1;
}

// Gives each test freshly resolved exports and an initialised instance on top of the base
// fixture's index folder. The exports sit in an optional so that they are created after the base
// SetUp and destroyed before the base TearDown.
class UtilityExportsTest : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    ombrel_.emplace();
    auto init = ombrel_->Init_Instance;
    // A fatal failure in SetUp skips the test body, so the tests may use idb_ without checking it
    // again.
    ASSERT_NE(init, nullptr);
    TInstanceInfo info{};
    int16_t instance = 0;
    init(0, "", &info, &instance, message_);
    ASSERT_STREQ(message_, "");
    idb_ = ombrel_->IDB_Function;
    ASSERT_NE(idb_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, hence both checks. Close_Instance has
    // to be called before the reset, since its pointer is taken from the object being destroyed.
    if (ombrel_ && ombrel_->Close_Instance) ombrel_->Close_Instance(message_);
    ombrel_.reset();
    IndexingFixture::TearDown();
  }
  // For commands that must succeed. The ASSERT leaves only this helper, so the test body carries
  // on after a failure; commands expected to post a message call idb_ directly.
  void Idb(const char* line) {
    idb_(line, message_);
    ASSERT_STREQ(message_, "") << line;
  }

  std::optional<testing::Ombrel_Exports> ombrel_;
  void (*idb_)(const char*, char*) = nullptr;
  char message_[241] = {};
};

TEST_F(UtilityExportsTest, CommandsRunOnClosedIndexesOnly) {
  Write("DOCS/A.TXT", "alpha beta\n");
  Write("DOCS/B.TXT", "beta gamma\n");
  Idb("create");
  Idb("update");
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  Idb("update");
  Idb("rebuild");
  OpenForReading();
  // With A.TXT gone, the rebuilt catalogue has to hold B.TXT alone as number 1, and the GAMMA
  // posting has to point to that same number.
  const std::map<std::int32_t, std::string> rebuilt = {{1, "D:\\DOCS\\B.TXT"}};
  EXPECT_EQ(Catalogue(), rebuilt);
  ASSERT_EQ(Postings("GAMMA").size(), 1u);
  EXPECT_EQ(Postings("GAMMA")[0].document, 1u);
  // Closed here so that the open database REBUILD runs into below is the one opened through the
  // exports.
  Close_Database_Files();

  auto open = ombrel_->Open_Database;
  auto close = ombrel_->Close_Database;
  open("D:\\IDX", 0, message_);
  ASSERT_STREQ(message_, "");
  idb_("REBUILD", message_);
  EXPECT_NE(std::strstr(message_, "Database is already open - call CloseDatabase"), nullptr) << message_;
  close(message_);
  idb_("SUPPORT EXCEPT", message_);  // the exception ends the command, not the host
  EXPECT_NE(std::strstr(message_, "Synthesised exception"), nullptr) << message_;
  // An ordinary command must still succeed after the exception.
  Idb("SUPPORT CHECK LITE");
}

TEST_F(UtilityExportsTest, HooksSteerTheNextUpdate) {
  Write("DOCS/OPEN.TXT", "plain words\n");
  Write("DOCS/SECRET.TXT", "hidden words\n");
  auto filter = ombrel_->Set_Indexing_Filter_Hook;
  auto callback = ombrel_->Set_Indexing_Callback_Hook;
  filter(Leave_Out_Secret, message_);
  callback(Note_Document, message_);
  ASSERT_STREQ(message_, "");
  Idb("UPDATE");
  EXPECT_EQ(Filtered_Names().count("1 D:\\DOCS\\OPEN.TXT"), 1u);
  OpenForReading();
  const std::map<std::int32_t, std::string> indexed = {{1, "D:\\DOCS\\OPEN.TXT"}};
  ASSERT_EQ(Catalogue(), indexed);
  // One entry only: the callback did not hear of the document the filter left out.
  const std::vector<std::string> opened = {"1 D:\\DOCS\\OPEN.TXT []"};
  EXPECT_EQ(Opened_Documents(), opened);
  Close_Database_Files();

  // A hook of 0 is removed: the next run indexes the other document too.
  filter(nullptr, message_);
  callback(nullptr, message_);
  Write("DOCS/SECRET.TXT", "hidden words changed\n", 2);
  Idb("UPDATE");
  OpenForReading();
  EXPECT_EQ(Catalogue().size(), 2u);
  // The catalogue has grown to two documents while this list is unchanged, which shows that the
  // callback was really removed.
  EXPECT_EQ(Opened_Documents(), opened);
}

// The filter hears of each document as the scan lists it, with the POSIX
// path the folder walk found it at, and again with it before the run reads
// it (code 2, and 3 once it is closed): a 0 then leaves it unread.
TEST_F(UtilityExportsTest, TheFilterIsAskedAgainBeforeEachRead) {
  Write("DOCS/OPEN.TXT", "plain words\n");
  Write("DOCS/SECRET.TXT", "hidden words\n");
  // The list is shared by the tests that use this hook, so each clears it before installing the
  // hook.
  Asked().clear();
  ombrel_->Set_Indexing_Filter_Hook(Refuse_Secret_At_Read, message_);
  Idb("UPDATE");
  ombrel_->Set_Indexing_Filter_Hook(nullptr, message_);
  const std::vector<std::string> asked = Asked();
  // Gives the position of an entry, or the size of the list when it is absent; "less than count"
  // below therefore means "was asked".
  const auto at = [&](const std::string& what) {
    return std::find(asked.begin(), asked.end(), what) - asked.begin();
  };
  const auto count = static_cast<std::ptrdiff_t>(asked.size());
  EXPECT_LT(at("1 D:\\DOCS\\OPEN.TXT @" + (root_ / "DOCS" / "OPEN.TXT").string()), count);
  EXPECT_LT(at("1 D:\\DOCS\\SECRET.TXT @" + (root_ / "DOCS" / "SECRET.TXT").string()), count);
  const std::ptrdiff_t read = at("2 D:\\DOCS\\OPEN.TXT @" + (root_ / "DOCS" / "OPEN.TXT").string());
  // Compared with count - 1 so that the entry after it exists: with 6 entries, read may be at most
  // 4 and asked[5] is still valid.
  ASSERT_LT(read, count - 1) << ::testing::PrintToString(asked);
  // A plain text file opens nothing further, so the closing call follows its read directly, with
  // no code 4 between.
  EXPECT_EQ(asked[static_cast<std::size_t>(read + 1)], "3 ");
  // SECRET.TXT got as far as code 2, so its absence from the catalogue is due to the refusal at
  // the read and not to the listing.
  EXPECT_LT(at("2 D:\\DOCS\\SECRET.TXT @" + (root_ / "DOCS" / "SECRET.TXT").string()), count);
  OpenForReading();
  const std::map<std::int32_t, std::string> indexed = {{1, "D:\\DOCS\\OPEN.TXT"}};
  EXPECT_EQ(Catalogue(), indexed);
}

// A document held in a file of its own is asked about with that file, the
// name taken apart as its reader takes it (a table's record with the table,
// an archive's member with the archive), whatever blanks and brackets the
// names hold; every further file its read opens is asked about again (a
// table's memo file: refused, the record stays unread). The member the run
// extracts for itself is not asked about.
TEST_F(UtilityExportsTest, EveryFileAReadOpensIsAskedAbout) {
  testing::DBaseMaker staff(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
  staff.Record({"Ann", staff.Memo("harbour memo")});
  Write("DOCS/STAFF (1).DBF", staff.Table());
  Write("DOCS/STAFF (1).DBT", staff.Memo_File());
  // Built like the first table, so the only difference that matters is REFUSED in the file names.
  // The table passes at code 2, which looks for SECRET, and its memo file is turned down at code
  // 4.
  testing::DBaseMaker sealed(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
  sealed.Record({"Ben", sealed.Memo("sealed memo")});
  Write("DOCS/REFUSED.DBF", sealed.Table());
  Write("DOCS/REFUSED.DBT", sealed.Memo_File());
  Write("DOCS/PACK (1).ZIP", testing::Make_Zip({{"quay (draft).txt", "quay note\n", 0}}));
  Write("IDX/TARQ.CFG",
        "VERSION 6\r\nFORMATS ASCII ZIP DBASEIII\r\nUNDER D:\\\r\nASCII DOCS\\*.ZIP\r\nDBASEIII DOCS\\*.DBF\r\n");
  Asked().clear();
  ombrel_->Set_Indexing_Filter_Hook(Refuse_Secret_At_Read, message_);
  Idb("CREATE");
  ombrel_->Set_Indexing_Filter_Hook(nullptr, message_);
  const std::vector<std::string> asked = Asked();
  // What follows the read of the document whose name starts so, to its end.
  const auto read_of = [&](const std::string& name) {
    std::vector<std::string> steps;
    // Matches only at the start of the entry. If the document was never read, the loop does not
    // run and the empty result fails the comparison.
    auto at = std::find_if(asked.begin(), asked.end(),
                           [&](const std::string& a) { return a.rfind("2 " + name, 0) == 0; });
    for (; at != asked.end(); ++at) {
      // Keeps the code and the path and drops the name: "2 D:\DOCS\X.DBF 000001 NOTES @/p" becomes
      // "2 @/p", and "3 ", which has no @, stays as it is. The first @ is taken, so document names
      // used here must not contain one.
      steps.push_back(at->substr(0, 2) + at->substr(at->find('@') == std::string::npos ? 2 : at->find('@')));
      if (*at == "3 ") break;
    }
    return steps;
  };
  const fs::path docs = root_ / "DOCS";
  EXPECT_EQ(read_of("D:\\DOCS\\STAFF (1).DBF 000001 NOTES"),
            (std::vector<std::string>{"2 @" + (docs / "STAFF (1).DBF").string(),
                                      "4 @" + (docs / "STAFF (1).DBT").string(), "3 "}));
  // The refused memo file still ends with code 3: the read is closed even though it failed.
  EXPECT_EQ(read_of("D:\\DOCS\\REFUSED.DBF 000001 NOTES"),
            (std::vector<std::string>{"2 @" + (docs / "REFUSED.DBF").string(),
                                      "4 @" + (docs / "REFUSED.DBT").string(), "3 "}));
  EXPECT_EQ(read_of("D:\\DOCS\\PACK (1).ZIP (QUAY (DRAFT).TXT)"),
            (std::vector<std::string>{"2 @" + (docs / "PACK (1).ZIP").string(), "3 "}));
  EXPECT_NE(std::find(asked.begin(), asked.end(),
                      "1 D:\\DOCS\\PACK (1).ZIP (QUAY (DRAFT).TXT) @" + (docs / "PACK (1).ZIP").string()),
            asked.end())
      << ::testing::PrintToString(asked);
  OpenForReading();
  EXPECT_EQ(Postings("HARBOUR").size(), 1u);
  EXPECT_EQ(Postings("QUAY").size(), 1u);
  EXPECT_TRUE(Postings("SEALED").empty()) << "read through a memo file the filter refused";
}

TEST_F(UtilityExportsTest, SettingsThroughTheExports) {
  auto def_settings = ombrel_->Def_Settings;
  auto option = ombrel_->Set_DLL_Option;
  TDefaultSettings settings{};
  // Filled with a non-zero pattern so that every 0, -1 and empty string checked below must have
  // been written by the export. The command is set afterwards because the fill would overwrite it.
  std::memset(&settings, 0x55, sizeof settings);
  settings.command = 'L';
  def_settings(&settings, message_);
  ASSERT_STREQ(message_, "");
  EXPECT_STREQ(settings.folder_constraint, "");
  EXPECT_EQ(settings.print_limit, 0);
  EXPECT_EQ(settings.dda_allowed, -1);
  EXPECT_EQ(settings.copy_allowed, -1);
  EXPECT_EQ(settings.audit_on, 0);
  EXPECT_EQ(settings.audit_databases, 0);
  EXPECT_EQ(settings.print_allowed, -1);
  EXPECT_EQ(settings.security_visibility, 0);
  EXPECT_STREQ(settings.audit_user_id, "");

  option("PrintLimit = 7", message_);
  ASSERT_STREQ(message_, "");
  settings.command = 'R';
  def_settings(&settings, message_);
  EXPECT_EQ(settings.print_limit, 7);
  option("SORT = SIDEWAYS", message_);
  EXPECT_STREQ(message_, "ERROR:  Error in  Unrecognised SORT parameter");

  // The index configuration of the current folder, stored and read back.
  auto cfg_settings = ombrel_->CFG_Settings;
  TConfigSettings config{};
  config.command = 'L';
  cfg_settings(&config, message_);
  ASSERT_STREQ(message_, "");
  EXPECT_STREQ(config.index_name, "");
  std::strcpy(config.index_name, "Records archive");
  // The structure just loaded is stored again with only the name changed, so its other fields go
  // back as they were read.
  config.command = 'S';
  cfg_settings(&config, message_);
  ASSERT_STREQ(message_, "");
  // A fresh, zeroed structure, so the name found in it can only come from what was stored.
  TConfigSettings again{};
  again.command = 'L';
  cfg_settings(&again, message_);
  EXPECT_STREQ(again.index_name, "Records archive");
  EXPECT_STREQ(again.significant, config.significant);
  EXPECT_STREQ(again.insignificant, config.insignificant);
  Write("DOCS/A.TXT", "still indexed\n");
  Idb("UPDATE");
  OpenForReading();
  EXPECT_EQ(Catalogue().size(), 1u) << "the rules of TARQ.CFG survive the store";
}

TEST_F(UtilityExportsTest, FormatsListedAndSet) {
  auto formats = ombrel_->CFG_Formats;
  std::vector<TFormatItem> items(100);
  // The sign of count chooses the direction: a negative value asks for up to that many items and
  // is replaced by the number delivered, a positive one sets that many items from the array, and 0
  // switches every format off.
  int16_t count = -100;
  formats(&count, items.data(), message_);
  ASSERT_STREQ(message_, "");
  // 52 choices less Best Guess, the image viewer and, with no access module, External.
  ASSERT_EQ(count, 49);
  EXPECT_STREQ(items[0].name, "Lotus Ami Pro");
  for (int i = 0; i < count; ++i) {
    EXPECT_STRNE(items[i].name, "Best Guess (of...)");
    EXPECT_STRNE(items[i].name, "External OEM DLL");
    EXPECT_STRNE(items[i].name, "BYPASS");
  }
  const std::string second_keyword = items[1].keyword;
  count = 2;
  items[0].enabled = 0;
  items[1].enabled = 1;
  formats(&count, items.data(), message_);
  count = -3;
  formats(&count, items.data(), message_);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(items[0].enabled, 0);
  // Set as 1 but reported as -1, so compare with the reported value and not with the one passed
  // in.
  EXPECT_EQ(items[1].enabled, -1);
  EXPECT_EQ(items[1].keyword, second_keyword);
  count = 0;
  formats(&count, items.data(), message_);
  count = -100;
  formats(&count, items.data(), message_);
  for (int i = 0; i < count; ++i) EXPECT_EQ(items[i].enabled, 0) << items[i].name;
}

TEST_F(UtilityExportsTest, RulesEditedAndWritten) {
  auto open_rules = ombrel_->Open_Rules;
  auto areas = ombrel_->Fetch_Rule_Areas;
  auto list = ombrel_->Fetch_Rule_List;
  auto create = ombrel_->Create_Rule;
  auto move = ombrel_->Move_Rule;
  auto close_rules = ombrel_->Close_Rules;
  auto applicable = ombrel_->Find_Applicable_Rule;
  // Count goes in as the room in the buffer and comes back as the number of entries. Each entry is
  // a NUL-terminated text in a slot of kRuleEntryBytes, so entry i starts at i * kRuleEntryBytes.
  auto rules = [&]() {
    std::vector<char> entries(10 * kRuleEntryBytes);
    int16_t count = 10;
    list(&count, entries.data(), message_);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(entries.data() + i * kRuleEntryBytes);
    return out;
  };
  // The export replaces the name in place with the rule or a message, so it needs a writable
  // buffer larger than the name.
  auto rule_for = [&](const char* name, bool directory) {
    char text[256] = {};
    std::strcpy(text, name);
    applicable(text, directory ? -1 : 0, message_);
    return std::string(text);
  };

  open_rules(message_);
  ASSERT_STREQ(message_, "");
  std::vector<char> area_entries(30 * kRuleAreaEntryBytes);
  int16_t count = 0, current = 0;
  // No room is offered, so no areas may be reported.
  areas(&count, &current, area_entries.data(), message_);
  EXPECT_EQ(count, 0);
  count = 30;
  areas(&count, &current, area_entries.data(), message_);
  ASSERT_GE(count, 2);
  EXPECT_STREQ(area_entries.data(), " ?:\t  (No Rules)");
  std::vector<std::string> listed;
  // Copied into strings, so the iterator d taken below stays valid when area_entries is filled
  // again.
  for (int i = 0; i < count; ++i) listed.emplace_back(area_entries.data() + i * kRuleAreaEntryBytes);
  const auto d = std::find(listed.begin(), listed.end(), " D:\t    (1 Rule)");
  ASSERT_NE(d, listed.end()) << ::testing::PrintToString(listed);
  EXPECT_EQ(current, 1);  // no area selected yet
  EXPECT_EQ(rules(), std::vector<std::string>{});

  // An UNDER line selects an area; it builds no rule.
  create("UNDER D:\\", message_);
  EXPECT_NE(std::string(message_).find("00F2"), std::string::npos) << message_;
  count = 30;
  areas(&count, &current, area_entries.data(), message_);
  // Areas are numbered from 1: if D: is at listed[1], current must be 2.
  EXPECT_EQ(current, d - listed.begin() + 1);
  const std::vector<std::string> read = rules();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(rule_for("D:\\DOCS\\A.TXT", false), read[0]);
  EXPECT_EQ(rule_for("D:\\ELSEWHERE\\X.BIN", false), "No Rules apply. This file will be bypassed for indexing");
  EXPECT_EQ(rule_for("D:\\ELSEWHERE", true), "No Rules apply. This directory will be bypassed for indexing");

  create("RTF DOCS\\*.RTF", message_);
  ASSERT_STREQ(message_, "");
  create("WINWORD OTHER\\*.DOC", message_);
  ASSERT_STREQ(message_, "");
  const std::vector<std::string> three = rules();
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].rfind("RTF", 0), 0u) << "in front of the rule that applied to its folder";
  create("NAME Records", message_);  // sets an option, builds no rule
  EXPECT_NE(std::string(message_).find("00F2"), std::string::npos) << message_;
  create("NOSUCHFORMAT DOCS\\*.X", message_);
  EXPECT_NE(std::string(message_).find("Unrecognized keyword"), std::string::npos) << message_;
  EXPECT_EQ(rules(), three);

  move(5, 1, message_);  // no fifth rule: nothing happens
  EXPECT_EQ(rules(), three);
  // Positions count from 1, and the rules between shift down: a, b, c becomes c, a, b.
  move(3, 1, message_);
  EXPECT_EQ(rules(), (std::vector<std::string>{three[2], three[0], three[1]}));
  // Position 2 refers to the order after the previous move, so this deletes the former first rule
  // and leaves c, b.
  move(2, 0, message_);  // deleted
  EXPECT_EQ(rules(), (std::vector<std::string>{three[2], three[1]}));
  // Closing with -1 keeps the edits, as the reopened rules show below.
  close_rules(-1, message_);
  ASSERT_STREQ(message_, "");

  open_rules(message_);
  // The area has to be selected again after reopening before its rules can be listed.
  create("UNDER D:\\", message_);
  EXPECT_EQ(rules(), (std::vector<std::string>{three[2], three[1]}));
  close_rules(0, message_);
}

}  // namespace
}  // namespace brev::engine
