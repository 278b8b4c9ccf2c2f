// The record category and keywords of the word searches through a stand-in
// picker, and the forms' lifecycle: the form name, Cancel in both stages,
// the sort choice kept on every closing and the synonym default.
#include <QTest>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/grid_layouts.h"
#include "core/pick_values.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {


void AddTerms(int16_t) {
  core::db_io_open(kKwth, "");
  int32_t number = 900;
  for (const auto& [term, id] : {std::pair{"RCTERM", "FIN-01"}, std::pair{"NOIDTERM", ""}}) {
    // Clears the buffer so that no field of the term before carries over into the new record.
    core::ClearRecordBuffer(kKwth);
    core::SetField(core::KWTH_kind, std::string("T"));
    core::SetField(core::KWTH_term, std::string(term));
    core::SetField(core::KWTH_term_no, ++number);
    core::SetField(core::KWTH_category_code, std::string(id));
    core::db_io_add(kKwth);
    EXPECT_EQ(core::db_io_erc, 0);
  }
  core::db_io_close(kKwth);
}

class StandInPicker : public forms::Form {
 public:
  StandInPicker() : Form("kwl0") {
    SetTag("form_kwl0");
    Move(0, 0, 3000, 2000);
  }
};

class WordLifecycleTest : public PhraseFormsTest {
 protected:
  WordLifecycleTest() : PhraseFormsTest(AddTerms) {}
  // The registration belongs to the program, not to the fixture; left in place it would break the
  // check that the button is disabled before a picker exists.
  ~WordLifecycleTest() override { app::UnregisterForm("kwl0"); }
  void Picks(bool chosen, const char* term) {
    h_.OnModal("kwl0", [chosen, term](forms::Form& picker) {
      // Both values are set before the unload, so they are in place once the dialog has ended.
      core::PickMade = chosen ? 1 : 0;
      core::PickedValue = term;
      picker.Unload();
    });
  }
  forms::Form& AtStageTwo(const char* command, const char* name) {
    forms::Form& form = Open(command, name);
    h_.Type(form, "Text1", "zebra");
    h_.Click(form, "ok");
    NewPrompts();
    return form;
  }
};

TEST_F(WordLifecycleTest, RecordCategoryChosenCancelledRefusedAndCleared) {
  forms::Form& without = AtStageTwo("filetext", "sdk0");
  EXPECT_FALSE(without.FindControl("cmdRecordCategory")->Enabled()) << "no picker yet";
  without.Unload();
  app::RegisterForm("kwl0", []() -> forms::Form& { return forms::Load<StandInPicker>(); });
  forms::Form& form = AtStageTwo("filetext", "sdk0");
  forms::Control& category = *form.FindControl("txtRecordCategory");
  ASSERT_TRUE(form.FindControl("cmdRecordCategory")->Enabled());

  Picks(true, "RCTERM");
  h_.Click(form, "cmdRecordCategory");
  // The text shows the ID padded to fifteen characters and then the term, while the tag holds the
  // bare ID. FIN-01 takes six, so nine blanks follow.
  EXPECT_EQ(category.Text(), "FIN-01         RCTERM");
  EXPECT_EQ(category.Tag(), "FIN-01");

  Picks(true, "NOIDTERM");
  h_.Click(form, "cmdRecordCategory");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"No record category was selected."});
  EXPECT_EQ(category.Tag(), "FIN-01") << "a term without an ID changes nothing";

  // Cancelling differs from choosing a term without an ID: FIN-01 gives way to *ALL instead of
  // staying.
  Picks(false, "");
  h_.Click(form, "cmdRecordCategory");
  EXPECT_EQ(category.Text(), "*ALL           SELECT ALL");
  EXPECT_EQ(category.Tag(), "*ALL");

  auto& box = static_cast<forms::TextBox&>(category);
  box.SetSelStart(2);
  box.SetSelLength(3);
  h_.Key(form, "txtRecordCategory", Qt::Key_Delete);
  EXPECT_EQ(category.Tag(), "*ALL") << "a partial selection keeps the category";
  // After the double click the same key empties both text and tag, where a selection of three
  // characters left the tag alone.
  box.DblClick.Raise();
  h_.Key(form, "txtRecordCategory", Qt::Key_Delete);
  EXPECT_EQ(category.Text(), "");
  EXPECT_EQ(category.Tag(), "");
  EXPECT_EQ(h_.UnansweredModals(), std::vector<std::string>{});
}

TEST_F(WordLifecycleTest, KeywordsGoIntoTheLineLastLeft) {
  app::RegisterForm("kwl0", []() -> forms::Form& { return forms::Load<StandInPicker>(); });
  forms::Form& form = Open("filetext", "sdk0");
  h_.Type(form, "Text1", "smoke");
  h_.Type(form, "Text2", "fire ");
  // Text2 was typed in last, so it is the line the button takes the focus from and the one that
  // receives the term.
  Picks(true, "ALARM");
  h_.Click(form, "CMD_THES");
  EXPECT_EQ(form.FindControl("Text1")->Text(), "smoke");
  EXPECT_EQ(form.FindControl("Text2")->Text(), "ALARM fire") << "the cursor was at the start of the line";
  Picks(false, "");
  h_.Click(form, "CMD_THES");
  QWidget* text2 = form.FindControl("Text2")->Widget();
  // Asking the window rather than the application works even when the window is not the active
  // one.
  EXPECT_EQ(text2->window()->focusWidget(), text2) << "a cancelled picker too";
}

TEST_F(WordLifecycleTest, FormNameCancelInBothStagesAndTheSortChoiceKept) {
  forms::Form& documents = Open("doctext", "sak0");
  NewPrompts();
  QTest::mouseClick(&documents, Qt::RightButton, Qt::ControlModifier, QPoint(3, 3));
  QTest::mouseClick(&documents, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(3, 3));
  QTest::mouseClick(documents.FindControl("Text3")->Widget(), Qt::RightButton, Qt::ControlModifier);
  QTest::mouseClick(documents.FindControl("Text1")->Widget(), Qt::RightButton, Qt::ControlModifier);
  // Four right clicks were sent, two on the form and two on its lines, but just two prompts are
  // expected.
  EXPECT_EQ(NewPrompts(), (std::vector<std::string>{"Form name: SAK0", "Form name: SAK0"}));
  static_cast<forms::ComboBox*>(documents.FindControl("SortCombo"))->SetListIndex(3);
  static_cast<forms::OptionButton*>(documents.FindControl("Descending"))->SetValue(true);
  h_.Click(documents, "Cancel");
  EXPECT_EQ(app::LoadedForm("sak0"), nullptr);
  forms::Form& again = Open("doctext", "sak0");
  EXPECT_EQ(static_cast<forms::ComboBox*>(again.FindControl("SortCombo"))->ListIndex(), 3)
      << "stored although the form never reached its second stage";
  EXPECT_TRUE(static_cast<forms::OptionButton*>(again.FindControl("Descending"))->Value());
  again.Unload();

  forms::Form& folders = AtStageTwo("filetext", "sdk0");
  h_.Type(folders, "Text2", "");
  h_.Click(folders, "cancel");
  // Fatal on failure, because the lines below go on using the reference, which needs the form to
  // be still loaded. The first cancel goes back a stage, the second closes the form.
  ASSERT_NE(app::LoadedForm("sdk0"), nullptr);
  EXPECT_TRUE(folders.FindControl("ok")->Visible());
  EXPECT_FALSE(folders.FindControl("Frame2")->Visible());
  EXPECT_TRUE(folders.FindControl("Text1")->Enabled());
  EXPECT_EQ(folders.FindControl("Text1")->Text(), "zebra");
  EXPECT_EQ(folders.FindControl("Label13")->Text(), "");
  h_.Click(folders, "cancel");
  EXPECT_EQ(app::LoadedForm("sdk0"), nullptr);
}

}  // namespace
}  // namespace brev::wordsearch::testing
