// The record category list and its details window in the search program,
// opened as the word search windows open them: modal, the result read back
// from the pick values.
#include "lookups/category_list.h"

#include "core/record_layer.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "lookup_windows_fixture.h"
#include "lookups/category_details.h"

namespace brev::lookups::testing {
namespace {

// Drives the category list through its own controls: the constructor writes five terms, Pick
// locates "zz" under one option button and hands the open window to a test's script, and Listed
// joins its rows into one string. What was picked is read from core::PickMade, DialogOkFlag and
// PickedValue after the modal show has returned. The last test goes round the list and opens the
// details window straight from a term record it has just read.
class CategoryListTest : public LookupWindows {
 protected:
  CategoryListTest() {
    AddTerm("K", "ZZ ALPHA", 990001, 0, 0);
    AddTerm("D", "ZZ BETA", 990002, 0, 0);
    AddTerm("F", "ZZ GAMMA", 990003, 0, 990001);
    AddTerm("F", "ZZ DELTA", 990004, 0, 0);
    AddTerm("K", "ZZ EPSILON", 990005, kWithheld, 0);
  }
  // The KWTH buffer is shared, so it is cleared first and nothing of the term before carries over.
  // The category code takes the number's remainder by 100, unpadded: 990003 gives ID3. `use` is
  // the number of another term, 0 for none.
  void AddTerm(const std::string& type, const std::string& term, int32_t number, int32_t security, int32_t use) {
    using namespace core;
    ClearRecordBuffer(kKwth);
    SetField(KWTH_kind, type);
    SetField(KWTH_term, term);
    SetField(KWTH_term_no, number);
    SetField(KWTH_use_term_no, use);
    SetField(KWTH_category_code, std::string("ID") + std::to_string(number % 100));
    SetField(KWTH_sec, security);
    db_io_add(kKwth);
    ASSERT_EQ(db_io_erc, 0) << term;
  }
  // Opens the list modally; `script` runs while it is shown, after a Locate
  // of "zz" under the option button named.
  void Pick(const std::string& option, const std::function<void(kwl0&)>& script) {
    // Registered before the show below, since a modal Show does not return until the window has
    // closed.
    h_.OnModal("kwl0", [&](forms::Form& form) {
      auto& window = dynamic_cast<kwl0&>(form);
      h_.Click(window, option);
      h_.Click(window, "locate");
      window.Text1->SetText("zz");
      h_.Click(window, "ok");
      script(window);
    });
    // Neither 0 nor 1, so a 0 or 1 found afterwards was written by the window and is not left over
    // from an earlier pick.
    core::PickMade = 7;
    app::LoadForm("kwl0").Show(forms::vbModal);
  }
  static std::string Listed(kwl0& window) {
    std::string out;
    for (int i = 0; i < window.List1->ListCount(); ++i) out += (i > 0 ? "|" : "") + window.List1->List(i);
    return out;
  }
};

TEST_F(CategoryListTest, LocateListsVisibleTermsOfTheFilterAndCancelPicksNothing) {
  std::string all, forbidden;
  Pick("opt_all", [&](kwl0& w) { all = Listed(w); });
  EXPECT_EQ(core::PickMade, 0);
  // Cuts the list at its second bar, so just the first two rows are compared.
  EXPECT_EQ(all.substr(0, all.find('|', all.find('|') + 1)), "KW\tID1\tZZ ALPHA|DE\tID2\tZZ BETA");
  EXPECT_EQ(all.find("EPSILON"), std::string::npos);
  Pick("opt_forbid", [&](kwl0& w) {
    forbidden = Listed(w);
    EXPECT_FALSE(w.nxt->Enabled());
    h_.Click(w, "Cancel");
  });
  EXPECT_EQ(forbidden, "FT\tID4\tZZ DELTA|FT\tID3\tZZ GAMMA");
  EXPECT_EQ(core::PickMade, 0);
  EXPECT_TRUE(h_.Ui().MessageBoxes().empty());
}

TEST_F(CategoryListTest, ForbiddenTermSuggestsItsUseTerm) {
  struct Case {
    int line, answer;
    int16_t made;
    std::string value;
  } cases[] = {{1, forms::vbYes, 1, "ZZ ALPHA"},  {1, forms::vbNo, 1, "ZZ GAMMA"}, {1, forms::vbCancel, 0, ""},
               {0, forms::vbYes, 1, "ZZ DELTA"},  {0, forms::vbNo, 0, ""}};
  for (const Case& c : cases) {
    core::PickedValue.clear();
    // Queued before the list opens, because the question comes up inside the click on CmdOK.
    h_.Ui().QueueAnswer(c.answer);
    bool open_after = false;
    Pick("opt_forbid", [&](kwl0& w) {
      w.List1->SetListIndex(c.line);
      h_.Click(w, "CmdOK");
      open_after = w.IsLoaded();
      // Without a pick the list stays open, and the script has to close it for Pick to return.
      if (open_after) h_.Click(w, "Cancel");
    });
    EXPECT_EQ(core::PickMade, c.made) << c.line << " " << c.answer;
    EXPECT_EQ(core::DialogOkFlag, c.made);
    EXPECT_EQ(core::PickedValue, c.value) << c.line << " " << c.answer;
    EXPECT_EQ(open_after, c.made == 0);
  }
  const auto& boxes = h_.Ui().MessageBoxes();
  // Boxes add up over the cases, one for each, so index 0 is GAMMA's question and index 3 the
  // first of DELTA's.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].prompt,
            "The selected term is a forbidden term. It is suggested that you use the term ZZ ALPHA. Do you want to "
            "use this term?");
  EXPECT_EQ(boxes[3].prompt,
            "A suggested use term cannot be found for this forbidden term. Do you want to use it anyway?");
}

TEST_F(CategoryListTest, OkWithNoLineDoesNothingAndDetailsShowTheTerm) {
  std::string type_shown, broader, related_label;
  bool combo2_visible = false;
  // Stays in place for both picks below and overwrites the same locals each time the details are
  // shown.
  h_.OnModal("KwdDetail", [&](forms::Form& form) {
    auto& d = dynamic_cast<KwdDetail&>(form);
    type_shown = d.TermType->Text();
    broader = d.Combo1->List(0);
    combo2_visible = d.Combo2->Visible();
    related_label = d.Label5->Text();
    h_.Click(d, "Cancel");
  });
  Pick("opt_descrip", [&](kwl0& w) {
    w.List1->SetListIndex(-1);
    h_.Click(w, "CmdOK");
    EXPECT_TRUE(w.IsLoaded());
    w.List1->SetListIndex(0);
    h_.Click(w, "details");
    h_.Click(w, "Cancel");
  });
  EXPECT_EQ(type_shown, "Descriptor");
  EXPECT_EQ(broader, "");
  EXPECT_TRUE(combo2_visible);
  EXPECT_EQ(related_label, "Related");
  // A keyword after the descriptor: the narrower list stays hidden.
  Pick("opt_keyword", [&](kwl0& w) {
    w.List1->SetListIndex(0);
    h_.Click(w, "details");
    h_.Click(w, "Cancel");
  });
  EXPECT_EQ(type_shown, "Keyword");
  // The descriptor's details left this true, so a false here shows that the window was opened
  // again and hid the list.
  EXPECT_FALSE(combo2_visible);
  EXPECT_TRUE(h_.Ui().MessageBoxes().empty());
}

}  // namespace
}  // namespace brev::lookups::testing

namespace brev::lookups::testing {
namespace {

// A term of no known type, or one the user may not see (opened by record
// category ID from a detail window), closes the window inside its load.
TEST_F(CategoryListTest, DetailsOfAnUnknownOrWithheldTermLeaveNoWindow) {
  AddTerm("X", "ZZ ODD", 990006, 0, 0);
  bool shown = false;
  h_.OnModal("KwdDetail", [&](forms::Form&) { shown = true; });
  for (const auto& [type, term] : {std::pair{"X", "ZZ ODD"}, {"K", "ZZ EPSILON"}}) {
    // Succeeds for the withheld term too: the read does not check access, the window does while it
    // loads.
    ASSERT_TRUE(ReadCategoryTerm(type, term));
    ShowCategoryDetails();
    h_.Process();
    EXPECT_FALSE(shown) << term;
    EXPECT_EQ(app::LoadedForm("KwdDetail"), nullptr) << term;
  }
  std::string use;
  h_.OnModal("KwdDetail", [&](forms::Form& form) {
    use = dynamic_cast<KwdDetail&>(form).Use->Text();
    form.Unload();
  });
  ASSERT_TRUE(ReadCategoryTerm("F", "ZZ GAMMA"));
  ShowCategoryDetails();
  // The use line is the type code, a space and the term padded to 50.
  EXPECT_EQ(use, "KW " + core::PadToLength("ZZ ALPHA", 50));
}

}  // namespace
}  // namespace brev::lookups::testing
