// A program started by a module that is unloaded before the program ends: the
// process that loaded the module still reaps the program, and lives on. This
// executable links none of the process library itself, so nothing but the
// library's own arrangement keeps its code loaded once the module goes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "testsupport/wait.h"

namespace {

namespace fs = std::filesystem;
using brev::testsupport::WaitUntil;
using Start_Function = std::uint32_t (*)(const char*, std::int32_t*);
constexpr std::uint32_t kStarted = 33;

std::ptrdiff_t Thread_Count() {
  return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
}

class ModuleUnload : public brev::ipcstore::testing::SessionFixture {};

TEST_F(ModuleUnload, AProgramOutlivingTheModuleThatStartedItIsReapedWhenItEnds) {
  // The child stays a few seconds once it has a window of the session.
  const fs::path program = fs::path(runtime_dir_) / "viewer/windowed";
  fs::create_directories(program.parent_path());
  fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "process_test_child", program);

  const std::ptrdiff_t threads = Thread_Count();
  void* module = dlopen(STARTING_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto start = reinterpret_cast<Start_Function>(dlsym(module, "Start_Program_In_Its_Folder"));
  ASSERT_NE(start, nullptr);
  std::int32_t pid = 0;
  ASSERT_EQ(start(brev::paths::ToWindows(program.string()).c_str(), &pid), kStarted);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(dlclose(module), 0);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Reaped: no zombie stays behind, and whatever waited for the program has
  // finished (and this process is still here to see it).
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists("/proc/" + std::to_string(pid)); }, std::chrono::seconds(10)));
  EXPECT_TRUE(WaitUntil([&] { return Thread_Count() == threads; }, std::chrono::seconds(10)));
}

}  // namespace
