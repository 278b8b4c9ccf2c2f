// Start-up and shutdown of the search program against the sample database,
// with a stand-in launcher window.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/child_forms.h"
#include "app/temp_folder.h"
#include "app_fixture.h"
#include "forms/screen.h"
#include "paths/paths.h"
#include "paths/private_folder.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/unreachable_records.h"

namespace brev::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Leaves the handle untouched and reports a failure. Start-up ends on it without a prompt, as the
// ConnectFails case expects.
short FailingConnect(short, short*) { return 99; }
// Passes each other file on to the real open, so the ten box files open first and start-up fails
// at its eleventh open, the first of the current database.
short OpenFailingMatr(FileControlBlock* block, const char* name) {
  if (std::memcmp(block->file_code, "MATR", 4) == 0) return IO_NO_FILE;
  return io_open(block, name);
}
// The launcher holds MATR open: the open works and reports the code that says so.
short OpenMatrHeldByLauncher(FileControlBlock* block, const char* name) {
  // The real open runs first, so the file is truly open when 94 is reported. A genuine failure is
  // passed on unchanged.
  const short status = io_open(block, name);
  if (std::memcmp(block->file_code, "MATR", 4) == 0 && status == IO_OK) return 94;
  return status;
}
// The blank in the code matters: four bytes are compared, so "BOX " matches the first box file and
// not BOXT.
short OpenFailingBox(FileControlBlock* block, const char* name) {
  if (std::memcmp(block->file_code, "BOX ", 4) == 0) return IO_NO_FILE;
  return io_open(block, name);
}
// The records server refuses the program a session: no file opens.
short OpenUnreachable(FileControlBlock*, const char*) { return IO_UNREACHABLE; }
// The standard database's box files open; the current database's files
// cannot be reached.
short OpenOnlyBoxFiles(FileControlBlock* block, const char* name) {
  // These are the ten files start-up opens first, so MATR is the first to be refused. CONF occurs
  // in both groups of the opening order, and the code alone lets it through in either.
  for (const char* code : {"BOX ", "SEC ", "BOXT", "BXCT", "CONT", "BXMV", "SPCE", "RPST", "SERS", "CONF"})
    if (std::memcmp(block->file_code, code, 4) == 0) return io_open(block, name);
  return IO_UNREACHABLE;
}

// The file codes of the record library's trace lines of one call ("io_open").
std::vector<std::string> FilesOf(const std::vector<std::string>& lines, const std::string& call) {
  // Works by plain text search: in a line holding "io_open(BOX " the four characters after the
  // bracket are taken and the trailing blank is cut, which leaves "BOX".
  std::vector<std::string> codes;
  const std::string marker = call + "(";
  for (const std::string& line : lines) {
    const size_t at = line.find(marker);
    // Lines of other calls are passed over, so the result keeps the order of the wanted calls
    // alone.
    if (at == std::string::npos) continue;
    std::string code = line.substr(at + marker.size(), 4);
    // A code of nothing but blanks gives npos, and npos plus one wraps to 0, so the whole text is
    // erased and an empty code is kept.
    code.erase(code.find_last_not_of(' ') + 1);
    codes.push_back(code);
  }
  return codes;
}

// Clips instead of reading past the end: of 42 names, a slice from 40 with count 10 has two, and
// one from 42 is empty. A trace that is too short thus fails the comparison and does not crash.
std::vector<std::string> Slice(const std::vector<std::string>& all, size_t from, size_t count) {
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(std::min(all.size(), from + count))};
}

using StartupTest = AppFixture;

TEST_F(StartupTest, StartsOnTheSessionOpensFilesInOrderAndClosesThemInReverse) {
  // Switched on before Start, or the opens made by start-up would not be in the trace.
  TraceOn();
  SearchMenu& main = Start();
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
  // Session texts keep their fixed width: AO001 and GENERAL are both filled with blanks to ten
  // characters.
  EXPECT_EQ(core::UserAoNo, "AO001     ");
  EXPECT_EQ(core::DatabaseName, "GENERAL   ");
  EXPECT_EQ(core::ImageDir, "images\\general\\");
  ASSERT_NE(main.SessionHandle(), 0);
  // Copied into a variable of exactly four bytes, because the session value holds the handle's raw
  // bytes and not its digits.
  const int32_t stored = main.SessionHandle();
  EXPECT_EQ(Value("hWndSRCH"), std::string(reinterpret_cast<const char*>(&stored), 4));
  // The row of the current database carries the main connection.
  auto row = std::find_if(core::DatabaseList.begin(), core::DatabaseList.end(),
                          [](const core::DatabaseRow& r) { return core::SameText(r.Name, "GENERAL"); });
  // Guards the two lines below, which dereference the iterator.
  ASSERT_NE(row, core::DatabaseList.end());
  EXPECT_EQ(row->Connection, core::MainConnection);
  EXPECT_EQ(row->FilesOpen, -1);

  const std::vector<std::string> opens = FilesOf(TraceLines(), "io_open");
  // The ten box files come first, then the 32 of the current database, which makes 42 opens in a
  // fixed order.
  EXPECT_EQ(Slice(opens, 0, 10),
            (std::vector<std::string>{"BOX", "SEC", "BOXT", "BXCT", "CONT", "BXMV", "SPCE", "RPST", "SERS", "CONF"}));
  EXPECT_EQ(Slice(opens, 10, 32),
            (std::vector<std::string>{"MATR", "WORD", "THES", "FILE", "FACT", "CAL", "SACT", "AO", "CODE", "CONF",
                                      "DEPT", "DOMV", "DOCS", "DWFL", "KWTH", "LOCN", "MOVE", "SNDR", "BUP", "UCFG",
                                      "ORG", "KREL", "STOP", "ATTS", "VERS", "COMP", "ASEC", "SSEC", "EXT", "NOTE",
                                      "AUD", "AUT"}));

  // Closes made during start-up are counted so that the slice below begins with the first close of
  // the shutdown.
  const size_t closes_before = FilesOf(TraceLines(), "io_close").size();
  terminate();
  const std::vector<std::string> closes = FilesOf(TraceLines(), "io_close");
  // The groups are closed in reverse: the current database's 32 files, then the box files. Inside
  // a group the order follows the opening with a few moves: SACT goes before CAL, KREL follows
  // KWTH, and SEC comes last of the box files.
  EXPECT_EQ(Slice(closes, closes_before, 40),
            (std::vector<std::string>{"MATR", "WORD", "THES", "FILE", "FACT", "SACT", "CAL", "AO", "CODE", "CONF",
                                      "DEPT", "DOMV", "DOCS", "DWFL", "KWTH", "KREL", "LOCN", "MOVE", "SNDR", "BUP",
                                      "UCFG", "ORG", "STOP", "ATTS", "VERS", "COMP", "ASEC", "SSEC", "EXT", "NOTE",
                                      "AUD", "AUT", "BOX", "BOXT", "BXCT", "CONT", "BXMV", "SPCE", "RPST", "SEC"}));
  EXPECT_EQ(CloseNotices(), 1);
  // The handle is removed from the session, not just blanked, so no value is found under its name.
  EXPECT_EQ(Value("hWndSRCH"), std::nullopt);
  EXPECT_EQ(core::MainConnection, -1);
}

TEST_F(StartupTest, MainWindowCarriesTheMenuTreeAndKeepsCommandsOfMissingFormsDisabled) {
  SearchMenu& main = Start();
  EXPECT_EQ(main.Caption(), "Search");
  EXPECT_EQ(main.Tag(), "SearchMenu");
  auto* bar = main.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList tops;
  // The texts are compared with their ampersands, which mark the access keys, and with the blanks
  // after File.
  for (QAction* action : bar->actions()) tops << action->text();
  EXPECT_EQ(tops, (QStringList{"&File  ", "&Documents", "&Attachments", "&Box", "&Space", "&Global", "&To Do",
                               "&Windows", "&Help"}));
  const std::vector<std::pair<const char*, std::vector<std::string>>> menus = {
      {"file", {"File Folder &Number", "T&ext", "&Phrase", "E&xtended Metadata", "File Folder &Title",
                "&Old Series Number", "", "E&xit"}},
      {"documents", {"Registration &Number", "T&ext", "&Phrase", "E&xtended Metadata", "&Addressees"}},
      {"atts", {"Search by &Name", "Search by &Text (Tarq)"}},
      {"box", {"Box &Number", "T&ext", "&Phrase"}},
      {"SpaceMenu", {"&Space Number", "&Free Space"}},
      {"mnhelp", {"&Contents", "&Search for Help on..."}},
  };
  for (const auto& [menu, captions] : menus) {
    std::vector<std::string> shown;
    // A separator is noted as an empty text, so its place is checked too: in the File menu it must
    // stand just before Exit.
    for (QAction* action : main.Item(menu).SubMenu()->actions())
      shown.push_back(action->isSeparator() ? "" : action->text().toStdString());
    EXPECT_EQ(shown, captions) << menu;
  }
  // No search form exists in this program yet: their commands wait.
  for (const char* command : {"FileNo", "filetext", "regno", "attname", "fileBoxNumber", "SpaceNumber", "global",
                              "todo1", "extends", "extendeddocs"})
    EXPECT_FALSE(main.Item(command).Enabled()) << command;
  // These need no search form, so they work even when no command can open one.
  for (const char* item : {"finish", "file", "windowsmnu", "helpcontents"}) EXPECT_TRUE(main.Item(item).Enabled());
  // The sample has no full-text index beside the program folder.
  EXPECT_FALSE(main.Item("doctarq").Visible());
}

// One way for start-up to fail: arrange spoils a single condition beforehand, and prompts lists
// the exact messages in order. An empty list means the program ends without a message.
struct FailureCase {
  const char* name;
  std::function<void(AppFixture&)> arrange;
  std::vector<std::string> prompts;
};

// GoogleTest finds this by the type's namespace and prints the name for a failing case; without it
// the parameter would appear as raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class StartupFailure : public AppFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailure, EndsWithItsMessageAndTellsTheLauncher) {
  // Runs before the main window is loaded and init is called, so start-up meets the spoiled
  // condition from its beginning.
  GetParam().arrange(*this);
  TraceOn();
  SearchMenu& main = LoadMain();
  // LoadMain and init are called apart, where other tests use Start, so that the exception
  // standing for the program's end can be caught here.
  EXPECT_THROW(init(main), ProgramEnd);
  EXPECT_EQ(h_.Ui().Prompts(), GetParam().prompts);
  EXPECT_EQ(CloseNotices(), 1) << "the launcher learns that the program has ended";
  EXPECT_NE(core::StartupComplete, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, StartupFailure,
    ::testing::Values(
        FailureCase{"NoUserId", [](AppFixture&) { AppFixture::Remove("USER_ID"); }, {"No permission to run this program"}},
        FailureCase{"NoPassword", [](AppFixture&) { AppFixture::Remove("USER_PASSWORD"); },
                    {"No permission to run this program"}},
        FailureCase{"NoAoNo", [](AppFixture&) { AppFixture::Remove("USER_AONO"); }, {"IPC read error (2)"}},
        FailureCase{"NoDatabaseDir", [](AppFixture&) { AppFixture::Remove("DATABASEDIR"); }, {"IPC_READ error"}},
        FailureCase{"NoImageDir", [](AppFixture&) { AppFixture::Remove("IMAGEDIR"); }, {"IPC read error (5)"}},
        FailureCase{"ConnectFails",
                    [](AppFixture&) {
                      // Just the one call is replaced; the other members keep what a default
                      // RecordCalls holds. The two cases below do the same with open.
                      core::RecordCalls calls;
                      calls.connect = FailingConnect;
                      core::SetRecordCalls(calls);
                    },
                    {}},
        FailureCase{"MatrOpenFails",
                    [](AppFixture&) {
                      // A file that does not exist ends start-up without a prompt, unlike an
                      // unreachable one, whose reason is told in the tests further down.
                      core::RecordCalls calls;
                      calls.open = OpenFailingMatr;
                      core::SetRecordCalls(calls);
                    },
                    {}},
        FailureCase{"BoxFileFails",
                    [](AppFixture&) {
                      core::RecordCalls calls;
                      calls.open = OpenFailingBox;
                      core::SetRecordCalls(calls);
                    },
                    {}},
        FailureCase{"SqlConnectionFails", [](AppFixture&) { AppFixture::Set("DB_ENGINE", "S"); },
                    {"Quillon Run Time Error: 5 The installation settings hold no database password in main.bas-init"}},
        FailureCase{"IndexOpenFails",
                    [](AppFixture&) {
                      // The first function stands for the index open, and its -1 turns up in the
                      // prompt as "Erc:-1". The second spells out int16_t so that its deduced
                      // result type is not int.
                      core::SetIndexLibrary({[](FileControlBlock*, FileControlBlock*, FileControlBlock*) -> int16_t {
                                               return -1;
                                             },
                                             [] { return int16_t{0}; }});
                    },
                    {"Database Error during index_open. Erc:-1"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Start-up whose record opens answer through `open`: it ends with the
// record library's reason told, and the launcher told.
class UnreachableAtStart : public AppFixture {
 protected:
  // Takes a plain function pointer, the kind RecordCalls holds, so a lambda with captures cannot
  // be passed.
  void ExpectToldAtTheEnd(short (*open)(FileControlBlock*, const char*)) {
    core::RecordCalls calls;
    calls.open = open;
    core::SetRecordCalls(calls);
    SearchMenu& main = LoadMain();
    EXPECT_THROW(init(main), ProgramEnd);
    // The expected text is asked for after init has run, and the matcher allows exactly one
    // prompt, so telling the reason twice would fail.
    EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(core::UnreachableRecordsMessage()));
    EXPECT_EQ(CloseNotices(), 1) << "the launcher learns that the program has ended";
  }
};

// A server that turns the program away at start (a role at its connection
// limit, max_connections reached): the record library's reason, with the
// server's own words, in a box before the program ends, as the log-in form
// tells it; not an end in silence.
TEST_F(UnreachableAtStart, RecordsTheServerWillNotServeAtStartAreToldBeforeTheProgramEnds) {
  // Each open is refused here, so start-up already fails at its first file.
  ExpectToldAtTheEnd(OpenUnreachable);
}

// The box files open and the current database's files cannot be reached:
// the reads start-up makes after the opens (the code switches) do not hide
// why it ends.
TEST_F(UnreachableAtStart, ADatabaseWhoseFilesCannotBeReachedIsToldThoughTheBoxFilesOpened) {
  // Ten opens succeed here before the first refusal, so the reason has to survive work that went
  // well.
  ExpectToldAtTheEnd(OpenOnlyBoxFiles);
}

TEST_F(StartupTest, MatrHeldOpenByTheLauncherCountsAsOpened) {
  core::RecordCalls calls;
  calls.open = OpenMatrHeldByLauncher;
  core::SetRecordCalls(calls);
  Start();
  // The status 94 on MATR must not end start-up, whereas the IO_NO_FILE of the MatrOpenFails case
  // does.
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

TEST_F(StartupTest, WithoutItsDatabaseFolderStartUpOpensNoFile) {
  Remove("DATABASEDIR");
  TraceOn();
  SearchMenu& main = LoadMain();
  EXPECT_THROW(init(main), ProgramEnd);
  // The folder has to be read before the first open. The NoDatabaseDir case checks the message;
  // this one checks that no file was touched.
  EXPECT_THAT(FilesOf(TraceLines(), "io_open"), IsEmpty());
}

// The launcher's messages arrive while start-up runs (here: while it connects).
SearchMenu* g_main_for_connect = nullptr;
// Kept outside the test because the connect call is a plain function pointer and has no other way
// to hand its results back.
std::vector<intptr_t> g_answers_during_init;
// Sends both requests from inside start-up and then makes the real connection, so that init can go
// on to its end. The window pointer must be set before init runs.
short ConnectWhileLauncherAsks(short mode, short* handle) {
  const winmsg::HWND window = g_main_for_connect->SessionHandle();
  g_answers_during_init.push_back(winmsg::SendMessage(window, winmsg::USER_MSG_PREPARE_TO_EXIT, 0, 0));
  g_answers_during_init.push_back(winmsg::SendMessage(window, winmsg::USER_MSG_CLOSE, 0, 0));
  return io_connect(mode, handle);
}

TEST_F(StartupTest, LauncherRequestsDuringStartUpAreRefusedAndAnsweredAfterIt) {
  SearchMenu& main = LoadMain();
  g_main_for_connect = &main;
  // The vector outlives the test, so answers of an earlier run in the same process would otherwise
  // still be in it.
  g_answers_during_init.clear();
  core::RecordCalls calls;
  calls.connect = ConnectWhileLauncherAsks;
  core::SetRecordCalls(calls);
  init(main);
  // Zero is the refusal, for the request to prepare and for the close alike. The same prepare
  // request gets -1 at the end of this test, when start-up is complete.
  EXPECT_THAT(g_answers_during_init, ElementsAre(0, 0));
  EXPECT_EQ(CloseNotices(), 0) << "a refused close runs no shutdown";
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_EQ(winmsg::SendMessage(main.SessionHandle(), winmsg::USER_MSG_PREPARE_TO_EXIT, 0, 0), -1);
}

TEST_F(StartupTest, CloseIsRefusedWhileBusyThenObeyedAndTheWindowCloseShutsDownAgain) {
  RegisterDoubles();
  SearchMenu& main = Start();
  const winmsg::HWND window = main.SessionHandle();
  forms::Form& child = forms::Load<DoubleForm>("sdk0", "f_text_search");
  child.Show();

  // The same flag serves start-up and later work: any time it is not -1 the launcher's requests
  // are refused.
  core::StartupComplete = 0;  // a word search runs
  EXPECT_EQ(winmsg::SendMessage(window, winmsg::USER_MSG_PREPARE_TO_EXIT, 0, 0), 0);
  EXPECT_EQ(winmsg::SendMessage(window, winmsg::USER_MSG_CLOSE, 0, 0), 0);
  EXPECT_EQ(forms::Forms().Count(), 1) << "the child forms go even when the close is refused";
  EXPECT_EQ(CloseNotices(), 0);
  // The refused close has unloaded the child but left the files' connection open, so the running
  // search can go on.
  EXPECT_NE(core::MainConnection, -1);

  core::StartupComplete = -1;
  // Now obeyed: the shutdown runs inside the message, so the notice and the dropped connection can
  // be checked as soon as it returns.
  EXPECT_EQ(winmsg::SendMessage(window, winmsg::USER_MSG_CLOSE, 0, 0), -1);
  EXPECT_EQ(CloseNotices(), 1);
  EXPECT_EQ(core::MainConnection, -1);
  EXPECT_FALSE(QuitRequested()) << "the close request alone does not end the program";

  // The window close that follows shuts down a second time: nothing is left
  // open, no message, and the launcher hears of the end once more.
  winmsg::SendMessage(window, winmsg::WM_CLOSE, 0, 0);
  EXPECT_FALSE(main.IsLoaded());
  EXPECT_EQ(CloseNotices(), 2);
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
  EXPECT_TRUE(QuitRequested());
}

TEST_F(StartupTest, FormPositionMovesTheWindowToTheLauncherEdgeAndWorkspace) {
  SearchMenu& main = Start();
  // The position is written as raw two-byte numbers, while the work area below is text of eight
  // digits.
  const int16_t x = 300, y = 1200;
  ipc_write("FormPosX", &x, 2);
  ipc_write("FormPosY", &y, 2);
  Set("WORKSPACE_TOP", "00000000");
  Set("WORKSPACE_LEFT", "00000000");
  Set("WORKSPACE_WIDTH", "00009000");
  Set("WORKSPACE_HEIGHT", "00007200");
  winmsg::MessageHook::Event event;
  event.msg = winmsg::USER_MSG_FORM_POSITION;
  // The handler is called directly with an event that holds nothing but the message number; the
  // position comes from the session values.
  main.oUM_UserMsg(event);
  EXPECT_EQ(event.handled, 0);
  // The handler answers -1 but leaves handled at 0.
  EXPECT_EQ(event.result, -1);
  EXPECT_NEAR(main.Left(), 300, 15);
  EXPECT_NEAR(main.Top(), 1200, 15);
  // The window runs from its position to the work area's far edges: 0 + 9000 - 300 = 8700 wide and
  // 0 + 7200 - 1200 = 6000 high.
  EXPECT_NEAR(main.Width(), 8700, 15);
  EXPECT_NEAR(main.Height(), 6000, 15);

  // Without the work area the window reaches the screen's edges.
  Remove("WORKSPACE_HEIGHT");
  // One absent value is enough to drop the whole work area: the width is still stored as 9000, yet
  // it is now reckoned from the screen.
  core::ReadFormPosition(main);
  EXPECT_NEAR(main.Width(), forms::Screen::Width() - 300, 15);
}

TEST_F(StartupTest, TheTemporaryFolderIsTheUsersOwn) {
  Start();
  struct stat folder {};
  // The program keeps the folder in its own path form, so it is converted before the system call.
  // An assertion, because the checks below read the filled structure.
  ASSERT_EQ(stat(paths::ToPosix(core::TempDir).c_str(), &folder), 0) << core::TempDir;
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_uid, getuid());
  // The mask keeps the bits of group and others: a mode of 0700 gives 0 and passes, 0750 gives 050
  // and fails.
  EXPECT_EQ(folder.st_mode & 077, 0u) << "other users must not write or read there";
}

// The usual place refused (a link stands there): a fresh private folder
// beside it takes its place, nothing is said, and nothing goes through the
// link or to the installation's shared TMP.
TEST_F(StartupTest, ARefusedTemporaryFolderIsReplacedByAFreshPrivateOne) {
  const fs::path place = paths::UserTempFolderPlace(), elsewhere = dir_.path() / "elsewhere";
  // The place must be empty, since a link cannot be created where something already stands.
  fs::remove_all(place);
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, place);
  Start();
  const fs::path temp = paths::ToPosix(core::TempDir);
  // Takes away the link itself, not the folder it points to, and does so before the assertions, so
  // that a failed one leaves no link behind.
  fs::remove(place);
  ASSERT_FALSE(core::TempDir.empty());
  // The replacement must be a sibling of the refused place, under another name.
  EXPECT_EQ(temp.parent_path(), place.parent_path()) << core::TempDir;
  EXPECT_NE(temp, place);
  EXPECT_TRUE(paths::EnsurePrivateFolder(temp.string())) << core::TempDir;
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

// No private folder at all: the user is told once, and no shared folder
// takes its place.
TEST_F(StartupTest, WithoutAPrivateTemporaryFolderTheUserIsToldOnce) {
  Start();
  // Called twice with no folder: both calls leave TempDir empty, but the message may appear once.
  SetTempDir("");
  SetTempDir("");
  EXPECT_EQ(core::TempDir, "");
  const auto& prompts = h_.Ui().Prompts();
  // Counts by the opening words, so other prompts and the rest of the text do not disturb the
  // result.
  EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                          [](const std::string& text) { return text.starts_with("No private temporary folder"); }),
            1)
      << ::testing::PrintToString(prompts);
}

TEST_F(StartupTest, ImageFolderLosesOnlyALeadingParentStep) {
  // The leading parent step is cut and a closing backslash is added, which gives
  // "images\\general\\".
  Set("IMAGEDIR", "..\\images\\general");
  Start();
  EXPECT_EQ(core::ImageDir, "images\\general\\");
  // The first run is shut down and its forms unloaded before Start is called again in the same
  // test.
  terminate();
  forms::Forms().UnloadAll();
  Set("IMAGEDIR", "images\\..\\general\\");
  Start();
  // A parent step inside the path stays, and the backslash already at the end is not doubled.
  EXPECT_EQ(core::ImageDir, "images\\..\\general\\");
}

}  // namespace
}  // namespace brev::app::testing
