/*
 * Checks how tags of a help file's pages are rewritten so that their links name streams inside
 * that file. Rewrite_HTML_Tag is tested on single tags against a fixed list of streams, and
 * Write_Rewritten_Page on a whole page, where text and tags of other elements have to pass
 * unchanged. A last check covers the splitting of a tag into words.
 */
#include "engine/readers/containers/html_tag_rewriting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace brev::engine {
namespace {

const std::vector<std::string> kStreams = {"#SYSTEM", "html/intro.htm", "html/a.htm", "img/logo.gif"};
const std::string kHelp = "C:\\HELP\\X.CHM";
// Holds the opening quote but no closing one: each case appends the stream's name and then the
// closing quote itself.
const std::string kStore = "\"mk:@MSITStore:C:\\HELP\\X.CHM::/";

TEST(HtmlTagRewritingTest, TagsInAndOut) {
  const std::string long_name(300, 'n');
  // A link is matched ignoring case, and by its last part where the folder differs:
  // ../other/intro.htm becomes html/intro.htm, in the stream's own spelling. A link without a
  // match keeps its text. Kept attributes come out in a fixed order, while others such as class or
  // onclick are dropped. The last case is cut at 255 characters, 9 for the tag's start and 246 of
  // the name, so it has no closing quote or '>'.
  const struct {
    std::string in, out;
  } cases[] = {
      {"<a href=\"intro.htm\">", "<A HREF=" + kStore + "html/intro.htm\">"},
      {"<A HREF=INTRO.HTM class=\"x\" id=a1 onclick=\"go()\">", "<A HREF=" + kStore + "html/intro.htm\">"},
      {"<a href=\"html/A.htm\" target=_top>", "<A HREF=" + kStore + "html/a.htm\" TARGET=_top>"},
      {"<a href=\"../other/intro.htm\">", "<A HREF=" + kStore + "html/intro.htm\">"},
      {"<a href=\"http://example.org/page.htm\">", "<A HREF=\"http://example.org/page.htm\">"},
      {"<a href=other.htm>", "<A HREF=\"other.htm\">"},
      {"<a href=\"intro.htm#part\">", "<A HREF=\"intro.htm#part\">"},
      {"<a name=\"two words\" href=\"a.htm\">", "<A HREF=" + kStore + "html/a.htm\" NAME=\"two words\">"},
      {"<a\nhref=\"intro.htm\">", "<A>"},  // a line end is no word separator
      {"<img src=\"logo.gif\" alt=\"the logo\" width=10 style=\"x\">",
       "<IMG SRC=" + kStore + "img/logo.gif\" WIDTH=10 ALT=\"the logo\">"},
      {"<img alt=\"a b c\" src=pic.png border=0 usemap=#m>", "<IMG SRC=\"pic.png\" BORDER=0 ALT=\"a b c\" USEMAP=#m>"},
      {"<body background=\"logo.gif\" bgcolor=white leftmargin=0 topmargin=2>",
       "<BODY BACKGROUND=" + kStore + "img/logo.gif\" BGCOLOR=white LeftMargin=0 TopMargin=2>"},
      {"<body background=bg.png link=red bgproperties=fixed>", "<BODY BACKGROUND=bg.png LINK=red BgProperties=fixed>"},
      {"<link href=\"a.htm\" rel=\"stylesheet\" type=\"text/css\" media=print>",
       "<LINK HREF=" + kStore + "html/a.htm\" TYPE=\"text/css\" REL=\"stylesheet\" MEDIA=\"print\">"},
      {"<frame name=\"main\" src=\"a.htm\" scrolling=\"no\" frameborder=0 noresize>",
       "<FRAME NAME=\"main\" SRC=" + kStore + "html/a.htm\" SCROLLING=\"no\" FRAMEBORDER=0>"},
      // Unchanged: other elements, closing tags, and names that only begin alike.
      {"<frameset rows=\"50%,50%\">", "<frameset rows=\"50%,50%\">"},
      {"<iframe src=\"a.htm\">", "<iframe src=\"a.htm\">"},
      {"</a>", "</a>"},
      {"<abbr title=\"x\">", "<abbr title=\"x\">"},
      {"<p class=\"a\">", "<p class=\"a\">"},
      {"<a name=\"" + long_name + "\">", ("<A NAME=\"" + long_name).substr(0, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewrite_HTML_Tag(c.in, kStreams, kHelp), c.out) << c.in;
}

TEST(HtmlTagRewritingTest, PagesKeepTheirTextAndUnfinishedTags) {
  const std::string page =
      "x < y <b>bold</b> <a href=a.htm>go</a> <p title=\"" + std::string(400, 't') + "\"> end <img";
  std::ostringstream out;
  const std::int64_t written =
      Write_Rewritten_Page(std::vector<std::uint8_t>(page.begin(), page.end()), kStreams, kHelp, out);
  // The stray '<' starts a tag that ends at the next '>'; tags of other
  // elements, however long, pass whole.
  const std::string expected = "x < y <b>bold</b> <A HREF=" + kStore + "html/a.htm\">go</a> <p title=\"" +
                               std::string(400, 't') + "\"> end <img";
  EXPECT_EQ(out.str(), expected);
  // The count returned is that of the bytes written, not of the page read.
  EXPECT_EQ(written, static_cast<std::int64_t>(expected.size()));
  // Runs of separators give no empty words, and quotes split a value at its spaces. A tab is no
  // separator and becomes a word itself.
  EXPECT_EQ(Split_Tag_Words("<a  href=\"x y\"\t>"), (std::vector<std::string>{"a", "href", "x", "y", "\t"}));
}

}  // namespace
}  // namespace brev::engine
