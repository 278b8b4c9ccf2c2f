// Stage 2 of the phrase search forms: the checks of the restriction boxes,
// the labels, their order and the caption the result list receives, the
// sort choice kept for the next opening, and the way back from the list.
#include <QApplication>

#include "core/grid_layouts.h"
#include "core/raw_date.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {

std::string ShortDate(int year, int month, int day) { return core::FormatShortDate(core::Date{year, month, day}); }

// The digits to type into a masked date box for a day, in the user's order.
std::string Digits(int year, int month, int day) {
  std::string digits;
  // Drops the separators, which the box's mask supplies itself. For 12 March 2001 the text
  // 12/03/2001 gives 12032001, and a year-first 2001/03/12 gives 20010312.
  for (char c : ShortDate(year, month, day))
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

class HandOffTest : public PhraseFormsTest {
 protected:
  // Hides the fixture's method of the same name, so the base call must be qualified. The two
  // blanks in the phrase are deliberate test data: they must reach text1 unchanged. The fixture's
  // records contain these words, so the search succeeds for documents and folders alike.
  forms::Form& AtStageTwo(bool documents) { return PhraseFormsTest::AtStageTwo(documents, "zebra  crossing"); }
  static std::string Label(const char* list, const char* name) {
    forms::Form* form = app::LoadedForm(list);
    // Without the list the result is a text such as "<no sal0>", so a comparison fails with a
    // readable message instead of using a null pointer.
    return form != nullptr ? form->FindControl(name)->Text() : "<no " + std::string(list) + ">";
  }
};

TEST_F(HandOffTest, NothingRestrictedHandsEveryLabelInOrderAndTheWayBackReopensTheForm) {
  forms::Form& form = AtStageTwo(true);
  static_cast<forms::ComboBox*>(form.FindControl("SortCombo"))->SetListIndex(0);
  h_.Click(form, "List");
  const std::vector<std::string> expected = {
      "DoRestriction=N", "SortField=0", "Ascending=-1", "date_from= ", "date_to= ", "received_from= ",
      "received_to= ", "sent_from= ", "sent_to= ", "evdate1_from= ", "evdate1_to= ", "evdate2_from= ",
      "evdate2_to= ", "activeunt_from= ", "activeunt_to= ", "archive_from= ", "archive_to= ", "author_type=*ALL",
      "doc_type=*ALL", "CurLoc=*ALL", "VitalRecordType=*ALL", "PermanentRecord=", "text1=zebra  crossing",
      "text2=", "parent=P"};
  EXPECT_EQ(Written(), expected);
  forms::Form* list = app::LoadedForm("sal0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Document phrase search result");
  EXPECT_EQ(app::LoadedForm("pak0"), nullptr) << "the search form goes";
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});

  // The list's Cancel loads the form again with the phrase, in stage 1.
  h_.Click(*list, "goback");
  forms::Form* again = app::LoadedForm("pak0");
  ASSERT_NE(again, nullptr);
  h_.Activate(*again);
  EXPECT_EQ(again->FindControl("Text1")->Text(), "zebra  crossing");
  EXPECT_TRUE(again->FindControl("OK")->Visible());
  EXPECT_FALSE(again->FindControl("List")->Visible());
  EXPECT_NEAR(again->Height(), 2200, 15);
}

TEST_F(HandOffTest, SingleBoundsBecomeOneDayRanges) {
  struct Case {
    const char* box;
    const char* other;
  };
  // Either bound alone must fill both labels with its day, so 12 March 2001 in Dated_To also
  // becomes date_from. The received pair, left empty, keeps its blank.
  for (const Case& c : {Case{"Dated_From", "Dated_To"}, Case{"Dated_To", "Dated_From"}}) {
    SCOPED_TRACE(c.box);
    forms::Form& form = AtStageTwo(true);
    h_.Type(form, c.box, Digits(2001, 3, 12));
    h_.Click(form, "List");
    EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
    EXPECT_EQ(Label("sal0", "date_from"), ShortDate(2001, 3, 12));
    EXPECT_EQ(Label("sal0", "date_to"), ShortDate(2001, 3, 12));
    EXPECT_EQ(Label("sal0", "DoRestriction"), "Y");
    EXPECT_EQ(Label("sal0", "received_from"), " ");
  }
}

TEST_F(HandOffTest, ReversedPairsAndImpossibleDatesStopTheHandOff) {
  // The list is loaded beforehand so that its address can be compared later. A refused hand-off
  // must neither close it nor replace it with a new one.
  forms::Form& open_list = forms::Load<StandInList>("sal0");
  forms::Form& form = AtStageTwo(true);
  // Both dates are valid by themselves; only their order, 2005 before 2004, is wrong.
  h_.Type(form, "Received_From", Digits(2005, 6, 1));
  h_.Type(form, "Received_To", Digits(2004, 6, 1));
  h_.Click(form, "List");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"Invalid received date range"});
  EXPECT_EQ(QApplication::focusWidget(), form.FindControl("Received_From")->Widget());
  EXPECT_EQ(app::LoadedForm("sal0"), &open_list) << "an open list stays open";
  EXPECT_NE(app::LoadedForm("pak0"), nullptr);

  // A date before 1753 is the box check's, not the range's.
  form.FindControl("Received_To")->SetText(ShortDate(2005, 6, 1));
  // Setting the text directly keeps the focus out of this box, so its check on leaving does not
  // run and the message must come from the List click.
  form.FindControl("Archive_From")->SetText(ShortDate(1700, 1, 1));
  h_.Click(form, "List");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"Invalid Date: Archive From"});
  EXPECT_EQ(QApplication::focusWidget(), form.FindControl("Archive_From")->Widget());
  // Nothing has emptied Written since AtStageTwo, so this covers both refused attempts.
  EXPECT_EQ(Written(), std::vector<std::string>{});
}

TEST_F(HandOffTest, VitalAndPermanentChoices) {
  forms::Form& form = AtStageTwo(true);
  h_.Click(form, "OptVitalNo");
  h_.Click(form, "List");
  EXPECT_EQ(Label("sal0", "DoRestriction"), "Y");
  EXPECT_EQ(Label("sal0", "VitalRecordType"), "NO");
  EXPECT_EQ(Label("sal0", "PermanentRecord"), "");

  // The first List click closed the form, so this is a new one. Its vital choice is back at *ALL,
  // as the last check shows; the earlier No is not carried over.
  forms::Form& again = AtStageTwo(true);
  h_.Click(again, "optPermYes");
  h_.Click(again, "List");
  EXPECT_EQ(Label("sal0", "DoRestriction"), "N") << "the permanent choice restricts nothing by itself";
  EXPECT_EQ(Label("sal0", "PermanentRecord"), "Y");
  EXPECT_EQ(Label("sal0", "VitalRecordType"), "*ALL");
}

TEST_F(HandOffTest, FileFoldersHandPermanentFirstAndTheirSortPosition) {
  forms::Form& form = AtStageTwo(false);
  static_cast<forms::ComboBox*>(form.FindControl("SortCombo"))->SetListIndex(5);
  h_.Click(form, "Descending");
  h_.Click(form, "OptVitalYes");
  h_.Click(form, "list");
  // Unlike the document form, this one sends PermanentRecord before VitalRecordType and has no
  // text2. SortField is the zero-based position chosen above, Descending gives Ascending=0, and
  // the vital choice alone turns DoRestriction to Y.
  const std::vector<std::string> expected = {
      "DoRestriction=Y", "SortField=5", "Ascending=0", "create_from= ", "create_to= ", "closed_from= ",
      "closed_to= ", "archive_from= ", "archive_to= ", "evdate1_from= ", "evdate1_to= ", "evdate2_from= ",
      "evdate2_to= ", "activeunt_from= ", "activeunt_to= ", "disposition=*ALL", "department=*ALL", "CurLoc=*ALL",
      "PermanentRecord=", "VitalRecordType=YES", "text1=zebra  crossing", "parent=P"};
  EXPECT_EQ(Written(), expected);
  ASSERT_NE(app::LoadedForm("sdl0"), nullptr);
  EXPECT_EQ(app::LoadedForm("sdl0")->Caption(), "File Folder phrase search results");
}

TEST_F(HandOffTest, WithoutTheResultListTheRunTimeErrorIsReportedAndTheFormStays) {
  // Affects this test only, since the fixture registers the lists again each time it is
  // constructed.
  app::UnregisterForm("sdl0");
  forms::Form& form = AtStageTwo(false);
  h_.Click(form, "list");
  const std::vector<std::string> prompts = NewPrompts();
  // Has to stop the test when it fails, because prompts[0] is read next.
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("PDK0-LISTCLICK"), std::string::npos) << prompts[0];
  EXPECT_NE(app::LoadedForm("pdk0"), nullptr);
  // The error path must also leave the pointer at 0, as the form remains in use.
  EXPECT_EQ(form.MousePointer(), 0);
}

TEST_F(HandOffTest, TheSortChoiceLivesOnForTheNextOpening) {
  forms::Form& form = Open("docphrase", "pak0");
  auto* sort = static_cast<forms::ComboBox*>(form.FindControl("SortCombo"));
  EXPECT_EQ(sort->ListCount(), 10);
  EXPECT_EQ(sort->ListIndex(), 1);
  sort->SetListIndex(3);
  static_cast<forms::OptionButton*>(form.FindControl("Descending"))->SetValue(true);
  // Leaves by Cancel, without a hand-off, so the choice must be stored when the form closes and
  // not only by List.
  h_.Click(form, "Cancel");
  // Were the form still loaded, the checks below could read the old controls and prove nothing
  // about stored settings.
  ASSERT_EQ(app::LoadedForm("pak0"), nullptr);
  forms::Form& again = Open("docphrase", "pak0");
  EXPECT_EQ(static_cast<forms::ComboBox*>(again.FindControl("SortCombo"))->ListIndex(), 3);
  EXPECT_TRUE(static_cast<forms::OptionButton*>(again.FindControl("Descending"))->Value());
  EXPECT_FALSE(static_cast<forms::OptionButton*>(again.FindControl("Ascending"))->Value());
}

TEST_F(HandOffTest, AStoredPositionOutsideTheListSelectsTheFirstCaption) {
  // Must run before Open, because the form takes its sort settings from the store when it loads.
  // The result is index 1, the same position the document form shows at its first opening in the
  // test above.
  core::SaveSearchFormSettings(778, -1, 2);
  forms::Form& form = Open("Filephrase", "pdk0");
  EXPECT_EQ(static_cast<forms::ComboBox*>(form.FindControl("SortCombo"))->ListIndex(), 1);
  EXPECT_TRUE(static_cast<forms::OptionButton*>(form.FindControl("Descending"))->Value());
}

}  // namespace
}  // namespace brev::wordsearch::testing
