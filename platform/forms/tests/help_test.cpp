// Help files of the programs' own format and the help window that shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

#include "forms/button_controls.h"
#include "forms/desktop_ui_services.h"
#include "forms/help_file.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

// Tests help from the file's text to the window on the screen. The reader turns text like this
// sample into topics or names the damaged line, F1 on a form picks the context number to ask for,
// and the help window shows the topic for a context or a key word. The F1 test reads the calls the
// harness recorded, while the window tests drive a real DesktopUiServices over help files written
// to a temporary folder mapped as P:. The sample shares one key word between its two topics, in
// different case, which the key word tests rely on.
constexpr char kHelp[] =
    "BREVANT HELP 1\r\n"
    ".title Launcher Help\r\n"
    ".topic 1 Contents\r\n"
    ".keywords modules; sign on\r\n"
    "The launcher starts the modules.\r\n"
    "It keeps them together.\r\n"
    "\r\n"
    "A second paragraph.\r\n"
    ".topic 7 Signing on\r\n"
    ".keywords Signature;password;Modules\r\n"
    "Type your user name.\r\n";

// Lines of a paragraph are joined by a space and an empty line starts a new paragraph. Key words
// are split at semicolons and trimmed, but keep their case.
TEST(HelpFile, ReadsTopicsAndNamesTheDamagedLine) {
  std::string error;
  const auto document = ReadHelpFile(kHelp, error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->title, "Launcher Help");
  ASSERT_EQ(document->topics.size(), 2u);
  EXPECT_EQ(document->topics[0].text, "The launcher starts the modules. It keeps them together.\n\nA second paragraph.");
  EXPECT_EQ(document->topics[0].keywords, (std::vector<std::string>{"modules", "sign on"}));
  EXPECT_EQ(document->topics[1].keywords, (std::vector<std::string>{"Signature", "password", "Modules"}));
  // Topics are found by context number, not by position: number 7 is the second topic, and 2 names
  // none.
  ASSERT_NE(document->Topic(7), nullptr);
  EXPECT_EQ(document->Topic(7)->title, "Signing on");
  EXPECT_EQ(document->Topic(2), nullptr);

  // Each row has one kind of damage and the exact message for it. These texts end their lines with
  // a bare \n, the sample with \r\n, and both are read.
  const struct {
    const char* bytes;
    const char* error;
  } damaged[] = {
      {"", "line 1: not a help file of this format"},
      {"HELP\n.topic 1 A\n", "line 1: not a help file of this format"},
      {"BREVANT HELP 1\n.topic one A\n", "line 2: a topic needs a context number above 0"},
      {"BREVANT HELP 1\n.topic 3\n", "line 2: a topic needs a title"},
      {"BREVANT HELP 1\n.topic 3 A\n.topic 3 B\n", "line 3: context number 3 twice"},
      {"BREVANT HELP 1\n.keywords a\n", "line 2: key words outside a topic"},
      {"BREVANT HELP 1\nsome text\n", "line 2: text before the first topic"},
      {"BREVANT HELP 1\n.topic 1 A\n.picture x\n", "line 3: unknown line \".picture x\""},
      {"BREVANT HELP 1\n.title T\n", "line 2: no topic"},
  };
  for (const auto& c : damaged) {
    // The first two rows expect the same message, so one left over from the row before could pass
    // for a new one.
    error.clear();
    EXPECT_FALSE(ReadHelpFile(c.bytes, error)) << c.bytes;
    EXPECT_EQ(error, c.error) << c.bytes;
  }
  EXPECT_TRUE(IsHelpFile(kHelp));
  // The whole first line has to match: this one only begins like the right one.
  EXPECT_FALSE(IsHelpFile("BREVANT HELP 10\n"));
}

// F1 opens the program's help file at the focused control's help context,
// or at the form's when the control has none; without a context or a help
// file it opens nothing.
class ContextHelpForm : public Form {
 public:
  ContextHelpForm() : Form("frmContext") {
    Add<TextBox>("txtName");
    Add<CommandButton>("cmdOK");
  }
};

// The control's own context wins, 0 means it has none and the form's is taken, and with both 0 or
// no file name there is no call. So control 7 on form 2 asks for "7", and control 0 on form 2 asks
// for "2".
TEST(ContextHelp, F1OpensTheFocusedControlsTopicElseTheFormsAndOtherwiseNothing) {
  testing::Harness h;
  const struct {
    int control, form;
    const char* help_file;
    std::vector<std::string> shown;  // the contexts opened
  } cases[] = {
      {7, 2, "P:\\LAUNCH.OVA", {"7"}},
      {0, 2, "P:\\LAUNCH.OVA", {"2"}},
      {0, 0, "P:\\LAUNCH.OVA", {}},
      {7, 2, "", {}},
  };
  for (const auto& c : cases) {
    SetAppHelpFile(c.help_file);
    auto& form = h.Load<ContextHelpForm>();
    form.SetHelpContextID(c.form);
    form.FindControl("txtName")->SetHelpContextID(c.control);
    form.Show();
    // Only what the key press below causes may be counted.
    h.Ui().ClearRecords();
    h.Key(form, "txtName", Qt::Key_F1);
    std::vector<std::string> shown;
    for (const HelpRecord& help : h.Ui().HelpCalls()) {
      EXPECT_EQ(help.file, c.help_file);
      EXPECT_EQ(help.command, HELP_CONTEXT);
      shown.push_back(help.data);
    }
    EXPECT_EQ(shown, c.shown) << "control " << c.control << ", form " << c.form << ", file '" << c.help_file << "'";
    h.Ui().ClearRecords();
    h.Key(form, "cmdOK", Qt::Key_F1);
    // cmdOK never gets a context, so the form's number alone decides: one call in the first two
    // cases, none where the form has 0 or the file name is empty.
    EXPECT_EQ(h.Ui().HelpCalls().size(), c.form != 0 && *c.help_file ? 1u : 0u) << "a button without a topic: the form's";
    form.Unload();
  }
  // The help file name is set for the whole program, so it must not stay behind for later tests.
  SetAppHelpFile("");
}

// Works without a Harness, so it makes the application itself. The destructor closes the help
// window and lets the events run before it puts the drive map back, so no window is left for the
// next test to find.
class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    testing::EnsureApplication();
    paths::DriveMap map;
    map.drives['P'] = {folder_.path().string(), ""};
    paths::SetDriveMap(map);
    // Binary mode keeps the \r\n of the sample as written.
    std::ofstream(folder_ / "LAUNCH.OVA", std::ios::binary) << kHelp;
    std::ofstream(folder_ / "BROKEN.OVA", std::ios::binary) << "BREVANT HELP 1\n.topic x\n";
  }
  ~HelpWindowTest() override {
    ui_.ShowHelp("", HELP_QUIT, "");
    QApplication::processEvents();
    paths::ReloadDriveMap();
  }
  // Looks the window up afresh on each call and gives null when it is closed or hidden. Topic and
  // Index need it open, so tests assert Window() first.
  static QWidget* Window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "HelpWindow" && widget->isVisible()) return widget;
    return nullptr;
  }
  static QString Topic() { return Window()->findChild<QTextBrowser*>("HelpTopic")->toPlainText(); }
  static QStringList Index() {
    QStringList items;
    auto* index = Window()->findChild<QListWidget*>("HelpIndex");
    for (int row = 0; row < index->count(); ++row) items << index->item(row)->text();
    return items;
  }

  testsupport::TempDir folder_;
  DesktopUiServices ui_;
};

TEST_F(HelpWindowTest, ShowsTheTopicOfAContextAndTheKeyWordList) {
  // A help file that cannot be opened is the caller's to report.
  EXPECT_FALSE(ui_.ShowHelp("P:\\MISSING.OVA", HELP_CONTEXT, "1"));
  EXPECT_FALSE(ui_.ShowHelp("", HELP_CONTENTS, ""));
  // The file on the disk is LAUNCH.OVA: the name is found whatever its case.
  EXPECT_TRUE(ui_.ShowHelp("P:\\launch.ova", HELP_CONTEXT, "1"));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->windowTitle(), "Launcher Help");
  EXPECT_TRUE(Topic().startsWith("Contents\nThe launcher starts the modules. It keeps them together.")) << Topic().toStdString();
  // "modules" and "Modules" count as one and the first spelling stays. The order ignores case, and
  // the space puts "sign on" before "Signature".
  EXPECT_EQ(Index(), (QStringList{"modules", "password", "sign on", "Signature"})) << "a key word of two topics once";

  // The Index tab takes typing at once.
  Window()->findChild<QTabWidget*>()->setCurrentIndex(1);
  EXPECT_EQ(Window()->focusWidget(), Window()->findChild<QLineEdit*>("HelpKeyword"));

  // A key word of two topics lists both; a link opens one.
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_PARTIALKEY, "MODULES");
  EXPECT_EQ(Topic(), "Topics found\nContents\nSigning on");
  auto* browser = Window()->findChild<QTextBrowser*>("HelpTopic");
  // The link carries the topic's context number. The signal is raised directly, as a click on the
  // link would raise it.
  emit browser->anchorClicked(QUrl("#7"));
  EXPECT_TRUE(Topic().startsWith("Signing on")) << Topic().toStdString();
  Window()->findChild<QLineEdit*>("HelpKeyword")->setText("mod");
  auto* index = Window()->findChild<QListWidget*>("HelpIndex");
  // Typing narrows the list to the key words that begin with the text, here "modules" alone.
  ASSERT_EQ(index->count(), 1);
  emit index->itemClicked(index->item(0));
  EXPECT_TRUE(Topic().startsWith("Topics found")) << Topic().toStdString();

  // Search for help: the key words that begin with the text; a whole key word shows its topic.
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_PARTIALKEY, "si");
  EXPECT_EQ(Window()->findChild<QLineEdit*>("HelpKeyword")->text(), "si");
  EXPECT_EQ(Index(), (QStringList{"sign on", "Signature"}));
  // "password" is a whole key word of a single topic, so that topic opens with no list of topics
  // between.
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_PARTIALKEY, "password");
  EXPECT_TRUE(Topic().startsWith("Signing on")) << Topic().toStdString();

  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTEXT, "99");
  EXPECT_EQ(Topic(), "This help file has no topic with the context number 99.");
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTENTS, "");
  EXPECT_TRUE(Topic().startsWith("Contents")) << Topic().toStdString();
  // Puts the "no topic" message back, so that the next call has to change the page to pass.
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTEXT, "99");
  ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTEXT, "0");  // a window without a topic of its own
  EXPECT_TRUE(Topic().startsWith("Contents")) << Topic().toStdString();

  // The file exists but its second line is damaged, so the window opens and shows the reader's
  // message in place of a topic.
  ui_.ShowHelp("P:\\BROKEN.OVA", HELP_CONTEXT, "1");
  EXPECT_EQ(Topic(), "The help file P:\\BROKEN.OVA cannot be shown: line 2: a topic needs a context number above 0.");

  ui_.ShowHelp("", HELP_QUIT, "");
  QApplication::processEvents();
  EXPECT_EQ(Window(), nullptr);
}

// Enter in the key word box, Enter on either list and a double-click show
// the chosen topic, as a click does.
TEST_F(HelpWindowTest, EnterAndADoubleClickShowTheChosenTopic) {
  // An empty search text still opens the window.
  ASSERT_TRUE(ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_PARTIALKEY, ""));
  ASSERT_NE(Window(), nullptr);
  auto* keyword = Window()->findChild<QLineEdit*>("HelpKeyword");
  auto* index = Window()->findChild<QListWidget*>("HelpIndex");
  auto* contents = Window()->findChild<QListWidget*>("HelpContents");
  auto* tabs = Window()->findChild<QTabWidget*>();

  QTest::keyClicks(keyword, "pass");
  // No row was chosen in the list, so Enter takes the first one left by the typing.
  QTest::keyClick(keyword, Qt::Key_Return);
  EXPECT_TRUE(Topic().startsWith("Signing on")) << "the first key word listed: " << Topic().toStdString();

  keyword->clear();
  // Clearing the box brought all four key words back: modules, password, sign on, Signature.
  index->setCurrentRow(2);  // "sign on", of the contents alone
  QTest::keyClick(keyword, Qt::Key_Enter);
  EXPECT_TRUE(Topic().startsWith("Contents")) << "the key word chosen in the list: " << Topic().toStdString();

  index->setCurrentRow(0);  // "modules", of two topics
  QTest::keyClick(index, Qt::Key_Return);
  EXPECT_TRUE(Topic().startsWith("Topics found")) << Topic().toStdString();

  // The contents list is on the first tab, and it has to be in view for the double-click further
  // down to reach it.
  tabs->setCurrentIndex(0);
  contents->setCurrentRow(1);
  QTest::keyClick(contents, Qt::Key_Return);
  EXPECT_TRUE(Topic().startsWith("Signing on")) << "Enter on the contents: " << Topic().toStdString();
  contents->setCurrentRow(0);
  // Clicks as the window system hands them over.
  const QPoint first = contents->viewport()->mapTo(Window(), contents->visualItemRect(contents->item(0)).center());
  QTest::mouseDClick(Window()->windowHandle(), Qt::LeftButton, {}, first);
  EXPECT_TRUE(Topic().startsWith("Contents")) << "a double-click on the contents: " << Topic().toStdString();

  QTest::keyClick(contents, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(Window(), nullptr) << "Escape closes the help window";
}

// F1 in a modal window: the help window opened over it takes the user's
// clicks while the modal window is open, and stays open when it closes.
class ModalWindow : public Form {
 public:
  ModalWindow() : Form("frmModal") {
    Move(0, 0, 4000, 3000);
    Add<CommandButton>("cmdOK");
  }
};

// The handler is registered first because it runs while the modal window is open, inside Show. It
// opens help, clicks in it, closes it and opens it again, then unloads the modal window. What
// follows Show checks that the second help window is still there.
TEST_F(HelpWindowTest, TakesClicksBesideAModalWindowAndOutlivesIt) {
  testing::Harness h;
  h.OnModal("frmModal", [&](Form& modal) {
    ASSERT_TRUE(ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTEXT, "7"));
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Topic().startsWith("Signing on")) << Topic().toStdString();
    // Clicks as the window system hands them over, which a blocked window refuses.
    auto* contents = Window()->findChild<QListWidget*>("HelpContents");
    const QPoint at = contents->viewport()->mapTo(Window(), contents->visualItemRect(contents->item(0)).center());
    QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(Topic().startsWith("Contents")) << "the topic list takes a click";
    Window()->windowHandle()->close();
    h.Process();
    EXPECT_EQ(Window(), nullptr) << "its close button works";
    // Opened again so that a help window is up at the moment the modal one goes.
    ui_.ShowHelp("P:\\LAUNCH.OVA", HELP_CONTEXT, "7");
    modal.Unload();
  });
  auto& modal = h.Load<ModalWindow>();
  modal.Show(vbModal);
  h.Process();
  ASSERT_NE(Window(), nullptr) << "the help window outlives the modal window";
  // Qt destroys a child widget with its parent, so the help window must not belong to the modal
  // one.
  EXPECT_EQ(Window()->parentWidget(), nullptr);
}

}  // namespace
}  // namespace brev::forms
