// Two desktops of the installed programs at work on the versions of one
// attachment (version_race_road.h), each with its own X server, home and
// launcher process. On the embedded back end: ADMIN and OFFICER on one
// installation and its data folder. Built with VERSION_RACE_ON_SERVER: two
// workstations laid out by the layout script as the README's "Several
// workstations" says, each with a login role of its own on the test
// PostgreSQL server and one shared data folder (skipped without a server).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "version_race_road.h"
#ifdef VERSION_RACE_ON_SERVER
#include "pg_test_database.h"
#endif

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

#ifdef VERSION_RACE_ON_SERVER
using brev::testing::PgTestDatabase;
using brev::testing::TableHeldElsewhere;

// The records on a database of their own on the test server: the staff group
// made by the README's script, and a login role and password file for each
// of the two workstations.
class ServerWorkstations {
 public:
  explicit ServerWorkstations(const fs::path& folder) : folder_(folder) {
    const std::string psql = "psql -X -q -h '" + PgTestDatabase::Env("BREVWIN_PG_HOST") + "' -p '" +
                             PgTestDatabase::Env("BREVWIN_PG_PORT") + "' -U '" + PgTestDatabase::Env("BREVWIN_PG_USER") +
                             "' -d '" + database_.name() + "' -v ON_ERROR_STOP=1 -f '" STAFF_ROLE_SCRIPT "' > '" +
                             (folder_ / "staff.log").string() + "' 2>&1";
    staff_made_ = std::system(psql.c_str()) == 0;
    for (int n : {1, 2}) {
      database_.Command("CREATE ROLE " + Role(n) + " LOGIN IN ROLE brevwin_staff");
      roles_made_ = n;
      database_.Command("ALTER ROLE " + Role(n) + " PASSWORD 'race-" + std::to_string(n) + "'");
      std::ofstream(PasswordFile(n)) << "race-" << n << "\n";
      fs::permissions(PasswordFile(n), fs::perms::owner_read | fs::perms::owner_write);
    }
  }
  ~ServerWorkstations() {
    for (int n = 1; n <= roles_made_; ++n) {
      try {
        database_.Command("DROP ROLE IF EXISTS " + Role(n));
      } catch (const std::exception&) {
      }
    }
  }

  bool staff_made() const { return staff_made_; }
  std::string staff_log() const { return ReadFileBytes(folder_ / "staff.log"); }
  // The layout script's options for workstation n.
  std::string LayoutOptions(int n, const fs::path& shared) const {
    return "--postgresql --pg-host '" + PgTestDatabase::Env("BREVWIN_PG_HOST") + "' --pg-port '" +
           PgTestDatabase::Env("BREVWIN_PG_PORT") + "' --pg-database '" + database_.name() + "' --pg-user " + Role(n) +
           " --pg-role brevwin_staff --pg-password-file '" + PasswordFile(n).string() + "' --shared-data '" +
           shared.string() + "'";
  }
  const PgTestDatabase& database() const { return database_; }
  // A single value's text (the server's rows end each value with "|").
  std::string Value(const std::string& sql) const {
    std::string rows = database_.Query(sql);
    if (!rows.empty() && rows.back() == '|') rows.pop_back();
    return rows;
  }

 private:
  static std::string Role(int n) { return "brevrace" + std::to_string(n) + "_" + std::to_string(getpid()); }
  fs::path PasswordFile(int n) const { return folder_ / ("race" + std::to_string(n) + ".password"); }

  fs::path folder_;
  PgTestDatabase database_;
  bool staff_made_ = false;
  int roles_made_ = 0;
};
#endif

// The files of a folder tree that an index run scans: every file but the
// hidden ones, by path.
std::set<fs::path> VisibleFiles(const fs::path& root) {
  std::set<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename().string().starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) found.insert(it->path());
  }
  return found;
}

class VersionRace : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Shared());
#ifdef VERSION_RACE_ON_SERVER
    if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    server_ = std::make_unique<ServerWorkstations>(dir_.path());
    ASSERT_TRUE(server_->staff_made()) << server_->staff_log();
    first_ = std::make_unique<road::Desktop>(LAYOUT_SCRIPT, BUILD_DIR, server_->LayoutOptions(1, Shared()));
    ASSERT_TRUE(first_->laid_out()) << first_->layout_log();
    second_ = std::make_unique<road::Desktop>(LAYOUT_SCRIPT, BUILD_DIR, server_->LayoutOptions(2, Shared()));
    query_ = [this](const std::string& sql) { return server_->Value(sql); };
#else
    first_ = std::make_unique<road::Desktop>(LAYOUT_SCRIPT, BUILD_DIR, "--shared-data '" + Shared().string() + "'");
    ASSERT_TRUE(first_->laid_out()) << first_->layout_log();
    second_ = std::make_unique<road::Desktop>(road::InstalledAt{first_->prefix(), ""});
    query_ = [this](const std::string& sql) { return SqliteValue(sql); };
#endif
    ASSERT_TRUE(second_->laid_out()) << second_->layout_log();
  }
  void TearDown() override {
    // The programs end before their login roles go.
    first_.reset();
    second_.reset();
  }

  fs::path Shared() const { return dir_.path() / "shared"; }
  std::string SqliteValue(const std::string& sql) const {
    const fs::path answer = dir_.path() / "answer.txt";
    const std::string command = "sqlite3 '" + (Shared() / "data/general/records.db").string() + "' \"" + sql +
                                "\" > '" + answer.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) return "sqlite3 failed: " + ReadFileBytes(answer);
    const std::string text = ReadFileBytes(answer);
    return text.substr(0, text.find('\n'));
  }
  // The sample's document that holds the survey.
  road::AttachedDocument SurveyDocument() const {
    const auto fields = road::Split(
        query_("SELECT trim(d.doc_file_no) || ';' || trim(d.doc_file_part_no) || ';' || trim(d.doc_registration)"
               " FROM gen_atts a JOIN gen_doc d ON d.doc_internal_no = a.atts_docintno"
               " WHERE a.atts_description = '" + std::string(road::kSurvey) + "'"),
        ';');
    return fields.size() == 3 ? road::AttachedDocument{fields[0], fields[1], fields[2]} : road::AttachedDocument{};
  }

  // ADMIN on the first desktop and OFFICER on the second, each with the
  // search program open; the survey's document found.
  void SignOnBoth() {
    document_ = SurveyDocument();
    ASSERT_FALSE(document_.registration.empty()) << "the survey's document";
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*first_, "ADMIN", "records1"));
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*second_, "OFFICER", "officer7"));
  }

  // ADMIN on the first desktop checks out the survey's version into their
  // home folder and changes the copy; its path is returned in `copy`.
  void AdminChangesACheckedOutCopy(fs::path& copy) {
    document_ = SurveyDocument();
    ASSERT_FALSE(document_.registration.empty()) << "the survey's document";
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*first_, "ADMIN", "records1"));
    copy = first_->home() / road::kSurveyFile;
    ASSERT_NO_FATAL_FAILURE(road::CheckOutInto(*first_, document_, 1, 1, copy));
    std::ofstream(copy, std::ios::app) << road::kFirstsChange << "\n";
  }
  // The files an index run would find in the shared folder that were not
  // there `before` (the image folder's counter of numbers drawn, "ids", is
  // no document).
  std::vector<fs::path> NewVisibleFiles(const std::set<fs::path>& before) const {
    std::vector<fs::path> added;
    for (const fs::path& file : VisibleFiles(Shared()))
      if (!before.count(file) && file.filename() != "ids") added.push_back(file);
    return added;
  }

  // Under /tmp: the engine keeps the paths of the shared data in fields of a
  // fixed width, which a long TMPDIR would overrun.
  testsupport::TempDir dir_{"/tmp"};
#ifdef VERSION_RACE_ON_SERVER
  std::unique_ptr<ServerWorkstations> server_;
#endif
  std::unique_ptr<road::Desktop> first_, second_;
  road::RecordsQuery query_;
  road::AttachedDocument document_;
};

// ADMIN keeps a Version List open while OFFICER checks in a newer version.
TEST_F(VersionRace, AVersionListLeftOpenCannotCheckInOverTheColleaguesNewerVersion) {
  ASSERT_NO_FATAL_FAILURE(SignOnBoth());
  road::ExpectAStaleListToKeepTheColleaguesVersion(*first_, "ADMIN", *second_, document_, query_);
}

// ADMIN checks in from a Version List left open while OFFICER checked in a
// newer version: the attachment counts both.
TEST_F(VersionRace, TheAttachmentCountsTheVersionsCheckedInOnBothDesktops) {
  ASSERT_NO_FATAL_FAILURE(SignOnBoth());
  road::ExpectBothCheckInsCounted(*first_, "ADMIN", *second_, document_, query_);
}

#ifdef VERSION_RACE_ON_SERVER
// ADMIN's check-in is killed half-way, while its write of the attachment
// waits on another session: the shared data folder keeps no new file that an
// index run would find, and no record names a file that is not there.
TEST_F(VersionRace, ACheckInKilledHalfWayLeavesNoFileThatAnIndexRunFinds) {
  // The write waits on the other session long enough to be caught waiting.
  const fs::path settings = first_->prefix() / "BREVWIN.INI";
  std::string text = ReadFileBytes(settings);
  const size_t section = text.find("[DATABASE]\n");
  ASSERT_NE(section, std::string::npos) << text;
  text.insert(section + 11, "LockWait=120000\n");
  std::ofstream(settings) << text;
  fs::path copy;
  ASSERT_NO_FATAL_FAILURE(AdminChangesACheckedOutCopy(copy));
  const std::set<fs::path> before = VisibleFiles(Shared());
  const pid_t search = first_->ProcessOf("tellurn");
  ASSERT_NE(search, 0);
  {
    const TableHeldElsewhere held(server_->database(), "gen_atts");
    ASSERT_TRUE(held.held()) << held.error();
    ASSERT_TRUE(road::TakesClicks(*first_, "frmVer")) << "the Version List is in front\n"
                                                      << road::Dump(*first_, road::kSearch);
    ASSERT_TRUE(first_->ClickControl(road::kSearch, "frmVer", "cmdCheckIn")) << road::Dump(*first_, road::kSearch);
    // The copy is named in the file dialog (it exists: nothing more is
    // asked), and the program is busy at once: no question to it waits here.
    ASSERT_NO_FATAL_FAILURE(road::ChooseFile(*first_, copy));
    // The check-in has stored its file and waits to write the attachment.
    std::string sessions;
    ASSERT_TRUE(road::WaitFor([&] {
      sessions = server_->Value("SELECT string_agg(application_name || ' ' || coalesce(wait_event_type, '-') || ' '"
                                " || left(query, 80), E'\\n') FROM pg_stat_activity WHERE datname = current_database()");
      return sessions.find("brevwin-records-" + std::to_string(search) + " Lock ") != std::string::npos;
    })) << sessions;
    ASSERT_EQ(kill(search, SIGKILL), 0);
  }
  const std::vector<fs::path> left = NewVisibleFiles(before);
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
  EXPECT_EQ(road::StoredVersionCount(query_), "1");
}
#endif

// A check-in of ADMIN's changed copy stopped at a step and killed there (the
// search program's test switch stops it where BREVWIN_CHECK_IN_PAUSE says):
// before its commit ("staged") the survey keeps its one version and the
// shared folder no new file an index run finds; the hidden copy, once old,
// goes when OFFICER next opens the survey's versions. After its commit
// ("committed") OFFICER's Version List finds version 2 whole: its file takes
// its stored name then, with ADMIN's change in it, and nothing hidden is left.
class CheckInKilled : public VersionRace, public ::testing::WithParamInterface<const char*> {};

TEST_P(CheckInKilled, LeavesTheOldStateOrOneTheNextReaderCompletes) {
  const bool committed = std::string(GetParam()) == "committed";
  first_->SetEnvironment("BREVWIN_CHECK_IN_PAUSE", GetParam());
  fs::path copy;
  ASSERT_NO_FATAL_FAILURE(AdminChangesACheckedOutCopy(copy));
  const std::set<fs::path> before = VisibleFiles(Shared());
  const pid_t search = first_->ProcessOf("tellurn");
  ASSERT_NE(search, 0);
  ASSERT_TRUE(road::TakesClicks(*first_, "frmVer")) << road::Dump(*first_, road::kSearch);
  ASSERT_TRUE(first_->ClickControl(road::kSearch, "frmVer", "cmdCheckIn")) << road::Dump(*first_, road::kSearch);
  ASSERT_NO_FATAL_FAILURE(road::ChooseFile(*first_, copy));
  const auto stopped = [&] {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(search) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") T") == 0;
  };
  ASSERT_TRUE(road::WaitFor(stopped, 30)) << "the check-in never stopped at " << GetParam();
  ASSERT_EQ(kill(search, SIGKILL), 0);
  ASSERT_TRUE(road::WaitFor([&] { return first_->ProcessOf("tellurn") != search; }));

  const auto hidden = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(Shared()))
      if (entry.path().filename().string().starts_with(".staging.")) found.push_back(entry.path());
    return found;
  };
  ASSERT_EQ(hidden().size(), 1u) << "the check-in's copy waits under its hidden name";
  EXPECT_EQ(road::StoredVersionCount(query_), committed ? "2" : "1");
  if (!committed) {
    const std::vector<fs::path> left = NewVisibleFiles(before);
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    // Old, and no check-in holds it: the next reader of the versions sweeps it.
    fs::last_write_time(hidden().front(), fs::file_time_type::clock::now() - std::chrono::hours(2));
  }

  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*second_, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(road::OpenAttachmentsOf(*second_, document_));
  const std::vector<std::string> versions = road::OpenVersionList(*second_, 0, road::kSurveyVersions);
  EXPECT_EQ(versions.size(), committed ? 2u : 1u) << road::Dump(*second_, road::kSearch);
  EXPECT_EQ(second_->Ask(road::kSearch, "TEXTS").find("does not exist"), std::string::npos)
      << road::Dump(*second_, road::kSearch);
  EXPECT_TRUE(hidden().empty()) << ::testing::PrintToString(hidden());
  if (committed) {
    std::string stored = query_("SELECT trim(c.comp_filename) FROM gen_comp c JOIN gen_atts a ON a.atts_docintno = c.comp_docintno"
                    " AND a.atts_no = c.comp_att_no WHERE a.atts_description = '" + std::string(road::kSurvey) +
                    "' AND CAST(c.comp_ver_no AS INTEGER) = 2");
    if (!stored.empty() && stored.back() == '|') stored.pop_back();
    const std::string file = stored.substr(stored.find('\\') + 1);
    ASSERT_FALSE(file.empty()) << "version 2's component";
    std::vector<fs::path> named;
    for (const fs::path& found : VisibleFiles(Shared()))
      if (found.filename() == file) named.push_back(found);
    ASSERT_EQ(named.size(), 1u) << file;
    EXPECT_NE(ReadFileBytes(named.front()).find(road::kFirstsChange), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, CheckInKilled, ::testing::Values("staged", "committed"));

// ADMIN keeps the survey's Attachment List open while OFFICER checks in a
// second version: once ADMIN's list is active again (the attachment's
// details opened and closed), it counts both.
TEST_F(VersionRace, AnAttachmentListLeftOpenCountsTheColleaguesVersionWhenActivated) {
  ASSERT_NO_FATAL_FAILURE(SignOnBoth());
  ASSERT_NO_FATAL_FAILURE(road::OpenAttachmentsOf(*first_, document_));
  const auto versions_listed = [&] {
    const std::vector<std::string> rows = first_->Rows(road::kSearch, "frmAttMaint", "lstAttList");
    return rows.empty() ? std::string() : rows.front().substr(rows.front().rfind('\t') + 1);
  };
  ASSERT_EQ(versions_listed(), "1") << road::Dump(*first_, road::kSearch);

  const fs::path copy = second_->home() / road::kSurveyFile;
  ASSERT_NO_FATAL_FAILURE(road::CheckOutInto(*second_, document_, 1, 1, copy));
  std::ofstream(copy, std::ios::app) << road::kSecondsChange << "\n";
  ASSERT_TRUE(second_->ClickControl(road::kSearch, "frmVer", "cmdCheckIn")) << road::Dump(*second_, road::kSearch);
  ASSERT_NO_FATAL_FAILURE(road::ChooseFile(*second_, copy));
  ASSERT_TRUE(road::WaitFor([&] { return road::ListsVersion(*second_, 2); })) << road::Dump(*second_, road::kSearch);

  ASSERT_TRUE(road::TakesClicks(*first_, "frmAttMaint")) << road::Dump(*first_, road::kSearch);
  ASSERT_TRUE(first_->ClickRow(road::kSearch, "frmAttMaint", "lstAttList", 0));
  ASSERT_TRUE(first_->ClickControl(road::kSearch, "frmAttMaint", "cmdModify"));
  ASSERT_TRUE(first_->WaitForForm(road::kSearch, "frmAttachment")) << road::Dump(*first_, road::kSearch);
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(*first_, "frmAttachment", "cmdClose"));
  EXPECT_TRUE(road::WaitFor([&] { return versions_listed() == "2"; })) << road::Dump(*first_, road::kSearch);
}

// OFFICER checks out the version ADMIN is about to check out.
TEST_F(VersionRace, ACheckOutTakenFirstOnTheOtherDesktopIsToldAsItIs) {
  ASSERT_NO_FATAL_FAILURE(SignOnBoth());
  road::ExpectACheckOutTakenFirstToBeToldAsItIs(*first_, *second_, "OFFICER", document_, query_);
}

}  // namespace
}  // namespace brev::launcher
