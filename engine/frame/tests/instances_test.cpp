/*
 * Starts, switches and closes engine instances and checks what each one keeps for itself. State()
 * and Settings() give the data of the current instance: a start or a switch changes what they
 * refer to, so values must be set or read while the right instance is current. Messages for the
 * caller arrive in the buffer passed to each call. Internal errors surface as ProcessEnded, which
 * lets the tests go on after them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/frame/code_pages.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"
#include "engine/frame/instances.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/vm_pages.h"
#include "engine_test_support.h"

namespace brev::engine {
namespace {

using testing::Buffer_Text;
using testing::EngineFixture;
using testing::ProcessEnded;

// An engine folder whose name survives upper-casing.
class InstanceTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The process id keeps runs side by side out of each other's folder, and capitals and digits
    // do not change when the engine upper-cases the name.
    folder_ = "/tmp/OMBRELINST" + std::to_string(getpid());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (int16_t n = 1; n <= kMaxInstances; ++n) {
      if (!Instance_In_Use(n)) continue;
      char buffer[240];
      Switch_Instance(n, buffer);
      // Forgets memory blocks a test left in use, which would make the close an internal error.
      // This comes after the switch, because State() must belong to the instance being closed.
      Vm_Init_Table();
      // Makes the close run in full even where a test marked the start as failed.
      State().instance_open = true;
      Close_Instance(buffer);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    EngineFixture::TearDown();
  }

  int16_t Start(const std::string& folder) {
    TInstanceInfo info{};
    int16_t number = -1;
    Init_Instance(7, Windows_Path(folder).c_str(), &info, &number, buffer_);
    return number;
  }

  std::string folder_;
  char buffer_[240];
};

TEST_F(InstanceTest, InitFillsTheInfoRecordAndNumbersFromOne) {
  TInstanceInfo info;
  // A fill that is not zero tells bytes the call wrote from those it left alone; the version's
  // padding must turn to zeros.
  std::memset(&info, 0x55, sizeof info);
  int16_t number = -1;
  Init_Instance(7, Windows_Path(folder_).c_str(), &info, &number, buffer_);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(std::string(info.version, 16), std::string("6.03") + std::string(12, '\0'));
  EXPECT_EQ(info.index_format, 1364);
  EXPECT_EQ(static_cast<unsigned char>(info.reserved[0]), 0x55) << "reserved bytes stay untouched";
  EXPECT_EQ(buffer_[0], '\0');
  EXPECT_EQ(State().engine_folder, Windows_Path(folder_) + "\\");
  EXPECT_TRUE(State().instance_open);
}

TEST_F(InstanceTest, NumbersAreReusedLowestFirstAndSwitchKeepsEachState) {
  EXPECT_EQ(Start(folder_), 1);
  State().window_message = 12;
  Settings().print_limit = 9;
  EXPECT_EQ(Start(folder_), 2);
  EXPECT_EQ(State().window_message, 256u) << "a new instance starts from the pristine state";
  EXPECT_EQ(Settings().print_limit, 0);
  EXPECT_EQ(Start(folder_), 3);

  Switch_Instance(1, buffer_);
  EXPECT_EQ(Current_Instance(), 1);
  EXPECT_EQ(State().window_message, 12u);
  EXPECT_EQ(Settings().print_limit, 9);
  // Frees number 1 while 2 and 3 stay open, so the next start must take the gap and not go on to
  // 4.
  Close_Instance(buffer_);
  EXPECT_EQ(Current_Instance(), 0);
  EXPECT_EQ(Start(folder_), 1);
  Switch_Instance(2, buffer_);
  EXPECT_EQ(State().instance_number, 2);
}

TEST_F(InstanceTest, SettingsOfOneInstanceAreNotSeenByTheNext) {
  std::ofstream(folder_ + "/TARQ.SET") << "PrintLimit = 40\r\n";
  Start(folder_);
  EXPECT_EQ(Settings().print_limit, 40);
  // With the file gone, a limit of 40 in the second instance could only be left over from the
  // first.
  std::filesystem::remove(folder_ + "/TARQ.SET");
  Start(folder_);
  EXPECT_EQ(Settings().print_limit, 0);
}

TEST_F(InstanceTest, SettingsErrorReachesTheBufferButTheInstanceOpens) {
  std::ofstream(folder_ + "/TARQ.SET") << "Printer = LASER\r\nPrintLimit = 5\r\n";
  Start(folder_);
  // The engine folder's name is upper-cased before its TARQ.SET is read.
  EXPECT_EQ(Buffer_Text(buffer_),
            "ERROR:  Error in " + Upper_Case_String(Windows_Path(folder_)) + "\\TARQ.SET Unexpected word after PRINTER=");
  EXPECT_TRUE(State().instance_open);
  EXPECT_EQ(Settings().print_limit, 5) << "the lines after an error are still read";
  EXPECT_FALSE(State().abort_flag);
}

TEST_F(InstanceTest, SecondCloseLeavesTheBufferAlone) {
  Start(folder_);
  Close_Instance(buffer_);
  // Closing a second time must not even store an empty text, which the first character would show.
  std::memset(buffer_, 'x', sizeof buffer_);
  Close_Instance(buffer_);
  EXPECT_EQ(buffer_[0], 'x');
  EXPECT_EQ(Instances_In_Use(), 0);
}

TEST_F(InstanceTest, SlotOfAFailedStartIsFreedByClose) {
  Start(folder_);
  // Such a close still frees the slot but, unlike a normal one, writes nothing to the buffer.
  State().instance_open = false;  // as after an error before the start completed
  std::memset(buffer_, 'x', sizeof buffer_);
  Close_Instance(buffer_);
  EXPECT_EQ(buffer_[0], 'x');
  EXPECT_EQ(Instances_In_Use(), 0);
  EXPECT_EQ(Start(folder_), 1);
}

TEST_F(InstanceTest, CloseWithAMemoryBlockInUseIsAnInternalError) {
  Start(folder_);
  Vm_Allocate();
  EXPECT_THROW(Close_Instance(buffer_), ProcessEnded);
  EXPECT_NE(Buffer_Text(State().message_area.data()).find("HrVm-01"), std::string::npos);
  Vm_Init_Table();
}

TEST_F(InstanceTest, InterruptProcessingLeavesItsMessageAndTheFlag) {
  Start(folder_);
  Interrupt_Processing(buffer_);
  EXPECT_EQ(Buffer_Text(buffer_), " Processing Interrupted");
  EXPECT_TRUE(State().abort_flag);
}

TEST_F(InstanceTest, CursorHandleIsStableWithinAnInstance) {
  Start(folder_);
  const int16_t first = Get_Cursor_Handle(buffer_);
  EXPECT_NE(first, 0);
  EXPECT_EQ(Get_Cursor_Handle(buffer_), first);
}

TEST_F(InstanceTest, SwitchToAnEmptyOrForeignNumberIsFatal) {
  // Number 5 lies in range but was not started; 129 and -1 fall on either side of the 128 slots.
  for (int16_t n : {int16_t{5}, int16_t{129}, int16_t{-1}}) {
    EXPECT_THROW(Switch_Instance(n, buffer_), ProcessEnded) << n;
    EXPECT_EQ(State().message_area.data(),
              "An Internal Error has occurred. If this reoccurs, contact vendor and quote code: W95Inst-03/" +
                  std::to_string(n))
        << n;
  }
}

// The statement runs in a child process, so the slots it fills are not taken in this one. The
// first 128 starts succeed and the 129th ends that child with code 16, even though no info record
// is passed.
TEST(InstanceDeathTest, TheInstanceAfter128EndsTheProcessWith16) {
  EXPECT_EXIT(
      {
        char buffer[240];
        int16_t number = 0;
        for (int i = 0; i < 129; ++i) Init_Instance(0, "", nullptr, &number, buffer);
      },
      ::testing::ExitedWithCode(16), "TARQ32.DLL is being used by too many program instances");
}

}  // namespace
}  // namespace brev::engine
