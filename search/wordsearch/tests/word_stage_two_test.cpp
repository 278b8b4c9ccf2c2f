// Stage 2 of the word search forms of documents and file folders: the
// labels and their order, the record category operators, the folder rows
// laid out with and without the record category, and the library's
// failures seen through a recording double.
#include <QApplication>

#include "app/child_forms.h"
#include "core/configuration.h"
#include "core/index_query.h"
#include "core/session.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "phrase_fixture.h"
#include "wordsearch/file_word_search.h"
#include "wordsearch/phrase_query.h"

namespace brev::wordsearch::testing {
namespace {

// Covers the step from the word forms to their result lists, and the endings of the search itself.
// WordStageTwoTest runs a real search for zebra, changes restrictions, clicks the list button and
// inspects the labels of the list form that opens. WordQueryTest swaps the index library for
// closures that log searches and joins in searched_ and answer from members the test sets. It also
// watches core::StartupComplete, which is 0 while a word search runs and -1 afterwards.
class WordStageTwoTest : public PhraseFormsTest {
 protected:
  forms::Form& AtStageTwo(const char* command, const char* name) {
    forms::Form& form = Open(command, name);
    h_.Type(form, "Text1", "zebra");
    h_.Click(form, "ok");
    EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
    // Empties the log of written labels, so the comparison after the list button holds that step
    // alone.
    Written().clear();
    return form;
  }
};

TEST_F(WordStageTwoTest, DocumentWordsHandEveryLabelInOrder) {
  forms::Form& form = AtStageTwo("doctext", "sak0");
  static_cast<forms::OptionButton*>(form.FindControl("OptVitalYes"))->SetValue(true);
  // The one operator changed: it comes out as opt3=2, while opt1 and opt2 keep 1.
  static_cast<forms::OptionButton*>(form.FindControl("Option8"))->SetValue(true);
  h_.Click(form, "List");
  // Compared as a vector, so a changed order fails like a changed value. Empty dates travel as one
  // blank, and four of the defaults are padded to eleven characters, *ALL and seven blanks.
  const std::vector<std::string> expected = {
      "DoRestriction=N", "SortField=1", "Ascending=-1", "date_from= ", "date_to= ", "received_from= ",
      "received_to= ", "sent_from= ", "sent_to= ", "evdate1_from= ", "evdate1_to= ", "evdate2_from= ",
      "evdate2_to= ", "activeunt_from= ", "activeunt_to= ", "archive_from= ", "archive_to= ",
      "Publication_From= ", "Publication_To= ", "author_type=*ALL", "doc_type=*ALL", "CurLoc=*ALL",
      "MediaType=*ALL       ", "lblFormat=*ALL       ", "OrigOrg=*ALL       ", "supplemental=*ALL       ",
      "UserCode1=*ALL", "UserCode2=*ALL", "UserCode3=*ALL", "RecordCategory=*ALL", "PermanentRecord=",
      "VitalRecordType=YES", "text1=zebra", "text2=", "text3=", "text4=", "opt1=1", "opt2=1", "opt3=2",
      "parent=W"};
  EXPECT_EQ(Written(), expected) << "a vital record choice alone restricts nothing";
  forms::Form* list = app::LoadedForm("sal0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Document words search result");
  EXPECT_EQ(app::LoadedForm("sak0"), nullptr);

  // The way back refills the lines and options, in the search stage.
  h_.Click(*list, "goback");
  // The first search form is gone once the list has opened, so the new instance is looked up by
  // name and the old reference is not used again.
  forms::Form* again = app::LoadedForm("sak0");
  ASSERT_NE(again, nullptr);
  h_.Activate(*again);
  EXPECT_EQ(again->FindControl("Text1")->Text(), "zebra");
  EXPECT_TRUE(static_cast<forms::OptionButton*>(again->FindControl("Option8"))->Value());
  EXPECT_TRUE(again->FindControl("ok")->Visible());
  EXPECT_FALSE(again->FindControl("List")->Visible());
}

TEST_F(WordStageTwoTest, TypedSupplementalMarkingsTravelAsTheirFirstElevenCharacters) {
  forms::Form& form = AtStageTwo("doctext", "sak0");
  // Fifteen characters are typed; the cut after eleven falls inside a word and leaves SECRET-NOFO.
  // Unlike the vital record choice, this one turns DoRestriction to Y.
  form.FindControl("cboSupplemental")->SetText("SECRET-NOFORN-X");
  h_.Click(form, "List");
  EXPECT_EQ(app::LoadedForm("sal0")->FindControl("supplemental")->Text(), "SECRET-NOFO");
  EXPECT_EQ(app::LoadedForm("sal0")->FindControl("DoRestriction")->Text(), "Y");
}

TEST_F(WordStageTwoTest, FolderWordsHandTheRecordCategoryOperatorsWithTheirTags) {
  struct Case {
    int name_operator;
    int desc_operator;
    std::string name_caption, name_tag, desc_caption, desc_tag;
  };
  // Index 0 means no condition, so the captions stay empty in the first run even though both texts
  // are filled. The second run maps operator 1 to the tag Equals and 2 to Contains.
  for (const Case& c : {Case{0, 0, "", "", "", ""}, Case{1, 2, "TAXES", "Equals", "LEVIES", "Contains"}}) {
    forms::Form& form = AtStageTwo("filetext", "sdk0");
    static_cast<forms::ComboBox*>(form.FindControl("cboOperator", 0))->SetListIndex(c.name_operator);
    static_cast<forms::ComboBox*>(form.FindControl("cboOperator", 1))->SetListIndex(c.desc_operator);
    form.FindControl("txtRCname")->SetText("TAXES");
    form.FindControl("txtRCdesc")->SetText("LEVIES");
    h_.Click(form, "list");
    forms::Form* list = app::LoadedForm("sdl0");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), "File keywords search results");
    EXPECT_EQ(list->FindControl("RCid")->Text(), "*ALL");
    EXPECT_EQ(list->FindControl("RCname")->Text(), c.name_caption);
    EXPECT_EQ(list->FindControl("RCname")->Tag(), c.name_tag);
    EXPECT_EQ(list->FindControl("RCdesc")->Text(), c.desc_caption);
    EXPECT_EQ(list->FindControl("RCdesc")->Tag(), c.desc_tag);
    EXPECT_EQ(list->FindControl("parent")->Text(), "W");
    EXPECT_EQ(list->FindControl("opt1")->Text(), "1");
    // N in both runs: the operators on the category name and description do not count as a
    // restriction here.
    EXPECT_EQ(list->FindControl("DoRestriction")->Text(), "N");
    list->Unload();
  }
}

TEST_F(WordStageTwoTest, FolderRowsAreLaidOutWithAndWithoutTheRecordCategory) {
  forms::Form& form = AtStageTwo("filetext", "sdk0");
  auto& folders = static_cast<FileWordSearch&>(form);
  auto top = [&](const char* name) { return form.FindControl(name)->Top(); };
  folders.LayoutRestrictionFrame(false);
  EXPECT_EQ(top("Disposition"), 320);
  EXPECT_EQ(top("txtRecordCategory"), 1370);
  EXPECT_EQ(top("cmdRecordCategory"), 1370);
  EXPECT_EQ(top("txtRCname"), form.FindControl("cboOperator", 0)->Top());
  EXPECT_EQ(top("Archive_From"), 4983);
  EXPECT_EQ(top("Archive_to"), 4983);
  EXPECT_EQ(top("frmVital"), 5298);
  EXPECT_EQ(top("fraPermanent"), 5298);
  EXPECT_TRUE(form.FindControl("txtRCdesc")->Visible());

  // Filled in before the rows are hidden, to show that hiding also resets them; otherwise a
  // condition out of sight could still filter.
  static_cast<forms::ComboBox*>(form.FindControl("cboOperator", 0))->SetListIndex(2);
  form.FindControl("txtRCname")->SetText("TAXES");
  folders.LayoutRestrictionFrame(true);
  // Hiding the category moves Disposition down by 280 but the archive and vital rows up by 758,
  // from 4983 to 4225 and from 5298 to 4540; the 315 between those two stays.
  EXPECT_EQ(top("Disposition"), 600);
  EXPECT_EQ(top("Archive_From"), 4225);
  EXPECT_EQ(top("frmVital"), 4540);
  EXPECT_FALSE(form.FindControl("txtRecordCategory")->Visible());
  EXPECT_FALSE(form.FindControl("cmdRecordCategory")->Visible());
  EXPECT_FALSE(form.FindControl("txtRCname")->Visible());
  EXPECT_EQ(static_cast<forms::ComboBox*>(form.FindControl("cboOperator", 0))->ListIndex(), 0);
  EXPECT_EQ(form.FindControl("txtRCname")->Text(), "");
  EXPECT_EQ(form.FindControl("txtRecordCategory")->Tag(), "*ALL");
}

// The library's answers through a double: each failure's message, the
// program busy during the run and ready again after every ending.
class WordQueryTest : public PhraseFormsTest {
 protected:
  WordQueryTest() {
    PhraseIndexCalls calls;
    calls.clear_important = [] { return int16_t{0}; };
    calls.important = [](char*) { return int16_t{0}; };
    calls.option = [this](int16_t, int16_t, int16_t, int16_t synonyms) {
      synonyms_ = synonyms;
      return int16_t{0};
    };
    calls.search = [this](char* text, int16_t group, int16_t phrase) {
      // Once false it stays false, so a single search made while the program was not marked busy
      // is enough to be seen.
      busy_during_run_ = busy_during_run_ && core::StartupComplete == 0;
      searched_.push_back(std::string(text) + " " + std::to_string(group) + " " + std::to_string(phrase));
      return Next(search_results_);
    };
    calls.and_sets = [this] { return Join("and"); };
    calls.or_sets = [this] { return Join("or"); };
    calls.not_sets = [this] { return Join("not"); };
    calls.estimate = [this](int32_t* count) {
      *count = 4;
      return int16_t{0};
    };
    SetPhraseIndexCalls(calls);
    core::SetIndexQueryCalls({.start = [](int32_t) -> int16_t { return 0; }, .next = {}, .check = {}});
  }
  // The closures hold a pointer to this object, so they are taken out before its members go.
  ~WordQueryTest() override {
    SetPhraseIndexCalls({});
    core::SetIndexQueryCalls({});
  }
  // An empty queue gives 0, so a row needs to list answers only up to the failure it wants.
  static int16_t Next(std::vector<int16_t>& results) {
    if (results.empty()) return 0;
    const int16_t r = results.front();
    results.erase(results.begin());
    return r;
  }
  // Joins go into the same log as the searches, which makes their order relative to each other
  // visible.
  int16_t Join(const char* join) {
    searched_.push_back(join);
    return join_result_;
  }
  std::vector<std::string> searched_;
  std::vector<int16_t> search_results_;
  // The -1 in synonyms_ is neither of the values the tests expect, so a run that never sets the
  // option is noticed.
  int16_t join_result_ = 0, synonyms_ = -1;
  bool busy_during_run_ = true;
};

TEST_F(WordQueryTest, EachCallFailsWithItsMessage) {
  struct Case {
    const char* form;
    const char* option;  // the operator of the first pair
    // In the sak0 row, {0, -1} passes Text1 and fails Text2, whose message is Search failure #-1
    // and not the one naming the 1st line. The folder row with -2 expects no message, just the
    // focus back on Text1.
    std::vector<int16_t> searches;
    int16_t join_result;
    std::string message;
  };
  const Case cases[] = {
      {"sak0", "Option1", {-3}, 0, "Indexing engine is not open"},
      {"sak0", "Option1", {-1}, 0, "Index search failure on 1st search line. Erc -1"},
      {"sak0", "Option1", {0, -1}, 0, "Search failure #-1"},
      {"sak0", "Option1", {0, 0}, -1, "Index 'OR' failure #-1"},
      {"sak0", "Option2", {0, 0}, -1, "Index 'AND' failure #-1"},
      {"sak0", "Option3", {0, 0}, -1, "Index 'NOT' failure #-1"},
      {"sdk0", "Option1", {0, -3}, 0, "Indexing engine is not open"},
      {"sdk0", "Option1", {-2}, 0, ""},
      {"sboc", "Option3", {0, 0}, -2, "Index 'NOT' failure #-2"},
  };
  const std::map<std::string, const char*> commands = {{"sak0", "doctext"}, {"sdk0", "filetext"}, {"sboc", "boxtext"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.message);
    forms::Form& form = Open(commands.at(c.form), c.form);
    form.FindControl("Text1")->SetText("alpha");
    form.FindControl("Text2")->SetText("beta");
    static_cast<forms::OptionButton*>(form.FindControl(c.option))->SetValue(true);
    search_results_ = c.searches;
    join_result_ = c.join_result;
    // Reset for each row, because the search closure never turns it back to true.
    busy_during_run_ = true;
    NewPrompts();
    h_.Click(form, "ok");
    EXPECT_EQ(NewPrompts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_TRUE(busy_during_run_) << "the launcher finds the program busy while it searches";
    EXPECT_EQ(core::StartupComplete, -1);
    EXPECT_EQ(app::MenuLockDepth(), 0);
    EXPECT_TRUE(form.FindControl("Text1")->Enabled());
    if (c.message.empty()) {
      EXPECT_EQ(QApplication::focusWidget(), form.FindControl("Text1")->Widget());
    }
    form.Unload();
  }
}

TEST_F(WordQueryTest, BothPairsOfTheDocumentFormAreJoinedByAndWithTheSynonymsAsChosen) {
  forms::Form& form = Open("doctext", "sak0");
  form.FindControl("Text1")->SetText("alpha");
  form.FindControl("Text3")->SetText("gamma");
  form.FindControl("Text4")->SetText("delta");
  static_cast<forms::OptionButton*>(form.FindControl("Option6"))->SetValue(true);
  static_cast<forms::OptionButton*>(form.FindControl("Option7"))->SetValue(true);
  h_.Click(form, "ok");
  // The operators come after their operands: not joins gamma and delta, then and joins that result
  // with alpha. Text2 is empty, so the first pair needs no join.
  EXPECT_EQ(searched_, (std::vector<std::string>{"alpha 1 0", "gamma 2 0", "delta 2 0", "not", "and"}));
  EXPECT_EQ(synonyms_, 1);
  EXPECT_EQ(form.FindControl("status_msg")->Text(), "An estimate of  4  documents matched the search criteria");
}

TEST_F(WordQueryTest, TheBoxPhraseSearchesEveryWordWithoutSynonymsAndLeavesTheProgramReady) {
  // Set by hand, so that the closure finds a non-zero value and clears busy_during_run_; a phrase
  // search that set the flag to 0 would leave it true.
  core::StartupComplete = -1;
  forms::Form& form = Open("boxphrase", "PBK0");
  h_.Type(form, "Text1", "the harbour");
  h_.Click(form, "cmdOk");
  // The phrase goes over whole, with its noise word, in group 3 and with the phrase argument -1;
  // the word form above passes 0 there.
  EXPECT_EQ(searched_, (std::vector<std::string>{"the harbour 3 -1"}));
  EXPECT_EQ(synonyms_, 0);
  EXPECT_FALSE(busy_during_run_) << "the phrase search leaves the flag alone";
}

}  // namespace
}  // namespace brev::wordsearch::testing
