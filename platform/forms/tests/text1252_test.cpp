#include "forms/text1252.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"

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

TEST(Text1252, ToQtGivesWhatTheUtf8CrossingGives) {
  // ToQt maps byte by byte; the reference is the text's UTF-8 form decoded by Qt.
  std::string all;
  for (int b = 255; b >= 0; --b) all.push_back(static_cast<char>(b));
  const std::string texts[] = {"", std::string(1, '\0'), "Page 12 of 12", all, std::string("a\0b\x80\x81\x9D\xFF", 7) + all + all};
  for (const std::string& text : texts) {
    EXPECT_EQ(ToQt(text), QString::fromUtf8(codepage::Cp1252ToUtf8(text))) << text.size();
    EXPECT_EQ(ToQt(text).size(), static_cast<qsizetype>(text.size()));
  }
}

}  // namespace
}  // namespace brev::forms
