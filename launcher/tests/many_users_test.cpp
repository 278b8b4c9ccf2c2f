// Two people of one machine on one group-shared installation (SQLite): the
// installation laid out once with --group-shared and a shared data folder
// that both users' group may enter, the launchers of both users (this one
// and a second account made with useradd) as processes of their own signed
// on at the same time: the installed programs on a private X server each
// (desktop_driver.h), or the launcher with scripted UI services where the
// test reads its messages (workstation_runner.h). Then the README's recipe
// for it: accounts of one group, each laying out an installation of its own
// into the folder the administrator made. Needs root to make the accounts;
// skips otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/local_test_server.h"
#include "testsupport/other_user.h"
#include "testsupport/temp_dir.h"
#include "two_desktops_road.h"
#include "workstation_runner.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testkit::WorkstationProcess;
using testsupport::OtherUser;
using testsupport::ReadFileBytes;

class ManyUsersOneMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    BREV_NEED_OTHER_USER();
    // The other user reads the test's folder as any installation's (the
    // programs find Windows names in it without regard to case), and the
    // shared data folder belongs to its group (which this user, root, may
    // use too).
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(Shared());
    ASSERT_EQ(chown(Shared().c_str(), 0, OtherUser::Gid()), 0);
    ASSERT_EQ(chmod(Shared().c_str(), 02770), 0);
    for (int n : {1, 2}) {
      for (const char* part : {"xdg", "config", "run"}) {
        fs::create_directories(Home(n) / part);
        fs::permissions(Home(n) / part, fs::perms::owner_all);
        if (n == 2) {
          ASSERT_EQ(chown((Home(n) / part).c_str(), OtherUser::Uid(), OtherUser::Gid()), 0);
        }
      }
      if (n == 2) {
        ASSERT_EQ(chown(Home(n).c_str(), OtherUser::Uid(), OtherUser::Gid()), 0);
      }
    }
    std::string command;
    for (const auto& [name, value] : Environment(1)) command += name + "='" + value + "' ";
    command += "bash '" LAYOUT_SCRIPT "' '" + Prefix().string() + "' --build '" BUILD_DIR
               "' --group-shared --shared-data '" + Shared().string() + "' > '" + Log().string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(Log());
  }

  fs::path Prefix() const { return dir_.path() / "install"; }
  fs::path ProgramDir() const { return Prefix() / "DOVRANE"; }
  fs::path Shared() const { return dir_.path() / "shared"; }
  fs::path Log() const { return dir_.path() / "layout.log"; }
  // The own folders of user 1 (this one) and user 2 (the other account).
  fs::path Home(int n) const { return dir_.path() / ("home" + std::to_string(n)); }
  std::map<std::string, std::string> Environment(int n) const {
    return {{"XDG_DATA_HOME", (Home(n) / "xdg").string()},
            {"XDG_CONFIG_HOME", (Home(n) / "config").string()},
            {"XDG_RUNTIME_DIR", (Home(n) / "run").string()},
            {"HOME", Home(n).string()},
            {"BREVWIN_TRACE_FILE", (Home(n) / "trace.trc").string()}};
  }
  std::unique_ptr<WorkstationProcess> SignOn(int n, const std::string& user, const std::string& password) {
    return std::make_unique<WorkstationProcess>(ProgramDir(), user, password, "GENERAL", Environment(n),
                                                n == 2 ? OtherUser::kName : "");
  }
  // The session folders the launchers of user/workstation n left behind.
  int SessionFoldersLeft(int n) const { return testkit::SessionFoldersIn(Home(n) / "run"); }
  // ADMIN (this user) and OFFICER (the other account) signed on to GENERAL,
  // each on a desktop of their own with the installed programs; the sample's
  // document with the survey attached.
  void SignOnOnDesktopsOfTheirOwn() {
    admin_ = std::make_unique<road::Desktop>(road::InstalledAt{Prefix(), ""});
    ASSERT_TRUE(admin_->laid_out());
    officer_ = std::make_unique<road::Desktop>(road::InstalledAt{Prefix(), OtherUser::kName});
    ASSERT_TRUE(officer_->laid_out());
    document_ = road::DocumentWithAttachment(Shared() / "data/general/records.db", road::kSurvey,
                                             dir_.path() / "document.txt");
    ASSERT_TRUE(document_);
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*admin_, "ADMIN", "records1"));
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*officer_, "OFFICER", "officer7"));
  }

  // Under /tmp: the other account reaches the installation and its own
  // folders whatever the caller's TMPDIR is.
  testsupport::TempDir dir_{"/tmp"};
  std::unique_ptr<road::Desktop> admin_, officer_;
  std::optional<road::AttachedDocument> document_;
};

TEST_F(ManyUsersOneMachine, TwoUsersWorkOnTheSharedInstallationAtOnceAndAReindexHoldsOffNewSignOns) {
  // Both users sign on to GENERAL at once.
  auto admin = SignOn(1, "ADMIN", "records1");
  auto officer = SignOn(2, "OFFICER", "officer7");
  ASSERT_TRUE(admin->WaitForLine("signed-on")) << admin->Output();
  ASSERT_TRUE(officer->WaitForLine("signed-on")) << officer->Output();
  testkit::ExpectSearchAndReindexRules(ProgramDir(), *admin, *officer, [&] { return SignOn(2, "CLERK", "search22"); });
  EXPECT_EQ(SessionFoldersLeft(1), 0);
  EXPECT_EQ(SessionFoldersLeft(2), 0);
}

// The installed programs on desktops of their own, one for each user of the
// shared installation: what ADMIN (this user) checks out and in, OFFICER
// (the other account) sees at once and views, and Search by Text finds the
// same for both.
TEST_F(ManyUsersOneMachine, AdminAndOfficerOnTheirOwnDesktopsSeeEachOthersAttachmentWorkAndTextHits) {
  ASSERT_NO_FATAL_FAILURE(SignOnOnDesktopsOfTheirOwn());
  road::ExpectEachSeesTheOthersWork(*admin_, "ADMIN", *officer_, *document_);
}

// The same installation with the GENERAL database's attachments in the
// secure component store, a local FTP server with explicit TLS: the version
// ADMIN checks in leaves the image folder for the store once its Version List
// closes, and OFFICER views it fetched from there.
TEST_F(ManyUsersOneMachine, AVersionStoredFromOneDesktopIsViewedFromTheOtherThroughTheSecureStore) {
  const auto certificate = testsupport::TestCertificate::Make(dir_.path());
  const fs::path store = dir_.path() / "ftproot";
  // The store holds the sample's components; the image folder only stages them.
  fs::create_directories(store);
  fs::copy(Shared() / "images/general", store / "store", fs::copy_options::recursive);
  std::set<fs::path> sample_files;
  for (const auto& entry : fs::recursive_directory_iterator(store / "store")) sample_files.insert(entry.path());
  // The store's account has no password here: the server is this test's own, on 127.0.0.1.
  testsupport::LocalTestServer server({.kind = "ftp", .root = store, .user = "store", .password = "",
                                       .cert = certificate.cert, .key = certificate.key});
  const std::string ini = (Prefix() / "BREVWIN.INI").string();
  const std::string sqlite = "sqlite3 '" + (Shared() / "data/records.db").string() + "' ";
  for (const std::string& command :
       {"sed -i 's/^DbType=2/DbType=4/' '" + ini + "'",
        "printf '\\n[SecureComponentStore]\\nCaFile=Z:%s\\n' '" + certificate.cert.string() + "' | tr / '\\\\' >> '" +
            ini + "'",
        sqlite + "\"UPDATE std_db SET db_ftp_server = '127.0.0.1', db_ftp_port = '" + std::to_string(server.port()) +
            "', db_ftp_remote_path = 'store', db_ftp_user = 'store' WHERE trim(db_name) = 'GENERAL'\""})
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

  ASSERT_NO_FATAL_FAILURE(SignOnOnDesktopsOfTheirOwn());
  ASSERT_NO_FATAL_FAILURE(road::ExpectACheckOutSeenByTheOther(*admin_, "ADMIN", *officer_, *document_));
  ASSERT_NO_FATAL_FAILURE(road::CheckInAChangedCopy(*admin_));
  // The new version's file lies in the store alone.
  std::vector<fs::path> stored;
  for (const auto& entry : fs::recursive_directory_iterator(store / "store"))
    if (entry.is_regular_file() && !sample_files.contains(entry.path())) stored.push_back(entry.path());
  ASSERT_EQ(stored.size(), 1u) << ::testing::PrintToString(stored);
  EXPECT_NE(ReadFileBytes(stored[0]).find(road::kAddedText), std::string::npos);
  EXPECT_FALSE(fs::exists(Shared() / "images/general" / stored[0].parent_path().filename() / stored[0].filename()));
  ASSERT_NO_FATAL_FAILURE(road::ExpectTheNewVersionViewed(*officer_, *document_));
}

// The README's one-machine recipe word for word, as real accounts of one
// group (root only): the administrator makes the group's folder, two users
// each lay out an installation of their own into it (the first makes the
// sample, the second finds it), and at their own desktops each sees what the
// other does to an attachment.
TEST(ManyUsersOneMachineRecipe, TwoAccountsOfTheGroupLayOutIntoTheAdministratorsFolderAndWorkTogether) {
  BREV_NEED_LOCAL_ACCOUNTS("to make the users' accounts");
  testsupport::TempDir dir{"/tmp"};  // the accounts' homes, which they reach whatever TMPDIR is
  testsupport::LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  fs::permissions(dir.path(), fs::perms(0755));  // the shared folder's parent, as /srv is
  const fs::path shared = dir.path() / "shared";
  ASSERT_EQ(accounts.MakeGroupFolder(shared), 0);
  std::unique_ptr<road::Desktop> desktops[2];
  for (int n : {0, 1}) {
    const std::string account = accounts.Add(dir.path() / ("account" + std::to_string(n)));
    ASSERT_FALSE(account.empty());
    desktops[n] = std::make_unique<road::Desktop>(road::OwnAccount{account});
    if (desktops[n]->Shell("test -x '" BUILD_DIR "/bin/dovrane'") != 0)
      BREV_SKIP_MISSING("other accounts may not read the build folder " BUILD_DIR);
    ASSERT_EQ(desktops[n]->LayOut(LAYOUT_SCRIPT, BUILD_DIR, "--shared-data '" + shared.string() + "'"), 0)
        << desktops[n]->layout_log();
    ASSERT_TRUE(desktops[n]->laid_out());
  }
  EXPECT_NE(desktops[1]->layout_log().find("left alone"), std::string::npos) << desktops[1]->layout_log();
  const auto document =
      road::DocumentWithAttachment(shared / "data/general/records.db", road::kSurvey, dir.path() / "document.txt");
  ASSERT_TRUE(document);
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*desktops[0], "ADMIN", "records1"));
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*desktops[1], "OFFICER", "officer7"));
  road::ExpectEachSeesTheOthersWork(*desktops[0], "ADMIN", *desktops[1], *document);
}

}  // namespace
}  // namespace brev::launcher
