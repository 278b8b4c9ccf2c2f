// The UPDATE run's room on disk: free space is measured in 64 bits, a
// document that alone does not fit is passed over and said so, and only a
// disk too full for any document ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/frame/files.h"
#include "indexing_test_support.h"
#include "zip_maker.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;
using testing::Make_Zip;
using testing::Member;

constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;

std::int64_t g_stated_free = 0;
std::int64_t Stated_Free(const std::string&) { return g_stated_free; }

class DiskSpaceTest : public IndexingFixture {
 protected:
  void TearDown() override {
    Set_Disk_Free_Source(nullptr);
    IndexingFixture::TearDown();
  }

  // A file of that many bytes that takes no room on disk past its start.
  void Sparse(const std::string& relative, const std::string& start, std::int64_t size) {
    Write(relative, start);
    std::filesystem::resize_file(root_ / relative, static_cast<std::uintmax_t>(size));
    std::filesystem::last_write_time(root_ / relative,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  }

  std::vector<std::string> Indexed() {
    OpenForReading();
    std::vector<std::string> names;
    for (const auto& [number, name] : Catalogue())
      if (!name.empty()) names.push_back(name);
    Close_Database_Files();
    return names;
  }

  std::string Run_Log() {
    std::ifstream in(root_ / "IDX/TARQ.LOG", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  bool Reported(const std::string& document, const std::string& status) {
    for (const std::string& line : Reports())
      if (line.find(document) != std::string::npos && line.find(status) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DiskSpaceTest, AFileOrAMemberOfTwoGigabytesStopsNoRun) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\nAUTO DOCS\\*.ZIP\r\n");
  Write("DOCS/A.TXT", "alpha words\n");
  Write("DOCS/B.TXT", "beta words\n");
  // Its text ends at the end-of-file character, and a byte that is no UTF-8
  // ends the reader's look for an encoding: a run that takes it in reads no
  // further than its start.
  Sparse("DOCS/BIG.TXT", "big words\n\x1A\xFF", kTwoGiB + 4096);
  // A small archive whose member says it holds 2 GiB - 1 bytes.
  const std::string member_text = "gamma words\n";
  Member huge{"huge.txt", member_text};
  huge.listed_size = kTwoGiB - 1;
  huge.header_size_change = kTwoGiB - 1 - static_cast<std::int64_t>(member_text.size());
  Write("DOCS/PACK.ZIP", Make_Zip({huge, Member{"small.txt", "delta words\n"}}));
  ASSERT_LT(std::filesystem::file_size(root_ / "DOCS/PACK.ZIP"), 1024u);

  const auto lines = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "") << ::testing::PrintToString(lines);
  const std::vector<std::string> indexed = Indexed();
  const auto has = [&](const char* name) { return std::find(indexed.begin(), indexed.end(), name) != indexed.end(); };
  for (const char* name : {"D:\\DOCS\\A.TXT", "D:\\DOCS\\B.TXT", "D:\\DOCS\\PACK.ZIP (SMALL.TXT)"})
    EXPECT_TRUE(has(name)) << name << ::testing::PrintToString(indexed);
  // The large ones are taken in, or passed over with the reason where this
  // disk has no room for them; with room to spare they are taken in.
  const bool room = std::filesystem::space(root_.path()).available > static_cast<std::uintmax_t>(kTwoGiB + (64 << 20));
  for (const char* name : {"D:\\DOCS\\BIG.TXT", "D:\\DOCS\\PACK.ZIP (HUGE.TXT)"}) {
    EXPECT_NE(has(name), Reported(name, " NOT ENOUGH DISK SPACE (")) << name << ::testing::PrintToString(Reports());
    if (room) {
      EXPECT_TRUE(has(name)) << name << ::testing::PrintToString(indexed);
    }
  }
}

TEST_F(DiskSpaceTest, OnlyTheDocumentThatDoesNotFitIsPassedOverAndSaidSo) {
  Set_Disk_Free_Source(Stated_Free);
  Write("DOCS/A.TXT", "alpha words\n");
  Write("DOCS/LARGE.TXT", std::string(3 << 20, 'x') + "\n");
  Write("DOCS/Z.TXT", "zulu words\n");
  Command("CREATE NOUPDATE");
  ASSERT_EQ(Message_Area_Text(), "");

  // 4 MiB free: what every document needs (about 1.5 MB) and the small ones, not the 3 MiB one.
  g_stated_free = std::int64_t{4} << 20;
  Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Indexed(), (std::vector<std::string>{"D:\\DOCS\\A.TXT", "D:\\DOCS\\Z.TXT"}));
  EXPECT_TRUE(Reported("D:\\DOCS\\LARGE.TXT", " NOT ENOUGH DISK SPACE (")) << ::testing::PrintToString(Reports());
  const std::string log = Run_Log();
  EXPECT_NE(log.find(" NOT ENOUGH DISK SPACE ("), std::string::npos) << log;
  EXPECT_NE(log.find("LARGE.TXT"), std::string::npos) << log;

  // With room made, the next run takes it in.
  g_stated_free = std::int64_t{64} << 20;
  Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Indexed().size(), 3u);

  // A disk too full for any document still ends the run.
  Write("DOCS/NEW.TXT", "new words\n");
  g_stated_free = std::int64_t{1} << 20;
  Command("UPDATE");
  EXPECT_NE(Message_Area_Text().find("UPDATE terminated early due to disk space shortage"), std::string::npos)
      << Message_Area_Text();
  EXPECT_EQ(Indexed().size(), 3u);
}

}  // namespace
}  // namespace brev::engine
