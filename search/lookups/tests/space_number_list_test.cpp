// The space number list in the search program: opened from the menu,
// re-keyed once per burst of keys, scans seen at every keystroke, and OK
// opening the space's detail window.
#include "lookups/space_number_list.h"

#include "core/session_databases.h"
#include "core/configuration.h"
#include "core/texts.h"
#include "lookup_windows_fixture.h"

namespace brev::lookups::testing {
namespace {

// Adds three spaces that end the key order, so that the end of the list is known whatever the
// sample holds before them.
class SpaceListTest : public LookupWindows {
 protected:
  SpaceListTest() {
    // After every space of the sample in key order.
    for (const auto& [number, capacity, left] : {std::tuple{"ZS01", 12, 0}, {"ZS02", 0, 0}, {"ZS03", 40, 7}}) {
      using namespace core;
      // Cleared for each space, so that no field of the one before is carried into the new record.
      ClearRecordBuffer(kSpce);
      SetField(SPCE_no, std::string(number));
      SetField(SPCE_rc_code, std::string("NORTHGATE"));
      SetField(SPCE_barcode, "BAR" + std::string(number));
      SetField(SPCE_box_type, std::string("LGE"));
      SetField(SPCE_capacity, capacity);
      SetField(SPCE_space_left, left);
      db_io_add(kSpce);
      EXPECT_EQ(db_io_erc, 0) << number;
    }
  }

  SpaceList& Open() {
    main_->Item("SpaceNumber").PerformClick();
    h_.Process();
    auto* list = dynamic_cast<SpaceList*>(app::LoadedForm("SpaceList"));
    EXPECT_NE(list, nullptr);
    return *list;
  }
  static std::string Rows(const SpaceList& list) {
    std::string out;
    for (int r = 1; r <= list.Page().Rows(); ++r) out += (r > 1 ? " " : "") + list.Page().Cell(r, 1);
    return out;
  }
  // Types into the box and raises the timer's event by hand instead of waiting. The timer must be
  // running first, which shows that the typing itself asked for the re-key.
  void Rekey(SpaceList& list, const std::string& typed) {
    list.SpaceNo->SetText(typed);
    ASSERT_TRUE(list.Timer1->Enabled());
    list.Timer1->Elapsed.Raise();
  }
};

TEST_F(SpaceListTest, MenuOpensTheListAtTheLaunchersSpace) {
  // Set before Open, because the list takes its starting space from the session as it opens.
  // Starting at ZS02 leaves ZS01 before the page and nothing after ZS03, hence Prv enabled and Nxt
  // not.
  Set("DFAULT-SPACENO", "ZS02");
  SpaceList& list = Open();
  EXPECT_EQ(core::SearchKind, 5);
  EXPECT_EQ(list.Caption(), "Select / Enter " + core::SpaceCaptions[0]);
  EXPECT_EQ(SpaceList().Caption(), "Select / Enter Space Number") << "as designed, before its load";
  ExpectActivationKeepsKindAndFiles(list);
  EXPECT_EQ(Rows(list), "ZS02 ZS03");
  EXPECT_EQ(list.SpaceNo->Text(), "ZS02");
  EXPECT_EQ(list.Table1->ItemKey(1), "SpaceNo1");
  // Columns count from 1 with the space number first, sub-items from the column after it: the
  // records centre is column 3 but sub-item 2 below.
  EXPECT_EQ(list.Table1->ColumnKey(3), "RecCenter");
  // Box type, records centre, capacity and space left; 0 as "0".
  EXPECT_EQ(list.Table1->SubItem(1, 1) + "|" + list.Table1->SubItem(1, 2) + "|" + list.Table1->SubItem(1, 3) + "|" +
                list.Table1->SubItem(1, 4),
            "LGE|NORTHGATE|0|0");
  EXPECT_EQ(list.Table1->SubItem(2, 3), "40");
  EXPECT_FALSE(list.Nxt->Enabled());
  EXPECT_TRUE(list.Prv->Enabled());

  // Filled beforehand, so that the empty values after CANCEL show that it clears an earlier pick.
  core::PickMade = 1;
  core::PickedValue = "X";
  h_.Click(list, "CANCEL");
  EXPECT_EQ(core::PickMade, 0);
  EXPECT_EQ(core::PickedValue, "");
  EXPECT_FALSE(app::LoadedForm("SpaceList"));
}

TEST_F(SpaceListTest, OneReKeyPerBurstAndScansSeenAtEveryKey) {
  SpaceList& list = Open();
  list.SpaceNo->SetText("Z");
  ASSERT_TRUE(list.Timer1->Enabled());
  // Stopped by hand to make a restart visible: if the next two texts started the timer again, it
  // would be found enabled below.
  list.Timer1->SetEnabled(false);
  list.SpaceNo->SetText("ZS");
  list.SpaceNo->SetText("ZS0");
  EXPECT_FALSE(list.Timer1->Enabled()) << "later keys do not restart the wait";
  list.Timer1->Elapsed.Raise();
  EXPECT_EQ(Rows(list), "ZS01 ZS02 ZS03") << "re-keyed from the whole text then in the box";
  EXPECT_EQ(list.SpaceNo->Text(), "ZS0");
  // The re-key above ended the burst, so this text starts the timer afresh.
  Rekey(list, "ZZ");
  EXPECT_EQ(Rows(list), "ZS03") << "beyond the last space: the last one alone";

  // A scanner types its characters one by one: the end mark is seen although
  // a re-key is already waiting.
  const std::string scan = "BARZS02[%]";
  // Sets the ten beginnings of the scan in turn, from "B" to the whole text, without raising the
  // timer. Exactly one window afterwards means that only the text with its end mark opened
  // anything.
  for (size_t n = 1; n <= scan.size(); ++n) list.SpaceNo->SetText(scan.substr(0, n));
  ASSERT_EQ(Opened("SpaceForm").size(), 1u);
  EXPECT_EQ(Opened("SpaceForm")[0]->space_no, "ZS02");
  EXPECT_EQ(core::TrimRight(list.SpaceNo->Text()), "ZS02");
  list.SpaceNo->SetText("NOPE[%]");
  // One prompt in all: the good scan before this one raised none.
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Invalid Space barcode number."});
}

TEST_F(SpaceListTest, PagingPutsTheBottomRowIntoTheBox) {
  SpaceList& list = Open();
  list.SpaceNo->SetText("");
  list.Timer1->Elapsed.Raise();
  const int rows = list.Page().Rows();
  // At least four rows means that the first page reaches beyond the three spaces added here.
  ASSERT_GE(rows, 4);
  ASSERT_TRUE(list.Nxt->Enabled());
  // The limit of ten keeps the loop from running on if Nxt never goes grey; the checks below then
  // fail unless the end was reached.
  for (int pages = 0; pages < 10 && list.Nxt->Enabled(); ++pages) h_.Click(list, "Nxt");
  EXPECT_EQ(list.Page().Cell(list.Page().Rows(), 1), "ZS03");
  EXPECT_EQ(list.SpaceNo->Text(), "ZS03") << "the row at the former last item's place";
  EXPECT_FALSE(list.Nxt->Enabled());
  // Moves by a single row, not a page: the row count stays, ZS03 leaves at the bottom and ZS02
  // becomes the last row.
  h_.Click(list, "up");
  EXPECT_EQ(list.Page().Rows(), rows);
  EXPECT_EQ(list.Page().Cell(list.Page().Rows(), 1), "ZS02") << "one row back";
}

// OK works from the text in the box. The cases share one list and one set of windows, so the
// window opened by the first case must still be the only one, and still on ZS01, after each later
// case. The text with an X behind the blanks must not be cut back to ZS01, and a lone blank counts
// as no choice.
TEST_F(SpaceListTest, OkOpensTheSpaceWindow) {
  SpaceList& list = Open();
  struct Case {
    const char* typed;
    const char* message;  // nullptr: opened
  } cases[] = {
      {"ZS01", nullptr},
      {"ZS01", nullptr},  // open already: brought to the front
      {"ZS99", "No record found with specified space number"},
      {"ZS01                X", "No record found with specified space number"},
      {" ", "No record selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h_.Ui().ClearRecords();
    list.SpaceNo->SetText(c.typed);
    // Setting the text started the re-key wait; it is stopped so that no re-key comes between the
    // typing and OK.
    list.Timer1->SetEnabled(false);
    h_.Click(list, "OK");
    EXPECT_EQ(Prompts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    ASSERT_EQ(Opened("SpaceForm").size(), 1u);
    EXPECT_EQ(Opened("SpaceForm")[0]->space_no, "ZS01");
    EXPECT_EQ(Opened("SpaceForm")[0]->connection, core::MainConnection);
  }
  // Maximised: the list becomes normal and the window still shows the space chosen.
  for (DetailDouble* window : Opened("SpaceForm")) window->Unload();
  list.SetWindowState(forms::vbMaximized);
  h_.Process();
  // Set again after the events have run, so that the list is maximised at the moment OK is
  // clicked.
  list.SetWindowState(forms::vbMaximized);
  list.SpaceNo->SetText("ZS03");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "OK");
  EXPECT_EQ(list.WindowState(), forms::vbNormal);
  ASSERT_EQ(Opened("SpaceForm").size(), 1u);
  EXPECT_EQ(Opened("SpaceForm")[0]->space_no, "ZS03");
}

}  // namespace
}  // namespace brev::lookups::testing
