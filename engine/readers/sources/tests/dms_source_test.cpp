/*
 * Checks reading from a document store reached through the DMS bridge, with a plain folder, STORE,
 * as the store. Items are named "DMS: " plus their path below the ROOT given in the rules. Opening
 * one yields a temporary copy that lives until the reader is closed, so the tests follow both the
 * copy and the store's own file.
 */
#include "engine/readers/sources/dms_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/frame/host_path.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "module_test_support.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

class DmsSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    fs::create_directories(root_ / "STORE" / "CASES");
    Write("STORE/MEMO.TXT", "quarterly harbour memo\r\n");
    Write("STORE/CASES/C1.TXT", "salvage case notes\r\n");
    // Lies beside STORE, not in it; the second test tries to reach it by name.
    Write("SECRET.TXT", "outside the store\r\n");
    Write("IDX/TARQ.DMS", "* the store\r\nROOT D:\\STORE\r\n");
    testing::Use_Engine_Folder(BRIDGE_FOLDER);
  }
  void TearDown() override {
    Unload_DMS_Module();
    State().engine_folder.clear();
    IndexingFixture::TearDown();
  }
  static std::string Read_All(ReaderState& r) { return testing::Read_Document_Text(r, 200); }
};

TEST_F(DmsSourceTest, UpdateListsTheStoresItemsAndReadsTheirCopies) {
  Command("CREATE");
  const auto lines = Command("UPDATE");
  EXPECT_TRUE(Has(lines, "DMS \t 2 files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  EXPECT_TRUE(names.count("DMS: MEMO.TXT") && names.count("DMS: CASES\\C1.TXT")) << ::testing::PrintToString(names);
  EXPECT_EQ(Postings("SALVAGE").size(), 1u);

  ReaderState r;
  r.format = 2;  // as the bridge listed it
  ASSERT_EQ(Open_Document_Reader(r, "DMS: CASES\\C1.TXT"), open_result::kOpened);
  // After the open, document_name is the copy's name and no longer the item's. It is taken now so
  // that the file can still be looked for after the close.
  const std::string copy = Host_Path(r.document_name);
  EXPECT_NE(copy.find("DMS"), std::string::npos);
  EXPECT_NE(Read_All(r).find("salvage case notes"), std::string::npos);
  Close_Document_Reader(r);
  EXPECT_FALSE(fs::exists(copy)) << "the temporary copy goes at close";
  EXPECT_TRUE(fs::exists(root_ / "STORE" / "CASES" / "C1.TXT"));
}

TEST_F(DmsSourceTest, NamesOutsideTheStoreAndMissingItemsDoNotOpen) {
  // In turn: a path climbing out of the root, one with a drive, one starting at the drive's root,
  // and an item that does not exist.
  for (const char* name : {"DMS: ..\\SECRET.TXT", "DMS: D:\\SECRET.TXT", "DMS: \\SECRET.TXT", "DMS: NONE.TXT"}) {
    ReaderState r;
    r.format = 2;
    EXPECT_EQ(Open_Document_Reader(r, name), open_result::kCannotOpen) << name;
    Close_Document_Reader(r);
  }
  // MEMO.TXT does exist, so this failure can come only from the bridge. The unload is needed
  // because a module bound earlier would still serve the open.
  testing::Use_Engine_Folder(root_.path().string());  // no bridge there
  Unload_DMS_Module();
  ReaderState r;
  r.format = 2;
  EXPECT_EQ(Open_Document_Reader(r, "DMS: MEMO.TXT"), open_result::kCannotOpen);
}

}  // namespace
}  // namespace brev::engine
