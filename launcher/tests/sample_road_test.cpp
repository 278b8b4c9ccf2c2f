// The sample leads somewhere: laid out by the layout script as the run
// command lays it out (the default data folder, ~/.local/share) and signed on
// through the installed launcher on a desktop of its own, each sample user
// is offered launcher buttons only for modules the installation has a
// program for, Search by Text finds a sample word in each of the sample's
// databases that hold attachments, and a word of a version checked in once
// the installation's index command has run.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launcher/module_table.h"
#include "testsupport/files.h"
#include "text_search_window.h"
#include "two_desktops_road.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;

struct SampleUser {
  const char* id;
  const char* password;
  const char* database;
  bool attachments;  // the database holds attachments (the standard database none)
};

void PrintTo(const SampleUser& user, std::ostream* out) { *out << user.id << " on " << user.database; }

// Whether the installation runs the module: the search program, or a
// program that BREVWIN.INI names for the module ([MODULES] Program<n>) and
// that lies in the program folder.
bool InstallationRunsModule(const road::Desktop& desktop, int index) {
  if (index == 0) return fs::exists(desktop.program_dir() / "tellurn");
  const std::string settings = testsupport::ReadFileBytes(desktop.prefix() / "BREVWIN.INI");
  const std::string key = "\nProgram" + std::to_string(index) + "=";
  const std::size_t at = settings.find(key);
  if (at == std::string::npos) return false;
  const std::size_t start = at + key.size();
  std::string program = settings.substr(start, settings.find_first_of("\r\n", start) - start);
  for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !program.empty() && fs::exists(desktop.program_dir() / program);
}

// The modules the launcher's main window offers: a shown button on a shown
// tab (a button keeps its own state on a tab that is hidden), by module.
std::map<int, std::string> OfferedModules(const road::Desktop& desktop) {
  std::map<int, bool> tab_shown;
  std::map<int, std::string> buttons;
  for (const road::ControlInfo& control : desktop.Controls(road::kLauncher, "Brevwin")) {
    if (control.name == "TabHeader") tab_shown[std::stoi(control.index)] = control.visible;
    if (control.name == "Toolbar" && control.visible) buttons[std::stoi(control.index)] = control.text;
  }
  std::erase_if(buttons, [&](const auto& button) { return !tab_shown[static_cast<int>(GroupOf(button.first))]; });
  return buttons;
}

class SampleRoad : public ::testing::TestWithParam<SampleUser> {};

TEST_P(SampleRoad, EveryOfferedModuleIsInstalledAndSearchByTextAnswers) {
  const SampleUser& user = GetParam();
  road::Desktop desktop(LAYOUT_SCRIPT, BUILD_DIR);
  ASSERT_TRUE(desktop.laid_out()) << desktop.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(desktop, user.id, user.password, user.database));

  const std::map<int, std::string> offered = OfferedModules(desktop);
  EXPECT_TRUE(offered.contains(0)) << "the Search button";
  for (const auto& [index, caption] : offered)
    EXPECT_TRUE(InstallationRunsModule(desktop, index)) << "the button of module " << index << " (" << caption
                                                        << ") starts nothing";

  ASSERT_TRUE(road::OpenTextSearch(desktop)) << road::Dump(desktop, road::kSearch);
  const std::vector<std::string> hits = road::SearchInOpenWindow(desktop, "harbour");
  if (user.attachments)
    EXPECT_GT(hits.size(), 1u) << "a hit below the heading\n" << road::Dump(desktop, road::kSearch);
  else
    EXPECT_EQ(hits.size(), 1u) << "the heading alone\n" << road::Dump(desktop, road::kSearch);
}

INSTANTIATE_TEST_SUITE_P(EachUserOnADatabaseOfTheirs, SampleRoad,
                         ::testing::Values(SampleUser{"ADMIN", "records1", "STANDARD", false},
                                           SampleUser{"OFFICER", "officer7", "ARCHIVE", true},
                                           SampleUser{"CLERK", "search22", "GENERAL", true}),
                         [](const ::testing::TestParamInfo<SampleUser>& info) { return std::string(info.param.id); });

// A version checked in reaches Search by Text once the installation's index
// command has brought the database's index up to date.
TEST(SampleIndexCommandRoad, AVersionCheckedInIsFoundByTextOnceTheIndexCommandRan) {
  road::Desktop desktop(LAYOUT_SCRIPT, BUILD_DIR);
  ASSERT_TRUE(desktop.laid_out()) << desktop.layout_log();
  const std::optional<road::AttachedDocument> document = road::DocumentWithAttachment(
      desktop.data_folder() / "data/general/records.db", road::kSurvey, desktop.work("survey.txt"));
  ASSERT_TRUE(document);
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(desktop, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(road::CheckOutTheSurvey(desktop, *document));
  ASSERT_NO_FATAL_FAILURE(road::CheckInAChangedCopy(desktop));

  const char* const new_word = "granite";  // in road::kAddedText alone
  ASSERT_TRUE(road::OpenTextSearch(desktop)) << road::Dump(desktop, road::kSearch);
  EXPECT_EQ(road::SearchInOpenWindow(desktop, new_word).size(), 1u) << "the heading alone";

  const fs::path log = desktop.work("brevindex.log");
  ASSERT_EQ(desktop.Shell("'" + (desktop.program_dir() / "brevindex").string() + "' GENERAL UPDATE > '" +
                          log.string() + "' 2>&1"),
            0)
      << testsupport::ReadFileBytes(log);
  const std::vector<std::string> hits = road::SearchInOpenWindow(desktop, new_word);
  ASSERT_EQ(hits.size(), 2u) << testsupport::ReadFileBytes(log) << road::Dump(desktop, road::kSearch);
  const std::vector<std::string> cells = road::Split(hits[1], '\t');
  ASSERT_GE(cells.size(), 3u) << hits[1];
  EXPECT_EQ(cells[0], document->registration);
  EXPECT_EQ(cells[2], "2") << "the version checked in";
}

}  // namespace
}  // namespace brev::launcher
