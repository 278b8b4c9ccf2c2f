// HTML pages of found documents: the hit anchors and navigation of the page
// written for an open document (code 105), the pages made from templates for
// template-rendered sources, and the helpers that rewrite links and lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "browse_test_support.h"
#include "engine/api/browse_exports.h"
#include "engine/frame/host_path.h"
#include "engine/frame/multiplex.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/hit_html.h"
#include "engine/query/browse/template_html.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/indexing/scanner.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine {
namespace {

// The Windows name goes through Host_Path, and binary mode keeps each CR LF, which the page checks
// look for. A file that cannot be opened gives an empty string rather than a failure, so a missing
// page shows up in the caller's own checks.
std::string Read_Host_File(const std::string& windows_name) {
  std::ifstream in(Host_Path(windows_name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each match, not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HitHtmlHelperTest, FileUrlsOfWindowsNamesAndWebNamesAsTheyAre) {
  EXPECT_EQ(To_File_URL("C:\\A\\B.GIF"), "file:///C|/A/B.GIF");
  EXPECT_EQ(To_File_URL("http://host/x.gif"), "http://host/x.gif");
  EXPECT_EQ(To_File_URL("HTTPS://host/x.gif"), "HTTPS://host/x.gif");
  EXPECT_EQ(To_File_URL("\\\\SERVER\\SHARE\\A"), "file://///SERVER/SHARE/A");
}

// A relative link is joined to C:\Docs, the folder of the page, while "/top/b.htm" takes only the
// drive and becomes C|/top/b.htm. Fragments, web addresses and lines without a link come back as
// they are, and the quoting of the attribute, double, single or none, is kept.
TEST(HitHtmlHelperTest, LinksOfADocumentAreMadeAbsoluteAgainstItsFolder) {
  const std::string page = "C:\\Docs\\page.htm";
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"<img src=\"img/a.gif\">", "<img src=\"file:///C|/Docs/img/a.gif\">"},
      {"<IMG SRC=img/a.gif border=0>", "<IMG SRC=file:///C|/Docs/img/a.gif border=0>"},
      {"<a href='b.htm'>", "<a href='file:///C|/Docs/b.htm'>"},
      {"<a href=\"/top/b.htm\">", "<a href=\"file:///C|/top/b.htm\">"},
      {"<a href=\"#hit1\">", "<a href=\"#hit1\">"},
      {"<a href=\"http://x/y\">", "<a href=\"http://x/y\">"},
      {"<body background=\"bg.gif\">", "<body background=\"file:///C|/Docs/bg.gif\">"},
      {"no link here", "no link here"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rebase_HTML_Link(c.line, page), c.expected) << c.line;
}

TEST(HitHtmlHelperTest, LongLinesBreakInsideTheLastTagWithinTheWidth) {
  // One copy of the text has 30 characters, so ten copies make a line of exactly 300, twice the
  // width of 150.
  std::string line;
  while (line.size() < 300) line += "<font color=\"red\">word</font> ";
  const std::string wrapped = Wrap_HTML_Line(line);
  std::string joined;
  std::size_t start = 0;
  // Each round takes the text up to the next CR LF and steps over those two characters. The tail
  // after the last break is appended below, outside the width check.
  for (std::size_t end; (end = wrapped.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string piece = wrapped.substr(start, end - start);
    EXPECT_LE(piece.size(), 150u) << piece;
    // Each break lies in a tag, at a blank or its ">".
    EXPECT_TRUE(wrapped[end + 2] == ' ' || wrapped[end + 2] == '>') << piece;
    joined += piece;
  }
  joined += wrapped.substr(start);
  EXPECT_EQ(joined, line) << "breaking adds nothing but line ends";
  // At 200 characters this is over the width as well, but it offers no tag to break in.
  const std::string plain(200, 'x');
  EXPECT_EQ(Wrap_HTML_Line(plain), plain) << "no tag: written unchanged";
}

TEST(HitHtmlHelperTest, TheAnchorOpenAtAPosition) {
  // The second anchor differs from the first in three ways: upper case, an unquoted attribute and
  // no closing tag. It therefore counts as open up to the end of the line.
  const std::string line = "<a href=\"x\">one</a> two <A name=y>three four";
  EXPECT_EQ(Find_Open_Anchor(line, line.find("one")), "<a href=\"x\">");
  EXPECT_EQ(Find_Open_Anchor(line, line.find("two")), "");
  EXPECT_EQ(Find_Open_Anchor(line, line.find("four")), "<A name=y>");
  // Position 6 is the "x" just after "<abbr>", a tag that starts with the same letter as an
  // anchor.
  EXPECT_EQ(Find_Open_Anchor("<abbr>x</abbr>", 6), "") << "not an anchor";
}

TEST(HitHtmlHelperTest, HostFragmentsAreFilledAsDataNeverAsFormats) {
  // The fragments are state shared by the whole process, so the defaults are built before any of
  // them is read.
  Build_HTML_Hit_Markup();
  EXPECT_EQ(Format_Hit_Markup(2, {3}), "<b style=\"background-color:#ffff66\"><a name=\"hit3\"></a>");
  // The numbers fill the places in order: 4 names this hit's anchor and 1 is the hit the link
  // leads to.
  EXPECT_EQ(Format_Hit_Markup(kLinkStyleHitStart, {4, 1}),
            "<a name=\"hit4\"></a><a href=\"#hit1\"><b style=\"background-color:#ffff66\">");
  // The host passes six slots of equal size. In each, the first byte is the length of the text and
  // the text follows it, so zeroed slots are empty fragments.
  std::vector<std::uint8_t> fragments(6 * kHostFragmentBytes, 0);
  const std::string host = "<i id=%d>%s%n%x";
  fragments[2 * kHostFragmentBytes] = static_cast<std::uint8_t>(host.size());
  std::copy(host.begin(), host.end(), fragments.begin() + 2 * kHostFragmentBytes + 1);
  intptr_t part = 0, address = reinterpret_cast<intptr_t>(fragments.data());
  char buffer[256] = {};
  Tarq_Multiplex(38, &part, &address, buffer);
  // Only the "%d" takes the hit number. The other percent signs stay as text; read as a printf
  // format they would fetch arguments that were never passed.
  EXPECT_EQ(Format_Hit_Markup(2, {7}), "<i id=7>%s%n%x");
  EXPECT_EQ(Format_Hit_Markup(0, {}), "") << "the host's first fragment is empty";
  part = 2;
  // With a length of 1, a copy of the slot would shorten the fragment to "<", so the unchanged
  // text below shows that nothing was copied.
  fragments[2 * kHostFragmentBytes] = 1;
  Tarq_Multiplex(38, &part, &address, buffer);
  EXPECT_EQ(Format_Hit_Markup(2, {7}), "<i id=7>%s%n%x") << "part 2 copies nothing";
  Tarq_Multiplex(39, &part, &address, buffer);
  EXPECT_EQ(Format_Hit_Markup(3, {}), "</b>") << "code 39 rebuilds the defaults";
}

// Builds a small index on drive D:, opens the first document a query finds and fetches its HTML
// page. Tests call Index, then Open_First, then Page with the handle.
class HitPageTest : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    State().engine_folder = "D:\\ENGINE\\";
    Build_HTML_Hit_Markup();
  }
  void TearDown() override {
    // The instance's switches as the host found them: a case that turns the
    // link style on leaves no other case with it.
    Set_Hit_Link_Style(false);
    Set_Result_Template_Option(false);
    BrowseFixture::TearDown();
    State().engine_folder.clear();
  }

  // The rules follow "UNDER D:\", so their patterns are relative to that folder. The documents
  // must be written before this call, because CREATE indexes what is there. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  void Index(const std::string& cfg_rules) {
    Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\n" + cfg_rules);
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // The checks are EXPECTs because gtest allows ASSERT only in functions returning void. The
  // document's name is kept in name_ for the checks that need it, and on failure buffer_ is
  // printed as the message.
  std::int16_t Open_First(const char* query, std::int16_t* format = nullptr) {
    Perform_Find_Query(query);
    EXPECT_EQ(Message_Area_Text(), "");
    std::int32_t lines = 0;
    std::int16_t opened_format = 0;
    char name[256] = {};
    const std::int16_t handle = Open_Document(1, 0, &lines, &opened_format, name, buffer_);
    EXPECT_GE(handle, 2) << buffer_;
    if (format) *format = opened_format;
    name_ = name;
    return handle;
  }

  // The page of code 105 for the open document of handle.
  std::string Page(std::int16_t handle) {
    // Code 105 is given no handle, so the document has to be named first through code 45.
    intptr_t slot = handle, hits = 0;
    Tarq_Multiplex(45, &slot, &hits, buffer_);
    char name[256] = {};
    // The first argument is used as a character buffer here: the call writes the name of the page
    // file into it.
    Tarq_Multiplex(105, reinterpret_cast<intptr_t*>(name), nullptr, buffer_);
    EXPECT_EQ(std::string(buffer_), "");
    const std::string file(name);
    EXPECT_EQ(file.substr(file.size() - 4), ".HTM");
    const std::string page = Read_Host_File(file);
    // The page is already in memory, so its file is removed and does not stay behind for later
    // cases.
    std::filesystem::remove(Host_Path(file));
    return page;
  }

  std::string name_;
};

TEST_F(HitPageTest, HitsAreAnchoredAndLinkedFromFirstToLast) {
  Write("DOCS/ZOO.TXT", "a zebra here\n\nnothing\n\nzebra again\n\nand a zebra\n");
  Index("ASCII DOCS\\*.TXT\r\n");
  const std::string page = Page(Open_First("zebra"));
  // The tag is left open after the border so that the alt text can be added where the fragment is
  // used.
  const std::string nomore = "<img src=\"file:///D|/ENGINE/NOMORE.GIF\" border=0";
  EXPECT_EQ(page.find("<a href=\"#hit1\"><img src=\"file:///D|/ENGINE/NEXTHIT.GIF\" border=0 alt=\"First Hit\"></a>"), 0u);
  for (int d = 1; d <= 3; ++d)
    EXPECT_EQ(Count(page, "<a name=\"hit" + std::to_string(d) + "\"></a><b style=\"background-color:#ffff66\">zebra</b>"), 1)
        << d;
  EXPECT_EQ(Count(page, "<a name=\"hit4\""), 0);
  // Hit 2 is the target of two links: "Next Hit" from hit 1 and, below, "Previous Hit" from hit 3.
  EXPECT_EQ(Count(page, "<a href=\"#hit2\"><img src=\"file:///D|/ENGINE/NEXTHIT.GIF\" border=0 alt=\"Next Hit\"></a>"), 1);
  EXPECT_EQ(Count(page, "<a href=\"#hit2\"><img src=\"file:///D|/ENGINE/PREVHIT.GIF\" border=0 alt=\"Previous Hit\"></a>"), 1);
  EXPECT_EQ(Count(page, "#hit4"), 0) << "the last hit links nowhere";
  // Before the first and after the last hit: the no-more image, linked to the
  // original file because it exists.
  const std::string source = "<a href=\"" + To_File_URL(name_) + "\">" + nomore + " alt=\"Original File\"></a>";
  EXPECT_EQ(Count(page, source), 2) << page;
  EXPECT_EQ(page.find('\x06'), std::string::npos);
  EXPECT_EQ(page.find('\x02'), std::string::npos) << "layout codes are left out";
}

TEST_F(HitPageTest, MergedAdjacentHitsAreOneAnchorAndTheLastRunLinksNowhereMissing) {
  Write("DOCS/WHALE.TXT", "the blue whale swims\n\nthen blue whale again\n");
  Index("ASCII DOCS\\*.TXT\r\n");
  const std::string page = Page(Open_First("\"blue whale\""));
  // Each phrase gives two adjacent references, which share one anchor. Anchors are numbered by
  // run, so the page has hit1 and hit2 and not hit1 to hit4.
  EXPECT_EQ(Count(page, "<a name=\"hit"), 2) << page;
  EXPECT_NE(page.find("background-color:#ffff66\">blue whale</b>"), std::string::npos) << page;
  EXPECT_EQ(Count(page, "#hit3"), 0) << "four references, two runs: no link past the second";
}

TEST_F(HitPageTest, AHitInsideADocumentLinkClosesAndReopensItAndScriptsAreLeftOut) {
  Write("DOCS/PAGE.HTM",
        "<html><body><p><a href=\"other.htm\">see the zebra page</a></p>\n"
        "<script type=\"text/javascript\">var zebra = 1;\n</script>\n<p><img src=\"pics/z.gif\"> a zebra</p></body></html>\n");
  Index("HTMLRAW DOCS\\*.HTM\r\n");
  std::int16_t format = 0;
  const std::string page = Page(Open_First("zebra", &format));
  EXPECT_EQ(format, 50);
  EXPECT_EQ(Count(page, "<script"), 0) << page;
  EXPECT_EQ(Count(page, "var "), 0) << "the script's text goes with it";
  EXPECT_NE(page.find("see the </a>"), std::string::npos) << "the document's link closes before the hit";
  // HTML does not allow one anchor inside another. The document's link is closed, the hit's named
  // anchor is written, and the link is opened again around the hit with its address already made
  // absolute.
  const std::string reopened = "<a name=\"hit1\"></a><a href=\"file:///D|/DOCS/other.htm\"><b style=\"background-color:#ffff66\">zebra</b></a>";
  EXPECT_NE(page.find(reopened), std::string::npos) << page;
  EXPECT_NE(page.find("<img src=\"file:///D|/DOCS/pics/z.gif\">"), std::string::npos) << "relative image rebased";
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// Documents of a template-rendered source (format 62, read here by the text
// reader's row) shown through the TARQ_ORDERS templates of the index folder.
class TemplatePageTest : public HitPageTest {
 protected:
  void SetUp() override {
    HitPageTest::SetUp();
    // Read as plain text, listed whole: the XML reader's own record listing
    // would find no records in this field-per-line source.
    saved_xml_reader_ = *Find_Reader_Format(62);
    // The old row has to be saved before this call replaces it. TearDown registers it again, since
    // the reader table is shared with other tests.
    Register_Reader_Format(62, *Find_Reader_Format(2));
    // The ampersand and angle brackets in the name are there to be escaped in the page.
    Write("DOCS/ORDERS.XML", "Name: Smith & <Sons>\n\nBody: the zebra ran far\n\nNote: quiet\n");
    // The middle part of the file name is the source, ORDERS from ORDERS.XML. The placeholders
    // cover a field with hits marked, the same field without marks and in lower case, a field the
    // document lacks, and a brace that is never closed.
    Write("IDX/TARQ_ORDERS_document.html",
          "<html><body><h1>{NAME}</h1>\r\n<p>{BODY}</p><p>{!body}</p><pre>{NOTE}</pre>{MISSING}|{unclosed\r\n"
          "</body></html>\r\n");
    Write("IDX/TARQ_ORDERS_result.html", "result {*KEY*}\r\n");
    Index("XML DOCS\\*.XML\r\n");
  }
  void TearDown() override {
    Register_Reader_Format(62, saved_xml_reader_);
    HitPageTest::TearDown();
  }

  ReaderFormat saved_xml_reader_;

  // The HTML work file opened for the first found document, and its text.
  std::string Open_Page(std::int16_t& handle) {
    // The format reported is that of the HTML work file, not the source's 62. The caller closes
    // the handle, which also removes the work file.
    std::int16_t format = 0;
    handle = Open_First("zebra", &format);
    EXPECT_EQ(format, 50) << "shown as HTML";
    EXPECT_NE(name_.find(".TMP"), std::string::npos) << name_;
    return Read_Host_File(name_);
  }
};

TEST_F(TemplatePageTest, FieldsFillTheTemplateEscapedWithTheHitsMarked) {
  // The pattern below drops every CR LF that is not followed by "<". A wrapped line continues with
  // a blank or ">", so its breaks vanish, while line ends in front of a tag stay.
  std::int16_t handle = 0;
  // Long lines are wrapped; the blank line after a paragraph is its "<P>".
  const std::string page = std::regex_replace(Open_Page(handle), std::regex("\r\n(?!<)"), "");
  EXPECT_NE(page.find("<h1>Smith &amp; &lt;Sons&gt;<BR><P></h1>"), std::string::npos) << page;
  // A single hit has neither a previous nor a next one, so both sides show the no-more image.
  const std::string hit = "<img src=\"file:///D|/ENGINE/NOMORE.GIF\" border=\"0\" alt=\"\">"
                          "<b style=\"background-color:#ffff66\"><a name=\"hit1\"></a>zebra</b>"
                          "<img src=\"file:///D|/ENGINE/NOMORE.GIF\" border=\"0\" alt=\"\">";
  EXPECT_NE(page.find("<p>the " + hit + " ran far<BR><P></p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p>the zebra ran far<BR><P></p>"), std::string::npos) << "{!BODY} has no marks";
  // This CR LF survives the clean-up above because "<" follows it.
  EXPECT_NE(page.find("<pre>quiet\r\n</pre>"), std::string::npos) << "preformatted: line ends as CR LF";
  EXPECT_NE(page.find("|{unclosed"), std::string::npos) << "an unclosed brace is text";
  // Lines read through the slot are the HTML's.
  char line[256] = {};
  Get_Document_Line(handle, 2, line, buffer_);
  EXPECT_NE(std::string(line).find("<html>"), std::string::npos) << ::testing::PrintToString(std::string(line));
  const std::string work = Host_Path(name_);
  Close_Document(handle, buffer_);
  EXPECT_FALSE(std::filesystem::exists(work)) << "the work file goes with the document";
}

TEST_F(TemplatePageTest, SourceHitTextsReplaceTheAnchorsAndLinkStyleLinksTheLastHitToTheFirst) {
  // The section is named after the source. Only the start text is given, so the end of the hit is
  // "</FONT></B>" and not the usual "</b>".
  Write("IDX/TARQ.RSC", "[ORDERS]\r\nStartHit=<em>\r\n");
  std::int16_t handle = 0;
  std::string page = Open_Page(handle);
  EXPECT_NE(page.find("<p>the <em>zebra</FONT></B> ran far"), std::string::npos) << page;
  EXPECT_EQ(page.find("<img"), std::string::npos) << "no images with the source's own texts";
  Close_Document(handle, buffer_);

  // Emptying the file brings the standard markup back at the next open, without indexing again.
  Write("IDX/TARQ.RSC", "");
  intptr_t on = 1;
  Tarq_Multiplex(35, &on, nullptr, buffer_);
  page = Open_Page(handle);
  // The only hit is both last and first, so it links to itself.
  EXPECT_NE(page.find("<a name=\"hit1\"></a><a href=\"#hit1\"><b style=\"background-color:#ffff66\">zebra</b></a>"),
            std::string::npos)
      << page;
  Close_Document(handle, buffer_);

  Tarq_Multiplex(26, &on, nullptr, buffer_);
  page = Open_Page(handle);
  // {*KEY*} is filled with the full name of the document.
  EXPECT_NE(page.find("result D:\\DOCS\\ORDERS.XML"), std::string::npos) << page;
  Close_Document(handle, buffer_);
  page = Open_Page(handle);
  EXPECT_NE(page.find("<h1>"), std::string::npos) << "the result template is one-shot";
}

TEST(TemplateSourceTest, NamesSplitByFormat) {
  Template_Source s;
  ASSERT_TRUE(Split_Template_Source("CLIENTS:42", 45, s));
  EXPECT_EQ(s.data_source, "CLIENTS");
  EXPECT_EQ(s.key, "42");
  EXPECT_EQ(s.source, "CLIENTS");
  EXPECT_FALSE(Split_Template_Source("NO SEPARATOR", 45, s));
  ASSERT_TRUE(Split_Template_Source("server/mail/Team.NSF/ABC123", 63, s));
  // For format 63 the path is cut before the part ending in .NSF: what precedes it is the data
  // source, the rest is the key, and the source is "Team" without its extension, in lower case.
  EXPECT_EQ(s.source, "team");
  EXPECT_EQ(s.data_source, "server/mail");
  EXPECT_EQ(s.key, "Team.NSF/ABC123");
  ASSERT_TRUE(Split_Template_Source("D:\\DOCS\\ORDERS.XML", 62, s));
  EXPECT_EQ(s.source, "ORDERS");
  // The structure still held "server/mail" from the call before, so the split must clear fields it
  // has no value for.
  EXPECT_EQ(s.data_source, "");
  EXPECT_EQ(Find_HTML_Template("..\\..\\ETC"), "") << "a template name stays in the index folder";
}

}  // namespace
}  // namespace brev::engine
