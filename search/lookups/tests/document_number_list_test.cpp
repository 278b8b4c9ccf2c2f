// The document registration number list in the search program: opened from
// the menu, OK opening the loose or attached document's window, and the
// pick-only use of a modal opener.
#include "lookups/document_number_list.h"

#include "core/texts.h"
#include "lookup_windows_fixture.h"

namespace brev::lookups::testing {
namespace {

// Opens the registration number list from the main window's menu, or as a pick-only form, types or
// scans a number, and checks which document window opened and what was left for the opener. The
// choice is handed back through DFAULT-REGNO, core::PickMade, DialogOkFlag and PickedValue. Each
// test opens the list before typing, and those that click OK first switch off Timer1.
class DocNumberListTest : public LookupWindows {
 protected:
  DocNumberList& Open() {
    main_->Item("regno").PerformClick();
    h_.Process();
    auto* list = dynamic_cast<DocNumberList*>(app::LoadedForm("DocNumberList"));
    EXPECT_NE(list, nullptr);
    return *list;
  }
  // Page rows count from 1, and column 1 holds the registration number.
  static std::string Rows(const DocNumberList& list) {
    std::string out;
    for (int r = 1; r <= list.Page().Rows(); ++r) out += (r > 1 ? " " : "") + list.Page().Cell(r, 1);
    return out;
  }
};

TEST_F(DocNumberListTest, MenuOpensTheListAtTheLaunchersDocument) {
  Set("DFAULT-REGNO", "ZD002");
  // Both are set as if an earlier pick had succeeded, so the zeros below must come from opening
  // the list.
  core::PickMade = 1;
  core::DialogOkFlag = 1;
  EXPECT_TRUE(main_->Item("regno").Enabled());
  DocNumberList& list = Open();
  EXPECT_EQ(core::PickMade, 0) << "no opener acts on a stale pick";
  EXPECT_EQ(core::DialogOkFlag, 0);
  EXPECT_EQ(core::SearchKind, 2);
  EXPECT_EQ(Rows(list), "ZD002 ZD004 ZD005");  // ZD003 is withheld
  EXPECT_EQ(list.regno->Text(), "ZD002") << "the number alone";
  EXPECT_EQ(list.Page().Cell(2, 6), "Loose") << "a blank on-file flag lists as loose";

  // "&>" on a page that is not full appends nothing more; "&<" brings ZD001 back on top.
  h_.Click(list, "up");
  EXPECT_EQ(Rows(list), "ZD001 ZD002 ZD004 ZD005");
  EXPECT_EQ(list.regno->Text(), "ZD001") << "the box shows the page's first row";
}

// Runs OK once for each kind of answer: a loose document opens DocFrm, an attached one ADV0, and a
// number that cannot be opened gives one message and no window. A withheld document gets the same
// message as one that does not exist.
TEST_F(DocNumberListTest, OkOpensTheDocumentsWindowAndHandsItBack) {
  DocNumberList& list = Open();
  struct Case {
    // "ZD001     X" matches ZD001 in its first ten characters, the width of the number, so it
    // shows that longer input is not cut down to a number that exists.
    const char* typed;
    const char* message;  // nullptr: opened
    const char* window;
    // nullptr leaves the folder unchecked, while "" demands that the window saw an empty one.
    const char* folder;   // of the FILE buffer the window saw
  } cases[] = {
      {"ZD001", nullptr, "DocFrm", nullptr},
      {"ZD002", nullptr, "ADV0", "ZZ/01"},
      {"ZD004", nullptr, "ADV0", ""},  // blank flag, folder missing: opened without a parent
      {"ZD005", "Error #4 while looking up parent file 'FILE'.", nullptr, nullptr},
      {"ZD003", "No record found with specified registration number", nullptr, nullptr},
      {"ZD999", "No record found with specified registration number", nullptr, nullptr},
      {"ZD001     X", "No record found with specified registration number", nullptr, nullptr},
      {" ", "Enter registration number or select from list, then choose O.K.", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h_.Ui().ClearRecords();
    // Every case starts from a new main window, since ZD002 and ZD004 both open ADV0 and each
    // expects to find exactly one.
    forms::Forms().UnloadAll();
    h_.Process();
    main_ = &Start();
    main_->Show();
    DocNumberList& again = Open();
    // Removed after the list has opened, so the value found at the end was written by OK.
    Remove("DFAULT-REGNO");
    again.regno->SetText(c.typed);
    // With the timer off, nothing it does on elapsing can come between the typed number and the
    // click.
    again.Timer1->SetEnabled(false);
    h_.Click(again, "ok");
    if (c.message != nullptr) {
      EXPECT_EQ(Prompts(), std::vector<std::string>{c.message});
      EXPECT_TRUE(Opened("DocFrm").empty() && Opened("ADV0").empty());
      continue;
    }
    EXPECT_TRUE(Prompts().empty());
    ASSERT_EQ(Opened(c.window).size(), 1u);
    EXPECT_EQ(Opened(c.window)[0]->registration, c.typed);
    if (c.folder) {
      EXPECT_EQ(Opened(c.window)[0]->file_no, c.folder);
    }
    EXPECT_EQ(Value("DFAULT-REGNO"), core::PadToLength(c.typed, 10));
    EXPECT_EQ(core::PickMade, 1);
    EXPECT_EQ(core::DialogOkFlag, 1);
    EXPECT_EQ(core::PickedValue, c.typed);
  }
  (void)list;
}

TEST_F(DocNumberListTest, OkTakesTheDocumentReadNotTheSelectedRow) {
  Set("DFAULT-REGNO", "ZD001");
  DocNumberList& list = Open();
  // Row 3 is ZD004, as ZD003 is withheld. It is selected before the number is typed, so the box
  // holds ZD001 when OK is clicked.
  list.lsvTable->SetSelectedItem(3);
  list.regno->SetText("ZD001");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "ok");
  ASSERT_EQ(Opened("DocFrm").size(), 1u);
  EXPECT_EQ(Opened("DocFrm")[0]->registration, "ZD001");
  EXPECT_EQ(list.regno->Text(), "ZD001");
  EXPECT_EQ(Value("DFAULT-REGNO"), core::PadToLength("ZD001", 10));
  // Again on the same document: its window comes to the front, nothing more.
  Remove("DFAULT-REGNO");
  h_.Click(list, "ok");
  EXPECT_EQ(Opened("DocFrm").size(), 1u);
  // It was removed before the second click, so its absence shows that OK did not hand the document
  // back again.
  EXPECT_FALSE(Value("DFAULT-REGNO"));
}

// The text itself is enough: a number between BAR and [%] opens its document with no click on OK.
// Here a withheld document is told as denied, where OK says that no record was found.
TEST_F(DocNumberListTest, AScannedBarcodeOpensItsDocumentAtOnce) {
  DocNumberList& list = Open();
  list.regno->SetText("BARZD001[%]");
  ASSERT_EQ(Opened("DocFrm").size(), 1u);
  EXPECT_EQ(Opened("DocFrm")[0]->registration, "ZD001");
  list.regno->SetText("BARZD003[%]");  // withheld
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Access to this document is denied."});
  EXPECT_EQ(Opened("DocFrm").size(), 1u);
}

TEST_F(DocNumberListTest, PickOnlyLeavesTheChoiceAndOpensNothing) {
  auto& list = dynamic_cast<DocNumberList&>(app::NewForm("DocNumberList"));
  // Set before the list is shown. ZD002 is attached and would open ADV0 from the menu, so that
  // window's absence below is due to this flag.
  list.PickOnly = true;
  list.Show();
  h_.Process();
  list.regno->SetText("ZD002");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "ok");
  EXPECT_EQ(core::DialogOkFlag, 1);
  EXPECT_EQ(core::PickMade, 1);
  EXPECT_EQ(core::PickedValue, "ZD002");
  // The document's record is left in the DOCS buffer too, where an opener can read its other
  // fields.
  EXPECT_EQ(core::FieldText(core::DOCS_registration), "ZD002");
  EXPECT_TRUE(Opened("ADV0").empty());
  EXPECT_FALSE(app::LoadedForm("DocNumberList")) << "the pick closes the list";
}

}  // namespace
}  // namespace brev::lookups::testing
