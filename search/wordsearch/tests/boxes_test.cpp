// The boxes of the phrase forms: date boxes (select-all, the check on
// leaving, masks over activations), the code lists filled at their first
// drop-down, keywords picked into the phrase and text dropped on it.
#include <QApplication>
#include <filesystem>

#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/pick_values.h"
#include "core/scope_exit.h"
#include "forms/list_controls.h"
#include "profile/profile.h"
#include "phrase_fixture.h"
#include "wordsearch/code_list_box.h"
#include "wordsearch/keyword_insertion.h"

namespace brev::wordsearch::testing {
namespace {

using BoxesTest = PhraseFormsTest;

forms::MaskEdBox& Box(forms::Form& form, const char* name) {
  return static_cast<forms::MaskEdBox&>(*form.FindControl(name));
}

// Leaving a box checks its date as the date-entry switch says: the strict
// check refuses an impossible date and keeps the focus; the lenient one lets
// it pass as typed, for the restriction stage to check.
TEST_F(BoxesTest, EnteringABoxSelectsItAndAnImpossibleDateIsCheckedAsTheSwitchSays) {
  forms::Form& folders = AtStageTwo(false);
  h_.Type(folders, "Created_From", "01022001");
  h_.Focus(folders, "Created_To");
  h_.Focus(folders, "Created_From");
  EXPECT_EQ(Box(folders, "Created_From").SelStart(), 0);
  EXPECT_EQ(Box(folders, "Created_From").SelLength(), 10);

  const std::string kept_switch = core::DateEntrySwitch;
  const core::ScopeExit put_back([&] { core::DateEntrySwitch = kept_switch; });
  const auto leave_with_impossible_date = [&](forms::Form& form, const char* box, const char* next) {
    for (const char* entry_switch : {"Y", "N"}) {
      SCOPED_TRACE(std::string(box) + " " + entry_switch);
      core::DateEntrySwitch = entry_switch;
      const bool refused = core::DateEntrySwitch == "Y";
      h_.Type(form, box, "31022001");
      h_.Click(form, next);
      const std::vector<std::string> message = {"Please enter a valid date"};
      EXPECT_EQ(NewPrompts(), refused ? message : std::vector<std::string>{});
      EXPECT_EQ(QApplication::focusWidget(), form.FindControl(refused ? box : next)->Widget());
      EXPECT_EQ(form.FindControl(box)->Text(), "31/02/2001") << "the typed text stays";
    }
  };
  leave_with_impossible_date(folders, "Created_From", "Closed_From");
  leave_with_impossible_date(AtStageTwo(true), "Sent_To", "EvDate1_From");
}

// Under the lenient check a year-first date whose day lacks a digit gets no
// verdict: in every search form of words and phrases the box keeps the focus,
// with no message and the text as typed, and the whole date then passes.
using EverySearchFormTest = StandardBoxesTest;

TEST_F(EverySearchFormTest, ALenientDateWithoutAVerdictKeepsTheFocusInEveryForm) {
  std::filesystem::create_directories(std::filesystem::path(profile::UserSettingsFile()).parent_path());
  ASSERT_NE(::WriteProfileString("intl", "sShortDate", "yyyy/MM/dd"), 0);
  const std::string kept_switch = core::DateEntrySwitch;
  const core::ScopeExit put_back([&] {
    core::DateEntrySwitch = kept_switch;
    ::WriteProfileString("intl", "sShortDate", nullptr);
  });
  core::DateEntrySwitch = "N";
  const struct {
    const char *command, *form, *words, *search, *box, *next;
  } kForms[] = {
      {"docphrase", "pak0", "zebra", "OK", "Sent_To", "EvDate1_From"},
      {"Filephrase", "pdk0", "zebra", "OK", "Created_From", "Closed_From"},
      {"doctext", "sak0", "zebra", "ok", "Dated_From", "Dated_To"},
      {"filetext", "sdk0", "zebra", "ok", "Created_From", "Created_To"},
      // The box forms last: while one is open the others' menu items are off.
      {"boxtext", "sboc", "pelican", "ok", "Created_From", "Created_To"},
      {"boxphrase", "PBK0", "pelican harbour", "cmdOk", "created_from", "Created_to"},
  };
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.form);
    forms::Form& form = Open(f.command, f.form);
    h_.Type(form, "Text1", f.words);
    h_.Click(form, f.search);
    ASSERT_TRUE(form.FindControl(f.box)->Visible()) << "in the restriction stage";
    NewPrompts();
    EXPECT_EQ(Box(form, f.box).Mask(), "####/##/##");

    h_.Type(form, f.box, "1999051");
    h_.Click(form, f.next);
    EXPECT_EQ(QApplication::focusWidget(), form.FindControl(f.box)->Widget());
    EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
    EXPECT_EQ(form.FindControl(f.box)->Text(), "1999/05/1_");

    h_.Type(form, f.box, "2");  // the day's missing digit, where the cursor stayed
    h_.Click(form, f.next);
    EXPECT_EQ(QApplication::focusWidget(), form.FindControl(f.next)->Widget());
    EXPECT_EQ(form.FindControl(f.box)->Text(), "1999/05/12");
    form.Unload();
  }
}

TEST_F(BoxesTest, TypedDatesSurviveActivationUntilTheDateOrderChanges) {
  forms::Form& documents = AtStageTwo(true);
  forms::Form& folders = Open("Filephrase", "pdk0");
  h_.Activate(documents);
  h_.Type(documents, "Dated_From", "12032001");
  h_.Activate(folders);
  h_.Activate(documents);
  EXPECT_EQ(documents.FindControl("Dated_From")->Text(), "12/03/2001");

  std::filesystem::create_directories(std::filesystem::path(profile::UserSettingsFile()).parent_path());
  ASSERT_NE(::WriteProfileString("intl", "sShortDate", "yyyy/MM/dd"), 0);
  h_.Activate(folders);
  h_.Activate(documents);
  EXPECT_EQ(Box(documents, "Dated_From").Mask(), "####/##/##");
  EXPECT_EQ(Box(folders, "Created_From").Mask(), "##/##/####") << "pdk0 keeps the mask of its load";
  ::WriteProfileString("intl", "sShortDate", nullptr);
}

TEST_F(BoxesTest, CodeListsAreFilledOnceAtTheirFirstDropDown) {
  core::ClearRecordBuffer(kAo);
  core::SetField(core::AO_no, std::string("AO12345678"));
  core::SetField(core::AO_name, std::string("Ten Digits T"));
  core::db_io_add(kAo);
  ASSERT_EQ(core::db_io_erc, 0);

  forms::Form& form = AtStageTwo(true);
  auto& shown = static_cast<forms::ComboBox&>(*form.FindControl("CurLoc"));
  auto& codes = static_cast<forms::ListBox&>(*form.FindControl("CurLoc_names"));
  EXPECT_EQ(shown.ListCount(), 1) << "nothing read at load";
  EXPECT_EQ(shown.List(0), "*ALL           SELECT ALL");
  shown.ShowDropDown();
  const int filled = shown.ListCount();
  EXPECT_GT(filled, 2);
  EXPECT_EQ(codes.ListCount(), filled);
  int ten = -1;
  for (int i = 0; i < filled; ++i)
    if (codes.List(i) == "AO12345678") ten = i;
  ASSERT_GT(ten, 0);
  EXPECT_EQ(shown.List(ten), "AO12345678     Ten Digits T") << "the description starts at column 16";
  EXPECT_EQ(shown.ListIndex(), 0);
  shown.SetListIndex(ten);
  EXPECT_EQ(codes.ListIndex(), ten) << "the hidden list follows";
  shown.ShowDropDown();
  EXPECT_EQ(shown.ListCount(), filled) << "a second drop-down adds nothing";
  EXPECT_EQ(shown.ListIndex(), ten) << "and keeps the choice";
  h_.Click(form, "List");
  EXPECT_EQ(app::LoadedForm("sal0")->FindControl("CurLoc")->Text(), "AO12345678");
  EXPECT_EQ(app::LoadedForm("sal0")->FindControl("DoRestriction")->Text(), "Y");
}

// A bare form for the units on their own.
class Bench : public forms::Form {
 public:
  Bench() : Form("frmBench") {
    Move(0, 0, 9000, 3000);
    shown = Add<forms::ComboBox>("shown");
    codes = Add<forms::ListBox>("codes");
    box = Add<forms::TextBox>("box");
    source = Add<forms::Label>("source");
  }
  forms::ComboBox* shown;
  forms::ListBox* codes;
  forms::TextBox* box;
  forms::Label* source;
};

TEST_F(BoxesTest, ACodeTypeWithoutRecordsHoldsOnlySelectAll) {
  auto& bench = h_.Load<Bench>();
  CodeListBox list(*bench.shown, bench.codes, CodeTypeSource('Q'));
  list.Reset();
  bench.shown->ShowDropDown();
  EXPECT_TRUE(list.Filled());
  EXPECT_EQ(bench.shown->ListCount(), 1);
  EXPECT_EQ(list.Code(), "*ALL");
}

TEST_F(BoxesTest, KeywordsGoWhereTheCursorIs) {
  struct Case {
    const char* text;
    int start, length;
    TermAtEnd rule;
    const char* expected;
    int cursor;
  };
  const Case cases[] = {
      {"", 0, 0, TermAtEnd::Bare, "fire", 4},
      {"alarm", 0, 0, TermAtEnd::Bare, "fire alarm", 5},
      {" alarm", 0, 0, TermAtEnd::Bare, " fire  alarm", 6},
      {"old alarm", 0, 3, TermAtEnd::Bare, " fire  alarm", 6},
      {"smoke alarm", 5, 0, TermAtEnd::Bare, "smoke fire  alarm", 11},
      {"smoke", 5, 0, TermAtEnd::Bare, "smoke fire", 10},
      {"smoke ", 6, 0, TermAtEnd::Bare, "smoke fire", 10},
      {"smoke ", 6, 0, TermAtEnd::WithTrailingBlank, "smoke fire ", 11},
      {"smoke old", 6, 3, TermAtEnd::Bare, "smoke  fire", 11},
  };
  auto& bench = h_.Load<Bench>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.text + "] " + std::to_string(c.start) + "+" + std::to_string(c.length));
    bench.box->SetText(c.text);
    bench.box->SetSelStart(c.start);
    bench.box->SetSelLength(c.length);
    InsertKeyword(*bench.box, "  fire ", c.rule);
    EXPECT_EQ(bench.box->Text(), c.expected);
    EXPECT_EQ(bench.box->SelStart(), c.cursor);
  }
}

// The keyword picker of another subsystem, as pdk0 meets it.
class StandInPicker : public forms::Form {
 public:
  StandInPicker() : Form("kwl0") {
    SetTag("form_kwl0");
    Move(0, 0, 3000, 2000);
  }

};

TEST_F(BoxesTest, AKeywordPickedIntoTheFolderPhraseAndTextDroppedOnTheDocumentPhrase) {
  forms::Form& without = Open("Filephrase", "pdk0");
  EXPECT_FALSE(without.FindControl("CMD_THES")->Enabled()) << "no picker, nothing to pick from";
  without.Unload();

  app::RegisterForm("kwl0", []() -> forms::Form& { return forms::Load<StandInPicker>(); });
  forms::Form& folders = Open("Filephrase", "pdk0");
  h_.Type(folders, "Text1", "smoke");
  h_.OnModal("kwl0", [](forms::Form& picker) {
    core::PickMade = 1;
    core::PickedValue = " ALARM ";
    picker.Unload();
  });
  h_.Click(folders, "CMD_THES");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
  // Leaving the box for the button wrote its text back (the focus hooks'
  // trim), which puts the cursor at its start.
  EXPECT_EQ(folders.FindControl("Text1")->Text(), "ALARM smoke");
  QWidget* text1 = folders.FindControl("Text1")->Widget();
  EXPECT_EQ(text1->window()->focusWidget(), text1);
  EXPECT_EQ(h_.UnansweredModals(), std::vector<std::string>{});
  // Closing the folder form closes a keyword list still open.
  forms::Form& list = forms::Load<StandInPicker>();
  folders.Unload();
  EXPECT_FALSE(list.IsLoaded());
  app::UnregisterForm("kwl0");

  forms::Form& documents = Open("docphrase", "pak0");
  auto& bench = h_.Load<Bench>();
  bench.source->SetCaption("code\ttwo  words\n\tand  more");
  h_.Drop(documents, "Text2", *bench.source);
  EXPECT_EQ(documents.FindControl("Text2")->Text(), "two words and more");
}

}  // namespace
}  // namespace brev::wordsearch::testing
