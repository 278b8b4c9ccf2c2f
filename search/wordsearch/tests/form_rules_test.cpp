// What the phrase forms do around their searches: the other search forms
// closed by a successful stage 1, the menu entries held while they are open,
// the form name on Ctrl + right click, the index opened on every load, and
// a search from the main window's menu to the result list and back.
#include <QApplication>
#include <QTest>

#include "core/field_access.h"
#include "core/index_query.h"
#include "wordsearch/box_phrase_search.h"
#include "wordsearch/box_word_search.h"
#include "wordsearch/document_phrase_search.h"
#include "wordsearch/document_word_search.h"
#include "wordsearch/file_phrase_search.h"
#include "wordsearch/file_word_search.h"
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {

// Drives the phrase forms by clicks, as a user would, and checks what happens around a search
// rather than what it finds. Open clicks a menu command and activates the form it loads; clicking
// OK then takes the form to its restriction stage, where the side effects on other forms and menu
// entries show. Prompts are collected by the fixture, and NewPrompts returns those added since its
// last call, so a test calls it once to discard what setup produced and again to check. The last
// test builds the forms directly and needs no menu or search.
bool MenuEnabled(app::SearchMenu& main, const char* item) { return main.Item(item).Enabled(); }

TEST_F(PhraseFormsTest, ASuccessfulSearchClosesTheOtherSearchForms) {
  for (const char* command : {"doctext", "filetext", "boxtext", "boxphrase"}) h_.Click(*main_, command);
  forms::Form& folders = Open("Filephrase", "pdk0");
  forms::Form& documents = Open("docphrase", "pak0");
  h_.Type(documents, "Text1", "zebra");
  h_.Click(documents, "OK");
  // pak0 is missing from this list because it ran the search and stays open.
  for (const char* name : {"sak0", "sdk0", "sboc", "PBK0", "pdk0"}) EXPECT_EQ(app::LoadedForm(name), nullptr) << name;
  (void)folders;

  // pak0 is still open from the first half, so the roles are now swapped: the folder form searches
  // and pak0 must go. The box forms are not opened again, since their menu entries are off while
  // pak0 is loaded.
  for (const char* command : {"doctext", "filetext"}) h_.Click(*main_, command);
  forms::Form& again = Open("Filephrase", "pdk0");
  h_.Type(again, "Text1", "zebra");
  h_.Click(again, "OK");
  for (const char* name : {"sak0", "sdk0", "pak0"}) EXPECT_EQ(app::LoadedForm(name), nullptr) << name;
  EXPECT_EQ(QApplication::focusWidget(), again.FindControl("Disposition")->Widget());
}

TEST_F(PhraseFormsTest, MenuEntriesComeBackWithTheLastForm) {
  ASSERT_TRUE(MenuEnabled(*main_, "boxtext"));
  forms::Form& documents = Open("docphrase", "pak0");
  forms::Form& folders = Open("Filephrase", "pdk0");
  for (const char* item : {"global", "boxtext", "boxphrase"}) EXPECT_FALSE(MenuEnabled(*main_, item)) << item;
  // Two forms hold the entries, so closing the first must not release them. A form that switched
  // them on at every unload would fail in the next loop.
  documents.Unload();
  for (const char* item : {"global", "boxtext", "boxphrase"})
    EXPECT_FALSE(MenuEnabled(*main_, item)) << item << " while pdk0 is open";
  folders.Unload();
  for (const char* item : {"global", "boxtext", "boxphrase"}) EXPECT_TRUE(MenuEnabled(*main_, item)) << item;
}

TEST_F(PhraseFormsTest, CtrlRightClickShowsTheFormName) {
  forms::Form& folders = Open("Filephrase", "pdk0");
  h_.Type(folders, "Text1", "zebra");
  h_.Click(folders, "OK");
  NewPrompts();
  // Of the four clicks only the first two may answer: one on a frame inside the form, one on the
  // form itself. Adding Shift, or using the left button, must show nothing, hence exactly two
  // prompts. The name appears in capitals although the form is loaded as pdk0.
  QTest::mouseClick(folders.FindControl("Frame2")->Widget(), Qt::RightButton, Qt::ControlModifier);
  QTest::mouseClick(&folders, Qt::RightButton, Qt::ControlModifier, QPoint(3, 3));
  QTest::mouseClick(&folders, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(3, 3));
  QTest::mouseClick(&folders, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
  EXPECT_EQ(NewPrompts(), (std::vector<std::string>{"Form name: PDK0", "Form name: PDK0"}));
}

TEST_F(PhraseFormsTest, EveryOpeningFindsTheIndexOpen) {
  for (int i = 0; i < 120; ++i) {
    forms::Form& form = Open("docphrase", "pak0");
    form.Unload();
  }
  // One check covers all 120 rounds, because NewPrompts returns everything shown since the test
  // began. Anything a load took and an unload did not give back would add up over the rounds.
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
}

TEST_F(PhraseFormsTest, WithoutTheIndexTheSearchSaysTheEngineIsNotOpen) {
  forms::Form& form = Open("docphrase", "pak0");
  // The index is closed after Open, because each load opens it and would undo an earlier close.
  core::db_io_index_close();
  h_.Type(form, "Text1", "zebra");
  h_.Click(form, "OK");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"Indexing engine is not open"});
}

TEST_F(PhraseFormsTest, FromTheMenuThroughTheResultListAndBack) {
  // A phrase from an abstract of the sample.
  core::ClearRecordBuffer(kDocs);
  core::db_io_start(kDocs, 1, 0, 1025);
  core::db_io_next(kDocs, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  // The text comes from the record db_io_next has just read, so it is copied before the scan ends.
  std::string abstract = core::FieldText(core::DOCS_abstract);
  core::db_io_endstart(kDocs);
  std::vector<std::string> words;
  // Cuts the abstract at blanks and punctuation and keeps the first two words of more than three
  // letters. In "the old, harbour survey" the words "the" and "old" are too short, the blank after
  // the comma gives an empty word that is dropped too, and "harbour" and "survey" remain.
  for (size_t at = 0; at < abstract.size() && words.size() < 2;) {
    const size_t end = abstract.find_first_of(" ,.;:", at);
    std::string word = abstract.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (word.size() > 3) words.push_back(word);
    at = end == std::string::npos ? abstract.size() : end + 1;
  }
  ASSERT_EQ(words.size(), 2u) << abstract;
  const std::string phrase = words[0];

  forms::Form& form = Open("docphrase", "pak0");
  const uint32_t generation = core::SearchGeneration();
  h_.Type(form, "Text1", phrase);
  h_.Click(form, "OK");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // estimate itself depends on the sample and is left open.
  EXPECT_EQ(form.FindControl("status_msg")->Text().rfind("An estimate of  ", 0), 0u);
  EXPECT_GT(core::SearchGeneration(), generation) << "the search started a new query generation";
  h_.Click(form, "List");
  forms::Form* list = app::LoadedForm("sal0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FindControl("text1")->Text(), phrase);
  h_.Click(*list, "goback");
  // The list's goback loads a new pak0 and unloads the list, so neither form nor list may be used
  // from here on; the form is looked up again by name.
  forms::Form* again = app::LoadedForm("pak0");
  ASSERT_NE(again, nullptr);
  h_.Activate(*again);
  EXPECT_EQ(again->FindControl("Text1")->Text(), phrase);
  EXPECT_TRUE(again->FindControl("OK")->Visible());
}

// The date rows' labels as designed, before the load sets the configured
// captions.
TEST_F(PhraseFormsTest, DateRowsCarryTheirDesignedCaptions) {
  struct Case {
    std::unique_ptr<forms::Form> form;
    std::vector<std::pair<const char*, const char*>> captions;
  };
  // A plain array lets each Case be built in place. The unique_ptr makes Case impossible to copy,
  // so a vector filled from a braced list would not compile.
  Case cases[] = {
      {std::make_unique<DocumentPhraseSearch>(),
       {{"Label10", "Dated from"}, {"Label12", "Date sent from"}, {"Label7", "Active Until"}}},
      {std::make_unique<DocumentWordSearch>(),
       {{"Label11", "Received from"}, {"Label12", "Reply sent from"}, {"Label22", "Archived from"}}},
      {std::make_unique<FilePhraseSearch>(), {{"Label7", "Created from"}, {"Label15", "Event Date 2"}}},
      {std::make_unique<FileWordSearch>(), {{"Label8", "Closed from"}, {"Label16", "Active Until"}}},
      {std::make_unique<BoxWordSearch>(),
       {{"Label14", "Date Contents From from"}, {"Label21", "Date Contents To from"}, {"Label20", "Event Date1"}}},
      {std::make_unique<BoxPhraseSearch>(), {{"Label9", "Archived from"}, {"Label19", "Event Date 2"}}},
  };
  for (const Case& c : cases)
    for (const auto& [label, caption] : c.captions) {
      forms::Control* control = c.form->FindControl(label);
      // Stops the test at a missing label, before the null pointer is used below.
      ASSERT_NE(control, nullptr) << c.form->Name() << " " << label;
      EXPECT_EQ(control->Text(), caption) << c.form->Name() << " " << label;
    }
}

}  // namespace
}  // namespace brev::wordsearch::testing
