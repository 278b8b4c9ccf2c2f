// The focus hooks over real forms: the focus table per control kind, the
// combo box drop-down, colours set before and after forms are hooked, keys,
// control arrays forwarded by their form, and re-hooking a hooked form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "corvand/controls.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/list_controls.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::hooks {
namespace {

using namespace brev::forms;
using forms::testing::Harness;

constexpr Colour kYellow = Rgb(255, 255, 192);
constexpr Colour kBlue = Rgb(0, 0, 128);
constexpr Colour kTeal = Rgb(0, 128, 128);

// A form with one control of each kind the hooks care about; it hooks itself
// on load and forwards the focus events of its control array.
class SampleForm : public Form {
 public:
  explicit SampleForm(clsControls& hooks) : Form("frmSample"), hooks_(hooks) {
    Move(0, 0, 7200, 4800);
    SetCaption("Hooked sample");
    lblName = Add<Label>("lblName");
    lblName->SetCaption("&Name");
    lblName->Move(120, 150, 1200, 285);
    txtName = Add<TextBox>("txtName");
    txtName->Move(1440, 120, 2400, 315);
    mskDate = Add<MaskEdBox>("mskDate");
    mskDate->SetMask("##/##/####");
    mskDate->Move(1440, 540, 1500, 315);
    txtLocked = Add<TextBox>("txtLocked");
    txtLocked->SetLocked(true);
    txtLocked->Move(1440, 960, 2400, 315);
    cboKind = Add<ComboBox>("cboKind");
    cboKind->Move(1440, 1380, 2400, 315);
    cboList = Add<ComboBox>("cboList");
    cboList->SetStyle(vbComboDropdownList);
    cboList->Move(4080, 1380, 2400, 315);
    lstCodes = Add<ListBox>("lstCodes");
    lstCodes->Move(120, 1860, 1800, 1200);
    lvwResults = Add<ListView>("lvwResults");
    lvwResults->Move(2040, 1860, 2400, 1200);
    tvwTree = Add<TreeView>("tvwTree");
    tvwTree->Move(4560, 1860, 1200, 1200);
    grdGrid = Add<MSFlexGrid>("grdGrid");
    grdGrid->Move(5880, 1860, 1200, 1200);
    fraOptions = Add<Frame>("fraOptions");
    fraOptions->SetCaption("Search");
    fraOptions->Move(120, 3180, 3000, 900);
    optWords = Add<SSOption>("optWords", In(*fraOptions));
    optWords->SetCaption("Words");
    optWords->Move(120, 300, 1300, 285);
    for (int i = 0; i < 2; ++i) {
      txtField[i] = Add<TextBox>("txtField", Member(i));
      txtField[i]->Move(3360 + i * 1200, 3300, 1080, 315);
      txtField[i]->GotFocus.Connect([this, i] { txtField_GotFocus(i); });
      txtField[i]->LostFocus.Connect([this, i] { txtField_LostFocus(i); });
    }
    cmdOK = Add<CommandButton>("cmdOK");
    cmdOK->SetCaption("&OK");
    cmdOK->Move(5760, 3720, 1080, 375);
    mnuFile = AddMenu("mnuFile", "&File");
    tmrPoll = Add<Timer>("tmrPoll");
  }

  Label* lblName;
  TextBox* txtName;
  MaskEdBox* mskDate;
  TextBox* txtLocked;
  ComboBox* cboKind;
  ComboBox* cboList;
  ListBox* lstCodes;
  ListView* lvwResults;
  TreeView* tvwTree;
  MSFlexGrid* grdGrid;
  Frame* fraOptions;
  SSOption* optWords;
  TextBox* txtField[2];
  CommandButton* cmdOK;
  Menu* mnuFile;
  Timer* tmrPoll;

  clsControl& Entry(Control& control) { return hooks_.Item(hooks_.GenerateKey(*this, control)); }
  TextBox* AddField(int index) { return Add<TextBox>("txtField", Member(index)); }

 protected:
  void Form_Load() override { hooks_.HookForm(*this); }
  void Form_Unload(int&) override { hooks_.UnHookForm(*this); }

 private:
  // Members of a control array reach their entries through the form.
  void txtField_GotFocus(int Index) { Entry(*txtField[Index]).GotFocus(); }
  void txtField_LostFocus(int Index) { Entry(*txtField[Index]).LostFocus(); }

  clsControls& hooks_;
};

class HooksTest : public ::testing::Test {
 protected:
  std::unique_ptr<clsControls> hooks = CreateControls();
  Harness h;  // unloads (and so unhooks) the forms before the registry goes
};

TEST_F(HooksTest, TextBoxTakesFocusColourSelectsAllAndIsTrimmedAndUpperCasedOnFocusOut) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  form.txtName->SetText("abc  ");
  h.Focus(form, "txtName");
  EXPECT_EQ(form.txtName->BackColor(), kYellow);
  EXPECT_EQ(form.txtName->SelStart(), 0);
  EXPECT_EQ(form.txtName->SelLength(), 5);
  h.Focus(form, "mskDate");
  EXPECT_EQ(form.txtName->Text(), "abc");
  EXPECT_EQ(form.txtName->BackColor(), kColourWindowBackground);

  form.Entry(*form.txtName).SetUppercase(true);
  h.Type(form, "txtName", " d ");  // replaces the selected text
  h.Focus(form, "txtLocked");
  EXPECT_EQ(form.txtName->Text(), " D");
}

// Entering a field with the Tab key selects its whole text too, masked
// boxes included.
TEST_F(HooksTest, TabIntoAFieldSelectsItsWholeText) {
  auto& form = h.Load<SampleForm>(*hooks);
  form.mskDate->SetText("01052024");
  form.txtLocked->SetLocked(false);
  form.txtLocked->SetText("next");
  h.Key(form, "txtName", Qt::Key_Tab);
  ASSERT_EQ(form.mskDate->Widget(), QApplication::focusWidget());
  EXPECT_EQ(form.mskDate->SelStart(), 0);
  EXPECT_EQ(form.mskDate->SelLength(), 10);
  QTest::keyClick(form.mskDate->Widget(), Qt::Key_Tab);
  ASSERT_EQ(form.txtLocked->Widget(), QApplication::focusWidget());
  EXPECT_EQ(form.txtLocked->SelLength(), 4);
}

TEST_F(HooksTest, MaskedBoxIsUpperCasedButNeverTrimmed) {
  auto& form = h.Load<SampleForm>(*hooks);
  form.mskDate->SetMask("&&&&&");
  form.Entry(*form.mskDate).SetUppercase(true);
  h.Type(form, "mskDate", "ab ");
  h.Focus(form, "txtName");
  EXPECT_EQ(form.mskDate->Text(), "AB __");
  EXPECT_EQ(form.mskDate->BackColor(), kColourWindowBackground);
}

// The focus table by control kind, driven through the entries as a form
// forwarding the events would: colour while focused, select-all, trim.
TEST_F(HooksTest, FocusRulesFollowTheKindAndStateOfEachControl) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  form.cboKind->SetText("kind  ");
  form.cboList->AddItem("entry  ");
  form.cboList->SetListIndex(0);
  form.txtLocked->SetText("locked  ");
  TextBox& disabled = *form.txtName;
  disabled.SetText("off  ");
  disabled.SetEnabled(false);

  struct Case {
    const char* what;
    Control* control;
    bool coloured;
    bool selected;
    std::string text_after;  // empty: the control has no text to check
  } cases[] = {
      {"drop-down combo", form.cboKind, true, true, "kind"},
      {"drop-down list combo", form.cboList, true, false, "entry  "},
      {"locked text box", form.txtLocked, true, false, "locked  "},
      {"disabled text box", &disabled, true, false, "off  "},
      {"list box", form.lstCodes, true, false, ""},
      {"list view", form.lvwResults, true, false, ""},
      {"tree view", form.tvwTree, false, false, ""},
      {"flex grid", form.grdGrid, false, false, ""},
      {"button", form.cmdOK, false, false, "&OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Colour before = c.control->BackColor();
    clsControl& entry = form.Entry(*c.control);
    entry.GotFocus();
    EXPECT_EQ(c.control->BackColor(), c.coloured ? kYellow : before);
    if (c.selected) {
      EXPECT_EQ(static_cast<ComboBox*>(c.control)->SelLength(), 6);
    }
    entry.LostFocus();
    EXPECT_EQ(c.control->BackColor(), before);
    if (!c.text_after.empty()) {
      EXPECT_EQ(c.control->Text(), c.text_after);
    }
  }
  // Menus and timers have entries whose focus calls change nothing.
  EXPECT_NO_THROW(form.Entry(*form.mnuFile).GotFocus());
  EXPECT_NO_THROW(form.Entry(*form.tmrPoll).LostFocus());
}

TEST_F(HooksTest, SwitchesAndSecondControl) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  clsControl& name = form.Entry(*form.txtName);
  name.SetControl2(form.lblName);
  form.txtName->SetText("x  ");
  name.GotFocus();
  EXPECT_EQ(form.lblName->BackColor(), kYellow);  // follows the field
  name.LostFocus();
  EXPECT_EQ(form.lblName->BackColor(), kColourWindowBackground);

  form.lblName->SetBackColor(kTeal);
  name.SetIgnoreFocusColourChange(true);
  name.SetIgnoreFocusSelectAll(true);
  form.txtName->SetText("y  ");
  name.GotFocus();
  EXPECT_EQ(form.txtName->BackColor(), kColourWindowBackground);
  EXPECT_EQ(form.lblName->BackColor(), kTeal);
  EXPECT_EQ(form.txtName->SelLength(), 0);
  name.LostFocus();
  EXPECT_EQ(form.txtName->Text(), "y");  // trimming still happens

  // Got focus twice: the second saves the focus colour as the one to give back.
  name.SetIgnoreFocusColourChange(false);
  name.GotFocus();
  name.GotFocus();
  name.LostFocus();
  EXPECT_EQ(form.txtName->BackColor(), kYellow);
}

TEST_F(HooksTest, MandatoryFieldsShowTheirLabelBoldAndOnlyLabelsAreLabels) {
  auto& form = h.Load<SampleForm>(*hooks);
  clsControl& name = form.Entry(*form.txtName);
  name.SetMandatory(true);
  EXPECT_FALSE(form.lblName->FontBold());
  name.SetLabel(form.lblName);
  EXPECT_TRUE(form.lblName->FontBold());
  name.SetMandatory(false);
  EXPECT_FALSE(form.lblName->FontBold());
  try {
    name.SetLabel(form.txtLocked);
    FAIL() << "a text box taken as label";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Number(), kErrTypeMismatch);
  }
  EXPECT_EQ(name.Label(), form.lblName);
}

TEST_F(HooksTest, ComboDropDownRunsFocusOutAndInAndSwallowsTheNextGotFocus) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  ComboBox& combo = *form.cboKind;
  combo.SetText("abc  ");
  combo.GotFocus.Raise();
  combo.DropDown.Raise();
  EXPECT_EQ(combo.Text(), "abc");  // trimmed by the focus-out half
  EXPECT_EQ(combo.SelLength(), 3);  // and selected again
  EXPECT_EQ(combo.BackColor(), kYellow);
  combo.GotFocus.Raise();  // swallowed: the colour to give back stays the field's own
  combo.LostFocus.Raise();
  EXPECT_EQ(combo.BackColor(), kColourWindowBackground);

  // The flag goes with the next focus out: the got-focus after it counts.
  combo.DropDown.Raise();
  combo.LostFocus.Raise();
  combo.GotFocus.Raise();
  EXPECT_EQ(combo.BackColor(), kYellow);
  combo.LostFocus.Raise();

  // Opening the list for real raises the drop-down too.
  combo.SetText("def  ");
  h.Focus(form, "cboKind");
  combo.ShowDropDown();
  h.Process();
  EXPECT_EQ(combo.Text(), "def");
  static_cast<QComboBox*>(combo.Widget())->hidePopup();
  h.Process();
  EXPECT_EQ(combo.BackColor(), kYellow);
}

TEST_F(HooksTest, BackColourReachesOnlyFormsHookedLater) {
  auto& first = h.Load<SampleForm>(*hooks);
  hooks->SetBackColour(kTeal);
  EXPECT_EQ(first.BackColor(), kColourButtonFace);
  EXPECT_EQ(first.fraOptions->BackColor(), kColourButtonFace);

  auto& second = h.Load<SampleForm>(*hooks);
  EXPECT_EQ(second.BackColor(), kTeal);
  for (Control* c : std::initializer_list<Control*>{second.fraOptions, second.optWords, second.lblName})
    EXPECT_EQ(c->BackColor(), kTeal) << c->Name();
  for (Control* c : std::initializer_list<Control*>{second.txtName, second.cmdOK, second.lstCodes})
    EXPECT_NE(c->BackColor(), kTeal) << c->Name();
}

// Drive and folder lists: no form builds one, so the runtime has no class for
// them; a control of their kind is enough for the hooks' type test.
template <ControlKind kind>
class ListOfKind : public Control {
 public:
  ListOfKind(Container& in, std::string name, std::optional<int> index)
      : Control(in, std::move(name), kind, index, new QListWidget, true) {
    InitColours(kColourWindowBackground, kColourWindowText);
  }
};

// One control of every kind the hooks tell apart, and some they do not.
class KindsForm : public Form {
 public:
  explicit KindsForm(clsControls& hooks) : Form("frmKinds"), hooks_(hooks) {
    Move(0, 0, 9000, 6000);
    auto* tabs = Add<SSActiveTabs>("tabPages");
    tabs->AddTab("One");
    Add<TextBox>("txtOnTab", In(tabs->Page(0)));
    Add<TextBox>("txtBox");
    Add<ComboBox>("cboBox");
    Add<ListBox>("lstBox");
    Add<ListOfKind<ControlKind::DriveListBox>>("drvDrive");
    Add<ListOfKind<ControlKind::DirListBox>>("dirFolder");
    Add<Frame>("fraFrame");
    Add<PictureBox>("picPicture");
    Add<Label>("lblLabel");
    Add<MaskEdBox>("mskMasked");
    Add<ListView>("lvwView");
    Add<TreeView>("tvwTree");
    Add<MSFlexGrid>("grdGrid");
    Add<SSFrame>("fra3D");
    Add<SSOption>("opt3D");
    Add<SSCheck>("chk3D");
    Add<OptionButton>("optPlain");
    Add<CheckBox>("chkPlain");
    Add<SSPanel>("pnlPanel");
    Add<CommandButton>("cmdButton");
    Add<SSCommand>("cmd3D");
    Add<Image>("imgImage");
  }
  clsControl& Entry(std::string_view name) { return hooks_.Item(hooks_.GenerateKey(*this, *FindControl(name))); }

 protected:
  void Form_Load() override { hooks_.HookForm(*this); }
  void Form_Unload(int&) override { hooks_.UnHookForm(*this); }

 private:
  clsControls& hooks_;
};

// Every row of the kinds table: which kinds take the back colour when their
// form is hooked, which take the focus colour from their entry, and which
// have a wrapper that follows their own focus events.
TEST_F(HooksTest, EachKindTakesItsPartOfTheFocusAndBackColours) {
  hooks->SetBackColour(kTeal);
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<KindsForm>(*hooks);
  struct Case {
    const char* name;
    bool back_colour;
    bool focus_colour;
    bool followed;  // its own got-focus event reaches the entry
  } cases[] = {
      {"txtBox", false, true, true},       {"txtOnTab", false, true, true},
      {"cboBox", false, true, true},       {"lstBox", false, true, true},
      {"drvDrive", false, true, false},    {"dirFolder", false, true, false},
      {"fraFrame", true, false, false},    {"picPicture", true, false, false},
      {"lblLabel", true, false, false},    {"mskMasked", false, true, true},
      {"lvwView", false, true, true},      {"tvwTree", false, false, false},
      {"grdGrid", false, false, false},    {"tabPages", true, false, false},
      {"fra3D", true, false, false},       {"opt3D", true, false, false},
      {"chk3D", true, false, false},       {"optPlain", false, false, false},
      {"chkPlain", false, false, false},   {"pnlPanel", false, false, false},
      {"cmdButton", false, false, false},  {"cmd3D", false, false, false},
      {"imgImage", false, false, false},
  };
  EXPECT_EQ(form.BackColor(), kTeal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control& control = *form.FindControl(c.name);
    const Colour own = control.BackColor();
    EXPECT_EQ(own == kTeal, c.back_colour);
    control.GotFocus.Raise();
    EXPECT_EQ(control.BackColor(), c.followed ? kYellow : own);
    control.LostFocus.Raise();
    EXPECT_EQ(control.BackColor(), own);
    clsControl& entry = form.Entry(c.name);
    entry.GotFocus();
    EXPECT_EQ(control.BackColor(), c.focus_colour ? kYellow : own);
    entry.LostFocus();
    EXPECT_EQ(control.BackColor(), own);
  }
}

TEST_F(HooksTest, FocusColourReachesEntriesMadeBefore) {
  auto& form = h.Load<SampleForm>(*hooks);  // hooked before any colour: white
  form.Entry(*form.txtName).GotFocus();
  EXPECT_EQ(form.txtName->BackColor(), kColourWhite);
  form.Entry(*form.txtName).LostFocus();
  hooks->SetFocusColour(kBlue);
  h.Focus(form, "txtName");
  EXPECT_EQ(form.txtName->BackColor(), kBlue);
}

TEST_F(HooksTest, KeysNameFormControlIndexAndHandle) {
  auto& form = h.Load<SampleForm>(*hooks);
  const std::string form_handle = std::to_string(form.hWnd());
  EXPECT_EQ(hooks->GenerateKey(form, *form.txtName), "frmSample.txtName.0." + std::to_string(*form.txtName->hWnd()));
  EXPECT_EQ(hooks->GenerateKey(form, *form.lblName), "frmSample.lblName.0." + form_handle);
  EXPECT_EQ(hooks->GenerateKey(form, *form.txtField[1]), "frmSample.txtField.1." + form_handle);
  EXPECT_EQ(hooks->GenerateKey(form, *form.mnuFile), "frmSample.mnuFile.0." + form_handle);

  // Every control has an entry, in the Controls order; keys ignore case.
  std::vector<clsControl*> all = hooks->NewEnum();
  ASSERT_EQ(all.size(), form.Controls().size());
  EXPECT_EQ(all[1], &form.Entry(*form.txtName));
  EXPECT_EQ(&hooks->Item(2), all[1]);
  EXPECT_EQ(&hooks->Item("FRMSAMPLE.TXTNAME.0." + std::to_string(*form.txtName->hWnd())), all[1]);

  struct Miss {
    std::function<void()> lookup;
    int error;
  } misses[] = {{[&] { hooks->Item("frmSample.nothing.0.1"); }, kErrInvalidCall},
                {[&] { hooks->Item(0); }, kErrSubscript},
                {[&] { hooks->Item(static_cast<int>(all.size()) + 1); }, kErrSubscript}};
  for (const Miss& m : misses) {
    try {
      m.lookup();
      ADD_FAILURE() << "found";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.Number(), m.error);
    }
  }
}

TEST_F(HooksTest, ControlArrayMembersGetNoWrapperAndAreForwardedByTheirForm) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  form.txtField[1]->SetText("q  ");
  h.Focus(form, "txtField", 1);
  EXPECT_EQ(form.txtField[1]->BackColor(), kYellow);  // once, through the form's own handler
  h.Focus(form, "txtName");
  EXPECT_EQ(form.txtField[1]->BackColor(), kColourWindowBackground);
  EXPECT_EQ(form.txtField[1]->Text(), "q");

  // A member added after HookForm has no entry.
  TextBox* late = form.AddField(2);
  EXPECT_THROW(form.Entry(*late), RunTimeError);
}

TEST_F(HooksTest, TwoInstancesOfOneFormHaveTheirOwnEntries) {
  auto& one = h.Load<SampleForm>(*hooks);
  auto& two = h.Load<SampleForm>(*hooks);
  EXPECT_EQ(hooks->NewEnum().size(), one.Controls().size() * 2);
  EXPECT_NE(&one.Entry(*one.lblName), &two.Entry(*two.lblName));
  one.Unload();
  EXPECT_EQ(hooks->NewEnum().size(), two.Controls().size());
  EXPECT_NO_THROW(two.Entry(*two.txtName));
}

// Hooking a hooked form again must leave no second entry following the
// controls' events: that one would save the focus colour as the colour to
// give back, and the field would stay coloured after it loses the focus.
TEST_F(HooksTest, SecondHookOfAFormLeavesNoOrphanAndUnhookDetachesEverything) {
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  const size_t entries = hooks->NewEnum().size();
  hooks->HookForm(form);
  EXPECT_EQ(hooks->NewEnum().size(), entries);
  h.Focus(form, "txtName");
  h.Focus(form, "txtLocked");
  EXPECT_EQ(form.txtName->BackColor(), kColourWindowBackground);

  hooks->UnHookForm(form);
  EXPECT_TRUE(hooks->NewEnum().empty());
  EXPECT_THROW(form.Entry(*form.txtName), RunTimeError);
  h.Focus(form, "txtName");
  EXPECT_EQ(form.txtName->BackColor(), kColourWindowBackground);
  hooks->UnHookForm(form);  // keys not present are skipped
}

// The hooked sample as the user sees it: the focused field in the focus
// colour, the mandatory label bold, containers in the back colour.
TEST_F(HooksTest, HookedFormRendersWithFocusColourAndBackColour) {
  hooks->SetBackColour(Rgb(212, 224, 240));
  hooks->SetFocusColour(kYellow);
  auto& form = h.Load<SampleForm>(*hooks);
  form.Entry(*form.txtName).SetLabel(form.lblName);
  form.Entry(*form.txtName).SetMandatory(true);
  form.txtName->SetText("Smith");
  form.cboKind->SetText("Folder");
  form.mskDate->SetText("01052024");
  form.lstCodes->AddItem("ARCH\tArchive");
  form.lstCodes->AddItem("CURR\tCurrent");
  form.lvwResults->AddColumn("Number", 1200);
  form.lvwResults->AddColumn("Title", 1200);
  form.lvwResults->SetSubItem(form.lvwResults->AddItem("F-001"), 1, "Leases");
  form.tvwTree->AddNode("", "r", "Root");
  form.grdGrid->SetTextMatrix(0, 1, "Col");
  h.Focus(form, "txtName");
  QImage shot = form.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const char* out = std::getenv("HOOKS_SCREENSHOT");
  if (out != nullptr) shot.save(QString::fromLocal8Bit(out));
  // Inside the focused field, away from its text, and on the bare form.
  QWidget* field = form.txtName->Widget();
  QPoint inside = field->mapTo(&form, QPoint(field->width() - 6, field->height() / 2));
  EXPECT_EQ(shot.pixelColor(inside), ToQColor(kYellow));
  EXPECT_EQ(shot.pixelColor(form.width() - 4, form.height() / 2 - 20), QColor(212, 224, 240));
  EXPECT_TRUE(form.lblName->FontBold());
}

}  // namespace
}  // namespace brev::hooks
