// Derived column values and their way back into record bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "../src/record_codec.h"

namespace brev::recordio {
namespace {

using layouts::ColumnLayout;
using layouts::FieldType;

constexpr size_t kRecord = 64;

// Each case runs both ways on one buffer, so the patch meets the bytes just derived: 7 over "0042"
// gives "0007", but over "  42" gives "   7".
TEST(Codec, DeriveAndPatchFieldValues) {
  struct Case {
    FieldType type;
    int length;
    // Dates are four bytes, century, year, month and day: 0x14 0x18 0x02 0x1d is 20, 24, 2, 29, or
    // 2024-02-29.
    std::string bytes;
    // An empty Value where the bytes make none: blanks, "12a4", month 13, or 29 February 2023.
    Value derived;
    Value patch;           // written back...
    // A date that does not exist is written as four NULs, an empty number as blanks.
    std::string patched;   // ...gives these bytes
  } cases[] = {
      {FieldType::Text, 6, "ab    ", std::string("ab"), std::string("xyz123456"), "xyz123"},
      {FieldType::Text, 6, std::string("a\0b   ", 6), std::string("a"), std::string("q"), "q     "},
      {FieldType::Number, 4, "0042", int64_t{42}, int64_t{7}, "0007"},
      {FieldType::Number, 4, "  42", int64_t{42}, int64_t{7}, "   7"},
      {FieldType::Number, 4, "    ", Value{}, int64_t{-3}, "-003"},
      {FieldType::Number, 4, "12a4", Value{}, Value{}, "    "},
      {FieldType::Number, 4, "0042", int64_t{42}, int64_t{123456}, "0042"},  // does not fit: kept
      {FieldType::Date, 4, "\x14\x18\x02\x1d", Date{"2024-02-29"}, Date{"2023-02-29"}, std::string(4, '\0')},
      {FieldType::Date, 4, "\x14\x17\x02\x1d", Value{}, Date{"1755-01-01"}, "\x11\x37\x01\x01"},
      {FieldType::Date, 4, std::string(4, '\0'), Value{}, Value{}, std::string(4, '\0')},
      {FieldType::Date, 4, "\x14\x18\x0d\x01", Value{}, std::string("2025-12-31"), "\x14\x19\x0c\x1f"},
  };
  for (const auto& c : cases) {
    ColumnLayout column{"c", 2, static_cast<int16_t>(c.length), c.type};
    // The filler shows up a write that strays outside the field, which starts at offset 2.
    std::string record(kRecord, '#');
    record.replace(2, c.bytes.size(), c.bytes);
    EXPECT_EQ(DeriveValue(record.data(), column, 0), c.derived) << c.bytes;
    PatchValue(record.data(), column, 0, c.patch);
    EXPECT_EQ(record.substr(2, static_cast<size_t>(c.length)), c.patched) << c.bytes;
    EXPECT_EQ(record.substr(0, 2) + record.substr(2 + static_cast<size_t>(c.length)),
              std::string(kRecord - static_cast<size_t>(c.length), '#'))
        << "bytes around the field stay";
  }
}

TEST(Codec, KeysOrderByUnsignedBytesWithDescendingParts) {
  const std::array segments{layouts::KeySegment{0, 1}, layouts::KeySegment{1, 1, true}};
  layouts::KeyLayout key{0, true, segments};
  auto k = [&](const char* two) { return ComputeKey(two, key); };
  // 0xe9 is negative where char is signed, so a signed comparison would put it before 'a'.
  EXPECT_LT(k("a\x7f"), k("\xe9\x7f")) << "high bytes sort after ASCII";
  EXPECT_LT(k("a\x02"), k("a\x01")) << "descending part: higher byte first";
  // The record's own byte comes back, although the key sorts this part in reverse.
  EXPECT_EQ(RawSegment(k("a\x02"), key, 1), "\x02");
}

}  // namespace
}  // namespace brev::recordio
