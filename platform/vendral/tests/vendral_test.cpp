/*
 * Runs the exported PDF calls against small PDF files written to a temporary directory, and checks
 * the word lookup on a word list made by hand. A typical test writes a document, opens it, fetches
 * a page and compares both the bytes and the character number behind each byte. The text encoding
 * belongs to the whole process, so the fixture sets it again before each of its tests. Handles are
 * passed back to the library as plain numbers, and some are used once more after release to see
 * that they no longer answer.
 */
#include "vendral/vendral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_fixture.h"
#include "vendral/page_words.h"
#include "testsupport/temp_dir.h"

extern "C" {
// The library's header gives only function pointer types, so the calls are declared here by hand.
// C linkage carries no parameter types: a mismatch with the definitions would still link, so
// change both together.
void PDF_SetTextEncoding(std::int32_t, std::uint8_t, std::uint8_t, std::uint8_t);
std::int32_t PDF_OpenDocument(const char*, const char*, const char*, std::int32_t*);
std::int32_t PDF_GetNumPages(std::int32_t);
void PDF_GetPageText(std::int32_t, std::int32_t, char*, std::int32_t*, std::int32_t*);
std::int32_t PDF_GetPageOffset(std::int32_t, std::int32_t);
void PDF_FreePageOffsets(std::int32_t);
void PDF_GetMetaData(std::int32_t, char*, std::int32_t*);
void PDF_CloseDocument(std::int32_t);
}

namespace brev::vendral {
namespace {

using testing::Fixture_Pdf;

class VendralTest : public ::testing::Test {
 protected:
  // Tests below switch code page and separators; without this reset the next one in the same
  // process would inherit them.
  void SetUp() override { PDF_SetTextEncoding(1252, ' ', '\r', 0x0E); }
  std::string Write(const Fixture_Pdf& pdf, const std::string& name = "doc.pdf") {
    const std::string path = (temp_ / name).string();
    testing::Write_Fixture_Pdf(path, pdf);
    return path;
  }
  std::int32_t Open(const std::string& path, std::int32_t* error_out = nullptr) {
    // Starts at a value that is no error code, so a call that failed to store one would show up in
    // the comparison.
    std::int32_t error = -1;
    const std::int32_t handle = PDF_OpenDocument(path.c_str(), "", "", &error);
    if (error_out != nullptr) *error_out = error;
    return handle;
  }
  struct Page {
    std::string text;
    std::vector<std::int32_t> offsets;
  };
  static Page Text(std::int32_t document, std::int32_t page, std::int32_t capacity = 131072) {
    // The buffer is 16 bytes larger than the size told to the library and filled with '#', so the
    // byte just past the stated size reveals an overrun.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 16, '#');
    std::int32_t length = capacity;
    std::int32_t offsets = 0;
    PDF_GetPageText(document, page, buffer.data(), &length, &offsets);
    Page out{std::string(buffer.data(), static_cast<std::size_t>(length)), {}};
    EXPECT_EQ(buffer[static_cast<std::size_t>(capacity)], '#') << "written past the buffer";
    if (offsets != 0) {
      // Runs one index past the text on purpose: the last entry is the answer for an index beyond
      // the delivered bytes, the page's character count.
      for (std::int32_t i = 0; i <= length; ++i) out.offsets.push_back(PDF_GetPageOffset(offsets, i));
      PDF_FreePageOffsets(offsets);
      EXPECT_EQ(PDF_GetPageOffset(offsets, 0), -1) << "freed offsets still answer";
    }
    return out;
  }
  brev::testsupport::TempDir temp_;
};

TEST_F(VendralTest, PageTextJoinsWordsAndEndsLinesWithTheGivenCharacters) {
  const std::int32_t doc = Open(Write({{{"alpha beta", "gamma"}, {"second page"}}, {}, {}}));
  ASSERT_GT(doc, 0);
  EXPECT_EQ(PDF_GetNumPages(doc), 2);
  const Page one = Text(doc, 1);
  // The last word of a page ends its line but never a paragraph, so the text closes with the line
  // end character.
  EXPECT_EQ(one.text, "alpha beta\rgamma\r");
  // Each byte carries its character's number in the word list; the gap
  // after a word has the number just past it, and past the text the count.
  const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(one.offsets, expected);
  // The new separators apply to a document that is already open, because text is encoded when it
  // is fetched.
  PDF_SetTextEncoding(1252, '_', '|', 0x0E);
  EXPECT_EQ(Text(doc, 2).text, "second_page|");
  // Pages count from 1 and the document has two, so 0 and 3 lie just outside on either side.
  EXPECT_EQ(Text(doc, 0).text, "");
  EXPECT_EQ(Text(doc, 3).text, "");
  PDF_CloseDocument(doc);
  EXPECT_EQ(PDF_GetNumPages(doc), 0);
}

TEST_F(VendralTest, ALongPageIsCutToTheBuffer) {
  const std::int32_t doc = Open(Write({{{"abcdefgh ijklmnop"}}, {}, {}}));
  const Page page = Text(doc, 1, 5);
  EXPECT_EQ(page.text, "abcde");
  // Two words of 8 characters, each with its gap: 9 + 9 = 18, although only 5 bytes were
  // delivered.
  EXPECT_EQ(page.offsets.back(), 18);  // past the delivered bytes: the count
  PDF_CloseDocument(doc);
}

TEST_F(VendralTest, CodePageOfTheTextWithQuestionMarksWhereNoneMaps) {
  const std::int32_t doc = Open(Write({{{"caf\xE9 na\xEFve \x80"}}, {}, {}}));
  ASSERT_GT(doc, 0);
  EXPECT_EQ(Text(doc, 1).text, "caf\xE9 na\xEFve \x80\r");
  PDF_SetTextEncoding(65001, ' ', '\r', 0x0E);
  const Page utf8 = Text(doc, 1);
  EXPECT_EQ(utf8.text, "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC\r");
  EXPECT_EQ(utf8.offsets[3], 3);  // both bytes of the accented letter name it
  EXPECT_EQ(utf8.offsets[4], 3);
  // The space is byte 5 but character 4, since the accented letter before it took two bytes.
  EXPECT_EQ(utf8.offsets[5], 4);
  PDF_SetTextEncoding(1251, ' ', '\r', 0x0E);  // Cyrillic: no accented Latin, but the euro sign
  EXPECT_EQ(Text(doc, 1).text, "caf? na?ve \x88\r");
  PDF_SetTextEncoding(932, ' ', '\r', 0x0E);
  EXPECT_EQ(Text(doc, 1).text, "caf? na?ve ?\r");
  PDF_CloseDocument(doc);
}

TEST_F(VendralTest, InformationFieldsAsNameValueLines) {
  const std::int32_t doc =
      Open(Write({{{"x"}}, {{"Title", "Annual report"}, {"Author", "M\xFCller"}, {"CreationDate", "D:20040506102030+10'00'"}}, {}}));
  std::string buffer(131072, '\0');
  std::int32_t length = static_cast<std::int32_t>(buffer.size());
  PDF_GetMetaData(doc, buffer.data(), &length);
  const std::string text = buffer.substr(0, static_cast<std::size_t>(length));
  // Searches for each line instead of comparing the whole text, so the order of the fields is left
  // open.
  EXPECT_NE(text.find("Title: Annual report\x0E"), std::string::npos) << text;
  EXPECT_NE(text.find("Author: M\xFCller\x0E"), std::string::npos) << text;
  EXPECT_NE(text.find("CreationDate: D:20040506102030+10'00'\x0E"), std::string::npos) << text;
  length = 4;
  PDF_GetMetaData(doc, buffer.data(), &length);
  EXPECT_EQ(length, 4);
  PDF_CloseDocument(doc);
}

TEST_F(VendralTest, FilesThatDoNotOpenGiveTheirErrorCode) {
  const std::string good = testing::Pdf_Bytes({{{"text"}}, {}, {}});
  const struct {
    const char* name;
    std::string bytes;
    std::int32_t error;
  } cases[] = {
      {"empty.pdf", "", kErrorDamaged},
      {"truncated.pdf", good.substr(0, 40), kErrorDamaged},
      {"plain.pdf", "just some text, no PDF at all", kErrorDamaged},
  };
  for (const auto& c : cases) {
    const std::string path = (temp_ / c.name).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::int32_t error = 0;
    EXPECT_EQ(Open(path, &error), 0) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::int32_t error = 0;
  EXPECT_EQ(Open((temp_ / "missing.pdf").string(), &error), 0);
  EXPECT_EQ(error, kErrorFileNotFound);
  EXPECT_EQ(Open("", &error), 0);
  EXPECT_EQ(error, kErrorEmptyPath);
}

}  // namespace
}  // namespace brev::vendral

namespace brev::vendral {
namespace {

TEST(PageWordsTest, AnOffsetNamesTheWordWhoseCharactersOrGapHoldIt) {
  std::vector<PageWord> words(2);
  words[0].text = U"gamma";
  words[0].offset = 0;
  words[1].text = U"zebra";
  words[1].offset = 6;
  const struct {
    std::int32_t offset;
    // The first word owns 0 to 4 and its gap 5, the second 6 to 10 and its gap 11. 12 is the
    // character count and names no word.
    int word;
  } cases[] = {{-1, -1}, {0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 1}, {12, -1}};
  for (const auto& c : cases) EXPECT_EQ(Word_At_Offset(words, c.offset), c.word) << c.offset;
  EXPECT_EQ(Page_Character_Count(words), 12);
  EXPECT_EQ(Word_At_Offset({}, 0), -1);
}

}  // namespace
}  // namespace brev::vendral
