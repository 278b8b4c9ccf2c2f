// The word search forms of documents and file folders over the word index
// the fixture builds: line checks, each join, author-only searches, noise
// lines, nothing found, and the estimate or message each gives.
#include <QApplication>

#include "core/session.h"
#include "forms/button_controls.h"
#include "phrase_fixture.h"

namespace brev::wordsearch::testing {
namespace {

// Enters search lines in the word forms of documents and folders, chooses an operator, clicks ok
// and checks the estimate or the message. No library double is set, so the counts depend on the
// sample texts in the index. Both tests are tables that open a form for each row and unload it at
// the end. A row also tells which kind of ending it expects, by the focus name for documents and
// by found for folders.
class WordRunTest : public PhraseFormsTest {
 protected:
  // Sets the value directly instead of clicking. The cast is not checked, so the name must be that
  // of an option button.
  static void Choose(forms::Form& form, const char* option) {
    static_cast<forms::OptionButton*>(form.FindControl(option))->SetValue(true);
  }
};

TEST_F(WordRunTest, DocumentLinesGiveTheirEstimateOrMessage) {
  struct Case {
    const char* text1;
    const char* text2;
    const char* join1;  // the abstract pair's operator
    const char* text3;
    const char* text4;
    std::string outcome;  // the status line, or the message shown
    // Empty for a row that must succeed; otherwise the control that gets the focus back, which is
    // the first line of the pair at fault.
    const char* focus;    // after a message
  };
  const std::string none = "No record was found to match the search criteria";
  // The counts fit together: zebra has 2 documents and narwhal 2, and one holds both, so Option1
  // gives 2 + 2 - 1 = 3 and Option2 gives 1. A second line of blanks counts as empty and leaves
  // narwhal's 2.
  const Case cases[] = {
      {"zebra", "", "Option1", "", "", "An estimate of  2  documents matched the search criteria", ""},
      {"zebra", "narwhal", "Option1", "", "", "An estimate of  3  documents matched the search criteria", ""},
      {"zebra", "narwhal", "Option2", "", "", "An estimate of  1  documents matched the search criteria", ""},
      // But not estimates the first line's hits: the list's re-check drops those holding the second line.
      {"zebra", "narwhal", "Option3", "", "", "An estimate of  2  documents matched the search criteria", ""},
      {"narwhal", "zebra", "Option3", "", "", "An estimate of  2  documents matched the search criteria", ""},
      {"narwhal", "   ", "Option3", "", "", "An estimate of  2  documents matched the search criteria", ""},
      {"zebra", "", "Option1", "smith", "", "An estimate of  1  documents matched the search criteria", ""},
      {"", "", "Option1", "zebra", "", "An estimate of  1  documents matched the search criteria", ""},
      {"", "", "Option1", "zebra", "quokka", "An estimate of  2  documents matched the search criteria", ""},
      {"", "", "Option1", "xylophonic", "", none, "Text3"},
      {"xylophonic", "", "Option1", "", "", none, "Text1"},
      {"the of", "", "Option1", "", "", "No significant words in request", "Text1"},
      {"", "zebra", "Option1", "", "", "Malformed abstract search lines. First line must not be empty.", "Text1"},
      {"", "", "Option1", "", "", "First set of words must not be empty", "Text1"},
      {"zebra", "", "Option1", "", "smith", "Author search lines malformed.  First line must not be empty.", "Text3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text1) + "|" + c.text2 + "|" + c.join1 + "|" + c.text3 + "|" + c.text4);
    forms::Form& form = Open("doctext", "sak0");
    const std::pair<const char*, const char*> lines[] = {
        {"Text1", c.text1}, {"Text2", c.text2}, {"Text3", c.text3}, {"Text4", c.text4}};
    for (const auto& [line, text] : lines) form.FindControl(line)->SetText(text);
    Choose(form, c.join1);
    // Discards prompts from opening and filling the form, so the click alone is judged.
    NewPrompts();
    h_.Click(form, "ok");
    if (c.focus[0] == '\0') {
      EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
      EXPECT_EQ(form.FindControl("status_msg")->Text(), c.outcome);
      EXPECT_TRUE(form.FindControl("List")->Visible());
      EXPECT_FALSE(form.FindControl("Frame1")->Visible());
    } else {
      EXPECT_EQ(NewPrompts(), std::vector<std::string>{c.outcome});
      EXPECT_EQ(QApplication::focusWidget(), form.FindControl(c.focus)->Widget());
      EXPECT_TRUE(form.FindControl("ok")->Visible());
    }
    // Checked after success and failure alike, as both endings must mark the program ready again.
    EXPECT_EQ(core::StartupComplete, -1);
    EXPECT_EQ(form.MousePointer(), 0);
    form.Unload();
  }
}

TEST_F(WordRunTest, FolderLinesGiveTheirEstimateOrMessage) {
  struct Case {
    const char* text1;
    const char* text2;
    const char* join;
    std::string outcome;
    // Says where the outcome shows: in Label13, or as a prompt with the focus on Text1.
    bool found;
  };
  // zebra and quokka each sit in one folder, and not the same one, so Option1 adds up to 2 and
  // Option2 finds none. A first line of blanks is refused like an empty one.
  const Case cases[] = {
      {"zebra", "", "Option1", "Estimate of  1  records matched the search criteria", true},
      {"zebra", "quokka", "Option1", "Estimate of  2  records matched the search criteria", true},
      {"zebra", "quokka", "Option2", "No record was found to match the search criteria", false},
      {"  ", "zebra", "Option1", "First set of words must not be empty", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text1) + "|" + c.text2 + "|" + c.join);
    forms::Form& form = Open("filetext", "sdk0");
    form.FindControl("Text1")->SetText(c.text1);
    form.FindControl("Text2")->SetText(c.text2);
    Choose(form, c.join);
    NewPrompts();
    h_.Click(form, "ok");
    if (c.found) {
      EXPECT_EQ(NewPrompts(), std::vector<std::string>{});
      EXPECT_EQ(form.FindControl("Label13")->Text(), c.outcome);
      EXPECT_TRUE(form.FindControl("list")->Visible());
      // The line is disabled in the second stage, while a failed search gives it the focus for
      // another try.
      EXPECT_FALSE(form.FindControl("Text1")->Enabled());
    } else {
      EXPECT_EQ(NewPrompts(), std::vector<std::string>{c.outcome});
      EXPECT_EQ(QApplication::focusWidget(), form.FindControl("Text1")->Widget());
    }
    form.Unload();
  }
}

}  // namespace
}  // namespace brev::wordsearch::testing
