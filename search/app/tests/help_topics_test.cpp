// The search program's help: every registered window has a help topic of its
// own, every help context its windows and controls carry has a topic in the
// installation's help file, and F1 opens the file there.
#include <QPointer>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "app_fixture.h"
#include "every_window.h"
#include "forms/help_file.h"

namespace brev::app::testing {
namespace {

using HelpTopics = AppFixture;

// A file that cannot be opened gives an empty byte string, which goes to the reader like other
// content. When the reader returns no document, its error text is recorded as a test failure and
// the caller gets an empty document, so the test goes on to its topic lookups instead of
// dereferencing an empty optional.
forms::HelpDocument InstallationHelpFile() {
  std::ifstream in(INSTALLATION_HELP_FILE, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  std::optional<forms::HelpDocument> document = forms::ReadHelpFile(bytes, error);
  EXPECT_TRUE(document) << error;
  return document.value_or(forms::HelpDocument{});
}

TEST_F(HelpTopics, EveryWindowsHelpContextHasATopicInTheInstallationsHelpFile) {
  RegisterEveryWindow();
  SearchMenu& main = Start();
  main.Show();
  h_.Process();
  // The help context of each window and control, with where it was met.
  std::map<int, std::string> used = {{main.HelpContextID(), "SearchMenu"}};
  std::string without_topic;
  for (const std::string& name : AvailableFormNames()) {
    // A form may be destroyed while its pending events run. The QPointer then turns null and the
    // loop goes on to the next name, where a plain reference would dangle.
    QPointer<forms::Form> form = &NewForm(name);
    h_.Process();
    if (form == nullptr) continue;
    if (form->HelpContextID() == 0) without_topic += name + "\n";
    // The map keeps the place where a context was met first. A context shared by a window and its
    // controls is thus looked up once and reported under the window's name.
    used.emplace(form->HelpContextID(), name);
    for (const forms::Control* control : form->Controls())
      if (control->HelpContextID() != 0) used.emplace(control->HelpContextID(), name + "." + control->Name());
    if (form->IsLoaded()) form->Unload();
    h_.Process();
  }
  EXPECT_EQ(without_topic, "") << "windows that open no topic on F1";
  const forms::HelpDocument help = InstallationHelpFile();
  for (const auto& [context, where] : used) {
    // Forms that carry 0 are already listed in without_topic, so 0 is not looked up as a topic.
    if (context == 0) continue;
    EXPECT_NE(help.Topic(context), nullptr) << "context " << context << " of " << where;
  }
}

TEST_F(HelpTopics, F1AndHelpContentsOpenTheHelpFileAtTheWindowsTopic) {
  RegisterEveryWindow();
  SearchMenu& main = Start();
  main.Show();
  forms::SetAppHelpFile("P:\\ZIREDAR.OVA");
  forms::Form& search = NewForm("sak0");
  h_.Activate(search);
  // Opening and activating the form may leave records of their own. Clearing them here makes call
  // 0 the F1 key and call 1 the menu item.
  h_.Ui().ClearRecords();
  h_.Key(search, "Text1", Qt::Key_F1);
  main.Item("helpcontents").PerformClick();
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 2u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, "P:\\ZIREDAR.OVA");
  EXPECT_EQ(h_.Ui().HelpCalls()[0].command, forms::HELP_CONTEXT);
  const forms::HelpDocument help = InstallationHelpFile();
  // The recorded call carries the context number as decimal text, hence the conversion before the
  // topic is looked up.
  const forms::HelpTopic* searching = help.Topic(std::stoi(h_.Ui().HelpCalls()[0].data));
  ASSERT_NE(searching, nullptr);
  EXPECT_EQ(searching->title, "Text and phrase searches");
  const forms::HelpTopic* contents = help.Topic(std::stoi(h_.Ui().HelpCalls()[1].data));
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->title, "The search program");
  // The help file is set for the whole application, not for this fixture, so it is emptied again
  // for the tests that follow.
  forms::SetAppHelpFile("");
}

}  // namespace
}  // namespace brev::app::testing
