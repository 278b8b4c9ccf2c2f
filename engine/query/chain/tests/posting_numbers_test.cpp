// The numbers of a posting block read backwards: every value of runs of
// every length and alignment, the largest numbers, and the place where a
// damaged or cut-off number is given up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/query/chain/posting_block.h"

namespace brev::engine {
namespace {

// Nybbles as a block stores them: position 1 the low half of the first byte.
std::vector<std::uint8_t> Pack(const std::vector<unsigned>& nybbles) {
  std::vector<std::uint8_t> bytes((nybbles.size() + 1) / 2);
  for (std::size_t i = 0; i < nybbles.size(); ++i) bytes[i / 2] |= static_cast<std::uint8_t>(nybbles[i] << (i % 2 ? 4 : 0));
  return bytes;
}

// A number written forwards: its octal digits from the most significant, that one with bit 3 set.
void Append_Number(std::vector<unsigned>& nybbles, std::uint64_t value) {
  std::vector<unsigned> digits;
  do {
    digits.push_back(static_cast<unsigned>(value & 7));
    value >>= 3;
  } while (value != 0);
  for (std::size_t i = digits.size(); i-- > 0;) nybbles.push_back(digits[i] | (i + 1 == digits.size() ? 8u : 0u));
}

struct Read_Back {
  std::vector<std::uint32_t> values;
  bool whole = true;
  std::int32_t given_up_at = 0;
};

// Every number from the last position down until the reader gives up.
Read_Back Read_All(const std::vector<std::uint8_t>& bytes, std::int32_t nybbles) {
  Read_Back back;
  std::int32_t position = nybbles;
  while (position > 0) {
    std::uint32_t value = 0;
    if (!Read_Posting_Number(bytes.data(), position, value)) {
      back.whole = false;
      back.given_up_at = position;
      break;
    }
    back.values.push_back(value);
  }
  return back;
}

struct Run_Case {
  const char* name;
  std::vector<unsigned> damaged_start;  // raw nybbles written first (read last)
  std::vector<std::uint64_t> numbers;
  std::vector<unsigned> damaged_end;  // raw nybbles written last (read first)
  // Where reading gives up: -1 reads the run whole; else nybbles back from the end (damage at the end) or
  // the position (damage at the start).
  std::int32_t given_up;
};

const std::vector<Run_Case>& Run_Cases() {
  static const std::vector<Run_Case> cases = {
      {"one digit", {}, {5}, {}, -1},
      {"short run", {}, {0, 1, 7, 8}, {}, -1},
      {"long run of every length",
       {},
       {0, 1, 7, 8, 63, 64, 511, 512, 4095, 4096, 32767, 65535, 65536, 1u << 20, 1234567, 7, 0, 1u << 27, 99, 3},
       {},
       -1},
      {"largest values",
       {},
       {4294967295u, 1u << 31, 1u << 30, 4294967295u, 0, 4294967295u, 2147483647u, 4294967295u},
       {},
       -1},
      // Eleven digits hold 33 bits: the low 32 are kept.
      {"eleven digits above 32 bits", {}, {(std::uint64_t{1} << 33) - 1, 1, (std::uint64_t{1} << 32) + 5, 6}, {}, -1},
      {"no end digit within eleven", {}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}, kMostPostingDigits},
      {"no end digit at all", {}, {}, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}, kMostPostingDigits},
      {"cut off at the start of the data", {1, 2, 3}, {77, 1, 2, 300, 4, 5, 6000, 7, 8}, {}, 0},
      {"long number cut off at the start", {7, 7, 7, 7, 7, 7, 7, 7, 7}, {8, 1, 9, 2, 10, 3, 11, 4}, {}, 0},
  };
  return cases;
}

TEST(PostingNumbers, RunsReadBackAsWrittenOrGiveUpWhereTheyAreDamaged) {
  for (const Run_Case& run : Run_Cases()) {
    // Leading one-digit numbers move the run over both halves of a byte and across block lengths.
    for (int shift = 0; shift < 17; ++shift) {
      std::vector<unsigned> nybbles = run.damaged_start;
      for (int k = 0; k < shift; ++k) Append_Number(nybbles, static_cast<std::uint64_t>(k % 8));
      for (const std::uint64_t number : run.numbers) Append_Number(nybbles, number);
      nybbles.insert(nybbles.end(), run.damaged_end.begin(), run.damaged_end.end());
      const auto count = static_cast<std::int32_t>(nybbles.size());
      const Read_Back back = Read_All(Pack(nybbles), count);
      const std::string where = std::string(run.name) + ", shifted by " + std::to_string(shift);
      EXPECT_EQ(back.whole, run.given_up < 0) << where;
      if (!run.damaged_end.empty()) {
        EXPECT_EQ(back.given_up_at, count - run.given_up) << where;
        EXPECT_TRUE(back.values.empty()) << where;  // nothing before the damage is read
        continue;
      }
      if (run.given_up >= 0) {
        EXPECT_EQ(back.given_up_at, run.given_up) << where;
      }
      // The numbers, last written first read, then the leading ones.
      std::vector<std::uint32_t> expected;
      for (auto it = run.numbers.rbegin(); it != run.numbers.rend(); ++it) expected.push_back(static_cast<std::uint32_t>(*it));
      for (int k = shift; k-- > 0;) expected.push_back(static_cast<std::uint32_t>(k % 8));
      EXPECT_EQ(back.values, expected) << where;
    }
  }
}

}  // namespace
}  // namespace brev::engine
