// UPDATE's host records reach a real window of the window-message layer.
#include <gtest/gtest.h>

#include "engine/frame/window_message_link.h"
#include "indexing_test_support.h"
#include "ipcstore/testing/private_session.h"
#include "winmsg/winmsg.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class WindowUpdateTest : public IndexingFixture {};

TEST_F(WindowUpdateTest, ProgressAndMessageLinesArriveAtTheHostWindow) {
  const ipcstore::testing::PrivateSession session;
  std::vector<std::string> received;
  winmsg::WindowOptions options;
  options.class_name = "IndexHost";
  options.proc = [&](const winmsg::Message& m) {
    received.emplace_back(m.data);
    return intptr_t{1};
  };
  const winmsg::HWND window = winmsg::RegisterWindow(options);
  ASSERT_NE(window, 0);
  Use_Window_Messages();
  State().host_window = window;
  Write("DOCS/A.TXT", "window words\n");
  Begin_Export_Call();
  Run_Index_Command_Line("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  winmsg::DestroyWindow(window);

  std::map<char, int> kinds;
  bool complete = false;
  for (const std::string& record : received) {
    if (record.empty()) continue;
    ++kinds[record[0]];
    complete = complete || record.rfind("MIndexing Complete.", 0) == 0;
  }
  EXPECT_TRUE(complete);
  EXPECT_GE(kinds['A'], 1);  // counters reset by the scan
  EXPECT_GE(kinds['B'], 6);  // every counter's final value
  EXPECT_GE(kinds['E'], 2);  // run statistics start and end
  EXPECT_GE(kinds['F'], 1);
  EXPECT_GE(kinds['G'], 1);  // the merge
}

}  // namespace
}  // namespace brev::engine
