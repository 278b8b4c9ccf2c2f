// The secure component store: its settings from the DB record, and every
// transfer against a local FTP server with explicit TLS.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "attachments/component_entry.h"
#include "attachments/image_numbers.h"
#include "core/texts.h"
#include "store_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using testing::StoreFixture;
using testing::kStoreUser;
using testsupport::TempDir;
using testsupport::TestCertificate;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the component store's settings loader, its two parsers and its transfer call against real
// files. A transfer test puts files under the server's root or at the local copy's path, calls
// SecureComponentTransfer, then looks at both sides and at the prompts. The second argument picks
// the action: -1 fetches, 0 sends and removes the local file, 1 drops a local copy, 2 deletes on
// the server. Settings come from the DB record, so a test that rewrites the record's FTP fields
// loads them again before its next transfer. Prompts gather over a whole test, so an expected list
// covers every call made so far.
constexpr const char* kName = "00000001\\00000002.TXT";

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // -1 lets mktime work out whether summer time applied on that day; a fixed 0 would move summer
  // dates by an hour where the clocks change.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// The iterator gives entries in no fixed order, so they are sorted to make a failed comparison
// readable and repeatable. A folder that is missing makes the iterator throw, which fails the
// test.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be examined counts as time 0, so a missing copy fails the equality checks as
// well as the lower bounds below instead of slipping through.
time_t ModifiedAt(const fs::path& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 ? status.st_mtime : 0;
}

TEST(FtpPort, DigitsFromOneTo65535AreThePortAnythingElseTheDefault) {
  // 0 stands for "use the default". Blanks around the digits are dropped (" 2121 " gives 2121),
  // but a blank between them, a sign, or a value outside 1 to 65535 such as 70000 gives 0.
  const std::pair<const char*, int> cases[] = {{"21", 21},    {" 2121 ", 2121}, {"", 0},    {"abc", 0},
                                               {"0", 0},      {"70000", 0},     {"65535", 65535},
                                               {"-21", 0},    {"2 1", 0}};
  for (const auto& [text, port] : cases) EXPECT_EQ(FtpPortNumber(text), port) << '"' << text << '"';
}

TEST(StoredNames, OnlyTheStoresOwnFormPasses) {
  // The form is digits, one backslash, digits, a dot and an extension of letters or digits. The
  // digits need not be eight long. Nine extension characters pass and ten fail, and an empty
  // extension fails too.
  for (const char* good : {"00000001\\00000002.TIF", "1\\2.a", "12\\34.ABCDEFGHI"}) EXPECT_TRUE(IsValidStoredName(good));
  for (const char* bad : {"..\\..\\x", "C:\\x\\y.txt", "00000001\\..\\2.TIF", "00000001\\00000002", "\\1\\2.TIF",
                          "1\\2\\3.TIF", "1/2.TIF", "1\\2.ABCDEFGHIJ", "1\\2.T-F", "1\\2.", "a1\\2.TIF", ""})
    EXPECT_FALSE(IsValidStoredName(bad)) << bad;
}

class SecureStoreSettingsTest : public StoreFixture {};

TEST_F(SecureStoreSettingsTest, ReadsTheDbRecordAndMakesTheRemoteFolder) {
  Start();
  // Each case gives the record's server and folder, then the expected result: -1 for a store in
  // use, 0 for one that is off. Only the empty server turns it off. A backslash is added to the
  // folder when it lacks one, so "store" and "store\" come out the same, while an empty folder
  // stays empty.
  struct Case {
    const char* server;
    const char* folder;
    int16_t loaded;
    const char* remote_folder;
  } cases[] = {
      {"ftp.example", "store", -1, "store\\"},
      {"ftp.example", "store\\", -1, "store\\"},
      {"ftp.example", "", -1, ""},
      {"", "store", 0, ""},
  };
  for (const Case& c : cases) {
    SetStoreFields(c.server, "21", c.folder, "user", "pw");
    EXPECT_EQ(LoadSecureComponentSettings(), c.loaded) << c.server << " / " << c.folder;
    EXPECT_EQ(RemoteFolder(), c.remote_folder) << c.folder;
    // The loaded fields are compared only for a store in use; the test sets no rule for what they
    // hold after a load that returned 0.
    if (c.loaded) {
      EXPECT_EQ(SecureComponentSettings().Server, c.server);
      EXPECT_EQ(SecureComponentSettings().UserName, "user");
      EXPECT_EQ(SecureComponentSettings().Password, "pw");
    }
  }
  EXPECT_THAT(Prompts(), IsEmpty());
  // The record layer is back on the current database, file 26 closed.
  std::string directory, prefix;
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  EXPECT_TRUE(core::SameText(prefix, core::DbPrefix)) << prefix;
  EXPECT_EQ(directory, core::DatabaseDir);
}

TEST_F(SecureStoreSettingsTest, ADatabaseWithoutItsRecordLeavesTheStoreOff) {
  Start();
  // Database names are kept padded to ten characters, as Start does with PadToLength, so this
  // eight-letter name carries two blanks. No DB record has it, and the load answers 0 with one
  // prompt.
  core::DatabaseName = "NOSUCHDB  ";
  EXPECT_EQ(LoadSecureComponentSettings(), 0);
  EXPECT_THAT(Prompts(), ElementsAre("Error reading Database file"));
}

class SecureStoreTransfers : public StoreFixture {
 protected:
  // The order matters: the server has to run before its port can go into the DB record, and the
  // record has to be written before the settings are read from it. If the load does not return -1,
  // the fatal assertion keeps the test body from running against a store that is off.
  void SetUp() override {
    Start();
    StartServer();
    SetStoreFields("127.0.0.1", std::to_string(server_->port()), "store");
    ASSERT_EQ(LoadSecureComponentSettings(), -1);
  }
};

TEST_F(SecureStoreTransfers, GetTakesTheVersionsTimesInBothDialects) {
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000002.TXT", "stored text");
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000003.TXT", "other");
  // The version row's date and its six-digit time together make the expected file time: 2021-03-04
  // with "101112" is 10:11:12 local time on that day.
  AddStoredComponent(1, 1, kName, {2021, 3, 4}, "101112");
  AddStoredComponent(1, 2, "00000001\\00000003.TXT", {2022, 11, 30}, "235958");

  ASSERT_TRUE(SecureComponentTransfer(kName, -1));
  EXPECT_EQ(ReadFileBytes(LocalCopy(kName)), "stored text");
  EXPECT_EQ(ModifiedAt(LocalCopy(kName)), LocalTime(2021, 3, 4, 10, 11, 12));

  // The fixture starts with engine S. The second fetch runs under O and takes another component
  // with a date of its own, so a time left over from the first fetch could not satisfy its check.
  Set("DB_ENGINE", "O");
  ASSERT_TRUE(SecureComponentTransfer("00000001\\00000003.TXT", -1)) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(ModifiedAt(LocalCopy("00000001\\00000003.TXT")), LocalTime(2022, 11, 30, 23, 59, 58));
  EXPECT_THAT(Prompts(), IsEmpty());
}

TEST_F(SecureStoreTransfers, AGetWithoutItsVersionRowOrOfAShortNameKeepsTheTransferTime) {
  fs::create_directories(store_root_ / "store" / "1");
  WriteFileBytes(store_root_ / "store" / "1" / "2.TXT", "short");
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000004.TXT", "no row");
  // This short name does have a version row, dated 2001. If the fetch applied it, the local file's
  // time would lie far below the bound, so the check shows that the row is passed over. The other
  // file, 00000004.TXT, has the full-length name but no row.
  AddStoredComponent(1, 1, "1\\2.TXT", {2001, 1, 1}, "000000");
  fs::create_directories(LocalCopy("1\\2.TXT").parent_path());
  const time_t before = time(nullptr);
  ASSERT_TRUE(SecureComponentTransfer("1\\2.TXT", -1)) << ::testing::PrintToString(Prompts());
  // The two seconds of slack are needed because a file system may stamp a file from a coarser
  // clock than time() reads, which can put a new file just before the noted second.
  EXPECT_GE(ModifiedAt(LocalCopy("1\\2.TXT")), before - 2);
  ASSERT_TRUE(SecureComponentTransfer("00000001\\00000004.TXT", -1));
  EXPECT_GE(ModifiedAt(LocalCopy("00000001\\00000004.TXT")), before - 2);
}

// Another user of the image folder exchanges the numbered folder with a link
// to a folder of theirs, over and over, while the component is fetched: the
// fetched file never reaches their folder, and lands whole where it is held.
TEST_F(SecureStoreTransfers, AFetchNeverReachesAFolderPutInPlaceOfTheNumberedOne) {
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000002.TXT", "stored text");
  const fs::path block = LocalCopy(kName).parent_path();
  fs::create_directories(block);
  const fs::path theirs = dir_.path() / "theirs";
  fs::create_directories(theirs);
  const fs::path swap = block.parent_path() / "swap";
  fs::create_directory_symlink(theirs, swap);
  // RENAME_EXCHANGE swaps the two names in one step, so the numbered folder's name is never
  // absent: at each moment it leads either to the real folder or to the link. Calling it a second
  // time undoes the first.
  const auto exchange = [&] { return renameat2(AT_FDCWD, block.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE); };
  std::atomic<bool> fetching{true};
  // The thread uses locals of this test by reference, and destroying a std::thread that was not
  // joined ends the program. So no fatal assertion may stand between here and the join.
  std::thread exchanger([&] {
    while (fetching) exchange();
  });
  int fetched = 0;
  // A single fetch may fail when it meets the link, so the runs are only counted; the test needs
  // at least one of the 40 to succeed.
  for (int run = 0; run < 40; ++run) fetched += SecureComponentTransfer(kName, -1);
  fetching = false;
  exchanger.join();
  // The thread may stop after an odd number of swaps, with the link standing at the folder's name.
  // One more exchange puts the real folder back, so that the checks below read it and not the
  // other user's.
  if (fs::is_symlink(block)) {
    ASSERT_EQ(exchange(), 0);
  }

  EXPECT_THAT(Names(theirs), IsEmpty());
  EXPECT_GT(fetched, 0);
  EXPECT_EQ(ReadFileBytes(LocalCopy(kName)), "stored text");
  // rfind with position 0 can match only at the start of the name, so this rejects names beginning
  // with ".get." and nothing else.
  for (const std::string& name : Names(block)) EXPECT_NE(name.rfind(".get.", 0), 0u) << "arrival folder left";
}

TEST_F(SecureStoreTransfers, PutStoresAndRemovesTheLocalFileAFailedPutKeepsIt) {
  fs::create_directories(LocalCopy(kName).parent_path());
  WriteFileBytes(LocalCopy(kName), "new component");
  ASSERT_TRUE(SecureComponentTransfer(kName, 0));
  EXPECT_EQ(ReadFileBytes(store_root_ / "store" / "00000001" / "00000002.TXT"), "new component");
  EXPECT_FALSE(fs::exists(LocalCopy(kName)));

  // A file stands where the server's folder 00000009 should be: the put
  // fails, the only copy stays, also when the window that used it closes.
  WriteFileBytes(store_root_ / "store" / "00000009", "not a folder");
  const std::string orphan = "00000009\\00000001.TXT";
  fs::create_directories(LocalCopy(orphan).parent_path());
  WriteFileBytes(LocalCopy(orphan), "only copy");
  EXPECT_FALSE(SecureComponentTransfer(orphan, 0));
  // Exactly one prompt so far also shows that the successful put before it was silent.
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_THAT(Prompts()[0], ::testing::HasSubstr("550"));
  EXPECT_EQ(h_.Ui().MessageBoxes()[0].title, "FtpPutFile");
  // Option 1 reports success here although it leaves the file alone, so a true result does not
  // mean that the local copy is gone. The content check on the next line is what proves it was
  // kept.
  EXPECT_TRUE(SecureComponentTransfer(orphan, 1));
  EXPECT_EQ(ReadFileBytes(LocalCopy(orphan)), "only copy");
  // A copy that was stored goes with option 1.
  ASSERT_TRUE(SecureComponentTransfer(kName, -1));
  // The earlier put had removed the local file, so it is fetched again first. This time the server
  // holds the component, and option 1 does delete the copy.
  ASSERT_TRUE(SecureComponentTransfer(kName, 1));
  EXPECT_FALSE(fs::exists(LocalCopy(kName)));
}

// Another user of the image folder puts a link to a file of someone else's
// at a component's name: the put sends nothing, says so, and the link and
// the file it names stay as they are.
TEST_F(SecureStoreTransfers, APutNeverSendsWhatALinkAtTheComponentsNameLeadsTo) {
  const fs::path private_file = dir_.path() / "private.txt";
  WriteFileBytes(private_file, "someone else's file");
  fs::create_directories(LocalCopy(kName).parent_path());
  fs::create_symlink(private_file, LocalCopy(kName));

  EXPECT_FALSE(SecureComponentTransfer(kName, 0));
  EXPECT_FALSE(fs::exists(store_root_ / "store" / "00000001" / "00000002.TXT"));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_THAT(Prompts()[0], ::testing::HasSubstr("is kept"));
  // As with the orphan above, closing returns true and removes nothing. is_symlink looks at the
  // link itself, while the read after it follows the link to show that the target is unchanged.
  EXPECT_TRUE(SecureComponentTransfer(kName, 1));
  EXPECT_TRUE(fs::is_symlink(LocalCopy(kName)));
  EXPECT_EQ(ReadFileBytes(private_file), "someone else's file");
}

// Image numbers go 283 to a block folder; the first component of a new
// block goes into a folder the server does not have yet, and the next one
// into the folder that is there by then.
TEST_F(SecureStoreTransfers, PutsCrossingIntoANewBlockMakeItsFolderOnTheServer) {
  std::vector<std::string> names;
  for (int16_t sequence = 1; sequence <= 3; ++sequence) {
    std::string name;
    // With 283 numbers to a folder, sequences 1 to 3 give the numbers 282, 283 and 284. The first
    // falls into 00000001, which the fixture made on the server, and the other two into 00000002,
    // which it did not.
    FormatImageFileName(kNumbersPerFolder - 2 + sequence, sequence, "C:\\HARBOUR\\Tide tables.pdf", name);
    fs::create_directories(LocalCopy(name).parent_path());
    WriteFileBytes(LocalCopy(name), "component " + std::to_string(sequence));
    EXPECT_TRUE(SecureComponentTransfer(name, 0)) << name << ' ' << ::testing::PrintToString(Prompts());
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names[0].starts_with("00000001\\")) << names[0];
  EXPECT_TRUE(names[1].starts_with("00000002\\")) << names[1];
  EXPECT_TRUE(names[2].starts_with("00000002\\")) << names[2];
  for (size_t i = 0; i < names.size(); ++i) {
    std::string relative = names[i];
    // The folder part is eight digits long, so index 8 is the backslash; it becomes a slash to
    // give a path under the server's root.
    relative[8] = '/';
    EXPECT_EQ(ReadFileBytes(store_root_ / "store" / relative), "component " + std::to_string(i + 1)) << names[i];
    EXPECT_FALSE(fs::exists(LocalCopy(names[i]))) << "stored: the staging copy goes";
  }
  EXPECT_THAT(Prompts(), IsEmpty());
}

TEST_F(SecureStoreTransfers, DeleteOnTheServerAndAnUnknownOption) {
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000005.TXT", "to go");
  ASSERT_TRUE(SecureComponentTransfer("00000001\\00000005.TXT", 2));
  EXPECT_FALSE(fs::exists(store_root_ / "store" / "00000001" / "00000005.TXT"));
  EXPECT_FALSE(SecureComponentTransfer("00000001\\00000005.TXT", 2)) << "already gone";
  EXPECT_THAT(Prompts(), IsEmpty()) << "failed deletes are only traced";

  WriteFileBytes(store_root_ / "store" / "00000001" / "00000006.TXT", "stays");
  // An unknown option must neither delete nor fetch: the file stays on the server and no local
  // copy appears.
  EXPECT_FALSE(SecureComponentTransfer("00000001\\00000006.TXT", 5));
  EXPECT_THAT(Prompts(), ElementsAre("Invalid SecureComponent Option"));
  EXPECT_TRUE(fs::exists(store_root_ / "store" / "00000001" / "00000006.TXT"));
  EXPECT_FALSE(fs::exists(LocalCopy("00000001\\00000006.TXT")));
}

TEST_F(SecureStoreTransfers, ConnectionFailuresAreShownAndTransferNothing) {
  const std::string port = std::to_string(server_->port());
  fs::create_directories(LocalCopy(kName).parent_path());
  WriteFileBytes(LocalCopy(kName), "local");

  // Only the password is wrong here. The transfer stops at the login, before option 1 gets as far
  // as the local file.
  SetStoreFields("127.0.0.1", port, "store", kStoreUser, "wrong");
  LoadSecureComponentSettings();
  EXPECT_FALSE(SecureComponentTransfer(kName, 1));
  EXPECT_TRUE(fs::exists(LocalCopy(kName))) << "option 1 deletes only after connecting";

  TempDir other;
  brev::testsupport::TestCertificate stranger = TestCertificate::Make(other.path(), "stranger");
  WriteIni("");
  SetStoreFields("127.0.0.1", port, "store");
  LoadSecureComponentSettings();
  // The ini's CaFile names certificate_.cert, so copying the stranger's certificate over it
  // changes what the client trusts. The right password is already back in the record, which leaves
  // the certificate as the only cause of failure.
  fs::copy_file(stranger.cert, certificate_.cert, fs::copy_options::overwrite_existing);
  EXPECT_FALSE(SecureComponentTransfer(kName, -1));

  // With the server gone nothing listens on the recorded port, so the last attempt fails on the
  // connection itself.
  server_.reset();
  EXPECT_FALSE(SecureComponentTransfer(kName, -1));
  // One prompt for each of the three attempts, in call order: the wrong password, the foreign
  // certificate, the stopped server.
  EXPECT_THAT(Prompts(), ElementsAre("Invalid FTP User name or Password ",
                                     "Unable to connect to the desired ftp Server. Error = 12045",
                                     "Unable to connect to the desired ftp Server. Error = 12029"));
  for (const auto& box : h_.Ui().MessageBoxes()) EXPECT_EQ(box.title, "InternetConnect");
  EXPECT_EQ(ReadFileBytes(LocalCopy(kName)), "local");
}

TEST_F(SecureStoreTransfers, APlainServerIsRefusedUnlessTheSettingAllowsIt) {
  // StartServer builds the new server before its assignment would release the old one, so the old
  // one is stopped here first. The new server may get another port, which is why the record is
  // written and loaded again.
  server_.reset();
  StartServer(false);
  WriteFileBytes(store_root_ / "store" / "00000001" / "00000002.TXT", "plain");
  SetStoreFields("127.0.0.1", std::to_string(server_->port()), "store");
  LoadSecureComponentSettings();
  EXPECT_FALSE(SecureComponentTransfer(kName, -1));
  EXPECT_THAT(Prompts(), ElementsAre("Unable to connect to the desired ftp Server. Error = 12157"));
  // The ini is written anew with the extra line in its last section, [SecureComponentStore]. The
  // settings are not loaded again, so the next transfer has to pick the change up by itself.
  WriteIni("AllowPlainFtp=1\n");
  EXPECT_TRUE(SecureComponentTransfer(kName, -1)) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(ReadFileBytes(LocalCopy(kName)), "plain");
}

TEST_F(SecureStoreTransfers, ANameOutsideTheStoresFormIsRefusedBeforeAnyPath) {
  WriteFileBytes(dir_.path() / "x", "outside");
  // Options 0 and 1 are the ones that would read or remove a local file. Each is refused with its
  // own prompt, and the file outside the store stays.
  EXPECT_FALSE(SecureComponentTransfer("..\\..\\x", 0));
  EXPECT_FALSE(SecureComponentTransfer("..\\..\\x", 1));
  EXPECT_THAT(Prompts(), ElementsAre("Invalid component name: ..\\..\\x", "Invalid component name: ..\\..\\x"));
  EXPECT_TRUE(fs::exists(dir_.path() / "x"));
}

}  // namespace
}  // namespace brev::attachments
