// Damaged help files are refused before the help-file library reads them,
// in bounded time and memory; whole ones open as before.
#include "helpstore/help_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "testsupport/time_cap.h"

namespace brev::helpstore {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

std::uint32_t U32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(k)]);
  return v;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
}

class HelpFileDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempDir();
    const fs::path f = folder_->path();
    testsupport::WriteFileBytes(f / "a.htm", "<html><body>Alpha page</body></html>");
    testsupport::WriteFileBytes(f / "b.htm", "<html><body>Beta page</body></html>");
    // Enough pages for a directory of several listing chunks under an index chunk.
    std::string files = "a.htm\nb.htm\n";
    for (int n = 0; n < 300; ++n) {
      const std::string name = "page" + std::to_string(1000 + n) + ".htm";
      testsupport::WriteFileBytes(f / name, "<html><body>Page " + std::to_string(n) + "</body></html>");
      files += name + "\n";
    }
    testsupport::WriteFileBytes(f / "x.hhp", "[OPTIONS]\nCompiled file=X.CHM\nTitle=T\n\n[FILES]\n" + files);
    const std::string command = "cd '" + f.string() + "' && chmcmd x.hhp > chmcmd.log 2>&1";
    if (std::system(command.c_str()) == 0) whole_ = new Bytes(testsupport::ReadFileBytes(f / "X.CHM"));
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete folder_;
  }
  void SetUp() override {
    BREV_SKIP_UNLESS_INSTALLED("chmcmd");
    ASSERT_NE(whole_, nullptr) << "chmcmd could not compile the help file: "
                               << testsupport::ReadFileBytes(folder_->path() / "chmcmd.log");
  }

  // Where the directory and its first listing chunk lie in the whole file.
  static std::size_t Directory() { return U32(*whole_, 0x48); }
  static std::size_t First_Listing() {
    const std::size_t itsp = Directory();
    return itsp + 0x54 + static_cast<std::size_t>(U32(*whole_, itsp + 32)) * U32(*whole_, itsp + 16);
  }

  // The index root chunk, and the offset of its first entry's chunk number.
  static std::size_t Index_Root() {
    const std::size_t itsp = Directory();
    return itsp + 0x54 + static_cast<std::size_t>(U32(*whole_, itsp + 28)) * U32(*whole_, itsp + 16);
  }
  static std::size_t First_Index_Entry_Child() {
    const std::size_t root = Index_Root();
    const auto name_length = static_cast<std::size_t>(static_cast<std::uint8_t>((*whole_)[root + 8]));
    return root + 8 + 1 + name_length;
  }

  // Opens a copy, lists its streams and reads each, in a child process with
  // 512 MiB of address space at most: "refused", "read" or what became of it.
  static std::string Open_Copy(const Bytes& bytes) {
    const fs::path copy = folder_->path() / "copy.chm";
    testsupport::WriteFileBytes(copy, bytes);
    const std::string outcome = testsupport::RunWithin(std::chrono::seconds(15), [&] {
      const rlimit memory{512ULL << 20, 512ULL << 20};
      setrlimit(RLIMIT_AS, &memory);
      HelpFile file;
      if (!file.Open(copy.string())) return false;
      std::vector<std::uint8_t> stream;
      for (const std::string& path : file.Stream_Paths()) file.Read_Stream(path, stream);
      return true;
    });
    return outcome == "failed" ? "refused" : outcome == "ok" ? "read" : outcome;
  }

  static testsupport::TempDir* folder_;
  static Bytes* whole_;
};
testsupport::TempDir* HelpFileDamage::folder_ = nullptr;
Bytes* HelpFileDamage::whole_ = nullptr;

TEST_F(HelpFileDamage, AWholeFileOpensAndListsItsPages) {
  const fs::path path = folder_->path() / "X.CHM";
  HelpFile file;
  ASSERT_TRUE(file.Open(path.string()));
  const std::vector<std::string> paths = file.Stream_Paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "page1299.htm"), paths.end());
  std::vector<std::uint8_t> page;
  ASSERT_TRUE(file.Read_Stream("b.htm", page));
  EXPECT_EQ(std::string(page.begin(), page.end()), "<html><body>Beta page</body></html>");
  EXPECT_EQ(Open_Copy(*whole_), "read");
}

TEST_F(HelpFileDamage, DamagedDirectoriesAreRefusedInBoundedTimeAndMemory) {
  struct Case {
    const char* damage;
    std::function<void(Bytes&)> apply;
  };
  const std::size_t itsp = Directory(), listing = First_Listing();
  ASSERT_NE(static_cast<std::int32_t>(U32(*whole_, itsp + 28)), -1) << "the directory has an index chunk";
  ASSERT_LT(U32(*whole_, itsp + 28), 128u) << "its number fits the one byte written below";
  const Case cases[] = {
      {"a listing chunk whose next chunk is itself",
       [&](Bytes& b) { Put32(b, listing + 16, U32(b, itsp + 32)); }},
      {"an index chunk whose first entry names itself",
       [&](Bytes& b) { b[First_Index_Entry_Child()] = static_cast<char>(U32(b, itsp + 28)); }},
      {"a chunk size of 4 GiB", [&](Bytes& b) { Put32(b, itsp + 16, 0xFFFFFFFF); }},
      {"more chunks than the directory holds", [&](Bytes& b) { Put32(b, itsp + 44, 0x7FFFFFFF); }},
      {"an index root past the chunks", [&](Bytes& b) { Put32(b, itsp + 28, 0x10000); }},
      {"a directory reaching past the end of the file", [&](Bytes& b) { Put32(b, 0x50, 0x7FFFFFF0); }},
      {"an entry name running past its chunk", [&](Bytes& b) { b[listing + 20] = static_cast<char>(0xFF); }},
      {"free space larger than the chunk", [&](Bytes& b) { Put32(b, listing + 4, 0x00FFFFFF); }},
      {"the file cut inside its directory", [&](Bytes& b) { b.resize(listing + 30); }},
      {"no directory header", [&](Bytes& b) { b[itsp] = 'X'; }},
  };
  for (const Case& c : cases) {
    Bytes damaged = *whole_;
    c.apply(damaged);
    EXPECT_EQ(Open_Copy(damaged), "refused") << c.damage;
  }
}

}  // namespace
}  // namespace brev::helpstore
