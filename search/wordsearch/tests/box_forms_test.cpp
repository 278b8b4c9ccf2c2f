// The box searches in GENERAL, whose boxes live in the standard database:
// the word index files moved there and back, the menus, the phrase and word
// runs over the standard index, and the box list's labels.
#include <QApplication>

#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/index_query.h"
#include "core/session.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {


// Adds a check on the main window's menu to the standard boxes fixture, so that the tests can see
// which searches are open to the user at each point.
class BoxFormsTest : public StandardBoxesTest {
 protected:
  bool Entry(const char* item) { return main_->Item(item).Enabled(); }
};

// Follows the index files through a full round: the box phrase search takes them to the standard
// database, the result list keeps them there, and a document search afterwards finds GENERAL's
// records again.
TEST_F(BoxFormsTest, BoxPhraseFindsTheStandardBoxAndDocumentsFindGeneralsAfterwards) {
  forms::Form& phrase = Open("boxphrase", "PBK0");
  EXPECT_EQ(core::StandardIndexOpen, -1);
  // These searches would need GENERAL's index files, which are in use for the standard database
  // now.
  for (const char* item : {"filetext", "Filephrase", "doctext", "docphrase"}) EXPECT_FALSE(Entry(item)) << item;
  EXPECT_FALSE(Entry("global"));

  h_.Type(phrase, "Text1", "pelican harbour");
  // The same button serves both stages: this click searches and swaps Frame1 for Frame2, and the
  // next one hands over to the result list.
  h_.Click(phrase, "cmdOk");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
  EXPECT_EQ(phrase.FindControl("Label13")->Text(), "Estimate of  1  records matched the search criteria");
  EXPECT_FALSE(phrase.FindControl("Frame1")->Visible());
  EXPECT_TRUE(phrase.FindControl("Frame2")->Visible());
  // Emptied so that the comparison below sees only the labels of the hand-off.
  Written().clear();
  h_.Click(phrase, "cmdOk");
  forms::Form* list = app::LoadedForm("BCL0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Box phrase search results");
  // The whole vector is compared, so the order counts too. Blank dates and codes of *ALL leave
  // DoRestriction at N, and SortField=1 is the first caption after "None".
  const std::vector<std::string> expected = {
      "DoRestriction=N", "SortField=1", "Ascending=-1", "create_from= ", "create_to= ", "archive_from= ",
      "archive_to= ", "evdate1_from= ", "evdate1_to= ", "evdate2_from= ", "evdate2_to= ", "activeunt_from= ",
      "activeunt_to= ", "cont_from_from= ", "cont_from_to= ", "cont_to_from= ", "cont_to_to= ",
      "disposition=*ALL", "department=*ALL", "boxtype=*ALL", "CurLoc=*ALL", "VitalRecordType=*ALL",
      "PermanentRecord=", "text1=pelican harbour", "text2=", "parent=P"};
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(app::LoadedForm("PBK0"), nullptr);
  EXPECT_EQ(core::StandardIndexOpen, -1) << "the box list still needs the standard index";

  // The box list goes: the files come back (as the list's own unload does).
  list->Unload();
  // Opened only to be unloaded again, after which the flag and the menu entries must be back to
  // normal.
  forms::Form& words = Open("boxtext", "sboc");
  words.Unload();
  EXPECT_EQ(core::StandardIndexOpen, 0);
  for (const char* item : {"filetext", "Filephrase", "doctext", "docphrase", "global"}) EXPECT_TRUE(Entry(item)) << item;

  // A real search shows that the index files themselves are back, which the flag alone would not
  // prove.
  forms::Form& documents = Open("doctext", "sak0");
  h_.Type(documents, "Text1", "zebra");
  h_.Click(documents, "ok");
  EXPECT_EQ(documents.FindControl("status_msg")->Text(),
            "An estimate of  2  documents matched the search criteria")
      << "GENERAL's own index again";
}

TEST_F(BoxFormsTest, BoxWordsSearchTheStandardIndexAndHandTheirOptions) {
  forms::Form& form = Open("boxtext", "sboc");
  EXPECT_EQ(form.Caption(), "Search by Box Description and Other Content");
  h_.Type(form, "Text1", "pelican");
  h_.Type(form, "Text2", "harbour");
  // Option3 is the third join choice and Option5 the second synonym choice, which come out below
  // as opt1=3 and opt2=2.
  static_cast<forms::OptionButton*>(form.FindControl("Option3"))->SetValue(true);
  static_cast<forms::OptionButton*>(form.FindControl("Option5"))->SetValue(true);
  h_.Click(form, "ok");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
  EXPECT_EQ(form.FindControl("Label13")->Text(), "Estimate of  2  records matched the search criteria")
      << "pelican but not harbour: the pelican boxes, for the list's re-check";
  // The run sets this to 0 while it is busy, so -1 shows that it has finished.
  EXPECT_EQ(core::StartupComplete, -1);
  // The words are frozen in the restriction stage, because the estimate was made for them.
  EXPECT_FALSE(form.FindControl("Text1")->Enabled());
  Written().clear();
  h_.Click(form, "list");
  forms::Form* list = app::LoadedForm("BCL0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Box keywords search results");
  // Only the last five labels matter here: the two texts, the two option numbers and the parent.
  const std::vector<std::string> tail(Written().end() - 5, Written().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"text1=pelican", "text2=harbour", "opt1=3", "opt2=2", "parent=W"}))
      << "each option group keeps its choice";
}

TEST_F(BoxFormsTest, AFailedIndexOpenLeavesTheIndexFilesInGeneral) {
  // Makes the index open fail with -1 while close still succeeds, so the form has to deal with an
  // index that never opened.
  core::SetIndexLibrary({.open = [](FileControlBlock*, FileControlBlock*, FileControlBlock*) -> int16_t { return -1; },
                         .close = []() -> int16_t { return 0; }});
  h_.Click(*main_, "boxphrase");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"db_io_index_open() error"});
  EXPECT_EQ(core::StandardIndexOpen, 0);
  EXPECT_TRUE(Entry("doctext"));
  std::string directory, prefix;
  // The flag could be right while the connection still points elsewhere, so the prefix is read
  // from the connection that the MATR file uses.
  core::db_io_getDirectory(core::Fcb(kMatr).connection, directory, prefix);
  EXPECT_TRUE(core::SameText(prefix, "GEN")) << prefix << ": the connection stays on GENERAL";
  // The real library has to be back before the document search below, which needs an index that
  // opens.
  core::SetIndexLibrary({});
  forms::Form* shown = app::LoadedForm("PBK0");
  ASSERT_NE(shown, nullptr) << "the form is shown all the same";
  shown->Unload();
  forms::Form& documents = Open("doctext", "sak0");
  h_.Type(documents, "Text1", "zebra");
  h_.Click(documents, "ok");
  EXPECT_EQ(documents.FindControl("status_msg")->Text(),
            "An estimate of  2  documents matched the search criteria")
      << "MATR and WORD were moved back to GENERAL";
}

}  // namespace
}  // namespace brev::wordsearch::testing
