// A WYSIWYG document on the host's road: indexed through the document
// viewer, found, opened in a slot that shows it in the viewer window, its
// hits walked and its pages, end and selection asked through
// WYSIWYG_Multiplex, and closed; then the same document browsed by lines
// in the viewer's text mode.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/api/annotation_exports.h"
#include "engine/api/browse_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/document_info_exports.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/window_message_link.h"
#include "ipcstore/testing/private_session.h"
#include "testsupport/fresh_process.h"
#include "testsupport/temp_dir.h"
#include "winmsg/winmsg.h"
#include "../../../api/tests/ombrel_exports.h"

namespace brev::engine {
namespace {

using Buffer = testing::Message_Buffer;
using testing::Message_Text;

using Ombrel = testing::Ombrel_Exports;

// In the viewer's text: "alpha zebra beta" 0-15, the blank line's line end
// and paragraph end, "gamma" 18-22, a new page from 24 with "delta zebra"
// 24-34, a line end and a paragraph end, "zebra end" 37-45.
constexpr char kReport[] = "alpha zebra beta\n\ngamma\fdelta zebra\n\nzebra end\n";
const std::vector<std::int32_t> kZebras = {6, 30, 37};

class ViewerRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session_.id().empty());
    const auto root = temp_.path();
    std::filesystem::create_directories(root / "IDX");
    std::filesystem::create_directories(root / "DOCS");
    std::filesystem::create_directories(root / "VIEWER32");
    std::filesystem::copy_file(KVVAPI_LIBRARY, root / "VIEWER32" / "libkvvapi.so");
    std::ofstream(root / "DOCS/REPORT.TXT", std::ios::binary) << kReport;
    std::ofstream(root / "IDX/TARQ.CWD", std::ios::binary) << "the and of\r\na\r\n";
    const std::string command =
        std::string(OMBREL_UPDATE_FOLDER) + " '" + root.string() + "' '" + root.string() + "' WYSIWYG";
    ASSERT_EQ(std::system(command.c_str()), 0);

    winmsg::WindowOptions options;
    options.class_name = "SearchWindow";
    options.proc = [](const winmsg::Message&) { return intptr_t{1}; };
    window_ = winmsg::RegisterWindow(options);
    ASSERT_NE(window_, 0);
    Use_Window_Messages();
    Buffer buffer;
    TInstanceInfo info{};
    std::int16_t instance = 0;
    engine_.Init_Instance(window_, (root.string() + "/").c_str(), &info, &instance, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
    engine_.Open_Database((root / "IDX").c_str(), 0, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
    QRB_Record summary{};
    engine_.Perform_Find("zebra", 0, window_, &summary, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
    ASSERT_EQ(summary.documents, 1) << "the viewer's text was indexed";
  }
  void TearDown() override {
    Buffer buffer;
    engine_.Close_Find(buffer);
    engine_.Close_Database(buffer);
    engine_.Close_Instance(buffer);
    Set_Host_Message_Sender(nullptr);
    winmsg::DestroyWindow(window_);
  }

  std::int32_t Multiplex(std::int16_t handle, std::int16_t code, std::int32_t value = 0) {
    Buffer buffer;
    engine_.WYSIWYG_Multiplex(handle, code, &value, buffer);
    EXPECT_EQ(Message_Text(buffer), "") << code;
    return value;
  }

  struct Opened {
    std::int16_t handle = 0;
    std::int32_t lines = 0;
    std::int16_t format = 0;
  };
  // Opens the one document found.
  Opened Open_Found() {
    Opened opened;
    Buffer buffer;
    char name[256] = {};
    opened.handle = engine_.Open_Document(1, 0, &opened.lines, &opened.format, name, buffer);
    EXPECT_EQ(Message_Text(buffer), "");
    return opened;
  }

  const ipcstore::testing::PrivateSession session_;
  testsupport::TempDir temp_;
  Ombrel engine_;
  winmsg::HWND window_ = 0;
};

TEST_F(ViewerRoadTest, TheDocumentIsShownInTheViewerWithItsHitsPagesAndEnd) {
  Buffer buffer;
  const auto [handle, lines, format] = Open_Found();
  ASSERT_GE(handle, 2);
  EXPECT_EQ(format, 41);
  ASSERT_LT(lines, 0) << "the negated viewer window";
  EXPECT_EQ(winmsg::GetClassName(-lines), "kvVAPI");
  char line[256] = {};
  engine_.Get_Document_Line(handle, 1, line, buffer);
  EXPECT_STREQ(line, "") << "no lines of a document shown in the viewer";

  // The text arrives through the host's message loop; the hits come with it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((Multiplex(handle, 5) & 1) == 0 && std::chrono::steady_clock::now() < deadline) winmsg::ProcessPending();
  EXPECT_EQ(Multiplex(handle, 5), 1) << "a hit after the top, nothing before";
  EXPECT_NE(Multiplex(handle, 8), 0) << "the inner window";

  Multiplex(handle, 7);
  EXPECT_EQ(Multiplex(handle, 13), kZebras[0]);
  std::vector<std::int32_t> walked = {Multiplex(handle, 13)};
  for (int i = 0; i < 3; ++i) {
    Multiplex(handle, 1);
    walked.push_back(Multiplex(handle, 13));
  }
  EXPECT_EQ(walked, (std::vector<std::int32_t>{6, 30, 37, 37})) << "the last hit stays";
  EXPECT_EQ(Multiplex(handle, 5), 2);
  Multiplex(handle, 2);
  EXPECT_EQ(Multiplex(handle, 13), 30);
  EXPECT_EQ(Multiplex(handle, 9), 30) << "the last position reported";

  // Annotations anchored at text offsets 20, 31 (deleted) and 40.
  for (const auto& [offset, kind] : {std::pair{20, kAnnotationQuery}, std::pair{31, kAnnotationDeleted},
                                    std::pair{40, kAnnotationNote}}) {
    Annotation_Item item{};
    item.position = {offset, 0, kind};
    engine_.Set_Annotation_Entry(handle, 0, &item, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
  }
  EXPECT_EQ(Multiplex(handle, 5), 8 | 4 | 2 | 1);
  Multiplex(handle, 3);
  EXPECT_EQ(Multiplex(handle, 13), 40) << "the deleted one is passed";
  Multiplex(handle, 4);
  EXPECT_EQ(Multiplex(handle, 13), 20);
  Multiplex(handle, 1);
  EXPECT_EQ(Multiplex(handle, 13), 30);
  EXPECT_EQ(Multiplex(handle, 6, -1), 2) << "the current position is on page 2";
  EXPECT_EQ(Multiplex(handle, 6, 3), 1);
  EXPECT_EQ(engine_.Get_Document_Line_Page_No(handle, 1, buffer), 2);
  EXPECT_EQ(Multiplex(handle, 11, 77), 0);

  EXPECT_EQ(Multiplex(handle, 14), 0);
  Multiplex(handle, 12);
  EXPECT_EQ(Multiplex(handle, 14), 1);
  std::int32_t range[3] = {18, 5, 0};
  Buffer b2;
  engine_.WYSIWYG_Multiplex(handle, 15, range, b2);
  EXPECT_EQ(Multiplex(handle, 13), 18);

  engine_.Close_Document(handle, buffer);
  EXPECT_EQ(Message_Text(buffer), "");
  EXPECT_FALSE(winmsg::IsWindow(-lines));
  std::int32_t value = 5;
  engine_.WYSIWYG_Multiplex(handle, 13, &value, buffer);
  EXPECT_EQ(value, 0) << "a closed handle answers nothing";
  EXPECT_EQ(Message_Text(buffer), "ERROR:  Invalid document handle");
}

// Text mode is set for the life of the engine load (no code takes it back):
// the case runs in a process of its own.
TEST_F(ViewerRoadTest, InTextModeTheLinesAreReadThroughTheEngineInAnyOrder) {
  if (!testsupport::InFreshProcess()) return;
  Multiplex(0, 10);
  Buffer buffer;
  const auto [handle, lines, format] = Open_Found();
  ASSERT_GE(handle, 2);
  EXPECT_EQ(format, 41);
  ASSERT_GT(lines, 0);
  std::vector<std::string> text(static_cast<std::size_t>(lines) + 1);
  for (std::int32_t n = lines; n >= 1; --n) {
    char line[256] = {};
    engine_.Get_Document_Line(handle, n, line, buffer);
    text[static_cast<std::size_t>(n)] = line;
  }
  ASSERT_EQ(lines, 7) << ::testing::PrintToString(text);  // the last, after the closing line end, is empty
  EXPECT_NE(text[1].find("alpha"), std::string::npos) << text[1];
  EXPECT_NE(text[6].find("end"), std::string::npos) << text[6];
  // The file's blank lines are lines of their own: nothing but layout codes.
  for (const std::size_t blank : {2u, 5u})
    EXPECT_TRUE(std::all_of(text[blank].begin(), text[blank].end(), [](char c) { return c >= 0 && c < ' '; }))
        << blank << ": " << ::testing::PrintToString(text[blank]);
  std::vector<std::int32_t> hit_lines;
  for (std::int32_t n = engine_.Get_Line_With_Hit_After(handle, 0, buffer); n != 0;
       n = engine_.Get_Line_With_Hit_After(handle, n, buffer))
    hit_lines.push_back(n);
  EXPECT_EQ(hit_lines, (std::vector<std::int32_t>{1, 4, 6}));

  // The pages are the viewer's: its text starts page 2 with "delta zebra";
  // lines outside the document count as its first or last line.
  std::vector<std::int16_t> pages;
  for (std::int32_t n = 0; n <= lines + 1; ++n) pages.push_back(engine_.Get_Document_Line_Page_No(handle, n, buffer));
  EXPECT_EQ(Message_Text(buffer), "");
  EXPECT_EQ(pages, (std::vector<std::int16_t>{1, 1, 1, 1, 2, 2, 2, 2, 2}));
  char line[256] = {};
  engine_.Get_Document_Line(handle, 2, line, buffer);
  EXPECT_EQ(line, text[2]) << "the lines read after locating one are unchanged";
  engine_.Get_Document_Line(handle, 3, line, buffer);
  EXPECT_EQ(line, text[3]);
  engine_.Close_Document(handle, buffer);
}

// The file is tested against the index before the viewer is asked for it: a
// changed document is refused without the viewer being loaded; allowed, it
// is shown without the hits found in its indexed text.
TEST_F(ViewerRoadTest, AChangedDocumentIsRefusedBeforeTheViewerOpensItAndShownWithoutHitsWhenAllowed) {
  const auto report = temp_.path() / "DOCS/REPORT.TXT";
  std::filesystem::last_write_time(report, std::filesystem::last_write_time(report) + std::chrono::hours(24 * 3));
  Buffer buffer;
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  EXPECT_EQ(engine_.Open_Document(1, 0, &lines, &format, name, buffer), -2);
  EXPECT_EQ(winmsg::FindWindow("TARQ-WFW-REDIRECTOR", ""), 0) << "the viewer was not loaded";

  const std::int16_t handle = engine_.Open_Document(1, 1, &lines, &format, name, buffer);
  ASSERT_GE(handle, 2) << Message_Text(buffer);
  EXPECT_EQ(format, 41);
  EXPECT_NE(Multiplex(handle, 8), 0) << "the viewer's inner window";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  const auto at_end = [&] {
    Multiplex(handle, 12);
    return Multiplex(handle, 13) > kZebras.back();
  };
  while (!at_end() && std::chrono::steady_clock::now() < deadline) winmsg::ProcessPending();
  EXPECT_TRUE(at_end()) << "the whole text arrived";
  EXPECT_EQ(Multiplex(handle, 5), 0) << "no hits";
  engine_.Close_Document(handle, buffer);
}

TEST_F(ViewerRoadTest, ADocumentOutsideTheIndexWithTheWysiwygFlagIsShownInTheViewer) {
  const auto memo = temp_.path() / "MEMO.TXT";
  std::ofstream(memo, std::ios::binary) << "a memo outside the index\n";
  Buffer buffer;
  intptr_t flags = 0x20, unused = 0;
  engine_.Tarq_Multiplex(107, &flags, &unused, buffer);
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = engine_.Open_Unfound_Document(memo.c_str(), &lines, &format, name, buffer);
  ASSERT_GE(handle, 2) << Message_Text(buffer);
  EXPECT_EQ(format, 41);
  ASSERT_LT(lines, 0);
  EXPECT_EQ(Multiplex(handle, 6, 0), 1);
  Multiplex(handle, 12);
  EXPECT_EQ(Multiplex(handle, 13), 25) << "the end of the memo's text and its line end";
  EXPECT_EQ(Multiplex(handle, 5), 0) << "no hits";
  engine_.Close_Document(handle, buffer);
  EXPECT_FALSE(winmsg::IsWindow(-lines));
}

}  // namespace
}  // namespace brev::engine
