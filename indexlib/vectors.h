// Term vectors and the matrix file.
//
// A term vector is a 9,144-byte bit field into which records are entered by
// superimposed coding: four bits per record, computed from its number. A
// record is a member when all four are set, so membership is approximate
// (never a miss, sometimes a false hit). Bits count from the least
// significant bit of byte 0; only the first 8,348 bytes carry the code.
//
// The matrix file holds each vector cut into at most nine records, stored in
// one of two compressed forms or raw. Every decoder here is bounded by its
// input and its output: bad stored data is an error code, never an overrun.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recordio/recordio.h"

namespace brev::indexlib {

inline constexpr int kVectorBytes = 9144;
inline constexpr int kUsedBytes = 8348;
inline constexpr int32_t kBlockSize = 457;
inline constexpr int32_t kAreaCount = 127;
inline constexpr int32_t kAreaSpan = 58039;  // kAreaCount * kBlockSize
inline constexpr int32_t kCheckBase1 = 7615;
inline constexpr int32_t kCheckBase2 = 4431;
inline constexpr int32_t kCheckSpan = 3184;
inline constexpr int32_t kHighestEnterable = 3996464;

using TermVector = std::array<uint8_t, kVectorBytes>;

// The four bit positions of record r (block bit last).
struct MemberBits {
  int32_t in_block, first_check, second_check, block;
};
MemberBits member_bits(int32_t record);

bool vector_is_member(const TermVector& v, int32_t record);
// Enters the record; records whose block bit lies beyond the used bytes are
// not entered.
void vector_set_member(TermVector& v, int32_t record);
// Smallest member greater than r, or 0 when there is none.
int32_t vector_next(const TermVector& v, int32_t r);
// The next block above b whose block bit is set, or -1 (b = -1: the first).
int32_t next_block(const TermVector& v, int32_t b);
// Bit k is set when in-area bit i0 + k and its two check bits for block b
// are set: a member of block b, when i0 + k lies inside the block's area.
uint64_t member_mask(const TermVector& v, int32_t b, int32_t i0);

// Calls f(r) for every member r from 1 to highest, in ascending order,
// block by block and 64 in-area bits at a time.
template <class F>
void for_each_member(const TermVector& v, int32_t highest, F f) {
  for (int32_t b = next_block(v, -1); b >= 0 && b * kBlockSize <= highest; b = next_block(v, b)) {
    const int32_t area = kBlockSize * (b % kAreaCount);
    for (int32_t k = 0; k < kBlockSize; k += 64) {
      uint64_t m = member_mask(v, b, area + k);
      if (kBlockSize - k < 64) m &= (uint64_t(1) << (kBlockSize - k)) - 1;
      for (; m != 0; m &= m - 1) {
        const int32_t r = b * kBlockSize + k + __builtin_ctzll(m);
        if (r > highest) return;
        if (r > 0) f(r);
      }
    }
  }
}
// Number of members from 1 to highest.
int32_t vector_count(const TermVector& v, int32_t highest);
// target &= source over length bytes; true when any bit remains.
bool vector_and_bytes(uint8_t* target, const uint8_t* source, int length);
// a becomes the vector rebuilt from the members of a and b up to highest.
void vector_or(TermVector& a, const TermVector& b, TermVector& scratch, int32_t highest);
void vector_add_members(const TermVector& source, TermVector& target, int32_t highest);

// --- matrix records -------------------------------------------------------

inline constexpr int kMatrPartData = 1016;
inline constexpr int kMatrMaxParts = 9;
inline constexpr int kMatrCompressedMax = 8128;  // 8 parts
inline constexpr int kMatrVectorCount = 6283;

// The record area of one matrix record.
struct [[gnu::packed]] MatrixRecord {
  char vector_number[4];  // "%04d"
  char part;              // '1' to '9'
  uint8_t matr_len[2];    // big-endian total stored length; 0 but in the last part
  uint8_t data[kMatrPartData];
};
static_assert(sizeof(MatrixRecord) == 1023);
static_assert(offsetof(MatrixRecord, part) == 4);
static_assert(offsetof(MatrixRecord, matr_len) == 5);
static_assert(offsetof(MatrixRecord, data) == 7);

uint16_t swap_bytes16(uint16_t value);

// Expands a compressed vector (form byte first) into exactly out_len bytes.
// 0; -1 the output would pass out_len; -2 the data end before the output is
// full; -3 the data need a byte beyond in_len.
int expand_vector(const uint8_t* in, uint8_t* out, int in_len, int out_len);

// The writer's side, used by the index builder and the tests.
std::vector<uint8_t> compress_zero_runs(const uint8_t* data, int length);
std::vector<uint8_t> compress_splay(const uint8_t* data, int length);
// The form the index builder picks for a vector: zero runs when more than a
// quarter of the leading byte pairs are zero pairs, else the splay code.
std::vector<uint8_t> compress_vector(const TermVector& v);

// The matrix records of one stored vector: compressed in ceil(len/1,016)
// parts when it fits 8,128 bytes, else raw in nine parts.
std::vector<MatrixRecord> matrix_records_for(int vector_number, const TermVector& v);
std::vector<MatrixRecord> matrix_records_raw(int vector_number, const TermVector& v);

// One vector as stored in the matrix file, before decoding.
struct StoredVector {
  int parts = 0;   // part count at which reading stopped (10: ran through nine)
  int length = 0;  // stored bytes (kVectorBytes when stored raw)
  uint8_t bytes[kVectorBytes];
  bool raw() const;
};

// Reads the parts of vector `number`: the part count as below, or -1.
int read_stored_vector(StoredVector& out, FileControlBlock& matr, int number, short lock);
// Decodes (or copies, when raw) a stored vector, through the process's cache
// of decoded vectors: 0, or -2 when the stored data do not decode.
int decode_stored_vector(const StoredVector& in, TermVector& out);
// The same for count vectors, in[k] into out[k]; those to decode are decoded
// a few at once, on the calling thread and helper threads. 0, or -2 when any
// of them does not decode.
int decode_stored_vectors(const StoredVector* const* in, TermVector* const* out, int count);

// Reads vector `number` through the matrix file's control block. The part
// count at which reading stopped (10 when it ran through nine parts); -1 read
// error or a stored length out of bounds; -2 decompression failure.
int read_term_vector(TermVector& out, FileControlBlock& matr, int number, short lock);

}  // namespace brev::indexlib
