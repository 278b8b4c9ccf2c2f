/*
 * Checks that lines sent through the window message link arrive at the host window's procedure as
 * one message each, with M or R in front of the text. The window and the message number are taken
 * from State(), and the earlier sender is put back afterwards so that other tests keep theirs.
 */
#include "engine/frame/window_message_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/frame/host_link.h"
#include "engine/frame/host_messages.h"
#include "ipcstore/testing/private_session.h"
#include "winmsg/winmsg.h"

namespace brev::engine {
namespace {

TEST(WindowMessageLinkTest, RecordsReachTheHostWindowAsMessageData) {
  const ipcstore::testing::PrivateSession session;
  ASSERT_FALSE(session.id().empty());

  std::vector<std::pair<uint32_t, std::string>> received;
  winmsg::WindowOptions options;
  options.class_name = "TextBox";
  options.proc = [&](const winmsg::Message& m) {
    received.emplace_back(m.msg, std::string(m.data));
    return intptr_t{1};
  };
  const winmsg::HWND window = winmsg::RegisterWindow(options);
  ASSERT_NE(window, 0);

  const HostMessageSender previous = Set_Host_Message_Sender(nullptr);
  Use_Window_Messages();
  State().host_window = window;
  State().window_message = winmsg::WM_SETTEXT;
  Send_Message_Line("Searching");
  State().window_message = 256;
  Send_Report_Line("line");

  Set_Host_Message_Sender(previous);
  State().host_window = 0;
  winmsg::DestroyWindow(window);

  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], std::make_pair(uint32_t{12}, std::string("MSearching")));
  // With message 256 the record is 256 bytes long and has a null after the text, while WM_SETTEXT
  // carried just the letter and the text.
  EXPECT_EQ(received[1].first, 256u);
  ASSERT_EQ(received[1].second.size(), 256u);
  EXPECT_EQ(received[1].second.substr(0, 6), std::string("Rline\0", 6));
}

}  // namespace
}  // namespace brev::engine
