/*
 * Checks how the engine talks to a host window, writes its audit log and hands out numbered page
 * blocks. The message tests swap in a sender that records each block, so a send can be read back
 * from sent_ without a real window. The audit tests point the settings at a file in a temporary
 * folder and read that file back. The engine state, the settings and the block table outlive a
 * test, so each fixture resets its part both before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/audit.h"
#include "engine/frame/clock.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_link.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/instances.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/share_mode.h"
#include "engine/frame/vm_pages.h"
#include "engine_test_support.h"
#include "holding_child.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/time_cap.h"

namespace brev::engine {
namespace {

using testing::EngineFixture;
using testing::ProcessEnded;

// One call to the sender. The record is a copy, because the engine reuses one block and a later
// send overwrites it.
struct SentMessage {
  int32_t window;
  uint32_t message;
  bool both_parameters_are_the_block;
  std::string record;  // the block's bytes as the host saw them during the call
};

int64_t g_now_ms = 0;
int64_t Fake_Clock() { return g_now_ms; }

class HostMessagesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    previous_sender_ = Set_Host_Message_Sender([this](int32_t window, uint32_t message, intptr_t w, intptr_t l) {
      const auto* block = reinterpret_cast<const char*>(l);
      sent_.push_back({window, message, w == l, std::string(block, kHostBlockSize)});
      return intptr_t{1};
    });
    State().host_window = 77;
    State().window_message = 12;
    // A pending status line or block bytes left by another test would otherwise show up in this
    // test's records.
    State().Part<HostMessageState>() = HostMessageState{};
  }
  void TearDown() override {
    // The recording sender captures this fixture and must be gone before the fixture is destroyed.
    Set_Host_Message_Sender(previous_sender_);
    State().host_window = 0;
    State().window_message = 256;
    State().busy_window = 0;
    State().Part<HostMessageState>() = HostMessageState{};
    EngineFixture::TearDown();
  }

  std::vector<SentMessage> sent_;

 private:
  HostMessageSender previous_sender_;
};

TEST_F(HostMessagesTest, MessageLineArrivesAsTextPaddedTo200) {
  Send_Message_Line("Indexing Complete.");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].window, 77);
  EXPECT_EQ(sent_[0].message, 12u);
  EXPECT_TRUE(sent_[0].both_parameters_are_the_block);
  EXPECT_STREQ(sent_[0].record.c_str(), "MIndexing Complete.") << "a text box sees the line up to its NUL";
  // M takes index 0, the 18 characters 1 to 18 and the NUL 19, so blanks fill 20 to 199.
  EXPECT_EQ(sent_[0].record.substr(20, 180), std::string(180, ' '));
}

// One message line causes three sends here: S, an empty M, then the text. The second line adds a
// single send, for four in all.
TEST_F(HostMessagesTest, PendingStatusLineGoesFirstThenAnEmptyLine) {
  Clear_Status_Line();
  Send_Message_Line("next");
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[0].record.substr(0, 128), "S" + std::string(127, ' '));
  EXPECT_EQ(sent_[1].record.substr(0, 2), std::string("M\0", 2));
  EXPECT_STREQ(sent_[2].record.c_str(), "Mnext");
  Send_Message_Line("again");
  EXPECT_EQ(sent_.size(), 4u) << "the status line is sent once";
}

TEST_F(HostMessagesTest, ReportTextIsPlacedInTheStatusLine) {
  Clear_Status_Line();
  Place_Report_Text("Parameter", 3);
  // Column 0 is taken as column 1 with a code byte before the text, so Head fills columns 2 to 5
  // and overwrites the Par of Parameter.
  Place_Report_Text("Head", 0);
  // Only columns 126 and 127 remain, so St is kept and atus is cut.
  Place_Report_Text("Status", 126);
  Send_Message_Line("x");
  ASSERT_GE(sent_.size(), 1u);
  const std::string status = sent_[0].record.substr(1, 127);
  // "Parameter" from column 3, then code 1 at column 1 and "Head" from column 2.
  EXPECT_EQ(status.substr(0, 12), "\x01Headameter ");
  EXPECT_EQ(status.substr(125, 2), "St") << "the line keeps its 128 characters";
}

TEST_F(HostMessagesTest, NothingIsSentWithoutAWindowOrAfterAnError) {
  Send_Report_Line("report");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].record.substr(0, 8), std::string("Rreport\0", 8));
  Post_Error(313, "");
  Send_Message_Line("dropped");
  Send_Report_Line("dropped");
  // The new call comes first so that the missing window, not the earlier error, is what stops the
  // sends below.
  Begin_Export_Call();
  State().host_window = 0;
  Send_Message_Line("dropped");
  EXPECT_EQ(Send_Record('E', "x", 1), 'E');
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(HostMessagesTest, RecordPayloadIsCutAt255AndLeavesLaterBytesAlone) {
  Send_Message_Line(std::string(100, 'a'));
  const char payload[3] = {1, 0, 2};
  Send_Record('B', payload, sizeof payload);
  ASSERT_EQ(sent_.size(), 2u);
  // The three payload bytes replace indexes 1 to 3 only; the a at index 4 is left from the message
  // line before.
  EXPECT_EQ(sent_[1].record.substr(0, 5), std::string("B\x01\x00\x02", 4) + "a");
  std::string big(400, 'z');
  Send_Record('F', big.data(), big.size());
  EXPECT_EQ(sent_[2].record, "F" + std::string(255, 'z'));
}

TEST_F(HostMessagesTest, BusyBeatIsSentAtMostEvery100Ms) {
  const MillisecondSource previous = Set_Millisecond_Source(Fake_Clock);
  g_now_ms = 10000;
  State().last_beat_ms = 0;
  Send_Busy_Beat();
  EXPECT_TRUE(sent_.empty()) << "no busy window";
  State().busy_window = 99;
  // The beat refused for lack of a window did not start the interval, so this one goes out at the
  // same 10000 ms. The next at 10055 is too early and the one at 10110 passes.
  Send_Busy_Beat();
  g_now_ms += 55;
  Send_Busy_Beat();
  g_now_ms += 55;
  Send_Busy_Beat();
  // Restored before the asserts, since a failing ASSERT returns from the test at once.
  Set_Millisecond_Source(previous);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].window, 99);
  EXPECT_EQ(sent_[0].record.substr(0, 2), std::string("B\0", 2));
}

TEST_F(HostMessagesTest, HostMayInterruptFromTheBeat) {
  Set_Host_Message_Sender([](int32_t, uint32_t, intptr_t, intptr_t) {
    char own[240];
    Interrupt_Processing(own);  // re-enters the engine from inside the running call
    return intptr_t{0};
  });
  const MillisecondSource previous = Set_Millisecond_Source(Fake_Clock);
  g_now_ms = 50000;
  State().busy_window = 5;
  char buffer[240];
  {
    ExportCall call(buffer);
    Send_Busy_Beat();
    EXPECT_TRUE(Aborted()) << "the running operation sees the flag at its next test";
  }
  Set_Millisecond_Source(previous);
  EXPECT_EQ(testing::Buffer_Text(buffer), " Processing Interrupted");
}

class AuditTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Settings() = SettingsState{};
    Settings().audit.on = true;
    Settings().audit.user_id = "clerk";
    Settings().audit.file = Windows_Path(folder_ + "/AUDIT.LOG");
  }
  void TearDown() override {
    Settings() = SettingsState{};
    EngineFixture::TearDown();
  }
  std::string Audit_File() { return testsupport::ReadFileBytes(temp_ / "AUDIT.LOG"); }
  testsupport::TempDir temp_;
  // Declared after temp_ because members are initialised in order and this one reads temp_.
  const std::string folder_ = temp_.path().string();
};

TEST_F(AuditTest, LineLayoutAndTheDoubleLineEnd) {
  // The caller passes its fields without the opening quote, which Write_Audit supplies, but with
  // the closing one. Audit_Field doubles quotes and writes CR LF as ^M^J.
  Write_Audit("QUERY\",\"" + Audit_Field("say \"hi\"\r\n") + "\"");
  const std::string text = Audit_File();
  // "yyyy/mm/dd","hh:mm:ss","clerk","QUERY","say ""hi""^M^J"  CR LF CR LF
  ASSERT_EQ(text.size(), 1 + 10 + 3 + 8 + 3 + 5 + 3 + 23 + 4);
  EXPECT_EQ(text[0], '"');
  EXPECT_EQ(text[5], '/');
  EXPECT_EQ(text.substr(11, 3), "\",\"");
  EXPECT_EQ(text.substr(16, 1), ":");
  EXPECT_EQ((text[21] - '0') % 2, 0) << "seconds of a DOS time are even";
  EXPECT_EQ(text.substr(22), "\",\"clerk\",\"QUERY\",\"say \"\"hi\"\"^M^J\"\r\n\r\n");
}

TEST_F(AuditTest, LongLineIsCutAt160) {
  // The 80 characters of user id and 100 of text exceed 160 by themselves. The cut keeps 160 and a
  // single CR LF follows, giving 162.
  Settings().audit.user_id = std::string(80, 'u');
  Append_Audit_Line(std::string(100, 'a'));
  const std::string text = Audit_File();
  ASSERT_EQ(text.size(), 162u);
  EXPECT_EQ(text.substr(158), "aa\r\n");
}

TEST_F(AuditTest, ErrorsAreAuditedWhenSwitchedOn) {
  Post_Error(313, "");
  EXPECT_EQ(Audit_File(), "");
  Settings().audit.errors = true;
  Begin_Export_Call();
  Post_Error(313, "");
  const std::string text = Audit_File();
  EXPECT_NE(text.find("\",\"ERROR\",\" No references satisfied your search terms\"\r\n"), std::string::npos) << text;
}

TEST_F(AuditTest, FileHeldWithoutSharingGivesError200AndNoLine) {
  const std::string path = folder_ + "/AUDIT.LOG";
  testing::HoldingChild child([&](const testing::HoldingChild::HoldUntilReleased& hold_until_released) {
    SharedFile holder;
    // The result goes to Holds(), and holder stays open in the child until Release().
    hold_until_released(holder.Open(path, FileAccessMode::kExclusive, OpenDisposition::kOpenOrCreate) == kIoOk);
  });
  ASSERT_TRUE(child.Holds());
  Write_Audit("START\"");
  child.Release();
  EXPECT_EQ(Message_Area_Text(), " Could not write to Audit file \"" + Windows_Path(path) + "\", Code=32");
  EXPECT_FALSE(Aborted()) << "an audit failure does not stop the caller";
  EXPECT_EQ(Audit_File(), "");
  // The same settings work again once the child has ended: a file held by another process is not
  // given up, unlike the one in the next test.
  Write_Audit("START\"");
  EXPECT_NE(Audit_File().find("START\"\r\n"), std::string::npos);
}

// An audit file that cannot be opened costs one try: twenty errors in one
// call neither stall nor lose the first message to the audit failure; new
// audit settings try the file again.
TEST_F(AuditTest, AnAuditFileThatCannotBeOpenedIsLeftAloneUntilTheSettingsChange) {
  Settings().audit.errors = true;
  Settings().audit.file = Windows_Path(folder_ + "/missing/AUDIT.LOG");
  EXPECT_EQ(testsupport::RunWithin(std::chrono::seconds(5),
                                   [] {
                                     Begin_Export_Call();
                                     for (int i = 0; i < 20; ++i) Post_Error(313, "");
                                     return Message_Area_Text() == " No references satisfied your search terms";
                                   }),
            "ok");
  Begin_Export_Call();
  Post_Error(313, "");
  EXPECT_EQ(Message_Area_Text(), " No references satisfied your search terms");
  EXPECT_TRUE(Settings().audit.unavailable);
  AuditSettings audit = Settings().audit;
  // The flag is part of the settings, so it must be false in the copy; a copy that kept it true
  // would leave the new file untried.
  audit.unavailable = false;
  audit.file = Windows_Path(folder_ + "/AUDIT.LOG");
  Settings().audit = audit;
  Post_Error(313, "");
  EXPECT_NE(Audit_File().find("\",\"ERROR\",\" No references"), std::string::npos);
}

class VmPagesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Vm_Init_Table();
  }
  void TearDown() override {
    Vm_Init_Table();
    EngineFixture::TearDown();
  }
};

TEST_F(VmPagesTest, LowestFreeNumberIsReused) {
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Vm_Allocate(), i);
  Vm_Free(3);
  EXPECT_EQ(Vm_Allocate(), 3);
  EXPECT_EQ(Vm_Blocks_In_Use(), 5);
}

TEST_F(VmPagesTest, ExtendingKeepsTheContents) {
  const int16_t block = Vm_Allocate();
  EXPECT_EQ(Vm_Page_Count(block), 0);
  Vm_Extend(block, 1);
  EXPECT_EQ(Vm_Page_Count(block), 1);
  std::memset(Vm_Page_Address(block, 1), 0x5A, kVmPageSize);
  // The count is pages to add, not a new total: 1 + 3 gives 4.
  Vm_Extend(block, 3);
  EXPECT_EQ(Vm_Page_Count(block), 4);
  const uint8_t* first = Vm_Page_Address(block, 1);
  EXPECT_EQ(first[0], 0x5A);
  EXPECT_EQ(first[kVmPageSize - 1], 0x5A);
  // Pages count from 1 and lie back to back, so page 4 starts three page sizes after page 1.
  EXPECT_EQ(Vm_Page_Address(block, 4) - first, 3 * kVmPageSize);
  std::memset(Vm_Page_Address(block, 4), 1, kVmPageSize);  // the last page is there
}

TEST_F(VmPagesTest, SixtyBlocksAtMost) {
  for (int i = 0; i < kVmBlocks; ++i) ASSERT_NE(Vm_Allocate(), 0);
  // Exhaustion arrives as ProcessEnded, not as a 0 result.
  EXPECT_THROW(Vm_Allocate(), ProcessEnded);
  EXPECT_EQ(Message_Area_Text(), "ERROR:  Insufficient memory: VM control blocks exhausted");
}

TEST_F(VmPagesTest, MisuseOfAFreeNumberIsAnInternalError) {
  // Block 7 was never allocated in the fresh table, and 61 lies one past the 60 blocks there are.
  EXPECT_THROW(Vm_Extend(7, 1), ProcessEnded);
  EXPECT_NE(Message_Area_Text().find(": HrVm-06"), std::string::npos);
  Begin_Export_Call();
  EXPECT_THROW(Vm_Free(61), ProcessEnded);
  EXPECT_NE(Message_Area_Text().find(": HrVm-11"), std::string::npos);
}

}  // namespace
}  // namespace brev::engine
