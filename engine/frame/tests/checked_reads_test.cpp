#include "engine/frame/checked_reads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace brev::engine {
namespace {

// An archive's name as the index holds it, in another case than on disk, in
// drive C: (a temporary folder).
class DocumentReadPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "Zips");
    std::ofstream(root_.path() / "Zips/Board.zip") << "x";
    paths::DriveMap map;
    map.drives['C'] = {root_.path().string(), ""};
    paths::SetDriveMap(map);
  }
  void TearDown() override {
    End_Checked_Read();
    paths::ReloadDriveMap();
  }
  std::string On_Disk(const char* name) const { return (root_.path() / "Zips" / name).string(); }
  static constexpr const char* kArchive = "C:\\ZIPS\\BOARD.ZIP";
  testsupport::TempDir root_;
};

// With no host checking the run, a document's read still turns each name
// into a path once (a reader opens an archive again for each look at its
// member, each turn a look-up without case, folder by folder); the next read
// turns it again, and outside a read every call does.
TEST_F(DocumentReadPathTest, ANameBecomesAPathOnceADocumentsReadWhenNoHostChecks) {
  ASSERT_EQ(Indexing_Read_Check(), nullptr);
  ASSERT_TRUE(Begin_Checked_Read("C:\\ZIPS\\BOARD.ZIP\\MINUTES1.TXT", kArchive));
  EXPECT_FALSE(Checked_Read_Running()) << "no host asked";
  EXPECT_EQ(Document_Read_Path(kArchive), On_Disk("Board.zip"));
  fs::rename(On_Disk("Board.zip"), On_Disk("BOARD.zip"));
  EXPECT_EQ(Document_Read_Path(kArchive), On_Disk("Board.zip")) << "the path this read turned it into";
  End_Checked_Read();

  ASSERT_TRUE(Begin_Checked_Read("C:\\ZIPS\\BOARD.ZIP\\MINUTES2.TXT", kArchive));
  EXPECT_EQ(Document_Read_Path(kArchive), On_Disk("BOARD.zip"));
  End_Checked_Read();
  fs::rename(On_Disk("BOARD.zip"), On_Disk("board.ZIP"));
  EXPECT_EQ(Document_Read_Path(kArchive), On_Disk("board.ZIP"));
}

}  // namespace
}  // namespace brev::engine
