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
#include "engine/frame/host_path.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/index_config.h"
#include "engine_test_support.h"
#include "files/who_may_write.h"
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
void Set_Access_List(const fs::path& file, const std::vector<std::array<std::uint32_t, 3>>& entries) {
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

  // Under /tmp: the accounts a case makes reach their files here whatever the
  // caller's TMPDIR is.
  testsupport::TempDir temp_{"/tmp"};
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
      {"an access list of 70 entries lets another account write it, the last",
       [](const fs::path& f) {
         std::vector<std::array<std::uint32_t, 3>> entries{{0x01, 6, ~0u}};
         for (std::uint32_t user = 1000; user < 1069; ++user) entries.push_back({0x02, 4, user});
         entries.insert(entries.end(), {{0x02, 6, kAnother}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}});
         Set_Access_List(f, entries);
       },
       false},
      {"the runner's own link, in its own folder, to its own file",
       [](const fs::path& f) {
         fs::rename(f, f.parent_path() / "REAL.SET");
         fs::create_symlink("REAL.SET", f);
       },
       true},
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
      _exit(fd >= 0 && !files::OthersMayWrite(fd) ? 0 : 1);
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

// A link at a control file's name is followed only where no one but the
// runner could have put it. In a folder others may write it is refused on a
// line and never followed, whatever it leads to (here the runner's own
// settings, which would be obeyed as written); the runner's own link leads
// to a file judged where it lies.
TEST_F(ControlFilesTest, ALinkIsFollowedOnlyWhereOnlyTheRunnerCouldHavePutIt) {
  Put(mine_ / "REAL.SET", "NOPRINT\r\n");
  fs::create_symlink(mine_ / "REAL.SET", shared_ / "TARQ.SET");
  Host_Lines told;
  const Control_File linked = Control_File::Read(Windows_Path((shared_ / "TARQ.SET").string()));
  EXPECT_FALSE(linked.Found());
  EXPECT_EQ(linked.Text(), "");
  EXPECT_EQ(told.lines(), std::vector<std::string>{"Refused " + (shared_ / "TARQ.SET").string() +
                                                   ", a link in a folder others may write: it is not followed, and "
                                                   "nothing is read through it"});

  // The runner's own link into a folder others may write: read, as data.
  fs::create_symlink(shared_ / "OTHERS.SET", mine_ / "TARQ.SET");
  Put(shared_ / "OTHERS.SET", "SYN = \"" + Windows_Path((mine_ / "REAL.SET").string()) + "\"\r\n");
  ASSERT_EQ(::chown((shared_ / "OTHERS.SET").c_str(), kAnother, kAnother), 0);
  Read_Settings_File(Windows_Path((mine_ / "TARQ.SET").string()));
  EXPECT_NE(told.Starting("Refused SYN of " + (mine_ / "TARQ.SET").string() + ", a file others may write: "), "")
      << ::testing::PrintToString(told.lines());
  EXPECT_EQ(Settings().synonym_file, "");
  // The runner's own file in a folder others may write is refused as that.
  fs::remove(shared_ / "OTHERS.SET");
  Put(shared_ / "OTHERS.SET", "SYN = \"" + Windows_Path((mine_ / "REAL.SET").string()) + "\"\r\n");
  Read_Settings_File(Windows_Path((mine_ / "TARQ.SET").string()));
  EXPECT_NE(
      told.Starting("Refused SYN of " + (mine_ / "TARQ.SET").string() + ", a file in a folder others may write: "), "")
      << ::testing::PrintToString(told.lines());
}

// What a file others may write holds may be what they could not read (the
// runner's own file, moved or linked there): an error that quotes it is told
// to the runner whole, and written to the audit file, which others read,
// without the quote. Settings that refuse the audit file leave the events
// unwritten rather than stop the engine, and the audit lines name the
// account where the settings give no user id.
TEST_F(ControlFilesTest, AnAuditFileNeverQuotesWhatAFileOthersMayWriteHolds) {
  Read_Settings_File(Others_Settings("AUDITON AUDITERRORS AUDITFILE = AUDIT.LOG\r\n"));
  ASSERT_EQ(Settings().audit.file, "AUDIT.LOG");
  Put(shared_ / "TARQ.CFG", "HUNTER2 is the password\r\n");
  ASSERT_EQ(::chown((shared_ / "TARQ.CFG").c_str(), kAnother, kAnother), 0);
  Put(mine_ / "TARQ.CFG", "OWNWORD of the runner's own\r\n");
  IndexConfig config;
  Begin_Export_Call();
  Reset_Config(config, Windows_Path(shared_.string()));
  EXPECT_NE(Message_Area_Text().find("HUNTER2"), std::string::npos) << "the runner is told";
  Begin_Export_Call();
  Reset_Config(config, Windows_Path(mine_.string()));
  const std::string audit = testsupport::ReadFileBytes(shared_ / "AUDIT.LOG");
  EXPECT_EQ(audit.find("HUNTER2"), std::string::npos) << audit;
  EXPECT_NE(audit.find("Unrecognized keyword in TARQ.CFG (detail withheld)"), std::string::npos) << audit;
  EXPECT_NE(audit.find("Unrecognized keyword in TARQ.CFG: OWNWORD"), std::string::npos) << audit;
  EXPECT_NE(audit.find("\"" + Get_User_Name() + "\",\"ERROR"), std::string::npos) << "{UID} filled\n" << audit;

  Settings() = SettingsState{};
  Begin_Export_Call();
  Host_Lines told;
  Read_Settings_File(Others_Settings("AUDITON AUDITERRORS AUDITFILE = \"" + Windows_Path((mine_ / "A.LOG").string()) +
                                     "\"\r\n"));
  Write_Audit("START");
  EXPECT_EQ(Message_Area_Text(), "") << "the refusal is the one line told";
  EXPECT_NE(told.Starting(Shown("AUDITFILE")), "") << ::testing::PrintToString(told.lines());
  EXPECT_FALSE(fs::exists(mine_ / "A.LOG"));
}

}  // namespace
}  // namespace brev::engine