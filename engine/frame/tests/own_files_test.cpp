// A link where one of the engine's files should be: every way the engine
// writes, truncates, copies over, renames or removes its files refuses it
// with error 1005 and leaves both the link and the file behind it alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/index_file.h"
#include "engine/frame/input_file.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "engine/frame/share_mode.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefused = "File will not open, possible security problem";
constexpr const char* kPrivateBytes = "another member's private notes\n";

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Begin_Export_Call();
    testsupport::WriteFileBytes(victim_, kPrivateBytes);
    fs::create_symlink(victim_, link_);
    testsupport::WriteFileBytes(other_, "the engine's own bytes");
  }

  void Expect_Refused(const std::string& what) {
    const std::string message = Message_Area_Text();
    EXPECT_NE(message.find(kRefused), std::string::npos) << what << ": " << message;
    EXPECT_NE(message.find("TARQ.NET"), std::string::npos) << what << ": " << message;
    EXPECT_EQ(testsupport::ReadFileBytes(victim_), kPrivateBytes) << what;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link_))) << what << ": the link must stay to be seen";
  }

  testsupport::TempDir temp_;
  const fs::path victim_ = temp_ / "private.txt";
  const fs::path link_ = temp_ / "TARQ.NET";
  const fs::path other_ = temp_ / "TARQ.OLD";
};

TEST_F(OwnFiles, EveryWriteRenameAndRemoveRefusesALink) {
  const std::string link = link_.string(), other = other_.string();
  const struct {
    const char* what;
    std::function<bool()> refused;
  } cases[] = {
      {"output, truncating", [&] { return !Open_Output_File(link, std::ios::trunc).is_open(); }},
      {"output, appending", [&] { return !Open_Output_File(link, std::ios::app).is_open(); }},
      {"open or create", [&] { return Open_Or_Create_File(link, O_RDWR) < 0; }},
      {"shared open for update",
       [&] { return SharedFile().Open(link, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) != kIoOk; }},
      {"shared create", [&] { return SharedFile().Open(link, FileAccessMode::kExclusive, OpenDisposition::kCreateAlways) != kIoOk; }},
      {"copy over", [&] { return static_cast<bool>(Copy_File_Contents(other, link)); }},
      {"replace through a temporary", [&] { return !Replace_File_Through(link + ".new", link, "new"); }},
      {"truncate", [&] { return !Truncate_Own_File(link, 0); }},
      {"remove", [&] { return !Remove_Own_File(link); }},
      {"rename onto", [&] { return !Rename_Own_File(other, link); }},
      {"rename from", [&] { return !Rename_Own_File(link, other); }},
  };
  for (const auto& c : cases) {
    Begin_Export_Call();
    EXPECT_TRUE(c.refused()) << c.what;
    Expect_Refused(c.what);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(other_), "the engine's own bytes");
}

TEST_F(OwnFiles, AWrittenFileSwappedUnderItsTemporaryNameIsNotPutInPlace) {
  const std::string temporary = (temp_ / "TARQ.NET.new").string(), target = (temp_ / "TARQ.CFG").string();
  testsupport::WriteFileBytes(target, "old settings");
  Output_File written = Open_New_Output_File(temporary);
  ASSERT_TRUE(written.is_open());
  // Another member puts a file of their own under the temporary name.
  fs::remove(temporary);
  testsupport::WriteFileBytes(temporary, "planted settings");

  EXPECT_FALSE(Put_In_Place(written, temporary, target, "new settings"));
  EXPECT_NE(Message_Area_Text().find(kRefused), std::string::npos) << Message_Area_Text();
  EXPECT_EQ(testsupport::ReadFileBytes(target), "old settings");
}

TEST_F(OwnFiles, OwnFilesAreWrittenReplacedAndRemovedAsBefore) {
  const std::string file = (temp_ / "TARQ.LOG").string();
  {
    Output_File log = Open_Output_File(file, std::ios::trunc);
    log << "first\r\n";
  }
  {
    Output_File log = Open_Output_File(file, std::ios::app);
    log << "second\r\n";
  }
  EXPECT_EQ(testsupport::ReadFileBytes(file), "first\r\nsecond\r\n");
  EXPECT_TRUE(Replace_File_Through(file + ".new", file, "replaced"));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "replaced");
  EXPECT_FALSE(fs::exists(file + ".new"));
  EXPECT_TRUE(Remove_Own_File(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Message_Area_Text(), "");
}

// The layer's steps in a folder held by its descriptor: a folder cleared
// removes a link in it as a name and never what it leads to; a copy takes
// only a plain file, never waiting on a pipe or following a link; a folder
// made where a link stands is refused, and what the link leads to keeps its
// mode.
TEST_F(OwnFiles, AFolderHeldIsClearedCopiedFromAndMadeInWithoutFollowingALink) {
  const fs::path outside = temp_ / "outside";
  fs::create_directories(outside / "kept");
  testsupport::WriteFileBytes(outside / "kept" / "notes.txt", kPrivateBytes);
  fs::permissions(outside / "kept", fs::perms::owner_all);
  const fs::path held = temp_ / "index";
  fs::create_directories(held / "old" / "deeper");
  testsupport::WriteFileBytes(held / "old" / "deeper" / "TARQ.IXA", "old copy");
  fs::create_directory_symlink(outside / "kept", held / "old" / "deeper" / "linked");
  fs::create_symlink(outside / "kept" / "notes.txt", held / "old" / "TARQ.LOG");
  ASSERT_EQ(::mkfifo((held / "TARQ.IXD").c_str(), 0600), 0);
  testsupport::WriteFileBytes(held / "TARQ.IXA", "index bytes");
  fs::create_symlink(outside / "kept" / "notes.txt", held / "TARQ.CFG");
  fs::create_directory_symlink(outside / "kept", held / "1");

  const Own_Folder folder = Own_Folder::Open(held.string());
  ASSERT_TRUE(folder.Is_Open());
  EXPECT_TRUE(folder.Remove_Tree("old"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(held / "old")));
  EXPECT_EQ(testsupport::ReadFileBytes(outside / "kept" / "notes.txt"), kPrivateBytes);

  EXPECT_FALSE(folder.Make_Folder("1").Is_Open());
  EXPECT_EQ(fs::status(outside / "kept").permissions() & fs::perms::all, fs::perms::owner_all);
  const Own_Folder copies = folder.Make_Folder("2");
  ASSERT_TRUE(copies.Is_Open());
  EXPECT_FALSE(folder.Copy_File("TARQ.IXA", copies, "TARQ.IXA"));
  EXPECT_EQ(testsupport::ReadFileBytes(held / "2" / "TARQ.IXA"), "index bytes");
  EXPECT_EQ(folder.Copy_File("TARQ.IXD", copies, "TARQ.IXD"), std::errc::invalid_argument) << "a pipe is no file";
  Begin_Export_Call();
  EXPECT_EQ(folder.Copy_File("TARQ.CFG", copies, "TARQ.CFG"), std::errc::too_many_symbolic_link_levels);
  EXPECT_NE(Message_Area_Text().find(kRefused), std::string::npos) << Message_Area_Text();
  EXPECT_FALSE(fs::exists(held / "2" / "TARQ.CFG"));
  EXPECT_FALSE(fs::exists(held / "2" / "TARQ.IXD"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(held / "1"))) << "the link must stay to be seen";
}

// The index folder a run holds, its name then taken by a link to another
// index folder (a member's exchange): every step the engine takes by a path
// in the folder's name reaches the folder held, and the other folder is left
// exactly as it was.
TEST(HeldIndexFolder, EveryStepByTheFoldersPathReachesTheFolderHeld) {
  testsupport::TempDir temp;
  const fs::path named = temp / "GENERAL", held = temp / "GENERAL.kept", other = temp / "PRIVATE";
  for (const fs::path& folder : {named, other}) {
    fs::create_directories(folder);
    testsupport::WriteFileBytes(folder / "TARQ.CFG", folder.filename().string());
    testsupport::WriteFileBytes(folder / "TARQ.OLD", "old");
  }
  const int fd = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const Index_Folder_Hold hold(fd);
  ::close(fd);
  fs::rename(named, held);
  fs::create_directory_symlink(other, named);
  const std::string in = named.string() + "/";

  Begin_Export_Call();
  EXPECT_EQ(Read_Plain_File(in + "TARQ.CFG"), "GENERAL");
  {
    Output_File log = Open_Output_File(in + "TARQ.LOG", std::ios::trunc);
    log << "line\r\n";
  }
  SharedFile index;
  EXPECT_EQ(index.Open(in + "TARQ.IXA", FileAccessMode::kUpdate, OpenDisposition::kCreateNew), iores::kOk);
  index.Close();
  EXPECT_EQ(index.Open(in + "TARQ.IXB", FileAccessMode::kUpdate, OpenDisposition::kOpenOrCreate), iores::kOk);
  index.Close();
  EXPECT_EQ(index.Open(in + "TARQ.CFG", FileAccessMode::kRead, OpenDisposition::kOpenExisting), iores::kOk);
  index.Close();
  EXPECT_TRUE(Rename_Own_File(in + "TARQ.OLD", in + "TARQ.BAK"));
  EXPECT_TRUE(Truncate_Own_File(in + "TARQ.BAK", 1));
  EXPECT_TRUE(Sync_Own_File(in + "TARQ.BAK", 0));
  EXPECT_TRUE(Replace_File_Through(in + "TARQ.NEW", in + "TARQ.SET", "set"));
  EXPECT_TRUE(Remove_Own_File(in + "TARQ.CFG"));
  // A work file without a name is made in the folder held too.
  const int work = Create_Unnamed_File(named.string());
  ASSERT_GE(work, 0);
  EXPECT_EQ(fs::read_symlink("/proc/self/fd/" + std::to_string(work)).parent_path(), held);
  ::close(work);
  EXPECT_EQ(Message_Area_Text(), "");

  const auto contents = [](const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = testsupport::ReadFileBytes(entry.path());
    return files;
  };
  EXPECT_EQ(contents(held), (std::map<std::string, std::string>{
                                {"TARQ.BAK", "o"}, {"TARQ.IXA", ""}, {"TARQ.IXB", ""}, {"TARQ.LOG", "line\r\n"}, {"TARQ.SET", "set"}}));
  EXPECT_EQ(contents(other), (std::map<std::string, std::string>{{"TARQ.CFG", "PRIVATE"}, {"TARQ.OLD", "old"}}));
}

// A linked index's folder lies outside the folder a run holds: each open of
// one of its files reaches the folder from the root. A member who exchanges
// the folder's name, in a folder others may write, for a link to another
// index between the opens of two of its files has every later open refused,
// reading or writing, and the other index is left as it was; a link on the
// way that only the runner could have made (as an administrator's /home)
// is followed.
TEST(LinkedIndexFolder, AFolderExchangedForALinkBetweenTwoOpensIsRefused) {
  testsupport::TempDir temp;
  const fs::path shared = temp / "shared", linked = shared / "ARCHIVE", other = temp / "PRIVATE";
  for (const fs::path& folder : {linked, other}) {
    fs::create_directories(folder);
    for (const char* name : {"TARQ.IXA", "TARQ.IXB"}) testsupport::WriteFileBytes(folder / name, folder.filename().string());
  }
  fs::permissions(shared, fs::perms::all);
  fs::create_directory_symlink(shared, temp / "home");
  const std::string in = (temp / "home" / "ARCHIVE").string() + "/";

  Begin_Export_Call();
  SharedFile first;
  ASSERT_EQ(first.Open(in + "TARQ.IXA", FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoOk);
  char read[16] = {};
  EXPECT_EQ(::pread(first.fd(), read, sizeof read - 1, 0), 7);
  EXPECT_STREQ(read, "ARCHIVE");
  fs::rename(linked, shared / "ARCHIVE.kept");
  fs::create_directory_symlink(other, linked);

  const struct {
    const char* name;
    FileAccessMode mode;
    OpenDisposition disposition;
  } opens[] = {
      {"TARQ.IXB", FileAccessMode::kRead, OpenDisposition::kOpenExisting},
      {"TARQ.IXB", FileAccessMode::kUpdate, OpenDisposition::kOpenExisting},
      {"TARQ.IXB", FileAccessMode::kExclusive, OpenDisposition::kCreateAlways},
      {"TARQ.IXC", FileAccessMode::kUpdate, OpenDisposition::kOpenOrCreate},
      {"TARQ.IXD", FileAccessMode::kUpdate, OpenDisposition::kCreateNew},
  };
  for (const auto& open : opens) {
    Begin_Export_Call();
    SharedFile second;
    EXPECT_NE(second.Open(in + open.name, open.mode, open.disposition), kIoOk) << open.name;
    EXPECT_NE(Message_Area_Text().find(kRefused), std::string::npos) << open.name << ": " << Message_Area_Text();
  }
  EXPECT_EQ(testsupport::ReadFileBytes(other / "TARQ.IXB"), "PRIVATE");
  EXPECT_FALSE(fs::exists(other / "TARQ.IXC"));
  EXPECT_FALSE(fs::exists(other / "TARQ.IXD"));
}

}  // namespace
}  // namespace brev::engine
