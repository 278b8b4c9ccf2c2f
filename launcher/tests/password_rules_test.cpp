/*
 * Runs the launcher's password and start-up rules against a fixture database, a set date and a
 * temporary folder that stands for drive C. The password tests store a life or a minimum length in
 * C00, a change date in the user's record, and compare the result and the messages shown. The
 * start-up tests set the program path, the program name, launcher mode and the command-line
 * switches directly, call one start-up step and look at the session values it leaves. Much of that
 * state is global to the process, so the cases reset it between rounds and the start-up fixture
 * puts back what it replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/field_access.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/scripted_ui_services.h"
#include "launcher/session_values.h"
#include "launcher/start_up.h"
#include "launcher_fixture.h"
#include "recordio/recordio_config.h"

namespace brev::launcher {
namespace {

// The constructor leaves kConf open for the tests. The user's record and C00 are rewritten by
// LifeCheck for each case, so cases do not depend on one another's values.
class PasswordRules : public testkit::LauncherFixture {
 protected:
  PasswordRules() {
    SetShortDate("dd/MM/yyyy");
    AddUser("JSMITH", "SECRET", "01/11/2026");
    core::db_io_open(kConf, "");
  }
  // Reads the user into the UID buffer, sets C00's life and runs the rule.
  bool LifeCheck(int life, const std::string& changed) {
    UpdateC00("STD", [&] { core::SetField(core::CONF_x1115, life); });
    // Only the user id may be set when the record is read through key 0, so whatever an earlier
    // case left in the buffer is wiped first.
    core::ClearRecordBuffer(kUid);
    core::SetField(core::UID_user_id, std::string("JSMITH"));
    // The read with 2 comes before the rewrite, as it does before the deletes in these tests; the
    // last read, which changes nothing, uses 0.
    core::db_io_read(kUid, 0, 2);
    core::SetField(core::UID_x165, changed);
    core::db_io_rewrite(kUid);
    core::db_io_read(kUid, 0, 0);
    // CheckPasswordLife takes no arguments and works from the records prepared above. Messages are
    // dropped just before it, so the count afterwards is its own.
    messages_.shown.clear();
    return CheckPasswordLife();
  }
};

TEST_F(PasswordRules, PasswordLifeTable) {
  struct Case {
    int life;
    std::string changed;
    core::Date today;
    bool result;
    std::string message;  // start of the one message shown, "" for none
  };
  // With a life of 30, a password changed on 01/12/2026 is good through 31/12/2026. On 15/12, 16
  // days before that, nothing is said; from 16/12, 15 days before, the warning names 01/01/2027,
  // the first day refused. The expiry message names the last good day instead. A life of 0 turns
  // the check off even for a date in 1990, 14 and 1000 are refused as lives, and a blank change
  // date passes.
  const Case cases[] = {
      {0, "01/01/1990", {2026, 12, 13}, true, ""},
      {14, "01/12/2026", {2026, 12, 2}, false, "Error: An Invalid number of days"},
      {1000, "01/12/2026", {2026, 12, 2}, false, "Error: An Invalid number of days"},
      {30, "01/12/2026", {2026, 12, 15}, true, ""},
      {30, "01/12/2026", {2026, 12, 16}, true, "Your password MUST be changed prior to 01/01/2027."},
      {30, "01/12/2026", {2026, 12, 31}, true, "Your password MUST be changed prior to 01/01/2027."},
      {30, "01/12/2026", {2027, 1, 1}, false, "Your Password expired on:  31/12/2026"},
      {30, "          ", {2027, 6, 1}, true, ""},
  };
  for (const Case& c : cases) {
    today_ = c.today;
    SCOPED_TRACE(std::to_string(c.life) + " " + c.changed);
    EXPECT_EQ(LifeCheck(c.life, c.changed), c.result);
    if (c.message.empty()) {
      EXPECT_TRUE(messages_.shown.empty());
    } else {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].prompt.substr(0, c.message.size()), c.message);
    }
  }
  EXPECT_EQ(messages_.shown.empty() ? "" : messages_.shown[0].title, "");
}

TEST_F(PasswordRules, WarningNamesTheUserInItsTitle) {
  today_ = {2026, 12, 20};
  EXPECT_TRUE(LifeCheck(30, "01/12/2026"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, "User ID: 'JSMITH'");
}

TEST_F(PasswordRules, MinimumLengthOutsideZeroToTenImposesNone) {
  // A stored length from 0 to 10 is used as it is; 11 and -3 fall outside and give 0, which means
  // no minimum, not an error.
  const std::pair<int, int16_t> cases[] = {{0, 0}, {6, 6}, {10, 10}, {11, 0}, {-3, 0}};
  for (auto [stored, minimum] : cases) {
    UpdateC00("STD", [&] { core::SetField(core::CONF_x1201, stored); });
    EXPECT_EQ(GetMinPasswordLength(), minimum) << stored;
  }
  // C00 is read with 2 so that it is the record deleted next. The result -1 keeps a missing record
  // apart from 0, a record without a minimum.
  ReadConfigurationRecord(2);
  core::db_io_delete(kConf);
  EXPECT_EQ(GetMinPasswordLength(), -1) << "C00 missing";
}

class StartUp : public testkit::LauncherFixture {
 protected:
  // The setting reader, the program name and the working directory belong to the whole process and
  // would carry over into later tests. This destructor runs before the base fixture's, so the
  // process has left the folder under dir_ before dir_ itself is destroyed.
  ~StartUp() override {
    recordio::SetSettingReader(nullptr);
    SetProgramFileName("");
    std::filesystem::current_path(cwd_);
  }
  void BackEndType(int type) {
    // The type is captured by value because the reader is called long after BackEndType has
    // returned. Every other key gets its fallback.
    recordio::SetSettingReader([type](std::string_view section, std::string_view key, std::string_view fallback) {
      if (section == "DATABASE" && key == "DbType") return std::to_string(type);
      return std::string(fallback);
    });
  }
  std::filesystem::path cwd_ = std::filesystem::current_path();
};

TEST_F(StartUp, CheckStdPathReadsTheIniBesideOrAboveTheProgramByName) {
  WriteFile("BREV/DOVRANE/BREVWIN.INI", "[DATABASE]\n");
  WriteFile("BREV/BREVWIN.INI", "[DATABASE]\nStandardDataDir=\\\\SERVER\\DATA\n");
  ProgramPath = "C:\\BREV\\DOVRANE\\";
  struct Case {
    int type;
    bool launcher_mode;
    bool configured;
  };
  // Only the INI in the parent folder has StandardDataDir. Type 4 finds it in launcher mode;
  // without launcher mode the INI beside the program counts, which lacks the entry. Type 2 is not
  // configured even where the entry can be found.
  for (const Case& c : {Case{4, true, true}, Case{4, false, false}, Case{2, true, false}}) {
    BackEndType(c.type);
    QueryLauncherMode = c.launcher_mode;
    EXPECT_EQ(CheckStdPath(), c.configured) << c.type << " " << c.launcher_mode;
  }
}

TEST_F(StartUp, UnderItsOwnNameTheLauncherMovesUpAndTellsTheSession) {
  WriteFile("BREV/BREVWIN.INI", "[DATABASE]\nStandardDataDir=\\\\SERVER\\DATA\n");
  WriteFile("BREV/DOVRANE/x", "");
  ProgramPath = "C:\\BREV\\DOVRANE\\";
  BackEndType(4);
  SetProgramFileName("tellurn");
  QueryLauncherMode = false;
  MoveToStandardPathFolder();
  EXPECT_EQ(Value("STD_PATH_CHANGE"), "<absent>") << "another name keeps its directory";
  EXPECT_EQ(std::filesystem::current_path(), cwd_);

  SetProgramFileName("dovrane");
  QueryLauncherMode = true;
  MoveToStandardPathFolder();
  // The expected path is made canonical because the working directory is reported with symbolic
  // links resolved, and the temporary folder may lie behind one.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.path() / "c" / "BREV"));
  EXPECT_NE(Value("STD_PATH_CHANGE"), "<absent>");
  std::string data = "data";
  CheckDovranePath(data);
  EXPECT_EQ(data, "data") << "relative to the folder both programs now share";
}

TEST_F(StartUp, WithoutTheMoveALauncherModePathClimbsOneLevel) {
  // No move has taken place here, so the relative path gets "..\" in front to reach the parent
  // folder; a path with a drive stays as it is.
  QueryLauncherMode = true;
  std::string data = "data", absolute = "C:\\DATA";
  CheckDovranePath(data);
  CheckDovranePath(absolute);
  EXPECT_EQ(data, "..\\data");
  EXPECT_EQ(absolute, "C:\\DATA");
}

TEST_F(StartUp, HandOnStartRecordTakesDocumentsAboveTenMillionAsOffsets) {
  SelectDatabase(Folder(), "DB1");
  OpenFiles({kDocs, kFile});
  AddRecord(kDocs, {{&core::DOCS_registration, std::string("REG-123")}, {&core::DOCS_internal_no, 123}});
  AddRecord(kDocs, {{&core::DOCS_registration, std::string("REG-TEN")}, {&core::DOCS_internal_no, 10000000}});
  FilesOpen = true;
  struct Case {
    const char* kind;
    const char* number;
    bool number_given;
    std::string handed;
  };
  // 10000123 is above ten million, so 10000000 is taken off and document 123 is found. Exactly
  // 10000000 is not above the limit and is looked up unchanged, giving REG-TEN. The kind may be in
  // lower case, and registrations are handed on padded to ten characters. FILE without a number
  // and the kind BOX hand nothing on.
  for (const Case& c : {Case{"DOC", "10000123", true, "REG-123   "}, Case{"doc", "10000000", true, "REG-TEN   "},
                        Case{"FILE", "", false, "<absent>"}, Case{"BOX", "5", true, "<absent>"}}) {
    // Without this, a case that hands nothing on would still see the registration left by the case
    // before it.
    RemoveValue("DFAULT-REGNO");
    CommandLineSwitches = {};
    CommandLineSwitches.kind_given = true;
    CommandLineSwitches.kind = c.kind;
    CommandLineSwitches.number_given = c.number_given;
    CommandLineSwitches.number = c.number;
    HandOnStartRecord();
    EXPECT_EQ(Value("DFAULT-REGNO"), c.handed) << c.kind << " " << c.number;
  }
}

// -T FILE -R n hands on the folder part of internal number n, padded as the
// modules read it; a number not on file hands nothing on.
TEST_F(StartUp, HandOnStartRecordHandsTheFolderOfAFileNumber) {
  SelectDatabase(Folder(), "DB1");
  OpenFiles({kDocs, kFile});
  AddRecord(kFile, {{&core::FILE_no, std::string("2024/00017")}, {&core::FILE_part_no, std::string("0002")},
                    {&core::FILE_internal_no, 42}});
  FilesOpen = true;
  for (const char* number : {"42", "43"}) {
    RemoveValue("DFAULT-FILE-NO");
    RemoveValue("DFAULT-PART-NO");
    CommandLineSwitches = {};
    CommandLineSwitches.kind_given = CommandLineSwitches.number_given = true;
    CommandLineSwitches.kind = "file";
    CommandLineSwitches.number = number;
    HandOnStartRecord();
    const bool found = std::string(number) == "42";
    // The file number is padded with blanks to 20 characters; the part already fills its four.
    EXPECT_EQ(Value("DFAULT-FILE-NO"), found ? "2024/00017          " : "<absent>") << number;
    EXPECT_EQ(Value("DFAULT-PART-NO"), found ? "0002" : "<absent>") << number;
  }
}

// Pointers that fail as the start-up sets the hourglass.
class FailingPointerServices : public forms::ScriptedUiServices {
 public:
  void SetPointer(int kind) override {
    if (kind == forms::vbHourglass) throw forms::RunTimeError(7, "Out of memory");
    ScriptedUiServices::SetPointer(kind);
  }
};

// A run-time error inside Main is shown with its step, and Main ends.
TEST_F(StartUp, ARunTimeErrorInMainIsShownWithItsStep) {
  // SetUiServices returns the services it replaces. They are kept and put back straight after
  // Main, so the failing pointer affects this one call alone.
  std::unique_ptr<forms::UiServices> scripted = forms::SetUiServices(std::make_unique<FailingPointerServices>());
  const bool started = Main("/D");
  forms::SetUiServices(std::move(scripted));
  EXPECT_FALSE(started);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Out of memory\nLine:4"});
}

}  // namespace
}  // namespace brev::launcher
