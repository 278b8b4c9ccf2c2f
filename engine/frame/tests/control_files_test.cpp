// The files the engine takes instructions from: what only the runner or root
// may write is obeyed as written; what another account may write is data,
// whose names stay in its own folder.
#include "engine/frame/control_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/frame/audit.h"
#include "engine/frame/file_trust.h"
#include "engine/frame/host_path.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine_test_support.h"
#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineFixture;
using testing::Host_Lines;

// An account that is neither the runner nor root (nobody's number; it needs
// no entry in the account database to own a file).
constexpr uid_t kAnother = 65534;

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The kernel's form of an access control list: a version word, then tag,
// rights and id per entry (ids of the owner's, the group's and the others'
// entries unused).
void Set_Access_List(const fs::path& file, std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::vector<unsigned char> bytes(4, 0);
  bytes[0] = 2;
  for (const auto& [tag, rights, id] : entries) {
    const std::uint16_t t = static_cast<std::uint16_t>(tag), r = static_cast<std::uint16_t>(rights);
    unsigned char entry[8];
    std::memcpy(entry, &t, 2);
    std::memcpy(entry + 2, &r, 2);
    std::memcpy(entry + 4, &id, 4);
    bytes.insert(bytes.end(), entry, entry + 8);
  }
  ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0), 0)
      << std::strerror(errno);
}

bool Trusted(const fs::path& file) { return Control_File::Read(Windows_Path(file.string())).Trusted(); }

class ControlFilesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    BREV_SKIP_UNLESS_ROOT("root's rights, to give files to another account");
    Settings() = SettingsState{};
    fs::permissions(temp_.path(), fs::perms::owner_all);
    // A folder its members share: another account's, which anyone may write.
    fs::create_directories(shared_ / "SUB");
    ASSERT_EQ(::chown(shared_.c_str(), kAnother, kAnother), 0);
    fs::permissions(shared_, fs::perms::all);
    fs::create_directories(mine_);
    fs::permissions(mine_, fs::perms::owner_all);
  }
  void TearDown() override {
    Settings() = SettingsState{};
    EngineFixture::TearDown();
  }

  // A settings file another account wrote into the shared folder.
  std::string Others_Settings(const std::string& text) {
    Put(shared_ / "TARQ.SET", text);
    EXPECT_EQ(::chown((shared_ / "TARQ.SET").c_str(), kAnother, kAnother), 0);
    return Windows_Path((shared_ / "TARQ.SET").string());
  }
  std::string Shown(const std::string& keyword) const {
    return "Refused " + keyword + " of " + (shared_ / "TARQ.SET").string() + ", a file others may write: ";
  }

  testsupport::TempDir temp_;
  const fs::path shared_ = temp_ / "shared", mine_ = temp_ / "mine";
};

TEST(BareNames, AreOneNameInAFolder) {
  for (const char* name : {"AUDIT.LOG", "a..b", "NAME WITH BLANKS", ".HIDDEN"}) EXPECT_TRUE(Is_Bare_Name(name)) << name;
  for (const char* name : {"", ".", "..", "..\\X", "SUB\\X", "SUB/X", "C:X", "\\\\SERVER\\SHARE", "{HOME}/.bashrc",
                           "LINE\nFEED"})
    EXPECT_FALSE(Is_Bare_Name(name)) << name;
}

TEST_F(ControlFilesTest, OnlyAFileNoOneButTheRunnerOrRootMayWriteIsTrusted) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> make;
    bool trusted;
  };
  const fs::path own_folder_file = mine_ / "TARQ.SET";
  const Case cases[] = {
      {"the runner's own, in its own folder", [](const fs::path&) {}, true},
      {"another account's", [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), kAnother, -1), 0); }, false},
      {"root's, its group root's", [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), 0, 0), 0); }, true},
      {"anyone may write it", [](const fs::path& f) { fs::permissions(f, fs::perms::others_write, fs::perm_options::add); },
       false},
      {"an access list lets another account write it",
       [](const fs::path& f) { Set_Access_List(f, {{0x01, 6, ~0u}, {0x02, 6, kAnother}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}}); },
       false},
      {"an access list names another account, its mask lets it read only",
       [](const fs::path& f) { Set_Access_List(f, {{0x01, 6, ~0u}, {0x02, 6, kAnother}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}}); },
       true},
      {"a link to the runner's own file",
       [](const fs::path& f) {
         fs::rename(f, f.parent_path() / "REAL.SET");
         fs::create_symlink("REAL.SET", f);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(own_folder_file);
    fs::remove(mine_ / "REAL.SET");
    Put(own_folder_file, "NOPRINT\r\n");
    fs::permissions(own_folder_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    c.make(own_folder_file);
    EXPECT_EQ(Trusted(own_folder_file), c.trusted);
  }
  // The runner's own file in a folder others may write (replace the file in),
  // sticky or not.
  for (const fs::perms folder : {fs::perms::all, fs::perms::all | fs::perms::sticky_bit}) {
    fs::permissions(mine_, folder);
    EXPECT_FALSE(Trusted(own_folder_file));
  }
  fs::permissions(mine_, fs::perms::owner_all);
}

// Group write counts as another account's unless the group is the runner's
// alone: a user's private group of one, as useradd makes it.
TEST_F(ControlFilesTest, AGroupMayWriteATrustedFileOnlyWhenItHoldsTheRunnerAlone) {
  BREV_NEED_LOCAL_ACCOUNTS("accounts with a private group and a shared one");
  testsupport::LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  const std::string runner = accounts.Add(temp_ / "runner"), colleague = accounts.Add(temp_ / "colleague");
  ASSERT_FALSE(runner.empty());
  ASSERT_FALSE(colleague.empty());
  const passwd* account = ::getpwnam(runner.c_str());
  ASSERT_NE(account, nullptr);
  const uid_t uid = account->pw_uid;
  const gid_t own_group = account->pw_gid;
  // Asked as the runner, in a process of its own.
  const auto trusted_as_runner = [&](const fs::path& file) {
    const pid_t child = fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(own_group) != 0 || ::setuid(uid) != 0) _exit(2);
      const int fd = ::open(file.c_str(), O_PATH | O_CLOEXEC);
      _exit(fd >= 0 && Only_Runner_May_Write(fd) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  fs::permissions(temp_.path(), fs::perms::owner_all | fs::perms::others_exec);
  const fs::path file = temp_ / "runner" / "TARQ.SET";
  Put(file, "NOPRINT\r\n");
  ASSERT_EQ(::chown(file.c_str(), uid, own_group), 0);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
  EXPECT_EQ(trusted_as_runner(file), 0) << "its group is the runner's own";
  ASSERT_EQ(::chown(file.c_str(), uid, accounts.group_id()), 0);
  EXPECT_EQ(trusted_as_runner(file), 1) << "its group holds a colleague";
}

// Every keyword of TARQ.SET that names a file or folder, from a file another
// account wrote: a name outside its folder is refused, named on one line,
// and the setting stays as it was; the rest of the file is read.
TEST_F(ControlFilesTest, ASettingsFileOthersMayWriteNamesOnlyWhatIsInItsOwnFolder) {
  Put(mine_ / "LIST.TXT", "runner's own\r\n");
  const std::string outside_file = Windows_Path((mine_ / "LIST.TXT").string());
  const std::string outside_folder = Windows_Path(mine_.string());
  struct Row {
    std::string line, keyword;
    std::function<std::string()> setting;  // as it stays: empty
  };
  const SettingsState& s = Settings();
  const Row rows[] = {
      {"AUDITFILE = \"" + outside_file + "\"", "AUDITFILE", [&] { return s.audit.file; }},
      {"SWAP = \"" + outside_folder + "\"", "SWAP", [&] { return s.swap_folder; }},
      {"SYN = \"" + outside_file + "\"", "SYN", [&] { return s.synonym_file; }},
      {"CAT = \"" + outside_file + "\"", "CAT", [&] { return s.category_file; }},
      {"SCT = \"" + outside_file + "\"", "SCT", [&] { return s.saved_criteria_file; }},
      {"LIB = \"" + outside_file + "\"", "LIB", [] { return Message_Area_Text(); }},
      {"DDA = \"" + outside_file + "\"", "DDA", [] { return Message_Area_Text(); }},
      {"DB = \"" + outside_folder + "\"", "DB", [&] { return s.database_folder; }},
      {"ANNOTATIONDRIVE = \"" + outside_folder + "\"", "ANNOTATIONDRIVE", [&] { return s.annotation_folder; }},
      {"DIRCONSTRAINT = \"" + outside_folder + "\"", "DIRCONSTRAINT", [&] { return s.folder_constraint; }},
      {"SYN = ..\\LIST.TXT", "SYN", [&] { return s.synonym_file; }},
      {"AUDITUID = \"{HOME}\"", "{HOME}", [&] { return s.audit.user_id == "{HOME}" ? std::string() : s.audit.user_id; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Settings() = SettingsState{};
    Begin_Export_Call();
    Host_Lines told;
    Read_Settings_File(Others_Settings(row.line + "\r\nNOPRINT\r\n"));
    EXPECT_NE(told.Starting(Shown(row.keyword)), "") << ::testing::PrintToString(told.lines());
    EXPECT_EQ(row.setting(), "");
    EXPECT_FALSE(Settings().permissions.print) << "the lines after it are read";
  }
}

TEST_F(ControlFilesTest, NamesInItsOwnFolderAreObeyedThere) {
  Put(shared_ / "LOCAL.SYN", "ring\r\n");
  fs::create_symlink(mine_ / "LIST.TXT", shared_ / "LINKED.SYN");
  Host_Lines told;
  Read_Settings_File(Others_Settings("SYN = LOCAL.SYN DB = SUB AUDITUID = \"{UID}\"\r\n"));
  const std::string folder = Windows_Path(shared_.string()) + "\\";
  EXPECT_EQ(Settings().synonym_file, folder + "LOCAL.SYN");
  EXPECT_EQ(Settings().database_folder, folder + "SUB");
  EXPECT_EQ(Settings().audit.user_id, Get_User_Name()) << "the account's name, not the environment's";
  EXPECT_EQ(told.lines(), std::vector<std::string>());
  Read_Settings_File(Others_Settings("SYN = LINKED.SYN\r\n"));
  EXPECT_NE(told.Starting(Shown("SYN") + "LINKED.SYN is a link"), "") << ::testing::PrintToString(told.lines());
  EXPECT_EQ(Settings().synonym_file, folder + "LOCAL.SYN");

  // The runner's own settings file is obeyed as it is written.
  Put(mine_ / "TARQ.SET", "SYN = \"" + Windows_Path((shared_ / "LOCAL.SYN").string()) + "\"\r\n");
  Read_Settings_File(Windows_Path((mine_ / "TARQ.SET").string()));
  EXPECT_EQ(Settings().synonym_file, Windows_Path((shared_ / "LOCAL.SYN").string()));
}

// The audit file a shared settings file names is written in that file's
// folder through the folder held since it was read: a member who then swaps
// the folder for a link to the runner's own, or puts a link at the name,
// reaches nothing of the runner's.
TEST_F(ControlFilesTest, AnAuditFileOthersNamedIsWrittenInTheFolderReadWhateverItsNameLeadsToLater) {
  Read_Settings_File(Others_Settings("AUDITON AUDITFILE = AUDIT.LOG\r\n"));
  ASSERT_EQ(Settings().audit.file, "AUDIT.LOG");
  const fs::path moved = temp_ / "moved";
  fs::rename(shared_, moved);
  fs::create_directory_symlink(mine_, shared_);
  Write_Audit("FIRST\"");
  EXPECT_NE(testsupport::ReadFileBytes(moved / "AUDIT.LOG").find("FIRST"), std::string::npos);
  EXPECT_FALSE(fs::exists(mine_ / "AUDIT.LOG"));

  fs::remove(moved / "AUDIT.LOG");
  Put(mine_ / "PROFILE", "the runner's own\n");
  fs::create_symlink(mine_ / "PROFILE", moved / "AUDIT.LOG");
  Begin_Export_Call();
  Write_Audit("SECOND\"");
  EXPECT_EQ(testsupport::ReadFileBytes(mine_ / "PROFILE"), "the runner's own\n");
  EXPECT_NE(Message_Area_Text().find("possible security problem"), std::string::npos) << Message_Area_Text();
}

}  // namespace
}  // namespace brev::engine
