#include "files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "files/access_list.h"
#include "files/descriptor_writes.h"
#include "files/folder_below.h"
#include "files/held_folder.h"
#include "files/who_may_write.h"
#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
namespace files = brev::files;
namespace paths = brev::paths;

namespace {

// Drive C: is a small tree: a file, a folder, an accented name and a link to
// nowhere. Q: is not mapped.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Data/Sub");
    std::ofstream(root_ / "Data/Notes.txt") << "12345";
    std::ofstream(root_ / "Data/CAF\xC3\x89.txt") << "x";
    fs::create_symlink(root_ / "gone.txt", root_ / "Data/dangling.txt");
    paths::DriveMap map;
    map.drives['C'] = {root_.path().string(), ""};
    paths::SetDriveMap(map);
  }
  void TearDown() override { paths::ReloadDriveMap(); }
  brev::testsupport::TempDir root_;
};

TEST_F(FilesTest, TellsFilesFoldersAndMissingNamesApart) {
  struct Case {
    const char* path;
    bool file, folder, exists;
  } cases[] = {
      {"C:\\DATA\\NOTES.TXT", true, false, true},   // names are matched without case
      {"C:\\Data\\caf\xE9.txt", true, false, true},  // a 1252 name reaches the UTF-8 one
      {"C:\\Data\\Sub", false, true, true},
      {"C:\\Data\\dangling.txt", false, false, false},  // a link is followed, here to nothing
      {"C:\\Data\\none.txt", false, false, false},
      {"Q:\\Data\\Notes.txt", false, false, false},  // a drive the map does not know
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files::IsFile(c.path), c.file);
    EXPECT_EQ(files::IsFolder(c.path), c.folder);
    EXPECT_EQ(files::Exists(c.path), c.exists);
  }
}

TEST_F(FilesTest, KillRemovesOneFileOrLinkAndNeverAFolder) {
  EXPECT_TRUE(files::Kill("C:\\Data\\Notes.txt"));
  EXPECT_FALSE(fs::exists(root_ / "Data/Notes.txt"));
  EXPECT_FALSE(files::Kill("C:\\Data\\Notes.txt")) << "already gone";
  std::ofstream(root_ / "target.txt") << "kept";
  fs::create_symlink(root_ / "target.txt", root_ / "Data/link.txt");
  EXPECT_TRUE(files::Kill("C:\\Data\\link.txt"));
  EXPECT_TRUE(fs::exists(root_ / "target.txt")) << "what a link points to stays";
  fs::create_directories(root_ / "Empty");
  EXPECT_FALSE(files::Kill("C:\\Empty"));
  EXPECT_TRUE(fs::is_directory(root_ / "Empty"));
  EXPECT_FALSE(files::Kill("Q:\\Data\\Notes.txt"));
}

TEST_F(FilesTest, FileCopyReplacesTheTargetAndFailsWithoutASource) {
  std::ofstream(root_ / "Data/Old.txt") << "an older and longer text";
  EXPECT_TRUE(files::FileCopy("C:\\Data\\Notes.txt", "C:\\Data\\Old.txt"));
  EXPECT_EQ(files::FileLen("C:\\Data\\Old.txt"), 5);
  EXPECT_TRUE(files::FileCopy("C:\\Data\\Notes.txt", "C:\\Data\\New.txt"));
  EXPECT_EQ(files::FileLen("C:\\Data\\New.txt"), 5);
  std::error_code reason;
  EXPECT_FALSE(files::FileCopy("C:\\Data\\none.txt", "C:\\Data\\Copy.txt", &reason));
  EXPECT_EQ(reason, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(root_ / "Data/Copy.txt"));
  EXPECT_FALSE(files::FileCopy("C:\\Data\\Notes.txt", "Q:\\Notes.txt"));
  EXPECT_FALSE(files::FileCopy("C:\\Data\\Notes.txt", "C:\\No\\Such\\Folder\\Notes.txt"));
}

TEST_F(FilesTest, MkDirMakesMissingFoldersAndFileLenMeasuresFilesOnly) {
  EXPECT_TRUE(files::MkDir("C:\\New\\Deeper"));
  EXPECT_TRUE(fs::is_directory(root_ / "New/Deeper"));
  EXPECT_TRUE(files::MkDir("C:\\Data\\Sub")) << "already there";
  EXPECT_FALSE(files::MkDir("C:\\Data\\Notes.txt")) << "a file stands there";
  EXPECT_EQ(files::FileLen("C:\\Data\\Notes.txt"), 5);
  EXPECT_EQ(files::FileLen("C:\\Data\\Sub"), -1);
  EXPECT_EQ(files::FileLen("C:\\Data\\none.txt"), -1);
}

TEST_F(FilesTest, DirListsFilesOrFoldersByTheirWindowsNames) {
  fs::create_directories(root_ / "Data/Other");
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(sorted(files::Dir("C:\\Data", files::Entries::Files)),
            (std::vector<std::string>{"CAF\xC9.txt", "Notes.txt"}));
  EXPECT_EQ(sorted(files::Dir("c:\\data", files::Entries::Folders)), (std::vector<std::string>{"Other", "Sub"}));
  EXPECT_TRUE(files::Dir("C:\\Nothing", files::Entries::Files).empty());
}

// A copy through descriptors takes the source whole from its start, wherever
// its offset stands, across more than one buffer, after what the target holds.
TEST_F(FilesTest, ACopyThroughDescriptorsAppendsTheWholeSource) {
  std::string bytes(150001, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  const fs::path source = root_ / "source.bin", target = root_ / "target.bin";
  const int from = open(source.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(from, 0);
  ASSERT_TRUE(files::WriteAll(from, bytes.data(), bytes.size()));
  std::ofstream(target) << "head";
  const int to = open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(to, 0);
  EXPECT_TRUE(files::CopyAll(from, to));
  close(to);
  EXPECT_EQ(brev::testsupport::ReadFileBytes(target), "head" + bytes);

  const int read_only = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_FALSE(files::CopyAll(from, read_only)) << "a target that takes no bytes";
  EXPECT_FALSE(files::WriteAll(read_only, "x", 1));
  close(read_only);
  close(from);
}

// A folder below another is the name itself: a link there is told, never
// followed, whichever way the folder is held.
TEST_F(FilesTest, AFolderBelowIsReachedOnlyByItsOwnName) {
  fs::create_symlink(root_ / "Data/Sub", root_ / "Data/ToSub");
  const int data = open((root_ / "Data").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(data, 0);
  using Found = files::FolderBelow::Found;
  const struct Case {
    const char* name;
    Found found;
  } cases[] = {{"Sub", Found::kFolder},       {"none", Found::kMissing},    {"ToSub", Found::kLink},
               {"dangling.txt", Found::kLink}, {"Notes.txt", Found::kNotFolder}};
  for (const Case& c : cases) {
    for (const bool path_only : {true, false}) {
      const files::FolderBelow below = files::OpenFolderBelow(data, c.name, path_only);
      EXPECT_EQ(below.found, c.found) << c.name << (path_only ? " held" : " opened");
      EXPECT_EQ(below.fd >= 0, c.found == Found::kFolder) << c.name;
      if (below.fd >= 0) close(below.fd);
    }
  }
  close(data);

  std::vector<std::string> names;
  EXPECT_TRUE(files::FolderNames("a//./b/", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(files::FolderNames("a/../b", &names));
}

// The walk from the root says where it stopped and why, which the index
// command and the layout put in their own words; a caller is shown each
// step, the folder above held, and may hold the last folder to pass only.
TEST_F(FilesTest, TheWalkFromTheRootSaysWhereItStopped) {
  fs::create_symlink(root_ / "Data", root_ / "ToData");
  const std::string data = (root_ / "Data").string();
  const struct {
    std::string path, stopped_at;
    int error;
  } cases[] = {
      {data + "/Notes.txt/Sub", data + "/Notes.txt", ENOTDIR},
      {data + "/Notes.txt", data + "/Notes.txt", ENOTDIR},
      {data + "/None/Sub", data + "/None", ENOENT},
      {(root_ / "ToData" / "Sub").string(), (root_ / "ToData").string(), ELOOP},
      {(root_ / "ToData").string(), (root_ / "ToData").string(), ELOOP},
      {data + "/../Data", data + "/../Data", EINVAL},
  };
  for (const auto& c : cases) {
    const files::HeldFolder reached = files::HeldFolder::FromRoot(c.path);
    EXPECT_FALSE(reached.IsOpen()) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_EQ(reached.Path(), c.stopped_at) << c.path;
  }

  // Each step: whether the folder opened is the name "Sub" in the one above.
  std::vector<bool> steps;
  files::HeldFolder::RootWalk walk;
  walk.pass_only = true;
  walk.passing = [&](int above, int below) {
    struct stat opened {}, named {};
    steps.push_back(fstat(below, &opened) == 0 && fstatat(above, "Sub", &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_ino == opened.st_ino);
  };
  const files::HeldFolder sub = files::HeldFolder::FromRoot(data + "/Sub/", walk);
  ASSERT_TRUE(sub.IsOpen());
  EXPECT_EQ(sub.Path(), data + "/Sub");
  std::vector<std::string> names;
  ASSERT_TRUE(files::FolderNames(data + "/Sub", &names));
  EXPECT_EQ(steps.size(), names.size());
  EXPECT_TRUE(!steps.empty() && steps.back()) << "the last step: the folder opened in the one above it";
  EXPECT_NE(fcntl(sub.fd(), F_GETFL) & O_PATH, 0) << "held to pass only";
}

// The descriptor layer in a folder others may write: a link is told and
// never followed, at the folder's own name, on the way from the root and at
// a file's name; what is made is new, under a name no one can guess where
// asked; a file made goes, or takes a name, only while its name still holds
// it; a pipe at a name is never waited on.
TEST_F(FilesTest, AHeldFolderFollowsNoLinkAndTouchesOnlyWhatItMade) {
  std::vector<std::string> told;
  static std::vector<std::string>* g_told = nullptr;
  g_told = &told;
  const files::HeldFolder::Refused tell = [](const std::string& path) { g_told->push_back(path); };
  const fs::path data = root_ / "Data";
  fs::create_symlink(data / "Sub", root_ / "ToData");
  fs::create_symlink(data / "Notes.txt", data / "ToNotes");

  EXPECT_FALSE(files::HeldFolder::Open((root_ / "ToData").string(), tell).IsOpen());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(files::HeldFolder::FromRoot((root_ / "ToData" / "x").string(), tell).IsOpen());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(files::HeldFolder::OpenNamed((root_ / "ToData").string(), tell).IsOpen()) << "the runner's own word";
  const files::HeldFolder folder = files::HeldFolder::FromRoot(data.string(), tell);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_EQ(told, (std::vector<std::string>{(root_ / "ToData").string(), (root_ / "ToData").string()}));

  // Made new: a file or a link at the name is never opened.
  for (const char* taken : {"Notes.txt", "ToNotes", "dangling.txt"}) {
    EXPECT_LT(folder.CreateFile(taken, O_WRONLY), 0) << taken;
    EXPECT_TRUE(errno == EEXIST || errno == ELOOP) << taken;
  }
  EXPECT_LT(folder.OpenFile("ToNotes", O_WRONLY), 0);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(brev::testsupport::ReadFileBytes(data / "Notes.txt"), "12345");

  std::string first, second;
  const int made = folder.CreateFresh("work.", ".tmp", O_RDWR, 0640, first);
  ASSERT_GE(made, 0);
  const files::HeldFolder fresh = folder.MakeFreshFolder("build.", second);
  ASSERT_TRUE(fresh.IsOpen());
  EXPECT_NE(first.substr(5, 10), second.substr(6, 10)) << "no name is guessed from another";
  struct stat file {}, made_folder {};
  ASSERT_EQ(fstat(made, &file), 0);
  ASSERT_EQ(fstat(fresh.fd(), &made_folder), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u) << "the mode set on the file, whatever the umask";
  EXPECT_EQ(made_folder.st_mode & 07777, 0700u);

  // Swapped under its name: the name is neither removed nor put in place.
  ASSERT_TRUE(files::WriteAll(made, "mine", 4));
  fs::rename(data / first, data / "kept-aside");
  std::ofstream(data / first) << "planted";
  EXPECT_FALSE(folder.RemoveMade(first, made));
  EXPECT_FALSE(folder.RenameMade(first, made, folder, "placed"));
  EXPECT_EQ(brev::testsupport::ReadFileBytes(data / first), "planted");
  EXPECT_FALSE(fs::exists(data / "placed"));
  fs::remove(data / first);
  fs::rename(data / "kept-aside", data / first);
  EXPECT_FALSE(folder.RenameMade(first, made, folder, "Notes.txt", false)) << "nothing replaced when asked";
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(folder.RenameMade(first, made, folder, "placed"));
  EXPECT_EQ(brev::testsupport::ReadFileBytes(data / "placed"), "mine");
  close(made);

  // Replaced whole, with the mode asked; a pipe is refused without a wait.
  const int source = folder.OpenPlainFile("Notes.txt");
  ASSERT_GE(source, 0);
  EXPECT_TRUE(folder.ReplaceWhole("placed", source, 0600));
  close(source);
  EXPECT_EQ(brev::testsupport::ReadFileBytes(data / "placed"), "12345");
  ASSERT_EQ(mkfifo((data / "pipe").c_str(), 0600), 0);
  EXPECT_LT(folder.OpenPlainFile("pipe"), 0);
  EXPECT_EQ(errno, EINVAL);

  // A tree goes as names: a link inside is removed, never followed.
  fs::create_symlink(data / "Sub", data / second / "link");
  std::ofstream(data / "Sub" / "inside") << "stays";
  EXPECT_TRUE(folder.RemoveTree(second));
  EXPECT_FALSE(fs::exists(data / second));
  EXPECT_EQ(brev::testsupport::ReadFileBytes(data / "Sub" / "inside"), "stays");
  EXPECT_FALSE(folder.RemoveTree("ToNotes")) << "a link at the tree's own name";
  EXPECT_TRUE(fs::is_symlink(data / "ToNotes"));
  g_told = nullptr;
}

// A copy is readable by no more than its source: the folder's mode for new
// files less what the source denies, its group's bits only where the copy's
// group is the source's. Asked for the folder's own files only, a file that
// does not stand as the folder makes them is refused and nothing is made.
TEST_F(FilesTest, ACopyIsNeverWiderThanItsSource) {
  BREV_SKIP_UNLESS_ROOT("to give a source a group other than the runner's");
  constexpr gid_t kOtherGroup = 65534;
  const fs::path shared = root_ / "shared", plain = root_ / "plain";
  fs::create_directories(shared);
  fs::create_directories(plain);
  ASSERT_EQ(chmod(shared.c_str(), 02770), 0);
  ASSERT_EQ(chmod(plain.c_str(), 0700), 0);
  const files::HeldFolder into_shared = files::HeldFolder::Open(shared.string());
  const files::HeldFolder into_plain = files::HeldFolder::Open(plain.string());
  const files::HeldFolder from = files::HeldFolder::Open(shared.string());
  ASSERT_TRUE(into_shared.IsOpen() && into_plain.IsOpen());
  const struct Case {
    mode_t source_mode;
    bool other_group;
    bool into_shared_folder;
    mode_t copy_mode;
  } cases[] = {
      {0600, false, true, 0600}, {0640, false, true, 0640}, {0660, false, true, 0660}, {0666, false, true, 0660},
      {0660, true, true, 0600},  {0644, true, true, 0600},  {0660, false, false, 0600}, {0644, false, false, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "source" + std::to_string(n), copy = "copy" + std::to_string(n++);
    brev::testsupport::WriteFileBytes(shared / name, "the source's bytes");
    ASSERT_EQ(chown((shared / name).c_str(), geteuid(), c.other_group ? kOtherGroup : getegid()), 0);
    ASSERT_EQ(chmod((shared / name).c_str(), c.source_mode), 0);
    const files::HeldFolder& into = c.into_shared_folder ? into_shared : into_plain;
    EXPECT_FALSE(from.CopyFile(name, into, copy)) << name;
    struct stat made {};
    ASSERT_EQ(stat(((c.into_shared_folder ? shared : plain) / copy).c_str(), &made), 0) << name;
    EXPECT_EQ(made.st_mode & 07777, c.copy_mode) << std::oct << c.source_mode << (c.other_group ? " of another group" : "");
  }

  // The folder's own files only: a private file, or one of another group,
  // in a folder that passes its group on is refused; the group's is copied.
  const auto copy_own = [&](mode_t mode, gid_t group) {
    brev::testsupport::WriteFileBytes(shared / "TARQ.LOG", "private");
    EXPECT_EQ(chown((shared / "TARQ.LOG").c_str(), geteuid(), group), 0);
    EXPECT_EQ(chmod((shared / "TARQ.LOG").c_str(), mode), 0);
    fs::remove(plain / "TARQ.LOG");
    return from.CopyFile("TARQ.LOG", into_plain, "TARQ.LOG", files::HeldFolder::Copying::kOwnFileOnly);
  };
  for (const auto& [mode, group] : {std::pair<mode_t, gid_t>{0600, getegid()}, {0660, kOtherGroup}}) {
    EXPECT_EQ(copy_own(mode, group), std::errc::operation_not_permitted) << std::oct << mode << " " << group;
    EXPECT_FALSE(fs::exists(plain / "TARQ.LOG"));
  }
  EXPECT_FALSE(copy_own(0660, getegid()));
  EXPECT_EQ(brev::testsupport::ReadFileBytes(plain / "TARQ.LOG"), "private");
}

// A copy that fails after its file was made leaves nothing at the name: here
// the process may write no file past 4 KiB (EFBIG, its signal ignored while
// the limit holds), so a 64 KiB source cannot be copied whole.
TEST_F(FilesTest, ACopyCutShortLeavesNoHalfFile) {
  const fs::path from_path = root_ / "from", into_path = root_ / "into";
  fs::create_directories(from_path);
  fs::create_directories(into_path);
  brev::testsupport::WriteFileBytes(from_path / "TARQ.LOG", std::string(64 * 1024, 'x'));
  const files::HeldFolder from = files::HeldFolder::Open(from_path.string());
  const files::HeldFolder into = files::HeldFolder::Open(into_path.string());
  ASSERT_TRUE(from.IsOpen() && into.IsOpen());

  struct FileSizeLimit {
    rlimit was{};
    void (*handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    FileSizeLimit() {
      ::getrlimit(RLIMIT_FSIZE, &was);
      const rlimit small{4096, was.rlim_max};
      EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() {
      ::setrlimit(RLIMIT_FSIZE, &was);
      ::signal(SIGXFSZ, handler);
    }
  };
  std::error_code error;
  {
    const FileSizeLimit limit;
    error = from.CopyFile("TARQ.LOG", into, "TARQ.LOG");
  }
  EXPECT_EQ(error, std::errc::file_too_large);
  EXPECT_FALSE(fs::exists(fs::symlink_status(into_path / "TARQ.LOG")));
  // Whole once the limit is gone.
  EXPECT_FALSE(from.CopyFile("TARQ.LOG", into, "TARQ.LOG"));
  EXPECT_EQ(fs::file_size(into_path / "TARQ.LOG"), 64u * 1024);
}

// Whether anyone besides the runner and root may write a file: its owner
// when that is another account, the others' and the group's bits, and every
// entry of an access control list under its mask, a list of any length read
// whole. (The runner is root here; nobody and nogroup stand for a colleague.)
TEST_F(FilesTest, WhetherOthersMayWriteCountsEveryEntryOfAnAccessListHoweverLong) {
  BREV_SKIP_UNLESS_ROOT("root's rights, to give a file to another account");
  BREV_SKIP_UNLESS_INSTALLED("setfacl");
  const fs::path file = root_ / "Data" / "TARQ.SET";
  // Read-only entries for 69 users, in the order the kernel keeps them.
  std::string many;
  for (int user = 1000; user < 1069; ++user) many += "u:" + std::to_string(user) + ":r,";
  const struct Case {
    const char* what;
    std::string command;  // given the file's name, after it is made 0644 and root's
    bool others_may_write;
  } cases[] = {
      {"the runner's own", "true", false},
      {"another account's", "chown nobody", true},
      {"anyone may write it", "chmod 666", true},
      {"a group with another account in it", "chgrp nogroup \"$0\" && chmod 664", true},
      {"a list names another account", "setfacl -m u:nobody:rw", true},
      {"a list names another account under a mask to read", "setfacl -m u:nobody:rw,m::r", false},
      {"a list of 74 entries names another account last", "setfacl -m " + many + "u:nobody:rw", true},
      {"a list of 73 entries lets anyone write", "setfacl -m " + many + "o::rw", true},
      {"a list of 73 entries lets no one else write", "setfacl -m " + many.substr(0, many.size() - 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    std::ofstream(file) << "NOPRINT\r\n";
    fs::permissions(file, fs::perms(0644));
    ASSERT_EQ(std::system(("sh -c '" + c.command + " \"$0\"' '" + file.string() + "'").c_str()), 0);
    const int fd = open(file.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files::OthersMayWrite(fd), c.others_may_write);
    close(fd);
  }
  // A list is read whole, or not at all: never taken for one that grants
  // nothing.
  const int fd = open(file.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto list = files::AccessListOf(fd);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 73u);
  close(fd);
  EXPECT_FALSE(files::AccessListOf(fd).has_value()) << "a descriptor closed";
}

}  // namespace
