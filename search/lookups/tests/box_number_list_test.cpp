// The box number list in the search program: opened from the menu, re-keyed
// by typing, paged by keys, and OK opening the box's detail window.
#include "lookups/box_number_list.h"

#include <QtCore/Qt>

#include "core/session_databases.h"
#include "core/configuration.h"
#include "core/locations.h"
#include "core/texts.h"
#include "details/register_details.h"
#include "lookup_windows_fixture.h"
#include "unreachable_reads.h"

namespace brev::lookups::testing {
namespace {

class BoxNumberListTest : public LookupWindows {
 protected:
  BoxNumberListTest() {
    // After every box of the sample in key order; ZB03 withheld.
    for (const auto& [number, security] :
         {std::pair{"ZB01", 0}, {"ZB02", 0}, {"ZB03", int(kWithheld)}, {"ZB04", 0}}) {
      using namespace core;
      ClearRecordBuffer(kBox);
      SetField(BOX_no, std::string(number));
      SetField(BOX_description, "Box " + std::string(number));
      SetField(BOX_barcode, "BAR" + std::string(number));
      SetField(BOX_internal_no, ++internal_no_);
      SetField(BOX_sec, security);
      db_io_add(kBox);
      EXPECT_EQ(db_io_erc, 0) << number;
    }
  }

  BoxNumberList& Open() {
    main_->Item("fileBoxNumber").PerformClick();
    h_.Process();
    auto* list = dynamic_cast<BoxNumberList*>(app::LoadedForm("BoxNumberList"));
    EXPECT_NE(list, nullptr);
    return *list;
  }
  static std::string Rows(const BoxNumberList& list) {
    std::string out;
    for (int r = 1; r <= list.Page().Rows(); ++r) out += (r > 1 ? " " : "") + list.Page().Cell(r, 1);
    return out;
  }
  static std::string Last(const BoxNumberList& list) { return list.Page().Cell(list.Page().Rows(), 1); }
  void Rekey(BoxNumberList& list, const std::string& typed) {
    list.boxno->SetText(typed);
    ASSERT_TRUE(list.Timer1->Enabled());
    list.Timer1->Elapsed.Raise();
  }
};

TEST_F(BoxNumberListTest, MenuOpensTheListAtTheLaunchersBox) {
  Set("DFAULT-BOX-NO", "ZB02");
  EXPECT_TRUE(main_->Item("fileBoxNumber").Enabled());
  BoxNumberList& list = Open();
  EXPECT_EQ(core::SearchKind, 4);
  EXPECT_EQ(list.Caption(), "Select / Enter " + core::BoxCaptions[0]);
  EXPECT_EQ(BoxNumberList().Caption(), "Select / Enter Box Number") << "as designed, before its load";
  ExpectActivationKeepsKindAndFiles(list);
  EXPECT_EQ(Rows(list), "ZB02 ZB04") << "the withheld box is passed over";
  EXPECT_EQ(list.boxno->Text(), "ZB02");
  EXPECT_EQ(list.lsvTable->ItemKey(2), "BoxNo2");
  EXPECT_EQ(list.lsvTable->SubItem(1, 1), "Box ZB02 -");
  EXPECT_EQ(list.lsvTable->ColumnKey(2), "Descr");
  EXPECT_FALSE(list.Nxt->Enabled());
  EXPECT_TRUE(list.Prv->Enabled());
  EXPECT_TRUE(list.OK->Default());

  // "&<" brings ZB01 back on top and writes it into the box.
  h_.Click(list, "up");
  EXPECT_EQ(Rows(list), "ZB01 ZB02 ZB04");
  EXPECT_EQ(list.boxno->Text(), "ZB01");
  // Chosen again from the menu: the same window.
  EXPECT_EQ(&Open(), &list);
}

TEST_F(BoxNumberListTest, TypingReKeysAfterThePauseAndAScanOpensAtOnce) {
  BoxNumberList& list = Open();
  list.boxno->SetText("ZB0");
  EXPECT_TRUE(list.Timer1->Enabled());
  EXPECT_EQ(list.Timer1->Interval(), 700);
  list.Timer1->Elapsed.Raise();
  EXPECT_FALSE(list.Timer1->Enabled()) << "one re-key per pause";
  EXPECT_EQ(Rows(list), "ZB01 ZB02 ZB04");
  EXPECT_EQ(list.boxno->Text(), "ZB0") << "the box keeps what was typed";
  Rekey(list, "ZZ");
  EXPECT_EQ(Rows(list), "ZB04") << "beyond the last box: the last visible one alone";
  EXPECT_FALSE(list.Nxt->Enabled());

  // Scans: a box opens at once; no box re-keys from what is left; a withheld box is refused.
  list.boxno->SetText("BARZB02[%]");
  ASSERT_EQ(Opened("BOXVIEW").size(), 1u);
  EXPECT_EQ(Opened("BOXVIEW")[0]->box_no, "ZB02");
  EXPECT_EQ(Opened("BOXVIEW")[0]->connection, core::MainConnection);
  list.boxno->SetText("ZB01XX[%]");
  EXPECT_EQ(list.boxno->Text(), "ZB01XX");
  EXPECT_TRUE(list.Timer1->Enabled());
  list.Timer1->Elapsed.Raise();
  EXPECT_EQ(Rows(list), "ZB02 ZB04");
  list.boxno->SetText("BARZB03[%]");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Invalid Box barcode number."});
  EXPECT_EQ(list.boxno->Text(), "") << "the withheld box's number is never shown";
  EXPECT_EQ(Opened("BOXVIEW").size(), 1u);
}

// The sample's last two boxes: a tab in a description is shown as a blank,
// and a content line over 100 characters is cut to its first 100.
TEST_F(BoxNumberListTest, TheSamplesTabAndLongContentLineInTheSecondColumn) {
  using namespace core;
  ClearRecordBuffer(kBox);
  SetField(BOX_no, std::string("BX00026"));
  db_io_read(kBox, 0, 0);
  ASSERT_EQ(db_io_erc, 0);
  ClearRecordBuffer(kCont);
  SetField(CONT_internal_no, FieldNumber(BOX_internal_no));
  SetField(CONT_line_no, 1);
  db_io_read(kCont, 0, 0);
  ASSERT_EQ(db_io_erc, 0);
  const std::string line = TrimRight(FieldText(CONT_text));
  ASSERT_GT(line.size(), 100u);

  BoxNumberList& list = Open();
  Rekey(list, "BX00025");
  ASSERT_EQ(list.lsvTable->ItemText(1), "BX00025");
  ASSERT_EQ(list.lsvTable->ItemText(2), "BX00026");
  EXPECT_EQ(list.lsvTable->SubItem(1, 1), "Deeds and leases of the harbour store -");
  EXPECT_EQ(list.lsvTable->SubItem(2, 1), "Ledgers of the harbour board - " + line.substr(0, 100));
}

// The boxes' content cannot be read (the server stopped under it): one box
// says so for the whole page, and the page still lists every box with its
// description, as far as the boxes themselves were read.
TEST_F(BoxNumberListTest, ContentThatCannotBeReadIsToldOnceAndTheBoxesStayListed) {
  BoxNumberList& list = Open();
  Rekey(list, "BX00025");
  const std::string rows = Rows(list);
  ASSERT_GE(list.Page().Rows(), 3);
  h_.Ui().ClearRecords();
  {
    const core::testkit::UnreachableReads unreachable(kCont);
    list.Timer1->Elapsed.Raise();  // the same key read again
  }
  const std::vector<std::string> prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
  EXPECT_TRUE(prompts[0].starts_with("Can't extract other box content.")) << prompts[0];
  EXPECT_EQ(Rows(list), rows);
  EXPECT_EQ(list.lsvTable->ItemCount(), list.Page().Rows());
  EXPECT_EQ(list.lsvTable->SubItem(2, 1), "Ledgers of the harbour board -");
  EXPECT_TRUE(list.Nxt->Enabled()) << "the boxes after the page can still be reached";
}

// A key pressed in the list view reaches the window's key routine once.
TEST_F(BoxNumberListTest, PagingKeysMoveTheListOnce) {
  BoxNumberList& list = Open();
  Rekey(list, "ZZ");
  ASSERT_EQ(Rows(list), "ZB04");
  EXPECT_EQ(list.lsvTable->SelectedItem(), 0) << "OK takes no row for ZZ: none is highlighted";
  h_.Key(list, "lsvTable", Qt::Key_Up);
  EXPECT_EQ(list.lsvTable->SelectedItem(), 1) << "the first arrow highlights the top row";
  EXPECT_EQ(list.boxno->Text(), "ZB04");
  h_.Key(list, "lsvTable", Qt::Key_Up);
  EXPECT_EQ(Rows(list), "ZB02 ZB04") << "the up arrow on the top row scrolls one row";
  EXPECT_EQ(list.lsvTable->SelectedItem(), 1);
  h_.Key(list, "lsvTable", Qt::Key_PageUp);
  ASSERT_GT(list.Page().Rows(), 3);
  EXPECT_EQ(Last(list), "ZB01") << "one page back, not two: the page just before ZB02";
  EXPECT_EQ(list.boxno->Text(), list.Page().Cell(1, 1));
  h_.Key(list, "lsvTable", Qt::Key_Down);
  EXPECT_EQ(list.boxno->Text(), list.Page().Cell(2, 1)) << "the down arrow writes the next row into the box";
}

TEST_F(BoxNumberListTest, OkOpensTheVisibleBoxOnly) {
  BoxNumberList& list = Open();
  struct Case {
    const char* typed;
    const char* message;  // nullptr: opened
  } cases[] = {
      {"ZB01", nullptr},
      {"ZB01", nullptr},  // open already: brought to the front, no second window
      {"ZB03", "Box record was not found."},
      {"ZB99", "Box record was not found."},
      {"  ", "No box was selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h_.Ui().ClearRecords();
    list.boxno->SetText(c.typed);
    list.Timer1->SetEnabled(false);
    h_.Click(list, "OK");
    EXPECT_EQ(Prompts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    ASSERT_EQ(Opened("BOXVIEW").size(), 1u);
    EXPECT_EQ(Opened("BOXVIEW")[0]->box_no, "ZB01");
  }
  EXPECT_TRUE(app::LoadedForm("BoxNumberList")) << "the list stays open";
}

TEST_F(BoxNumberListTest, OkOnAMaximisedListKeepsTheChosenBox) {
  BoxNumberList& list = Open();
  list.SetWindowState(forms::vbMaximized);
  h_.Process();
  list.SetWindowState(forms::vbMaximized);
  list.boxno->SetText("ZB02");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "OK");
  EXPECT_EQ(list.WindowState(), forms::vbNormal);
  EXPECT_EQ(Rows(list), "ZB02 ZB04") << "re-keyed from the box";
  ASSERT_EQ(Opened("BOXVIEW").size(), 1u);
  EXPECT_EQ(Opened("BOXVIEW")[0]->box_no, "ZB02");

  // Without a box window the OK's error is the program's run-time error report.
  for (DetailDouble* window : Opened("BOXVIEW")) window->Unload();
  app::UnregisterForm("BOXVIEW");
  h_.Ui().ClearRecords();
  h_.Click(list, "OK");
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("in BXK0-OK"), std::string::npos) << Prompts()[0];
}

// End to end: OK opens the real box window, which hands the box to the launcher.
TEST_F(BoxNumberListTest, TheBoxWindowHandsTheChosenBoxToTheLauncher) {
  details::RegisterDetailWindows();
  Remove("DFAULT-BOX-NO");
  BoxNumberList& list = Open();
  list.boxno->SetText("ZB02");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "OK");
  h_.Process();
  EXPECT_TRUE(Prompts().empty());
  EXPECT_TRUE(app::LoadedForm("BOXVIEW"));
  EXPECT_EQ(core::TrimRight(Value("DFAULT-BOX-NO").value_or("")), "ZB02");
}

}  // namespace
}  // namespace brev::lookups::testing
