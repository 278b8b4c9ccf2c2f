// The numbers of a posting block read backwards a word at a time, one by one
// or a triple at once, give what reading them a nybble at a time gives:
// every value, every position, and the same place where a damaged or cut-off
// number is given up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/query/find/posting_numbers.h"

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

// Every number from the last position down, read by `read` (which reads one
// number or a triple into the values) until it gives up.
template <class Reader>
Read_Back Read_All(const std::vector<std::uint8_t>& bytes, std::int32_t nybbles, Reader read) {
  Read_Back back;
  std::int32_t position = nybbles;
  while (position > 0) {
    if (!read(bytes.data(), position, back.values)) {
      back.whole = false;
      back.given_up_at = position;
      break;
    }
  }
  return back;
}

bool One_By_Nybble(const std::uint8_t* data, std::int32_t& position, std::vector<std::uint32_t>& values) {
  std::uint32_t value = 0;
  if (!Read_Posting_Number_By_Nybble(data, position, value)) return false;
  values.push_back(value);
  return true;
}

bool One_By_Word(const std::uint8_t* data, std::int32_t& position, std::vector<std::uint32_t>& values) {
  std::uint32_t value = 0;
  if (!Read_Posting_Number(data, position, value)) return false;
  values.push_back(value);
  return true;
}

bool Triple_By_Nybble(const std::uint8_t* data, std::int32_t& position, std::vector<std::uint32_t>& values) {
  return One_By_Nybble(data, position, values) && One_By_Nybble(data, position, values) &&
         One_By_Nybble(data, position, values);
}

bool Triple_By_Word(const std::uint8_t* data, std::int32_t& position, std::vector<std::uint32_t>& values) {
  std::uint32_t first = 0, second = 0, third = 0;
  if (!Read_Posting_Triple(data, position, first, second, third)) return false;
  values.insert(values.end(), {first, second, third});
  return true;
}

struct Run_Case {
  const char* name;
  std::vector<unsigned> damaged_start;  // raw nybbles written first (read last)
  std::vector<std::uint64_t> numbers;
  std::vector<unsigned> damaged_end;  // raw nybbles written last (read first)
  bool whole;
};

const std::vector<Run_Case>& Run_Cases() {
  static const std::vector<Run_Case> cases = {
      {"one digit", {}, {5}, {}, true},
      {"short run", {}, {0, 1, 7, 8}, {}, true},
      {"long run of every length",
       {},
       {0, 1, 7, 8, 63, 64, 511, 512, 4095, 4096, 32767, 65535, 65536, 1u << 20, 1234567, 7, 0, 1u << 27, 99, 3},
       {},
       true},
      {"triples across the start of the data", {}, {12, 3, 1, 1, 2, 1, 30000, 65535, 65535, 2, 1, 9}, {}, true},
      {"largest values",
       {},
       {4294967295u, 1u << 31, 1u << 30, 4294967295u, 0, 4294967295u, 2147483647u, 4294967295u},
       {},
       true},
      // Eleven digits hold 33 bits: the reader keeps the low 32 as it always has.
      {"eleven digits above 32 bits", {}, {(std::uint64_t{1} << 33) - 1, 1, (std::uint64_t{1} << 32) + 5, 6}, {}, true},
      {"no end digit within eleven", {}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}, false},
      {"no end digit at all", {}, {}, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}, false},
      {"cut off at the start of the data", {1, 2, 3}, {77, 1, 2, 300, 4, 5, 6000, 7, 8}, {}, false},
      {"long number cut off at the start", {7, 7, 7, 7, 7, 7, 7, 7, 7}, {8, 1, 9, 2, 10, 3, 11, 4}, {}, false},
  };
  return cases;
}

TEST(PostingNumbers, ReadingByWordsGivesWhatReadingByNybblesGives) {
  for (const Run_Case& run : Run_Cases()) {
    // Leading one-digit numbers move the run over every alignment of the word reads.
    for (int shift = 0; shift < 17; ++shift) {
      std::vector<unsigned> nybbles = run.damaged_start;
      std::vector<std::uint32_t> expected;
      for (int k = 0; k < shift; ++k) Append_Number(nybbles, static_cast<std::uint64_t>(k % 8));
      for (const std::uint64_t number : run.numbers) Append_Number(nybbles, number);
      nybbles.insert(nybbles.end(), run.damaged_end.begin(), run.damaged_end.end());
      const std::vector<std::uint8_t> bytes = Pack(nybbles);
      const auto count = static_cast<std::int32_t>(nybbles.size());
      const Read_Back by_nybble = Read_All(bytes, count, One_By_Nybble);
      const Read_Back by_word = Read_All(bytes, count, One_By_Word);
      const Read_Back triples_by_nybble = Read_All(bytes, count, Triple_By_Nybble);
      const Read_Back triples_by_word = Read_All(bytes, count, Triple_By_Word);
      const std::string where = std::string(run.name) + ", shifted by " + std::to_string(shift);
      EXPECT_EQ(by_word.values, by_nybble.values) << where;
      EXPECT_EQ(by_word.whole, by_nybble.whole) << where;
      EXPECT_EQ(by_word.given_up_at, by_nybble.given_up_at) << where;
      EXPECT_EQ(by_word.whole, run.whole) << where;
      // A triple read whole gives its three numbers; a triple given up keeps none of them.
      EXPECT_EQ(triples_by_word.whole, triples_by_nybble.whole) << where;
      EXPECT_EQ(triples_by_word.given_up_at, triples_by_nybble.given_up_at) << where;
      const std::size_t whole_triples = triples_by_nybble.values.size() / 3 * 3;
      EXPECT_EQ(triples_by_word.values,
                std::vector<std::uint32_t>(triples_by_nybble.values.begin(),
                                           triples_by_nybble.values.begin() + static_cast<std::ptrdiff_t>(whole_triples)))
          << where;
      if (!run.damaged_end.empty()) continue;  // nothing before the damage is read
      // The numbers themselves, last written first read.
      for (auto it = run.numbers.rbegin(); it != run.numbers.rend(); ++it) expected.push_back(static_cast<std::uint32_t>(*it));
      for (int k = shift; k-- > 0;) expected.push_back(static_cast<std::uint32_t>(k % 8));
      ASSERT_GE(by_word.values.size(), expected.size()) << where;
      EXPECT_EQ(std::vector<std::uint32_t>(by_word.values.begin(), by_word.values.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                expected)
          << where;
    }
  }
}

// Where a number is given up: eleven nybbles down from where it began, or at
// the start of the data.
TEST(PostingNumbers, ADamagedNumberIsGivenUpWhereItWasBefore) {
  std::vector<unsigned> nybbles;
  for (int k = 0; k < 20; ++k) Append_Number(nybbles, 1);
  const std::vector<unsigned> unended = {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5};
  nybbles.insert(nybbles.end(), unended.begin(), unended.end());
  std::int32_t position = static_cast<std::int32_t>(nybbles.size());
  std::uint32_t value = 0;
  EXPECT_FALSE(Read_Posting_Number(Pack(nybbles).data(), position, value));
  EXPECT_EQ(position, 33 - kMostPostingDigits);

  const std::vector<std::uint8_t> cut = Pack({1, 2, 3, 4});
  position = 4;
  EXPECT_FALSE(Read_Posting_Number(cut.data(), position, value));
  EXPECT_EQ(position, 0);
}

}  // namespace
}  // namespace brev::engine
