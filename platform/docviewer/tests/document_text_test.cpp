/*
 * Pins down the byte form of extracted text: 0x02 ends a line, 0x01 ends a paragraph or a page,
 * and characters are Windows-1252. Plain text and office exports are checked from strings in
 * memory, an RTF file through the installed office suite.
 */
#include "document_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "htmlexport/html_export_server.h"
#include "testsupport/outside_needs.h"

namespace brev::docviewer {
namespace {

TEST(DocumentText, PlainTextKeepsLinesParagraphsAndPages) {
  struct Case {
    const char* text;
    const char* bytes;
    // Byte offsets into the result: "first" and its end mark fill 0 to 5, so the second page
    // starts at 6.
    std::vector<std::int32_t> pages;
  };
  // Literals are split after an escape where a hex digit follows, since \x01 would otherwise
  // swallow the f of "four".
  const Case cases[] = {
      // Blank lines stay lines of their own, the last line end of their run ending the paragraph.
      {"one two\nthree\n\nfour", "one two\x02three\x02\x01" "four", {}},
      {"a\r\nb\r\n \r\nc", "a\x02" "b\x02\x01" "c", {}},
      {"a\n\n\nb\n", "a\x02\x02\x01" "b\x02", {}},
      {"first\fsecond", "first\x01second", {6}},
      {"bell\x07 nul", "bell  nul", {}},
  };
  for (const Case& c : cases) {
    const Document_Text text = Text_From_Plain(c.text);
    EXPECT_EQ(text.bytes, c.bytes) << c.text;
    EXPECT_EQ(text.page_starts, c.pages) << c.text;
  }
}

TEST(DocumentText, OfficeExportIsOneParagraphALineInWindows1252) {
  const Document_Text text = Text_From_Office_Export("\xEF\xBB\xBF" "caf\xC3\xA9 one\nsecond\n");
  EXPECT_EQ(text.bytes, "caf\xE9 one\x01second\x01");
}

TEST(DocumentText, AnRtfDocumentIsReadThroughTheOfficeSuite) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  const auto folder = std::filesystem::temp_directory_path() / "brevkvtext_test";
  std::filesystem::create_directories(folder);
  const auto rtf = folder / "LETTER.RTF";
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(rtf) << "{\\rtf1\\ansi First para caf\\'e9 words\\par Second line here\\par}";
  const std::optional<Document_Text> text = Read_Document_Text(rtf.string());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, "First para caf\xE9 words\x01Second line here\x01");
  EXPECT_FALSE(Read_Document_Text((folder / "MISSING.RTF").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brev::docviewer
