#include "engine/frame/huffman_code.h"

#include <cstring>
#include <functional>

namespace brev::engine {

namespace {

constexpr int kInnerNodes = 255;
constexpr int kMaxPageItems = 60;
constexpr int kPageItemsStart = 126;
constexpr int kMaxUsedCodeLength = 32;
constexpr int kRebuildFailure = 1003;
constexpr int kDamaged = 2029;

std::int16_t Int16_At(const std::uint8_t* bytes, int at) {
  std::int16_t value;
  std::memcpy(&value, bytes + at, 2);
  return value;
}

// Bytes of a tree page item after its kind byte: the coded part before the
// key (data reference, field) and the raw page reference in front of it.
struct Item_Layout {
  int raw;
  int coded;
};

bool Item_Layout_Of(std::uint8_t kind, Item_Layout& layout) {
  switch (kind) {
    case 1:
      layout = {0, 5};
      return true;
    case 2:
      layout = {0, 9};
      return true;
    case 3:
      layout = {4, 9};
      return true;
    default:
      return false;
  }
}

// Visits the bytes of a block in stored order: emit(byte, coded). False when
// a tree page's count or item offsets do not fit its length.
template <typename Emit>
bool Walk_Record(const std::uint8_t* block, int length, int kind, Emit&& emit) {
  auto run = [&](int first, int last, bool coded) {
    for (int i = first; i <= last && i < length; ++i)
      if (!emit(block[i], coded)) return false;
    return true;
  };
  switch (kind) {
    case 1:
      if (length >= 2 && (block[1] & 0x80)) return run(0, length - 1, true);
      return run(0, 1, true) && run(2, 5, false) && run(6, length - 1, true);
    case 3:
      return run(0, 5, false) && run(6, length - 1, true);
    case 2: {
      Tree_Page_Items page;
      if (!Read_Tree_Page_Items(block, length, page)) return false;
      if (!run(0, 0, true) || !run(2, 5, false)) return false;
      for (int i = 0; i < page.count; ++i) {
        const int at = page.items[i].at;
        Item_Layout layout{};
        Item_Layout_Of(page.items[i].kind, layout);
        const int key_length_at = at + layout.raw + layout.coded;
        if (!run(at, at, true) || !run(at + 1, at + layout.raw, false) ||
            !run(at + 1 + layout.raw, key_length_at + block[key_length_at], true))
          return false;
      }
      return true;
    }
    default:
      return false;
  }
}

struct Build_Node {
  std::uint64_t weight = 0;
  int child[2] = {-1, -1};  // indices into the node list; -1 for a leaf
  int number = 0;           // post-order number of an inner node
};

// Slot 1..256 with the smallest weight, the first of equals; 0 when empty.
int Take_Smallest(std::array<int, 257>& slots, const std::vector<Build_Node>& nodes) {
  int best = 0;
  for (int s = 1; s <= 256; ++s)
    if (slots[s] >= 0 && (best == 0 || nodes[slots[s]].weight < nodes[slots[best]].weight)) best = s;
  return best;
}

}  // namespace

bool Read_Tree_Page_Items(const std::uint8_t* page, int length, Tree_Page_Items& out) {
  if (length < kPageItemsStart) return false;
  const int count = Int16_At(page, 0);
  if (count < 0 || count > kMaxPageItems) return false;
  out.count = count;
  for (int i = 0; i < count; ++i) {
    const int at = 125 + Int16_At(page, 6 + 2 * i);
    Item_Layout layout{};
    if (at < kPageItemsStart || at >= length || !Item_Layout_Of(page[at], layout)) return false;
    const int key_length_at = at + layout.raw + layout.coded;
    if (key_length_at >= length || key_length_at + page[key_length_at] >= length) return false;
    out.items[static_cast<std::size_t>(i)] = {at, page[at]};
  }
  return true;
}

bool Huffman_Count_Record(const std::uint8_t* block, int length, int kind, Huffman_Counts& counts) {
  return Walk_Record(block, length, kind, [&](std::uint8_t byte, bool coded) {
    if (coded) ++counts[byte];
    return true;
  });
}

bool Huffman_Build_Code(const Huffman_Counts& counts, Huffman_Code& code, Huffman_Failure& failure) {
  std::vector<Build_Node> nodes(256);
  std::array<int, 257> slots{};
  slots[0] = -1;
  for (int b = 0; b < 256; ++b) {
    nodes[b].weight = counts[b];
    slots[b + 1] = b;
  }
  int second = 0;
  for (int round = 0; round < kInnerNodes; ++round) {
    const int first = Take_Smallest(slots, nodes);
    const int first_node = slots[first];
    slots[first] = -1;
    second = Take_Smallest(slots, nodes);
    Build_Node inner;
    inner.weight = nodes[first_node].weight + nodes[slots[second]].weight;
    inner.child[0] = first_node;
    inner.child[1] = slots[second];
    nodes.push_back(inner);
    slots[second] = static_cast<int>(nodes.size()) - 1;
  }
  const int root = slots[second];

  code = {};
  int next_number = 0;
  bool too_long = false;
  // Post-order numbering and the codes, child 0's subtree first.
  std::function<void(int, std::uint64_t, int)> walk = [&](int node, std::uint64_t bits, int depth) {
    Build_Node& n = nodes[node];
    if (n.child[0] < 0) {
      Huffman_Code_Entry& entry = code.table[node];
      entry.length = static_cast<std::int16_t>(depth);
      entry.code = depth <= kMaxUsedCodeLength ? static_cast<std::uint32_t>(bits) : 0;
      if (depth > kMaxUsedCodeLength && counts[node] != 0) too_long = true;
      return;
    }
    walk(n.child[0], bits << 1, depth + 1);
    walk(n.child[1], (bits << 1) | 1, depth + 1);
    n.number = ++next_number;
  };
  walk(root, 0, 0);

  auto put = [&](int position, int value) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(code.tree.data() + 2 * position, &v, 2);
  };
  put(0, kInnerNodes);
  for (std::size_t i = 256; i < nodes.size(); ++i) {
    const Build_Node& n = nodes[i];
    for (int c = 0; c < 2; ++c) {
      const Build_Node& child = nodes[n.child[c]];
      put(2 * n.number - 1 + c, child.child[0] < 0 ? -n.child[c] : child.number);
    }
  }
  if (too_long) {
    failure = {kRebuildFailure, "HrHuff-01"};
    return false;
  }
  return true;
}

namespace {

// Walks the coded form of a block: put(value, count) for each code and raw
// byte in stored order. The number of bits, or -1 with the failure.
template <typename Put>
int Code_Record(const std::uint8_t* block, int length, int kind, const Huffman_Code& code, Huffman_Failure& failure,
                Put&& put) {
  int bits = 0;
  auto write = [&](std::uint32_t value, int count) {
    if (bits + count > 8 * kHuffmanOutputLimit) {
      failure = {kRebuildFailure, "HrHuff-02"};
      return false;
    }
    put(value, count);
    bits += count;
    return true;
  };
  const bool walked = Walk_Record(block, length, kind, [&](std::uint8_t byte, bool coded) {
    if (!coded) return write(byte, 8);
    const Huffman_Code_Entry& entry = code.table[byte];
    if (entry.length > kMaxUsedCodeLength || entry.length < 1) {
      failure = {kRebuildFailure, "Huff-05/" + std::to_string(entry.length)};
      return false;
    }
    return write(entry.code, entry.length);
  });
  if (!walked) {
    if (failure.code == 0) failure = {kDamaged, "tree page of " + std::to_string(length) + " bytes"};
    return -1;
  }
  return bits;
}

}  // namespace

int Huffman_Encode_Record(const std::uint8_t* block, int length, int kind, const Huffman_Code& code,
                          std::vector<std::uint8_t>& out, Huffman_Failure& failure) {
  out.clear();
  // Bits not yet written, the oldest highest: fewer than 8 between writes.
  std::uint64_t pending = 0;
  int pending_bits = 0;
  const int bits = Code_Record(block, length, kind, code, failure, [&](std::uint32_t value, int count) {
    pending = (pending << count) | (value & ((std::uint64_t{1} << count) - 1));
    pending_bits += count;
    while (pending_bits >= 8) {
      pending_bits -= 8;
      out.push_back(static_cast<std::uint8_t>(pending >> pending_bits));
    }
  });
  if (bits < 0) return -1;
  if (pending_bits != 0) out.push_back(static_cast<std::uint8_t>(pending << (8 - pending_bits)));
  return bits;
}

int Huffman_Coded_Bits(const std::uint8_t* block, int length, int kind, const Huffman_Code& code,
                       Huffman_Failure& failure) {
  return Code_Record(block, length, kind, code, failure, [](std::uint32_t, int) {});
}

std::unique_ptr<Huffman_Decoder> Huffman_Decoder::From_Tree(const std::uint8_t* tree, int length) {
  if (tree == nullptr || length < 2 * (2 * kInnerNodes + 1) || Int16_At(tree, 0) != kInnerNodes) return nullptr;
  auto decoder = std::unique_ptr<Huffman_Decoder>(new Huffman_Decoder());
  for (int k = 1; k <= kInnerNodes; ++k)
    for (int c = 0; c < 2; ++c) {
      const int child = Int16_At(tree, 2 * (2 * k - 1 + c));
      if (child < -255 || child > kInnerNodes) return nullptr;
      decoder->children_[k][c] = static_cast<std::int16_t>(child);
    }
  // Every inner node reached from the root at most once: no cycle, no sharing.
  std::array<bool, 256> seen{};
  std::vector<int> stack{kInnerNodes};
  seen[kInnerNodes] = true;
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    for (const int child : decoder->children_[node]) {
      if (child <= 0) continue;
      if (seen[child]) return nullptr;
      seen[child] = true;
      stack.push_back(child);
    }
  }
  decoder->Build_Lookups();
  return decoder;
}

// Each pattern of kLookupBits bits read as whole codes from the root, as
// many as fit (up to three); with none, the node its bits lead to. The
// first code of every pattern comes from one walk of the tree's top levels
// (a code of d bits is the first of 2^(kLookupBits - d) patterns); the
// further codes of a pattern are the first codes of its remaining bits.
void Huffman_Decoder::Build_Lookups() {
  constexpr int kPatterns = 1 << kLookupBits;
  struct First_Code {
    std::uint8_t symbol = 0;
    std::uint8_t bits = 0;  // 0: longer than a lookup
    std::int16_t node = 0;
  };
  std::array<First_Code, kPatterns> first{};
  struct Step {
    int node, prefix, depth;
  };
  std::vector<Step> stack{{kInnerNodes, 0, 0}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    for (int c = 0; c < 2; ++c) {
      const int child = children_[step.node][c];
      const int prefix = step.prefix << 1 | c, depth = step.depth + 1;
      if (child <= 0) {
        const int span = 1 << (kLookupBits - depth);
        std::fill_n(first.begin() + prefix * span, span,
                    First_Code{static_cast<std::uint8_t>(-child), static_cast<std::uint8_t>(depth), 0});
      } else if (depth == kLookupBits) {
        first[static_cast<std::size_t>(prefix)].node = static_cast<std::int16_t>(child);
      } else {
        stack.push_back({child, prefix, depth});
      }
    }
  }
  for (int pattern = 0; pattern < kPatterns; ++pattern) {
    Lookup_Entry entry{};
    int rest = pattern, left = kLookupBits;  // the pattern's bits not yet read, highest first
    while (entry.count < kLookupSymbols) {
      const First_Code& code = first[static_cast<std::size_t>(rest)];
      if (code.bits == 0 || code.bits > left) break;
      entry.symbols[entry.count++] = code.symbol;
      entry.bits = static_cast<std::uint8_t>(entry.bits + code.bits);
      if (entry.count == 1) entry.first_bits = code.bits;
      rest = (rest << code.bits) & (kPatterns - 1);
      left -= code.bits;
    }
    if (entry.count == 0) entry.node = first[static_cast<std::size_t>(pattern)].node;
    lookup_[static_cast<std::size_t>(pattern)] = entry;
    const std::array<std::uint8_t, 4> packed = {entry.symbols[0], entry.symbols[1], entry.symbols[2],
                                                static_cast<std::uint8_t>(entry.count | entry.bits << 2)};
    std::memcpy(&packed_[static_cast<std::size_t>(pattern)], packed.data(), sizeof(Packed_Lookup));
  }
}

class Huffman_Decoder::Bit_Reader {
 public:
  Bit_Reader(const std::uint8_t* bytes, int bit_count)
      : bytes_(bytes), total_(bit_count), byte_count_((bit_count + 7) >> 3) {}
  int Remaining() const { return total_ - position_; }
  int Bit() {
    const int bit = (bytes_[position_ >> 3] >> (7 - (position_ & 7))) & 1;
    ++position_;
    return bit;
  }
  // The 64 bits from the position, the next bit highest; zeros past the
  // coded bytes. At least 57 of them are the block's when 64 remain.
  std::uint64_t Word() const {
    const int first = position_ >> 3;
    std::uint64_t word = 0;
    if (first + 8 <= byte_count_) {
      std::memcpy(&word, bytes_ + first, 8);
      word = __builtin_bswap64(word);
    } else {
      for (int i = 0; i < 8; ++i) word = (word << 8) | (first + i < byte_count_ ? bytes_[first + i] : 0u);
    }
    return word << (position_ & 7);
  }
  // The next `count` (1..32) bits, the first highest.
  std::uint32_t Peek(int count) const { return static_cast<std::uint32_t>(Word() >> (64 - count)); }
  void Skip(int count) { position_ += count; }
  bool Byte(std::uint8_t& out) {
    if (Remaining() < 8) return false;
    out = static_cast<std::uint8_t>(Peek(8));
    position_ += 8;
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  int total_;
  int byte_count_;
  int position_ = 0;
};

// The next byte, or -1 when the bits end inside its code.
int Huffman_Decoder::Read_Symbol(Bit_Reader& reader) const {
  const int remaining = reader.Remaining();
  if (remaining <= 0) return -1;
  const Lookup_Entry& entry = lookup_[reader.Peek(kLookupBits)];
  if (entry.count > 0) {
    if (entry.first_bits > remaining) return -1;
    reader.Skip(entry.first_bits);
    return entry.symbols[0];
  }
  if (kLookupBits > remaining) return -1;
  reader.Skip(kLookupBits);
  for (int node = entry.node;;) {
    if (reader.Remaining() <= 0) return -1;
    const int child = children_[node][reader.Bit()];
    if (child <= 0) return -child;
    node = child;
  }
}

// The decoder's output: the work buffer, filled up to `size`.
struct Huffman_Decoder::Output {
  std::uint8_t* data;
  int size = 0;
  bool Full() const { return size >= kHuffmanWorkBuffer; }
  std::uint8_t Last() const { return data[size - 1]; }
};

bool Huffman_Decoder::Decode(int kind, const std::uint8_t* coded, int bit_count,
                             std::vector<std::uint8_t>& plain) const {
  // Written before it is read; the slack takes the word loop's last store.
  std::array<std::uint8_t, kHuffmanWorkBuffer + sizeof(Packed_Lookup)> work;
  Output out{work.data()};
  Bit_Reader reader(coded, bit_count);
  const bool decoded = bit_count >= 0 && Decode_Into(kind, reader, out);
  plain.assign(work.data(), work.data() + (decoded ? out.size : 0));
  return decoded;
}

bool Huffman_Decoder::Decode_Into(int kind, Bit_Reader& reader, Output& out) const {
  auto symbol = [&]() {
    const int byte = Read_Symbol(reader);
    if (byte < 0 || out.Full()) return false;
    out.data[out.size++] = static_cast<std::uint8_t>(byte);
    return true;
  };
  auto raw = [&]() {
    if (!reader.Byte(out.data[out.size])) return false;
    ++out.size;
    return true;
  };
  // The run of symbols that ends a block: several whole lookups from one
  // word of bits while the coded bits and the buffer's room last, one symbol
  // at a time near either end or at a code longer than a lookup.
  auto symbols_to_end = [&]() {
    constexpr int kWordLookups = 4;  // 48 of the word's 57 or more bits
    while (reader.Remaining() > 0) {
      if (reader.Remaining() >= kWordLookups * kLookupBits &&
          out.size + kWordLookups * kLookupSymbols <= kHuffmanWorkBuffer) {
        // Locals, so that the stores into the buffer do not make the
        // compiler read the table and buffer addresses again each lookup.
        const Packed_Lookup* const table = packed_.data();
        std::uint8_t* const start = out.data + out.size;
        std::uint8_t* to = start;
        std::uint64_t word = reader.Word();
        int used = 0;
        for (int i = 0; i < kWordLookups; ++i) {
          const Packed_Lookup entry = table[word >> (64 - kLookupBits)];
          const unsigned count_and_bits = (entry >> kPackedCountShift) & 0xFF;
          if ((count_and_bits & 3) == 0) break;
          // All four bytes: the one past the symbols lands in the buffer's
          // slack or is written over next.
          std::memcpy(to, &entry, sizeof entry);
          to += count_and_bits & 3;
          used += static_cast<int>(count_and_bits >> 2);
          word <<= count_and_bits >> 2;
        }
        out.size += static_cast<int>(to - start);
        reader.Skip(used);
        if (used > 0) continue;
      }
      if (!symbol()) return false;
    }
    return true;
  };
  auto raw_while_bits = [&](int count) {
    for (int i = 0; i < count && reader.Remaining() > 0; ++i)
      if (!raw()) return false;
    return true;
  };
  switch (kind) {
    case 1:
      for (int i = 0; i < 2 && reader.Remaining() > 0; ++i)
        if (!symbol()) return false;
      if (out.size == 2 && !(out.data[1] & 0x80) && !raw_while_bits(4)) return false;
      return symbols_to_end();
    case 3:
      return raw_while_bits(6) && symbols_to_end();
    case 2: {
      if (!symbol()) return false;
      out.data[out.size++] = 0;
      for (int i = 0; i < 4; ++i)
        if (!raw()) return false;
      const int count = out.data[0];
      if (count > kMaxPageItems) return false;
      std::memset(out.data + out.size, 0, static_cast<std::size_t>(kPageItemsStart - out.size));
      out.size = kPageItemsStart;  // the offset table's unused slots stay 0
      for (int i = 0; i < count; ++i) {
        const auto offset = static_cast<std::int16_t>(out.size - 125);
        if (!symbol()) return false;
        Item_Layout layout{};
        if (!Item_Layout_Of(out.Last(), layout)) return false;
        std::memcpy(out.data + 6 + 2 * i, &offset, 2);
        for (int r = 0; r < layout.raw; ++r)
          if (out.Full() || !raw()) return false;
        for (int c = 0; c < layout.coded; ++c)
          if (!symbol()) return false;
        for (int k = out.Last(); k > 0; --k)
          if (!symbol()) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace brev::engine
