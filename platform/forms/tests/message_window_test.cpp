// A text box reached through the session's window messages: WM_SETTEXT sets
// its text and raises Change inside the sender's call; the handle names no
// window once the form is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <string>
#include <vector>

#include "forms/message_window.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "ipcstore/testing/private_session.h"
#include "winmsg/winmsg.h"

namespace brev::forms {
namespace {

class Receiver : public Form {
 public:
  Receiver() : Form("Receiver") {
    Callback = Add<TextBox>("Callback");
    Callback->SetText("Callback");
    Callback->Change.Connect([this] { seen.push_back(Callback->Text()); });
  }
  TextBox* Callback;
  std::vector<std::string> seen;
};

TEST(MessageWindow, SetTextReachesTheBoxAndRaisesChangeWithinTheSend) {
  ipcstore::testing::PrivateSession session;
  testing::Harness h;
  auto& form = h.Load<Receiver>();
  const int32_t handle = MessageWindowOf(*form.Callback);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(MessageWindowOf(*form.Callback), handle) << "one handle per control";

  const char record[] = "Hzebra\t     2";
  EXPECT_EQ(winmsg::SendMessage(handle, winmsg::WM_SETTEXT, 0, reinterpret_cast<intptr_t>(record)), 1);
  ASSERT_EQ(form.seen, std::vector<std::string>{"Hzebra\t     2"}) << "handled before the send returned";
  EXPECT_EQ(form.Callback->Text(), "Hzebra\t     2");

  form.Unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(winmsg::IsWindow(handle));
}

}  // namespace
}  // namespace brev::forms
