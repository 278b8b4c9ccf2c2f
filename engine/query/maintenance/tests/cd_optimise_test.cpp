/*
 * Builds a small index from text documents, rewrites it in the CD form with and without
 * compression, and checks that queries, postings and file layout come out right. Expected results
 * are taken from the plain index first, so each later form is compared with real answers and not
 * with fixed text. Further tests write bad bytes straight into the index files, read blocks
 * through the pool, the decoded-block cache and the run reader side by side, and kill a rebuild at
 * chosen points. A CD index refuses UPDATE and REBUILD, so a test that goes on after making one
 * must recreate or copy back the plain files.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "engine/frame/huffman_code.h"
#include "engine/frame/test_stop_points.h"
#include "engine/query/maintenance/side_block_reader.h"
#include "rebuild_fixture.h"

namespace brev::engine {
namespace {

using testing::Named_Postings;
using testing::Step;

using testing::Query_Answers;

// Adds two documents to the base fixture's set, a fixed list of queries, and a walker that reads
// the CD block file without the engine's own block code.
class CdOptimiseTest : public testing::RebuildTest {
 protected:
  void SetUp() override {
    RebuildTest::SetUp();
    Write("DOCS/E.TXT", "The quick brown fox met the water rat on 12/05/1998.\n");
    Write("DOCS/F.TXT", "A slow brown dog drank water on 03/11/2004 near the waterfall.\n");
    Command("UPDATE");
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Thirteen queries covering single words, phrases, a wildcard, AND, OR, NOT, a range and dates;
  // "zebra" stands for a word that may have no answer. Results are comparable only between calls
  // on the same documents.
  Query_Answers Ask() {
    return RebuildTest::Ask({"water", "brown fox", "\"brown dog\"", "wat*", "water NOT brown", "waterfall OR rat",
                             "line5000", "line1 OR line6000", "brown AND water", "zebra", "quick .. rat", "12/05/1998",
                             "03/11/2004 OR fox"});
  }

  // The blocks of a CD TARQ.IXB in address order: (address, length field).
  std::vector<std::pair<std::int32_t, std::int16_t>> Cd_Blocks(const std::string& ixb, const TIndexHeader& h) {
    std::vector<std::pair<std::int32_t, std::int16_t>> blocks;
    // Blocks lie end to end with no directory, so each address follows from the length before it.
    // The bound leaves room for the two-byte length field, so a stray last byte is not read as
    // one.
    for (std::size_t at = kHeaderAndTableBytes; at + 2 <= ixb.size();) {
      std::int16_t length = 0;
      std::memcpy(&length, ixb.data() + at, 2);
      blocks.emplace_back(static_cast<std::int32_t>(at), length);
      bool coded = false;
      // Inside a compressed range the length field goes through Huffman_Stored_Bytes to give the
      // bytes on disk; elsewhere it already is a byte count. The code tables lie outside the
      // ranges and so are stepped over as plain blocks.
      for (const CompressedRange& r : h.ranges)
        coded = coded || (h.compressed && r.first_block <= static_cast<std::int32_t>(at) &&
                          static_cast<std::int32_t>(at) <= r.last_block);
      // A plain block of length 60 moves the walk on by 62 bytes. Choosing the wrong unit for one
      // block would put every later address out of step.
      at += 2 + static_cast<std::size_t>(coded ? Huffman_Stored_Bytes(length) : length);
    }
    return blocks;
  }
};

// The expected output of a CD rebuild: the lines shared with a plain rebuild come from
// Rebuild_Lines, followed by this tail. The compression profile line appears only with COMPRESS,
// before space is reallocated.
std::vector<std::string> Cd_Lines(bool compress) {
  std::vector<std::string> tail = {"", "Performing CD Optimization."};
  if (compress) tail.push_back("       Completed compression profiles.");
  for (const char* line : {"       Completed space reallocation.", "       Completed document tags.",
                           "       Completed word indexes.", "       Completed concordance blocks.",
                           "       Completed document references.", "       Completed CD optimizations.", "",
                           "Optimize Complete."})
    tail.push_back(line);
  return testing::Rebuild_Lines(tail);
}

TEST_F(CdOptimiseTest, CdIndexesAnswerAsThePlainOne) {
  const Query_Answers original = Ask();
  int answered = 0;
  // Counts queries with at least one hit. Without the floor of ten, an index that answered nothing
  // before and after would still compare equal.
  for (const auto& found : original) answered += found.empty() ? 0 : 1;
  ASSERT_GE(answered, 10);  // the set exercises the index, not only misses
  const Named_Postings postings = Snapshot();

  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "CD COMPRESS" : "CD");
    Command("REBUILD");  // restores a plain index after the previous round
    ASSERT_EQ(Message_Area_Text(), "");
    ASSERT_EQ(Ask(), original);
    OpenForReading();
    // The record count is taken from the plain index while it is open, and the files are closed
    // again before the rebuild command runs.
    const std::int32_t documents = Database().store->catalogue.Record_Count();
    Close_Database_Files();

    EXPECT_EQ(Command(compress ? "REBUILD CD COMPRESS" : "REBUILD CD"), Cd_Lines(compress));
    ASSERT_EQ(Message_Area_Text(), "");
    EXPECT_FALSE(Side_Files_Left());
    // Six bytes is the size of one directory record, so the block directory is reduced to a single
    // entry. The catalogue holds 484 bytes for each record and nothing more: five documents would
    // give 2,420 bytes.
    EXPECT_EQ(std::filesystem::file_size(root_ / "IDX/TARQ.IXA"), 6u);
    EXPECT_EQ(std::filesystem::file_size(root_ / "IDX/TARQ.IXC"), static_cast<std::uintmax_t>(documents) * 484);

    const std::string ixb = Bytes("IDX/TARQ.IXB");
    TIndexHeader h{};
    std::memcpy(&h, ixb.data(), sizeof h);
    EXPECT_EQ(h.cd_optimised, 1);
    EXPECT_EQ(h.compressed, compress ? 1 : 0);
    const auto blocks = Cd_Blocks(ixb, h);
    ASSERT_GT(blocks.size(), 10u);
    EXPECT_EQ(blocks.front(), std::make_pair(kHeaderAndTableBytes, std::int16_t{0}));  // block 0 holds nothing
    for (std::size_t n = 0; n < blocks.size(); ++n) ASSERT_GE(blocks[n].second, 0) << n;
    std::set<std::int32_t> addresses;
    for (const auto& b : blocks) addresses.insert(b.first);
    // Block references in the CD form are addresses in this file. A root that pointed into the
    // middle of a block would not be in the set, though it might still look plausible as a number.
    for (const std::int32_t root : {h.tree_root[0], h.tree_root[1]}) EXPECT_TRUE(addresses.count(root)) << root;
    if (compress) {
      // Both ends of a range are inclusive and must be starts of real blocks, since a reader
      // decides by address alone whether a block is coded.
      for (const CompressedRange& r : h.ranges) {
        EXPECT_LE(r.first_block, r.last_block);
        EXPECT_TRUE(addresses.count(r.first_block) && addresses.count(r.last_block));
        const auto tree = std::find_if(blocks.begin(), blocks.end(),
                                       [&](const auto& b) { return b.first == r.code_table_block; });
        ASSERT_NE(tree, blocks.end());
        EXPECT_EQ(tree->second, kHuffmanTreeBytes);
        // Each code table must come after the last coded range; if it fell inside one, it would
        // itself be taken for coded data.
        EXPECT_GT(r.code_table_block, h.ranges[2].last_block);
        // The two bytes skipped are the table block's length field; a null decoder would mean the
        // stored tree cannot be used.
        EXPECT_NE(Huffman_Decoder::From_Tree(reinterpret_cast<const std::uint8_t*>(ixb.data()) + tree->first + 2,
                                             kHuffmanTreeBytes),
                  nullptr);
      }
    } else {
      // The OR of the three fields is zero only when each one is zero, so one comparison covers
      // the whole range record.
      for (const CompressedRange& r : h.ranges) EXPECT_EQ(r.first_block | r.last_block | r.code_table_block, 0);
    }

    EXPECT_EQ(Snapshot(), postings);
    EXPECT_EQ(Ask(), original);

    // Read only: updates and a further rebuild are refused, the files kept.
    Write("DOCS/G.TXT", "novel\n");
    Command("UPDATE");
    EXPECT_NE(Message_Area_Text().find("CD-Optimized"), std::string::npos) << Message_Area_Text();
    Command("REBUILD");
    EXPECT_NE(Message_Area_Text().find("CD-Optimized"), std::string::npos) << Message_Area_Text();
    // The whole file is compared, so a refused command that had touched even a header byte would
    // show here.
    EXPECT_EQ(Bytes("IDX/TARQ.IXB"), ixb);

    // Back to a plain index for the next round, from the documents.
    std::filesystem::remove(root_ / "DOCS/G.TXT");
    // The CD index accepts neither UPDATE nor REBUILD, so the files are deleted and built anew.
    // G.TXT goes first, or its word would enter the index and upset the postings compared in the
    // next round.
    for (const char* ext : {"IXA", "IXB", "IXC"}) std::filesystem::remove(root_ / ("IDX/TARQ." + std::string(ext)));
    Command("CREATE");
    Command("UPDATE");
    ASSERT_EQ(Message_Area_Text(), "");
  }
}

TEST_F(CdOptimiseTest, DamagedCompressedBlocksReportCorruption) {
  Command("REBUILD CD COMPRESS");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const std::int32_t first_reference = Database().store->blocks.Header().ranges[0].first_block;
  const std::int32_t tree = Database().store->blocks.Header().ranges[0].code_table_block;
  Close_Database_Files();

  // Opening for both reading and writing keeps the rest of the file; an output-only open would
  // truncate it.
  auto patch = [&](std::int64_t at, std::int16_t value) {
    std::fstream file(root_ / "IDX/TARQ.IXB", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(&value), 2);
  };
  // A bit count past the 3,000 coded bytes, then a decode tree with a cycle.
  const std::string ixb = Bytes("IDX/TARQ.IXB");
  auto read_fails = [&]() {
    Begin_Export_Call();
    OpenForReading();
    EXPECT_EQ(Database().store->blocks.Get_Block(first_reference).data, nullptr);
    EXPECT_NE(Message_Area_Text().find("Corruption detected"), std::string::npos) << Message_Area_Text();
    Close_Database_Files();
  };
  // 30,000 bits need 3,750 bytes, more than the 3,000 a coded block may take, so the read must
  // fail on the length alone.
  patch(first_reference, 30000);
  read_fails();
  // Puts the good file back so that the second failure can come only from the damaged tree.
  std::ofstream(root_ / "IDX/TARQ.IXB", std::ios::binary) << ixb;
  // Past the length field this is byte 1,018 of the table, its 510th two-byte value. Counting
  // pairs from one, that is the second half of pair 255, and the value 255 makes the pair lead
  // back to itself.
  patch(tree + 2 + 2 * (2 * 255 - 1), 255);
  read_fails();
}

// A block read again after the pool let it go comes from the open's decoded
// blocks only while the file holds the bytes it was decoded from.
TEST_F(CdOptimiseTest, DecodedBlocksAnswerAsDecodingAndSeeChangedFiles) {
  Command("REBUILD CD COMPRESS");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::string ixb = Bytes("IDX/TARQ.IXB");
  TIndexHeader h{};
  std::memcpy(&h, ixb.data(), sizeof h);
  std::vector<std::int32_t> coded;
  for (const auto& [address, length] : Cd_Blocks(ixb, h))
    for (const CompressedRange& r : h.ranges)
      if (r.first_block <= address && address <= r.last_block && length > 0) {
        // The break keeps a block from being listed twice. Order matters too: later steps use a
        // block's position here to find its bytes in the decoded list.
        coded.push_back(address);
        break;
      }
  ASSERT_GT(coded.size(), 10u);
  ASSERT_LE(h.ranges[2].first_block, h.ranges[2].last_block);

  OpenForReading();
  BlockManager& blocks = Database().store->blocks;
  // Reads each coded block and then empties the pool, so the next pass has to be served by the
  // decoded blocks or by the file. A failed read adds an empty entry, which keeps positions in
  // step with the address list.
  auto read_all = [&]() {
    std::vector<std::vector<std::uint8_t>> plain;
    for (const std::int32_t address : coded) {
      const BlockRef block = blocks.Get_Block(address);
      EXPECT_NE(block.data, nullptr) << address;
      plain.emplace_back(block.data, block.data + (block.data ? block.length : 0));
    }
    blocks.Write_Back_Buffers();  // the pool forgets them
    return plain;
  };
  const auto decoded = read_all();
  EXPECT_EQ(blocks.Decoded_Blocks().Hits(), 0);
  EXPECT_EQ(read_all(), decoded);
  // The first pass found nothing kept; the second must find every block, one hit for each address.
  EXPECT_EQ(blocks.Decoded_Blocks().Hits(), static_cast<std::int64_t>(coded.size()));
  blocks.Set_Decoded_Blocks_Limit(0);  // nothing kept, nothing answered
  EXPECT_EQ(read_all(), decoded);
  EXPECT_EQ(read_all(), decoded);
  // The count was above zero before the limit changed, so this also shows that setting the limit
  // starts it again.
  EXPECT_EQ(blocks.Decoded_Blocks().Hits(), 0);
  blocks.Set_Decoded_Blocks_Limit(Decoded_Block_Cache::kDefaultLimit);
  // Fills the decoded blocks once more, so that the changes below meet a kept copy that has become
  // out of date.
  read_all();

  // Another open of TARQ.IXB changes a checkpoint block's raw next-block
  // bytes (the first six of its coded form), then breaks a reference block.
  const std::int32_t checkpoint = h.ranges[2].first_block;
  const std::int32_t reference = h.ranges[0].first_block;
  const auto at = static_cast<std::size_t>(std::find(coded.begin(), coded.end(), checkpoint) - coded.begin());
  ASSERT_LT(at, coded.size());
  ASSERT_GE(decoded[at].size(), 6u);
  auto patch = [&](std::int64_t position, const void* bytes, std::streamsize count) {
    std::fstream file(root_ / "IDX/TARQ.IXB", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(position);
    file.write(static_cast<const char*>(bytes), count);
  };
  // XOR with a nonzero value guarantees a different byte. The first two bytes skipped in the patch
  // are the length field and the next two reach byte 2 of the block, which is stored raw and so
  // shows up unchanged in the decoded form.
  const auto changed = static_cast<std::uint8_t>(decoded[at][2] ^ 0x5A);
  patch(checkpoint + 2 + 2, &changed, 1);
  const BlockRef block = blocks.Get_Block(checkpoint);
  ASSERT_NE(block.data, nullptr);
  std::vector<std::uint8_t> expected = decoded[at];
  expected[2] = changed;
  EXPECT_EQ(std::vector<std::uint8_t>(block.data, block.data + block.length), expected);
  const std::int16_t past_the_limit = 30000;  // bits
  patch(reference, &past_the_limit, 2);
  // A null result proves that the kept copy was not handed out once the file's length field had
  // changed.
  EXPECT_EQ(blocks.Get_Block(reference).data, nullptr);
  EXPECT_NE(Message_Area_Text().find("Corruption detected"), std::string::npos) << Message_Area_Text();
  Close_Database_Files();
}

// The CD passes read the rebuilt side index in runs: every block reads as
// through the pool, in order and out of it, with runs as large as the passes'
// and smaller than the index; a damaged directory record fails as there.
TEST_F(CdOptimiseTest, SideBlocksReadInRunsAnswerAsThePool) {
  Command("REBUILD");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  BlockManager& blocks = Database().store->blocks;
  const std::int32_t end = blocks.NextNewBlock();
  ASSERT_GT(end, 20);
  // Copies the bytes before releasing the buffer, because the pool may reuse that memory
  // afterwards.
  auto pooled = [&](std::int32_t n) {
    const BlockRef block = blocks.Get_Block(n);
    EXPECT_NE(block.data, nullptr) << n;
    std::vector<std::uint8_t> bytes(block.data, block.data + (block.data ? block.length : 0));
    blocks.Release_Block_Buffer(n);
    return bytes;
  };
  std::vector<std::int32_t> order;
  for (std::int32_t n = 1; n < end; ++n) order.push_back(n);
  std::vector<std::int32_t> shuffled = order;
  // The fixed seed repeats the same order on each run, so a failure can be reproduced.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(32));
  order.insert(order.end(), order.rbegin(), order.rend());
  order.insert(order.end(), shuffled.begin(), shuffled.end());
  // The first pair of limits is 65,536 entries and 1 MiB; the second, 3 entries and 700 bytes,
  // forces the reader to refill often.
  for (const auto& [entries, bytes] : {std::pair<std::int32_t, std::int64_t>{1 << 16, 1 << 20}, {3, 700}}) {
    Side_Block_Reader reader(blocks, entries, bytes);
    // One vector serves all reads, so Read must replace what the previous block left and not add
    // to it.
    std::vector<std::uint8_t> got;
    for (const std::int32_t n : order) {
      ASSERT_TRUE(reader.Read(n, got)) << n << ": " << Message_Area_Text();
      ASSERT_EQ(got, pooled(n)) << n;
    }
  }

  // A record whose block would pass the end of TARQ.IXB, then one too long.
  const std::int32_t damaged = end / 2;
  // Addresses count units of six bytes. A file of 6,000 bytes gives address 1,000, the very end,
  // and 60 bytes from there would reach 6,060. Rounding down loses at most five bytes, so the
  // block always passes the end.
  const TBlockDirectoryEntry past_the_end{static_cast<std::int32_t>(blocks.Index_File_Size('B') / 6), 60};
  // The address is a valid one here, leaving the length, one above the maximum, as the only fault.
  const TBlockDirectoryEntry too_long{kFirstBlockAddress, kMaxBlockLength + 1};
  for (const TBlockDirectoryEntry& entry : {past_the_end, too_long}) {
    {
      // The inner scope closes the stream, which flushes the record to disk before anything reads
      // it back.
      std::fstream file(root_ / "IDX/TARQ.IXA", std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(static_cast<std::streamoff>(damaged) * 6);
      file.write(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    // Empties the pool so that the damaged block is not answered from a buffer filled earlier.
    blocks.Write_Back_Buffers();
    Begin_Export_Call();
    std::vector<std::uint8_t> got;
    EXPECT_FALSE(Side_Block_Reader(blocks).Read(damaged, got));
    EXPECT_NE(Message_Area_Text().find("Corruption detected"), std::string::npos) << Message_Area_Text();
    Begin_Export_Call();
    EXPECT_EQ(blocks.Get_Block(damaged).data, nullptr);
    EXPECT_NE(Message_Area_Text().find("Corruption detected"), std::string::npos) << Message_Area_Text();
  }
  Close_Database_Files();
}

// A helper process runs the rebuild and is killed with SIGKILL as it reaches
// a line, or a stop point of the engine's test switch; the index it leaves
// opens and answers as before or as after.
TEST_F(CdOptimiseTest, AKilledRebuildLeavesAnIndexThatAnswersAsBeforeOrAfter) {
  const Query_Answers original = Ask();
  const std::filesystem::path saved = root_ / "SAVED";
  std::filesystem::copy(root_ / "IDX", saved);
  // With switch_point set, the line is ignored and the engine stops itself; with it null, the
  // message handler kills the process at that line.
  struct Kill_Point {
    std::string line;        // a message line, or
    const char* switch_point;  // a stop point of the test switch
  };
  const std::vector<Kill_Point> kill_points = {
      {Step("Extracting Words"), nullptr},
      {Step("Reloading References"), nullptr},
      {Step("Reloading Document Details"), nullptr},
      {"Performing CD Optimization.", nullptr},
      {"       Completed compression profiles.", nullptr},
      {"", kStopMidAddressPass},
      {"       Completed space reallocation.", nullptr},
      {"       Completed word indexes.", nullptr},
      {"       Completed document references.", nullptr},
      {"       Completed CD optimizations.", nullptr},
      {"", kStopBetweenRenames},       // the next open finishes the swap
      {"Optimize Complete.", nullptr},  // after the swap: the CD index stays
  };
  for (const Kill_Point& point : kill_points) {
    SCOPED_TRACE(point.switch_point ? point.switch_point : point.line);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set after the fork, so the variable exists only in the helper and cannot stop the parent's
      // own commands.
      if (point.switch_point) ::setenv(kTestStopPointVariable, point.switch_point, 1);
      Set_Host_Message_Sender([&point](int32_t, uint32_t, intptr_t, intptr_t l) {
        const char* block = reinterpret_cast<const char*>(l);
        // The text starts after the type byte and may fill the block without a terminator, hence
        // the bounded length. SIGKILL cannot be caught, so no destructor or buffer flush tidies
        // the files.
        if (!point.switch_point && block[0] == 'M' &&
            std::string(block + 1, strnlen(block + 1, kHostBlockSize - 1)) == point.line)
          ::raise(SIGKILL);
        return intptr_t{1};
      });
      Begin_Export_Call();
      // If the kill point is never reached, the helper leaves by _exit with status 0, which skips
      // the test framework's cleanup and fails the parent's signal check.
      Run_Index_Command_Line("REBUILD CD COMPRESS");
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    Expect_Check_Passes();
    // Both the old and the new index must give these same answers, so one comparison serves
    // whichever was left.
    EXPECT_EQ(Ask(), original);
    OpenForReading();
    const bool optimised = Database().store->blocks.Header().cd_optimised != 0;
    Close_Database_Files();
    EXPECT_FALSE(std::filesystem::exists(root_ / "IDX" / kSwapRecordName));
    if (optimised) {
      // Finished: the CD index stays (it refuses a rebuild); start the next
      // point from the index as it was.
      EXPECT_TRUE(point.switch_point == kStopBetweenRenames || point.line == "Optimize Complete.");
      for (const char* name : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"})
        std::filesystem::copy_file(saved / name, root_ / "IDX" / name,
                                   std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    // A kill before the swap leaves a plain index, which must still accept a rebuild, and that
    // rebuild must clear the work files the killed one left behind.
    Command("REBUILD");
    EXPECT_EQ(Message_Area_Text(), "");
    EXPECT_FALSE(Side_Files_Left());
    for (const char* work : {"IDX/TARQNEW.IX2", "IDX/TARQNEW.IC2"}) EXPECT_FALSE(std::filesystem::exists(root_ / work));
  }
}

}  // namespace
}  // namespace brev::engine
