// Static Huffman codes for the blocks of a compressed CD index: one code per
// kind of block (1 reference block, 2 tree page, 3 line-checkpoint block).
//
// Only the bytes a code can shrink are coded; block numbers that become file
// addresses are written as raw 8-bit bytes:
// - kind 1: bytes 0-1 coded; when bit 7 of byte 1 is clear bytes 2-5 raw (the
//   next-block pointer); the rest coded.
// - kind 2: byte 0 coded; bytes 2-5 raw; then each item in offset-table order:
//   its kind byte coded, a kind-3 item's page reference raw, the rest of the
//   item coded. Byte 1 and the offset table are not stored, so a page decodes
//   compacted, its items packed from byte 126 with fresh offsets.
// - kind 3: bytes 0-5 raw, the rest coded.
// Bits are packed from bit 7 down; a code is written from its first branch on.
//
// The stored form of a code is a decode tree of 1,026 bytes: int16 255, then
// for inner node k (1..255) the int16 children for bit 0 and bit 1 at int16
// positions 2k-1 and 2k; a child of 0 or below is the leaf of byte -child;
// the root is node 255.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brev::engine {

inline constexpr int kHuffmanTreeBytes = 1026;
inline constexpr int kHuffmanOutputLimit = 3000;  // bytes of one coded block
inline constexpr int kHuffmanWorkBuffer = 2182;   // bytes a block decodes into at most

using Huffman_Counts = std::array<std::uint64_t, 256>;

struct Huffman_Code_Entry {
  std::uint32_t code = 0;  // right-aligned; meaningful when length <= 32
  std::int16_t length = 0;
};

struct Huffman_Code {
  std::array<std::uint8_t, kHuffmanTreeBytes> tree{};
  std::array<Huffman_Code_Entry, 256> table{};
};

// Why a coding step failed: the message text and the engine error for it.
struct Huffman_Failure {
  int code = 0;
  std::string text;
};

// An item of a tree page: where it begins and its kind (1, 2 or 3).
struct Tree_Page_Item {
  int at = 0;
  std::uint8_t kind = 0;
};
struct Tree_Page_Items {
  int count = 0;
  std::array<Tree_Page_Item, 60> items{};
};
// The items of a tree page in offset-table order; false when its count,
// offsets, kinds or keys do not fit its length.
bool Read_Tree_Page_Items(const std::uint8_t* page, int length, Tree_Page_Items& out);
// Where an item's page reference (kind 3) and data reference lie.
inline int Item_Page_Reference_At(const Tree_Page_Item& item) { return item.at + 1; }
inline int Item_Data_Reference_At(const Tree_Page_Item& item) { return item.at + (item.kind == 3 ? 5 : 1); }

// The number of stored bytes of a coded block of `bits` bits.
inline int Huffman_Stored_Bytes(int bits) { return (bits - 1) / 8 + 1; }

// Adds the bytes of `block` that the kind codes to `counts`; false when a
// tree page's count or offsets do not fit its length.
bool Huffman_Count_Record(const std::uint8_t* block, int length, int kind, Huffman_Counts& counts);

// The code of the counts (every byte value gets one); false ("HrHuff-01")
// when a byte that occurs would need more than 32 bits.
bool Huffman_Build_Code(const Huffman_Counts& counts, Huffman_Code& code, Huffman_Failure& failure);

// Codes one block into `out` (cleared first); the bit count, or -1 with the
// failure: "HrHuff-02" past 3,000 bytes, "Huff-05/<length>" for a byte with
// no usable code, 2029 for a damaged tree page.
int Huffman_Encode_Record(const std::uint8_t* block, int length, int kind, const Huffman_Code& code,
                          std::vector<std::uint8_t>& out, Huffman_Failure& failure);
// The bit count Huffman_Encode_Record gives, or -1 with its failure, without
// writing the coded bytes.
int Huffman_Coded_Bits(const std::uint8_t* block, int length, int kind, const Huffman_Code& code,
                       Huffman_Failure& failure);

// A decoder of one stored tree, checked once: every child names an inner node
// 1..255 or a leaf, and no node is reached twice from the root. The block
// files read a compressed index's coded blocks through it.
class Huffman_Decoder final {
 public:
  // Null when the tree is damaged.
  static std::unique_ptr<Huffman_Decoder> From_Tree(const std::uint8_t* tree, int length);

  // Never reads past the coded bytes nor writes past the work buffer; false
  // when the bits end inside a symbol or a page, a page holds over 60 items,
  // or the block grows beyond 2,182 bytes.
  bool Decode(int kind, const std::uint8_t* coded, int bit_count, std::vector<std::uint8_t>& plain) const;

 private:
  // What the next kLookupBits bits hold: up to three whole codes (their
  // bytes, `bits` for all, `first_bits` for the first), or, when the first
  // code is longer, the inner node those bits lead to.
  static constexpr int kLookupSymbols = 3;
  struct Lookup_Entry {
    std::array<std::uint8_t, kLookupSymbols> symbols{};
    std::uint8_t count = 0;
    std::uint8_t bits = 0;
    std::uint8_t first_bits = 0;
    std::int16_t node = 0;
  };
  // The same lookup packed into four bytes for the loop over whole lookups:
  // in memory order the symbols, then count | bits << 2 (count 0: a code
  // longer than a lookup). A quarter of the table's size, so it stays in the
  // first-level cache; read as one word.
  using Packed_Lookup = std::uint32_t;
  static constexpr int kPackedCountShift = std::endian::native == std::endian::little ? 24 : 0;
  static constexpr int kLookupBits = 12;

  class Bit_Reader;
  struct Output;
  int Read_Symbol(Bit_Reader& reader) const;
  bool Decode_Into(int kind, Bit_Reader& reader, Output& out) const;

  std::array<std::array<std::int16_t, 2>, 256> children_{};  // by inner node number
  std::array<Lookup_Entry, 1 << kLookupBits> lookup_{};
  std::array<Packed_Lookup, 1 << kLookupBits> packed_{};
  void Build_Lookups();
};

}  // namespace brev::engine
