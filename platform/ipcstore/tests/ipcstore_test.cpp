#include "ipcstore/ipcstore.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ipcstore/session.h"
#include "ipcstore/testing/private_session.h"
#include "testsupport/other_user.h"
#include "testsupport/processes_at_once.h"
#include "testsupport/temp_dir.h"

namespace {

using brev::ipcstore::SessionFolder;
using Store = brev::ipcstore::testing::SessionFixture;

std::string ReadText(const char* name) {
  char first[255];
  short length = 0;
  if (ipc_read_cap(name, first, sizeof first, &length) != IPC_OK) return "<absent>";
  std::string value(static_cast<std::size_t>(length), '\0');
  short again = 0;
  EXPECT_EQ(ipc_read_cap(name, value.data(), length, &again), IPC_OK);
  EXPECT_EQ(again, length);
  return value;
}

short WriteText(const char* name, const std::string& text) {
  return ipc_write(name, text.data(), static_cast<short>(text.size()));
}

TEST_F(Store, ValueFormsTheProgramsUse) {
  // A text in the two-call pattern, trailing blanks kept.
  ASSERT_EQ(WriteText("USER_AONO", "AO17      "), IPC_OK);
  EXPECT_EQ(ReadText("USER_AONO"), "AO17      ");

  // A 4-byte window handle, read with length 0 into a 4-byte cell.
  int32_t handle = 0x12345678;
  ASSERT_EQ(ipc_write("hWndSRCH", &handle, 4), IPC_OK);
  int32_t back = 0;
  short length = 0;
  ASSERT_EQ(ipc_read("hWndSRCH", &back, &length), IPC_OK);
  EXPECT_EQ(back, handle);
  EXPECT_EQ(length, 4);

  // A 2-byte position.
  int16_t x = 1440;
  ASSERT_EQ(ipc_write("FormPosX", &x, 2), IPC_OK);
  int16_t x_back = 0;
  ASSERT_EQ(ipc_read_cap("FormPosX", &x_back, 2, &length), IPC_OK);
  EXPECT_EQ(x_back, 1440);

  // A one-letter value into a 1-byte buffer.
  ASSERT_EQ(WriteText("DB_ENGINE", "S"), IPC_OK);
  char engine = 0;
  ASSERT_EQ(ipc_read_cap("DB_ENGINE", &engine, 1, &length), IPC_OK);
  EXPECT_EQ(engine, 'S');
  EXPECT_EQ(length, 1);

  // A replaced value reads as the new one, shorter or not.
  ASSERT_EQ(WriteText("USER_AONO", "X"), IPC_OK);
  EXPECT_EQ(ReadText("USER_AONO"), "X");
}

TEST_F(Store, EmptyValueIsNotAbsentAndInitMakesAbsent) {
  EXPECT_EQ(ReadText("NUMITEM"), "<absent>");
  ASSERT_EQ(ipc_write("NUMITEM", nullptr, 0), IPC_OK);
  EXPECT_EQ(ReadText("NUMITEM"), "");

  ASSERT_EQ(WriteText("BREVWIN_PATH", "C:\\BREVWIN\\"), IPC_OK);
  EXPECT_EQ(ipc_init("BREVWIN_PATH"), IPC_OK);
  EXPECT_EQ(ReadText("BREVWIN_PATH"), "<absent>");
  EXPECT_EQ(ipc_init("BREVWIN_PATH"), IPC_OK);  // preparing an absent name is fine too
}

TEST_F(Store, ExtractHandsOutTheValueOnce) {
  ASSERT_EQ(WriteText("DFAULT-REGNO", "D000000042"), IPC_OK);
  char buffer[30] = {};
  short length = 0;
  ASSERT_EQ(ipc_extract_cap("DFAULT-REGNO", buffer, sizeof buffer, &length), IPC_OK);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), "D000000042");
  EXPECT_NE(ipc_extract_cap("DFAULT-REGNO", buffer, sizeof buffer, &length), IPC_OK);
  EXPECT_EQ(ReadText("DFAULT-REGNO"), "<absent>");
}

TEST_F(Store, NamesCompareExactly) {
  // "AppIdxInst" + "%2d" has a blank below 10; neither it nor case may merge.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"AppIdxInst 1", "blank"},     {"AppIdxInst01", "zero"}, {"appidxinst 1", "lower"},
      {"AppIdxInst 1 ", "trailing"}, {"A%20", "percent"},      {"A ", "A blank"},
  };
  for (const auto& [name, value] : names) ASSERT_EQ(WriteText(name.c_str(), value), IPC_OK) << name;
  for (const auto& [name, value] : names) EXPECT_EQ(ReadText(name.c_str()), value) << name;
}

TEST_F(Store, NoNameReachesOutsideTheFolder) {
  const char* names[] = {"../escape", "/etc/passwd", "..", ".", "a/b", "\xE9t\xE9"};
  for (const char* name : names) {
    ASSERT_EQ(WriteText(name, name), IPC_OK) << name;
    EXPECT_EQ(ReadText(name), name);
  }
  // Everything stays one level inside the session folder, nothing beside it.
  std::filesystem::path folder = SessionFolder();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime_dir_)) {
    EXPECT_EQ(entry.path().parent_path(), entry.is_directory() ? folder.parent_path() : folder)
        << entry.path();
  }
}

TEST_F(Store, CapacityIsNeverExceeded) {
  ASSERT_EQ(WriteText("DATABASEDIR", "C:\\DATA\\RECORDS\\"), IPC_OK);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  short length = 0;
  ASSERT_EQ(ipc_read_cap("DATABASEDIR", buffer, 4, &length), IPC_OK);
  EXPECT_EQ(length, 16);  // the full length, to read again with room
  EXPECT_EQ(std::string(buffer, 8), "C:\\D####");

  std::memset(buffer, '#', sizeof buffer);
  ASSERT_EQ(ipc_extract_cap("DATABASEDIR", buffer, 0, &length), IPC_OK);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(std::string(buffer, 8), "########");
  EXPECT_EQ(ReadText("DATABASEDIR"), "<absent>");
}

TEST_F(Store, BadArgumentsAreRefused) {
  short length = 0;
  char buffer[4];
  EXPECT_EQ(ipc_write(nullptr, "x", 1), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_write("", "x", 1), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_write("N", "x", -1), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_write("N", nullptr, 3), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_write(std::string(81, 'n').c_str(), "x", 1), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_read_cap("N", buffer, -1, &length), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_read_cap("N", buffer, 4, nullptr), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ipc_init(nullptr), IPC_BAD_ARGUMENT);
  EXPECT_EQ(ReadText("N"), "<absent>");
}

TEST_F(Store, UnsafeFolderIsNotUsed) {
  std::string folder = SessionFolder();
  ASSERT_EQ(WriteText("USER_ID", "ADMIN"), IPC_OK);

  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(SessionFolder(), "");
  EXPECT_EQ(WriteText("USER_ID", "INTRUDER"), IPC_NO_STORE);
  EXPECT_EQ(ReadText("USER_ID"), "<absent>");
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(ReadText("USER_ID"), "ADMIN");

  // A link in place of the folder is refused even when it leads to a good one.
  setenv(brev::ipcstore::kSessionEnvironmentVariable, "linked", 1);
  std::string link = SessionFolder();
  ASSERT_FALSE(link.empty());
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(folder, link);
  EXPECT_EQ(SessionFolder(), "");
  EXPECT_EQ(ReadText("USER_ID"), "<absent>");

  // A session id that is not a plain word never becomes a path.
  setenv(brev::ipcstore::kSessionEnvironmentVariable, "../x", 1);
  EXPECT_EQ(SessionFolder(), "");
  EXPECT_EQ(WriteText("USER_ID", "X"), IPC_NO_STORE);
}

TEST_F(Store, SessionsAreApartAndPrivate) {
  std::string first_folder = SessionFolder();
  ASSERT_EQ(WriteText("USER_ID", "FIRST"), IPC_OK);
  std::string second = brev::ipcstore::BeginSession();
  EXPECT_NE(second, session_id_);
  EXPECT_EQ(std::string(getenv("BREVWIN_SESSION")), second);
  EXPECT_EQ(ReadText("USER_ID"), "<absent>");

  struct stat st;
  ASSERT_EQ(stat(SessionFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(SessionFolder(), first_folder);
}

// A session begun by a process that was killed, one begun by a process that
// still runs, the default session, and two half-made folders (a begin not
// yet done: one whose maker was killed, one whose maker is still making it):
// the next BeginSession removes the killed ones' folders alone.
TEST_F(Store, TheNextSessionSweepsTheFoldersOfKilledOnes) {
  const auto folder = [&](const std::string& id) {
    return std::filesystem::path(runtime_dir_) / ("brevwin-" + std::to_string(geteuid()) + "-" + id);
  };
  // A child that runs `act` and tells what it wrote: killed at once, or kept
  // (until the case ends) as a process that holds what it took.
  std::vector<pid_t> running;
  std::unique_ptr<std::vector<pid_t>, void (*)(std::vector<pid_t>*)> stop_running(
      &running, [](std::vector<pid_t>* children) {
        for (const pid_t child : *children) {
          kill(child, SIGKILL);
          waitpid(child, nullptr, 0);
        }
      });
  const auto in_child = [&](bool killed, auto act) {
    int told[2];
    if (pipe(told) != 0) return std::string();
    const pid_t child = fork();
    if (child == 0) {
      const std::string said = act();
      if (write(told[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(1);
      if (killed) raise(SIGKILL);
      pause();
      _exit(0);
    }
    close(told[1]);
    char text[64] = {};
    const ssize_t got = read(told[0], text, sizeof text - 1);
    close(told[0]);
    if (killed)
      waitpid(child, nullptr, 0);
    else
      running.push_back(child);
    return std::string(text, got > 0 ? static_cast<size_t>(got) : 0);
  };
  const auto begin = [] { return brev::ipcstore::BeginSession(); };
  // A maker between its mkdir and its lock: it holds the user's begin lock,
  // the runtime folder shared.
  const auto half_make = [&](const std::string& id) {
    return [this, &folder, id] {
      const int begin_lock = open(runtime_dir_.c_str(), O_RDONLY | O_DIRECTORY);
      if (begin_lock < 0 || flock(begin_lock, LOCK_SH) != 0) return std::string("no begin lock");
      return mkdir(folder("new-" + id).c_str(), 0700) == 0 ? id : std::string("no folder");
    };
  };
  const std::string running_id = in_child(false, begin);
  const std::string ended_id = in_child(true, begin);
  const std::string making = in_child(false, half_make(std::string(32, 'a')));
  const std::string made_by_killed = in_child(true, half_make(std::string(32, 'b')));
  ASSERT_EQ(ended_id.size(), 32u);
  ASSERT_EQ(running_id.size(), 32u);
  ASSERT_EQ(making, std::string(32, 'a'));
  ASSERT_EQ(made_by_killed, std::string(32, 'b'));
  std::filesystem::create_directories(folder("default"));
  ASSERT_TRUE(std::filesystem::exists(folder(ended_id)));

  EXPECT_FALSE(brev::ipcstore::BeginSession().empty());
  EXPECT_FALSE(std::filesystem::exists(folder(ended_id)));
  EXPECT_TRUE(std::filesystem::exists(folder("new-" + making))) << "its maker is still making it";
  EXPECT_TRUE(std::filesystem::exists(folder(running_id)));
  EXPECT_TRUE(std::filesystem::exists(folder("default")));
  EXPECT_TRUE(std::filesystem::exists(folder(session_id_))) << "this process's own";
  // The half-made folder of a killed maker goes once no maker is under way.
  stop_running.reset();
  EXPECT_FALSE(brev::ipcstore::BeginSession().empty());
  EXPECT_FALSE(std::filesystem::exists(folder("new-" + made_by_killed)));
  EXPECT_FALSE(std::filesystem::exists(folder("new-" + making)));
}

// The launcher, a program and a scheduled index run of one user may begin
// sessions at the same moment: many processes beginning and ending sessions
// at once, each sweeping the ended ones as it begins, never remove a session
// another is making. Each begin gets a folder that keeps a value.
TEST_F(Store, ManyProcessesBeginSessionsAtOnce) {
  constexpr int kProcesses = 8, kBeginsEach = 200;
  const std::vector<std::string> failures = brev::testsupport::InProcessesAtOnce(kProcesses, [] {
    int failed = 0;
    for (int i = 0; i < kBeginsEach; ++i) {
      const bool begun = !brev::ipcstore::BeginSession().empty();
      const bool kept = begun && WriteText("USER_ID", "CLERK") == IPC_OK && ReadText("USER_ID") == "CLERK";
      failed += kept ? 0 : 1;
      brev::ipcstore::EndSession();
    }
    return std::to_string(failed);
  });
  ASSERT_EQ(failures.size(), static_cast<std::size_t>(kProcesses));
  int failed = 0;
  for (const std::string& count : failures) failed += std::stoi(count);
  EXPECT_EQ(failed, 0) << "of " << kProcesses * kBeginsEach << " begins";
}

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST_F(Store, ValuesCrossProcesses) {
  int written = InChild([] {
    int32_t handle = 77;
    return WriteText("USER_ID", "CLERK") | ipc_write("hWndSRCH", &handle, 4);
  });
  ASSERT_EQ(written, 0);
  EXPECT_EQ(ReadText("USER_ID"), "CLERK");
  int32_t handle = 0;
  short length = 0;
  ASSERT_EQ(ipc_extract_cap("hWndSRCH", &handle, 4, &length), IPC_OK);
  EXPECT_EQ(handle, 77);
  // The other process sees the extract.
  EXPECT_EQ(InChild([] {
              int32_t h = 0;
              short n = 0;
              return ipc_read_cap("hWndSRCH", &h, 4, &n) == IPC_ABSENT ? 0 : 1;
            }),
            0);
}

TEST_F(Store, ConcurrentWritersNeverShowAMix) {
  // Two writers replace one value with long values of their own letter; a
  // reader must only ever see one whole value, for as long as they write.
  const std::string a(4000, 'a'), b(5000, 'b');
  ASSERT_EQ(WriteText("DFAULT-FILE-NO", a), IPC_OK);
  std::vector<pid_t> writers;
  for (const std::string* value : {&a, &b}) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < 300; ++i) WriteText("DFAULT-FILE-NO", *value);
      _exit(0);
    }
    writers.push_back(pid);
  }
  std::string value(8000, '\0');
  int running = 2;
  while (running > 0) {
    short length = 0;
    ASSERT_EQ(ipc_read_cap("DFAULT-FILE-NO", value.data(), 8000, &length), IPC_OK);
    ASSERT_TRUE(std::string_view(value.data(), length) == a || std::string_view(value.data(), length) == b)
        << length;
    running = 0;
    for (pid_t pid : writers) running += waitpid(pid, nullptr, WNOHANG) == 0 ? 1 : 0;
  }
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SessionFolder())) {
    ++files;
    EXPECT_EQ(entry.path().filename().string().rfind("v.", 0), 0u) << entry.path();
  }
  EXPECT_EQ(files, 1);
}

// Without XDG_RUNTIME_DIR the session folders live in the shared temporary
// folder, where another user may make any name first: the user's runtime
// folder there, the default session's old place, or a link to a folder of
// theirs; and, once a new boot emptied the folder, the name of the folder
// that stood in for the user's before. The user's programs still share one
// private folder, and nothing reaches the outsider's.
TEST(SessionFolderPlace, AnOutsiderWhoNamesItFirstDoesNotTakeIt) {
  BREV_NEED_OTHER_USER();
  namespace fs = std::filesystem;
  // Under /tmp: the outsider passes through it whatever the caller's TMPDIR is.
  const brev::testsupport::TempDir temp("/tmp");
  fs::permissions(temp.path(), fs::perms(0711));  // the outsider reaches the shared folder inside
  const fs::path shared = temp / "tmp", cache = temp / "cache";
  const brev::testsupport::ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt), tmp("TMPDIR", shared.string()),
      own_cache("XDG_CACHE_HOME", cache.string()),
      no_session(brev::ipcstore::kSessionEnvironmentVariable, std::nullopt);
  const std::string uid = std::to_string(geteuid());
  const fs::path fixed = shared / ("brevwin-run-" + uid), theirs = shared / "theirs";
  const struct {
    const char* what;
    std::string plant;  // run as the outsider
  } cases[] = {
      {"their folder at the runtime folder's name, their default session in it",
       "mkdir -m 0777 " + fixed.string() + " " + (fixed / ("brevwin-" + uid + "-default")).string()},
      {"their folder at the default session's old place", "mkdir -m 0777 " + (shared / ("brevwin-" + uid +
                                                                                          "-default")).string()},
      {"a link at the runtime folder's name, to a folder of theirs",
       "mkdir -m 0777 " + theirs.string() + " && ln -s " + theirs.string() + " " + fixed.string()},
  };
  // Every value file lies in a folder of the user's own.
  const auto nothing_in_theirs = [&](const char* what) {
    for (const auto& entry : fs::recursive_directory_iterator(shared)) {
      struct stat folder;
      if (entry.is_regular_file() && lstat(entry.path().parent_path().c_str(), &folder) == 0) {
        EXPECT_EQ(folder.st_uid, geteuid()) << what << ": " << entry.path();
      }
    }
  };
  for (const auto& c : cases) {
    fs::remove_all(shared);
    fs::remove_all(cache);
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    ASSERT_EQ(brev::testsupport::OtherUser::Run(c.plant), 0) << c.what;

    const fs::path folder = SessionFolder();
    ASSERT_FALSE(folder.empty()) << c.what;
    struct stat st;
    ASSERT_EQ(lstat(folder.parent_path().c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) << c.what;
    ASSERT_EQ(WriteText("USER_ID", "CLERK"), IPC_OK) << c.what;
    EXPECT_EQ(InChild([] { return ReadText("USER_ID") == "CLERK" ? 0 : 1; }), 0) << c.what << ": another program";
    EXPECT_FALSE(brev::ipcstore::BeginSession().empty()) << c.what;
    brev::ipcstore::EndSession();
    unsetenv(brev::ipcstore::kSessionEnvironmentVariable);
    nothing_in_theirs(c.what);
  }

  // A new boot empties the shared folder, and the outsider, who learned the
  // name of the folder that stood in for the user's, makes it first.
  const fs::path stand_in = fs::path(SessionFolder()).parent_path();
  // Only a folder of the case's own is removed.
  ASSERT_EQ(stand_in.parent_path(), shared);
  ASSERT_NE(stand_in, fixed);
  fs::remove_all(stand_in);
  ASSERT_EQ(brev::testsupport::OtherUser::Run("mkdir -m 0777 " + stand_in.string()), 0);
  const fs::path folder = SessionFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.parent_path(), stand_in);
  ASSERT_EQ(WriteText("USER_ID", "CLERK"), IPC_OK);
  EXPECT_TRUE(fs::is_empty(stand_in));
}

}  // namespace
