#include "inifile/document_cache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "inifile/file_update.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using brev::inifile::DocumentCache;

namespace {

using namespace std::chrono_literals;

constexpr auto kSettle = 100ms;

class DocumentCacheTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The caches' clock: the time of day moved on by what the test lets pass.
  DocumentCache::Clock Clock() {
    return [this] { return std::chrono::system_clock::now() + passed_; };
  }
  // Lets the settle time pass for every file written so far; a file written
  // after it is fresh only once the clock is back at the present.
  void Settle() { passed_ += kSettle + 1ms; }
  void BackToThePresent() { passed_ = {}; }
  // Writes the file and lets it settle, so that the cache may keep it.
  void WriteSettled(const std::string& path, const std::string& text) {
    Write(path, text);
    Settle();
  }
  static std::string Value(DocumentCache& cache, const std::string& path) {
    return cache.Load(path)->Get("S", "A").value_or("(none)");
  }
  brev::testsupport::TempDir dir_;
  std::chrono::nanoseconds passed_{0};
};

// Rewrites the file in place from another process: same size, same inode.
void RewriteInPlaceFromAnotherProcess(const std::string& path, const std::string& text) {
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

TEST_F(DocumentCacheTest, AnUnchangedSettledFileIsNotParsedAgain) {
  DocumentCache cache(4, kSettle, Clock());
  const std::string path = Path("a.ini");
  Write(path, "[S]\nA=1\n");
  // Changed a moment ago: read afresh at every load.
  EXPECT_NE(cache.Load(path), cache.Load(path));
  Settle();
  const auto first = cache.Load(path);
  EXPECT_EQ(cache.Load(path), first);
  EXPECT_EQ(first->Get("S", "A"), "1");
}

TEST_F(DocumentCacheTest, EveryChangeToAKeptFileIsSeenAtTheNextLoad) {
  const std::string path = Path("b.ini");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"rewritten in place by another process, same size",
       [&] { RewriteInPlaceFromAnotherProcess(path, "[S]\nA=2\n"); }},
      {"replaced by a rename (a locked update)",
       [&] {
         brev::inifile::UpdateFileLocked(path, [](std::string& text) {
           text = "[S]\nA=2\n";
           return true;
         });
       }},
      {"removed", [&] { fs::remove(path); }},
      {"truncated and written again at once, same size", [&] { Write(path, "[S]\nA=2\n"); }},
  };
  for (const auto& [change, apply] : changes) {
    SCOPED_TRACE(change);
    DocumentCache cache(4, kSettle, Clock());
    WriteSettled(path, "[S]\nA=1\n");
    ASSERT_EQ(Value(cache, path), "1");
    ASSERT_EQ(cache.Load(path), cache.Load(path));  // kept
    BackToThePresent();
    apply();
    EXPECT_EQ(Value(cache, path), fs::exists(path) ? "2" : "(none)");
    // A second change within the same clock tick is seen too.
    if (fs::exists(path)) {
      RewriteInPlaceFromAnotherProcess(path, "[S]\nA=3\n");
      EXPECT_EQ(Value(cache, path), "3");
    }
  }
}

TEST_F(DocumentCacheTest, KeepsNoMoreFilesThanItsCapacity) {
  DocumentCache cache(2, kSettle, Clock());
  for (const char* name : {"1.ini", "2.ini", "3.ini"}) Write(Path(name), "[S]\nA=1\n");
  Settle();
  const auto one = cache.Load(Path("1.ini"));
  const auto two = cache.Load(Path("2.ini"));
  EXPECT_EQ(cache.Load(Path("1.ini")), one);  // 2.ini is now the one used longest ago
  cache.Load(Path("3.ini"));
  EXPECT_EQ(cache.Load(Path("1.ini")), one);
  EXPECT_NE(cache.Load(Path("2.ini")), two);  // dropped, read again
}

TEST_F(DocumentCacheTest, ThreadsReadingWhileTheFileIsReplacedSeeOnlyWholeVersions) {
  DocumentCache cache(4, 0ms);
  const std::string path = Path("c.ini");
  Write(path, "[S]\nA=0\n");
  std::atomic<bool> done = false;
  std::atomic<int> bad = 0;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done)
        if (Value(cache, path).size() != 1) ++bad;
    });
  for (int version = 1; version <= 200; ++version)
    brev::inifile::UpdateFileLocked(path, [&](std::string& text) {
      text = "[S]\nA=" + std::to_string(version % 10) + "\n";
      return true;
    });
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Value(cache, path), "0");
}
