#include "sort/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class RecordSort : public ::testing::Test {
 protected:
  ~RecordSort() override { sort_end(); }
  static std::vector<std::string> Drain(int32_t length) {
    std::vector<std::string> out;
    std::string buffer(static_cast<size_t>(length), '?');
    while (sort_return(buffer.data(), length) != 0) out.push_back(buffer);
    return out;
  }
};

using namespace std::string_literals;

TEST_F(RecordSort, OrdersByUnsignedKeyBytesEitherWayEachRecordOnce) {
  // Key of 3 bytes, then a tail that is not compared: NUL and 8-bit bytes
  // are ordinary data, 0xE9 sorts after 'z'.
  const std::vector<std::string> records{"b\0a-1"s, "\xe9zz-2"s, "b\0a-3"s, "\0zz-4"s, "azz-5"s, "b\0\0-6"s};
  for (int16_t ascending : {int16_t{-1}, int16_t{0}}) {
    ASSERT_EQ(sort_begin(3, ascending), 0);
    for (const std::string& record : records) ASSERT_EQ(sort_release(record.data(), 5), 0);
    std::vector<std::string> expected{"\0zz-4"s, "azz-5"s, "b\0\0-6"s, "b\0a-1"s, "b\0a-3"s, "\xe9zz-2"s};
    if (ascending == 0) expected = {"\xe9zz-2"s, "b\0a-1"s, "b\0a-3"s, "b\0\0-6"s, "azz-5"s, "\0zz-4"s};
    EXPECT_EQ(Drain(5), expected) << "ascending " << ascending;
    std::string buffer(5, ' ');
    EXPECT_EQ(sort_return(buffer.data(), 5), 0) << "nothing after the end";
    EXPECT_EQ(sort_end(), 0);
  }
}

// Records spread over many blocks (lengths that fill a block exactly or not),
// keys longer than the packed prefix with many ties on it and full ties: the
// order of a stable sort on the unsigned key bytes, either way.
TEST_F(RecordSort, ManyRecordsComeBackInStableKeyOrder) {
  struct Case {
    int32_t length;
    int16_t key;
  };
  for (const Case c : {Case{256, 20}, Case{300, 12}, Case{64, 64}, Case{7, 3}}) {
    std::mt19937 random(static_cast<unsigned>(c.length));
    std::vector<std::string> records;
    for (int n = 0; n < 6000; ++n) {
      std::string record(static_cast<size_t>(c.length), 'x');
      // Few distinct leading bytes, so that prefixes tie and the rest decides.
      for (size_t i = 0; i < static_cast<size_t>(c.key); ++i)
        record[i] = static_cast<char>(i < 9 ? "\0a\xe9"[random() % 3] : random() % 4);
      const std::string tag = std::to_string(n);
      record.replace(record.size() - std::min(tag.size(), record.size() - c.key), std::string::npos,
                     tag.substr(0, record.size() - c.key));
      records.push_back(record);
    }
    for (int16_t ascending : {int16_t{-1}, int16_t{0}}) {
      SCOPED_TRACE(testing::Message() << "length " << c.length << ", key " << c.key << ", ascending " << ascending);
      std::vector<std::string> expected = records;
      std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
        const int order = std::memcmp(a.data(), b.data(), static_cast<size_t>(c.key));
        return ascending != 0 ? order < 0 : order > 0;
      });
      ASSERT_EQ(sort_begin(c.key, ascending), 0);
      for (const std::string& record : records) ASSERT_EQ(sort_release(record.data(), c.length), 0);
      EXPECT_EQ(Drain(c.length), expected);
      sort_end();
    }
  }
}

TEST_F(RecordSort, RefusesWhatItCannotSort) {
  std::string buffer(4, ' ');
  EXPECT_NE(sort_release("abcd", 4), 0) << "no sort alive";
  EXPECT_EQ(sort_return(buffer.data(), 4), 0);
  EXPECT_NE(sort_begin(0, -1), 0);
  ASSERT_EQ(sort_begin(2, -1), 0);
  EXPECT_NE(sort_begin(2, -1), 0) << "one sort at a time";
  ASSERT_EQ(sort_release("abcd", 4), 0);
  EXPECT_NE(sort_release("abc", 3), 0) << "another length";
  EXPECT_EQ(sort_return(buffer.data(), 3), 0) << "a buffer of another length";
  EXPECT_NE(sort_return(buffer.data(), 4), 0);
  EXPECT_NE(sort_release("abcd", 4), 0) << "records are being returned";
  sort_end();
  EXPECT_EQ(sort_begin(2, -1), 0) << "ended: a new sort may begin";
  EXPECT_EQ(sort_return(buffer.data(), 4), 0) << "an empty sort returns nothing";
}

}  // namespace
