#include "ipcstore/ipcstore.h"

#include <gtest/gtest.h>
#include <signal.h>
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
// still runs, and the default session: the next BeginSession removes the
// first's folder alone.
TEST_F(Store, TheNextSessionSweepsTheFoldersOfKilledOnes) {
  const auto begun_in_child = [](bool killed, pid_t* child) {
    int ids[2];
    if (pipe(ids) != 0) return std::string();
    *child = fork();
    if (*child == 0) {
      const std::string id = brev::ipcstore::BeginSession();
      if (write(ids[1], id.data(), id.size()) != static_cast<ssize_t>(id.size())) _exit(1);
      if (killed) raise(SIGKILL);
      pause();
      _exit(0);
    }
    close(ids[1]);
    char text[64] = {};
    const ssize_t got = read(ids[0], text, sizeof text - 1);
    close(ids[0]);
    return std::string(text, got > 0 ? static_cast<size_t>(got) : 0);
  };
  pid_t ended = 0, running = 0;
  const std::string running_id = begun_in_child(false, &running);
  // The running one ends with the case, whichever way it goes.
  const std::unique_ptr<pid_t, void (*)(pid_t*)> stop_running(&running, [](pid_t* child) {
    kill(*child, SIGKILL);
    waitpid(*child, nullptr, 0);
  });
  const std::string ended_id = begun_in_child(true, &ended);
  waitpid(ended, nullptr, 0);
  ASSERT_EQ(ended_id.size(), 32u);
  ASSERT_EQ(running_id.size(), 32u);
  const auto folder = [&](const std::string& id) {
    return std::filesystem::path(runtime_dir_) / ("brevwin-" + std::to_string(geteuid()) + "-" + id);
  };
  std::filesystem::create_directories(folder("default"));
  ASSERT_TRUE(std::filesystem::exists(folder(ended_id)));

  EXPECT_FALSE(brev::ipcstore::BeginSession().empty());
  EXPECT_FALSE(std::filesystem::exists(folder(ended_id)));
  EXPECT_TRUE(std::filesystem::exists(folder(running_id)));
  EXPECT_TRUE(std::filesystem::exists(folder("default")));
  EXPECT_TRUE(std::filesystem::exists(folder(session_id_))) << "this process's own";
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

}  // namespace
