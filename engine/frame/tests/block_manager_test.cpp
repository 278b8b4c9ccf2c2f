/*
 * Drives the block manager through its public calls and compares the outcome with the raw bytes of
 * its two files: the .IXA directory of 6-byte entries, and the .IXB file with its header, its
 * table of free spaces and the blocks. New and changed blocks stay in the buffer pool until they
 * are evicted, written back or closed, so the tests look at the files only after such a step.
 * Errors are collected by a FirstErrorReport, whose first entry is what a caller sees. The later
 * tests damage the files by hand, or open them twice, to check what is refused.
 */
#include "engine/frame/block_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "engine/frame/index_codings.h"
#include "store_test_support.h"

namespace brev::engine {
namespace {

using testing::Get;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteAll;

// Each test works in its own scratch folder. Base() is the common name without extension, to which
// the manager adds .IXA and .IXB.
class BlockManagerTest : public ::testing::Test {
 protected:
  std::string Base() const { return scratch.Folder() + "TARQ"; }
  std::filesystem::path Ixa() const { return scratch.Path("TARQ.IXA"); }
  std::filesystem::path Ixb() const { return scratch.Path("TARQ.IXB"); }

  // Creating the files does not open them, so the two calls belong together. A failed ASSERT
  // leaves only this helper; the calling test carries on.
  void CreateAndOpenForUpdate(BlockManager& bm, FirstErrorReport& r) {
    bm.Create_Block_Files(Base());
    ASSERT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
    bm.Open_Block_Files(Base(), true, FileAccessMode::kExclusive);
    ASSERT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
  }

  // New_Block hands out a buffer in the pool, which the caller fills. The block needs no separate
  // mark as changed to be written later.
  std::int32_t AddBlock(BlockManager& bm, const std::string& text) {
    const NewBlockRef b = bm.New_Block(static_cast<std::int16_t>(text.size()));
    std::memcpy(b.data, text.data(), text.size());
    return b.number;
  }

  std::string BlockText(BlockManager& bm, std::int32_t n) {
    const BlockRef b = bm.Get_Block(n);
    return b.data ? std::string(reinterpret_cast<char*>(b.data), static_cast<std::size_t>(b.length)) : "<none>";
  }

  ScratchFolder scratch;
};

TEST_F(BlockManagerTest, FreshFilesHoldHeaderTableAndRecordZero) {
  FirstErrorReport r;
  BlockManager bm(r);
  bm.Create_Block_Files(Base());
  ASSERT_FALSE(r.Aborted());
  const auto ixb = ReadAll(Ixb());
  // The header and table take 3330 bytes, which is 555 units of 6. Addresses count such units, so
  // the first block of a new index gets address 555.
  ASSERT_EQ(ixb.size(), 3330u);
  EXPECT_EQ(std::string(ixb.begin(), ixb.begin() + 30), "JW/TARQ Full Text Index File. ");
  EXPECT_EQ(ixb[30], 0x1A);
  EXPECT_EQ(ixb[31], 0x1A);
  EXPECT_EQ(Get<std::int16_t>(ixb, 32), 1364);
  EXPECT_NE(Get<std::int32_t>(ixb, 34), 0);
  EXPECT_EQ(Get<std::int32_t>(ixb, 38), Get<std::int32_t>(ixb, 34));
  EXPECT_EQ(ixb[42], 0);
  EXPECT_EQ(Get<std::int16_t>(ixb, 43), 1);
  EXPECT_EQ(Get<std::int16_t>(ixb, 401), 1252);
  // The table of free spaces starts here: class n, for spaces of n units, has its head at 423 + 8n
  // and its count 4 bytes further. Class 1 is thus at 431, and zeros mean that nothing is free.
  for (std::size_t i = 431; i < 3330; ++i) ASSERT_EQ(ixb[i], 0) << i;
  const auto ixa = ReadAll(Ixa());
  // Only record 0 exists. It describes no block: it holds the head of the freed block numbers and
  // a copy of the update count.
  ASSERT_EQ(ixa.size(), 6u);
  EXPECT_EQ(Get<std::int32_t>(ixa, 0), 0);
  EXPECT_EQ(Get<std::int16_t>(ixa, 4), 1);
}

TEST_F(BlockManagerTest, FirstBlockGetsNumberOneAndAddress555) {
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  // The open for update counted itself and marked the index as being updated.
  EXPECT_EQ(ReadAll(Ixb())[42], 1);
  EXPECT_EQ(AddBlock(bm, "hello"), 1);
  bm.Close_Block_Files();
  ASSERT_FALSE(r.Aborted()) << r.first.detail;
  const auto ixa = ReadAll(Ixa());
  // Record 0 and the entry of block 1: a 4-byte address, then a 2-byte length. Entry n lies at
  // byte 6n.
  ASSERT_EQ(ixa.size(), 12u);
  EXPECT_EQ(Get<std::int16_t>(ixa, 4), 2);  // update count copy
  EXPECT_EQ(Get<std::int32_t>(ixa, 6), 555);
  EXPECT_EQ(Get<std::int16_t>(ixa, 10), 5);
  const auto ixb = ReadAll(Ixb());
  // Space is given in whole units, so the 5 bytes of "hello" take 6 and the file grows from 3330
  // to 3336. The entry still records the true length, 5.
  ASSERT_EQ(ixb.size(), 3336u);
  EXPECT_EQ(std::string(ixb.begin() + 3330, ixb.begin() + 3335), "hello");
  EXPECT_EQ(ixb[42], 0);
  EXPECT_EQ(Get<std::int16_t>(ixb, 43), 2);
}

TEST_F(BlockManagerTest, WritingBackBuffersLeavesTheUpdateMarkedIncomplete) {
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  const std::int32_t n = AddBlock(bm, "kept");
  // Puts the blocks into the file without ending the update: byte 42 stays 1 until the files are
  // closed.
  bm.Write_Back_Buffers();
  ASSERT_FALSE(r.Aborted()) << r.first.detail;
  const auto ixb = ReadAll(Ixb());
  ASSERT_EQ(ixb.size(), 3336u);
  EXPECT_EQ(std::string(ixb.begin() + 3330, ixb.begin() + 3334), "kept");
  EXPECT_EQ(ixb[42], 1);  // a crash now leaves the index marked as being updated
  EXPECT_TRUE(bm.OpenForUpdate());
  const std::int64_t reads = bm.BlockReads();
  EXPECT_EQ(BlockText(bm, n), "kept");
  EXPECT_EQ(bm.BlockReads(), reads + 1);  // the pool was emptied
  bm.Close_Block_Files();
  EXPECT_EQ(ReadAll(Ixb())[42], 0);
}

TEST_F(BlockManagerTest, ResizeMovesBlockAndMarksTheOldSpace) {
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  const std::int32_t a = AddBlock(bm, "");        // length 0 still takes one unit
  const std::int32_t b = AddBlock(bm, "sixsix");  // exactly one unit
  bm.End_Index_Update();
  // Two blocks of one unit each, at addresses 555 and 556: 3330 + 12 = 3342.
  EXPECT_EQ(ReadAll(Ixb()).size(), 3342u);
  bm.Close_Block_Files();

  bm.Open_Block_Files(Base(), true, FileAccessMode::kExclusive);
  // Going from 6 bytes to 7 takes the block from one unit to two, so it cannot stay where it is.
  // The old text is carried over, and the new byte must be written through the returned pointer.
  std::uint8_t* p = bm.Resize_Block(b, 7);
  ASSERT_NE(p, nullptr);
  p[6] = '!';
  bm.Close_Block_Files();
  ASSERT_FALSE(r.Aborted()) << r.first.detail;

  const auto ixb = ReadAll(Ixb());
  const auto ixa = ReadAll(Ixa());
  EXPECT_EQ(Get<std::int32_t>(ixa, 6 * a), 555);
  // 557 times 6 is 3342, the end of the file before the move. The number b stays the same; only
  // its entry points elsewhere.
  EXPECT_EQ(Get<std::int32_t>(ixa, 6 * b), 557);  // new space of class 2 at the end
  EXPECT_EQ(Get<std::int16_t>(ixa, 6 * b + 4), 7);
  EXPECT_EQ(std::string(ixb.begin() + 557 * 6, ixb.begin() + 557 * 6 + 7), "sixsix!");
  // The old space (address 556) heads class 1 with the moved-block marker.
  EXPECT_EQ(Get<std::int32_t>(ixb, 431), 556);
  EXPECT_EQ(Get<std::int32_t>(ixb, 435), 1);
  EXPECT_EQ(Get<std::int32_t>(ixb, 556 * 6), 0);
  EXPECT_EQ(Get<std::uint16_t>(ixb, 556 * 6 + 4), 0x1234);

  // A new one-unit block takes the recycled space; the file does not grow.
  bm.Open_Block_Files(Base(), true, FileAccessMode::kExclusive);
  // Five bytes need one unit, so the new block is served from class 1, where the space at 556 is
  // waiting.
  const std::int32_t c = AddBlock(bm, "reuse");
  bm.Close_Block_Files();
  EXPECT_EQ(Get<std::int32_t>(ReadAll(Ixa()), 6 * c), 556);
  EXPECT_EQ(ReadAll(Ixb()).size(), ixb.size());
  // The count of class 1 is back at 0, since its only space has been taken.
  EXPECT_EQ(Get<std::int32_t>(ReadAll(Ixb()), 435), 0);
}

TEST_F(BlockManagerTest, FreeRecyclesNumbersAndSpaces) {
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  const std::int32_t a = AddBlock(bm, "never written");
  bm.Free_Block(a);  // no file space yet: only the number is recycled
  // The number is handed out again within the same update, before anything has reached the file.
  EXPECT_EQ(AddBlock(bm, "again"), a);
  const std::int32_t b = AddBlock(bm, std::string(12, 'x'));
  bm.End_Index_Update();
  bm.Close_Block_Files();
  const std::size_t size_before = ReadAll(Ixb()).size();

  bm.Open_Block_Files(Base(), true, FileAccessMode::kExclusive);
  bm.Free_Block(b);  // not buffered: place read from the directory
  bm.Close_Block_Files();
  const auto ixa = ReadAll(Ixa());
  // The freed number is b itself, and its entry below has length 0. The address it held moves to
  // the table of free spaces, under class 2 for its 12 bytes.
  EXPECT_EQ(Get<std::int32_t>(ixa, 0), b);       // head of the freed numbers
  EXPECT_EQ(Get<std::int16_t>(ixa, 6 * b + 4), 0);
  const auto ixb = ReadAll(Ixb());
  EXPECT_EQ(Get<std::int32_t>(ixb, 423 + 8 * 2), 556);  // class 2 head
  EXPECT_EQ(Get<std::int32_t>(ixb, 423 + 8 * 2 + 4), 1);

  bm.Open_Block_Files(Base(), true, FileAccessMode::kExclusive);
  // 11 bytes round up to two units, so both the freed number and the freed space fit, and the file
  // keeps its size.
  EXPECT_EQ(AddBlock(bm, std::string(11, 'y')), b);
  bm.Close_Block_Files();
  EXPECT_EQ(ReadAll(Ixb()).size(), size_before);
  EXPECT_FALSE(r.Aborted()) << r.first.detail;
}

TEST_F(BlockManagerTest, LeastRecentlyUsedBlocksAreWrittenBackWhenEvicted) {
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  ASSERT_EQ(bm.PoolSize(), kPoolSlots);
  std::vector<std::int32_t> numbers;
  // Fills each slot of the pool with one block. The test later uses numbers[100], so it relies on
  // a pool of more than 100 slots.
  for (int i = 0; i < kPoolSlots; ++i) numbers.push_back(AddBlock(bm, "block " + std::to_string(i)));
  EXPECT_EQ(ReadAll(Ixb()).size(), 3330u);  // nothing written yet
  bm.Get_Block(numbers[0]);                 // block 0 becomes the most recent
  AddBlock(bm, "one more");                 // evicts block 1, the least recent
  // "block 1" has 7 bytes and takes two units, so this one eviction adds 12 bytes to 3330.
  EXPECT_EQ(ReadAll(Ixb()).size(), 3342u);
  // The directory of an exclusive update is kept in memory until it ends.
  TBlockDirectoryEntry entry{};
  ASSERT_TRUE(bm.Read_Block_Entry(numbers[1], entry));
  // A block gets its address when it is first written, not when it is made: this second block is
  // the first to leave the pool and so takes 555.
  EXPECT_EQ(entry.address, 555);
  // Released buffers go first.
  bm.Release_Block_Buffer(numbers[100]);
  AddBlock(bm, "and another");
  ASSERT_TRUE(bm.Read_Block_Entry(numbers[100], entry));
  EXPECT_EQ(entry.address, 557);
  bm.Close_Block_Files();
  const auto ixa = ReadAll(Ixa());
  EXPECT_EQ(Get<std::int32_t>(ixa, 6 * numbers[1]), 555);
  EXPECT_EQ(Get<std::int32_t>(ixa, 6 * numbers[100]), 557);

  bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  // Covers both ways to the file: the two blocks written on eviction and the rest written by the
  // close.
  for (int i = 0; i < kPoolSlots; ++i) ASSERT_EQ(BlockText(bm, numbers[i]), "block " + std::to_string(i));
  bm.Flush_Index();  // drop every buffer
  const std::int64_t reads = bm.BlockReads();
  bm.Get_Block(numbers[7]);
  // The second request is answered from the pool, so the count of reads goes up by one, not two.
  bm.Get_Block(numbers[7]);
  EXPECT_EQ(bm.BlockReads(), reads + 1);
  EXPECT_FALSE(r.Aborted()) << r.first.detail;
}

TEST_F(BlockManagerTest, LargePoolOnRequestForOneOpen) {
  FirstErrorReport r;
  BlockManager bm(r);
  bm.Create_Block_Files(Base());
  bm.large_pool_requested = true;
  bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  EXPECT_EQ(bm.PoolSize(), kLargePoolSlots);
  bm.Close_Block_Files();
  // The test does not take the request back; it has been used up by the first open, and this one
  // gets the normal pool.
  bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  EXPECT_EQ(bm.PoolSize(), kPoolSlots);
}

TEST_F(BlockManagerTest, CallerErrorsAreInternalErrors) {
  struct Case {
    const char* what;
    std::function<void(BlockManager&)> call;
    const char* detail;
  };
  // The longest block has 2172 bytes, or 362 units, so 2173 is the first length refused. Block 1
  // does not exist when it is resized, yet the length is what gets reported. Block 77 was never
  // fetched and so is not in the pool.
  const std::vector<Case> cases = {
      {"block 0", [](BlockManager& bm) { bm.Get_Block(0); }, "HwBlkMan-03"},
      {"too long", [](BlockManager& bm) { bm.New_Block(2173); }, "HwBlkMan-04"},
      {"resize too long", [](BlockManager& bm) { bm.Resize_Block(1, 2173); }, "HwBlkMan-06"},
      {"dirty not buffered", [](BlockManager& bm) { bm.Mark_Block_Dirty(77); }, "HwBlkMan-05"},
  };
  for (const Case& c : cases) {
    // A report keeps its first error and stays aborted, so each case gets its own report and
    // manager, with files created afresh.
    FirstErrorReport r;
    BlockManager bm(r);
    CreateAndOpenForUpdate(bm, r);
    c.call(bm);
    EXPECT_EQ(r.first.code, err::kInternal) << c.what;
    EXPECT_EQ(r.first.detail, c.detail) << c.what;
  }
  FirstErrorReport r;
  BlockManager bm(r);
  CreateAndOpenForUpdate(bm, r);
  // The limit itself is still accepted.
  EXPECT_NE(bm.New_Block(2172).data, nullptr);
  EXPECT_FALSE(r.Aborted());
}

// Every check of the header refuses before anything is written: the refused
// open and its close leave both files as they were, so that an index left
// mid-update stays refused at every later open until it is rebuilt.
TEST_F(BlockManagerTest, AnOpenTheHeaderRefusesWritesNothing) {
  {
    // The inner scope ends this manager before the two files are read as the undamaged starting
    // point.
    FirstErrorReport r;
    BlockManager bm(r);
    CreateAndOpenForUpdate(bm, r);
    AddBlock(bm, "one block");
    bm.Close_Block_Files();
    ASSERT_FALSE(r.Aborted());
  }
  const auto ixa = ReadAll(Ixa());
  const auto ixb = ReadAll(Ixb());
  const auto left_mid_update = [](auto&, auto& b) { b[42] = 1; };
  // The low byte comes first: 0x53 and 0x05 make 0x0553, or 1363, where a new index holds 1364.
  const auto other_version = [](auto&, auto& b) {  // 1363
    b[32] = 0x53;
    b[33] = 0x05;
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&, std::vector<std::uint8_t>&)> damage;
    bool update;
    bool concurrent;
    bool version_check_off;
    int expected;
  };
  // Only a reader in concurrent mode is let in while the index is marked as being updated. The
  // last case sets the head of the freed numbers to 127, although the directory has entries for 0
  // and 1 only.
  const std::vector<Case> cases = {
      {"left mid-update, updater", left_mid_update, true, false, false, err::kUpdatesIncomplete},
      {"left mid-update, concurrent updater", left_mid_update, true, true, false, err::kUpdatesIncomplete},
      {"left mid-update, reader", left_mid_update, false, false, false, err::kUpdatesIncomplete},
      {"left mid-update, concurrent reader", left_mid_update, false, true, false, 0},
      {"other version, updater", other_version, true, false, false, err::kOtherVersion},
      {"other version, reader", other_version, false, false, false, err::kOtherVersion},
      {"other version, check off", other_version, false, false, true, 0},
      {"not an index, updater", [](auto&, auto& b) { b[0] = 'X'; }, true, false, false, err::kNotAnIndex},
      {"free block past the end, updater", [](auto& a, auto&) { a[0] = 0x7f; }, true, false, false, err::kCorrupt},
  };
  for (const Case& c : cases) {
    auto a = ixa;
    auto b = ixb;
    c.damage(a, b);
    WriteAll(Ixa(), a);
    WriteAll(Ixb(), b);
    // The second open meets what the first one left. If a refused open or its close had cleared
    // the mark in byte 42, the second would succeed.
    for (int open = 1; open <= 2; ++open) {
      FirstErrorReport r;
      BlockManager bm(r);
      bm.concurrent = c.concurrent;
      bm.version_check_off = c.version_check_off;
      bm.Open_Block_Files(Base(), c.update, c.update ? FileAccessMode::kExclusive : FileAccessMode::kRead);
      EXPECT_EQ(r.first.code, c.expected) << c.what << ", open " << open;
      // Closing after a refused open must be harmless: it may not write the header as if an update
      // had ended.
      bm.Close_Block_Files();
      EXPECT_EQ(ReadAll(Ixa()), a) << c.what << ", open " << open;
      EXPECT_EQ(ReadAll(Ixb()), b) << c.what << ", open " << open;
    }
  }
}

TEST_F(BlockManagerTest, OldVersionAddressesAreByteOffsets) {
  // Hand-made old index: one block "abc" at byte 3,400, directory entry 3400.
  std::vector<std::uint8_t> ixb(3400, 0);
  std::memcpy(ixb.data(), kIndexSignature, 30);
  ixb[32] = 0x53;
  ixb[33] = 0x05;
  ixb.insert(ixb.end(), {'a', 'b', 'c'});
  WriteAll(Ixb(), ixb);
  std::vector<std::uint8_t> ixa(12, 0);
  const std::int32_t address = 3400;
  // The entry of block 1 starts at byte 6. Read as units, 3400 would mean byte 20400, far past the
  // end of this file, so a correct text shows that the address was taken as bytes.
  std::memcpy(ixa.data() + 6, &address, 4);
  ixa[10] = 3;
  WriteAll(Ixa(), ixa);
  FirstErrorReport r;
  BlockManager bm(r);
  // Without this the open would be refused because of the version.
  bm.version_check_off = true;
  bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  EXPECT_EQ(BlockText(bm, 1), "abc");
  EXPECT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
}

TEST_F(BlockManagerTest, CdOptimisedIndexAddressesBlocksByBytePosition) {
  FirstErrorReport r;
  BlockManager bm(r);
  bm.Create_Block_Files(Base());
  auto ixb = ReadAll(Ixb());
  // Byte 355 set to 1 turns on the other way of addressing: the block number is itself a byte
  // position in the .IXB file, and the directory is not needed to find the block.
  ixb[355] = 1;
  const std::int16_t length = 5;
  ixb.insert(ixb.end(), {0, 0});
  // In this form the length stands in the 2 bytes before the text. Those 2 and the 5 of "hello"
  // take up 3330 to 3336, so the next block starts at 3337.
  std::memcpy(ixb.data() + 3330, &length, 2);
  ixb.insert(ixb.end(), {'h', 'e', 'l', 'l', 'o'});
  // Longer than the 2172 bytes a block may have, and not backed by data either, so reading it has
  // to end in an error.
  const std::int16_t too_long = 3000;
  ixb.insert(ixb.end(), {0, 0});
  std::memcpy(ixb.data() + 3337, &too_long, 2);
  WriteAll(Ixb(), ixb);
  bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  ASSERT_FALSE(r.Aborted());
  EXPECT_EQ(BlockText(bm, 3330), "hello");
  EXPECT_EQ(bm.Get_Block(3337).data, nullptr);
  EXPECT_EQ(r.first.code, err::kCorrupt);
}

TEST_F(BlockManagerTest, OpenFailuresNameTheirCause) {
  {
    FirstErrorReport r;
    BlockManager bm(r);
    bm.Open_Block_Files(Base(), false, FileAccessMode::kRead);  // nothing there
    EXPECT_EQ(r.first.code, err::kCannotOpen);
    // The detail is the file's name and its return code, cut to the 80
    // characters of the message's detail field (a long folder's name takes
    // the code off).
    EXPECT_EQ(r.first.detail, (Base() + ".IXA Rc=002").substr(0, 80));
  }
  // This updater stays open for the rest of the test. A reader and a second updater are both
  // turned away, each with its own code.
  FirstErrorReport ru;
  BlockManager updater(ru);
  CreateAndOpenForUpdate(updater, ru);
  {
    FirstErrorReport r;
    BlockManager reader(r);
    reader.Open_Block_Files(Base(), false, FileAccessMode::kRead);
    EXPECT_EQ(r.first.code, err::kIndexBeingUpdated);
  }
  {
    FirstErrorReport r;
    BlockManager second(r);
    second.Open_Block_Files(Base(), true, FileAccessMode::kUpdate);
    EXPECT_EQ(r.first.code, err::kNotExclusive);
  }
}

TEST_F(BlockManagerTest, LockedDirectoryRecordGivesDatabaseIsLocked) {
  FirstErrorReport ru;
  BlockManager updater(ru);
  // Both sides set concurrent before they open; it is what lets the reader in while the updater
  // still has the files open.
  updater.concurrent = true;
  updater.Create_Block_Files(Base());
  updater.Open_Block_Files(Base(), true, FileAccessMode::kUpdate);
  const std::int32_t n = AddBlock(updater, "shared");
  // Brings the new block into the files while the updater stays open, so the reader can find it.
  updater.End_Index_Update();
  ASSERT_FALSE(ru.Aborted()) << ru.first.detail;

  FirstErrorReport r;
  BlockManager reader(r);
  reader.concurrent = true;
  int waits = 0;
  // Stands in for the real pause, so the test counts the waits without spending the time: 36 waits
  // of 18 ms would be 648 ms.
  reader.delay = [&](int ms) {
    EXPECT_EQ(ms, 18);
    ++waits;
  };
  reader.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  ASSERT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
  EXPECT_EQ(BlockText(reader, n), "shared");
  // A buffered block would be answered from the pool and never meet the lock.
  reader.Flush_Index();  // drop the buffered copy

  updater.Lock_Block(n);
  EXPECT_EQ(reader.Get_Block(n).data, nullptr);
  EXPECT_EQ(waits, 36);
  // Two errors are posted for one failure: first the code for a changing index, then the text
  // meant for the user. The caller's first error is therefore kIndexChanging.
  ASSERT_GE(r.all.size(), 2u);
  EXPECT_EQ(r.all[0].code, err::kIndexChanging);
  EXPECT_EQ(r.all[1].code, err::kWithDetail);
  EXPECT_EQ(r.all[1].detail, "Database is locked");
  EXPECT_TRUE(reader.index_busy);

  updater.Unlock_Block(n);
  // The report stays aborted until it is cleared, even though the lock is gone; after that the
  // same reader can simply try again.
  r.Clear();
  EXPECT_EQ(BlockText(reader, n), "shared");
}

TEST_F(BlockManagerTest, ChangeCountsAreSharedUnderConcurrent) {
  FirstErrorReport ru;
  BlockManager updater(ru);
  updater.concurrent = true;
  updater.Create_Block_Files(Base());
  updater.Open_Block_Files(Base(), true, FileAccessMode::kUpdate);
  FirstErrorReport r;
  BlockManager reader(r);
  reader.concurrent = true;
  reader.Open_Block_Files(Base(), false, FileAccessMode::kRead);
  const std::int32_t seen = reader.Tree_Change_Count(1);
  updater.Increment_Tree_Change_Count(1);
  // The updater has neither ended its update nor closed its files, yet the reader sees the new
  // count at once.
  EXPECT_EQ(reader.Tree_Change_Count(1), seen + 1);
  EXPECT_FALSE(r.Aborted());
}

// Damaged files: every open and read either works or reports an error; none
// reads outside its buffers (run under AddressSanitizer as well).
TEST_F(BlockManagerTest, TruncatedOrBitFlippedFilesGiveErrorsNeverCrashes) {
  std::map<std::int32_t, std::string> blocks;
  {
    FirstErrorReport r;
    BlockManager bm(r);
    CreateAndOpenForUpdate(bm, r);
    for (int i = 0; i < 40; ++i) {
      // Lengths run from 0 to below 300 in mixed order, so empty blocks and many space classes
      // occur.
      const std::string text(static_cast<std::size_t>(i * 37 % 300), static_cast<char>('a' + i % 26));
      blocks[AddBlock(bm, text)] = text;
    }
    // Frees 1, 6, 11 and so on up to 36, so that the directory also holds recycled numbers that
    // can be damaged.
    for (int i = 1; i <= 40; i += 5) bm.Free_Block(i);
    bm.Close_Block_Files();
    ASSERT_FALSE(r.Aborted());
  }
  const auto ixa = ReadAll(Ixa());
  const auto ixb = ReadAll(Ixb());
  const std::set<int> allowed = {err::kCorrupt, err::kReadFailure, err::kNotAnIndex, err::kOtherVersion,
                                 err::kUpdatesIncomplete, err::kWriteFailure};
  // The fixed seed repeats the same damage in each run, so a failing round can be reproduced.
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    auto a = ixa;
    auto b = ixb;
    // The kind of damage changes with 3 and the open mode with 5, so the 300 rounds try each of
    // the three kinds for updating 20 times.
    const int damage = round % 3;
    if (damage == 0) {
      // The new size lies between 0 and one less than the old, so the file is cut in each such
      // round, sometimes to nothing.
      b.resize(rng() % b.size());
    } else if (damage == 1) {
      a.resize(rng() % a.size());
    } else {
      for (int k = 0; k < 4; ++k) {
        auto& v = (rng() % 2) ? a : b;
        // Flips one bit of one byte in either file, four times a round.
        v[rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      }
    }
    WriteAll(Ixa(), a);
    WriteAll(Ixb(), b);
    FirstErrorReport r;
    BlockManager bm(r);
    bm.Open_Block_Files(Base(), (round % 5) == 0, (round % 5) == 0 ? FileAccessMode::kExclusive : FileAccessMode::kRead);
    // Asks for one number past the 40 that were made, and for the freed ones too. It stops at the
    // first error, as callers of the store do.
    for (std::int32_t n = 1; n <= 41 && !r.Aborted(); ++n) {
      const BlockRef got = bm.Get_Block(n);
      if (got.data) {
        ASSERT_GE(got.length, 0);
        ASSERT_LE(got.length, kMaxBlockLength);
        volatile std::uint8_t sink = 0;
        // Reading each byte lets AddressSanitizer notice a length that goes beyond the buffer;
        // volatile keeps the reads from being dropped.
        for (int i = 0; i < got.length; ++i) sink = sink ^ got.data[i];
      }
    }
    // Making and freeing a block also takes the manager through the possibly damaged lists of free
    // numbers and spaces.
    if (!r.Aborted() && (round % 5) == 0) {
      bm.New_Block(10);
      bm.Free_Block(2);
    }
    bm.Close_Block_Files();
    if (r.Aborted()) {
      // A round without an error passes as well. The texts are not compared, since a flipped bit
      // inside a block changes its text without breaking the structure.
      EXPECT_TRUE(allowed.count(r.first.code)) << r.first.code << " " << r.first.detail;
    }
  }
}

}  // namespace
}  // namespace brev::engine
