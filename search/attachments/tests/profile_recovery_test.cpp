// Recovery of dumped profiles on a copy of the sample installation: dump
// files written here from the documents' COMP rows, the global SQL
// connection on the SQLite back end in both dialects; built with
// RECORDS_TEST_POSTGRES, the statements' cases again with the records and the
// SQL data source on a database of the test PostgreSQL server.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ado/ado.h"
#include "attachments/recovery_connection.h"
#include "attachments/profile_recovery.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "dump_archive_fixture.h"
#include "paths/paths.h"
#include "store_program_fixture.h"
#ifdef RECORDS_TEST_POSTGRES
#include "pg_test_database.h"
#include "testsupport/outside_needs.h"
#endif

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using testing::DumpFiles;
using testing::WriteDumpFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The whole question as the user must see it. Tests compare it with ElementsAre, so a changed
// wording fails them, and so does any further prompt such as an error message.
constexpr const char* kRecoverAll =
    "Do you want to recover all documents profiles in the dumped file? If you select yes, it will take longer time "
    "to process, otherwise, the system will only recover the current document profile.";

// Each test starts with two documents whose components have both COMP rows and store files.
// DumpBoth moves those files into a dump file and marks the profiles, Recover runs the recovery
// for one profile, and the checks look at store files, marks, prompts and RecoveryFailed. The
// parameter is the DB_ENGINE setting, so each case runs once per dialect.
class RecoveryTest : public testing::StoreProgramFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
#ifdef RECORDS_TEST_POSTGRES
    if (!brev::testing::PgTestDatabase::ServerNamed())
      BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    // Has to come before Start(): it writes the program's ini file and swaps the data and images
    // folders.
    UseRecordServer();
#else
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Start() runs.
    std::ofstream(program_dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
#endif
    std::ofstream(dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
    fs::permissions(dir_.path() / "data" / "install.ini", fs::perms::owner_read | fs::perms::owner_write);
    Set("DB_ENGINE", GetParam());
    Start();
    ASSERT_TRUE(RecoveryConnection().IsOpen());
    // Both this path and the program path are made canonical, so a symbolic link in either cannot
    // distort the relative path computed from them.
    image_root_ = fs::canonical(paths::ToPosix(core::ComponentStoreDir));
    // The image folder as the dump tool stored it: relative to the program folder.
    stored_root_ = fs::relative(image_root_, fs::canonical(paths::ToPosix(core::GetProgramPath()))).string();
    // Dump entries and marks use Windows separators. With the image folder beside the program
    // folder, "../images" becomes "..\images".
    for (char& c : stored_root_)
      if (c == '/') c = '\\';
    // Two documents with components of their own: two files and one.
    for (int32_t internal = 1; internal < 100 && second_ == 0; ++internal) {
      // The buffer holds the last record read, so it is cleared and the key set again for every
      // number tried.
      core::ClearRecordBuffer(kDocs);
      core::SetField(core::DOCS_internal_no, internal);
      core::db_io_read(kDocs, 1, 0);
      // A number without a document is skipped. If 1 and 3 exist but 2 does not, first_ becomes 1
      // and second_ becomes 3, and the loop ends because second_ is no longer 0.
      if (core::db_io_erc != 0) continue;
      (first_ == 0 ? first_ : second_) = internal;
    }
    // The first document gets two components and the second one, so that a count of 2 or 1 in a
    // mark tells them apart.
    AddComponent(first_, 1, "00000001\\00090001.TIF", "first page");
    AddComponent(first_, 2, "00000002\\00090002.PDF", "second file");
    AddComponent(second_, 1, "00000001\\00090003.TIF", "other document");
  }

#ifdef RECORDS_TEST_POSTGRES
  // The records and the SQL data source on a database of the test server,
  // the sample made there by the sample tool; the tool's folders replace the
  // copied ones.
  void UseRecordServer() {
    using brev::testing::PgTestDatabase;
    database_ = std::make_unique<PgTestDatabase>();
    const std::string host = PgTestDatabase::Env("BREVWIN_PG_HOST"), port = PgTestDatabase::Env("BREVWIN_PG_PORT"),
                      user = PgTestDatabase::Env("BREVWIN_PG_USER");
    // Both sections name the same host, port, database and user, so the record layer and the SQL
    // statements work on the same rows.
    std::ofstream(program_dir_ / "BREVWIN.INI")
        << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost=" << host << "\nPgPort=" << port
        << "\nPgDatabase=" << database_->name() << "\nPgUser=" << user << "\n[SQL xewcpbd7]\nEngine=PostgreSQL\nHost="
        << host << "\nPort=" << port << "\nDatabase=" << database_->name() << "\nLogin=" << user << "\n"
        << PgTestDatabase::SqlPasswordFileLine();
    // Made below the test's own folder, which keeps the renames further down within one file
    // system; a rename cannot cross to another.
    const fs::path made = dir_.path() / "server-sample";
    const fs::path log = dir_.path() / "sample-tool.log";
    // The child sends its output to the log and becomes the sample tool; the parent waits and
    // shows the log if the tool fails.
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl(SAMPLE_TOOL, SAMPLE_TOOL, made.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves without running the exit handlers and stream
      // flushes inherited from the test process, and 127 makes the parent's check for status 0
      // fail.
      _exit(127);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::ReadBytes(log);
    for (const char* folder : {"data", "images"}) {
      // The copied folder goes first, because a rename onto a directory that is not empty fails.
      fs::remove_all(dir_.path() / folder);
      fs::rename(made / folder, dir_.path() / folder);
    }
  }
  std::unique_ptr<brev::testing::PgTestDatabase> database_;
#endif

  // Adds the COMP row, writes the store file and notes the stored name in components_, from which
  // DumpBoth and Restored work. Attachment and component number are fixed, so the version is what
  // must differ between the components of one document.
  void AddComponent(int32_t document, int16_t version, const std::string& stored, const std::string& bytes) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document);
    core::SetField(core::COMP_att_no, int32_t{9});
    core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
    core::SetField(core::COMP_no, int32_t{1});
    core::SetField(core::COMP_filename, stored);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
    // Opening an output stream does not create folders, so the eight-digit folder must exist
    // first.
    fs::create_directories(StoreFile(stored).parent_path());
    std::ofstream(StoreFile(stored), std::ios::binary) << bytes;
    components_[document].push_back(stored);
  }

  // A dump file of both documents' components, their store files removed
  // and both profiles marked as dumped into it.
  std::string DumpBoth(const std::string& file_name = "dump.zip") {
    DumpFiles files;
    for (int document : {first_, second_})
      for (const std::string& stored : components_[document]) {
        const fs::path store = StoreFile(stored);
        // The entry name is the image folder as seen from the program folder plus the stored name,
        // for example "..\images\00000001\00090001.TIF". The bytes are read here, before the file
        // is removed.
        files.emplace_back(stored_root_ + "\\" + stored, testing::ReadBytes(store));
        fs::remove(store);
      }
    WriteDumpFile(dir_.path() / "data" / file_name, files);
    const std::string dump = paths::ToWindows((dir_.path() / "data" / file_name).string());
    // The count in each mark is that document's own number of components, not the number of
    // entries in the dump file.
    for (int document : {first_, second_}) Mark(document, dump, static_cast<int32_t>(components_[document].size()));
    return dump;
  }
  // Reads the profile with a lock, changes the two dump fields, rewrites the record at its
  // bookmark and releases the lock. The DOCS buffer is left on this document.
  static void Mark(int32_t document, const std::string& dump, int32_t count) {
    ReadProfile(document, 1);
    core::SetField(core::DOCS_dump_file_name, dump);
    core::SetField(core::DOCS_dump_file_count, count);
    int32_t bookmark = 0;
    core::db_io_get_bookmark(kDocs, bookmark);
    core::db_io_rewrec(kDocs, bookmark);
    ASSERT_EQ(core::db_io_erc, 0);
    core::db_io_unlock(kDocs);
  }
  // Leaves the profile in the DOCS buffer, which Recover depends on. A document that is not found
  // fails the test.
  static void ReadProfile(int32_t document, int16_t lock = 0) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, document);
    core::db_io_read(kDocs, 1, lock);
    ASSERT_EQ(core::db_io_erc, 0) << document;
  }
  // Makes no check of its own: the caller looks at db_io_erc to learn whether the document exists.
  static void ReadProfileOrNot(int32_t document) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, document);
    core::db_io_read(kDocs, 1, 0);
  }
  // Joins the dump file name and the count as "name|count", so one comparison covers both; a
  // cleared mark reads "|0". The call replaces what the DOCS buffer held.
  static std::string DumpMark(int32_t document) {
    ReadProfile(document);
    return core::Trim(core::FieldText(core::DOCS_dump_file_name)) + "|" +
           std::to_string(core::FieldNumber(core::DOCS_dump_file_count));
  }
  // Characters 0 to 7 are the folder, character 8 is the backslash and the rest is the file:
  // "00000001\00090001.TIF" gives 00000001/00090001.TIF below the image folder. A name shorter
  // than nine characters makes substr throw.
  fs::path StoreFile(const std::string& stored) const {
    return image_root_ / stored.substr(0, 8) / stored.substr(9);
  }
  // Tells only that every file is there, not that its bytes are right. A document that never had
  // AddComponent makes at() throw.
  bool Restored(int document) const {
    for (const std::string& stored : components_.at(document))
      if (!fs::exists(StoreFile(stored))) return false;
    return true;
  }
  // Recovers for the profile in the buffer with the given answer to "recover all".
  void Recover(int32_t current, const std::string& dump, int answer, bool keep_marks) {
    // The recovery takes the current document from the DOCS buffer, so this read must come before
    // the call.
    ReadProfile(current);
    core::RecoveryDumpFile = dump;
    core::RecoveryViewOnly = keep_marks ? -1 : 0;
    // Answer 0 queues nothing, for dump files that fail before the question is asked.
    if (answer != 0) h_.Ui().QueueAnswer(answer);
    RecoverDocumentProfiles(2);
  }
  // Searches the image folder and everything below it for names beginning with ".recovery.", which
  // a finished or failed recovery must not leave behind.
  std::vector<std::string> LeftOverStaging() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(image_root_))
      if (entry.path().filename().string().starts_with(".recovery.")) found.push_back(entry.path().string());
    return found;
  }

  fs::path image_root_;
  std::string stored_root_;
  // Stored names by internal document number, in the order they were added.
  std::map<int, std::vector<std::string>> components_;
  // 0 means not found yet; SetUp's search relies on that to decide which one to fill and when to
  // stop.
  int first_ = 0, second_ = 0;
};

TEST_P(RecoveryTest, CurrentProfileOnlyRestoresItsFilesAndClearsItsMarks) {
  const std::string dump = DumpBoth();
  Recover(first_, dump, forms::vbNo, false);
  EXPECT_EQ(core::RecoveryFailed, 0) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(kRecoverAll));
  EXPECT_TRUE(Restored(first_));
  // The second document's file is in the same dump file, so its absence shows that the answer "No"
  // limited the recovery to the current profile.
  EXPECT_FALSE(fs::exists(StoreFile(components_[second_].front())));
  EXPECT_EQ(DumpMark(first_), "|0");
  EXPECT_EQ(DumpMark(second_), dump + "|" + std::to_string(components_[second_].size()));
  EXPECT_THAT(LeftOverStaging(), IsEmpty());
}

TEST_P(RecoveryTest, AllProfilesKeepingOrClearingTheMarks) {
  // A path with an apostrophe, "%" and an 8-bit character matches itself only.
  const std::string dump = DumpBoth("it's 100% d\xC3\xBCmp.zip");
  // Differs from the dump path only in "X" where that has "%". Taken as a LIKE pattern, the dump
  // path would match this one too, and the third document would lose its mark.
  const std::string other = paths::ToWindows((dir_.path() / "data" / "it's 100X d\xC3\xBCmp.zip").string());
  int32_t third = second_ + 1;
  // Steps up from second_ + 1 until a read succeeds, so the sample must hold a document with a
  // higher number.
  for (ReadProfileOrNot(third); core::db_io_erc != 0; ReadProfileOrNot(++third)) {
  }
  Mark(third, other, 1);

  // The first pass keeps the marks, which is what lets the second pass find both profiles again.
  // That second pass also shows that files already restored do not make a recovery fail.
  Recover(first_, dump, forms::vbYes, true);
  EXPECT_EQ(core::RecoveryFailed, 0) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(Restored(first_) && Restored(second_));
  EXPECT_THAT(DumpMark(second_), HasSubstr("100%"));

  Recover(first_, dump, forms::vbYes, false);
  EXPECT_EQ(core::RecoveryFailed, 0) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(DumpMark(first_), "|0");
  EXPECT_EQ(DumpMark(second_), "|0");
  EXPECT_EQ(DumpMark(third), other + "|1");
}

// Cases of the dump files alone, the same on every back end.
class RecoveryFilesTest : public RecoveryTest {};

TEST_P(RecoveryFilesTest, AZipToolsLayoutWithFolderEntriesRecovers) {
  const std::string stored = components_[first_].front();
  const std::string bytes = testing::ReadBytes(StoreFile(stored));
  fs::remove(StoreFile(stored));
  // The tool kept the folder as typed: "..\" and any case.
  std::string up;
  // toupper is undefined for negative values, hence the cast through unsigned char. "..\images"
  // becomes "..\IMAGES", while the folder on disk keeps its own case.
  for (const char c : stored_root_) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Two entries are folders, with a trailing slash and no bytes; the recovery has to pass over
  // them and still restore the one real file.
  WriteDumpFile(dir_.path() / "tool.zip", {{"images/", ""},
                                           {"images/" + stored.substr(0, 8) + "/", ""},
                                           {up + "\\" + stored, bytes}});
  Recover(first_, paths::ToWindows((dir_.path() / "tool.zip").string()), forms::vbYes, true);
  EXPECT_EQ(core::RecoveryFailed, 0) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(testing::ReadBytes(StoreFile(stored)), bytes);
}

TEST_P(RecoveryFilesTest, UnsafeEntriesEndTheRecoveryBeforeAByteIsWritten) {
  const std::string stored = components_[first_].front();
  fs::remove(StoreFile(stored));
  const std::string good = stored_root_ + "\\" + stored;
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  // A folder of valid form inside the image folder that leads out of it, so checking the entry's
  // name alone would not catch it.
  fs::create_symlink(outside, image_root_ / "00000777");
  for (const std::string& bad :
       {std::string("..\\..\\x"), std::string("/etc/x"), std::string("C:\\x"), std::string("x"),
        stored_root_ + "\\000000001\\x.tif", stored_root_ + "\\00000777\\x.tif", stored_root_ + "\\00000001\\..",
        stored_root_ + "\\..\\00000001\\x.tif"}) {
    SCOPED_TRACE(bad);
    // The good entry stands first. Its file still being absent afterwards shows that all entries
    // are checked before the first one is written.
    WriteDumpFile(dir_.path() / "bad.zip", {{good, "restored"}, {bad, "bad"}});
    h_.Ui().ClearRecords();
    Recover(first_, paths::ToWindows((dir_.path() / "bad.zip").string()), forms::vbYes, false);
    EXPECT_EQ(core::RecoveryFailed, -1);
    // The prompts were cleared for this round, so these two are the "recover all" question and the
    // error.
    ASSERT_EQ(h_.Ui().Prompts().size(), 2u);
    EXPECT_THAT(h_.Ui().Prompts()[1], ::testing::StartsWith("Error in RecoverFiles75Unsafe archive entry: "));
    EXPECT_FALSE(fs::exists(StoreFile(stored)));
    EXPECT_TRUE(fs::is_empty(outside));
  }
}

TEST_P(RecoveryTest, BadDumpFilesAndAFailingStatementLeaveTheMarks) {
  const std::string dump = DumpBoth();
  const std::string stored = components_[first_].front();
  const std::string bytes = testing::ReadBytes(dir_.path() / "data" / "dump.zip");
  const fs::path damaged = dir_.path() / "damaged.zip";
  WriteDumpFile(damaged, {{stored_root_ + "\\" + stored, "the component's bytes"}});
  // Changes bytes of the stored content only. The archive still opens and the question is asked;
  // the damage shows up as a CRC error when the entry is read.
  testing::DamageBytes(damaged, "component's");
  std::ofstream(dir_.path() / "text.zip") << "not an archive";
  // A zip archive keeps its directory at the end, so the first half alone cannot be opened.
  std::ofstream(dir_.path() / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  struct Case {
    std::string path;
    std::string message;
    int answer;  // 0: the dump file does not open, so nothing is asked
  };
  const auto at = [&](const char* name) { return paths::ToWindows((dir_.path() / name).string()); };
  // The expected texts run procedure name, error number and description together without
  // separators: "RecoverFiles", "53", "File not found".
  for (const Case& c : std::vector<Case>{{"C:\\no\\such.zip", "Error in RecoverFiles53File not found", 0},
                                         {at("text.zip"), "Error in RecoverFiles321", 0},
                                         {at("cut.zip"), "Error in RecoverFiles321", 0},
                                         {at("damaged.zip"), "Error in RecoverFiles75", forms::vbYes}}) {
    SCOPED_TRACE(c.path);
    h_.Ui().ClearRecords();
    Recover(first_, c.path, c.answer, false);
    EXPECT_EQ(core::RecoveryFailed, -1);
    ASSERT_FALSE(h_.Ui().Prompts().empty());
    EXPECT_THAT(h_.Ui().Prompts().back(), ::testing::StartsWith(c.message));
    if (c.answer != 0) {
      EXPECT_THAT(h_.Ui().Prompts().back(), HasSubstr("CRC error"));
    }
  }
  EXPECT_FALSE(fs::exists(StoreFile(stored)));
  EXPECT_THAT(LeftOverStaging(), IsEmpty());

  // The files come back, but a statement that fails keeps the marks.
  const std::string prefix = core::DbPrefix;
  // Wrong only while the recovery runs; it is put back at once, before DumpMark reads the profile.
  core::DbPrefix = "NOSUCH";
  h_.Ui().ClearRecords();
  Recover(first_, dump, forms::vbYes, false);
  core::DbPrefix = prefix;
  EXPECT_EQ(core::RecoveryFailed, -1);
  EXPECT_THAT(h_.Ui().Prompts().back(), ::testing::StartsWith("Error in RecoverFiles"));
  // Files are restored before the marks are cleared, so a failing statement leaves the files in
  // place and the marks ready for another try.
  EXPECT_TRUE(Restored(first_));
  EXPECT_EQ(DumpMark(first_), dump + "|" + std::to_string(components_[first_].size()));
}

// The sample's own dumped document, recovered alone as its document window
// starts it (the document's mark handed on as the dump file): its files come
// back from the sample's dump file and its marks are cleared.
TEST_P(RecoveryTest, TheSamplesDumpedDocumentRecoversFromTheSamplesDumpFile) {
  int32_t dumped = 0;
  std::string mark;
  core::ClearRecordBuffer(kDocs);
  core::db_io_start(kDocs, 1, 0, 1);
  // The next record is read before the condition is tested, so on leaving the loop the buffer is
  // already past the dumped document. That is why its mark and number are copied inside the body.
  for (core::db_io_next(kDocs, 1); core::db_io_erc == 0 && dumped == 0; core::db_io_next(kDocs, 1)) {
    mark = core::Trim(core::FieldText(core::DOCS_dump_file_name));
    if (!mark.empty()) dumped = core::FieldNumber(core::DOCS_internal_no);
  }
  core::db_io_endstart(kDocs);
  ASSERT_NE(dumped, 0) << "the sample has a dumped document";
  std::vector<std::string> stored;
  core::ClearRecordBuffer(kComp);
  core::db_io_start(kComp, 0, 0, 1);
  for (core::db_io_next(kComp, 0); core::db_io_erc == 0; core::db_io_next(kComp, 0))
    if (core::FieldNumber(core::COMP_docintno) == dumped) stored.push_back(core::Trim(core::FieldText(core::COMP_filename)));
  core::db_io_endstart(kComp);
  ASSERT_EQ(stored.size(), 2u);
  // Files already present would make the checks after the recovery prove nothing.
  for (const std::string& name : stored) ASSERT_FALSE(fs::exists(StoreFile(name))) << name;

  Recover(dumped, mark, forms::vbNo, false);
  EXPECT_EQ(core::RecoveryFailed, 0) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(kRecoverAll));
  for (const std::string& name : stored) EXPECT_TRUE(fs::exists(StoreFile(name))) << name;
  EXPECT_THAT(testing::ReadBytes(StoreFile(stored.front())), HasSubstr("harbour store"));
  EXPECT_EQ(DumpMark(dumped), "|0");
  EXPECT_THAT(LeftOverStaging(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Dialects, RecoveryTest, ::testing::Values("S", "O"));

#ifdef RECORDS_TEST_POSTGRES
// GoogleTest reports a parameterized suite that is never instantiated as a failure; this line
// permits it for the server build, where these cases are left out.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecoveryFilesTest);
#else
INSTANTIATE_TEST_SUITE_P(Dialects, RecoveryFilesTest, ::testing::Values("S", "O"));

#endif

}  // namespace
}  // namespace brev::attachments
