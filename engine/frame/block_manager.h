// Block manager of an index: the two block files TARQ.IXA / TARQ.IXB, the
// in-memory header, the free-space table and a least-recently-used pool of
// block buffers.
//
// Invariants:
// - A block is 0..2,172 bytes; its file space is Round_Block_Size(length)
//   bytes at address x 6 of TARQ.IXB. Spaces are recycled by exact size class.
// - A buffered block's `stored_length` is the length its file space was sized
//   for; a write-back whose rounded length differs moves the block to a new
//   space and gives the old one to its class with the moved-block marker.
// - Every number read from the files (directory entries, free-space chains,
//   header counts) is checked before it is used; damage is error 2029, never
//   an access outside a buffer.
// - Failures are posted to the ErrorReport; operations then return a null
//   buffer or do nothing, and callers test Aborted().
#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/frame/decoded_block_cache.h"
#include "engine/frame/huffman_code.h"
#include "engine/frame/index_file.h"
#include "engine/frame/index_header.h"
#include "engine/frame/store_report.h"

namespace brev::engine {

inline constexpr int kPoolSlots = 150;
inline constexpr int kLargePoolSlots = 2000;

struct BlockRef {
  std::uint8_t* data = nullptr;
  std::int16_t length = 0;
};

// What tells the stored bytes of TARQ.IXA and TARQ.IXB apart without reading
// them: each file's device, inode, size and its modification and change
// times to the nanosecond. Any write gives a file a change time of the
// moment it happens, which no one can set back.
struct Block_Files_Identity {
  struct File {
    std::int64_t device = 0, inode = 0, size = 0, modified_ns = 0, changed_ns = 0;
    bool operator==(const File&) const = default;
  };
  File ixa, ixb;
  bool operator==(const Block_Files_Identity&) const = default;
};

// How long before a file's stamps are taken they must lie for its identity to
// be trusted: a write within the same tick of the file system's clock could
// leave every stamp as it was. Stamps kept to whole seconds or to steps of
// 10 ms may come from a coarse file system (two seconds on some); stamps
// with finer parts come from one that stamps by the system's clock tick (at
// most 10 ms), which a tenth of a second outlasts.
inline constexpr std::int64_t kStampSettleNanoseconds = 2'000'000'000;
inline constexpr std::int64_t kFineStampSettleNanoseconds = 100'000'000;
inline constexpr std::int64_t kCoarseStampStepNanoseconds = 10'000'000;

// One file's identity from its status.
Block_Files_Identity::File File_Identity_Of(const struct stat& status);
// Whether the stamps of every file given lie far enough in the past for the
// files' identities to be trusted (see above).
bool Stamps_Settled(std::initializer_list<Block_Files_Identity::File> files);

struct NewBlockRef {
  std::int32_t number = 0;
  std::uint8_t* data = nullptr;
};

class BlockManager {
 public:
  explicit BlockManager(ErrorReport& report);
  ~BlockManager();
  BlockManager(const BlockManager&) = delete;
  BlockManager& operator=(const BlockManager&) = delete;

  // Settings the database open and the host give the store.
  bool concurrent = false;          // TARQ.CFG CONCURRENT
  bool version_check_off = false;   // host accepts an index of another version
  bool large_pool_requested = false;  // one open with 2,000 slots, then cleared
  bool index_busy = false;          // another process was changing the index
  std::int16_t ansi_code_page = 1252;
  std::function<void(int milliseconds)> delay;  // waits between lock retries
  std::function<void()> flush_catalogue;        // flushes TARQ.IXC with the block files
  std::function<std::int64_t()> catalogue_bytes;  // size of TARQ.IXC for Index_File_Size

  // The new block files (IndexFile::Create: kCreateNew for a rebuild's side
  // files, which nothing at their names may stand in for).
  void Create_Block_Files(const std::string& index_base_name,
                          OpenDisposition disposition = OpenDisposition::kCreateAlways);
  void Open_Block_Files(const std::string& index_base_name, bool for_update, FileAccessMode mode);
  void Write_Index_Header();
  void Mark_Index_Updating();
  void End_Index_Update();
  void Flush_Index();
  // Writes every changed buffer and empties the pool; an update in progress
  // stays marked incomplete (for callers that only need the memory back).
  void Write_Back_Buffers() { Flush_All_Blocks(true); }
  void Close_Block_Files();
  void Reopen_Block_Files();
  void Refresh_Index_Header();

  BlockRef Get_Block(std::int32_t n);
  NewBlockRef New_Block(std::int16_t length);
  std::uint8_t* Resize_Block(std::int32_t n, std::int16_t new_length);
  void Mark_Block_Dirty(std::int32_t n);
  void Free_Block(std::int32_t n);
  void Flush_Block(std::int32_t n);
  void Release_Block_Buffer(std::int32_t n);
  void Lock_Block(std::int32_t n);
  void Unlock_Block(std::int32_t n);

  std::int32_t Tree_Root(int tree) const { return image_.header.tree_root[tree - 1]; }
  void Set_Tree_Root(int tree, std::int32_t block) { image_.header.tree_root[tree - 1] = block; }
  std::int32_t Tree_Entry_Count(int tree) const { return image_.header.tree_entries[tree - 1]; }
  void Set_Tree_Entry_Count(int tree, std::int32_t count) { image_.header.tree_entries[tree - 1] = count; }
  void Increment_Tree_Change_Count(int tree);
  std::int32_t Tree_Change_Count(int tree);

  // Direct reads for the indexing code: a directory record, and block bytes
  // straight from TARQ.IXB without the pool (false when they fail).
  bool Read_Block_Entry(std::int32_t n, TBlockDirectoryEntry& entry);
  bool Read_Block_Data(std::int32_t address, std::uint8_t* buffer, std::int16_t length);
  bool Read_Block_Bytes(void* buffer, std::size_t count, std::int64_t position);
  // Directory records first..first+count-1 in one read, for a reader holding
  // the index exclusively (no record locks are looked for).
  bool Read_Block_Entries(std::int32_t first, std::int32_t count, TBlockDirectoryEntry* entries);
  // Whether a directory record names a block within TARQ.IXB; posts the
  // damage when it does not.
  bool Check_Block_Entry(const TBlockDirectoryEntry& entry);
  // Where a block at `address` (a directory record's) begins in TARQ.IXB.
  std::int64_t BytePosition(std::int32_t address) const;

  std::int64_t Index_File_Size(char letter) const;
  // One past the highest block number: the directory's record count, or in
  // a CD-optimised index (blocks named by address) the size of TARQ.IXB.
  std::int64_t Block_Number_End() const {
    return image_.header.cd_optimised ? Index_File_Size('B') : Index_File_Size('A') / 6;
  }
  std::int32_t Buffer_Pool_Bytes() const;
  // The block files' identity when every block this manager hands out now is
  // the files' stored bytes under that identity: the pool was last emptied
  // while the files' stamps had settled, nothing is written or locked through
  // this manager (read-only, not concurrent), and the files still have the
  // identity they had then. Empty otherwise, and a reader compares bytes.
  std::optional<Block_Files_Identity> Settled_Identity() const;
  // A read-only pool filled while the files' stamps had not settled is
  // emptied once they have, so that it gets an identity (for a caller between
  // reads, such as the start of a find: block buffers handed out go).
  void Settle_Pool_Identity();
  void Check_Io(int result, std::int64_t position, char file_letter, char operation);

  TIndexHeader& Header() { return image_.header; }
  const IndexHeaderImage& HeaderImage() const { return image_; }
  bool PoolExists() const { return !slots_.empty(); }
  bool OpenForUpdate() const { return open_for_update_; }
  FileAccessMode CurrentMode() const { return current_mode_; }
  void SetCurrentMode(FileAccessMode mode) { current_mode_ = mode; }
  // Names the index and its mode before its catalogue opens, so that the I/O
  // check of that open reports against the right file and mode.
  void Prepare_Index(const std::string& index_base_name, FileAccessMode mode) {
    base_name_ = index_base_name;
    current_mode_ = mode;
  }
  // The index folder followed by "TARQ": the base of the index file names.
  const std::string& Index_Base_Name() const { return base_name_; }
  std::int32_t NextNewBlock() const { return next_new_block_; }
  std::int32_t FirstFreeBlock() const { return first_free_block_; }
  int PoolSize() const { return static_cast<int>(slots_.size()); }
  // Number of block reads from TARQ.IXB since the files were opened.
  std::int64_t BlockReads() const { return block_reads_; }
  // The coded blocks of a compressed index decoded since the files were
  // opened (a limit of 0 turns it off).
  const Decoded_Block_Cache& Decoded_Blocks() const { return decoded_blocks_; }
  void Set_Decoded_Blocks_Limit(std::size_t bytes) { decoded_blocks_.Set_Limit(bytes); }

 private:
  struct Slot {
    std::int32_t block = 0;
    int older = -1;  // use order: towards the least recently used end
    int newer = -1;
    std::vector<std::uint8_t> buffer;
    std::int32_t address = 0;
    std::int16_t length = 0;
    std::int16_t stored_length = 0;
    bool changed = false;
    bool entry_changed = false;
    bool locked = false;
  };

  // block_file.cpp: files, header, directory and space.
  void Report_Io(int result, std::int64_t position, char file_letter, char operation);
  void ReadHeaderImage();
  void Write_Block_Entry(std::int32_t n, const TBlockDirectoryEntry& entry);
  void Write_Block_Bytes(const void* buffer, std::size_t count, std::int64_t position);
  void Write_Block_Data(std::int32_t address, const std::uint8_t* buffer, std::int16_t length);
  void Write_Free_Space_Record(std::int32_t address, std::int32_t next, std::uint16_t marker);
  std::int32_t Allocate_Space(std::int16_t length);
  void Give_Space_To_Class(std::int32_t address, std::int16_t stored_length, std::uint16_t marker);
  bool ReadCdBlock(std::int32_t n, std::vector<std::uint8_t>& data);
  const Huffman_Decoder* DecoderOf(int kind);
  void WriteRecordZero();
  void RefreshFileEnds();

  // block_pool.cpp: the buffer pool.
  void Init_Buffer_Pool(int size);
  int FindSlot(std::int32_t n) const;
  void ClearSlot(int slot);
  void Touch(int slot);
  void Age(int slot);
  void Unlink(int slot);
  void Evict_Block_Buffer();
  int TakeFreeSlot();
  void Write_Back_Block(int slot);
  void Flush_All_Blocks(bool drop);
  void Lock_Slot(int slot);
  void Unlock_Slot(int slot);
  void ForgetLast(std::int32_t n);
  bool Read_Files_Identity(Block_Files_Identity& identity) const;

  ErrorReport& report_;
  std::string base_name_;
  IndexFile ixa_;
  IndexFile ixb_;
  IndexHeaderImage image_{};
  FileAccessMode open_mode_ = FileAccessMode::kRead;
  FileAccessMode current_mode_ = FileAccessMode::kRead;
  bool open_for_update_ = false;
  bool header_loaded_ = false;
  std::int32_t first_free_block_ = 0;
  std::int32_t next_new_block_ = 1;
  std::int32_t end_address_ = kFirstBlockAddress;
  int retry_count_ = 0;
  bool retry_ = false;
  std::int64_t block_reads_ = 0;
  // One per code of a compressed index, made from its stored decode tree when
  // the first block of its kind is read; kept while the files are open.
  std::array<std::unique_ptr<Huffman_Decoder>, 3> decoders_;  // by kind
  Decoded_Block_Cache decoded_blocks_;  // emptied with the decoders

  std::vector<Slot> slots_;
  std::unordered_map<std::int32_t, int> lookup_;
  std::vector<int> free_slots_;  // back = next to take
  int least_recent_ = -1;
  int most_recent_ = -1;
  std::int32_t last_block_ = 0;
  int last_slot_ = -1;
  // The files' identity when the pool was last emptied, if their stamps had settled then.
  std::optional<Block_Files_Identity> pool_identity_;
};

}  // namespace brev::engine
