// The engine session: the C-string and folder helpers, the check of the
// message block, the folders of Init_Paths, and opening and closing the
// instance and the database against the recording engine.
#include "fulltext/tarq_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/dictionary_fields.h"
#include "engine_double.h"
#include "forms/testing/harness.h"
#include "fulltext/tarq_text.h"
#include "records_fixture.h"

namespace brev::fulltext {
namespace {

using testing::EngineDouble;

// FromCString cuts at the first NUL and trims both ends; CutAtNul cuts but keeps the blanks.
// ToCString drops trailing blanks, keeps leading ones and appends a NUL, so even an empty string
// becomes one byte.
TEST(TarqText, CStringsInAndOut) {
  // The explicit length of 10 keeps the NUL and the "xyz" after it in the input; a plain literal
  // would end at the NUL.
  EXPECT_EQ(FromCString(std::string("  abc \0xyz", 10)), "abc");
  EXPECT_EQ(FromCString("  abc  "), "abc");
  EXPECT_EQ(CutAtNul(std::string("  abc \0xyz", 10)), "  abc ");
  EXPECT_EQ(CutAtNul("no nul "), "no nul ");
  EXPECT_EQ(ToCString(" query  "), std::string(" query\0", 7));
  EXPECT_EQ(ToCString(""), std::string("\0", 1));
}

// The last folder comes back together with the file name, and is empty when no folder precedes the
// name, as in C:\FILE.TXT. A share path has no drive, nor has a path that starts with the colon.
TEST(TarqText, DrivesAndLastFolders) {
  struct Case {
    const char* path;
    const char* drive;
    const char* last;
  } cases[] = {
      {"C:\\BREVWIN\\IMAGES\\00000001\\00000002.TXT", "C:", "00000001\\00000002.TXT"},
      {"C:\\FILE.TXT", "C:", ""},
      {"\\\\SERVER\\SHARE\\DIR\\F.TXT", "", "DIR\\F.TXT"},
      {":\\ODD", "", ""},
      {"D:", "D:", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveOfPath(c.path), c.drive) << c.path;
    EXPECT_EQ(LastFolderAndName(c.path), c.last) << c.path;
  }
  // Outer blanks go, and a backslash is added just when it is missing.
  EXPECT_EQ(EnsureTrailingBackslash(" C:\\X "), "C:\\X\\");
  EXPECT_EQ(EnsureTrailingBackslash("C:\\X\\"), "C:\\X\\");
}

class TarqSession : public core::testkit::RecordsFixture {
 protected:
  // The message block and the open flags are globals. A flag left set by an earlier test would
  // make the next open return 0 without calling the engine.
  TarqSession() {
    std::filesystem::create_directories(dir_ / "c" / "PROG" / "TARQ");
    WriteFile("PROG/TARQ/OS.CFG", "x");
    TarqMessageBlock.fill('\0');
    TarqInstanceOpen = TarqDatabaseOpen = 0;
  }
  forms::testing::Harness h_;
  EngineDouble engine_;
};

// CheckPath returns -1 for found and 0 for not found, and rewrites the path in place whatever the
// result: trailing -1 ends it with a backslash, 0 takes the backslash off. A file check with an
// empty name finds nothing even in an existing folder, and neither does the unknown kind 3.
TEST_F(TarqSession, CheckPathTestsFoldersAndFilesAndAlwaysSetsTheTrailingBackslash) {
  struct Case {
    std::string path, name;
    int16_t kind, trailing, found;
    std::string after;
  } cases[] = {
      {"C:\\PROG\\TARQ\\", "", kPathFolder, 0, -1, "C:\\PROG\\TARQ"},
      {"C:\\PROG\\TARQ", "", kPathFolder, -1, -1, "C:\\PROG\\TARQ\\"},
      {"C:\\PROG\\NONE", "", kPathFolder, -1, 0, "C:\\PROG\\NONE\\"},
      {"C:\\PROG\\TARQ\\", "OS.CFG", kPathFile, 0, -1, "C:\\PROG\\TARQ"},
      {"C:\\PROG\\TARQ", "MISSING.CFG", kPathFile, -1, 0, "C:\\PROG\\TARQ\\"},
      {"C:\\PROG\\TARQ", "", kPathFile, 0, 0, "C:\\PROG\\TARQ"},
      {"   ", "", kPathFolder, -1, 0, "   \\"},
      {"C:\\PROG\\TARQ\\", "", 3, 0, 0, "C:\\PROG\\TARQ"},
  };
  for (Case& c : cases) {
    // The call changes c.path, so the input is kept for the failure messages.
    const std::string before = c.path;
    EXPECT_EQ(CheckPath(c.path, c.name, c.kind, c.trailing), c.found) << before;
    EXPECT_EQ(c.path, c.after) << before;
  }
}

TEST_F(TarqSession, CheckTarqErrorShowsOnlyAMessageAndClearsTheBlock) {
  // A NUL in the first byte means no message, whatever bytes follow it.
  std::memcpy(TarqMessageBlock.data(), "\0junk", 5);
  CheckTarqError("main.main");
  EXPECT_EQ(TarqErrorFlag, 0);
  TarqMessageBlock.fill(' ');
  CheckTarqError("main.main");
  EXPECT_EQ(TarqErrorFlag, 0);
  EXPECT_TRUE(h_.Ui().Prompts().empty());

  // The message is padded with blanks to 240 bytes, and the prompt expected below shows it without
  // the padding.
  std::string text = "No database is currently selected";
  text.resize(240, ' ');
  std::memcpy(TarqMessageBlock.data(), text.data(), 240);
  CheckTarqError("General_LoadList");
  EXPECT_EQ(TarqErrorFlag, 1);
  ASSERT_EQ(h_.Ui().Prompts(),
            std::vector<std::string>{"Tarq: No database is currently selected, in procedure General_LoadList"});
  EXPECT_EQ(TarqMessageBlock, decltype(TarqMessageBlock){}) << "the block is NULs after a check";
}

// Open and close return -1 when the thing ends up as asked by that call or, for a close, was not
// open at all. A second open returns 0 and does not reach the engine, as the single logged call
// shows.
TEST_F(TarqSession, OpensOnceClosesWhatIsOpenAndKeepsAFailedCloseOpen) {
  EXPECT_EQ(CloseTarqDatabase(), -1);
  EXPECT_EQ(CloseTarqInstance(), -1);
  EXPECT_TRUE(engine_.calls.empty()) << "nothing open, nothing called";

  EXPECT_EQ(OpenTarqInstance(77, "C:\\PROG\\TARQ\\"), -1);
  EXPECT_EQ(OpenTarqInstance(77, "C:\\PROG\\TARQ\\"), 0);
  ASSERT_EQ(engine_.CallsOf("Init_Instance"), std::vector<std::string>{"Init_Instance C:\\PROG\\TARQ\\"});
  EXPECT_EQ(engine_.last_window, 77);
  EXPECT_EQ(CurrentLocation, "C:\\PROG\\TARQ\\");

  // The folder is passed by reference and comes back trimmed.
  std::string folder = " C:\\PROG\\TARQ ";
  EXPECT_EQ(OpenTarqDatabase(folder, 0), -1);
  EXPECT_EQ(folder, "C:\\PROG\\TARQ");
  EXPECT_EQ(OpenTarqDatabase(folder, 0), 0);
  EXPECT_EQ(engine_.CallsOf("Open_Database").size(), 1u);

  // The double leaves this message once, so the first close fails and the retry below succeeds.
  // The database is closed before the instance.
  engine_.messages["Close_Database"] = "Database busy";
  EXPECT_EQ(CloseTarqDatabase(), 0);
  EXPECT_EQ(TarqDatabaseOpen, -1) << "a failed close leaves the database open";
  EXPECT_EQ(h_.Ui().Prompts(), (std::vector<std::string>{"Tarq: Database busy, in procedure main.Terminate",
                                                          "Tarq Database not closed correctly,"}));
  EXPECT_EQ(CloseTarqDatabase(), -1);
  EXPECT_EQ(CloseTarqInstance(), -1);
  EXPECT_EQ(TarqDatabaseOpen, 0);
  EXPECT_EQ(TarqInstanceOpen, 0);
}

// The return value 0 also stands for an instance that was already open, so the flag is what tells
// a failed start apart.
TEST_F(TarqSession, AFailedStartLeavesTheInstanceClosed) {
  engine_.messages["Init_Instance"] = "Engine folder not found";
  EXPECT_EQ(OpenTarqInstance(5, "C:\\NOWHERE"), 0);
  EXPECT_EQ(TarqInstanceOpen, 0);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Tarq: Engine folder not found, in procedure main.main"});
}

// The database name carries trailing blanks while the record holds plain GENERAL, so the lookup
// has to match in spite of the padding.
class InitPaths : public TarqSession {
 protected:
  InitPaths() {
    OpenFiles({kDb});
    AddRecord(kDb, {{&core::DB_name, std::string("GENERAL")},
                    {&core::DB_image_directory, std::string("C:\\IMAGES\\GENERAL")}});
    std::filesystem::create_directories(dir_ / "c" / "IMAGES" / "GENERAL");
    TarqDatabaseName = "GENERAL   ";
    TarqDatabaseDir.clear();
  }
};

// The steps build on each other: the back end, the engine folder, the launcher window and the
// database record are changed in turn, and the paths are worked out again after each change.
TEST_F(InitPaths, FoldersByBackEndLauncherAndRecord) {
  core::RelationalBackEnd = -1;
  core::LauncherWindow = 0;
  Init_Paths();
  EXPECT_EQ(ProgramDirPath, "C:\\PROG\\");
  EXPECT_EQ(TarqEngineDir, "C:\\PROG\\TARQ") << "the relational test takes its backslash off";
  EXPECT_EQ(TarqDatabaseDir, "C:\\PROG\\MISC\\TARQ\\GENERAL\\");
  EXPECT_EQ(TarqTempDir, "C:\\PROG\\TMP\\");

  // The folder stays away for the rest of the test. The later steps show that with
  // RelationalBackEnd at 0 the database folder is TARQ below the image folder, even without an
  // engine folder.
  std::filesystem::remove_all(dir_ / "c" / "PROG" / "TARQ");
  Init_Paths();
  EXPECT_EQ(TarqDatabaseDir, "C:\\IMAGES\\GENERAL\\") << "no engine folder: the image folder";

  core::RelationalBackEnd = 0;
  Init_Paths();
  EXPECT_EQ(TarqEngineDir, "C:\\PROG\\TARQ\\");
  EXPECT_EQ(TarqDatabaseDir, "C:\\IMAGES\\GENERAL\\TARQ\\");

  core::LauncherWindow = 1234;
  Init_Paths();
  EXPECT_EQ(ProgramDirPath, "C:\\") << "under the launcher: the folder above the program";
  EXPECT_EQ(TarqTempDir, "C:\\TMP\\");
  // The window is a global, so it goes back to 0 before the last step and for later tests.
  core::LauncherWindow = 0;

  TarqDatabaseName = "NOSUCH";
  TarqDatabaseDir = "C:\\KEPT\\";
  Init_Paths();
  EXPECT_EQ(TarqDatabaseDir, "C:\\KEPT\\") << "no DB record leaves the folder";
}

}  // namespace
}  // namespace brev::fulltext
