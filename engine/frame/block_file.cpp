// Block files of an index: creating and opening TARQ.IXA / TARQ.IXB, the
// header image, directory records, file space and the I/O check.
#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/frame/block_manager.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_codings.h"

namespace brev::engine {

// Headers, directory entries and free-space records go between memory and file as raw bytes with
// no swapping, so the host's byte order has to be that of the files.
static_assert(std::endian::native == std::endian::little, "index records are little-endian");

BlockManager::BlockManager(ErrorReport& report) : report_(report) {}
// A pool that still exists means the files were not closed after the last open; closing here
// writes its blocks back and ends an update still running.
BlockManager::~BlockManager() {
  if (PoolExists()) Close_Block_Files();
}

// Filters out success, so callers can pass each result straight through; a failure goes to
// Report_Io.
void BlockManager::Check_Io(int result, std::int64_t position, char file_letter, char operation) {
  if (result != iores::kOk) Report_Io(result, position, file_letter, operation);
}

// Turns a failed file operation into an error report, or into a request to retry when a reader of
// a concurrent index meets a lock. The detail names the file, the result code and, if not 0, the
// byte position: result 5 at byte 1536 of the B file gives ".IXB Rc=005 Rba=00000600" after the
// base name.
void BlockManager::Report_Io(int result, std::int64_t position, char file_letter, char operation) {
  char rc[8];
  std::snprintf(rc, sizeof rc, "%03d", result % 1000);
  std::string detail = base_name_ + ".IX" + file_letter + " Rc=" + rc;
  if (position != 0) {
    char rba[16];
    // Eight hex digits hold the low 32 bits, so a position past 4 GB loses its upper part: byte
    // 4294967298 is shown as 00000002.
    std::snprintf(rba, sizeof rba, "%08llX", static_cast<unsigned long long>(position) & 0xFFFFFFFFull);
    detail += std::string(" Rba=") + rba;
  }
  if (detail.size() > 80) detail.resize(80);
  // A refused access takes the same branches as a sharing or lock conflict.
  const bool sharing = result == iores::kAccessDenied || result == iores::kSharing || result == iores::kLocked;
  if (result == iores::kTooManyFiles) {
    report_.Post(err::kTooManyOpenFiles, detail);
  } else if (sharing && current_mode_ == FileAccessMode::kRead && concurrent) {
    ++retry_count_;
    // The first 36 conflicts wait and set retry_, which Read_Block_Entry tests in its loop. The
    // 37th leaves retry_ unset and posts the errors, which ends the waiting.
    if (retry_count_ <= 36) {
      if (delay) delay(18);
      retry_ = true;
    } else {
      report_.Post(err::kIndexChanging, "");
      index_busy = true;
      report_.Post(err::kWithDetail, "Database is locked");
    }
  } else if (sharing && current_mode_ == FileAccessMode::kRead) {
    report_.Post(err::kIndexBeingUpdated, "");
  } else if (sharing) {
    // The mode is added after the cut to 80 characters, so a long base name cannot push it out.
    char mode[48];
    std::snprintf(mode, sizeof mode, " File=%c Mode=%d", file_letter, static_cast<int>(current_mode_));
    report_.Post(err::kNotExclusive, detail + mode);
  } else {
    switch (operation) {
      case 'W':
        report_.Post(err::kWriteFailure, detail);
        break;
      case 'O':
        report_.Post(err::kCannotOpen, detail);
        break;
      case 'C':
        report_.Post(err::kCloseFailure, detail);
        break;
      case 'I':
        report_.Post(err::kCreateFailure, detail);
        break;
      case 'R':
        report_.Post(err::kReadFailure, detail);
        break;
      case 'F':
        report_.Post(err::kFlushFailure, detail);
        break;
      default:
        report_.Post(err::kIoError, detail);
    }
  }
}

// Addresses count 6-byte units in the current version, so address 100 is byte 600. Older and
// CD-optimised indexes store byte positions. The widening comes before the multiplication because
// a 32-bit product would overflow for files over 2 GB.
std::int64_t BlockManager::BytePosition(std::int32_t address) const {
  if (image_.header.version < kIndexVersion || image_.header.cd_optimised) return address;
  return static_cast<std::int64_t>(address) * 6;
}

// Succeeds only if all the bytes arrived. A read that ends early without an error is reported as a
// short read, so a false result has been passed to Report_Io either way.
bool BlockManager::Read_Block_Bytes(void* buffer, std::size_t count, std::int64_t position) {
  std::size_t got = 0;
  const int rc = ixb_.ReadAt(buffer, count, position, got);
  Check_Io(rc, position, 'B', 'R');
  if (rc == iores::kOk && got < count) Check_Io(iores::kShortRead, position, 'B', 'R');
  return rc == iores::kOk && got == count;
}

bool BlockManager::Read_Block_Data(std::int32_t address, std::uint8_t* buffer, std::int16_t length) {
  // The check comes before the cast to an unsigned size, where a negative length would turn into a
  // huge count.
  if (length < 0 || length > kMaxBlockLength || address < 0) {
    report_.Post(err::kCorrupt, "(directory)");
    return false;
  }
  return Read_Block_Bytes(buffer, static_cast<std::size_t>(length), BytePosition(address));
}

// Has no result: a caller that must know whether the write succeeded asks the error report, as
// Create_Block_Files does.
void BlockManager::Write_Block_Bytes(const void* buffer, std::size_t count, std::int64_t position) {
  std::size_t put = 0;
  const int rc = ixb_.WriteAt(buffer, count, position, put);
  Check_Io(rc, position, 'B', 'W');
  if (rc == iores::kOk && put < count) Report_Io(iores::kShortWrite, position, 'B', 'W');
}

// Reads record n of the directory, 6 bytes at n * 6, waiting while an updater holds it. Record 0
// describes no block; see WriteRecordZero.
bool BlockManager::Read_Block_Entry(std::int32_t n, TBlockDirectoryEntry& entry) {
  entry = {};
  const std::int64_t position = static_cast<std::int64_t>(n) * 6;
  // The count starts again for each record, so an earlier wait does not shorten this one.
  retry_count_ = 0;
  do {
    retry_ = false;
    // Record locks are advisory here: a reader looks for an updater's lock on
    // the record before it reads it.
    if (concurrent && current_mode_ == FileAccessMode::kRead && ixa_.RangeLockedByOther(position, 6)) {
      Check_Io(iores::kLocked, position, 'A', 'R');
      // In a do-while loop this jumps to the condition at the bottom, so the record is tried again
      // only if Report_Io asked for it.
      continue;
    }
    std::size_t got = 0;
    const int rc = ixa_.ReadAt(&entry, 6, position, got);
    Check_Io(rc, position, 'A', 'R');
    if (rc == iores::kOk && got < 6) Check_Io(iores::kShortRead, position, 'A', 'R');
  } while (retry_ && !report_.Aborted());
  // The answer is the state of the error report, so an abort raised before this call also gives
  // false.
  return !report_.Aborted();
}

// Reads a run of records in one call. It relies on the entry type being exactly as large as a
// 6-byte record, and unlike Read_Block_Entry it makes a single attempt and does not look for an
// updater's lock.
bool BlockManager::Read_Block_Entries(std::int32_t first, std::int32_t count, TBlockDirectoryEntry* entries) {
  const std::int64_t position = static_cast<std::int64_t>(first) * 6;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(TBlockDirectoryEntry);
  std::size_t got = 0;
  const int rc = ixa_.ReadAt(entries, bytes, position, got);
  Check_Io(rc, position, 'A', 'R');
  if (rc == iores::kOk && got < bytes) Check_Io(iores::kShortRead, position, 'A', 'R');
  return rc == iores::kOk && got == bytes;
}

// Tests an entry before its address and length are used. Address 0 is valid only with length 0. In
// the current version the block must also end inside the file: with a rounded size of 102 it takes
// 17 units, so at address 1000 it needs an end_address_ of at least 1017.
bool BlockManager::Check_Block_Entry(const TBlockDirectoryEntry& entry) {
  const std::int64_t rounded = Round_Block_Size(entry.length);
  if (entry.length < 0 || entry.length > kMaxBlockLength || entry.address < 0 ||
      (entry.address == 0 && entry.length != 0) ||
      (entry.address != 0 && image_.header.version >= kIndexVersion &&
       (entry.address < kFirstBlockAddress || entry.address + rounded / 6 > end_address_))) {
    report_.Post(err::kCorrupt, "(directory)");
    return false;
  }
  return true;
}

// Needs open_for_update_, so code that writes record 0 has to set the flag first.
void BlockManager::Write_Block_Entry(std::int32_t n, const TBlockDirectoryEntry& entry) {
  if (!open_for_update_) {
    report_.Post(err::kInternal, "HwBlkman-104");
    return;
  }
  std::size_t put = 0;
  const std::int64_t position = static_cast<std::int64_t>(n) * 6;
  const int rc = ixa_.WriteAt(&entry, 6, position, put);
  Check_Io(rc, position, 'A', 'W');
  if (rc == iores::kOk && put < 6) Report_Io(iores::kShortWrite, position, 'A', 'W');
}

// Writes the rounded size, not the length, so the buffer must be readable up to the rounded size.
void BlockManager::Write_Block_Data(std::int32_t address, const std::uint8_t* buffer, std::int16_t length) {
  if (!open_for_update_) {
    report_.Post(err::kInternal, "HwBlkman-102");
    return;
  }
  const std::int32_t rounded = Round_Block_Size(length);
  if (rounded <= 0) {
    report_.Post(err::kInternal, "HwBlkMan-103");
    return;
  }
  Write_Block_Bytes(buffer, static_cast<std::size_t>(rounded), BytePosition(address));
}

// A free block carries its own list link: the address of the next free block in 4 bytes and the
// marker in 2. That fills exactly one unit, so even the smallest block can hold it.
void BlockManager::Write_Free_Space_Record(std::int32_t address, std::int32_t next, std::uint16_t marker) {
  std::uint8_t record[6];
  std::memcpy(record, &next, 4);
  std::memcpy(record + 4, &marker, 2);
  Write_Block_Bytes(record, sizeof record, BytePosition(address));
}

// Puts a block at the head of the free list for its size. A rounded size of 18 gives k = 3 and
// uses free_space[2]. The old head goes into the block before the new one is set. The list heads
// are part of the header image and reach the file with Write_Index_Header.
void BlockManager::Give_Space_To_Class(std::int32_t address, std::int16_t stored_length, std::uint16_t marker) {
  const int k = Round_Block_Size(stored_length) / 6;
  if (k < 1 || k > kSizeClasses) {
    report_.Post(err::kCorrupt, "(space class)");
    return;
  }
  FreeSpaceClass& cls = image_.free_space[k - 1];
  Write_Free_Space_Record(address, cls.first, marker);
  cls.first = address;
  ++cls.count;
}

// Gives the address for a block of this length, or 0 after an error. A freed block of the same
// size class is reused first; otherwise the space comes from the end of the file.
std::int32_t BlockManager::Allocate_Space(std::int16_t length) {
  const int k = Round_Block_Size(length) / 6;
  if (k < 1 || k > kSizeClasses) {
    report_.Post(err::kInternal, "HwBlkMan-103");
    return 0;
  }
  FreeSpaceClass& cls = image_.free_space[k - 1];
  if (cls.first != 0) {
    const std::int32_t head = cls.first;
    // The head is checked before it is followed, and the link read from it before it becomes the
    // new head, so a damaged list is reported instead of handing out space outside the file.
    if (head < kFirstBlockAddress || head + k > end_address_) {
      report_.Post(err::kCorrupt, "(free space)");
      return 0;
    }
    std::int32_t next = 0;
    if (!Read_Block_Bytes(&next, 4, BytePosition(head))) return 0;
    if (next != 0 && (next < kFirstBlockAddress || next + k > end_address_)) {
      report_.Post(err::kCorrupt, "(free space)");
      return 0;
    }
    cls.first = next;
    if (cls.count > 0) --cls.count;
    return head;
  }
  // Only the end mark moves here; the file grows when the block is written. With an end of 5000
  // and k = 17 the block gets 5000 and the next one starts at 5017.
  const std::int32_t address = end_address_;
  end_address_ += k;
  return address;
}

void BlockManager::ReadHeaderImage() {
  Read_Block_Bytes(&image_, sizeof image_, 0);
}

// Record 0 uses the entry's fields for something else: the address holds the first free block
// number, the length the update count. Open_Block_Files takes the free chain from it.
void BlockManager::WriteRecordZero() {
  const TBlockDirectoryEntry zero{first_free_block_, image_.header.update_count};
  Write_Block_Entry(0, zero);
}

// Writes an index with no blocks and closes both files again, so the caller has to open it before
// use.
void BlockManager::Create_Block_Files(const std::string& index_base_name, OpenDisposition disposition) {
  last_block_ = 0;
  last_slot_ = -1;
  current_mode_ = FileAccessMode::kUpdate;
  // Write_Block_Entry refuses to write record 0 without this flag.
  open_for_update_ = true;
  base_name_ = index_base_name;
  Check_Io(ixa_.Create(Host_Path(base_name_ + ".IXA"), disposition), 0, 'A', 'I');
  Check_Io(ixb_.Create(Host_Path(base_name_ + ".IXB"), disposition), 0, 'B', 'I');
  if (report_.Aborted()) {
    ixa_.Close();
    ixb_.Close();
    return;
  }
  image_ = {};
  TIndexHeader& h = image_.header;
  std::memcpy(h.signature, kIndexSignature, kSignatureLength);
  h.eof_marks[0] = h.eof_marks[1] = 0x1A;
  h.version = kIndexVersion;
  h.created = h.last_update = Dos_Now();
  h.updates_incomplete = 0;
  h.update_count = 1;
  h.code_page = ansi_code_page;
  // The header is padded with zeros to a whole number of units, so the end address computed at the
  // next open falls on a unit boundary.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Round_Block_Size(kHeaderAndTableBytes)), 0);
  std::memcpy(bytes.data(), &image_, sizeof image_);
  Write_Block_Bytes(bytes.data(), bytes.size(), 0);
  if (report_.Aborted()) {
    ixa_.Close();
    ixb_.Close();
    return;
  }
  first_free_block_ = 0;
  // This leaves one 6-byte record in the A file. The next open then finds next_new_block_ 1 and a
  // first free block of 0, which passes its range check.
  WriteRecordZero();
  Check_Io(ixa_.Close(), 0, 'A', 'C');
  Check_Io(ixb_.Close(), 0, 'B', 'C');
  open_for_update_ = false;
}

// The update starts only once every check of the header passed: an open
// refused on the way writes nothing, so that its close cannot write a header
// back (an index left mid-update stays marked incomplete).
void BlockManager::Open_Block_Files(const std::string& index_base_name, bool for_update, FileAccessMode mode) {
  open_mode_ = mode;
  open_for_update_ = false;
  base_name_ = index_base_name;
  current_mode_ = mode;
  if (for_update && mode == FileAccessMode::kRead) report_.Post(err::kInternal, "HwBlkMan-201");
  Check_Io(ixa_.Open(Host_Path(base_name_ + ".IXA"), mode), 0, 'A', 'O');
  Check_Io(ixb_.Open(Host_Path(base_name_ + ".IXB"), mode), 0, 'B', 'O');
  if (report_.Aborted()) return;

  TBlockDirectoryEntry zero{};
  // The directory position does not depend on the header, so record 0 can be read before the
  // version is known.
  if (!Read_Block_Entry(0, zero)) return;
  image_ = {};
  if (!Read_Block_Bytes(&image_, sizeof image_, 0)) return;
  header_loaded_ = true;
  const TIndexHeader& h = image_.header;
  if (std::memcmp(h.signature, kIndexSignature, kSignatureLength) != 0) {
    report_.Post(err::kNotAnIndex, base_name_ + ".IXB");
    return;
  }
  if (h.version != kIndexVersion && !version_check_off) {
    report_.Post(err::kOtherVersion, "");
    return;
  }
  // An updater sets this mark while it works, so a reader of a concurrent index may meet it and
  // goes on. Any other open is refused.
  if (h.updates_incomplete && !(!for_update && concurrent)) {
    report_.Post(err::kUpdatesIncomplete, "");
    return;
  }

  // Block numbers follow the records: an A file of 6006 bytes holds records 0 to 1000, and the
  // next new block is 1001.
  next_new_block_ = static_cast<std::int32_t>(ixa_.Size() / 6);
  end_address_ = static_cast<std::int32_t>(ixb_.Size() / 6);
  first_free_block_ = zero.address;
  // 0 means that no block number is free; a valid first free block lies below the next new one.
  if (first_free_block_ < 0 || first_free_block_ >= next_new_block_) {
    report_.Post(err::kCorrupt, "(free block chain)");
    return;
  }
  int size = kPoolSlots;
  if (large_pool_requested) {
    size = kLargePoolSlots;
    // The request counts for a single open, so it is taken back here.
    large_pool_requested = false;
  }
  // Code tables and decoded blocks belong to the index opened before and would give wrong data for
  // this one.
  for (auto& decoder : decoders_) decoder.reset();
  decoded_blocks_.Clear();
  Init_Buffer_Pool(size);

  // A CD-optimised index is never written: the database open refuses the
  // update after this, and the close must not put a header back.
  if (for_update && !h.cd_optimised) {
    open_for_update_ = true;
    TIndexHeader& hu = image_.header;
    // The raised count goes to both files: to record 0 just below, and to the header through
    // Mark_Index_Updating.
    ++hu.update_count;
    hu.last_update = Dos_Now();
    WriteRecordZero();
    Mark_Index_Updating();
  }
}

void BlockManager::Write_Index_Header() {
  // A reader gets here without harm: the header is written only during an update.
  if (!open_for_update_) return;
  if (!concurrent) {
    Write_Block_Bytes(&image_, sizeof image_, 0);
    return;
  }
  // Readers watch the shared change counts at byte 372; a header write keeps
  // them counting instead of putting the image's bytes there, which could
  // undo a change readers have not seen yet.
  IndexHeaderImage copy = image_;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&copy) + kSharedChangeCountOffset, image_.header.change_count, 12);
  Write_Block_Bytes(&copy, sizeof copy, 0);
}

// Puts the incomplete mark into the file at the start of the update. If the update breaks off, the
// mark remains and Open_Block_Files refuses the index, except to a concurrent reader.
void BlockManager::Mark_Index_Updating() {
  image_.header.updates_incomplete = 1;
  open_for_update_ = true;
  // An update that holds the files alone reads the directory from memory and
  // the blocks through a read-ahead window: a chain walk then costs no system
  // call per block. Other processes may write a concurrent index.
  if (!concurrent) {
    ixa_.Keep_Reads(true);
    ixb_.Keep_Reads(false);
  }
  Write_Index_Header();
}

// Completes an update in a fixed order: changed blocks, then the directory, then the header
// without its incomplete mark. Cleared earlier, the mark would vouch for data that had not reached
// the files.
void BlockManager::End_Index_Update() {
  if (!open_for_update_) return;
  Flush_All_Blocks(false);
  // The directory kept in memory reaches its file before the header says
  // that the update is complete.
  Check_Io(ixa_.Write_Kept(), 0, 'A', 'W');
  ixa_.Drop_Kept_Reads();
  image_.header.updates_incomplete = 0;
  Write_Index_Header();
  WriteRecordZero();
  // Report_Io chooses its error by the current mode, so the mode of the open is put back.
  current_mode_ = open_mode_;
  ixb_.Flush();  // the result of the flush is not looked at
  ixa_.Flush();
  if (flush_catalogue) flush_catalogue();
  ixa_.Drop_Kept_Reads();
  ixb_.Drop_Kept_Reads();
  // Comes last because Write_Index_Header and WriteRecordZero above do nothing useful once the
  // flag is off.
  open_for_update_ = false;
}

// Ends a running update as well, so further writes need Mark_Index_Updating again.
void BlockManager::Flush_Index() {
  if (open_for_update_) End_Index_Update();
  Flush_All_Blocks(true);
}

// Blocks and header are written while both files are still open; after that the pool, the decoders
// and the lookup data are dropped so that nothing of this index reaches the next one.
void BlockManager::Close_Block_Files() {
  if (PoolExists()) Flush_All_Blocks(true);
  if (open_for_update_) End_Index_Update();
  if (ixb_.IsOpen()) Check_Io(ixb_.Close(), 0, 'B', 'C');
  if (ixa_.IsOpen()) Check_Io(ixa_.Close(), 0, 'A', 'C');
  slots_.clear();
  for (auto& decoder : decoders_) decoder.reset();
  decoded_blocks_.Clear();
  lookup_.clear();
  free_slots_.clear();
  least_recent_ = most_recent_ = -1;
  last_block_ = 0;
  last_slot_ = -1;
  header_loaded_ = false;
}

// Opens the files again in the current mode and renews the two end marks. The pool and the header
// image are kept, and the results of closing and opening are not reported.
void BlockManager::Reopen_Block_Files() {
  ixa_.Close();
  ixb_.Close();
  ixa_.Open(Host_Path(base_name_ + ".IXA"), current_mode_);
  ixb_.Open(Host_Path(base_name_ + ".IXB"), current_mode_);
  if (ixa_.IsOpen()) next_new_block_ = static_cast<std::int32_t>(ixa_.Size() / 6);
  if (ixb_.IsOpen()) end_address_ = static_cast<std::int32_t>(ixb_.Size() / 6);
}

// Takes both ends from the present file sizes, which may have grown since they were last read.
void BlockManager::RefreshFileEnds() {
  next_new_block_ = static_cast<std::int32_t>(ixa_.Size() / 6);
  end_address_ = static_cast<std::int32_t>(ixb_.Size() / 6);
}

// Goes through Flush_Index, so an update in progress is over when this returns.
void BlockManager::Refresh_Index_Header() {
  ReadHeaderImage();
  if (ixa_.IsOpen()) next_new_block_ = static_cast<std::int32_t>(ixa_.Size() / 6);
  Flush_Index();
}

// Trees are numbered from 1, so tree 1 uses change_count[0]. In a concurrent index the counts are
// written at once, where Tree_Change_Count of another process reads them; otherwise they wait for
// the next header write.
void BlockManager::Increment_Tree_Change_Count(int tree) {
  ++image_.header.change_count[tree - 1];
  if (concurrent) Write_Block_Bytes(image_.header.change_count, 12, kSharedChangeCountOffset);
}

// In a concurrent index the counts are read from the file again, so changes made by other
// processes show.
std::int32_t BlockManager::Tree_Change_Count(int tree) {
  if (concurrent) Read_Block_Bytes(image_.header.change_count, 12, kSharedChangeCountOffset);
  return image_.header.change_count[tree - 1];
}

std::int64_t BlockManager::Index_File_Size(char letter) const {
  switch (letter) {
    case 'A':
      // Cut to whole records: 6010 bytes count as 6006.
      return ixa_.Size() / 6 * 6;
    case 'B':
      return ixb_.Size();
    case 'C':
      return catalogue_bytes ? catalogue_bytes() : 0;
    default:
      return 0;
  }
}

// Gives the decoder of compression kind 1 to 3, built from its code table on first use and then
// kept. After a failure the slot stays empty, so the next call tries again.
const Huffman_Decoder* BlockManager::DecoderOf(int kind) {
  std::unique_ptr<Huffman_Decoder>& decoder = decoders_[static_cast<std::size_t>(kind - 1)];
  if (decoder) return decoder.get();
  const std::int32_t tree_block = image_.header.ranges[kind - 1].code_table_block;
  const CompressedRange& range = image_.header.ranges[kind - 1];
  // A code table inside its own compressed range could not be read without the decoder that is
  // being built from it.
  if (tree_block <= 0 || (range.first_block <= tree_block && tree_block <= range.last_block)) {
    report_.Post(err::kCorrupt, "(code table)");
    return nullptr;
  }
  const BlockRef tree = Get_Block(tree_block);
  if (!tree.data) return nullptr;
  decoder = Huffman_Decoder::From_Tree(tree.data, tree.length);
  if (!decoder) report_.Post(err::kCorrupt, "(code table)");
  return decoder.get();
}

// A block of a CD-optimised index: a 2-byte length at the address, then the
// block; in a compression range the length counts the bits of the code.
bool BlockManager::ReadCdBlock(std::int32_t n, std::vector<std::uint8_t>& data) {
  std::int16_t stored = 0;
  // Here the block number is itself the byte position in the B file, so neither the directory nor
  // BytePosition is used.
  if (!Read_Block_Bytes(&stored, 2, n)) return false;
  int kind = 0;
  if (image_.header.compressed) {
    for (int k = 0; k < 3; ++k) {
      // Both ends belong to the range; kind stays 0 for a block stored plain.
      const CompressedRange& r = image_.header.ranges[k];
      if (r.first_block <= n && n <= r.last_block) kind = k + 1;
    }
  }
  // Bits are rounded up to bytes: 17 bits give (17 - 1) / 8 + 1 = 3 bytes, and 16 bits give 2.
  const int length = kind ? (stored - 1) / 8 + 1 : stored;
  if (stored < 0 || length > (kind ? kMaxCodedBlockLength : kMaxBlockLength)) {
    report_.Post(err::kCorrupt, "(block length)");
    return false;
  }
  data.assign(static_cast<std::size_t>(length), 0);
  if (length > 0 && !Read_Block_Bytes(data.data(), static_cast<std::size_t>(length), static_cast<std::int64_t>(n) + 2))
    return false;
  ++block_reads_;
  if (kind == 0) return true;
  const Huffman_Decoder* decoder = DecoderOf(kind);
  if (!decoder) return false;
  // The lookup compares the coded bytes too, so the block is read from the file each time and a
  // match saves only the decoding.
  if (const auto plain = decoded_blocks_.Find(n, stored, data)) {
    data.assign(plain->begin(), plain->end());
    return true;
  }
  std::vector<std::uint8_t> plain;
  if (!decoder->Decode(kind, data.data(), stored, plain) || plain.size() > kMaxBlockLength) {
    report_.Post(err::kCorrupt, "(compressed block)");
    return false;
  }
  // The copy is kept before the move below empties the vector.
  decoded_blocks_.Keep(n, stored, data, plain);
  data = std::move(plain);
  return true;
}

}  // namespace brev::engine
