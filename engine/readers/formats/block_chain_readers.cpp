// MultiMate, Wang word processing and Wang WP Plus: text in chains of
// blocks (512 bytes, 1,024 for Wang word processing). The current block is
// kept at the start of the reader buffer (reader_value names it, -1 for
// none); a seek forgets it, so a saved position is enough to go on from. A
// chain longer than the file has blocks ends the document.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

constexpr std::int64_t kBlock = 512;
constexpr std::int32_t kPageTableBlock = 1;
constexpr std::int32_t kMultiMateText = 510;
constexpr std::int32_t kWangPlusTextStart = 24;
// The byte count: the offset in the block (low 10 bits) and, above them,
// the number of block steps taken.
constexpr int kStepShift = 10;
constexpr std::int32_t kOffsetMask = (1 << kStepShift) - 1;

constexpr std::int64_t kWangBlock = 1024;

std::int64_t Block_Count(const ReaderState& r, std::int64_t size = kBlock) {
  return r.file ? Record_File_Size(*r.file) / size : 0;
}

// Block `block` of `size` bytes into the reader buffer: the first half (the
// current block) or, for 512-byte blocks, the second half.
bool Load_Block(ReaderState& r, std::int64_t block, std::size_t half, std::int64_t size = kBlock) {
  if (half == 0 && r.reader_value == block) return true;
  std::vector<std::uint8_t> bytes;
  if (block < 0 || block >= Block_Count(r, size) || !Read_Document_Bytes(r, block * size, size, bytes)) return false;
  std::memcpy(r.buffer.data() + half * kBlock, bytes.data(), size);
  if (half == 0) r.reader_value = static_cast<std::int32_t>(block);
  return true;
}

std::int32_t Offset_In_Block(const ReaderState& r) { return r.position.offset & kOffsetMask; }

// Moves to `block`; a step from one block to the next of a chain is
// counted, and false when the chains grew longer than the file has blocks.
// Page starts and page ends are not counted: the page table bounds them.
bool Step_To(ReaderState& r, std::uint32_t block, std::int32_t offset, bool counted = true) {
  const std::int32_t steps = (r.position.offset >> kStepShift) + (counted ? 1 : 0);
  if (steps > Block_Count(r) + 1) return false;
  r.position.offset = steps << kStepShift | offset;
  r.position.tertiary = static_cast<std::int32_t>(block);
  return true;
}

// --- MultiMate -------------------------------------------------------------
// The tertiary word is the current block (1: the page table, between
// pages), the secondary word the next page (from 1). reader_value2 is 2 for
// 16-bit page and block numbers, 1 for 8-bit ones.

enum class MmUnit { kByte, kPageEnd, kEnd };

std::uint32_t Mm_Number(const ReaderState& r, std::size_t at) {
  return r.reader_value2 == 2 ? Buffer_Word16(r, at) : r.buffer[at];
}

MmUnit MultiMate_Byte(ReaderState& r, std::uint8_t& byte) {
  for (;;) {
    auto block = static_cast<std::uint32_t>(r.position.tertiary);
    if (block == kPageTableBlock) {
      // The next page's first block, from the page table in the second half.
      const std::size_t at = static_cast<std::size_t>(kBlock) + (r.position.secondary - 1) * r.reader_value2;
      if (r.position.secondary == 0 || at + 2 > 2 * static_cast<std::size_t>(kBlock)) return MmUnit::kEnd;
      const std::uint32_t first = Mm_Number(r, at);
      ++r.position.secondary;
      if (first <= kPageTableBlock || !Step_To(r, first, 0, false)) return MmUnit::kEnd;
      continue;
    }
    if (!Load_Block(r, block, 0)) return MmUnit::kEnd;
    const std::int32_t offset = Offset_In_Block(r);
    if (offset < kMultiMateText) {
      byte = r.buffer[static_cast<std::size_t>(2 + offset)];
      r.position.offset = (r.position.offset & ~kOffsetMask) | (offset + 1);
      return MmUnit::kByte;
    }
    // The block's head names the next block of the page.
    const std::uint32_t next = Mm_Number(r, 0);
    if (next == block) return MmUnit::kEnd;
    if (!Step_To(r, next, 0, next != kPageTableBlock)) return MmUnit::kEnd;
    if (next == kPageTableBlock) return MmUnit::kPageEnd;
  }
}

// --- Wang WP Plus ----------------------------------------------------------
// The secondary word is the current block (0 ends the document); its text
// runs from offset 24 to the count at 6, and the value at 2 names the next.

bool Wang_Plus_Byte(ReaderState& r, std::uint8_t& byte) {
  for (;;) {
    const std::uint32_t block = r.position.secondary;
    if (block == 0 || !Load_Block(r, block, 0)) return false;
    const std::int32_t offset = std::max(Offset_In_Block(r), kWangPlusTextStart);
    const auto end = static_cast<std::int32_t>(std::min<std::uint32_t>(Buffer_Word16(r, 6), kBlock));
    if (offset < end) {
      byte = r.buffer[static_cast<std::size_t>(offset)];
      r.position.offset = (r.position.offset & ~kOffsetMask) | (offset + 1);
      return true;
    }
    const std::uint32_t next = Buffer_Word16(r, 2);
    if (!Step_To(r, 0, kWangPlusTextStart)) return false;
    r.position.secondary = next;
  }
}

// --- Wang word processing --------------------------------------------------
// The byte count packs the block (bits 20 up), the page (bits 12-19) and the
// offset in the block (bits 0-11, counted from 1); the secondary word counts
// the steps from one block of a page to the next (page starts are bounded by
// the page list). Block 0 holds the page list; block 0 as the current block
// means "between pages".

constexpr int kWangBlockShift = 20;
constexpr int kWangPageShift = 12;
constexpr std::int32_t kWangOffsetMask = (1 << kWangPageShift) - 1;
constexpr std::size_t kWangPageList = 264;
constexpr std::int32_t kWangPageText = 0x50;
constexpr std::int32_t kWangLastPage = 120;
constexpr std::int32_t kWangBlockText = 1022;  // the last two bytes name the next block
constexpr std::uint8_t kWangBlockEnd = 0x1F;

bool Wang_Move(ReaderState& r, std::uint32_t block, std::int32_t page, std::int32_t offset, bool counted) {
  if (counted && static_cast<std::int64_t>(++r.position.secondary) > Block_Count(r, kWangBlock) + 1) return false;
  if (block >= 0x800) return false;
  r.position.offset = static_cast<std::int32_t>(block << kWangBlockShift) | page << kWangPageShift | offset;
  return true;
}

bool Wang_Byte(ReaderState& r, std::uint8_t& byte) {
  for (;;) {
    const auto block = static_cast<std::uint32_t>(r.position.offset) >> kWangBlockShift;
    const std::int32_t page = (r.position.offset >> kWangPageShift) & 0xFF;
    if (block == 0) {
      // A page change: the page list names the page's first block.
      if (page > kWangLastPage || !Load_Block(r, 0, 0, kWangBlock)) return false;
      const std::uint32_t first = Buffer_Word16(r, kWangPageList + 2 * static_cast<std::size_t>(page));
      if (first == 0xFFFF || first >= Block_Count(r, kWangBlock) ||
          !Wang_Move(r, first, page + 1, kWangPageText + 1, false))
        return false;
      continue;
    }
    if (!Load_Block(r, block, 0, kWangBlock)) return false;
    const std::int32_t offset = r.position.offset & kWangOffsetMask;
    if (offset <= kWangBlockText) {
      byte = r.buffer[static_cast<std::size_t>(offset - 1)];
      if (byte != kWangBlockEnd) {
        ++r.position.offset;
        return true;
      }
    }
    // The rest of the page goes on in the block the last two bytes name.
    const std::uint32_t next = Buffer_Word16(r, kWangBlockText);
    if (!Wang_Move(r, next == 0xFFFF ? 0 : next, page, 1, next != 0xFFFF && next != 0)) return false;
  }
}

// The Wang characters of both formats; WP Plus also ends paragraphs with
// 0x88.
using BlockByte = bool (*)(ReaderState& r, std::uint8_t& byte);

void Read_Wang_Text(ReaderState& r, BlockByte next, bool plus) {
  std::uint8_t b = 0;
  for (;;) {
    if (!next(r, b)) {
      r.current = rc::kEnd;
      return;
    }
    if (b != 0x86) break;
    // A dropped run, ended by a paragraph mark or a tab.
    while (next(r, b) && b != 0x83 && b != 0x82) {
    }
    if (b == 0x83 || b == 0x82) {
      r.current = b == 0x83 ? rc::kParagraph : rc::kTab;
      return;
    }
  }
  r.current = plus && b == 0x88 ? rc::kParagraph : b >= 0x80 ? ' ' : b;
}

bool File_Is_Blocks(const ReaderState& r, std::int64_t minimum) {
  const std::int64_t size = r.file ? Record_File_Size(*r.file) : 0;
  return size % kBlock == 0 && size >= minimum;
}

std::optional<std::int32_t> Forget_Block(ReaderState& r) {
  r.reader_value = -1;
  return 0;
}

}  // namespace

void Read_MultiMate_Character(ReaderState& r) {
  for (;;) {
    std::uint8_t b = 0;
    const MmUnit unit = MultiMate_Byte(r, b);
    if (unit == MmUnit::kEnd) {
      r.current = rc::kEnd;
      return;
    }
    if (unit == MmUnit::kPageEnd) {
      r.current = rc::kPage;
      return;
    }
    if (b >= 0x1F && b <= 0x7F) {
      r.current = b;
      return;
    }
    int skip = 0;
    std::uint8_t out = 0;
    switch (b) {
      case 0x04:
      case 0x11:
      case 0xAE:
        out = rc::kParagraph;
        break;
      case 0x09:
      case 0xAF:
      case 0xFE:
        out = rc::kTab;
        break;
      case 0x1A:
      case 0x1D:
        out = rc::kIndent;
        break;
      case 0x9E:
      case 0xFF:
        skip = 1;
        break;
      case 0x9F:
      case 0xC3:
      case 0xD7:
      case 0xED:
        out = ' ';
        break;
      case 0xE6:
        skip = 3;
        break;
      case 0xF7:
        out = '-';
        break;
      case 0xB3: {
        // Dropped up to the next 0xAE, which then gives its paragraph mark.
        MmUnit u = MmUnit::kByte;
        while ((u = MultiMate_Byte(r, b)) != MmUnit::kEnd && !(u == MmUnit::kByte && b == 0xAE)) {
        }
        out = u == MmUnit::kEnd ? rc::kEnd : rc::kParagraph;
        break;
      }
      default:
        break;
    }
    for (int i = 0; i < skip; ++i)
      if (MultiMate_Byte(r, b) == MmUnit::kEnd) out = rc::kEnd;
    if (out != 0) {
      r.current = out;
      return;
    }
  }
}

void Read_Wang_Character(ReaderState& r) { Read_Wang_Text(r, Wang_Byte, false); }

void Read_Wang_Plus_Character(ReaderState& r) { Read_Wang_Text(r, Wang_Plus_Byte, true); }

ReaderFormat MultiMate_Reader_Format() {
  ReaderFormat multimate = Reader_Format_Of(Read_MultiMate_Character, [](ReaderState& r) {
    if (!File_Is_Blocks(r, 2 * kBlock) || r.buffer_count < 1024) return false;
    const auto& b = r.buffer;
    if (!((b[414] == '/' && b[417] == '/') || (b[406] == '/' && b[409] == '/'))) return false;
    r.reader_value2 = b[511] == 4 ? 2 : 1;
    r.block_size = static_cast<std::int16_t>(kBlock);
    r.position = ReaderPosition{0, 1, kPageTableBlock};
    r.reader_value = -1;
    return Load_Block(r, kPageTableBlock, 1);
  });
  // The page table goes back into the buffer's second half after a seek.
  multimate.seek = [](ReaderState& r) -> std::optional<std::int32_t> {
    Forget_Block(r);
    return Load_Block(r, kPageTableBlock, 1) ? 0 : 1;
  };
  return multimate;
}

ReaderFormat Wang_Plus_Reader_Format() {
  ReaderFormat wang_plus = Reader_Format_Of(Read_Wang_Plus_Character, [](ReaderState& r) {
    std::vector<std::uint8_t> first;
    if (!File_Is_Blocks(r, 3 * kBlock) || r.buffer_count < 1 || r.buffer[0] != 0xFF ||
        !Read_Document_Bytes(r, 2048 + 25, 2, first))
      return false;
    r.position = ReaderPosition{kWangPlusTextStart, static_cast<std::uint32_t>(first[0] | first[1] << 8), 0};
    r.reader_value = -1;
    return true;
  });
  wang_plus.seek = Forget_Block;
  return wang_plus;
}

ReaderFormat Wang_Reader_Format() {
  ReaderFormat wang = Reader_Format_Of(Read_Wang_Character, [](ReaderState& r) {
    r.position = ReaderPosition{};
    r.reader_value = -1;
    return true;
  });
  wang.seek = Forget_Block;
  return wang;
}

}  // namespace brev::engine
