// brevindex as an administrator runs it: the built program, started as a
// process of its own, on a real index whose TARQ.CFG names a folder of text
// files, found by its folder or, in an installation, by its database's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace {

namespace fs = std::filesystem;
using brev::testsupport::LocalAccounts;
using brev::testsupport::ReadFileBytes;

struct Result {
  int status = -1;
  std::string out, err;
};

class IndexCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(docs_);
    std::ofstream(docs_ / "pier.txt") << "The east pier needs repair before the winter storms.\n";
    // An installation as the layout makes it: records on a relational back
    // end, each database's index in MISC/TARQ.
    fs::create_directories(index_);
    std::ofstream(installation_ / "BREVWIN.INI") << "[DATABASE]\nDbType=2\n";
    const std::string docs = brev::paths::ToWindows(docs_.string());
    std::ofstream(index_ / "TARQ.CFG", std::ios::binary)
        << "VERSION 6\r\nCONCURRENT\r\nUNDER " << docs.substr(0, 2) << "\r\nASCII " << docs.substr(3) << "\\*.TXT\r\n";
    std::ofstream(index_ / "TARQ.CWD", std::ios::binary) << "a the of\r\n";
  }

  // Runs brevindex with these arguments; its exit status and what it wrote.
  Result Run(const std::vector<std::string>& arguments, const std::string& program = BREVINDEX_PROGRAM) const {
    std::string command = "'" + program + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    command += " > '" + out.string() + "' 2> '" + err.string() + "'";
    Result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileBytes(out);
    result.err = ReadFileBytes(err);
    return result;
  }
  // Starts brevindex with these arguments, its output going to started.out
  // and started.err.
  pid_t Start(const std::vector<std::string>& arguments) const {
    const pid_t child = fork();
    if (child == 0) {
      if (!freopen((dir_ / "started.out").c_str(), "w", stdout) ||
          !freopen((dir_ / "started.err").c_str(), "w", stderr))
        _exit(127);
      std::vector<char*> argv{const_cast<char*>(BREVINDEX_PROGRAM)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(BREVINDEX_PROGRAM, argv.data());
      _exit(127);
    }
    return child;
  }
  Result RunOnGeneral(const std::string& command) const {
    return Run({"--installation", installation_.string(), "general", command});
  }

  // The rule of TARQ.CFG that indexes the text files of a folder.
  static std::string TextRule(const fs::path& folder) {
    return "ASCII " + brev::paths::ToWindows(folder.string()).substr(3) + "\\*.TXT\r\n";
  }

  brev::testsupport::TempDir dir_;
  fs::path docs_ = dir_ / "docs", installation_ = dir_ / "install", index_ = installation_ / "MISC/TARQ/GENERAL";
};

TEST_F(IndexCommand, AnUpdateShowsItsLinesAndProgressAndTakesInWhatIsNew) {
  Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find("Index Initialized."), std::string::npos) << created.out;
  EXPECT_NE(created.err.find("Indexing: 1 documents indexed"), std::string::npos) << created.err;

  std::ofstream(docs_ / "quay.txt") << "The west quay was rebuilt in granite.\n";
  const Result preview = Run({"--folder", index_.string(), "PREVIEW", "DETAIL"});
  ASSERT_EQ(preview.status, 0) << preview.out << preview.err;
  EXPECT_NE(preview.out.find("PREVIEW of Processing to be performed in next UPDATE"), std::string::npos);
  EXPECT_NE(preview.out.find(" Index  "), std::string::npos) << preview.out;
  EXPECT_NE(preview.out.find("QUAY.TXT"), std::string::npos) << preview.out;
  EXPECT_NE(preview.out.find("       1 New documents to be Indexed"), std::string::npos) << preview.out;

  const Result update = RunOnGeneral("UPDATE");
  ASSERT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.err.find("Scanning: "), std::string::npos) << update.err;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("QUAY.TXT"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Number of documents        2"), std::string::npos) << listed.out;
  EXPECT_NE(RunOnGeneral("UPDATE").out.find("Indexes are up to date"), std::string::npos);
}

TEST_F(IndexCommand, AFailureEndsWithTheEnginesOrTheCommandsMessageAndAFailureStatus) {
  fs::create_directories(dir_ / "empty");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string said;
  };
  const std::string installation = installation_.string();
  const Case cases[] = {
      {"a folder that holds no index", {"--folder", (dir_ / "empty").string(), "UPDATE"}, 1,
       "No TARQ.CFG file exists in this directory"},
      {"a command the engine does not know", {"--folder", index_.string(), "SHRINK"}, 1, "Invalid Utility option"},
      {"a database without an index", {"--installation", installation, "ARCHIVE", "UPDATE"}, 1,
       "database ARCHIVE has no full-text index in " + (installation_ / "MISC/TARQ/ARCHIVE").string()},
      {"a database name that is a path", {"--installation", installation, "../../docs", "UPDATE"}, 1,
       "is not a database name"},
      {"a folder without an installation", {"--installation", (dir_ / "empty").string(), "GENERAL", "UPDATE"}, 1,
       "no installation in"},
      {"no command", {"--installation", installation, "GENERAL"}, 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "empty" / "TARQ.IXA")) << "nothing made where no index was configured";
}

// An index whose rules reach no file is not up to date: the command says
// that its scan found nothing, and a preview says the same.
TEST_F(IndexCommand, AScanThatMetNoDocumentIsNotReportedAsUpToDate) {
  fs::remove_all(docs_);
  for (const char* command : {"CREATE", "UPDATE", "PREVIEW"}) {
    SCOPED_TRACE(command);
    const Result result = RunOnGeneral(command);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Indexes are up to date"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The scan found no document in the folders named by the index's rules (TARQ.CFG)"),
              std::string::npos)
        << result.out;
  }
}

// Removing what has gone shows its progress as indexing does.
TEST_F(IndexCommand, ADeindexingUpdateShowsItsProgress) {
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  fs::remove(docs_ / "pier.txt");
  const Result update = RunOnGeneral("UPDATE");
  ASSERT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.out.find("Deindexing complete."), std::string::npos) << update.out;
  EXPECT_TRUE(std::regex_search(update.err, std::regex("Removing: [1-9][0-9]* word references removed \\(00:00:")))
      << update.err;
}

// A stop (as a timer's service gets at shutdown) ends an UPDATE at its next
// step with the engine's message; the index stays whole and the next UPDATE
// takes in the rest.
TEST_F(IndexCommand, AStoppedUpdateLeavesAnIndexThatTheNextUpdateCompletes) {
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  constexpr int kDocuments = 3000;
  for (int n = 0; n < kDocuments; ++n)
    std::ofstream(docs_ / ("letter" + std::to_string(n) + ".txt")) << "Letter " << n << " about the harbour works.\n";

  const pid_t update = Start({"--folder", index_.string(), "UPDATE"});
  ASSERT_GT(update, 0);
  brev::testsupport::WaitUntil(
      [&] { return ReadFileBytes(dir_ / "started.err").find("Scanning: ") != std::string::npos; },
      std::chrono::seconds(60), std::chrono::milliseconds(5));
  kill(update, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(update, &status, 0), update);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFileBytes(dir_ / "started.err").find("Processing Interrupted"), std::string::npos)
      << ReadFileBytes(dir_ / "started.err");

  const Result completed = RunOnGeneral("UPDATE");
  ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("Number of documents     " + std::to_string(kDocuments + 1)), std::string::npos)
      << listed.out.substr(listed.out.size() > 200 ? listed.out.size() - 200 : 0);
}

// An installation laid out into a shared data folder reaches its indexes
// through its own link MISC to the shared folder's MISC, which any member of
// the group may swap for a link of their own: here to a folder of the
// colleague's whose rules name the victim's private folder. The victim's
// run reads the installation's link once, reaches the shared folder's MISC
// from the root folder without following a link, and stops there, naming
// it; nothing is made in the colleague's folder.
TEST_F(IndexCommand, AMembersLinkInPlaceOfTheSharedEngineDatabasesStopsTheRun) {
  using brev::testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights, to make the members' accounts with useradd");
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  fs::permissions(dir_.path(), fs::perms(0755));
  const std::string victim = accounts.Add(dir_ / "victim"), colleague = accounts.Add(dir_ / "colleague");
  ASSERT_FALSE(victim.empty());
  ASSERT_FALSE(colleague.empty());
  if (LocalAccounts::Run(victim, "test -x '" BREVINDEX_PROGRAM "'") != 0)
    BREV_SKIP_MISSING("other accounts may not read the build folder of " BREVINDEX_PROGRAM);
  const fs::path shared = dir_ / "shared", installation = dir_ / "victim" / "brevwin";
  const fs::path general = shared / "MISC" / "TARQ" / "GENERAL", stolen = dir_ / "colleague" / "steal";
  ASSERT_EQ(accounts.MakeGroupFolder(shared), 0);
  // The victim's installation as the layout makes it, and the index the
  // group shares.
  ASSERT_EQ(LocalAccounts::Run(victim, "umask 007 && mkdir -p '" + installation.string() + "' '" + general.string() +
                                           "' && printf '[DATABASE]\\nDbType=2\\n' > '" +
                                           (installation / "BREVWIN.INI").string() + "' && ln -s '" +
                                           (shared / "MISC").string() + "' '" + (installation / "MISC").string() +
                                           "' && cp '" + (index_ / "TARQ.CFG").string() + "' '" +
                                           (index_ / "TARQ.CWD").string() + "' '" + general.string() + "'"),
            0);
  const auto run = [&](const std::string& command) {
    Result result;
    result.status = LocalAccounts::Run(victim, "'" BREVINDEX_PROGRAM "' --installation '" + installation.string() +
                                                   "' GENERAL " + command + " > ~/out.txt 2> ~/err.txt");
    result.out = ReadFileBytes(dir_ / "victim" / "out.txt");
    result.err = ReadFileBytes(dir_ / "victim" / "err.txt");
    return result;
  };
  const Result own = run("CREATE");
  ASSERT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_TRUE(fs::exists(general / "TARQ.IXA")) << "the shared index is reached through the installation's link";

  // The colleague's folder, which the victim may write, with rules for the
  // victim's private folder; the shared folder's MISC swapped for a link to it.
  ASSERT_EQ(LocalAccounts::Run(victim, "mkdir -m 700 ~/private && echo 'A private diary.' > ~/private/diary.txt"), 0);
  ASSERT_EQ(LocalAccounts::Run(colleague, "chmod 755 ~ && mkdir -p '" + (stolen / "TARQ" / "GENERAL").string() +
                                              "' && chmod -R 777 '" + stolen.string() + "' && cp '" +
                                              (index_ / "TARQ.CFG").string() + "' '" + (index_ / "TARQ.CWD").string() +
                                              "' '" + (stolen / "TARQ" / "GENERAL").string() + "' && printf '%s' '" +
                                              TextRule(dir_ / "victim" / "private") + "' >> '" +
                                              (stolen / "TARQ" / "GENERAL" / "TARQ.CFG").string() + "' && cd '" +
                                              shared.string() + "' && mv MISC .MISC.kept && ln -s '" +
                                              stolen.string() + "' MISC"),
            0);
  const Result linked = run("CREATE");
  EXPECT_EQ(linked.status, 1) << linked.out << linked.err;
  EXPECT_NE(linked.err.find((shared / "MISC").string() + " is a link, which the index command does not follow"),
            std::string::npos)
      << linked.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(stolen / "TARQ" / "GENERAL"), fs::directory_iterator()), 2)
      << "nothing made in the colleague's folder";
}

// An index shared with a group, as a shared data folder holds it: a member,
// who may change its configuration, names the private folder of the one who
// runs the next UPDATE. That run takes in only what every member could read
// anyway, drops what an earlier run took in before the index was shared and
// shows what it passed over and why; the index folder is never reached
// through a link.
TEST_F(IndexCommand, ARunOverASharedIndexTakesInOnlyWhatEveryMemberCouldRead) {
  using brev::testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights, to make the members' accounts with useradd");
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  const std::string member = accounts.Add(dir_ / "member");
  ASSERT_FALSE(member.empty());
  const auto group_file = [&](const fs::path& file) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), accounts.group_id()), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
  };
  // The test's folder stands for /srv: anyone may pass through it.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const fs::path shared = dir_ / "shared", mine = dir_ / "mine";
  ASSERT_EQ(accounts.MakeGroupFolder(shared), 0);
  std::ofstream(shared / "minutes.txt") << "Minutes of the harbour board.\n";
  group_file(shared / "minutes.txt");
  std::ofstream(shared / "ledger.txt") << "The runner's own ledger, left in the shared folder.\n";
  fs::permissions(shared / "ledger.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(mine);
  fs::permissions(mine, fs::perms::owner_all);
  std::ofstream(mine / "diary.txt") << "A private diary about the pension scheme.\n";
  fs::create_symlink(mine / "diary.txt", shared / "pointer.txt");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared);
  // The runner's own index takes in all four.
  const Result own = RunOnGeneral("CREATE");
  ASSERT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_NE(RunOnGeneral("LIST").out.find("Number of documents        4"), std::string::npos);

  // Shared with the group, its configuration the group's to change: the
  // member adds the runner's private folder.
  ASSERT_EQ(accounts.MakeGroupFolder(index_), 0);
  group_file(index_ / "TARQ.CFG");
  ASSERT_EQ(LocalAccounts::Run(member, "printf '%s' '" + TextRule(mine) + "' >> '" + (index_ / "TARQ.CFG").string() +
                                           "'"),
            0);
  const Result updated = RunOnGeneral("UPDATE");
  ASSERT_EQ(updated.status, 0) << updated.out << updated.err;
  const std::string who = " (the index is shared with the group " + accounts.group() + ")";
  for (const std::string& passed_over :
       {"LEDGER.TXT: the file is not readable by the group " + accounts.group(),
        "DIARY.TXT: the folder " + mine.string() + " is closed to the group " + accounts.group(),
        "POINTER.TXT: the folder " + mine.string() + " is closed to the group " + accounts.group()})
    EXPECT_NE(updated.out.find(passed_over + who), std::string::npos) << passed_over << "\n" << updated.out;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("PIER.TXT"), std::string::npos) << "anyone may read it\n" << listed.out;
  EXPECT_NE(listed.out.find("MINUTES.TXT"), std::string::npos) << "the group's\n" << listed.out;
  EXPECT_NE(listed.out.find("Number of documents        2"), std::string::npos) << listed.out;
  for (const char* kept_out : {"LEDGER", "DIARY", "POINTER"})
    EXPECT_EQ(listed.out.find(kept_out), std::string::npos) << kept_out << "\n" << listed.out;

  // The index folder swapped for a link to one elsewhere is refused.
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::rename(index_, elsewhere);
  fs::create_directory_symlink(elsewhere, index_);
  const Result linked = RunOnGeneral("LIST");
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find(index_.string() + " is a link, which the index command does not follow"),
            std::string::npos)
      << linked.err;
}

// An index shared with a group as a shared data folder holds it, the runner
// (this process) one member, `member` another who acts between the scan and
// the read through the tests' hook of the command, and `outsider` no member.
class SharedIndex : public IndexCommand {
 protected:
  void SetUp() override {
    IndexCommand::SetUp();
    BREV_NEED_LOCAL_ACCOUNTS("the members' accounts, made with useradd");
    ASSERT_TRUE(accounts_.made_group());
    member_ = accounts_.Add(dir_ / "member");
    outsider_ = accounts_.Add(dir_ / "outsider", false);
    ASSERT_FALSE(member_.empty());
    ASSERT_FALSE(outsider_.empty());
    // The test's folder stands for /srv: anyone may pass through it.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(accounts_.MakeGroupFolder(shared_), 0);
    fs::create_directories(mine_);
    fs::permissions(mine_, fs::perms::owner_all);
    std::ofstream(mine_ / "diary.txt") << "A private diary about the pension scheme.\n";
    std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_);
    ASSERT_EQ(accounts_.MakeGroupFolder(index_), 0);
    GroupFile(index_ / "TARQ.CFG");
  }
  void GroupFile(const fs::path& file) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), accounts_.group_id()), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
  }
  // Runs the command with the member's action, a shell command, between
  // its scan and its first read.
  Result RunWithMemberBetweenScanAndRead(const std::string& command, const std::string& action) const {
    const std::string as_member = "runuser -u " + member_ + " -- /bin/sh -c \"" + action + "\"";
    const brev::testsupport::ScopedEnv hook("BREVINDEX_BEFORE_FIRST_READ", as_member.c_str());
    return Run({"--folder", index_.string(), command}, BREVINDEX_HOOKED_PROGRAM);
  }
  std::string PassedOver(const std::string& name, const std::string& why) const {
    return name + ": " + why + " (the index is shared with the group " + accounts_.group() + ")";
  }

  brev::testsupport::LocalAccounts accounts_;
  std::string member_, outsider_;
  fs::path shared_ = dir_ / "shared", mine_ = dir_ / "mine";
};

// The scan list is the run's own: a list a member put at its name in the
// shared index folder beforehand, and rewrote between the scan and the read
// to name the runner's private diary, is neither written nor read; the
// diary, which the member's rule named, stays out and is named.
TEST_F(SharedIndex, AListAMemberPutAtTheScanListsNameIsNeverUsed) {
  std::ofstream(shared_ / "minutes.txt") << "Minutes of the harbour board.\n";
  GroupFile(shared_ / "minutes.txt");
  std::ofstream(shared_ / "agenda.txt") << "Agenda of the harbour board.\n";
  GroupFile(shared_ / "agenda.txt");
  const fs::path list = index_ / "TARQ.$$$";
  ASSERT_EQ(LocalAccounts::Run(member_, "printf '%s' '" + TextRule(mine_) + "' >> '" + (index_ / "TARQ.CFG").string() +
                                            "' && : > '" + list.string() + "' && chmod 666 '" + list.string() + "'"),
            0);
  // The member's rewrite: every 288-byte record of the file at the list's
  // name made to name the diary.
  const std::string diary = brev::paths::ToWindows((mine_ / "diary.txt").string());
  const std::string rewrite =
      "python3 -c 'import sys; p, n = sys.argv[1], sys.argv[2].encode(); d = bytearray(open(p, \\\"rb\\\").read())\n"
      "for at in range(0, len(d) - 287, 288): d[at:at + 256] = bytes([len(n)]) + n + bytes(255 - len(n))\n"
      "open(p, \\\"wb\\\").write(d)' '" + list.string() + "' '" + diary + "'";
  const Result created = RunWithMemberBetweenScanAndRead("CREATE", rewrite);
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("DIARY.TXT", "the folder " + mine_.string() + " is closed to the group " +
                                                         accounts_.group())),
            std::string::npos)
      << created.out;
  ASSERT_TRUE(fs::exists(list)) << "the member's file at the list's name was removed";
  EXPECT_EQ(ReadFileBytes(list), "") << "the member's file at the list's name was written";
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("MINUTES.TXT"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("AGENDA.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("DIARY"), std::string::npos) << listed.out;
}

// A folder the scan looked at, swapped by a member for a link to the runner's
// private folder before the run reads the file in it: the run reads through
// descriptors the file it checked, so the private file of the same name is
// passed over and named, and stays out.
TEST_F(SharedIndex, AFolderSwappedForALinkBetweenScanAndReadIsPassedOver) {
  ASSERT_EQ(accounts_.MakeGroupFolder(shared_ / "board"), 0);
  std::ofstream(shared_ / "board" / "diary.txt") << "The board's public diary of meetings.\n";
  GroupFile(shared_ / "board" / "diary.txt");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_ / "board");
  const std::string swap = "mv '" + (shared_ / "board").string() + "' '" + (shared_ / "board.kept").string() +
                           "' && ln -s '" + mine_.string() + "' '" + (shared_ / "board").string() + "'";
  const Result created = RunWithMemberBetweenScanAndRead("CREATE", swap);
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  ASSERT_TRUE(fs::is_symlink(shared_ / "board")) << "the member's swap was made";
  EXPECT_NE(created.out.find(PassedOver("BOARD\\DIARY.TXT",
                                        "the folder " + mine_.string() + " is closed to the group " +
                                            accounts_.group())),
            std::string::npos)
      << created.out;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_EQ(listed.out.find("DIARY"), std::string::npos) << listed.out;
}

// With an access control list the group's bits of the mode are the list's
// mask: a file or folder counts by its entries. Shared with one named user
// (group::---, mask r) it is closed to the group; a list that gives the
// group read, and every named entry too, leaves it open.
TEST_F(SharedIndex, AnAccessControlListCountsByItsEntries) {
  BREV_SKIP_UNLESS_INSTALLED("setfacl");
  const auto acl = [](const std::string& entries, const fs::path& path) {
    return std::system(("setfacl -m '" + entries + "' '" + path.string() + "'").c_str());
  };
  std::ofstream(shared_ / "named.txt") << "Shared with one colleague only.\n";
  GroupFile(shared_ / "named.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":r,g::---,m::r", shared_ / "named.txt"), 0);
  std::ofstream(shared_ / "open.txt") << "Shared with the group and one colleague.\n";
  GroupFile(shared_ / "open.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":r,g::r,m::r", shared_ / "open.txt"), 0);
  ASSERT_EQ(accounts_.MakeGroupFolder(shared_ / "closed"), 0);
  std::ofstream(shared_ / "closed" / "inner.txt") << "Inside a folder shared with one colleague.\n";
  GroupFile(shared_ / "closed" / "inner.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":rx,g::---,m::rx", shared_ / "closed"), 0);
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_ / "closed");

  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("NAMED.TXT", "the file is not readable by the group " + accounts_.group())),
            std::string::npos)
      << created.out;
  EXPECT_NE(created.out.find(PassedOver("INNER.TXT", "the folder " + (shared_ / "closed").string() +
                                                         " is closed to the group " + accounts_.group())),
            std::string::npos)
      << created.out;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("OPEN.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("NAMED.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("INNER.TXT"), std::string::npos) << listed.out;
}

// A document's name may hold any byte: line feeds and terminal escapes in it
// are shown escaped wherever the command names it, so they neither forge a
// line of its output nor drive the terminal.
TEST_F(IndexCommand, ControlCharactersInADocumentsNameAreShownEscaped) {
  const std::string forged = "x\nNumber of documents      999\x1b]0;owned\x07\r.txt";
  std::ofstream(docs_ / forged) << "A file with a forged name.\n";
  for (const char* command : {"CREATE", "LIST"}) {
    SCOPED_TRACE(command);
    const Result result = RunOnGeneral(command);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const char control : {'\x1b', '\x07', '\r'})
      EXPECT_EQ(result.out.find(control), std::string::npos) << static_cast<int>(control) << "\n" << result.out;
    EXPECT_EQ(result.out.find("\nNumber of documents      999"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("X\\x0ANUMBER OF DOCUMENTS      999\\x1B]0;OWNED\\x07\\x0D.TXT"), std::string::npos)
        << result.out;
  }
}

}  // namespace
