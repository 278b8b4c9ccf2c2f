// In a group-shared installation every member may write the index folder: a
// member can put a link where one of the engine's files should be. Another
// member's UPDATE then refuses with its message and never writes, truncates
// or removes through the link; the file behind it keeps its bytes and the
// link stays for the administrator to see.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/query/indexing/indexing_run.h"
#include "indexing_test_support.h"
#include "testsupport/files.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
using testing::IndexingFixture;

constexpr const char* kRefused = "File will not open, possible security problem";
constexpr const char* kPrivateBytes = "another member's private notes\n";

class PlantedNames : public IndexingFixture {
 protected:
  // A file of the index folder replaced by a link to a file the index's
  // users do not own.
  fs::path Plant(const std::string& name) {
    fs::create_directories(root_ / "PRIVATE");
    const fs::path victim = root_ / "PRIVATE" / (name + ".txt");
    Write("PRIVATE/" + name + ".txt", kPrivateBytes);
    const fs::path link = root_ / "IDX" / name;
    std::error_code ignored;
    fs::remove(link, ignored);
    fs::create_symlink(victim, link);
    return victim;
  }
};

class PlantedLinks : public PlantedNames, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlantedLinks, UpdateRefusesTheLinkAndLeavesItsTargetAlone) {
  const std::string name = GetParam();
  Write("DOCS/A.TXT", "Berth allocation for the pontoon\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Close_Database_Files();

  const fs::path victim = Plant(name);
  Write("DOCS/B.TXT", "A second tender arrives\n");
  Command("UPDATE");
  Close_Database_Files();

  const std::string message = Message_Area_Text();
  EXPECT_NE(message.find(kRefused), std::string::npos) << message;
  EXPECT_NE(message.find(name), std::string::npos) << message;
  EXPECT_EQ(testsupport::ReadFileBytes(victim), kPrivateBytes) << "written through the link";
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root_ / "IDX" / name))) << "the link must stay to be seen";
}

// The run's work files have no name (nor has its scan list:
// scanner_test.cpp): what another member put at the names they once had, a
// link or a file, is neither written, read nor removed, and the run goes on.
TEST_F(PlantedNames, TheRunsWorkFilesHaveNoNameToPlantAt) {
  Write("DOCS/A.TXT", "Berth allocation for the pontoon\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Close_Database_Files();
  std::vector<fs::path> victims;
  for (const char* name : {"TARQ.$1$", "TARQ.$2$"}) victims.push_back(Plant(name));
  Write("IDX/TARQ.$3$", "planted");
  Write("DOCS/B.TXT", "A second tender arrives\n");
  Command("UPDATE");
  Close_Database_Files();
  EXPECT_EQ(Message_Area_Text(), "");
  for (const fs::path& victim : victims) EXPECT_EQ(testsupport::ReadFileBytes(victim), kPrivateBytes) << victim;
  for (const char* name : {"TARQ.$1$", "TARQ.$2$"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root_ / "IDX" / name))) << name;
  EXPECT_EQ(testsupport::ReadFileBytes(root_ / "IDX" / "TARQ.$3$"), "planted");
}

// The files an UPDATE opens for writing, truncates, makes or removes by
// name.
// The run's log, TARQ.LOG, in a folder that passes its group on: a file
// there is the index's own when it is the group's to read and write. A
// colleague's private file moved to the name, or a link, is left exactly as
// it is and the run says so once, however many lines it had to write; the
// index's own file, or a new one, takes the lines.
TEST_F(PlantedNames, TheRunsLogIsWrittenOnlyWhereItIsTheIndexsOwnFile) {
  const fs::path index = root_ / "IDX", log = index / "TARQ.LOG";
  ASSERT_EQ(::chmod(index.c_str(), 02770), 0);
  struct Case {
    const char* what;
    std::function<void()> place;
    const char* said;  // the refusal, once; none where the lines are written
    const char* left;  // what TARQ.LOG then holds
  };
  const std::string foreign = "Run log: nothing written to D:\\IDX\\TARQ.LOG, which is not one of the index's own files";
  const Case cases[] = {
      {"a colleague's private file",
       [&] {
         Write("IDX/TARQ.LOG", kPrivateBytes);
         ::chmod(log.c_str(), 0600);
       },
       foreign.c_str(), kPrivateBytes},
      {"a link", [&] { Plant("TARQ.LOG"); }, kRefused, kPrivateBytes},
      {"the index's own file",
       [&] {
         Write("IDX/TARQ.LOG", "own\r\n");
         ::chmod(log.c_str(), 0660);
       },
       nullptr, "own\r\nfirst\r\nsecond\r\n"},
      {"no file", [] {}, nullptr, "first\r\nsecond\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(log, ignored);
    c.place();
    records_.clear();
    Begin_Export_Call();
    engine::Run().log_refused = false;
    Append_Run_Log_Line("first");
    Append_Run_Log_Line("second");
    std::string said = Message_Area_Text();
    for (const std::string& r : records_)
      if (!r.empty() && r[0] == 'M') said += r.substr(1, r.find('\0', 1) - 1) + "\n";
    if (c.said == nullptr) {
      EXPECT_EQ(said, "");
    } else {
      const std::size_t first = said.find(c.said);
      EXPECT_NE(first, std::string::npos) << said;
      EXPECT_EQ(said.find(c.said, first + 1), std::string::npos) << "said once: " << said;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(fs::is_symlink(fs::symlink_status(log)) ? fs::read_symlink(log) : log), c.left);
  }
  struct stat made {};
  ASSERT_EQ(::lstat(log.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0660u) << "a new log is made the group's, as the folder gives its files";
}

INSTANTIATE_TEST_SUITE_P(IndexFolder, PlantedLinks,
                         ::testing::Values("TARQ.NET", "TARQ.IXA", "TARQ.IXB", "TARQ.IXC"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char c : std::string(info.param)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace brev::engine
