#include "forms/text1252.h"

#include <gtest/gtest.h>

namespace brev::forms {
namespace {

TEST(Text1252, EveryByteCrossesToQtAsOneCharacterAndComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  QString shown = ToQt(all);
  ASSERT_EQ(shown.size(), 256);
  EXPECT_EQ(shown[0x80].unicode(), 0x20AC);  // the euro sign
  EXPECT_EQ(shown[0xE9].unicode(), 0x00E9);
  EXPECT_EQ(FromQt(shown), all);
  EXPECT_EQ(FromQt(QString::fromUtf8("a\xE2\x86\x92" "b")), "a?b");  // no 1252 arrow
}

}  // namespace
}  // namespace brev::forms
