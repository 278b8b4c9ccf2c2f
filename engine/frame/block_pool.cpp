// The buffer pool of the block manager: least-recently-used slots holding
// block buffers, and the block operations that work through it.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/frame/block_manager.h"
#include "engine/frame/clock.h"
#include "engine/frame/index_codings.h"

namespace brev::engine {

// Keeps blocks of the index in a fixed set of slots, so that repeated reads cost no file access
// and changes are written late. A request looks in the last-used shortcut, then in the
// number-to-slot map, then reads the files into a free slot, evicting the least recently used one
// when none is free. Changed slots reach the files through one write-back routine, on eviction or
// on a flush, which is also where new and resized blocks get their file space. Free slots stay
// linked in the use order too. The pool must be set up before blocks are requested, and refilling
// it invalidates buffers handed out before.
void BlockManager::Init_Buffer_Pool(int size) {
  slots_.assign(static_cast<std::size_t>(size), Slot{});
  lookup_.clear();
  free_slots_.clear();
  // Pushed in descending order because slots are taken from the back: slot 0 goes out first.
  for (int i = size - 1; i >= 0; --i) free_slots_.push_back(i);
  for (int i = 0; i < size; ++i) {
    slots_[i].older = i - 1;
    slots_[i].newer = i + 1 < size ? i + 1 : -1;
  }
  least_recent_ = 0;
  most_recent_ = size - 1;
  last_block_ = 0;
  last_slot_ = -1;
  // Blocks read from here on are the files' bytes as long as the files keep
  // this identity; a write in the same clock tick as the last one before it
  // could keep it too, so stamps that have not settled give none.
  pool_identity_.reset();
  Block_Files_Identity identity;
  if (Read_Files_Identity(identity) && Stamps_Settled({identity.ixa, identity.ixb})) pool_identity_ = identity;
}

namespace {

// Seconds are widened to 64 bits before the multiplication, which a 32-bit product would overflow:
// 1 s and 5 ns give 1,000,000,005.
std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

Block_Files_Identity::File File_Identity_Of(const struct stat& status) {
  return Block_Files_Identity::File{static_cast<std::int64_t>(status.st_dev), static_cast<std::int64_t>(status.st_ino),
                                    static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim),
                                    Nanoseconds(status.st_ctim)};
}

// The longer wait applies to the whole group as soon as one stamp is a multiple of 10 ms. A stamp
// ending in 123,456,789 ns counts as fine, one ending in 120,000,000 ns as coarse. A fine clock
// that lands on such a multiple by chance merely waits longer. Stamps in the future count as
// unsettled.
bool Stamps_Settled(std::initializer_list<Block_Files_Identity::File> files) {
  const auto fine = [](std::int64_t stamp) { return stamp % kCoarseStampStepNanoseconds != 0; };
  bool all_fine = true;
  for (const Block_Files_Identity::File& f : files) all_fine = all_fine && fine(f.modified_ns) && fine(f.changed_ns);
  const std::int64_t settled = Wall_Clock_Nanoseconds() - (all_fine ? kFineStampSettleNanoseconds : kStampSettleNanoseconds);
  for (const Block_Files_Identity::File& f : files)
    if (f.modified_ns >= settled || f.changed_ns >= settled) return false;
  return true;
}

void BlockManager::Settle_Pool_Identity() {
  // A pool that already has an identity is left alone, so repeated calls do not throw its buffers
  // away.
  if (pool_identity_ || open_for_update_ || concurrent || !PoolExists()) return;
  Block_Files_Identity identity;
  // Read-only: emptying the pool writes nothing; it is then filled again from the settled files.
  if (Read_Files_Identity(identity) && Stamps_Settled({identity.ixa, identity.ixb})) Flush_All_Blocks(true);
}

// Leaves the output untouched unless both files could be queried.
bool BlockManager::Read_Files_Identity(Block_Files_Identity& identity) const {
  struct stat a {}, b {};
  if (!ixa_.Stat(a) || !ixb_.Stat(b)) return false;
  identity = {File_Identity_Of(a), File_Identity_Of(b)};
  return true;
}

std::optional<Block_Files_Identity> BlockManager::Settled_Identity() const {
  if (!pool_identity_ || open_for_update_ || concurrent) return std::nullopt;
  Block_Files_Identity now;
  // The files are queried again on each call, since another process may have written them after
  // the pool was emptied; any differing stamp, size or inode withdraws the identity.
  if (!Read_Files_Identity(now) || !(now == *pool_identity_)) return std::nullopt;
  return now;
}

// Empties a slot but keeps its place in the use order.
void BlockManager::ClearSlot(int s) {
  Slot& slot = slots_[s];
  const int older = slot.older, newer = slot.newer;
  // The assignment resets the links to -1 as well, which would cut the use order at this slot;
  // hence they are saved and put back.
  slot = Slot{};
  slot.older = older;
  slot.newer = newer;
}

int BlockManager::FindSlot(std::int32_t n) const {
  const auto it = lookup_.find(n);
  return it == lookup_.end() ? -1 : it->second;
}

// Closes the gap between the neighbours, or moves the list's end when there is none on that side.
// The slot is then outside the use order, so the caller must link it in again.
void BlockManager::Unlink(int s) {
  Slot& slot = slots_[s];
  if (slot.older >= 0) slots_[slot.older].newer = slot.newer; else least_recent_ = slot.newer;
  if (slot.newer >= 0) slots_[slot.newer].older = slot.older; else most_recent_ = slot.older;
  slot.older = slot.newer = -1;
}

// Makes the slot the last candidate for eviction.
void BlockManager::Touch(int s) {
  if (s == most_recent_) return;
  Unlink(s);
  slots_[s].older = most_recent_;
  if (most_recent_ >= 0) slots_[most_recent_].newer = s; else least_recent_ = s;
  most_recent_ = s;
}

// The mirror of Touch: the slot becomes the first candidate for eviction.
void BlockManager::Age(int s) {
  if (s == least_recent_) return;
  Unlink(s);
  slots_[s].newer = least_recent_;
  if (least_recent_ >= 0) slots_[least_recent_].older = s; else most_recent_ = s;
  least_recent_ = s;
}

// The shortcut in Get_Block trusts last_slot_ without a lookup, so it must be cleared before the
// slot can hold another block.
void BlockManager::ForgetLast(std::int32_t n) {
  if (last_block_ == n) {
    last_block_ = 0;
    last_slot_ = -1;
  }
}

void BlockManager::Evict_Block_Buffer() {
  const int s = least_recent_;
  if (s < 0) return;
  Slot& slot = slots_[s];
  if (slot.block != 0) {
    lookup_.erase(slot.block);
    Write_Back_Block(s);
    // Must come before ClearSlot, which resets the block number this call compares.
    ForgetLast(slot.block);
  }
  ClearSlot(s);
  free_slots_.push_back(s);
  // The emptied slot moves to the recent end, so another eviction would pick a different slot.
  Touch(s);
}

int BlockManager::TakeFreeSlot() {
  while (free_slots_.empty()) Evict_Block_Buffer();
  const int s = free_slots_.back();
  free_slots_.pop_back();
  return s;
}

BlockRef BlockManager::Get_Block(std::int32_t n) {
  // Shortcut for repeated requests of one block; it skips both the map and the use order.
  if (n != 0 && n == last_block_ && last_slot_ >= 0) {
    Slot& slot = slots_[last_slot_];
    return {slot.buffer.data(), slot.length};
  }
  if (n < 1) {
    report_.Post(err::kInternal, "HwBlkMan-03");
    return {};
  }
  if (!PoolExists()) {
    report_.Post(err::kInternal, "HwBlkMan-03");
    return {};
  }
  int s = FindSlot(n);
  if (s < 0) {
    // Read the block before a slot is taken, so a failure leaves the pool as it was.
    std::vector<std::uint8_t> data;
    std::int32_t address = 0;
    std::int16_t length = 0;
    if (image_.header.cd_optimised) {
      if (!ReadCdBlock(n, data)) return {};
      address = n;
      length = static_cast<std::int16_t>(data.size());
    } else {
      TBlockDirectoryEntry entry{};
      if (n >= next_new_block_ && !open_for_update_) RefreshFileEnds();  // another process may have added blocks
      if (n >= next_new_block_) {
        report_.Post(err::kCorrupt, "(block number)");
        return {};
      }
      if (!Read_Block_Entry(n, entry)) return {};
      address = entry.address;
      length = entry.length;
      const std::int64_t rounded = Round_Block_Size(length);
      // Addresses count units of 6 bytes. A block whose space is 60 bytes at address 1000 covers
      // units 1000 to 1009, so the end must be at least 1010. A reader looks at the file ends
      // again before calling this damage, as the file may have grown.
      if (!open_for_update_ && address + rounded / 6 > end_address_) RefreshFileEnds();
      // Address 0 means no file space and is accepted just for an empty block. The range within
      // the file is checked from kIndexVersion on.
      if (length < 0 || length > kMaxBlockLength || address < 0 || (address == 0 && length != 0) ||
          (address != 0 && image_.header.version >= kIndexVersion &&
           (address < kFirstBlockAddress || address + rounded / 6 > end_address_))) {
        report_.Post(err::kCorrupt, "(directory)");
        return {};
      }
      data.assign(static_cast<std::size_t>(rounded), 0);
      if (address != 0 && length > 0) {
        if (!Read_Block_Bytes(data.data(), static_cast<std::size_t>(length), BytePosition(address))) return {};
        ++block_reads_;
      }
    }
    s = TakeFreeSlot();
    Slot& slot = slots_[s];
    slot.block = n;
    slot.address = address;
    slot.length = slot.stored_length = length;
    slot.buffer = std::move(data);
    // Brings the buffer to its rounded size in the CD-optimised case too, where the data arrives
    // at its own length.
    slot.buffer.resize(static_cast<std::size_t>(Round_Block_Size(length)));
    slot.changed = slot.entry_changed = slot.locked = false;
    lookup_[n] = s;
  }
  Touch(s);
  last_block_ = n;
  last_slot_ = s;
  return {slots_[s].buffer.data(), slots_[s].length};
}

NewBlockRef BlockManager::New_Block(std::int16_t length) {
  if (length > kMaxBlockLength) {
    report_.Post(err::kInternal, "HwBlkMan-04");
    return {};
  }
  if (length < 0 || !PoolExists()) {
    report_.Post(err::kInternal, "HwBlkMan-04");
    return {};
  }
  std::int32_t n;
  // Freed numbers are reused last in, first out: a free block's directory entry holds the next
  // free number as its address. After freeing 5 and then 9, the head is 9 and its entry names 5,
  // so 9 is handed out first, then 5, then new numbers.
  if (first_free_block_ != 0) {
    TBlockDirectoryEntry entry{};
    if (!Read_Block_Entry(first_free_block_, entry)) return {};
    if (entry.address < 0 || entry.address >= next_new_block_ || entry.address == first_free_block_) {
      report_.Post(err::kCorrupt, "(free block chain)");
      return {};
    }
    n = first_free_block_;
    first_free_block_ = entry.address;
  } else {
    n = next_new_block_++;
  }
  const int s = TakeFreeSlot();
  Slot& slot = slots_[s];
  slot.block = n;
  // No file space yet; write-back allocates it once the final length is known.
  slot.address = 0;
  slot.length = slot.stored_length = length;
  slot.buffer.assign(static_cast<std::size_t>(Round_Block_Size(length)), 0);
  slot.changed = slot.entry_changed = true;
  slot.locked = false;
  lookup_[n] = s;
  Touch(s);
  return {n, slot.buffer.data()};
}

std::uint8_t* BlockManager::Resize_Block(std::int32_t n, std::int16_t new_length) {
  if (new_length > kMaxBlockLength || new_length < 0) {
    report_.Post(err::kInternal, "HwBlkMan-06");
    return nullptr;
  }
  // Loads the block if needed, so that its old bytes survive the resize.
  if (!Get_Block(n).data) return nullptr;
  const int s = FindSlot(n);
  if (s < 0) {
    report_.Post(err::kInternal, "HwBlkMan-07");
    return nullptr;
  }
  Touch(s);
  Slot& slot = slots_[s];
  slot.changed = slot.entry_changed = true;
  // Within one size class the buffer stays in place and bytes past the old length keep their
  // values. Otherwise it may be reallocated, so callers must go on with the returned pointer.
  if (Round_Block_Size(new_length) != Round_Block_Size(slot.length)) {
    slot.buffer.resize(static_cast<std::size_t>(Round_Block_Size(new_length)), 0);
  }
  // stored_length keeps its old value on purpose: write-back compares the two to see whether the
  // block must move.
  slot.length = new_length;
  last_block_ = n;
  last_slot_ = s;
  return slot.buffer.data();
}

void BlockManager::Mark_Block_Dirty(std::int32_t n) {
  ForgetLast(n);
  const int s = FindSlot(n);
  if (s < 0) {
    report_.Post(err::kInternal, "HwBlkMan-05");
    return;
  }
  Touch(s);
  slots_[s].changed = true;
}

void BlockManager::Free_Block(std::int32_t n) {
  std::int32_t address = 0;
  std::int16_t stored = 0;
  const int s = FindSlot(n);
  if (s >= 0) {
    Slot& slot = slots_[s];
    address = slot.address;
    // The space given back was sized for the stored length, which differs from the current one
    // after a resize not yet written.
    stored = slot.stored_length;
    // The lock range is computed from the slot's block number, so it must be released before the
    // slot is cleared. Unwritten changes are dropped with the buffer.
    if (slot.locked) Unlock_Slot(s);
    lookup_.erase(n);
    ClearSlot(s);
    Age(s);
    free_slots_.push_back(s);
  } else {
    if (n < 1 || n >= next_new_block_) {
      report_.Post(err::kCorrupt, "(block number)");
      return;
    }
    TBlockDirectoryEntry entry{};
    if (!Read_Block_Entry(n, entry)) return;
    if (entry.length < 0 || entry.length > kMaxBlockLength || entry.address < 0 ||
        (entry.address != 0 && (entry.address < kFirstBlockAddress || entry.address >= end_address_))) {
      report_.Post(err::kCorrupt, "(directory)");
      return;
    }
    address = entry.address;
    stored = entry.length;
  }
  // Puts the block at the head of the free chain; the entry must take the old head before
  // first_free_block_ is overwritten.
  Write_Block_Entry(n, TBlockDirectoryEntry{first_free_block_, 0});
  first_free_block_ = n;
  if (address != 0) Give_Space_To_Class(address, stored, 0);
  ForgetLast(n);
}

void BlockManager::Write_Back_Block(int s) {
  Slot& slot = slots_[s];
  if (slot.block == 0) return;
  // Without update access nothing is written and pending changes are discarded.
  if (!open_for_update_) {
    slot.changed = slot.entry_changed = false;
    return;
  }
  Lock_Slot(s);
  std::int32_t old_address = 0;
  std::int32_t old_next = 0;
  // The length has moved to another size class, so the old space goes to its class and address 0
  // forces a new allocation. A rounded stored size of 102 bytes gives k = 17, which is
  // free_space[16].
  if (slot.address != 0 && Round_Block_Size(slot.stored_length) != Round_Block_Size(slot.length)) {
    const int k = Round_Block_Size(slot.stored_length) / 6;
    FreeSpaceClass& cls = image_.free_space[k - 1];
    old_address = slot.address;
    old_next = cls.first;
    cls.first = old_address;
    ++cls.count;
    slot.address = 0;
    slot.entry_changed = true;
    slot.stored_length = slot.length;
  }
  if (slot.address == 0) {
    slot.address = Allocate_Space(slot.length);
    slot.entry_changed = true;
  }
  // Data goes out before the directory entry, so the entry does not point to a new space before
  // its bytes are written.
  if (slot.address != 0 && slot.changed) Write_Block_Data(slot.address, slot.buffer.data(), slot.length);
  if (slot.address != 0 && slot.entry_changed) Write_Block_Entry(slot.block, {slot.address, slot.length});
  // This also ends a lock taken earlier through Lock_Block.
  if (slot.locked) Unlock_Slot(s);
  // Written last because the record overwrites the old space, which the directory named until the
  // new entry was stored.
  if (old_address != 0) Write_Free_Space_Record(old_address, old_next, kMovedBlockMarker);
  slot.stored_length = slot.length;
  slot.changed = slot.entry_changed = slot.locked = false;
}

void BlockManager::Flush_All_Blocks(bool drop) {
  for (int s = 0; s < static_cast<int>(slots_.size()); ++s) {
    if (slots_[s].block != 0) Write_Back_Block(s);
    if (drop) slots_[s].buffer.clear();
  }
  // Runs after the write-backs, so the identity it takes reflects the files as they stand then.
  if (drop && PoolExists()) Init_Buffer_Pool(static_cast<int>(slots_.size()));
  last_block_ = 0;
  last_slot_ = -1;
}

void BlockManager::Flush_Block(std::int32_t n) {
  // Without other processes sharing the index, the change can wait for eviction or a full flush.
  if (!concurrent || !open_for_update_) return;
  const int s = FindSlot(n);
  if (s < 0) {
    report_.Post(err::kInternal, "HwBlkMan-08");
    return;
  }
  Write_Back_Block(s);
}

void BlockManager::Release_Block_Buffer(std::int32_t n) {
  const int s = FindSlot(n);
  // The block stays findable; its slot is just the next to be reused.
  if (s >= 0) Age(s);
}

void BlockManager::Lock_Slot(int s) {
  if (!concurrent) return;
  Slot& slot = slots_[s];
  slot.locked = true;
  // The lock covers the block's 6-byte directory record: block 7 locks bytes 42 to 47 of TARQ.IXA.
  if (!ixa_.LockRange(static_cast<std::int64_t>(slot.block) * 6, 6)) {
    report_.Post(err::kWithDetail, "Could not lock block " + std::to_string(slot.block));
    index_busy = true;
  }
}

void BlockManager::Unlock_Slot(int s) {
  Slot& slot = slots_[s];
  ixa_.UnlockRange(static_cast<std::int64_t>(slot.block) * 6, 6);
  slot.locked = false;
}

void BlockManager::Lock_Block(std::int32_t n) {
  if (!concurrent) return;
  Get_Block(n);
  const int s = FindSlot(n);
  if (s < 0) {
    // Avoids a second error when Get_Block has already posted one.
    if (!report_.Aborted()) report_.Post(err::kInternal, "HwBlkMan-21");
    return;
  }
  Lock_Slot(s);
}

void BlockManager::Unlock_Block(std::int32_t n) {
  if (!concurrent) return;
  const int s = FindSlot(n);
  if (s >= 0 && slots_[s].locked) Unlock_Slot(s);
}

std::int32_t BlockManager::Buffer_Pool_Bytes() const {
  std::int32_t total = 0;
  for (const Slot& slot : slots_)
    if (slot.block != 0) total += slot.length;
  return total;
}

}  // namespace brev::engine
