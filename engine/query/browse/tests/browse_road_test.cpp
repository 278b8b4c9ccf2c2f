// The search program's full-text road as a host walks it: libombrel.so
// loaded by name, a real window of the session as the host window, an index
// made by CREATE and UPDATE over documents on disk; find, sort, list, open,
// read every line, step through the hit lines, close, and nothing left held.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/api/browse_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/window_message_link.h"
#include "ipcstore/testing/private_session.h"
#include "testsupport/temp_dir.h"
#include "winmsg/winmsg.h"
#include "../../../api/tests/ombrel_exports.h"

namespace brev::engine {
namespace {

using Buffer = char[240];

// A message may fill the buffer to its last byte, so the length is capped at 240 instead of
// trusting a closing zero.
std::string Text(const char* buffer) { return std::string(buffer, strnlen(buffer, 240)); }

using Ombrel = testing::Ombrel_Exports;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Builds the documents and their index on disk, registers a window that counts what it receives,
// and reaches the engine through the exports held by engine_. The index is made by a separate
// program, so the library in the test starts from files alone, as it would for a host.
class BrowseRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session_.id().empty());
    const auto root = temp_.path();
    std::filesystem::create_directories(root / "IDX");
    std::filesystem::create_directories(root / "DOCS");
    std::string long_text;
    for (int i = 1; i <= 200; ++i) {
      long_text += "line " + std::to_string(i) + (zebra_lines_.count(i) ? " zebra" : "") + "\n\n";
      if (i == 120) long_text += std::string(30, ' ') + "zebra zebra zebra stripes on a long line of words\n\n";
    }
    Write(root / "DOCS/LONG.TXT", long_text);
    Write(root / "DOCS/SHORT.TXT", "one zebra\n");
    Write(root / "DOCS/NONE.TXT", "no animals at all\n");
    Write(root / "IDX/TARQ.CWD", "the and of\r\na\r\n");
    // The quotes keep a path with spaces in one piece. The program ends with a code other than 0
    // when CREATE or UPDATE leaves a message, which stops the test here.
    const std::string command = std::string(OMBREL_UPDATE_FOLDER) + " '" + root.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    winmsg::WindowOptions options;
    options.class_name = "SearchWindow";
    // The procedure holds a pointer to this fixture, so the window must be gone before the fixture
    // is; TearDown sees to that.
    options.proc = [this](const winmsg::Message&) {
      ++received_;
      return intptr_t{1};
    };
    window_ = winmsg::RegisterWindow(options);
    ASSERT_NE(window_, 0);
    Use_Window_Messages();
  }
  // The sender is taken away first, so that nothing is sent to a window already destroyed.
  void TearDown() override {
    Set_Host_Message_Sender(nullptr);
    winmsg::DestroyWindow(window_);
  }

  // Returns the first parameter as the call left it; the second parameter and any message are
  // dropped.
  intptr_t Multiplex(int code, intptr_t value = 0) {
    intptr_t p1 = value, p2 = 0;
    Buffer buffer;
    engine_.Tarq_Multiplex(static_cast<std::int16_t>(code), &p1, &p2, buffer);
    return p1;
  }

  // Records count from 1, so record n ends up at index n - 1.
  std::vector<THostDocumentRecord> Records(std::int32_t count) {
    std::vector<THostDocumentRecord> records;
    Buffer buffer;
    for (std::int32_t n = 1; n <= count; ++n) {
      THostDocumentRecord record{};
      engine_.Get_Document_Record(n, &record, buffer);
      EXPECT_EQ(Text(buffer), "");
      records.push_back(record);
    }
    return records;
  }

  // Declared first, so the session exists before the other members are built and ends after they
  // are destroyed.
  const ipcstore::testing::PrivateSession session_;
  testsupport::TempDir temp_;
  Ombrel engine_;
  winmsg::HWND window_ = 0;
  int received_ = 0;
  std::set<int> zebra_lines_ = {5, 40, 77, 150};
};

TEST_F(BrowseRoadTest, FindSortListOpenReadStepAndClose) {
  Buffer buffer;
  TInstanceInfo info{};
  std::int16_t instance = 0;
  engine_.Init_Instance(window_, (temp_.path().string() + "/").c_str(), &info, &instance, buffer);
  ASSERT_EQ(Text(buffer), "");
  Multiplex(4, 12);
  engine_.Open_Database((temp_.path() / "IDX").c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");
  // Taken with the database open but before the find, to be compared at the end in the same state.
  const intptr_t blocks_before = Multiplex(9);

  QRB_Record summary{};
  // LONG.TXT and SHORT.TXT hold the word and NONE.TXT does not, hence two documents.
  engine_.Perform_Find("zebra", 0, window_, &summary, buffer);
  ASSERT_EQ(Text(buffer), "");
  ASSERT_EQ(summary.documents, 2);
  EXPECT_GT(received_, 0) << "the find reports to the host window";

  engine_.Sort_Documents(4, buffer);
  std::vector<THostDocumentRecord> records = Records(2);
  EXPECT_NE(std::string(records[0].name).find("LONG.TXT"), std::string::npos);
  EXPECT_NE(std::string(records[1].name).find("SHORT.TXT"), std::string::npos) << "key 4: names A to Z";

  engine_.Sort_Documents(8, buffer);
  records = Records(2);
  EXPECT_GE(records[0].relevance, records[1].relevance) << "key 8: most relevant first";
  // Sorting by relevance does not promise which document comes first, so the number of LONG.TXT is
  // looked up by name.
  std::int32_t long_n = 0;
  for (std::int32_t n = 1; n <= 2; ++n)
    if (std::string(records[static_cast<std::size_t>(n - 1)].name).find("LONG.TXT") != std::string::npos) long_n = n;
  ASSERT_NE(long_n, 0);
  EXPECT_EQ(records[static_cast<std::size_t>(long_n - 1)].hit_count, 7);

  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = engine_.Open_Document(long_n, 0, &lines, &format, name, buffer);
  ASSERT_GE(handle, 2) << Text(buffer);
  EXPECT_EQ(format, 2);
  ASSERT_GE(lines, 200);

  std::vector<std::int32_t> marked;
  for (std::int32_t n = 1; n <= lines; ++n) {
    char text[256] = {};
    engine_.Get_Document_Line(handle, n, text, buffer);
    // Code 6 stands before a marked hit, so a line holding one counts once, however many hits it
    // has.
    if (std::strchr(text, '\x06')) marked.push_back(n);
  }
  ASSERT_EQ(marked.size(), zebra_lines_.size() + 1) << "the three zebras of one line are one line";
  std::vector<std::int32_t> forward, back;
  // The walk starts at 0, before the first line, and a result of 0 means no further hit line.
  for (std::int32_t n = engine_.Get_Line_With_Hit_After(handle, 0, buffer); n != 0;
       n = engine_.Get_Line_With_Hit_After(handle, n, buffer))
    forward.push_back(n);
  // Starts one past the last line; inserting at the front turns the backward walk into ascending
  // order, ready to compare with marked.
  for (std::int32_t n = engine_.Get_Line_With_Hit_Before(handle, lines + 1, buffer); n != 0;
       n = engine_.Get_Line_With_Hit_Before(handle, n, buffer))
    back.insert(back.begin(), n);
  EXPECT_EQ(forward, marked);
  EXPECT_EQ(back, marked);

  engine_.Close_Document(handle, buffer);
  EXPECT_EQ(Text(buffer), "");
  // The document and the find are closed before the blocks are counted, while the database stays
  // open as it was for the first count.
  engine_.Close_Find(buffer);
  EXPECT_EQ(Multiplex(9), blocks_before) << "no memory block left in use";
  engine_.Close_Database(buffer);
  engine_.Close_Instance(buffer);
  EXPECT_EQ(Text(buffer), "");
}

}  // namespace
}  // namespace brev::engine
