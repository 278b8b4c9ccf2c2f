// The search menu's commands against stand-ins of the forms they open, the
// Windows menu, the extended search's one variant at a time, and the close
// refused while a search holds the menus.
#include "app/child_forms.h"
#include "core/configuration.h"
#include "core/session.h"
#include "app_fixture.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/screen.h"

namespace brev::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lies outside the kinds 1 to 7 that the table below expects. The test plants it before a click,
// so finding 99 again at load means the command did not touch SearchKind.
constexpr int16_t kUnchanged = 99;

// What a command does as its form loads; the form comes from the menu's table.
struct Command {
  const char* item;
  int16_t kind;  // kUnchanged: the command leaves SearchKind alone
  bool sets_connection;
  bool restores;
};

class SearchMenuTest : public AppFixture {
 protected:
  SearchMenuTest() {
    // Comes before Start: start-up leaves the commands of forms it cannot find disabled, and the
    // tests below click those commands.
    RegisterDoubles();
    // The full-text index beside the program folder brings its menu item.
    std::ofstream(dir_.path() / "OS.DAZ") << "index";
    main_ = &Start();
    main_->Show();
  }
  // Gives null both when no form of that name is loaded and when the loaded one is not a
  // DoubleForm, so one null check covers both.
  DoubleForm* Opened(const char* name) { return dynamic_cast<DoubleForm*>(LoadedForm(name)); }
  SearchMenu* main_;
};

// Every command of the menu's table, so that a command added there without a
// row here fails (the two extended searches have tests of their own below).
TEST_F(SearchMenuTest, EveryCommandSetsKindAndConnectionBeforeItsFormLoadsAndOpensItOnce) {
  // The columns are item, kind, connection and restore. For example, attname must load its form
  // with kind 3 and the connection still at the planted 0, and a second click must leave the
  // minimised form minimised.
  const Command expected[] = {
      {"FileNo", 1, true, true},         {"filetext", 1, true, true},    {"Filephrase", 1, true, true},
      {"filetitle", 1, true, true},      {"OldSerNo", 1, true, true},    {"regno", 2, true, true},
      {"doctext", 2, true, true},        {"docphrase", 2, true, true},   {"docAddressees", kUnchanged, true, true},
      {"attname", 3, false, false},      {"doctarq", 3, true, false},    {"fileBoxNumber", 4, true, true},
      {"boxtext", 4, true, true},        {"boxphrase", 4, true, true},   {"SpaceNumber", 5, true, true},
      {"FreeSpace", 5, true, true},      {"global", 6, false, true},     {"todo1", 7, true, false},
  };
  // The walk goes over the menu's own table and looks up the expectation by item name, so the
  // order of the rows above does not matter.
  for (const CommandForm& menu_command : SearchMenu::CommandForms()) {
    SCOPED_TRACE(menu_command.item);
    // Both extended searches open this one form. The string_view compares the characters, where
    // two plain char pointers would compare addresses.
    if (std::string_view(menu_command.form) == "frmextsearch") continue;
    const Command* row = nullptr;
    for (const Command& candidate : expected)
      if (std::string_view(candidate.item) == menu_command.item) row = &candidate;
    // Ends the test here, since the next line dereferences the row.
    ASSERT_NE(row, nullptr) << "the command has no row of what it does here";
    const Command& command = *row;
    const char* const form_name = menu_command.form;
    // Planted anew for each command. FileNo and filetext both expect kind 1, so without the reset
    // a filetext that set nothing would pass on the value FileNo left.
    core::SearchKind = kUnchanged;
    NextFormConnection = 0;
    ASSERT_TRUE(main_->Item(command.item).Enabled());
    main_->Item(command.item).PerformClick();
    // For doctarq this rests on the OS.DAZ file written in the constructor; without it start-up
    // hides the item.
    ASSERT_TRUE(main_->Item(command.item).Visible());
    DoubleForm* form = Opened(form_name);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // Compares the value the form saw while loading, not the one after the click, so a command
    // that set the kind too late would fail.
    EXPECT_EQ(form->kind_at_load, command.kind);
    EXPECT_EQ(form->connection_at_load, command.sets_connection ? core::MainConnection : 0);
    EXPECT_EQ(main_->MousePointer(), forms::vbDefault);

    // Chosen again: the open form comes back, restored where the command restores.
    form->SetWindowState(forms::vbMinimized);
    // The form is minimised and still loaded, so this click must find the same object: equal
    // pointer, and a load count that stays at 1.
    main_->Item(command.item).PerformClick();
    EXPECT_EQ(Opened(form_name), form);
    EXPECT_EQ(form->loads, 1);
    EXPECT_EQ(form->WindowState() == forms::vbNormal, command.restores);
    // Leaves no form open for the next command. If two commands share a form, the second would
    // otherwise meet the first one's values at load.
    form->Unload();
  }
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

TEST_F(SearchMenuTest, FileNumberListKnowsTheMainWindowAndTheExtendedSearchItsKey) {
  main_->Item("FileNo").PerformClick();
  EXPECT_EQ(Opened("FileNumberList")->mdi_parent, main_);
  // The sample defines extended fields of both kinds: start-up leaves both items on.
  EXPECT_TRUE(main_->Item("extends").Enabled());
  EXPECT_TRUE(main_->Item("extendeddocs").Enabled());
  // The FileNo click above has already set the connection, so it is cleared to show that the
  // extended search sets it by itself.
  NextFormConnection = 0;
  main_->extendeddocs_Click();
  EXPECT_EQ(Opened("frmextsearch")->connection_at_load, core::MainConnection);
  // The key tells the two variants of the one form apart: C11 for documents, C10 for files.
  EXPECT_EQ(Opened("frmextsearch")->key_at_load, "C11");
  EXPECT_EQ(Opened("frmextsearch")->Caption(), "Document Extended Metadata Search");
}

TEST_F(SearchMenuTest, OnlyOneVariantOfTheExtendedSearchIsOpenAtATime) {
  main_->extendeddocs_Click();
  // Refused, because the form is already open as the other variant. The prompt quotes the caption
  // of the open window, not of the one asked for.
  main_->extends_Click();
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("Please close the 'Document Extended Metadata Search' window before continuing."));
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Search");
  // The refused command must leave the key alone, since the open form still works under C11.
  EXPECT_EQ(ExtendedSearchKey, "C11");
  EXPECT_EQ(Opened("frmextsearch")->Caption(), "Document Extended Metadata Search");

  // With the form gone the other variant may open, and the refusal is then checked in the opposite
  // direction.
  Opened("frmextsearch")->Unload();
  main_->extends_Click();
  EXPECT_EQ(Opened("frmextsearch")->key_at_load, "C10");
  EXPECT_EQ(Opened("frmextsearch")->Caption(), "File Extended Metadata Search");
  main_->extendeddocs_Click();
  // Prompts pile up over the test, so the last one is taken; the first refusal is still in the
  // list.
  EXPECT_EQ(h_.Ui().Prompts().back(), "Please close the 'File Extended Metadata Search' window before continuing.");
  EXPECT_EQ(ExtendedSearchKey, "C10");
}

TEST_F(SearchMenuTest, ToDoStaysShutWhileItsListLoads) {
  // Minus one stands for true, as it does for StartupComplete. While it is set, the click still
  // sets kind and connection and puts the pointer back, but loads no form.
  ToDoLoading = -1;
  core::SearchKind = 0;
  NextFormConnection = 0;
  main_->Item("todo1").PerformClick();
  ToDoLoading = 0;
  EXPECT_EQ(LoadedForm("ToDo"), nullptr);
  EXPECT_EQ(core::SearchKind, 7);
  EXPECT_EQ(NextFormConnection, core::MainConnection);
  EXPECT_EQ(main_->MousePointer(), forms::vbDefault);
}

TEST_F(SearchMenuTest, WindowsMenuEnablesWhatTheOpenWindowsAllow) {
  const char* arranging[] = {"close_all", "minim", "tileHorizontal", "tileVertical", "cascad", "arrangeIcons"};
  // The handler works out the enabled states afresh, so it is called after each change of a window
  // and before the states are read. The main window alone enables none of the six items.
  main_->windowsmnu_Click();
  for (const char* item : arranging) EXPECT_FALSE(main_->Item(item).Enabled()) << item;

  main_->Item("filetext").PerformClick();
  Opened("sdk0")->SetWindowState(forms::vbMinimized);
  main_->windowsmnu_Click();
  // The one child is minimised: there is an icon to arrange and nothing left to minimise. Once it
  // is normal again, both answers turn round.
  EXPECT_TRUE(main_->Item("arrangeIcons").Enabled());
  EXPECT_FALSE(main_->Item("minim").Enabled());
  EXPECT_TRUE(main_->Item("cascad").Enabled());
  EXPECT_TRUE(main_->Item("close_all").Enabled());

  Opened("sdk0")->SetWindowState(forms::vbNormal);
  main_->windowsmnu_Click();
  EXPECT_FALSE(main_->Item("arrangeIcons").Enabled());
  EXPECT_TRUE(main_->Item("minim").Enabled());

  // Minimise All leaves the main window; Cascade restores what it minimised.
  main_->Item("minim").PerformClick();
  EXPECT_EQ(Opened("sdk0")->WindowState(), forms::vbMinimized);
  EXPECT_NE(main_->WindowState(), forms::vbMinimized);
  main_->Item("cascad").PerformClick();
  EXPECT_EQ(Opened("sdk0")->WindowState(), forms::vbNormal);
  main_->Item("close_all").PerformClick();
  // The one form left is the main window, and closing the children must not ask the program to
  // quit.
  EXPECT_EQ(forms::Forms().Count(), 1);
  EXPECT_FALSE(QuitRequested());
}

TEST_F(SearchMenuTest, ToDoIsShownOnActivationUnlessTheLevelSwitchIsN) {
  // Fills all 44 switches with N; the test then changes just the first, which is the one that
  // decides about To Do.
  core::CodeSwitches2.assign(44, "N");
  h_.Activate(*main_);
  main_->RaiseActivate();
  EXPECT_FALSE(main_->Item("todo1").Visible());
  core::CodeSwitches2[0] = "Y";
  // The switch is read on activation, so the window has to lose and regain it before the new value
  // shows.
  main_->RaiseDeactivate();
  main_->RaiseActivate();
  EXPECT_TRUE(main_->Item("todo1").Visible());
  EXPECT_TRUE(main_->Item("todo1").Enabled());
}

// A search form with the controls a lock treats apart.
class LockedForm : public forms::Form {
 public:
  LockedForm() : Form("lockme") {
    SetMdiChild(true);
    frame = Add<forms::Frame>("Frame1");
    label = Add<forms::Label>("Label1");
    chosen = Add<forms::OptionButton>("optAll");
    other = Add<forms::OptionButton>("optAny");
    words = Add<forms::TextBox>("txtWords");
    disabled = Add<forms::TextBox>("txtOff");
  }
  forms::Frame* frame;
  forms::Label* label;
  forms::OptionButton *chosen, *other;
  forms::TextBox *words, *disabled;
};

TEST_F(SearchMenuTest, NestedSearchLocksKeepExitOffUntilTheLastUnlockAndRestoreEveryControl) {
  LockedForm& first = forms::Load<LockedForm>();
  // Sets up the two special cases: a chosen option that the lock spares, and a box already
  // disabled that the unlock must not enable.
  first.chosen->SetValue(true);
  first.disabled->SetEnabled(false);
  forms::Form& second = forms::Load<DoubleForm>("sak0", "d_text_search");

  LockFormDuringSearch(first, -1);
  EXPECT_FALSE(first.words->Enabled());
  EXPECT_FALSE(first.other->Enabled());
  EXPECT_TRUE(first.chosen->Enabled()) << "the chosen option stays";
  EXPECT_TRUE(first.frame->Enabled());
  EXPECT_TRUE(first.label->Enabled());
  // Minus one locks and zero unlocks. The depth goes from 1 to 2 and back to 1 here, so the menus
  // have to stay off until the first form is unlocked too.
  LockFormDuringSearch(second, -1);
  LockFormDuringSearch(second, 0);
  EXPECT_FALSE(main_->Item("finish").Enabled()) << "the first search still runs";
  EXPECT_FALSE(main_->Item("windowsmnu").Enabled());

  // The user's close is refused while a search holds the menus.
  EXPECT_FALSE(main_->RunUnload(forms::vbFormControlMenu));
  EXPECT_TRUE(main_->IsLoaded());
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Word search is still in progress"));

  LockFormDuringSearch(first, 0);
  EXPECT_TRUE(main_->Item("finish").Enabled());
  EXPECT_TRUE(main_->Item("windowsmnu").Enabled());
  EXPECT_TRUE(first.words->Enabled());
  EXPECT_TRUE(first.other->Enabled());
  EXPECT_FALSE(first.disabled->Enabled()) << "disabled before the lock, disabled after it";
  EXPECT_EQ(MenuLockDepth(), 0);
}

TEST_F(SearchMenuTest, MenusSwitchedOnAgainKeepCommandsOfMissingFormsOff) {
  // Taken away after start-up, so switching the menus on again has to check for the form at that
  // moment and cannot rely on what start-up found.
  UnregisterForm("pak0");
  EnableTextSearchMenus(0);
  for (const char* item : {"filetext", "Filephrase", "doctext", "docphrase", "boxtext", "boxphrase", "global"})
    EXPECT_FALSE(main_->Item(item).Enabled()) << item;
  EnableTextSearchMenus(-1);
  EXPECT_TRUE(main_->Item("doctext").Enabled());
  EXPECT_FALSE(main_->Item("docphrase").Enabled()) << "its form is not available";

  UnregisterForm("GlobalSearch");
  DisableMainMenus();
  for (const char* menu : {"file", "documents", "windowsmnu", "mnhelp", "box", "SpaceMenu", "global", "todo1"})
    EXPECT_FALSE(main_->Item(menu).Enabled()) << menu;
  EXPECT_TRUE(main_->Item("atts").Enabled());
  EnableMainMenus();
  EXPECT_TRUE(main_->Item("file").Enabled());
  EXPECT_TRUE(main_->Item("todo1").Enabled());
  EXPECT_FALSE(main_->Item("global").Enabled());
}

TEST_F(SearchMenuTest, HelpOpensTheProgramsHelpFile) {
  core::ChooseHelpFile();
  main_->Item("helpcontents").PerformClick();
  main_->Item("helpsearch").PerformClick();
  // Ends the test unless both calls were made, since the lines below index them. Contents comes
  // first and the keyword search second, in the order of the clicks.
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 2u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].command, forms::HELP_CONTEXT);
  EXPECT_EQ(h_.Ui().HelpCalls()[1].command, forms::HELP_PARTIALKEY);
  EXPECT_EQ(h_.Ui().HelpCalls()[1].data, "") << "the whole index";
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, core::HelpFile);
  EXPECT_TRUE(core::HelpFile.ends_with("ZIREDAR.OVA"));
  EXPECT_EQ(Value("HELPFILE"), core::HelpFile);
}

}  // namespace
}  // namespace brev::app::testing
