#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/share_mode.h"

namespace brev::engine {
namespace {

class ShareModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ombrel_share_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/TARQ.IXB";
    SharedFile creator;
    ASSERT_EQ(creator.Open(path_, FileAccessMode::kExclusive, OpenDisposition::kCreateAlways), kIoOk);
  }
  void TearDown() override { std::system(("rm -rf " + folder_).c_str()); }

  std::string folder_, path_;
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
  EXPECT_EQ(file.Open(folder_ + "/NONE", FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoFileNotFound);
}

TEST_F(ShareModeTest, RefusedCreateDoesNotTruncate) {
  SharedFile writer;
  ASSERT_EQ(writer.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoOk);
  ASSERT_EQ(::write(writer.fd(), "data", 4), 4);
  SharedFile second;
  EXPECT_EQ(second.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kCreateAlways), kIoSharingViolation);
  EXPECT_EQ(::lseek(writer.fd(), 0, SEEK_END), 4);
}

TEST_F(ShareModeTest, RecordLocksAreSeenByOtherOpensAndHeldAcrossProcesses) {
  SharedFile reader;
  ASSERT_EQ(reader.Open(path_, FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoOk);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    SharedFile updater;
    const bool ok = updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == kIoOk &&
                    updater.Lock_Range(12, 6) == kIoOk;
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(reader.Range_Locked_By_Other(12, 6));
  EXPECT_TRUE(reader.Range_Locked_By_Other(17, 1));
  EXPECT_FALSE(reader.Range_Locked_By_Other(0, 12));
  SharedFile second_updater;
  EXPECT_EQ(second_updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoSharingViolation);
  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(reader.Range_Locked_By_Other(12, 6)) << "locks end with their process";
  EXPECT_EQ(second_updater.Open(path_, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), kIoOk);
}

}  // namespace
}  // namespace brev::engine
