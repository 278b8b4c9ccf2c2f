/*
 * Checks that the pages inside a compiled help file can be listed, sized, copied out with their
 * links rewritten, and read as documents. Both tests first compile a small help file, so chmcmd
 * must be installed, and then name pages as the help file followed by the page path in brackets.
 * The first calls the page functions directly and ends with damaged input; the second goes through
 * the document reader, which must also delete the work file when it closes.
 */
#include "engine/readers/containers/chm_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "chm_maker.h"
#include "engine/frame/host_path.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class ChmPagesTest : public ReaderFixture {
 protected:
  // The assertion needs a function returning void. When it fails it leaves only Compile, and the
  // calling test goes on.
  static void Compile(const std::string& folder) { ASSERT_TRUE(testing::Compile_Help_File(folder)); }
};

TEST_F(ChmPagesTest, PagesAreListedSizedAndOpenedWithTheirLinksPointedIn) {
  Compile("HELP");
  std::vector<std::string> pages;
  EXPECT_EQ(List_CHM_Pages("HELP\\X.CHM", pages), 4);
  EXPECT_EQ(pages, (std::vector<std::string>{"HELP\\X.CHM (html/a.htm)", "HELP\\X.CHM (html/b.HTML)",
                                             "HELP\\X.CHM (html/c.html)", "HELP\\X.CHM (html/empty.htm)"}));
  // The stream list is wider than the page list: it includes images, which the links of a page may
  // name too.
  const auto streams = List_CHM_Stream_Paths("HELP\\X.CHM");
  EXPECT_NE(std::find(streams.begin(), streams.end(), "img/logo.gif"), streams.end());
  EXPECT_EQ(std::find(streams.begin(), streams.end(), "#hid/h.htm"), streams.end());

  std::int32_t time = 0, size = 0;
  ASSERT_TRUE(Get_CHM_Page_Info("HELP\\X.CHM (html/b.HTML)", time, size));
  // The opening tags take 12 characters, the text 15 and the closing tags 14, which makes 41.
  EXPECT_EQ(size, 41);
  RecordFile help;
  ASSERT_EQ(help.file.Open(Host_Path("HELP\\X.CHM"), FileAccessMode::kRead, OpenDisposition::kOpenExisting), 0);
  std::int32_t help_time = 0;
  Get_File_Time(help, help_time);
  EXPECT_EQ(time, help_time);
  EXPECT_FALSE(Get_CHM_Page_Info("HELP\\X.CHM (html/none.htm)", time, size));

  const std::string work = Open_CHM_Page("help\\x.chm (html/a.htm)");
  ASSERT_FALSE(work.empty());
  std::ifstream in(Host_Path(work), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The help file appears as the caller typed it and the page in its stored case; the source
  // link's class attribute is gone.
  EXPECT_NE(text.find("<A HREF=\"mk:@MSITStore:help\\x.chm::/html/b.HTML\">to b</a>"), std::string::npos) << text;
  EXPECT_NE(text.find("<IMG SRC=\"mk:@MSITStore:help\\x.chm::/img/logo.gif\" ALT=\"the logo\">"), std::string::npos);
  EXPECT_NE(text.find("<A HREF=\"http://example.org/x.htm\">out</a>"), std::string::npos);
  RecordFile dated;
  ASSERT_EQ(dated.file.Open(Host_Path(work), FileAccessMode::kRead, OpenDisposition::kOpenExisting), 0);
  std::int32_t work_time = 0;
  Get_File_Time(dated, work_time);
  EXPECT_EQ(work_time, help_time);
  std::filesystem::remove(Host_Path(work));

  // An empty page, a missing page, a name without its marker and a file
  // that is no help file do not open.
  Write("NOTHELP.CHM", "ITSF but not really a help file");
  for (const char* name : {"HELP\\X.CHM (html/empty.htm)", "HELP\\X.CHM (html/zz.htm)", "HELP\\X.CHM html/a.htm",
                           "HELP\\X.CHM ()", "NOTHELP.CHM (html/a.htm)", "MISSING.CHM (html/a.htm)"})
    EXPECT_EQ(Open_CHM_Page(name), "") << name;

  // A help file whose directory is damaged (a chunk size of 4 GiB) lists no
  // pages and opens none, as a file that is no help file.
  std::ifstream whole(Host_Path("HELP\\X.CHM"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 0x60u);
  std::uint32_t directory = 0;
  std::memcpy(&directory, bytes.data() + 0x48, 4);
  // Keeps the bytes overwritten next, directory + 16 to directory + 19, inside the buffer.
  ASSERT_LT(directory + 20u, bytes.size());
  std::memset(bytes.data() + directory + 16, 0xFF, 4);
  Write("HELP/BAD.CHM", bytes);
  std::vector<std::string> none;
  EXPECT_EQ(List_CHM_Pages("HELP\\BAD.CHM", none), 0);
  EXPECT_EQ(Open_CHM_Page("HELP\\BAD.CHM (html/a.htm)"), "");
}

TEST_F(ChmPagesTest, PagesReadThroughTheHtmlReaderFromAFolderWithParentheses) {
  Compile("OLD (2)");
  const struct {
    const char* name;
    std::uint8_t format;
    const char* words;
  } cases[] = {{"OLD (2)\\X.CHM (html/a.htm)", format::kHtml, "Alpha harbour words"},
               {"old (2)\\x.chm (html/c.html)", format::kHtml, "Gamma lower case"}};
  for (const auto& c : cases) {
    reader_ = ReaderState();
    reader_.format = c.format;
    ASSERT_EQ(Open_Document_Reader(reader_, c.name), 0) << c.name;
    EXPECT_NE(Characters().find(c.words), std::string::npos) << c.name;
    // Taken while the document is open, because the check after closing needs the work file's
    // name.
    const std::string work = reader_.document_name;
    Close_Document_Reader(reader_);
    EXPECT_FALSE(std::filesystem::exists(Host_Path(work))) << "work file kept: " << work;
  }
  std::string help, page;
  // The brackets in the folder name are not mistaken for the marker, those inside the page path
  // stay part of it, and both blanks before the marker are dropped.
  ASSERT_TRUE(Split_CHM_Page_Name("C:\\A (B)\\X.chm  (dir (1)/p.htm)", help, page));
  EXPECT_EQ(help, "C:\\A (B)\\X.chm");
  EXPECT_EQ(page, "dir (1)/p.htm");
}

}  // namespace
}  // namespace brev::engine
