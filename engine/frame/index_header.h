// On-disk records of the index block files.
//
// TARQ.IXB: bytes 0..430 the index header, 431..3,326 the free-space table
// (362 size classes), 3,327..3,329 padding, block spaces from byte 3,330
// (address 555) on. Addresses count 6-byte units from the start of the file.
// TARQ.IXA: one 6-byte directory record per block number; record 0 holds the
// head of the chain of freed block numbers and a copy of the update count.
// All integers are little-endian.
//
// Invariants (kept and checked by the block manager):
// - An index opens only when its signature is kIndexSignature (else 2019),
//   its version is kIndexVersion unless the host switched the check off
//   (else 2020), and updates_incomplete is 0 (else 2008); a read-only open
//   of a CONCURRENT index is let through, as its updater may be at work.
//   An open refused by these checks writes nothing, so an index left
//   mid-update stays refused at every later open.
// - updates_incomplete is 1 on disk from the open for update until the end
//   of the update, when the blocks are written first, then the header with
//   0, then directory record 0.
// - The chain of freed block numbers (its head in record 0, each freed block's
//   record holding the next in place of an address) stays within TARQ.IXA; any
//   other directory record has a length of 0..kMaxBlockLength and an address
//   of 0 (no space, length 0) or, in an index of the current version, a space
//   that begins at kFirstBlockAddress or later and ends within TARQ.IXB; the
//   head and the next link of a free-space class lie within TARQ.IXB; a block
//   of a CD-optimised index is at most kMaxBlockLength bytes
//   (kMaxCodedBlockLength coded). Each is checked before it is used, and
//   damage is error 2029. A class's count is advisory.
// - Tree roots and code-table blocks are block numbers, checked as every block
//   number is when its block is read. The other numbers (counts, dates,
//   settings bytes) are taken as stored.
// - In a CONCURRENT index the three change counts that readers poll lie at
//   byte kSharedChangeCountOffset (within the compression ranges, which only a
//   CD-optimised index uses, and that one is never written), and a header
//   write puts the counts there instead of the image's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brev::engine {

inline constexpr std::int16_t kIndexVersion = 1364;
inline constexpr char kIndexSignature[] = "JW/TARQ Full Text Index File. ";
inline constexpr int kSignatureLength = 30;
inline constexpr int kMaxBlockLength = 2172;
inline constexpr int kMaxCodedBlockLength = 3000;  // a Huffman-coded block's bytes
inline constexpr int kSizeClasses = 362;  // kMaxBlockLength / 6
inline constexpr int kHeaderBytes = 431;
inline constexpr int kHeaderAndTableBytes = 3327;
inline constexpr int kFirstBlockAddress = 555;  // Round_Block_Size(3,327) / 6
inline constexpr int kSharedChangeCountOffset = 372;
inline constexpr std::uint16_t kMovedBlockMarker = 0x1234;

struct [[gnu::packed]] CompressedRange {
  std::int32_t first_block;
  std::int32_t last_block;
  std::int32_t code_table_block;
};

struct [[gnu::packed]] TIndexHeader {
  char signature[30];
  std::uint8_t eof_marks[2];  // 0x1A 0x1A
  std::int16_t version;
  std::int32_t created;       // DOS date-time
  std::int32_t last_update;   // DOS date-time of the last open for update
  std::uint8_t updates_incomplete;
  std::int16_t update_count;
  std::int32_t tree_root[3];
  std::int32_t tree_entries[3];
  std::uint8_t char_class[256];
  std::int32_t document_count;
  std::int32_t total_words;
  std::int32_t indexed_words;
  std::int16_t common_words;
  std::uint8_t unused339;
  std::int32_t change_count[3];
  std::uint8_t creation_drive;
  std::int16_t archive_scramble;  // 0 in an index this store creates; the archive readers own it
  std::uint8_t cd_optimised;
  std::uint8_t compressed;
  CompressedRange ranges[3];
  std::uint8_t title_contains_sum;
  std::uint8_t title_after;
  std::uint8_t date_recognition;
  std::uint8_t dot_handling;
  std::uint8_t file_name_indexing;
  std::uint8_t number_recognition;
  std::uint8_t summary_indexing;
  std::uint8_t language;
  std::int16_t code_page;
  std::uint8_t unused403[28];
};

struct [[gnu::packed]] FreeSpaceClass {
  std::int32_t first;  // address of the first free space of the class, 0 = none
  std::int32_t count;
};

struct [[gnu::packed]] IndexHeaderImage {
  TIndexHeader header;
  FreeSpaceClass free_space[kSizeClasses];  // class k at index k - 1
};

struct [[gnu::packed]] TBlockDirectoryEntry {
  std::int32_t address;  // 6-byte units; record 0: first free block number
  std::int16_t length;   // bytes; record 0: copy of the update count
};

static_assert(sizeof(TIndexHeader) == kHeaderBytes);
static_assert(offsetof(TIndexHeader, version) == 32);
static_assert(offsetof(TIndexHeader, created) == 34);
static_assert(offsetof(TIndexHeader, updates_incomplete) == 42);
static_assert(offsetof(TIndexHeader, update_count) == 43);
static_assert(offsetof(TIndexHeader, tree_root) == 45);
static_assert(offsetof(TIndexHeader, tree_entries) == 57);
static_assert(offsetof(TIndexHeader, char_class) == 69);
static_assert(offsetof(TIndexHeader, document_count) == 325);
static_assert(offsetof(TIndexHeader, common_words) == 337);
static_assert(offsetof(TIndexHeader, change_count) == 340);
static_assert(offsetof(TIndexHeader, creation_drive) == 352);
static_assert(offsetof(TIndexHeader, archive_scramble) == 353);
static_assert(offsetof(TIndexHeader, cd_optimised) == 355);
static_assert(offsetof(TIndexHeader, ranges) == 357);
static_assert(offsetof(TIndexHeader, title_contains_sum) == 393);
static_assert(offsetof(TIndexHeader, language) == 400);
static_assert(offsetof(TIndexHeader, code_page) == 401);
static_assert(sizeof(IndexHeaderImage) == kHeaderAndTableBytes);
static_assert(offsetof(IndexHeaderImage, free_space) == 431);
static_assert(sizeof(TBlockDirectoryEntry) == 6);

}  // namespace brev::engine
