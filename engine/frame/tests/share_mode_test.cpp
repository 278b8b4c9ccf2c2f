/*
 * Checks which opens of one file may stand side by side, and that record locks are seen from
 * another process. Each test starts from an empty file made in SetUp and opens it through
 * SharedFile objects, whose modes last until they are closed or destroyed. The lock test needs a
 * second process, which HoldingChild supplies.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/frame/share_mode.h"
#include "holding_child.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

class ShareModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (temp_ / "TARQ.IXB").string();
    // Local to SetUp, so that its exclusive mode ends here; if it lasted, the tests' own opens
    // would be refused.
    SharedFile creator;
    ASSERT_EQ(creator.Open(path_, FileAccessMode::kExclusive, OpenDisposition::kCreateAlways), kIoOk);
  }
  testsupport::TempDir temp_;
  std::string path_;
};

TEST_F(ShareModeTest, SecondOpenFollowsTheSharingRules) {
  using M = FileAccessMode;
  struct Case {
    M first, second;
    int expected;
  };
  const Case cases[] = {
      {M::kRead, M::kRead, kIoOk},
      {M::kRead, M::kUpdate, kIoOk},  // a reader lets a writer in
      {M::kUpdate, M::kRead, kIoOk},
      {M::kUpdate, M::kUpdate, kIoSharingViolation},
      {M::kExclusive, M::kRead, kIoSharingViolation},
      {M::kRead, M::kExclusive, kIoSharingViolation},
  };
  for (const Case& c : cases) {
    // Both objects belong to this process, so the rules apply between opens and not just between
    // processes. They end with each pass, leaving the file free for the next pair.
    SharedFile first, second;
    ASSERT_EQ(first.Open(path_, c.first, OpenDisposition::kOpenExisting), kIoOk);
    EXPECT_EQ(second.Open(path_, c.second, OpenDisposition::kOpenExisting), c.expected)
        << static_cast<int>(c.first) << " then " << static_cast<int>(c.second);
  }
  SharedFile after;
  EXPECT_EQ(after.Open(path_, M::kExclusive, OpenDisposition::kOpenExisting), kIoOk) << "modes end with the opens";
}

TEST_F(ShareModeTest, MissingFileIsFileNotFound) {
  SharedFile file;
  EXPECT_EQ(file.Open((temp_ / "NONE").string(), FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoFileNotFound);
}

TEST_F(ShareModeTest, RefusedCreateDoesNotTruncate) {
  SharedFile writer;
  ASSERT_EQ(writer.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoOk);
  ASSERT_EQ(::write(writer.fd(), "data", 4), 4);
  SharedFile second;
  // The sharing check has to come before the truncation: the four bytes written through the first
  // open must still be there after the refusal.
  EXPECT_EQ(second.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kCreateAlways), kIoSharingViolation);
  EXPECT_EQ(::lseek(writer.fd(), 0, SEEK_END), 4);
}

TEST_F(ShareModeTest, RecordLocksAreSeenByOtherOpensAndHeldAcrossProcesses) {
  SharedFile reader;
  ASSERT_EQ(reader.Open(path_, FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoOk);
  testing::HoldingChild child([&](const testing::HoldingChild::HoldUntilReleased& hold_until_released) {
    // Stays open for as long as the call below holds the child. True is passed only if both the
    // open and the lock succeeded.
    SharedFile updater;
    hold_until_released(updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == kIoOk &&
                        updater.Lock_Range(12, 6) == kIoOk);
  });
  ASSERT_TRUE(child.Holds());
  EXPECT_TRUE(reader.Range_Locked_By_Other(12, 6));
  // The lock covers bytes 12 to 17, so 17 is the last one inside it, while the range from 0 for 12
  // bytes stops at 11.
  EXPECT_TRUE(reader.Range_Locked_By_Other(17, 1));
  EXPECT_FALSE(reader.Range_Locked_By_Other(0, 12));
  SharedFile second_updater;
  EXPECT_EQ(second_updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoSharingViolation);
  child.Release();
  EXPECT_FALSE(reader.Range_Locked_By_Other(12, 6)) << "locks end with their process";
  EXPECT_EQ(second_updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoOk);
}

}  // namespace
}  // namespace brev::engine
