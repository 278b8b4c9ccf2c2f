// The highlight text of an engine document, against the fake engine.
#include "pdfmodule/highlight_xml.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "pdfmodule/engine_entry_points.h"
#include "pdfmodule/settings.h"

using namespace fake_engine;

namespace brev::pdfmodule {
namespace {

class HighlightXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind_Engine_Entry_Points(dlopen(nullptr, RTLD_NOW));
    // The cached text outlives a test, and the tests share document and path, so without this a
    // test with the same hit count could get the text of an earlier one.
    Cached_XML().Clear();
    Settings() = PDF_Module_Settings();
    hits.clear();
    context_calls = 0;
    file_name_indexing = false;
  }
  void TearDown() override { Bind_Engine_Entry_Points(nullptr); }
};

TEST_F(HighlightXmlTest, OneLocLinePerLocatedHitEndedByCrLf) {
  hits = {{0, 12, 300, 1}, {2, 0, 301, 4}};
  const std::string text = Build_Highlight_XML(30, path, 2);
  EXPECT_EQ(text,
            "<XML>\r\n<Body units=characters>\r\n<Highlight>\r\n<loc pg=0 pos=12 len=1>\r\n<loc pg=2 pos=0 len=1>\r\n"
            "</Highlight>\r\n</Body>\r\n</XML>\r\n");
  // The frame takes 76 characters, the line with pos=12 takes 25 and the one with pos=0 takes 24.
  EXPECT_EQ(text.size(), 125u);

  // A null destination only asks for the size, which counts the terminating null: 125 + 1.
  std::int32_t length = 0;
  EXPECT_TRUE(Copy_Sized_Text(text, nullptr, &length));
  EXPECT_EQ(length, 126);
  std::string destination(130, '#');
  // One byte short is refused as a whole: nothing is copied, not even a truncated text.
  length = 125;
  EXPECT_FALSE(Copy_Sized_Text(text, destination.data(), &length));
  EXPECT_EQ(destination, std::string(130, '#'));
  length = 126;
  EXPECT_TRUE(Copy_Sized_Text(text, destination.data(), &length));
  // The '#' behind the null shows that exactly 126 bytes were written.
  EXPECT_EQ(destination.substr(0, 127), text + '\0' + '#');
}

TEST_F(HighlightXmlTest, HitsWithoutALocationAreLeftOut) {
  Settings().Metadata_Page_Enabled = true;  // engine page 1 is the viewer's page 0
  Settings().Engine_Version = 7;
  // Only the second hit passes: its engine page 1 becomes pg=0. The others fail one condition
  // each, in the order the message below names them.
  hits = {{0, 5, 300, 1}, {1, 7, 300, 2}, {3, -1, 300, 3}, {2, 9, 20, 1}};
  EXPECT_EQ(Build_Highlight_XML(30, path, 4),
            "<XML>\r\n<Body units=characters>\r\n<Highlight>\r\n<loc pg=0 pos=7 len=1>\r\n"
            "</Highlight>\r\n</Body>\r\n</XML>\r\n")
      << "metadata page, no offset and a paragraph of 255 or less give no location";

  Settings() = PDF_Module_Settings();
  Cached_XML().Clear();
  file_name_indexing = true;
  hits = {{1, 1, 1, 3}, {1, 2, 2, 1}, {1, 3, 2, 2}};
  // The 24 is one line with a one-digit page and offset, so two of the three hits were dropped.
  EXPECT_EQ(Build_Highlight_XML(30, path, 3).size(), 76u + 24u) << "file-name hits are left out";
}

TEST_F(HighlightXmlTest, TheTextIsBuiltOnceForTheSameDocumentPathAndCount) {
  hits = {{1, 4, 300, 1}};
  const std::string first = Build_Highlight_XML(30, path, 1);
  const int calls = context_calls;
  Settings().Metadata_Page_Enabled = true;  // a settings change keeps the cached text
  EXPECT_EQ(Build_Highlight_XML(30, path, 1), first);
  // An unchanged count means that no hit was looked up again.
  EXPECT_EQ(context_calls, calls);
  EXPECT_NE(Build_Highlight_XML(30, path, 0), first);
  // The hit count is part of the key, so a count of 0 builds a new text: the bare frame of 76
  // characters.
  EXPECT_EQ(Build_Highlight_XML(30, path, 0).size(), 76u);
}

}  // namespace
}  // namespace brev::pdfmodule
