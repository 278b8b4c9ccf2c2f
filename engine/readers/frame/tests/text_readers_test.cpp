/*
 * Compares what the text formats deliver, character by character, with the expected stream of text
 * and control codes. Each case writes a document, opens it under a format number and collects
 * characters up to the end code; line ends appear as 0x0D and paragraphs as 0x0E. Further tests
 * cover conversion to the engine's code page and values the readers leave in the state, such as
 * the page number and the title.
 */
#include <gtest/gtest.h>

#include "engine/frame/index_config.h"
#include "engine/readers/frame/text_readers.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class TextReaderTest : public ReaderFixture {};

TEST_F(TextReaderTest, AsciiLinesParagraphsAndIndentation) {
  // The open's first character is the paragraph mark a fresh document starts with.
  EXPECT_EQ(Read("one\ntwo\n\n  three", 2), "one\rtwo\r  \x0E  three");
  // CR LF pairs have to give the same stream as the bare line feeds above.
  EXPECT_EQ(Read("one\r\ntwo\r\n\r\n  three", 2), "one\rtwo\r  \x0E  three");
  // The indenting tab appears before the paragraph mark as itself and after it as five blanks.
  EXPECT_EQ(Read("a\n\n\tb", 2), "a\r\t\x0E     b");
  // The literal is split because 'b' is a hex digit and would otherwise join the escape \x1A.
  EXPECT_EQ(Read("a\x1A" "b", 2), "a");  // a 0x1A byte ends the document
}

TEST_F(TextReaderTest, SourceLinesAreParagraphs) {
  // Unlike plain text, each source line ends in a paragraph mark, so an empty line adds a second
  // one.
  EXPECT_EQ(Read("int a;\n\nint b;\r\n", 8), "int a;\x0E\x0Eint b;\x0E");
}

TEST_F(TextReaderTest, HtmlEntitiesAndTags) {
  // Entity names match in upper case too, and a reference beyond one byte is mapped to the code
  // page: 8220, an opening quotation mark, becomes 0x93.
  EXPECT_EQ(Read("a&AMP;b&nbsp;c&#233;&#8220;", 49), "a&b c\xE9\x93");
  EXPECT_EQ(Read("<P>x<BR>y<B>z</B>", 49), "\x0Ex\ryz");
  EXPECT_EQ(Read("&hibar;&macr;&yuml;&NBSP;&amp;&Amp;", 49), "\xAF&&");
  EXPECT_EQ(Read("&#26;x&#14;y&#300;", 49), " x y ");  // low references no longer end the document
}

TEST_F(TextReaderTest, HtmlBlocksPartWordsWhileStyleScriptAndCommentsAreNoText) {
  struct Case {
    const char* what;
    const char* html;
    const char* text;
  };
  // Cells and blocks have to leave blanks or a line end behind, or "database" and "prev" would be
  // indexed as one word; inline tags must leave nothing, so the pieces of "internal" join up.
  const Case cases[] = {
      {"table cells", "<table><tr><td>database</td><td><a href=\"p.html\">prev</a></td><td>next</td></tr></table>",
       "   database  prev  next   "},
      {"divisions and headings", "<div class=\"nav\">one</div><div>two</div><h1 id=\"t\">head</h1>x",
       " one  two  head\rx"},
      {"inline tags keep a word whole", "in<b>ter</b><span class=\"s\">na</span><a href=\"#\">l</a>", "internal"},
      {"a style sheet", "<style type=\"text/css\">p { color: red }</style>shown", "shown"},
      {"a script holding tags", "<SCRIPT>var s = \"<p>x</p>\";</Script >shown", "shown"},
      {"a comment holding '>'", "a<!-- hidden > still -- hidden -->b<!---->c", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.html, 49), c.text) << c.what;
}

TEST_F(TextReaderTest, TextsInUtf8OrADeclaredSetAreReadInTheEngineCodePage) {
  // Longer than the 1,024-byte buffer, so text placed after it lies beyond the first fill.
  const std::string ascii_block(1500, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    std::uint8_t format;
    std::string text;
  };
  // Expected texts are in the engine's code page: the bytes C3 B6 become F6, and a character it
  // lacks becomes '?'. A single byte that is not valid UTF-8, even late in the text, leaves the
  // whole document as it was.
  const Case cases[] = {
      {"UTF-8 text", "Bj\xC3\xB6rn caf\xC3\xA9 \xE2\x82\xAC", 2, "Bj\xF6rn caf\xE9 \x80"},
      {"characters the code page lacks", "\xE2\x86\x92 \xC5\x81\xC3\xB3" "d\xC5\xBA", 2, "? ?\xF3" "d?"},
      {"a byte-order mark", "\xEF\xBB\xBFna\xC3\xAFve", 2, "na\xEFve"},
      {"code page text stays", "Bj\xF6rn caf\xE9", 2, "Bj\xF6rn caf\xE9"},
      {"plain ASCII stays", "Bjorn", 2, "Bjorn"},
      {"the first multi-byte character after the first block", ascii_block + " Bj\xC3\xB6rn", 2, ascii_block + " Bj\xF6rn"},
      {"UTF-8 first, a code page byte later", "Bj\xC3\xB6rn " + ascii_block + " \xF6", 2,
       "Bj\xC3\xB6rn " + ascii_block + " \xF6"},
      {"program source", "int k\xC3\xB6\n", 8, "int k\xF6\x0E"},
      {"HTML in UTF-8", "<p>J\xC3\xBCrgen</p>", 49, "\x0EJ\xFCrgen "},
      {"HTML declaring another set", "<meta charset=\"iso-8859-2\"><p>\xB3\xF3" "d\xBC</p>", 49, "\x0E?\xF3" "d? "},
      {"HTML declaring UTF-8 that is not", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                                           "<p>Bj\xF6rn</p>", 49, "\x0E" "Bj\xF6rn "},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes, c.format), c.text) << c.what;
  // Just the unaccented start is compared, since the bytes after it go through the OEM table; the
  // next check makes sure they were not decoded as UTF-8.
  EXPECT_EQ(Read("Bj\xC3\xB6rn", 2, rule_flag::kOem).substr(0, 2), "Bj") << "an OEM document is not taken for UTF-8";
  EXPECT_NE(Read("Bj\xC3\xB6rn", 2, rule_flag::kOem), "Bj\xF6rn");
}

TEST_F(TextReaderTest, RawHtmlKeepsTagsOnLinesOfTheirOwn) {
  EXPECT_EQ(Read("<B>x</B>", 50), "\r<B>x\r</B>");
  EXPECT_EQ(Read("a<P>b", 50), "a\r<P>\x0E" "b");
  EXPECT_EQ(Read("&lt;x&gt;", 50), "< x>");
}

TEST_F(TextReaderTest, SgmlDropsTagsAndKeepsThreeEntities) {
  // The entity &copy; is not among the three and vanishes, leaving no blank behind.
  EXPECT_EQ(Read("<doc>a&amp;b&lt;&copy;c</doc>", 40), "a&b<c");
}

TEST_F(TextReaderTest, TranscriptLineEndsAndOptions) {
  EXPECT_EQ(Read("1 a\n2 b\n\n3 c", 39), "1 a\r2 b\r3 c");
  // With the leading escape and S, an empty line is kept as a paragraph mark, where the case above
  // drops it.
  EXPECT_EQ(Read("\x1BS" "1 a\n\n2 b", 39), "1 a\r\x0E" "2 b");
  ASSERT_EQ(Open("x\x1B" "12y", 39), 0);
  EXPECT_EQ(Characters(), "xy");
  // The escape with digits yields no character; its number sets the page.
  EXPECT_EQ(reader_.page, 12);
}

TEST_F(TextReaderTest, HtmlTitleIsCutTo150Characters) {
  // The title is asked for before the open, because the open itself notes it: both checks read
  // meta_title without reading on.
  Config().meta_titles = true;
  ASSERT_EQ(Open("<html><title>" + std::string(200, 'T') + "</title><body>x</body>", 49, 0, "DOC.HTM"), 0);
  EXPECT_EQ(reader_.meta_title, std::string(150, 'T'));
  ASSERT_EQ(Open("<html><TITLE>  Short\ttitle</TITLE>", 49, 0, "DOC.HTM"), 0);
  // Outer blanks are trimmed and the inner tab becomes a blank.
  EXPECT_EQ(reader_.meta_title, "Short title");
}

}  // namespace
}  // namespace brev::engine
