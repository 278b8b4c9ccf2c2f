// A version's stored file fetched out of the component store over the record
// layer's connection, as every window that needs one as a file fetches it:
// the copy, where it lands and who may read it, and what the user is told
// when none could be made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "attachments/component_files.h"
#include "attachments/stored_file_fetch.h"
#include "core/session.h"
#include "paths/paths.h"
#include "version_store_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fetches one known stored file as a private copy and checks its content, name, time, permissions
// and lifetime, then goes through the failures and their messages. The set-up gives the stored
// file a fixed old time, so a copy stamped at the moment of the fetch would be noticed. A
// FetchedFile keeps its copy only as long as the object lives, so the tests save the paths as
// strings and look for the folders again after the scope has ended.
constexpr char kStored[] = "00000001\\00000002.TXT";
constexpr time_t kStoredTime = 1234567890;

class StoredFileFetch : public testing::VersionStoreFixture {
 protected:
  void SetUp() override {
    testing::VersionStoreFixture::SetUp();
    // A fatal failure inside the base set-up only returns from that function, so it has to be
    // asked for here before its folder is used.
    if (HasFatalFailure()) return;
    fs::create_directories(image_folder_ + "/00000001");
    std::ofstream(StoreFile(kStored), std::ios::binary) << "the stored bytes\r\n";
    const struct timespec times[2] = {{kStoredTime, 0}, {kStoredTime, 0}};
    // The stream above is a temporary, closed at the end of its statement. Setting the times
    // earlier would be undone by the final write.
    ASSERT_EQ(::utimensat(AT_FDCWD, StoreFile(kStored).c_str(), times, 0), 0);
  }
  static std::string Read(const std::string& posix) {
    std::ifstream in(posix, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

TEST_F(StoredFileFetch, TheCopyIsTheUsersAloneAndGoesWithTheFetch) {
  std::string copy, other_copy;
  {
    const FetchedFile fetched = FetchStoredFile(kStored);
    ASSERT_TRUE(fetched.Fetched()) << fetched.Failure();
    EXPECT_EQ(fetched.Failure(), "");
    copy = paths::ToPosix(fetched.Path());
    EXPECT_THAT(copy, StartsWith(PrivateCopyFolder() + "/"));
    EXPECT_THAT(copy, EndsWith("/00000002.TXT")) << "the stored file's name, which tells a viewer what it holds";
    EXPECT_EQ(Read(copy), "the stored bytes\r\n");
    char first[9] = {};
    // Eight bytes go into a zeroed array of nine, which keeps the terminator that the string
    // comparison needs. pread takes its own offset, so the descriptor's position does not matter.
    EXPECT_EQ(::pread(fetched.Descriptor(), first, 8, 0), 8);
    EXPECT_STREQ(first, "the stor");
    EXPECT_EQ(fetched.StoredTime().tv_sec, kStoredTime) << "the copy carries the stored file's time";

    struct stat file {}, folder {};
    // lstat does not follow links, so a link in place of the copy would fail the regular-file
    // check below.
    ASSERT_EQ(::lstat(copy.c_str(), &file), 0);
    ASSERT_EQ(::lstat(fs::path(copy).parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    // 077 covers the group's and others' bits: mode 0600 leaves 0, while 0640 would leave 040 and
    // fail.
    EXPECT_EQ(file.st_mode & 077, 0u) << "no one else may read the copy";
    EXPECT_EQ(folder.st_mode & 077, 0u) << "nor put a file in its folder";
    EXPECT_EQ(file.st_uid, ::getuid());

    // The first fetch is still alive here, so both copies exist at once and must have different
    // paths.
    const FetchedFile again = FetchStoredFile(kStored);
    ASSERT_TRUE(again.Fetched()) << again.Failure();
    other_copy = paths::ToPosix(again.Path());
    EXPECT_NE(other_copy, copy) << "two fetches of one file share no copy";
    EXPECT_EQ(Read(StoreFile(kStored)), "the stored bytes\r\n") << "the store keeps its file";
  }
  EXPECT_FALSE(fs::exists(fs::path(copy).parent_path())) << "the copy goes with its folder";
  EXPECT_FALSE(fs::exists(fs::path(other_copy).parent_path()));
}

TEST_F(StoredFileFetch, WhatCannotBeFetchedSaysWhy) {
  const struct {
    const char* stored;
    bool private_folder;
    const char* said;
  } cases[] = {
      {"..\\00000002.TXT", true, "Invalid component name: ..\\00000002.TXT"},
      {"00000009\\00000002.TXT", true, "00000009\\00000002.TXT could not be opened."},
      {"00000001\\00000009.TXT", true, "00000001\\00000009.TXT is not there."},
      {kStored, false, "could not be copied: there is no private temporary folder."},
  };
  const std::string temp_dir = core::TempDir;
  for (const auto& c : cases) {
    if (!c.private_folder) {
      // The existing private folder is removed and the empty TempDir leaves no place for a new
      // one, so this case fails although its stored file is there. The loop restores TempDir but
      // not the folder, so the case has to stay last.
      RemovePrivateCopyFolder();
      core::TempDir.clear();
    }
    const FetchedFile fetched = FetchStoredFile(c.stored);
    core::TempDir = temp_dir;
    EXPECT_FALSE(fetched.Fetched()) << c.stored;
    EXPECT_EQ(fetched.Path(), "") << c.stored;
    EXPECT_THAT(fetched.Failure(), HasSubstr(c.said));
  }
  EXPECT_FALSE(fs::exists(image_folder_ + "/00000009")) << "a failed fetch leaves the store as it was";
  EXPECT_FALSE(fs::exists(image_folder_ + "/00000001/00000009.TXT")) << "a fetch makes no stored file";
}

}  // namespace
}  // namespace brev::attachments
