// The Help menu: the launcher's own help file and the site's HLPFILES.DAT entries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "forms/help_file.h"
#include "forms/testing/harness.h"
#include "launcher/help_files.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher_fixture.h"
#include "paths/paths.h"
#include "testsupport/wait.h"

namespace brev::launcher {
namespace {

class HelpMenu : public testkit::LauncherFixture {
 protected:
  HelpMenu() {
    paths::DriveMap map;
    map.drives['P'] = {Folder(), ""};
    paths::SetDriveMap(map);
    folder_ = "P:";
    ProgramPath = folder_ + "\\";
    WriteValue("HELPFILE", ProgramPath + "ZIREDAR.OVA");
  }
  ~HelpMenu() override {
    paths::ReloadDriveMap();
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  void WriteList(const std::string& text) {
    std::ofstream(Folder() + "/HLPFILES.DAT", std::ios::binary) << text;
  }
  // The captions of the shown HelpFiles items.
  static std::vector<std::string> Items(Brevwin& main) {
    std::vector<std::string> shown;
    for (forms::Menu* item : main.HelpFiles)
      if (item->Visible()) shown.push_back(item->Caption());
    return shown;
  }
  static std::string Padded(std::string caption) {
    caption.resize(kHelpCaptionLength, ' ');
    return caption;
  }

  forms::testing::Harness h_;
  std::string folder_;
};

struct ListCase {
  const char* name;
  std::optional<std::string> file;  // none: no HLPFILES.DAT
  std::vector<std::string> items;
  std::vector<std::string> messages;
};

TEST_F(HelpMenu, TheListFileGivesTheItems) {
  const std::string missing = "Error loading fields. Part of them Missing.";
  const std::vector<ListCase> cases = {
      {"no file", std::nullopt, {}, {}},
      {"empty file", "", {}, {}},
      {"two lines", "Manual;manual.hlp;C:\\help\r\nTools;tools.exe;C:\\bin\\\r\n",
       {Padded("Manual"), Padded("Tools")}, {}},
      {"long caption cut", "A caption of thirty letters..;x.hlp;C:\\h\n", {"A caption of thirty lette"}, {}},
      {"blank last line", "Manual;manual.hlp;C:\\help\n\n", {Padded("Manual"), Padded("")}, {missing}},
      {"no separator", "just words\n", {Padded("")}, {missing}},
      {"two fields", "Manual;manual.hlp\n",
       {Padded("Manual")}, {"Only two of the three needed fields were in the file. Abort"}},
      {"over five lines", "1;a;d\n2;b;d\n3;c;d\n4;e;d\n5;f;d\n6;g;d\n7;h;d\n",
       {Padded("1"), Padded("2"), Padded("3"), Padded("4"), Padded("5")}, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Folder() + "/HLPFILES.DAT");
    if (c.file) WriteList(*c.file);
    messages_.shown.clear();
    Brevwin& main = LoadBrevwin();
    EXPECT_EQ(Items(main), c.items);
    EXPECT_EQ(main.separator1->Visible(), !c.items.empty());
    EXPECT_EQ(messages_.Prompts(), c.messages);
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
    SetProcessEnder([](int status) { throw testkit::LauncherEnded{status}; });
  }
}

// A help file opens at its contents in the help engine (any case of "hlp");
// anything else starts as a program; a blank entry runs nothing.
TEST_F(HelpMenu, AnEntryOpensItsHelpFileOrRunsItsProgram) {
  const std::string marker = Folder() + "/started";
  std::ofstream(Folder() + "/tool", std::ios::binary) << "#!/bin/sh\ntouch '" << marker << "'\n";
  std::filesystem::permissions(Folder() + "/tool", std::filesystem::perms::owner_all);
  WriteList("Manual;manual.hlp;C:\\help\nLower;Guide.Hlp; C:\\docs\\ \nTool;tool;" + folder_ + "\n;;\n");
  Brevwin& main = LoadBrevwin();
  ASSERT_EQ(main.HelpFiles.size(), 4u);
  for (int i = 0; i < 4; ++i) main.HelpFiles[i]->PerformClick();
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 2u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, "C:\\help\\manual.hlp");
  EXPECT_EQ(h_.Ui().HelpCalls()[0].command, forms::HELP_CONTENTS);
  EXPECT_EQ(h_.Ui().HelpCalls()[1].file, "C:\\docs\\Guide.Hlp");
  EXPECT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(marker); }, std::chrono::seconds(10)));
}

TEST_F(HelpMenu, ContentsAndSearchOpenTheLaunchersHelpFile) {
  Brevwin& main = LoadBrevwin();
  main.OnContents->PerformClick();
  main.OnSearchForHelp->PerformClick();
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 2u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, ProgramPath + "ZIREDAR.OVA");
  EXPECT_EQ(h_.Ui().HelpCalls()[0].command, forms::HELP_CONTEXT);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].data, "1");
  EXPECT_EQ(h_.Ui().HelpCalls()[1].command, forms::HELP_PARTIALKEY);

  // A help file the help engine cannot open is reported.
  h_.Ui().RefuseHelp(true);
  main.OnContents->PerformClick();
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Can't load Help File - insufficient memory"});
}

// After a sign-on the menu follows the file as it is now.
TEST_F(HelpMenu, ARebuildTakesTheCaptionsFromTheFileAgain) {
  WriteList("One;a.hlp;C:\\h\nTwo;b.hlp;C:\\h\nThree;c.hlp;C:\\h\n");
  Brevwin& main = LoadBrevwin();
  WriteList("New one;n.hlp;C:\\h\n");
  main.LoadHelpFiles();
  EXPECT_EQ(Items(main), std::vector<std::string>{Padded("New one")});
  main.HelpFiles[0]->PerformClick();
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 1u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, "C:\\h\\n.hlp");
}

// The installation's help file of the launcher: Contents opens context 1,
// Search for help on the key word index, the password window its topic.
TEST(LauncherHelpFile, HasTheContentsTopicAndKeyWords) {
  std::ifstream in(INSTALLATION_HELP_FILE, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto document = forms::ReadHelpFile(bytes, error);
  ASSERT_TRUE(document) << error;
  ASSERT_NE(document->Topic(1), nullptr);
  EXPECT_EQ(document->Topic(1)->title, "Contents");
  // The password window's topic (its Help button, and F1 on its boxes and buttons).
  ASSERT_NE(document->Topic(5002), nullptr);
  EXPECT_EQ(document->Topic(5002)->title, "Changing your password");
  for (const forms::HelpTopic& topic : document->topics) EXPECT_FALSE(topic.keywords.empty()) << topic.title;
}

}  // namespace
}  // namespace brev::launcher
