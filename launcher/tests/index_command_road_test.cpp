// The full-text index learns what was checked in: two workstations laid out
// by the layout script on one PostgreSQL database and one shared data folder,
// the installed programs on a desktop each; one checks a new version of an
// attachment in, the index command of its installation runs an UPDATE while
// the other has Search by Text open, and the other then finds the new
// version's words. Skips without a server (BREVWIN_PG_*).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pg_test_database.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "text_search_window.h"
#include "two_desktops_road.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testing::PgTestDatabase;

// A word of the version checked in (road::kAddedText), in no other attachment.
constexpr const char* kNewWord = "granite";

class IndexCommandRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    database_ = std::make_unique<PgTestDatabase>();
    // The shared folder's parent, as /srv is: a run over the group's index
    // takes in only what every member can reach.
    fs::permissions(dir_.path(), fs::perms(0755));
  }

  // Both workstations keep their records on the test database and their
  // attachments and full-text indexes in one shared folder.
  std::string LayoutOptions() const {
    return "--postgresql --pg-host '" + PgTestDatabase::Env("BREVWIN_PG_HOST") + "' --pg-port '" +
           PgTestDatabase::Env("BREVWIN_PG_PORT") + "' --pg-user '" + PgTestDatabase::Env("BREVWIN_PG_USER") +
           "' --pg-database '" + database_->name() + "' --shared-data '" + (dir_.path() / "shared").string() + "'";
  }

  road::AttachedDocument Survey() const {
    const auto fields = road::Split(database_->Query(
        "SELECT trim(d.doc_file_no), trim(d.doc_file_part_no), trim(d.doc_registration) FROM gen_atts a"
        " JOIN gen_doc d ON d.doc_internal_no = a.atts_docintno WHERE a.atts_description = '" +
        std::string(road::kSurvey) + "'"), '|');
    return fields.size() == 4 ? road::AttachedDocument{fields[0], fields[1], fields[2]} : road::AttachedDocument{};
  }

  // The installed index command of the desktop's installation, as its
  // administrator types it; its exit status, and what it wrote in `output`.
  int RunIndexCommand(const road::Desktop& desktop, const std::string& arguments, std::string& output) const {
    const fs::path log = dir_.path() / "brevindex.log";
    const std::string command =
        "'" + (desktop.program_dir() / "brevindex").string() + "' " + arguments + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    output = testsupport::ReadFileBytes(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Under /tmp: the engine keeps the paths of the shared data in fields of a
  // fixed width, which a long TMPDIR would overrun.
  testsupport::TempDir dir_{"/tmp"};
  std::unique_ptr<PgTestDatabase> database_;
};

TEST_F(IndexCommandRoad, AVersionCheckedInOnOneWorkstationIsFoundByTextOnTheOtherOnceTheIndexCommandRan) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions());
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions());
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const road::AttachedDocument document = Survey();
  ASSERT_FALSE(document.registration.empty());
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(officer, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));

  // The officer checks version 2 in, with a word no version had.
  ASSERT_NO_FATAL_FAILURE(road::ExpectACheckOutSeenByTheOther(officer, "OFFICER", admin, document));
  ASSERT_NO_FATAL_FAILURE(road::CheckInAChangedCopy(officer));

  // The administrator's Search by Text does not know it yet, and stays open
  // while the index is brought up to date.
  ASSERT_TRUE(road::OpenTextSearch(admin)) << road::Dump(admin, road::kSearch);
  EXPECT_EQ(road::SearchInOpenWindow(admin, kNewWord).size(), 1u) << "the heading alone";

  std::string output;
  ASSERT_EQ(RunIndexCommand(officer, "GENERAL UPDATE", output), 0) << output;
  EXPECT_NE(output.find(" files."), std::string::npos) << "the scan's message lines\n" << output;
  EXPECT_NE(output.find("Indexing: 1 documents indexed"), std::string::npos) << output;

  const std::vector<std::string> hits = road::SearchInOpenWindow(admin, kNewWord);
  ASSERT_EQ(hits.size(), 2u) << road::Dump(admin, road::kSearch);
  const std::vector<std::string> cells = road::Split(hits[1], '\t');
  ASSERT_GE(cells.size(), 3u) << hits[1];
  EXPECT_EQ(cells[0], document.registration);
  EXPECT_EQ(cells[2], "2") << "the version checked in";
  // The first version's words are still found beside it.
  EXPECT_GT(road::SearchInOpenWindow(admin, road::kIndexedWord).size(), 2u);
  EXPECT_EQ(road::TextSearchHits(officer, kNewWord), hits) << "the same from the workstation that checked it in";
}

}  // namespace
}  // namespace brev::launcher
