// End to end: the engine indexes a generated PDF through the real module, a
// find hits a word on the second page, and the module's highlight text names
// that page and the word's offset in the text library's word list.
#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "browse_test_support.h"
#include "engine/query/find/find.h"
#include "engine/readers/sources/pdf_module.h"
#include "module_test_support.h"
#include "pdf_fixture.h"
#include "vendral/page_words.h"

namespace brev::engine {
namespace {

class EngineHitsTest : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    testing::BrowseFixture::SetUp();
    testing::Use_Engine_Folder(LIBRARY_FOLDER);
  }
  void TearDown() override {
    testing::BrowseFixture::TearDown();
    Unload_PDF_Module();
    State().engine_folder.clear();
  }
  void Index(bool summary_indexing) {
    Write("IDX/TARQ.CFG", std::string("VERSION 6\r\nUNDER D:\\\r\n") +
                              (summary_indexing ? "SUMMARYINDEXING\r\n" : "") + "PDF DOCS\\*.PDF\r\n");
    Write("DOCS/REPORT.PDF", vendral::testing::Pdf_Bytes(
                                 {{{"alpha beta"}, {"gamma zebra delta"}}, {{"Title", "Annual report"}}, {}}));
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    // The index is opened as the search program opens it: nothing of its
    // TARQ.CFG read before.
    Config() = IndexConfig();
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }
  // The document of the find for "zebra", opened with its hits.
  std::int16_t Open_Zebra_Document() {
    Perform_Find_Query("zebra");
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char name[256] = {};
    const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer_);
    EXPECT_GE(handle, 2) << buffer_;
    return handle;
  }
  std::string Highlight_Of_First_Hit_Document() {
    const std::int16_t handle = Open_Zebra_Document();
    std::int32_t length = 0;
    EXPECT_EQ(PDF_Module().PDF_Get_Highlight_XML(handle, nullptr, &length), 1);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    EXPECT_EQ(PDF_Module().PDF_Get_Highlight_XML(handle, text.data(), &length), 1);
    text.resize(std::strlen(text.c_str()));
    return text;
  }

  // The one located hit's page and the word its offset names in the word
  // list of that page (counted from 0).
  void Expect_Zebra_On_Second_Page() {
    const std::string text = Highlight_Of_First_Hit_Document();
    std::smatch match;
    const std::regex one_hit(
        "<XML>\r\n<Body units=characters>\r\n<Highlight>\r\n<loc pg=(\\d+) pos=(\\d+) len=1>\r\n"
        "</Highlight>\r\n</Body>\r\n</XML>\r\n");
    ASSERT_TRUE(std::regex_match(text, match, one_hit)) << text;
    EXPECT_EQ(match[1], "1");
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file((root_ / "DOCS" / "REPORT.PDF").string()));
    std::unique_ptr<poppler::page> page(document->create_page(1));
    const auto words = vendral::Page_Words(*page);
    const int word = vendral::Word_At_Offset(words, std::stoi(match[2]));
    ASSERT_GE(word, 0) << text;
    EXPECT_EQ(words[static_cast<std::size_t>(word)].text, U"zebra") << text;
  }
};

TEST_F(EngineHitsTest, AHitOnPageTwoIsViewerPageOneAtItsWord) {
  Index(false);
  Expect_Zebra_On_Second_Page();
}

TEST_F(EngineHitsTest, TheMetadataPageDoesNotShiftTheViewersPages) {
  Index(true);
  Expect_Zebra_On_Second_Page();
}

TEST_F(EngineHitsTest, TheHitLineAfterTheMetadataPageMarksTheWordFound) {
  Index(true);
  const std::int16_t handle = Open_Zebra_Document();
  ASSERT_GE(handle, 2);
  const std::int32_t line = Get_Line_With_Hit_After(handle, 0, buffer_);
  ASSERT_GT(line, 0);
  char text[256] = {};
  Get_Document_Line(handle, line, text, buffer_);
  EXPECT_NE(std::string(text).find("\x06zebra"), std::string::npos) << ::testing::PrintToString(std::string(text));
  Close_Document(handle, buffer_);
}

}  // namespace
}  // namespace brev::engine
