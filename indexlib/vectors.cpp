// Term vectors and the matrix file: the vector algebra, the two compressed
// forms and the reading of one stored vector.
#include "vectors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame.h"
#include "helper_threads.h"
#include "vector_cache.h"

namespace brev::indexlib {

namespace {

constexpr int32_t kBlockBitBase = kAreaSpan;            // bit of block 0
constexpr int32_t kUsedBits = kUsedBytes * 8;           // 66,784

inline bool bit(const TermVector& v, int32_t n) { return (v[n >> 3] >> (n & 7)) & 1; }
inline void set_bit(TermVector& v, int32_t n) { v[n >> 3] |= uint8_t(1u << (n & 7)); }

inline int32_t first_check(int32_t b, int32_t i) { return kCheckBase1 - ((b + i) % kCheckSpan); }
inline int32_t second_check(int32_t b, int32_t i) { return kCheckBase2 - (std::abs(b - i) % kCheckSpan); }

// The 64 bits from bit n up: bit k of the result is bit n + k of v.
inline uint64_t bits_from(const TermVector& v, int32_t n) {
  uint64_t word;
  std::memcpy(&word, v.data() + (n >> 3), 8);
  const int shift = n & 7;
  return shift == 0 ? word : (word >> shift) | (uint64_t(v[size_t((n >> 3) + 8)]) << (64 - shift));
}

// The 64 bits from bit n down: bit k of the result is bit n - k of v.
inline uint64_t bits_down_from(const TermVector& v, int32_t n) {
  uint64_t word = bits_from(v, n - 63);
  word = ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
  word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
  return __builtin_bswap64(word);
}

}  // namespace

// Over 64 consecutive in-area bits each check bit moves by one position per
// bit, except where a check position wraps round its span or where i passes
// b: there the bits are tested one by one.
uint64_t member_mask(const TermVector& v, int32_t b, int32_t i0) {
  uint64_t mask = bits_from(v, i0);
  if (mask == 0) return 0;
  const int32_t r1 = (b + i0) % kCheckSpan;
  if (i0 >= b && r1 + 63 < kCheckSpan && (i0 - b) % kCheckSpan + 63 < kCheckSpan) {
    mask &= bits_down_from(v, kCheckBase1 - r1);
    if (mask != 0) mask &= bits_down_from(v, kCheckBase2 - (i0 - b) % kCheckSpan);
    return mask;
  }
  for (uint64_t m = mask; m != 0; m &= m - 1) {
    const int k = __builtin_ctzll(m);
    if (!bit(v, first_check(b, i0 + k)) || !bit(v, second_check(b, i0 + k))) mask &= ~(uint64_t(1) << k);
  }
  return mask;
}

namespace {

// Scans the in-block area of block b from bit `from` to `to` (inclusive) for
// the first set bit whose check bits are set; the member or 0.
int32_t scan_area(const TermVector& v, int32_t b, int32_t from, int32_t to) {
  for (int32_t i = from; i <= to; i += 64) {
    uint64_t m = member_mask(v, b, i);
    if (to - i < 63) m &= (uint64_t(1) << (to - i + 1)) - 1;
    if (m != 0) return b * kBlockSize + ((i + __builtin_ctzll(m)) % kBlockSize);
  }
  return 0;
}

}  // namespace

int32_t next_block(const TermVector& v, int32_t b) {
  for (int32_t n = kBlockBitBase + b + 1; n < kUsedBits;) {
    const unsigned bits = unsigned(v[size_t(n >> 3)]) >> (n & 7);
    if (bits != 0) return n + __builtin_ctz(bits) - kBlockBitBase;
    n += 8 - (n & 7);
  }
  return -1;
}

MemberBits member_bits(int32_t record) {
  const int32_t b = record / kBlockSize;
  const int32_t i = record % kAreaSpan;
  return {i, first_check(b, i), second_check(b, i), kBlockBitBase + b};
}

bool vector_is_member(const TermVector& v, int32_t record) {
  const MemberBits m = member_bits(record);
  if (m.block >= kUsedBits) return false;
  return bit(v, m.in_block) && bit(v, m.block) && bit(v, m.first_check) && bit(v, m.second_check);
}

void vector_set_member(TermVector& v, int32_t record) {
  const MemberBits m = member_bits(record);
  if (record < 0 || m.block >= kUsedBits) return;
  set_bit(v, m.in_block);
  set_bit(v, m.block);
  set_bit(v, m.first_check);
  set_bit(v, m.second_check);
}

int32_t vector_next(const TermVector& v, int32_t r) {
  if (r < 0) r = 0;
  int32_t b = r / kBlockSize;
  if (kBlockBitBase + b < kUsedBits && bit(v, kBlockBitBase + b)) {
    const int32_t area_end = kBlockSize * (b % kAreaCount) + kBlockSize - 1;
    if (int32_t m = scan_area(v, b, (r % kAreaSpan) + 1, area_end)) return m;
  }
  for (int32_t c = next_block(v, b); c >= 0; c = next_block(v, c)) {
    const int32_t area_start = kBlockSize * (c % kAreaCount);
    if (int32_t m = scan_area(v, c, area_start, area_start + kBlockSize - 1)) return m;
  }
  return 0;
}

int32_t vector_count(const TermVector& v, int32_t highest) {
  int32_t count = 0;
  for_each_member(v, highest, [&count](int32_t) { ++count; });
  return count;
}

bool vector_and_bytes(uint8_t* target, const uint8_t* source, int length) {
  // Eight bytes at a time, then the rest.
  uint64_t any = 0;
  int n = 0;
  for (; n + 8 <= length; n += 8) {
    uint64_t t, s;
    std::memcpy(&t, target + n, 8);
    std::memcpy(&s, source + n, 8);
    t &= s;
    std::memcpy(target + n, &t, 8);
    any |= t;
  }
  for (; n < length; ++n) any |= (target[n] &= source[n]);
  return any != 0;
}

void vector_add_members(const TermVector& source, TermVector& target, int32_t highest) {
  for_each_member(source, highest, [&target](int32_t r) { vector_set_member(target, r); });
}

void vector_or(TermVector& a, const TermVector& b, TermVector& scratch, int32_t highest) {
  scratch.fill(0);
  vector_add_members(a, scratch, highest);
  vector_add_members(b, scratch, highest);
  a = scratch;
}

// --- compressed forms --------------------------------------------------------

uint16_t swap_bytes16(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

namespace {

// The adaptive prefix code of form 1: a semi-splayed code tree over 257
// symbols (0 announces a zero run, 1-255 are literals, 256 ends the data).
// Node 0 is the root; leaves 257 to 513 stand for the symbols. Writer and
// reader apply the same update after each symbol, so their trees agree.
class SplayTree {
 public:
  static constexpr int kLeafBase = 257;
  static constexpr int kEnd = 256;

  SplayTree() {
    for (int n = 0; n < 2 * kLeafBase; ++n) up_[n] = int16_t(n / 2);
    for (int n = 0; n < kLeafBase; ++n) {
      child_[0][n] = int16_t(2 * n);
      child_[1][n] = int16_t(2 * n + 1);
    }
  }

  int right(int n) const { return child_[1][n]; }
  int up(int n) const { return up_[n]; }

  // Semi-splays from the symbol's leaf: each step swaps the node with the
  // sibling of its parent, two levels at a time, up to the root.
  void update(int symbol) {
    int a = symbol + kLeafBase;
    for (;;) {
      const int c = up_[a];
      if (c == 0) return;
      const int d = up_[c];
      const unsigned c_side = child_[0][d] != c;  // 1 when c is d's right child
      const int b = child_[c_side ^ 1][d];         // c's sibling
      child_[c_side ^ 1][d] = int16_t(a);
      child_[child_[0][c] != a][c] = int16_t(b);
      up_[a] = int16_t(d);
      up_[b] = int16_t(c);
      a = d;
      if (a == 0) return;
    }
  }

 private:
  int16_t up_[2 * kLeafBase];
  int16_t child_[2][kLeafBase];
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(bool one) {
    if (count_ % 8 == 0) out_.push_back(0);
    if (one) out_.back() |= uint8_t(0x80u >> (count_ % 8));
    ++count_;
  }

 private:
  std::vector<uint8_t>& out_;
  size_t count_ = 0;
};

void encode_symbol(SplayTree& tree, BitWriter& bits, int symbol) {
  // The code is the path from the root down to the leaf: collect it upwards.
  bool path[2 * SplayTree::kLeafBase];
  int depth = 0;
  for (int a = symbol + SplayTree::kLeafBase; a != 0;) {
    const int c = tree.up(a);
    path[depth++] = tree.right(c) == a;
    a = c;
  }
  while (depth > 0) bits.put(path[--depth]);
  tree.update(symbol);
}

int expand_zero_runs(const uint8_t* in, uint8_t* out, int in_len, int out_len) {
  int o = 0;
  for (int n = 1; n < in_len; ++n) {
    if (in[n] != 0) {
      if (o >= out_len) return -1;
      out[o++] = in[n];
      continue;
    }
    if (++n >= in_len) return -3;  // a zero without its count
    const int run = in[n];
    if (o + run > out_len) return -1;
    std::memset(out + o, 0, size_t(run));
    o += run;
  }
  return o == out_len ? 0 : -2;
}

// The reader's side of the code tree: the children alone, in one flat array
// (node n's left child at slot 2n, its right child at 2n + 1; every node
// stands in exactly one slot). A slot holds its child as the byte offset of
// the child's own two slots (4 * node), so the step down one level is a
// single load from the offset plus the bit's side, with no scaling or sign
// extension on the chain of dependent loads the walk is. The walk down to a
// leaf records the slot it took at every depth, and the semi-splay that
// follows runs along that record instead of the parent links the writer's
// tree keeps: the same swaps, with one load per two levels and no parent
// link to keep.
class SplayReader {
 public:
  SplayReader() {
    for (int n = 0; n < 2 * SplayTree::kLeafBase; ++n) kid_[n] = uint16_t(4 * n);
  }

  // Follows the bits from the root to a leaf: the symbol, or -3 when the
  // data end first.
  template <class NextBit>
  int decode(NextBit next_bit) {
    int depth = 0;
    unsigned node = 0;  // as a byte offset; the root
    do {
      const int bit = next_bit();
      if (bit < 0) return -3;
      taken_[depth++] = uint16_t(node + 2 * unsigned(bit));
      // The bit picks the side before the node is known, so the load's
      // address is the node plus a side computed off the chain.
      node = at(side(bit) + node);
      // The root hangs in a slot of its own too (the first update puts it
      // there), so damaged data can lead the walk back to it: the path then
      // starts again, as the parent links from the leaf would have it.
      if (node == 0) depth = 0;
    } while (node < 4 * SplayTree::kLeafBase);
    // Each step: the node and the sibling of its parent trade places, then
    // the step goes on from the grandparent (two levels up), as the writer's
    // update does; it stops below the root.
    unsigned a = node;
    for (int k = depth; k >= 2; k -= 2) {
      const unsigned parent_slot = taken_[k - 2];  // where a's parent hangs
      const unsigned b = at(bytes() + (parent_slot ^ 2));  // the parent's sibling
      put(parent_slot ^ 2, a);
      put(taken_[k - 1], b);  // b where a was
      a = parent_slot & ~3u;
    }
    return int(node / 4) - SplayTree::kLeafBase;
  }

 private:
  const char* bytes() const { return reinterpret_cast<const char*>(kid_); }
  const char* side(int bit) const { return bytes() + 2 * bit; }
  static unsigned at(const char* where) {
    uint16_t value;
    std::memcpy(&value, where, sizeof value);
    return value;
  }
  void put(unsigned slot_offset, unsigned value) {
    const auto v = uint16_t(value);
    std::memcpy(reinterpret_cast<char*>(kid_) + slot_offset, &v, sizeof v);
  }

  uint16_t kid_[2 * SplayTree::kLeafBase];
  // Byte offsets of the slots taken; a path passes at most 257 inner nodes.
  uint16_t taken_[SplayTree::kLeafBase];
};

int expand_splay(const uint8_t* in, uint8_t* out, int in_len, int out_len) {
  SplayReader tree;
  const uint8_t* p = in + 1;
  const uint8_t* const end = in + in_len;
  uint64_t bits = 0;  // unread bits, most significant first
  int available = 0;
  auto next_bit = [&]() -> int {
    if (available == 0) {
      if (end - p >= 8) {
        std::memcpy(&bits, p, 8);
        bits = __builtin_bswap64(bits);
        p += 8;
        available = 64;
      } else if (p < end) {
        bits = uint64_t(*p++) << 56;
        available = 8;
      } else {
        return -1;
      }
    }
    const int bit = int(bits >> 63);
    bits <<= 1;
    --available;
    return bit;
  };
  int o = 0;
  bool run_follows = false;
  for (;;) {
    const int symbol = tree.decode(next_bit);
    if (symbol < 0) return symbol;
    if (run_follows) {
      run_follows = false;
      if (o + symbol > out_len) return -1;
      std::memset(out + o, 0, size_t(symbol));
      o += symbol;
    } else if (symbol == SplayTree::kEnd) {
      break;
    } else if (symbol == 0) {
      run_follows = true;
    } else {
      if (o >= out_len) return -1;
      out[o++] = uint8_t(symbol);
    }
  }
  return o == out_len ? 0 : -2;
}

}  // namespace

int expand_vector(const uint8_t* in, uint8_t* out, int in_len, int out_len) {
  if (in_len < 1) return -2;
  switch (in[0]) {
    case 0: return expand_zero_runs(in, out, in_len, out_len);
    case 1: return expand_splay(in, out, in_len, out_len);
    default: return -2;  // no such form
  }
}

std::vector<uint8_t> compress_zero_runs(const uint8_t* data, int length) {
  std::vector<uint8_t> out{0};
  for (int n = 0; n < length;) {
    if (data[n] != 0) {
      out.push_back(data[n++]);
      continue;
    }
    int run = 0;
    while (n < length && data[n] == 0 && run < 255) ++run, ++n;
    out.push_back(0);
    out.push_back(uint8_t(run));
  }
  return out;
}

std::vector<uint8_t> compress_splay(const uint8_t* data, int length) {
  std::vector<uint8_t> out{1};
  BitWriter bits(out);
  SplayTree tree;
  for (int n = 0; n < length;) {
    if (data[n] != 0) {
      encode_symbol(tree, bits, data[n++]);
      continue;
    }
    int run = 0;
    while (n < length && data[n] == 0 && run < 255) ++run, ++n;
    encode_symbol(tree, bits, 0);
    encode_symbol(tree, bits, run);
  }
  encode_symbol(tree, bits, SplayTree::kEnd);
  return out;
}

std::vector<uint8_t> compress_vector(const TermVector& v) {
  const int probe = std::min(kVectorBytes, 100);
  int zero_pairs = 0;
  for (int n = 0; n + 1 < probe; n += 2) zero_pairs += (v[n] == 0 && v[n + 1] == 0);
  return zero_pairs > probe / 4 ? compress_zero_runs(v.data(), kVectorBytes)
                                : compress_splay(v.data(), kVectorBytes);
}

namespace {

MatrixRecord blank_part(int vector_number, int part) {
  MatrixRecord rec{};
  char key[8];
  std::snprintf(key, sizeof key, "%04d%d", vector_number % 10000, part);
  std::memcpy(rec.vector_number, key, 5);
  return rec;
}

void set_matr_len(MatrixRecord& rec, int length) {
  rec.matr_len[0] = uint8_t(length >> 8);
  rec.matr_len[1] = uint8_t(length & 0xFF);
}

}  // namespace

std::vector<MatrixRecord> matrix_records_raw(int vector_number, const TermVector& v) {
  std::vector<MatrixRecord> parts;
  for (int p = 1; p <= kMatrMaxParts; ++p) {
    MatrixRecord rec = blank_part(vector_number, p);
    std::memcpy(rec.data, v.data() + (p - 1) * kMatrPartData, kMatrPartData);
    parts.push_back(rec);
  }
  set_matr_len(parts.back(), kVectorBytes);
  return parts;
}

std::vector<MatrixRecord> matrix_records_for(int vector_number, const TermVector& v) {
  const std::vector<uint8_t> packed = compress_vector(v);
  const int length = int(packed.size());
  if (length > kMatrCompressedMax) return matrix_records_raw(vector_number, v);
  // The packed form always holds its coding byte, so a last part exists; it
  // is told by its bytes, not by parts.back() on a list the optimiser cannot
  // prove non-empty.
  std::vector<MatrixRecord> parts;
  for (int off = 0, p = 1; off < length; off += kMatrPartData, ++p) {
    MatrixRecord rec = blank_part(vector_number, p);
    const int bytes = std::min(kMatrPartData, length - off);
    std::memcpy(rec.data, packed.data() + off, size_t(bytes));
    if (off + bytes == length) set_matr_len(rec, length);
    parts.push_back(rec);
  }
  return parts;
}

namespace {

// Reads part p of the vector whose number stands in the record. A locked
// read is one keyed read per part. An unlocked read takes the parts two at a
// time: a scan started at an odd part fetches that part and the next in one
// statement of the record store (a scan's start looks two rows ahead), and
// the step to the second is served from that look. Starting afresh at every
// odd part keeps each fetch at two rows, where a scan stepped on past its look
// would fetch a batch of rows at once, most of them other vectors'. A part
// the scan does not find in its place answers "not found", as a keyed read
// does.
short read_part(FileControlBlock& matr, const char* digits, int p, short lock) {
  auto* rec = reinterpret_cast<MatrixRecord*>(matr.record);
  rec->part = char('0' + p);
  std::memset(rec->data, 0, kMatrPartData);
  if (lock != 0) return io_read(&matr, 0, lock);
  short erc = p % 2 == 1 ? io_start(&matr, 0, 0, 0) : short(0);
  if (erc == 0) erc = io_next(&matr, 0);
  if (erc == IO_END_OF_FILE || (erc == 0 && (std::memcmp(rec->vector_number, digits, 4) != 0 || rec->part != char('0' + p))))
    return IO_NOT_FOUND;
  return erc;
}

}  // namespace

int read_stored_vector(StoredVector& out, FileControlBlock& matr, int number, short lock) {
  auto* rec = reinterpret_cast<MatrixRecord*>(matr.record);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", number % 10000);
  std::memcpy(rec->vector_number, digits, 4);
  set_matr_len(*rec, 0);

  int have = 0;
  out.length = 0;
  out.parts = kMatrMaxParts + 1;
  for (int p = 1; p <= kMatrMaxParts; ++p) {
    const short erc = read_part(matr, digits, p, lock);
    if (erc != 0) {
      if (lock == 0) io_endstart(&matr);
      char text[96];
      std::snprintf(text, sizeof text, "I/O read error %d. Vector %d%d.", erc, number, p);
      trace_line(text);
      show_error(text, "Error", kMbOk);
      io_unlock(&matr);
      return -1;
    }
    trace_line("after io_read");
    const int stored = (rec->matr_len[0] << 8) | rec->matr_len[1];
    if (stored != 0) {
      trace_line("pBuf->MatrLen != 0");
      // The length is stored data: it must end inside this part.
      if (stored <= have || stored - have > kMatrPartData) {
        char text[96];
        std::snprintf(text, sizeof text, "Bad stored length %d. Vector %d%d.", stored, number, p);
        trace_line(text);
        if (lock == 0) io_endstart(&matr);
        io_unlock(&matr);
        return -1;
      }
      std::memcpy(out.bytes + have, rec->data, size_t(stored - have));
      have = out.length = stored;
      out.parts = p;
      break;
    }
    trace_line("pBuf->MatrLen = 0");
    std::memcpy(out.bytes + have, rec->data, kMatrPartData);
    have += kMatrPartData;
  }
  if (lock == 0) io_endstart(&matr);
  if (out.parts >= kMatrMaxParts) out.length = kVectorBytes;  // stored raw
  return out.parts;
}

bool StoredVector::raw() const { return parts >= kMatrMaxParts; }

namespace {

// True when `out` holds the vector without decoding: stored raw, or decoded
// before (the process's cache).
bool known_vector(const StoredVector& in, TermVector& out) {
  if (in.raw()) {
    std::memcpy(out.data(), in.bytes, kVectorBytes);
    return true;
  }
  return find_cached_vector(in.bytes, in.length, out);
}

int decode_and_keep(const StoredVector& in, TermVector& out) {
  if (expand_vector(in.bytes, out.data(), in.length, kVectorBytes) != 0) return -2;
  cache_vector(in.bytes, in.length, out);
  return 0;
}

// Worth a helper: the splay code takes some 35 ns per stored byte, zero runs
// a small part of that, and waking a helper some 40 us.
bool slow_to_decode(const StoredVector& in) {
  constexpr int kSplayForm = 1, kSlowLength = 1500;
  return in.length >= kSlowLength && in.bytes[0] == kSplayForm;
}

// The calling thread and each helper take one vector at a time.
constexpr int kDecodeBatch = kHelperThreads + 1;

}  // namespace

int decode_stored_vectors(const StoredVector* const* in, TermVector* const* out, int count) {
  if (count > kDecodeBatch) {
    const int head = decode_stored_vectors(in, out, kDecodeBatch);
    const int rest = decode_stored_vectors(in + kDecodeBatch, out + kDecodeBatch, count - kDecodeBatch);
    return head != 0 ? head : rest;
  }
  // Only the vectors slow to decode go to the helpers: a raw copy, a cached
  // one or a quick decoding takes less than waking a helper would.
  int failed = 0;
  int pending[kDecodeBatch];
  int waiting = 0;
  for (int k = 0; k < count; ++k) {
    if (known_vector(*in[k], *out[k])) continue;
    if (slow_to_decode(*in[k]))
      pending[waiting++] = k;
    else
      failed |= decode_and_keep(*in[k], *out[k]);
  }
  int results[kDecodeBatch] = {};
  run_jobs(waiting, [&](int j) { results[j] = decode_and_keep(*in[pending[j]], *out[pending[j]]); });
  for (int j = 0; j < waiting; ++j) failed |= results[j];
  return failed != 0 ? -2 : 0;
}

int decode_stored_vector(const StoredVector& in, TermVector& out) {
  const StoredVector* stored = &in;
  TermVector* decoded = &out;
  return decode_stored_vectors(&stored, &decoded, 1);
}

int read_term_vector(TermVector& out, FileControlBlock& matr, int number, short lock) {
  StoredVector stored;
  const int parts = read_stored_vector(stored, matr, number, lock);
  if (parts < 0) return parts;
  if (decode_stored_vector(stored, out) != 0) {
    io_unlock(&matr);
    return -2;
  }
  return parts;
}

}  // namespace brev::indexlib
