/*
 * Checks what the caller of an exported function gets back when errors are posted during the call.
 * Begin_Export_Call starts with an empty message area, Post_Error and Raise_Internal_Error fill
 * it, and End_Export_Call writes it to the caller's 240-byte buffer. Fatal errors also show a box
 * or run a callback and then end the process with code 16. The fixture turns that exit into a
 * ProcessEnded exception, while the death tests go without the fixture to see a real exit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine_test_support.h"

namespace brev::engine {
namespace {

using testing::EngineFixture;
using testing::ProcessEnded;

class ExportFrameTest : public EngineFixture {
 protected:
  // The 'x' fill makes any byte that End_Export_Call leaves unwritten show up. All 240 bytes are
  // returned, since the text after the NUL is checked too.
  std::string Buffer_After_Exit() {
    char buffer[240];
    std::memset(buffer, 'x', sizeof buffer);
    End_Export_Call(buffer);
    return std::string(buffer, sizeof buffer);
  }
};

TEST_F(ExportFrameTest, SuccessfulCallReturnsNulThenBlanks) {
  const std::string bytes = Buffer_After_Exit();
  EXPECT_EQ(bytes[0], '\0');
  EXPECT_EQ(bytes.substr(1), std::string(239, ' '));
  EXPECT_FALSE(Aborted());
}

TEST_F(ExportFrameTest, FirstErrorOfACallIsTheOneReturned) {
  Post_Error(2011, "TARQ.IXC");
  Post_Error(609, "");
  EXPECT_TRUE(Aborted());
  const std::string bytes = Buffer_After_Exit();
  // The text is 39 characters long, so the NUL is at index 39 and 200 blanks fill the rest; the
  // later 609 leaves no trace.
  const std::string text = "ERROR:  File cannot be opened: TARQ.IXC";
  EXPECT_EQ(bytes.substr(0, text.size()), text);
  EXPECT_EQ(bytes[text.size()], '\0');
  EXPECT_EQ(bytes.substr(text.size() + 1), std::string(240 - text.size() - 1, ' '));

  Begin_Export_Call();
  EXPECT_FALSE(Aborted());
  EXPECT_EQ(Message_Area_Text(), "");
}

TEST_F(ExportFrameTest, MessageTextsByCodeAndPrefix) {
  struct Case {
    int16_t code;
    const char* detail;
    bool prefix_flag;
    const char* expected;
  };
  // Codes 200, 313, 320 and -1 get one blank in front, the others "ERROR:  "; the flag gives 313
  // that prefix too. A code without a text of its own is shown as four hex digits: 1234 is $04D2,
  // and -1 as 16 bits is $FFFF.
  const Case cases[] = {
      {200, "Processing Interrupted", false, " Processing Interrupted"},
      {200, "", false, " "},
      {2000, "Database is already open - call CloseDatabase", false,
       "ERROR:  Database is already open - call CloseDatabase"},
      {1234, "", false, "ERROR:  Error Code $04D2"},
      {313, "", false, " No references satisfied your search terms"},
      {313, "", true, "ERROR:  No references satisfied your search terms"},
      {320, "AND", false, " Word or Phrase was expected, not: AND"},
      {606, "FOO", false, "ERROR:  Unrecognized keyword in TARQ.CFG: FOO"},
      {-1, "", false, " Error Code $FFFF"},
  };
  for (const Case& c : cases) {
    // Each case needs a new call, or the first case's error would stay in the area.
    Begin_Export_Call();
    State().prefix_every_code = c.prefix_flag;
    Post_Error(c.code, c.detail);
    EXPECT_EQ(Message_Area_Text(), c.expected) << "code " << c.code;
  }
  State().prefix_every_code = false;
}

TEST_F(ExportFrameTest, LongMessageIsCutAt240WithoutNul) {
  Post_Error(2000, std::string(300, 'a'));
  const std::string bytes = Buffer_After_Exit();
  // The 8-character prefix and 232 letters fill all 240 bytes, so a reader must go by the length
  // and not look for a NUL.
  EXPECT_EQ(bytes, "ERROR:  " + std::string(232, 'a'));
}

TEST_F(ExportFrameTest, FatalErrorPutsItsTextBeforeTheFirstMessageAndExits16) {
  Post_Error(2011, "TARQ.IXC");
  try {
    Raise_Internal_Error("HrVm-01");
    FAIL() << "a fatal error returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.code, 16);
  }
  EXPECT_EQ(Message_Area_Text(),
            "An Internal Error has occurred. If this reoccurs, contact vendor and quote code: HrVm-01"
            "  preceded by ERROR:  File cannot be opened: TARQ.IXC");
  // The box shows the fatal text alone; only the message area adds the earlier error.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "OMBREL.DLL");
  EXPECT_EQ(boxes_[0].text, "An Internal Error has occurred. If this reoccurs, contact vendor and quote code: HrVm-01");
}

std::string g_callback_text;
void Record_Callback(const char* text) { g_callback_text = text; }

TEST_F(ExportFrameTest, FatalErrorGoesToTheCallbackInsteadOfABox) {
  State().error_callback = Record_Callback;
  EXPECT_THROW(Post_Error(1000, "VM control blocks exhausted"), ProcessEnded);
  // TearDown restores just the exit handler and the box service, so the test clears the callback
  // itself.
  State().error_callback = nullptr;
  EXPECT_EQ(g_callback_text, "ERROR:  Insufficient memory: VM control blocks exhausted");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ExportFrameTest, FatalTimeStampGoesBeforeTheShownTextOnly) {
  State().fatal_time_stamp = true;
  EXPECT_THROW(Raise_Internal_Error("HrMan-190"), ProcessEnded);
  // Reset before the assertions below, which leave the test at once when they fail.
  State().fatal_time_stamp = false;
  ASSERT_EQ(boxes_.size(), 1u);
  const std::string& shown = boxes_[0].text;
  const std::size_t dash = shown.find("  -  An Internal Error");
  ASSERT_NE(dash, std::string::npos) << shown;
  // The time takes the 8 characters before the dash, so the blank is 9 back and the last colon of
  // hh:mm:ss would be 3 back, the first 6 back.
  EXPECT_EQ(shown.substr(dash - 9, 1), " ") << "date, a blank and hh:mm:ss";
  EXPECT_EQ(shown.substr(dash - 6, 1), ":");
  EXPECT_EQ(Message_Area_Text().substr(0, 14), "An Internal Er") << "the area keeps the plain text";
}

TEST_F(ExportFrameTest, ShowMessageRespectsTheMessageBoxSwitch) {
  Show_Message("Viewer cannot start");
  State().message_boxes = false;
  Show_Message("not shown");
  State().message_boxes = true;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Viewer cannot start");
  EXPECT_EQ(boxes_[0].caption, "");
}

TEST(ExportFrameDeathTest, FatalErrorEndsTheProcessWithCode16) {
  EXPECT_EXIT(
      {
        Begin_Export_Call();
        Raise_Internal_Error("W95Inst-01");
      },
      ::testing::ExitedWithCode(16), "OMBREL.DLL: An Internal Error has occurred.*W95Inst-01");
}

TEST(ExportFrameDeathTest, FatalErrorWithBoxesOffEndsSilently) {
  EXPECT_EXIT(
      {
        State().message_boxes = false;
        Post_Error(1000, "");
      },
      ::testing::ExitedWithCode(16), "^$");
}

}  // namespace
}  // namespace brev::engine
