#include "forms/text1252.h"

#include <gtest/gtest.h>

namespace brev::forms {
namespace {

TEST(Text1252, EveryByteComesBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(FromQt(ToQt(all)), all);
}

TEST(Text1252, HighBytesShowAsTheirCharacters) {
  struct Case {
    std::string bytes;
    char16_t shown;
  } cases[] = {{"\x80", 0x20AC}, {"\x92", 0x2019}, {"\x9F", 0x0178}, {"\xE9", 0x00E9}, {"A", u'A'}};
  for (const Case& c : cases) {
    QString q = ToQt(c.bytes);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].unicode(), c.shown) << static_cast<int>(static_cast<unsigned char>(c.bytes[0]));
  }
}

TEST(Text1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(FromQt(QString::fromUtf8("a\xE2\x86\x92" "b")), "a?b");  // an arrow
  EXPECT_EQ(FromQt(QString::fromUtf8("\xE2\x80\x9Cq\xE2\x80\x9D")), "\x93q\x94");
}

}  // namespace
}  // namespace brev::forms
