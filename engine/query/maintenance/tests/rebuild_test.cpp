/*
 * Runs REBUILD, OPTIMIZE and the CD forms on real index folders and compares what an index holds
 * or finds before and after. The RebuildTest cases start from one index with a removed document
 * and look at numbering, block chains and header counts, then at damage, a half-done swap and
 * files standing at the side names. The IndexShapeTest cases build an index from a list of paths
 * and compare search answers. Tests that look inside the index open it through the shared
 * Database() and close it again before the next command, so values needed later are copied out
 * first.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/query/maintenance/index_rebuild.h"
#include "rebuild_fixture.h"

namespace brev::engine {
namespace {

using testing::RebuildTest;
using testing::Named_Postings;
using testing::Query_Answers;
using testing::Step;

TEST_F(RebuildTest, RenumbersRepacksAndKeepsEveryReference) {
  const Named_Postings before = Snapshot();
  OpenForReading();
  // A copy, not a reference: the store is closed and the index rebuilt before these counts are
  // compared.
  const TIndexHeader old_header = Database().store->blocks.Header();
  const auto old_names = Catalogue();
  ASSERT_EQ(old_names.size(), 4u);
  ASSERT_EQ(old_names.at(2), "");  // B's record is empty after its removal
  TDocumentRecord c_record{};
  // Documents were numbered in name order: A 1, B 2, C 3, D 4. C is therefore read at 3 here and
  // at 2 after the rebuild, when B's empty place is gone.
  Database().store->catalogue.Read(3, c_record);
  const auto old_checkpoints = Checkpoints(c_record);
  // With 90 checkpoints or fewer the rebuilt chain would fit in one block, and the block count
  // checked further down would prove nothing about cutting the chain.
  ASSERT_GT(old_checkpoints.first, 90);
  Close_Database_Files();

  const auto lines = Command("REBUILD");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::vector<std::string> expected = testing::Rebuild_Lines({"", "Optimize Complete."});
  EXPECT_EQ(lines, expected);
  const auto reports = Reports();
  // The two counts differ on purpose: extraction passes over all four records, B's empty one
  // included, while the reload brings back only the three documents that still have a name.
  EXPECT_NE(std::find(reports.begin(), reports.end(), Step("Extracting Documents") + "4 Done"), reports.end());
  EXPECT_NE(std::find(reports.begin(), reports.end(), Step("Reloading Document Details") + "3 Done"), reports.end());
  EXPECT_NE(std::find(reports.begin(), reports.end(), Step("Extracting Words") + "100%"), reports.end());
  EXPECT_FALSE(Side_Files_Left());

  EXPECT_EQ(Snapshot(), before);
  OpenForReading();
  IndexStore& store = *Database().store;
  const auto names = Catalogue();
  const std::map<std::int32_t, std::string> renumbered = {
      {1, "D:\\DOCS\\A.TXT"}, {2, "D:\\DOCS\\C.TXT"}, {3, "D:\\DOCS\\D.TXT"}};
  EXPECT_EQ(names, renumbered);
  const TIndexHeader& h = store.blocks.Header();
  EXPECT_EQ(h.created, old_header.created);
  EXPECT_EQ(h.document_count, old_header.document_count);
  EXPECT_EQ(h.total_words, old_header.total_words);
  EXPECT_EQ(h.indexed_words, old_header.indexed_words);
  EXPECT_EQ(h.common_words, old_header.common_words);
  EXPECT_EQ(h.cd_optimised, 0);
  EXPECT_EQ(store.blocks.FirstFreeBlock(), 0);
  // The call numbers the trees from 1 and the header's array from 0, so both sides speak of the
  // same tree.
  EXPECT_EQ(store.blocks.Tree_Entry_Count(1), old_header.tree_entries[0]);
  // The catalogue gives a name for each number; this asks the names tree the other way round. A
  // rebuild that renumbered one and not the other would pass the catalogue check above and fail
  // here.
  for (std::int32_t n = 1; n <= 3; ++n) {
    std::int32_t ref = 0, field = 0;
    std::string name = names.at(n);
    store.trees.Tree_Find(store.names, name, ref, field);
    EXPECT_EQ(ref, n) << name;
  }
  TDocumentRecord rebuilt_c{};
  store.catalogue.Read(2, rebuilt_c);
  const auto new_checkpoints = Checkpoints(rebuilt_c);
  EXPECT_EQ(new_checkpoints.first, old_checkpoints.first);
  // Division rounded up: the rebuilt chain must use the fewest blocks that hold its checkpoints at
  // 90 a block. 91 to 180 checkpoints give 2, and 181 gives 3.
  EXPECT_EQ(new_checkpoints.second, (old_checkpoints.first + 89) / 90);
  // The long chain is cut into blocks of at most one full posting block.
  std::int32_t block = 0, field = 0;
  store.trees.Tree_Find(store.vocabulary, "WATER", block, field);
  // The tree's field holds the number of references less one. The 3,003 are 1 in A, 3,000 in C and
  // 2 in D; the one in B went with its document.
  EXPECT_EQ(field + 1, 3003);
  int chain_blocks = 0;
  // Each block starts with a two-byte header, followed by the four-byte number of the next block
  // to visit. The walk ends at the block flagged as first, and the break skips the increment, so
  // that block is not counted: a chain of three blocks gives 2, the least that passes the check
  // below.
  for (std::int32_t b = block; b > 0; ++chain_blocks) {
    const BlockRef ref = store.blocks.Get_Block(b);
    std::uint16_t header = 0;
    std::memcpy(&header, ref.data, 2);
    EXPECT_LE(ref.length, kPostingBlockLength);
    if (header & kFirstBlockBit) break;
    std::memcpy(&b, ref.data + 2, 4);
  }
  EXPECT_GT(chain_blocks, 1);
  Close_Database_Files();

  // The rebuilt index takes updates and a second rebuild changes nothing.
  Write("DOCS/E.TXT", "fresh water\n");
  Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  // Taken after the update, so the second rebuild is measured against an index that has already
  // been rebuilt once and then extended. Words are looked up in capitals, though the text has them
  // in small letters.
  const Named_Postings updated = Snapshot();
  EXPECT_EQ(updated.at("FRESH").size(), 1u);
  Command("OPTIMIZE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Snapshot(), updated);
}

TEST_F(RebuildTest, DamageOrRefusalLeavesTheOldIndexWhole) {
  // Kept only to prove, once the block is overwritten, that the damage really reached the file.
  const std::string ixb = Bytes("IDX/TARQ.IXB");
  // A posting block whose count its length cannot hold (a count past any
  // block is the nybble reader's internal error, which ends the host).
  {
    Begin_Export_Call();
    Database().database_folder.clear();
    Open_Database_Files(true, FileAccessMode::kExclusive);
    ASSERT_FALSE(Aborted()) << Message_Area_Text();
    IndexStore& store = *Database().store;
    std::int32_t block = 0, field = 0;
    store.trees.Tree_Find(store.vocabulary, "WATERFALL", block, field);
    ASSERT_GT(block, 0);
    std::uint8_t* data = store.blocks.Get_Block(block).data;
    const std::uint16_t bad = 4000;
    std::memcpy(data, &bad, 2);
    // The bytes were changed in the block's memory only. The mark has to come before the close,
    // which then writes the block to TARQ.IXB.
    store.blocks.Mark_Block_Dirty(block);
    Close_Database_Files();
  }
  // The reference for the final comparison is the damaged file, not the sound one: a refused
  // rebuild must leave the index byte for byte as it found it, damage included.
  const std::string damaged_ixb = Bytes("IDX/TARQ.IXB");
  const std::string ixc = Bytes("IDX/TARQ.IXC");
  ASSERT_NE(damaged_ixb, ixb);
  Command("REBUILD");
  EXPECT_NE(Message_Area_Text().find("Corruption detected in index"), std::string::npos) << Message_Area_Text();
  EXPECT_FALSE(Side_Files_Left());
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), damaged_ixb);
  EXPECT_EQ(Bytes("IDX/TARQ.IXC"), ixc);
}

TEST_F(RebuildTest, AStoppedSwapIsFinishedAndStraysAreRemoved) {
  const std::string old_b = Bytes("IDX/TARQ.IXB"), old_c = Bytes("IDX/TARQ.IXC");
  Command("REBUILD");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::string new_a = Bytes("IDX/TARQ.IXA"), new_b = Bytes("IDX/TARQ.IXB"), new_c = Bytes("IDX/TARQ.IXC");
  // If old and new were equal, the byte comparisons after the swap could not tell a finished swap
  // from one that never ran.
  ASSERT_NE(new_c, old_c);
  // Stopped after the first rename: B and C still wait under their side names.
  const auto idx = root_ / "IDX";
  // The new files must be moved aside before the old bytes are written back, since opening an
  // output stream on TARQ.IXB would empty the new file. Each stream is a temporary, closed at the
  // end of its statement, so the bytes are on file before the index is opened.
  std::filesystem::rename(idx / "TARQ.IXB", idx / "TARQNEW.IXB");
  std::filesystem::rename(idx / "TARQ.IXC", idx / "TARQNEW.IXC");
  std::ofstream(idx / "TARQ.IXB", std::ios::binary) << old_b;
  std::ofstream(idx / "TARQ.IXC", std::ios::binary) << old_c;
  // The record has one line per move, side name first and final name second. It still lists the
  // IXA move, whose side file no longer exists, so finishing the swap must accept a move that is
  // already done.
  std::ofstream(idx / "TARQ.SWP", std::ios::binary)
      << "TARQNEW.IXA TARQ.IXA\r\nTARQNEW.IXB TARQ.IXB\r\nTARQNEW.IXC TARQ.IXC\r\n";
  // No command runs here: merely opening the index has to finish the swap, even for reading.
  OpenForReading();
  EXPECT_EQ(Catalogue().size(), 3u);
  Close_Database_Files();
  EXPECT_FALSE(Side_Files_Left());
  EXPECT_EQ(Bytes("IDX/TARQ.IXA"), new_a);
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), new_b);
  EXPECT_EQ(Bytes("IDX/TARQ.IXC"), new_c);

  // A swap that cannot be finished keeps its record and the index shut.
  std::filesystem::create_directory(idx / "TARQNEW.IXB");
  // A directory cannot be renamed over a regular file, so this move fails each time it is tried.
  // The record must survive the failure, or a later opening would not know that a swap is pending.
  std::ofstream(idx / "TARQ.SWP", std::ios::binary) << "TARQNEW.IXB TARQ.IXB\r\n";
  Begin_Export_Call();
  Database().database_folder.clear();
  Open_Database_Files(false, FileAccessMode::kRead);
  EXPECT_NE(Message_Area_Text().find("TARQ.SWP"), std::string::npos) << Message_Area_Text();
  EXPECT_TRUE(std::filesystem::exists(idx / "TARQ.SWP"));
  // With nothing left at the side name, the recorded move counts as done, and the next opening
  // succeeds and clears the record.
  std::filesystem::remove(idx / "TARQNEW.IXB");
  Begin_Export_Call();
  OpenForReading();
  Close_Database_Files();
  EXPECT_FALSE(Side_Files_Left());

  // Side files of a run that stopped before its record are strays.
  std::ofstream(idx / "TARQNEW.IXB", std::ios::binary) << "partial";
  // Snapshot opens the index while a side file lies there without a record. The bytes of TARQ.IXB
  // are checked next, because "partial" must not be moved into place.
  const Named_Postings before = Snapshot();
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), new_b);
  Command("REBUILD");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_FALSE(Side_Files_Left());
  EXPECT_EQ(Snapshot(), before);
}

// The side files are made new at the index folder's descriptor: a file a
// member left at a side name goes as a name, so its other name keeps its
// bytes; a link there is refused (error 1005, named), never followed, and
// the old index stays whole.
TEST_F(RebuildTest, ASideFileIsMadeNewNeverThroughWhatStandsAtItsName) {
  const auto idx = root_ / "IDX";
  std::ofstream(root_ / "outside.bin", std::ios::binary) << "the colleague's";
  std::filesystem::create_hard_link(root_ / "outside.bin", idx / "TARQNEW.IXA");
  const Named_Postings before = Snapshot();
  Command("REBUILD");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Bytes("outside.bin"), "the colleague's");
  EXPECT_EQ(Snapshot(), before);

  // Read after the first rebuild, which has already replaced the index files; earlier copies would
  // not serve as the reference for the refused one.
  const std::string ixa = Bytes("IDX/TARQ.IXA"), ixb = Bytes("IDX/TARQ.IXB"), ixc = Bytes("IDX/TARQ.IXC");
  std::filesystem::create_symlink(root_ / "outside.bin", idx / "TARQNEW.IXC");
  Begin_Export_Call();
  Command("REBUILD");
  EXPECT_NE(Message_Area_Text().find("possible security problem"), std::string::npos) << Message_Area_Text();
  EXPECT_NE(Message_Area_Text().find("TARQNEW.IXC"), std::string::npos) << Message_Area_Text();
  EXPECT_TRUE(std::filesystem::is_symlink(idx / "TARQNEW.IXC"));
  EXPECT_EQ(Bytes("outside.bin"), "the colleague's");
  EXPECT_EQ(Bytes("IDX/TARQ.IXA"), ixa);
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), ixb);
  EXPECT_EQ(Bytes("IDX/TARQ.IXC"), ixc);
}

// Indexes of the shapes users have: the documents' paths under D:\ for each.
struct Index_Shape {
  const char* label;
  // A function rather than a list, so the paths are built inside the test that uses them and not
  // when the suite is registered.
  std::vector<std::string> (*documents)();
};

// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const Index_Shape& shape, std::ostream* out) { *out << shape.label; }

// The format must hold exactly one conversion for an int. Results over 63 characters would be cut,
// so long folder names are joined on by the callers.
std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// All forty names agree up to the three digits before the extension, far beyond a twenty-character
// key, and their folders contain spaces and dots.
std::vector<std::string> Shared_Prefixes_In_A_Deep_Folder() {
  std::vector<std::string> paths;
  for (int i = 1; i <= 40; ++i)
    paths.push_back("DOCS/Board Papers 2024/Minutes v1.2.final/Sub. committee/" +
                    Numbered("Minutes of the meeting no. %03d.TXT", i));
  return paths;
}

// D:\DOCS\DOC00001.TXT: twenty characters, the vocabulary's key length.
std::vector<std::string> Names_Of_Twenty_Characters() {
  std::vector<std::string> paths;
  for (int i = 1; i <= 12; ++i) paths.push_back(Numbered("DOCS/DOC%05d.TXT", i));
  return paths;
}

// The reverse of a shared prefix: the full names differ in their ninth and tenth characters, just
// after D:\DOCS\, and agree in all that follows.
std::vector<std::string> Long_Names_Differing_Early() {
  std::vector<std::string> paths;
  for (int i = 1; i <= 12; ++i) paths.push_back(Numbered("DOCS/%02d quarterly report of the records office.TXT", i));
  return paths;
}

// Full names of 225 to 254 characters in two folders of 100 and 60 (a
// folder's search holds names of at most 128 characters).
std::vector<std::string> Names_Up_To_254_Characters() {
  auto repeated = [](const std::string& part, std::size_t length) {
    std::string text;
    while (text.size() < length) text += part;
    // The last repeat may overshoot. For 100, eight repeats of thirteen characters make 104 and
    // four are cut off; 60 is exactly five repeats of twelve, so that folder's name ends in a
    // space.
    text.resize(length);
    return text;
  };
  const std::string folder = repeated("Long folder. ", 100) + "/" + repeated("Sub. folder ", 60);
  const std::size_t around = std::string("D:\\DOCS\\").size() + folder.size() + 1 + std::string(".TXT").size();
  std::vector<std::string> paths;
  for (int i = 0; i < 30; ++i) {
    std::string name = Numbered("Document %02d ", i);
    // The fixed parts take 8 + 161 + 1 + 4 = 174 characters, which leaves 80 - i for the name: 80
    // for the first file, 51 for the last, so full names run from 254 down to 225. The numbered
    // start is only 12 long, so resizing pads and does not cut the number.
    name.resize(254 - around - static_cast<std::size_t>(i), 'y');
    paths.push_back("DOCS/" + folder + "/" + name + ".TXT");
  }
  return paths;
}

std::vector<std::string> Two_Thousand_Documents() {
  std::vector<std::string> paths;
  // Twenty folders of a hundred files each: note 1234 goes into Batch 12.
  for (int i = 0; i < 2000; ++i) paths.push_back(Numbered("DOCS/Batch %02d/", i / 100) + Numbered("Note %04d.TXT", i));
  return paths;
}

// "alpha" must stay first: the test takes the first answer as the count of all documents, since
// each of them holds that word.
const std::vector<std::string> kShapeQueries = {"alpha", "gamma", "note7", "note1 OR note11", "gamma NOT note3",
                                                "note1*"};

class IndexShapeTest : public testing::MaintenanceFixture, public ::testing::WithParamInterface<Index_Shape> {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\**\\*.TXT\r\n");
  }

  // copy_file throws if the target exists, so this can run once per test. The copies lie outside
  // DOCS, where the configured pattern does not look.
  void Save_Index() {
    std::filesystem::create_directories(root_ / "SAVED");
    for (const char* name : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"})
      std::filesystem::copy_file(root_ / "IDX" / name, root_ / "SAVED" / name);
  }
  void Restore_Index() {
    for (const char* name : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"})
      std::filesystem::copy_file(root_ / "SAVED" / name, root_ / "IDX" / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// Each rebuild of a fresh index leaves one that its own check accepts, that
// an update finds up to date and that finds what the fresh one finds; the
// plain one goes on taking updates.
TEST_P(IndexShapeTest, EveryRebuildChecksAndFindsAsTheFreshIndex) {
  const std::vector<std::string> paths = GetParam().documents();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::filesystem::create_directories((root_ / paths[i]).parent_path());
    // Every document gets a word of its own, and every third one from 0 also gets gamma. With
    // twelve documents gamma is in 0, 3, 6 and 9, so "gamma NOT note3" should find three.
    Write(paths[i], "alpha note" + std::to_string(i) + (i % 3 == 0 ? " gamma\n" : "\n"));
  }
  Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  const Query_Answers fresh = Ask(kShapeQueries);
  // Guards the comparisons below: if some paths had not been indexed, a rebuild could match the
  // fresh answers and still say nothing about the missing shapes.
  ASSERT_EQ(fresh.front().size(), paths.size());
  Save_Index();

  for (const std::string command : {"REBUILD", "OPTIMIZE CD", "OPTIMIZE CD COMPRESS"}) {
    SCOPED_TRACE(command);
    Restore_Index();
    Command(command);
    ASSERT_EQ(Message_Area_Text(), "");
    EXPECT_FALSE(Side_Files_Left());
    Expect_Check_Passes();
    // PREVIEW rather than UPDATE, so the same question can be put to the CD forms as well.
    const auto preview = Command("PREVIEW");
    EXPECT_EQ(Message_Area_Text(), "");
    EXPECT_TRUE(Has(preview, "Indexes are up to date")) << ::testing::PrintToString(preview);
    EXPECT_EQ(Ask(kShapeQueries), fresh);
    if (command != "REBUILD") continue;  // a CD index takes no update

    const auto update = Command("UPDATE");
    EXPECT_EQ(Message_Area_Text(), "");
    EXPECT_TRUE(Has(update, "Indexes are up to date")) << ::testing::PrintToString(update);
    std::filesystem::rename(root_ / paths.front(), root_ / "ASIDE");  // kept with its time for the next command
    Write("DOCS/ADDED.TXT", "alpha added\n");
    Command("UPDATE");
    EXPECT_EQ(Message_Area_Text(), "");
    Expect_Check_Passes();
    // One document was taken away and one added, both with alpha, so the count is the same as at
    // the start.
    EXPECT_EQ(Ask({"alpha"}).front().size(), paths.size());
    std::filesystem::remove(root_ / "DOCS/ADDED.TXT");
    // The documents must be back as they were before the next round, which restores the saved
    // index and expects it to be up to date with them.
    std::filesystem::rename(root_ / "ASIDE", root_ / paths.front());
  }
}

// The label becomes part of the test's name, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, IndexShapeTest,
                         ::testing::Values(Index_Shape{"SharedPrefixesInADeepFolder", Shared_Prefixes_In_A_Deep_Folder},
                                           Index_Shape{"NamesOfTwentyCharacters", Names_Of_Twenty_Characters},
                                           Index_Shape{"LongNamesDifferingEarly", Long_Names_Differing_Early},
                                           Index_Shape{"NamesUpTo254Characters", Names_Up_To_254_Characters},
                                           Index_Shape{"TwoThousandDocuments", Two_Thousand_Documents}),
                         [](const ::testing::TestParamInfo<Index_Shape>& info) { return info.param.label; });

}  // namespace
}  // namespace brev::engine
