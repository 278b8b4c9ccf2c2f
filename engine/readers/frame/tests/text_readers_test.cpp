#include <gtest/gtest.h>

#include "engine/readers/text_readers.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class TextReaderTest : public ReaderFixture {};

TEST_F(TextReaderTest, AsciiLinesParagraphsAndIndentation) {
  // The open's first character is the paragraph mark a fresh document starts with.
  EXPECT_EQ(Read("one\ntwo\n\n  three", 2), "one\rtwo\r  \x0E  three");
  EXPECT_EQ(Read("one\r\ntwo\r\n\r\n  three", 2), "one\rtwo\r  \x0E  three");
  EXPECT_EQ(Read("a\n\n\tb", 2), "a\r\t\x0E     b");
  EXPECT_EQ(Read("a\x1A" "b", 2), "a");  // a 0x1A byte ends the document
}

TEST_F(TextReaderTest, SourceLinesAreParagraphs) {
  EXPECT_EQ(Read("int a;\n\nint b;\r\n", 8), "int a;\x0E\x0Eint b;\x0E");
}

TEST_F(TextReaderTest, HtmlEntitiesAndTags) {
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

TEST_F(TextReaderTest, RawHtmlKeepsTagsOnLinesOfTheirOwn) {
  EXPECT_EQ(Read("<B>x</B>", 50), "\r<B>x\r</B>");
  EXPECT_EQ(Read("a<P>b", 50), "a\r<P>\x0E" "b");
  EXPECT_EQ(Read("&lt;x&gt;", 50), "< x>");
}

TEST_F(TextReaderTest, SgmlDropsTagsAndKeepsThreeEntities) {
  EXPECT_EQ(Read("<doc>a&amp;b&lt;&copy;c</doc>", 40), "a&b<c");
}

TEST_F(TextReaderTest, TranscriptLineEndsAndOptions) {
  EXPECT_EQ(Read("1 a\n2 b\n\n3 c", 39), "1 a\r2 b\r3 c");
  EXPECT_EQ(Read("\x1BS" "1 a\n\n2 b", 39), "1 a\r\x0E" "2 b");
  ASSERT_EQ(Open("x\x1B" "12y", 39), 0);
  EXPECT_EQ(Characters(), "xy");
  EXPECT_EQ(reader_.page, 12);
}

TEST_F(TextReaderTest, HtmlTitleIsCutTo150Characters) {
  Config().meta_titles = true;
  ASSERT_EQ(Open("<html><title>" + std::string(200, 'T') + "</title><body>x</body>", 49, 0, "DOC.HTM"), 0);
  EXPECT_EQ(reader_.meta_title, std::string(150, 'T'));
  ASSERT_EQ(Open("<html><TITLE>  Short\ttitle</TITLE>", 49, 0, "DOC.HTM"), 0);
  EXPECT_EQ(reader_.meta_title, "Short title");
}

}  // namespace
}  // namespace brev::engine
