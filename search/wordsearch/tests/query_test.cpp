// The query the phrase forms run: the library calls and their arguments
// through a recording double, the options read from "C00", and every
// failure path leaving the form unlocked with the normal pointer.
#include "app/child_forms.h"
#include "core/dictionary_fields.h"
#include "core/index_query.h"
#include "phrase_fixture.h"
#include "wordsearch/phrase_query.h"

namespace brev::wordsearch::testing {
namespace {

// Runs the phrase forms against a double of the index library that writes down what it is asked.
// The constructor installs closures that append a line to calls_ and answer from search_results_,
// and_result_, estimate_ and estimate_result_, so a test sets those members, clicks OK and
// compares the log or the prompts. Changes to record C00 are made before the form is opened. The
// destructor installs empty call sets, because the closures hold a pointer to the fixture and must
// not outlive it.
class QueryTest : public PhraseFormsTest {
 protected:
  QueryTest() {
    PhraseIndexCalls calls;
    calls.clear_important = [this] { return Note("clear_important"); };
    calls.important = [this](char* word) { return Note("important " + std::string(word)); };
    calls.option = [this](int16_t t, int16_t c, int16_t m, int16_t x) {
      return Note("option " + std::to_string(t) + " " + std::to_string(c) + " " + std::to_string(m) + " " +
                  std::to_string(x));
    };
    calls.search = [this](char* text, int16_t group, int16_t phrase) {
      // The copy has to be taken before the loop below overwrites the buffer, or the log would
      // hold a row of X.
      std::string line(text);
      // The library's habit of rewriting the text: the form must not see it.
      for (char* p = text; *p != '\0'; ++p) *p = 'X';
      Note("search " + line + " " + std::to_string(group) + " " + std::to_string(phrase));
      // An empty queue answers 0, which the forms take as success.
      return search_results_.empty() ? int16_t{0} : Next(search_results_);
    };
    calls.and_sets = [this] { Note("and"); return and_result_; };
    calls.estimate = [this](int32_t* count) {
      Note("estimate");
      *count = estimate_;
      return estimate_result_;
    };
    SetPhraseIndexCalls(calls);
    core::IndexQueryCalls query;
    query.start = [this](int32_t highest) { return Note("start " + std::to_string(highest)); };
    core::SetIndexQueryCalls(query);
  }
  ~QueryTest() override {
    SetPhraseIndexCalls({});
    core::SetIndexQueryCalls({});
  }
  // Returns 0 so that a closure can log the call and report success in one expression.
  int16_t Note(const std::string& call) {
    calls_.push_back(call);
    return 0;
  }
  // front() on an empty vector is undefined, so the search closure checks for that before it calls
  // here.
  static int16_t Next(std::vector<int16_t>& results) {
    const int16_t r = results.front();
    results.erase(results.begin());
    return r;
  }
  // Changes "C00" of the current database.
  template <class Change>
  void ChangeC00(Change change) {
    core::db_io_open(kConf, "");
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C00"));
    core::db_io_read(kConf, 0, 2);
    ASSERT_EQ(core::db_io_erc, 0);
    change();
    core::db_io_rewrite(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void SetC00(const core::FieldDescriptor& field, const std::string& value) { core::SetField(field, value); }

  std::vector<std::string> calls_;
  std::vector<int16_t> search_results_;
  int16_t and_result_ = 0, estimate_result_ = 0;
  int32_t estimate_ = 7;
};

TEST_F(QueryTest, CallsAndArgumentsFollowTheOptionsOfC00) {
  ChangeC00([] {
    // The highest numbers and the minimum length as the digits they are stored as.
    SetC00(core::FieldAt(kConf, 43, 8), "00004242");
    // The folder form starts with this number and the document form with the one before it; the
    // leading zeros fall away, so 00000777 becomes start 777.
    SetC00(core::FieldAt(kConf, 51, 8), "00000777");
    // A lower-case y counts as yes: it arrives as the leading 1 in option 1 0 3 0, the N as the 0
    // after it.
    SetC00(core::CONF_sound_alike, "y");
    SetC00(core::CONF_conflation, "N");
    SetC00(core::FieldAt(kConf, 868, 1), "3");
    // Emptying the thirty entries first keeps words already in the record from adding calls to the
    // log.
    for (int i = 0; i < 30; ++i) SetC00(core::FieldElement(core::CONF_important_words, i), "");
    SetC00(core::FieldElement(core::CONF_important_words, 0), "ALPHA");
    SetC00(core::FieldElement(core::CONF_important_words, 1), "BETA");
    SetC00(core::FieldElement(core::CONF_important_words, 3), "GAMMA");  // after the gap at entry 2: never handed over
  });
  forms::Form& form = Open("docphrase", "pak0");
  h_.Type(form, "Text1", "zebra crossing");
  h_.Type(form, "Text2", "smith");
  h_.Click(form, "OK");
  EXPECT_EQ(calls_, (std::vector<std::string>{"clear_important", "important ALPHA", "important BETA", "option 1 0 3 0",
                                              "start 4242", "search zebra crossing 1 -1", "search smith 2 -1", "and",
                                              "estimate"}));
  EXPECT_EQ(form.FindControl("status_msg")->Text(), "An estimate of  7  documents matched the search criteria");
  EXPECT_EQ(form.FindControl("Text1")->Text(), "zebra crossing");
  // The session keeps the handle as its raw bytes, not as decimal digits, so the expected string
  // is built from the memory of an int32_t.
  const int32_t window = form.hWnd();
  EXPECT_EQ(Value("CURRENT_HWND"), std::string(reinterpret_cast<const char*>(&window), sizeof window))
      << "the searching window is noted in the session";
  form.Unload();

  struct Lines {
    const char* abstract;
    const char* author;
    std::vector<std::string> searches;
  };
  for (const Lines& lines : {Lines{"", "smith", {"search smith 2 -1", "estimate"}},
                             Lines{"zebra", "", {"search zebra 1 -1", "estimate"}}}) {
    forms::Form& again = Open("docphrase", "pak0");
    again.FindControl("Text1")->SetText(lines.abstract);
    again.FindControl("Text2")->SetText(lines.author);
    calls_.clear();
    h_.Click(again, "OK");
    // Five calls come before the searches: clear_important, two important, option and start. The
    // check keeps begin() + 5 inside the vector.
    ASSERT_GE(calls_.size(), 5u);
    std::vector<std::string> searched(calls_.begin() + 5, calls_.end());
    EXPECT_EQ(searched, lines.searches) << "no AND for one line";
    again.Unload();
  }

  forms::Form& folders = Open("Filephrase", "pdk0");
  h_.Type(folders, "Text1", "zebra");
  calls_.clear();
  h_.Click(folders, "OK");
  // The options are the same, but the folder form searches in group 0, where the document form
  // used 1 and 2.
  EXPECT_EQ(calls_, (std::vector<std::string>{"clear_important", "important ALPHA", "important BETA", "option 1 0 3 0",
                                              "start 777", "search zebra 0 -1", "estimate"}));
  EXPECT_EQ(folders.FindControl("Label13")->Text(), "Estimate of  7  records matched the search criteria");
}

TEST_F(QueryTest, FailuresGiveTheirMessagesAndLeaveTheFormUnlocked) {
  struct Case {
    const char* form;
    const char* text2;
    // One answer for each filled line, taken in order: {0, -1} lets Text1 through and fails the
    // author line.
    std::vector<int16_t> searches;
    int16_t and_result;
    int16_t estimate_result;
    std::string message;
  };
  const Case cases[] = {
      {"pak0", "", {-3}, 0, 0, "Indexing engine is not open"},
      {"pak0", "", {-1}, 0, 0, "Index search failure on 1st search line. Erc -1"},
      {"pak0", "", {-2}, 0, 0, "Index search failure on 1st search line. Erc -2"},
      {"pak0", "smith", {0, -1}, 0, 0, "Index search failure on author search line. Erc -1"},
      {"pak0", "smith", {0, -3}, 0, 0, "Indexing engine is not open"},
      {"pak0", "smith", {0, 0}, -1, 0, "Index 'AND' failure #-1"},
      {"pak0", "", {0}, 0, -1, "No significant words in request"},
      {"pdk0", "", {-3}, 0, 0, "Indexing engine is not open."},
      {"pdk0", "", {-1}, 0, 0, "Index search failure on 1st search line. Erc -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const bool documents = std::string(c.form) == "pak0";
    forms::Form& form = Open(documents ? "docphrase" : "Filephrase", c.form);
    form.FindControl("Text1")->SetText("zebra");
    if (documents) form.FindControl("Text2")->SetText(c.text2);
    search_results_ = c.searches;
    and_result_ = c.and_result;
    estimate_result_ = c.estimate_result;
    // Discards earlier prompts, so the comparison after the click sees what the click raised.
    NewPrompts();
    h_.Click(form, "OK");
    EXPECT_EQ(NewPrompts(), std::vector<std::string>{c.message});
    EXPECT_EQ(app::MenuLockDepth(), 0);
    EXPECT_TRUE(form.FindControl("Text1")->Enabled());
    EXPECT_TRUE(form.FindControl("OK")->Visible());
    EXPECT_EQ(form.MousePointer(), 0);
    form.Unload();
  }
}

TEST_F(QueryTest, WithoutC00TheFormCloses) {
  core::db_io_open(kConf, "");
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 2);
  core::db_io_delete(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  forms::Form& form = Open("Filephrase", "pdk0");
  h_.Type(form, "Text1", "zebra");
  h_.Click(form, "OK");
  EXPECT_EQ(NewPrompts(), std::vector<std::string>{"Error reading CONF. record. Erc = 4"});
  // OK has unloaded the form, so it is looked up by name instead of through the reference. The
  // empty log below shows that C00 is read before the first library call.
  EXPECT_EQ(app::LoadedForm("pdk0"), nullptr);
  EXPECT_EQ(calls_, std::vector<std::string>{});
}

}  // namespace
}  // namespace brev::wordsearch::testing
