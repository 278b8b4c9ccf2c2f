// Term vectors and the matrix file: the vector algebra, the two compressed
// forms and the reading of one stored vector.
#include "vectors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame.h"

namespace brev::indexlib {

namespace {

constexpr int32_t kBlockBitBase = kAreaSpan;            // bit of block 0
constexpr int32_t kUsedBits = kUsedBytes * 8;           // 66,784

inline bool bit(const TermVector& v, int32_t n) { return (v[n >> 3] >> (n & 7)) & 1; }
inline void set_bit(TermVector& v, int32_t n) { v[n >> 3] |= uint8_t(1u << (n & 7)); }

inline int32_t first_check(int32_t b, int32_t i) { return kCheckBase1 - ((b + i) % kCheckSpan); }
inline int32_t second_check(int32_t b, int32_t i) { return kCheckBase2 - (std::abs(b - i) % kCheckSpan); }

// Scans the in-block area of block b from bit `from` to `to` (inclusive) for
// the first set bit whose check bits are set; the member or 0. Works a byte
// at a time, so zero bytes cost one test.
int32_t scan_area(const TermVector& v, int32_t b, int32_t from, int32_t to) {
  for (int32_t i = from; i <= to;) {
    int span = 8 - (i & 7);
    unsigned bits = unsigned(v[size_t(i >> 3)]) >> (i & 7);
    if (i + span - 1 > to) {
      span = to - i + 1;
      bits &= (1u << span) - 1;
    }
    while (bits != 0) {
      const int32_t at = i + __builtin_ctz(bits);
      if (bit(v, first_check(b, at)) && bit(v, second_check(b, at))) return b * kBlockSize + (at % kBlockSize);
      bits &= bits - 1;
    }
    i += span;
  }
  return 0;
}

// Next set block bit above block b, or -1.
int32_t next_block(const TermVector& v, int32_t b) {
  for (int32_t n = kBlockBitBase + b + 1; n < kUsedBits;) {
    const unsigned bits = unsigned(v[size_t(n >> 3)]) >> (n & 7);
    if (bits != 0) return n + __builtin_ctz(bits) - kBlockBitBase;
    n += 8 - (n & 7);
  }
  return -1;
}

}  // namespace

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
  for (int32_t r = vector_next(v, 0); r != 0 && r <= highest; r = vector_next(v, r)) ++count;
  return count;
}

bool vector_and_bytes(uint8_t* target, const uint8_t* source, int length) {
  uint8_t any = 0;
  for (int n = 0; n < length; ++n) any |= (target[n] &= source[n]);
  return any != 0;
}

void vector_add_members(const TermVector& source, TermVector& target, int32_t highest) {
  for (int32_t r = vector_next(source, 0); r != 0 && r <= highest; r = vector_next(source, r))
    vector_set_member(target, r);
}

void vector_or(TermVector& a, const TermVector& b, TermVector& scratch, int32_t highest) {
  scratch.fill(0);
  vector_add_members(a, scratch, highest);
  vector_add_members(b, scratch, highest);
  a = scratch;
}

void vector_and_not(const TermVector& a, const TermVector& b, TermVector& out, int32_t highest) {
  for (int32_t r = vector_next(a, 0); r != 0 && r <= highest; r = vector_next(a, r))
    if (!vector_is_member(b, r)) vector_set_member(out, r);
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

  // Left child on a 0 bit, right child on a 1 bit.
  int child(unsigned bit, int n) const { return child_[bit][n]; }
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

int expand_splay(const uint8_t* in, uint8_t* out, int in_len, int out_len) {
  SplayTree tree;
  const uint8_t* p = in + 1;
  const uint8_t* const end = in + in_len;
  uint64_t bits = 0;  // unread bits, most significant first
  int available = 0;
  int o = 0;
  bool run_follows = false;
  for (;;) {
    int node = 0;
    do {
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
          return -3;
        }
      }
      node = tree.child(unsigned(bits >> 63), node);
      bits <<= 1;
      --available;
    } while (node < SplayTree::kLeafBase);
    const int symbol = node - SplayTree::kLeafBase;
    tree.update(symbol);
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
  std::vector<MatrixRecord> parts;
  for (int off = 0, p = 1; off < length; off += kMatrPartData, ++p) {
    MatrixRecord rec = blank_part(vector_number, p);
    std::memcpy(rec.data, packed.data() + off, size_t(std::min(kMatrPartData, length - off)));
    parts.push_back(rec);
  }
  set_matr_len(parts.back(), length);
  return parts;
}

int read_term_vector(TermVector& out, FileControlBlock& matr, int number, short lock) {
  auto* rec = reinterpret_cast<MatrixRecord*>(matr.record);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", number % 10000);
  std::memcpy(rec->vector_number, digits, 4);
  set_matr_len(*rec, 0);

  uint8_t gathered[kVectorBytes] = {};
  int have = 0;
  int total = 0;
  int stopped_at = kMatrMaxParts + 1;
  for (int p = 1; p <= kMatrMaxParts; ++p) {
    rec->part = char('0' + p);
    std::memset(rec->data, 0, kMatrPartData);
    const short erc = io_read(&matr, 0, lock);
    if (erc != 0) {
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
        io_unlock(&matr);
        return -1;
      }
      std::memcpy(gathered + have, rec->data, size_t(stored - have));
      have = total = stored;
      stopped_at = p;
      break;
    }
    trace_line("pBuf->MatrLen = 0");
    std::memcpy(gathered + have, rec->data, kMatrPartData);
    have += kMatrPartData;
  }
  if (stopped_at >= kMatrMaxParts) {
    std::memcpy(out.data(), gathered, kVectorBytes);
    return stopped_at;
  }
  if (expand_vector(gathered, out.data(), total, kVectorBytes) != 0) {
    io_unlock(&matr);
    return -2;
  }
  return stopped_at;
}

}  // namespace brev::indexlib
