// Stage 1 of the phrase search forms over the real record layer and index
// library of the sample database: the searches, their messages and
// estimates, the stage-2 layout, and what the form leaves as it was.
#include "app/child_forms.h"
#include "core/texts.h"
#include "forms/container_controls.h"
#include "wordsearch/document_phrase_search.h"

#include <QApplication>
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {

// Fills the lines of the pak0 and pdk0 forms, clicks OK and reads back a prompt or an estimate. No
// double is installed, so the counts come from what the index holds. A table row tells the
// expected ending by its status: with text the form must have moved to the second stage, and when
// empty it must have stayed in the first with a prompt. Heights, visibility and enabled states are
// derived from that one flag. Two further tests cover a very long phrase and the way into and back
// from the second stage.
struct StageOneCase {
  const char* form;
  const char* text1;
  const char* text2;
  // Empty in the rows that reach the second stage, where OK must raise nothing.
  std::vector<std::string> prompts;
  std::string status;  // the estimate text when stage 2 is reached
  // Compared with LastButtons() when a prompt is expected; the document rows leave it 0, the
  // failing folder rows set vbCritical.
  int icon = 0;
};

TEST_F(PhraseFormsTest, StageOneSearchesGiveTheEstimateOrTheirMessage) {
  const StageOneCase cases[] = {
      {"pak0", "zebra crossing", "", {}, "An estimate of  2  documents matched the search criteria"},
      {"pak0", "", "quokka", {}, "An estimate of  1  documents matched the search criteria"},
      {"pak0", "zebra crossing", "smith", {}, "An estimate of  1  documents matched the search criteria"},
      {"pak0", "giraffe", "", {"No record was found to match the search criteria"}, ""},
      {"pak0", "the of and", "", {"No significant words in request"}, ""},
      {"pak0", "  ", " ", {"Enter the phrase to search for"}, ""},
      {"pdk0", "zebra crossing", "", {}, "Estimate of  1  records matched the search criteria"},
      {"pdk0", "the of", "", {"No significant words in request."}, "", forms::vbCritical},
      {"pdk0", "narwhal", "", {"No record was found with matching phrase."}, "", forms::vbCritical},
      {"pdk0", "   ", "", {"Enter the phrase to be searched for."}, "", forms::vbCritical},
  };
  for (const StageOneCase& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " [" + c.text1 + "] [" + c.text2 + "]");
    // The two forms differ in their control names, down to List against list, and Text2 is filled
    // for the document form alone.
    const bool documents = std::string(c.form) == "pak0";
    forms::Form& form = Open(documents ? "docphrase" : "Filephrase", c.form);
    form.FindControl("Text1")->SetText(c.text1);
    if (documents) form.FindControl("Text2")->SetText(c.text2);
    NewPrompts();
    h_.Click(form, "OK");
    EXPECT_EQ(NewPrompts(), c.prompts);
    if (!c.prompts.empty()) {
      EXPECT_EQ(LastButtons(), c.icon);
    }
    const bool stage2 = !c.status.empty();
    EXPECT_EQ(form.FindControl(documents ? "status_msg" : "Label13")->Text(),
              stage2 ? c.status : documents ? "Enter the phrase(s) to be searched for in the document" : "");
    // The tolerance is 15 either way, so a first stage of 2200 accepts 2185 to 2215.
    EXPECT_NEAR(form.Height(), stage2 ? (documents ? 5655 : 5745) : (documents ? 2200 : 1990), 15);
    EXPECT_EQ(form.FindControl("OK")->Visible(), !stage2);
    EXPECT_EQ(form.FindControl(documents ? "List" : "list")->Visible(), stage2);
    EXPECT_EQ(form.FindControl(documents ? "Frame3" : "Frame2")->Visible(), stage2);
    EXPECT_EQ(form.FindControl("Text1")->Enabled(), !stage2);
    EXPECT_EQ(app::MenuLockDepth(), 0) << "unlocked";
    EXPECT_EQ(form.MousePointer(), 0) << "pointer restored";
    // The focus hooks right-trim the line that OK takes the focus from.
    EXPECT_TRUE(form.FindControl("Text1")->Text() == core::TrimRight(c.text1)) << "the line stays as typed";
    form.Unload();
  }
}

TEST_F(PhraseFormsTest, APhraseOfThousandsOfCharactersGoesToTheLibraryWhole) {
  // The piece is 15 characters long, so the loop stops after 400 rounds at exactly 6000, and
  // dropping the last blank leaves 5999.
  std::string phrase;
  while (phrase.size() < 6000) phrase += "zebra crossing ";
  phrase.pop_back();  // the focus hooks trim the box when it is left
  forms::Form& form = Open("docphrase", "pak0");
  form.FindControl("Text1")->SetText(phrase);
  h_.Click(form, "OK");
  const std::vector<std::string> prompts = NewPrompts();
  const bool stage2 = form.FindControl("List")->Visible();
  // Either ending will do, since the answer to such a phrase is the library's; what counts is that
  // the text stays and the menus are unlocked.
  EXPECT_TRUE(stage2 || prompts.size() == 1u) << "an estimate or one of the search's messages";
  EXPECT_EQ(form.FindControl("Text1")->Text(), phrase);
  EXPECT_EQ(app::MenuLockDepth(), 0);
}

TEST_F(PhraseFormsTest, StageTwoShowsTheRestrictionsAndCancelGoesBack) {
  forms::Form& form = Open("docphrase", "pak0");
  h_.Type(form, "Text1", "zebra crossing");
  h_.Click(form, "OK");
  for (const char* shown : {"author_tp", "doc_tp", "CurLoc", "Dated_From", "Archive_To", "Label4", "Label16",
                            "Label19", "Label22", "fraPermanent", "optPermNo", "List", "goback", "Frame4"}) {
    EXPECT_TRUE(form.FindControl(shown)->Visible()) << shown;
    EXPECT_TRUE(form.FindControl(shown)->Enabled()) << shown;
  }
  for (const char* hidden : {"Frame1", "Text1", "Text2", "OK", "Cancel"}) {
    EXPECT_FALSE(form.FindControl(hidden)->Visible()) << hidden;
    EXPECT_FALSE(form.FindControl(hidden)->Enabled()) << hidden;
  }
  EXPECT_EQ(form.FindControl("author_tp")->Widget(), QApplication::focusWidget());
  // Going back must undo both the height and the hiding, and keep the typed line.
  h_.Click(form, "goback");
  EXPECT_NEAR(form.Height(), 2200, 15);
  EXPECT_TRUE(form.FindControl("Text1")->Visible());
  EXPECT_FALSE(form.FindControl("Dated_From")->Visible());
  EXPECT_FALSE(form.FindControl("fraPermanent")->Enabled());
  EXPECT_EQ(form.FindControl("Text1")->Text(), "zebra crossing");

  // A minimised form changes stage without changing its height.
  form.SetWindowState(forms::vbMinimized);
  // Lets pending window events run, so that the height read next is that of the minimised form.
  h_.Process();
  const int height = form.Height();
  // Called directly to reach the stage change without a search; a form that is not minimised would
  // grow to about 5655 here.
  static_cast<DocumentPhraseSearch&>(form).ShowRestrictionStage();
  EXPECT_EQ(form.Height(), height);
}

}  // namespace
}  // namespace brev::wordsearch::testing
