// The engine reads PDF documents through the real module and text library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/readers/sources/pdf_module.h"
#include "module_test_support.h"
#include "pdf_fixture.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

class EngineReadsPdfTest : public testing::ReaderFixture {
 protected:
  void SetUp() override {
    testing::ReaderFixture::SetUp();
    testing::Use_Engine_Folder(LIBRARY_FOLDER);
  }
  void TearDown() override {
    testing::ReaderFixture::TearDown();
    Unload_PDF_Module();
    State().engine_folder.clear();
  }
  std::string Pdf() {
    return vendral::testing::Pdf_Bytes(
        {{{"first page"}, {"second page text"}}, {{"Title", "Annual report"}}, {}});
  }
};

TEST_F(EngineReadsPdfTest, TextOfEveryPageWithTitleAndSize) {
  Config().meta_titles = true;
  const std::string bytes = Pdf();
  ASSERT_EQ(Open(bytes, 51, 0, "REPORT.PDF"), open_result::kOpened) << Message_Area_Text();
  ASSERT_TRUE(PDF_Module_Loaded());
  EXPECT_EQ(reader_.meta_title, "Annual report");
  EXPECT_EQ(reader_.document_size, static_cast<std::int32_t>(bytes.size()));
  const std::string text = Characters();
  EXPECT_NE(text.find("first page"), std::string::npos) << text;
  EXPECT_NE(text.find("second page text"), std::string::npos) << text;
  EXPECT_EQ(text.find("Title: "), std::string::npos) << "no metadata page without SummaryIndexing";
}

TEST_F(EngineReadsPdfTest, SummaryIndexingDeliversTheMetadataPageFirst) {
  Config().summary_indexing = true;
  ASSERT_EQ(Open(Pdf(), 51, 0, "REPORT.PDF"), open_result::kOpened) << Message_Area_Text();
  const std::string text = Characters();
  EXPECT_EQ(text.rfind("Title: Annual report", 0), 0u) << text;
  EXPECT_LT(text.find(std::string(52, '-')), text.find("first page")) << text;
}

TEST_F(EngineReadsPdfTest, AFileThatIsNoPdfFailsToOpen) {
  EXPECT_EQ(Open("plain text", 51, 0, "BROKEN.PDF"), open_result::kCannotOpen);
}

// A host may end with documents still open: the process ends as it asked,
// without the module's teardown calling into a text library already torn
// down. The host here is a child of the test that opens and exits.
TEST_F(EngineReadsPdfTest, AHostThatExitsWithADocumentOpenEndsAsItAsked) {
  constexpr int kOpened = 7, kNotOpened = 8;
  const std::string bytes = Pdf();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool opened = Open(bytes, 51, 0, "REPORT.PDF") == open_result::kOpened && !Characters().empty();
    std::exit(opened ? kOpened : kNotOpened);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the host ended on signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kOpened);
}

}  // namespace
}  // namespace brev::engine
