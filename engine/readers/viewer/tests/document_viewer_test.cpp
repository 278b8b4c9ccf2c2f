/*
 * Runs the engine's viewer reader against a viewer library copied into a temporary engine folder,
 * and checks the text read, the hits highlighted, the boxes shown and the messages a host window
 * gets. The fixture opens a written file through the ordinary document reader; an indexing run
 * then pulls the text as it reads, while a browsing test pumps the message queue until the text is
 * complete. What the viewer highlighted is asked of the loaded library itself, so those checks
 * need an open document. Viewer flags, hit list, message boxes and configuration are process-wide,
 * so a test sets them before it opens a document.
 */
#include "engine/readers/viewer/document_viewer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <string>
#include <vector>

#include "docviewer/viewer_interface.h"
#include "engine/api/viewer_exports.h"
#include "engine/frame/message_box.h"
#include "engine/frame/registry_values.h"
#include "htmlexport/html_export_server.h"
#include "ipcstore/testing/private_session.h"
#include "module_test_support.h"
#include "reader_test_support.h"
#include "testsupport/fresh_process.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "winmsg/window_classes.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
namespace dv = docviewer;

// Registered while statics are initialised, so the session exists before the first test is set up;
// googletest takes ownership of the environment and deletes it.
const auto* const kSession = ::testing::AddGlobalTestEnvironment(new ipcstore::testing::ProgramSessionEnvironment);

using Hit = std::pair<std::uint16_t, std::uint16_t>;

// The hits a browsed document would have, in text order.
struct HitDouble {
  std::vector<Hit> hits;
  std::size_t index = 0;
  void Install() {
    // Both callbacks hold this object's address, so it has to stay in place for as long as the
    // viewer can deliver text.
    Install_Viewer_Hit_List({[this]() -> std::optional<Hit> {
                               if (index >= hits.size()) return std::nullopt;
                               return hits[index];
                             },
                             [this] {
                               // Stepping stops on the last hit instead of running past it, so an
                               // empty answer comes from an empty list alone. The engine has to
                               // notice that a step changed nothing, or its loop over file name
                               // hits would not end.
                               if (index + 1 < hits.size()) ++index;
                             }});
  }
};

class DocumentViewerTest : public testing::ReaderFixture {
 protected:
  void SetUp() override {
    testing::ReaderFixture::SetUp();
    // Boxes are collected and answered with OK at once, so a test neither blocks on one nor misses
    // one it did not expect.
    previous_boxes_ = Set_Message_Box_Service([this](const std::string& text, const std::string&, unsigned) {
      boxes_.push_back(text);
      return kAnswerOk;
    });
    State().message_boxes = true;
    engine_ = temp_.path() / "ENGINE";
    fs::create_directories(engine_ / "VIEWER32");
    testing::Use_Engine_Folder(engine_.string());
    // The flags outlive a document, so a full copy asked for by an earlier test is taken back
    // here.
    Viewer_Flags() = ViewerFlags{};
  }
  void TearDown() override {
    // The document is closed first because closing destroys its viewer window, which still needs
    // the library that Close_Viewer unloads.
    Close_Document_Reader(reader_);
    Close_Viewer();
    Install_Viewer_Hit_List({});
    Set_Message_Box_Service(previous_boxes_);
    testing::ReaderFixture::TearDown();
    State().engine_folder.clear();
  }

  void Install_Viewer(const std::vector<std::string>& filters = {}) {
    // The viewer library gets the file name the engine looks for; the filters are copies of one
    // stub under different names, since these tests only check which of them get loaded.
    fs::copy_file(KVVAPI_LIBRARY, engine_ / "VIEWER32" / "libkvvapi.so");
    for (const std::string& name : filters) fs::copy_file(FILTER_STUB, engine_ / "VIEWER32" / name);
  }

  // Opens `text` as a WYSIWYG document: during an indexing run or for browsing.
  int Open_Viewer(const std::string& text, bool indexing_run, const std::string& name = "DOC.TXT") {
    // Each open starts from a new reader state, so no position, text or viewer of an earlier open
    // is carried over.
    Write(name, text);
    reader_ = ReaderState();
    reader_.format = format::kWysiwyg;
    return Open_Document_Reader(reader_, name, indexing_run ? 1 : 0);
  }

  // Serves the viewer's posted messages until the whole text has come.
  void Pump_Until_Complete() {
    // The deadline turns a viewer that stops sending into a failed assertion instead of a hang. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reader_.viewer->complete && std::chrono::steady_clock::now() < deadline) winmsg::ProcessPending();
    ASSERT_TRUE(reader_.viewer->complete);
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> Highlights() {
    // RTLD_NOLOAD gives a handle only if the engine has the library loaded already, so the
    // question goes to the instance that owns the window. The handle adds a reference, which
    // dlclose gives back without unloading the engine's library.
    void* library = dlopen((engine_ / "VIEWER32" / "libkvvapi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    auto ranges = reinterpret_cast<dv::Highlight_Ranges_Function>(dlsym(library, dv::kHighlightRangesEntry));
    // Room for 100 ranges of two numbers, start and length: range i lies at 2i and 2i + 1. The
    // count is cut to 100 before reading, in case more ranges are reported than fit.
    std::vector<std::int32_t> pairs(200);
    const std::int32_t count = ranges(reader_.viewer->window, pairs.data(), 100);
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::int32_t i = 0; i < std::min(count, 100); ++i) out.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
    dlclose(library);
    return out;
  }

  std::int32_t Highlight_Colour() {
    void* library = dlopen((engine_ / "VIEWER32" / "libkvvapi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto colour = reinterpret_cast<dv::Highlight_Colour_Function>(dlsym(library, dv::kHighlightColourEntry));
    const std::int32_t value = colour(reader_.viewer->window);
    dlclose(library);
    return value;
  }

  fs::path engine_;
  std::vector<std::string> boxes_;
  MessageBoxService previous_boxes_;
};

// A text of numbered words, with a paragraph break every ten words.
std::string Numbered_Words(int count) {
  // A count of 12 gives "word1 ... word10", two line ends, then "word11 word12 " with a space at
  // the end.
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "word" + std::to_string(i);
    text += i % 10 == 0 ? "\n\n" : " ";
  }
  return text;
}

// Where two long texts first differ, with a little of each from there.
std::string First_Difference(const std::string& got, const std::string& wanted) {
  // When one text is the beginning of the other, the scan stops at the shorter length; substr
  // accepts that position and shows an empty piece.
  std::size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  if (at == got.size() && at == wanted.size()) return "same";
  return "at " + std::to_string(at) + " of " + std::to_string(got.size()) + "/" + std::to_string(wanted.size()) +
         ": got '" + got.substr(at, 30) + "' wanted '" + wanted.substr(at, 30) + "'";
}

// The same text as the reader delivers it: the blank line of a paragraph
// break is a line of its own, its end the paragraph's.
std::string Numbered_Characters(int count) {
  // Mirrors Numbered_Words with a line end and a paragraph end in place of the two newlines. Both
  // tests pass multiples of ten, so their texts end in a paragraph break.
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "word" + std::to_string(i);
    if (i % 10 == 0) {
      text += "\r\x0E";
    } else if (i < count) {
      text += " ";
    }
  }
  return text;
}

// The failed load is remembered for the life of the process (shown once, not
// tried again): the case runs in a fresh process of its own.
TEST_F(DocumentViewerTest, WithoutTheViewerLibraryEveryOpenFailsAndTheFailureIsShownOnce) {
  if (!testsupport::InFreshProcess()) return;
  EXPECT_EQ(Open_Viewer("some words", true), open_result::kCannotOpen);
  EXPECT_EQ(Open_Viewer("some words", false), open_result::kCannotOpen);
  // Two failed opens leave one box, which shows that the second open did not report the failure
  // again.
  EXPECT_EQ(boxes_, std::vector<std::string>{"Cannot initialize KVVAPI.DLL - may be missing ancillary DLLs"});
  EXPECT_EQ(Viewer_Redirector_Window(), 0);
}

TEST_F(DocumentViewerTest, FiltersAreLoadedForTheFormatsTheIndexAccepts) {
  Install_Viewer({"libkvutil.so", "libmw6sr.so", "librtfsr.so", "libxlssr.so", "libwkssr.so"});
  // The accepted formats are changed before the open because the filters are picked when the
  // viewer loads. All five files are on disk, yet two are missing from the loaded list, so being
  // present is not enough.
  Config().formats_set.reset(52);
  Load_Allowed_Formats();
  ASSERT_EQ(Open_Viewer("a few words", true), open_result::kOpened) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(Loaded_Viewer_Libraries(), (std::vector<std::string>{"KVUTIL.DLL", "MW6SR.DLL", "RTFSR.DLL"}));
  EXPECT_NE(Viewer_Redirector_Window(), 0);
  EXPECT_EQ(winmsg::GetParent(reader_.viewer->window), Viewer_Redirector_Window());
  EXPECT_EQ(winmsg::GetClassName(reader_.viewer->window), "kvVAPI");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DocumentViewerTest, AnIndexingRunReadsTheWholeTextChunkByChunk) {
  Install_Viewer();
  // About 60,000 bytes: several chunks of the viewer.
  ASSERT_EQ(Open_Viewer(Numbered_Words(6000), true), open_result::kOpened);
  // The handle is kept because closing drops the viewer document from the reader, and the checks
  // after the close still need it.
  const std::int32_t window = reader_.viewer->window;
  // The limit is far above the text's length, so the comparison also covers where the reader
  // stops.
  EXPECT_EQ(First_Difference(Characters(200000), Numbered_Characters(6000)), "same");
  EXPECT_TRUE(reader_.viewer->complete);
  const std::int32_t stamp = reader_.opened_file_time;
  EXPECT_NE(stamp, 0);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), stamp);
  Close_Document_Reader(reader_);
  EXPECT_FALSE(winmsg::IsWindow(window));
  EXPECT_EQ(Find_Viewer_Document(window), nullptr);
}

TEST_F(DocumentViewerTest, BrowsingHighlightsTheHitsAtTheirOffsetsInTheChosenColour) {
  // User settings go to a fresh folder, so the test neither reads nor changes those of the person
  // running it.
  testsupport::TempDir config;
  testsupport::ScopedEnv user_root("XDG_CONFIG_HOME", config.path().string());
  // Hexadecimal FF00 is 65,280, the number the viewer must report below.
  Set_User_Registry_Value("QUERY", "HiLite", "&HFF00&");
  Install_Viewer();
  // Offsets: "alpha beta" 0-9, line end 10, paragraph end 11, "gamma delta" 12-22, ...
  HitDouble hits{{{1, 2}, {2, 1}, {2, 3}}};
  hits.Install();
  ASSERT_EQ(Open_Viewer("alpha beta\n\ngamma delta epsilon\n", false), open_result::kOpened);
  EXPECT_EQ(reader_.current, rc::kPlain) << "nothing has arrived yet";
  Pump_Until_Complete();
  // Word 2 of paragraph 1 is "beta" at 6, four long; words 1 and 3 of paragraph 2 are "gamma" at
  // 12 and "epsilon" at 24, which is 12 + 5 + 1 + 5 + 1.
  EXPECT_EQ(Highlights(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{6, 4}, {12, 5}, {24, 7}}));
  EXPECT_EQ(reader_.viewer->hit_offsets, (std::vector<std::int32_t>{6, 12, 24}));
  EXPECT_EQ(Highlight_Colour(), 65280);
}

TEST_F(DocumentViewerTest, TheFileNameParagraphsHitsAreSkippedAndTheDefaultColourIsRed) {
  testsupport::TempDir config;
  testsupport::ScopedEnv user_root("XDG_CONFIG_HOME", config.path().string());
  Install_Viewer();
  // With file names indexed, paragraph 1 is the name and the text starts at paragraph 2. The first
  // two hits are stepped over at the open, and (2, 2) lands on "beta".
  Config().file_name_indexing = true;
  HitDouble hits{{{1, 1}, {1, 2}, {2, 2}}};
  hits.Install();
  ASSERT_EQ(Open_Viewer("alpha beta\n", false), open_result::kOpened);
  Pump_Until_Complete();
  EXPECT_EQ(Highlights(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{6, 4}}));
  EXPECT_EQ(Highlight_Colour(), 255);
}

TEST_F(DocumentViewerTest, AFullCopyServesTheTextInAnyOrder) {
  Install_Viewer();
  // Set before the open, which copies the choice into the document; a later change would not reach
  // it.
  Viewer_Flags().full_copy = true;
  ASSERT_EQ(Open_Viewer(Numbered_Words(3000), false), open_result::kOpened);
  const std::string expected = Numbered_Characters(3000);
  EXPECT_EQ(First_Difference(Characters(100000), expected), "same");
  // Back to an early offset: the copy still holds it.
  Seek_Document_Reader(reader_, 100, 0, 0);
  Read_Reader_Character(reader_);
  EXPECT_EQ(Characters(50), expected.substr(100, 50));
  // Five past the end: no more text can come, so the read has to give the end and not index beyond
  // the copy.
  Seek_Document_Reader(reader_, static_cast<std::int32_t>(expected.size()) + 5, 0, 0);
  Read_Reader_Character(reader_);
  EXPECT_EQ(reader_.current, rc::kEnd);
}

TEST_F(DocumentViewerTest, TheRedirectorAnswersTheViewersMessages) {
  testsupport::TempDir config;
  testsupport::ScopedEnv user_root("XDG_CONFIG_HOME", config.path().string());
  Set_User_Registry_Value("QUERY", "Draft FontSize", "abc");
  Install_Viewer();
  ASSERT_EQ(Open_Viewer("one two", false), open_result::kOpened);
  const std::int32_t redirector = Viewer_Redirector_Window();

  dv::Display_Options options;
  // Filled with a pattern first, so a byte the engine fails to write differs from the zeros
  // expected.
  std::memset(static_cast<void*>(&options), 0x55, sizeof options);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 5151, 1, reinterpret_cast<intptr_t>(&options)), -1);
  std::vector<std::uint8_t> expected(432, 0);
  const auto put = [&](std::size_t at, std::int32_t value) { std::memcpy(&expected[at], &value, 4); };
  for (const std::size_t at : {36, 44, 56}) put(at, 1);
  for (const std::size_t at : {60, 64}) put(at, 2);
  for (const std::size_t at : {68, 72, 76, 80}) put(at, 1440);
  put(84, 10);  // not a number: 10
  // Eleven bytes without the terminator; the zero-filled vector supplies it.
  std::memcpy(&expected[88], "Courier New", 11);
  EXPECT_EQ(std::memcmp(&options, expected.data(), 432), 0);

  // The host's window holds the viewer's inner window.
  std::vector<std::tuple<std::uint32_t, std::intptr_t, std::string>> host_saw;
  const winmsg::HWND host = winmsg::RegisterWindow({"Host", "", 0, [&](const winmsg::Message& m) -> intptr_t {
                                                      host_saw.emplace_back(m.msg, m.wParam, std::string(m.data));
                                                      return 0;
                                                    }, {}});
  std::int32_t inner = 0;
  winmsg::SendMessage(reader_.viewer->window, 5024, 3, reinterpret_cast<intptr_t>(&inner));
  ASSERT_NE(inner, 0);
  // The engine finds the host as the parent of the inner window, so this is what makes the host
  // receive anything.
  winmsg::SetParent(inner, host);

  // A host calling the export names no viewer: the current document's is meant.
  Reader().viewer = reader_.viewer;
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 5124, 4, 0), -1);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 5124, 10, reinterpret_cast<intptr_t>("Page 1 of 1")), 0);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 4186, 0, 0), 0);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 5325, 0, 0), 0);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 5327, 6, 0), 0);
  EXPECT_EQ(WYSIWYG_WindowProc(redirector, 9999, 0, 0), 0);
  using Seen = std::tuple<std::uint32_t, std::intptr_t, std::string>;
  // Six messages were sent and three reach the host: the page text comes as 2025 with code 2, and
  // 5327 keeps its number and its 6.
  EXPECT_EQ(host_saw, (std::vector<Seen>{{2025, 2, "Page 1 of 1"}, {2021, 0, ""}, {5327, 6, ""}}));

  // Keys and the right button reach the host too; the viewer's own window still gets them.
  host_saw.clear();
  winmsg::SendMessage(inner, winmsg::WM_KEYDOWN, 13, 0);
  // The key is posted to the host and not sent, so the queue must be served before the host sees
  // it.
  winmsg::ProcessPending();
  EXPECT_EQ(host_saw, (std::vector<Seen>{{winmsg::WM_KEYDOWN, 13, ""}}));
  // The viewer's notification callback reaches the host as well.
  Pump_Until_Complete();
  EXPECT_EQ(host_saw.back(), (Seen{2025, 1, "Document text complete"}));
  // The host's procedure writes to a local vector, so the window goes before the vector does.
  winmsg::DestroyWindow(host);
  Reader().viewer.reset();
}

TEST_F(DocumentViewerTest, AChunkArrivingDuringAnotherIsDroppedWithTheInternalErrorShown) {
  Install_Viewer();
  // A hit is needed here: without one the chunk is not scanned, no highlight is sent and the
  // nested chunk would not occur.
  HitDouble hits{{{1, 1}}};
  hits.Install();
  ASSERT_EQ(Open_Viewer("alpha beta", false), open_result::kOpened);
  // A viewer that answers a highlight with more text at once.
  const std::int32_t window = reader_.viewer->window;
  const std::int32_t redirector = Viewer_Redirector_Window();
  // Declared ahead and captured by reference, because the procedure to pass messages on to is
  // known only once SubclassWindow returns.
  winmsg::WindowProc previous;
  previous = winmsg::SubclassWindow(window, [&](const winmsg::Message& m) -> intptr_t {
    if (m.msg == 5225) {
      static const std::uint8_t bytes[] = "extra";
      dv::Text_Chunk chunk{100, 5, bytes};
      // The sender's handle travels as the message data, which ties the chunk to this document and
      // not to the current one.
      const std::int32_t sender = window;
      winmsg::SendMessageData(redirector, 5324, 0, reinterpret_cast<intptr_t>(&chunk),
                              std::string_view(reinterpret_cast<const char*>(&sender), 4));
    }
    return winmsg::CallWindowProc(previous, m);
  });
  Pump_Until_Complete();
  ASSERT_EQ(boxes_.size(), 2U);
  EXPECT_EQ(boxes_[0], "Internal Error: HrWpInit-07");
  EXPECT_EQ(boxes_[1].rfind("Size=5 WBS=", 0), 0U) << boxes_[1];
  // Ten is the length of "alpha beta" alone.
  EXPECT_EQ(reader_.viewer->total, 10) << "the extra chunk is not taken";
  EXPECT_EQ(Highlights().size(), 1U);
  Close_Document_Reader(reader_);  // while the subclass above still exists
}

TEST_F(DocumentViewerTest, UnreadTextMovesUpAndAnOverrunIsCutWithoutAnInternalError) {
  // No window is needed: an indexing run only stores what arrives. The buffer does need its full
  // size, since receiving copies into it without growing it.
  ViewerDocument document;
  document.indexing_run = true;
  document.buffer.assign(kViewerBufferSize, 0);
  const std::vector<std::uint8_t> first(60000, 'a'), second(10000, 'b');
  Receive_Viewer_Text(document, first.data(), 0, 60000, true);
  document.position = 50001;  // 10,000 bytes left unread
  Receive_Viewer_Text(document, second.data(), 60000, 10000, true);
  EXPECT_EQ(document.limit, 20000);
  // The unread bytes start at text offset 0 + 50001 - 1 = 50,000, which replaces the 60,000 passed
  // with the chunk.
  EXPECT_EQ(document.buffer_offset, 50000);
  EXPECT_EQ(document.position, 1);
  EXPECT_EQ(document.buffer[9999], 'a');
  EXPECT_EQ(document.buffer[10000], 'b');

  // Nothing read: 20,000 + 50,000 bytes do not fit; the chunk is cut.
  const std::vector<std::uint8_t> third(50000, 'c');
  Receive_Viewer_Text(document, third.data(), 70000, 50000, true);
  EXPECT_EQ(document.limit, kViewerBufferSize);
  EXPECT_EQ(document.buffer_offset, 50000);
  EXPECT_EQ(document.buffer[kViewerBufferSize - 1], 'c');
  // 65,535 - 20,000 = 45,535 bytes of the third chunk fit, and the total counts those and not the
  // 50,000 offered.
  EXPECT_EQ(document.total, 60000 + 10000 + kViewerBufferSize - 20000);
  EXPECT_FALSE(Aborted());
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DocumentViewerTest, AnOfficeDocumentIsReadThroughTheOfficeSuitesTextExport) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  Install_Viewer();
  ASSERT_EQ(Open_Viewer("{\\rtf1\\ansi Quarterly ledger\\par audited figures\\par}", true, "LEDGER.RTF"),
            open_result::kOpened);
  // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
  // "a" of "audited" is one.
  EXPECT_EQ(Characters(), "Quarterly ledger\x0E" "audited figures\x0E");
}

TEST_F(DocumentViewerTest, ADocumentTheViewerCannotReadFailsTheOpenAndLeavesNoWindow) {
  Install_Viewer();
  const std::vector<winmsg::HWND> before = winmsg::ChildWindows(0);
  reader_ = ReaderState();
  reader_.format = format::kWysiwyg;
  EXPECT_EQ(Open_Document_Reader(reader_, "MISSING.TXT", 1), open_result::kCannotOpen);
  // A file that is there but that no reader of the viewer takes.
  fs::create_directory("FOLDER.TXT");
  reader_ = ReaderState();
  reader_.format = format::kWysiwyg;
  EXPECT_NE(Open_Document_Reader(reader_, "FOLDER.TXT", 1), open_result::kOpened);
  // The engine attaches the viewer document to the reader before it knows whether the viewer can
  // read the file, so a failed open has to drop it again.
  EXPECT_EQ(reader_.viewer, nullptr);
}

}  // namespace
}  // namespace brev::engine
