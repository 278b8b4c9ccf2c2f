// The box window: its location line, and the window on a copy of the sample
// installation opened as its openers open it.
#include <QApplication>
#include <QPixmap>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "details/box_details.h"
#include "details/register_details.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Every case changes a few fields of a common base and compares the whole line, blanks at both
// ends included. The cases fix the order of precedence: a holder comes before DESTROYED, and
// DESTROYED before a space.
TEST(BoxNowAt, FirstMatchingCaseWithItsSinceDate) {
  BoxWhereabouts base;
  // The two dates differ so that the line shows which one was used: destroyed and archived boxes
  // take archived_since, the other dated lines take since.
  base.since = "01/06/2021";
  base.archived_since = "03/04/2022";
  base.centre_caption = "Records Center";
  struct Case {
    const char* what;
    BoxWhereabouts where;
    const char* line;
  };
  // Works on a copy of the base, so no case sees the changes of another.
  auto with = [&base](auto change) {
    BoxWhereabouts where = base;
    change(where);
    return where;
  };
  const Case cases[] = {
      {"holder with AO", with([](auto& w) {
         // The box is also destroyed and has a space, yet the holder wins. The blanks that pad the
         // code and the name are trimmed from the line.
         w.holder = "AO002     ";
         w.holder_name = "Jones, P.   ";
         w.disposition = "DESTROYED";
         w.space_no = "S1";
       }),
       " AO002 - Jones, P. since 01/06/2021 "},
      {"holder in AO without a name", with([](auto& w) {
         // An empty name is not the same as no name. It keeps the dash and leaves two blanks
         // before "since", while AO999 below, whose name is never set, gets no dash at all.
         w.holder = "AO003";
         w.holder_name = "";
       }),
       " AO003 -  since 01/06/2021 "},
      {"holder not in AO", with([](auto& w) { w.holder = "AO999"; }), " AO999 since 01/06/2021 "},
      {"destroyed, blanks around", with([](auto& w) {
         // The disposition is compared without its surrounding blanks and wins over the space S1.
         w.disposition = "  DESTROYED ";
         w.space_no = "S1";
       }),
       " Destroyed since 03/04/2022 "},
      {"destroyed without its date", with([](auto& w) {
         // An unfilled date mask is shown as it stands and does not turn the line into another
         // case.
         w.disposition = "DESTROYED";
         w.archived_since = "__/__/____";
       }),
       " Destroyed since __/__/____ "},
      {"destroyed in small letters", with([](auto& w) {
         // The comparison minds capitals, so "destroyed" does not count and the line falls through
         // to the space, giving MAIN(S1).
         w.disposition = "destroyed";
         w.space_no = "S1";
         w.space_centre = "MAIN";
       }),
       " Records Center MAIN(S1) since 01/06/2021 "},
      {"records centre movement", with([](auto& w) { w.records_centre = "NORTH"; }),
       " Records Center NORTH since 01/06/2021 "},
      {"space", with([](auto& w) {
         // Without a centre the blank after the caption remains, and the space follows in its
         // brackets.
         w.space_no = "A-01";
         w.space_centre = "";
       }),
       " Records Center (A-01) since 01/06/2021 "},
      {"archived", with([](auto& w) { w.disposition = " ARCHIVED"; }), " Archived since 03/04/2022 "},
      {"to be nominated", with([](auto& w) { w.since = " "; }), " Records Center to be nominated "},
      {"nothing since", with([](auto& w) { w.since = ""; }), " Records Center to be nominated "},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxNowAtLine(c.where), c.line) << c.what;
}

// A contents window as the box contents module builds it: its caption from
// the BOX record buffer.
class ContentsStandIn : public forms::Form {
 public:
  ContentsStandIn() : Form("BOXCNT") {
    SetMdiChild(true);
    Move(0, 0, 4000, 3000);
  }
  // The caption is taken from the buffer at load time, so it reveals which box the opening command
  // had read.
  void Form_Load() override {
    SetCaption("Contents of " + core::Trim(core::FieldText(core::BOX_no)));
    ++loads;
  }
  // Shared by all instances, so it tells a second load from a window brought back. The test sets
  // it to zero before use.
  static inline int loads = 0;
};

class BoxDetailsTest : public AppFixture {
 protected:
  BoxDetailsTest() { RegisterDetailWindows(); }
  ~BoxDetailsTest() override {
    app::UnregisterForm("BOXVIEW");
    app::UnregisterForm("BOXCNT");
  }

  // Leaves the box in the record buffer, from which the window takes it. The buffer is cleared
  // first so that nothing of an earlier record stays in it.
  static void ReadBox(const std::string& number) {
    core::ClearRecordBuffer(kBox);
    core::SetField(core::BOX_no, number);
    core::db_io_read(kBox, 0, 0);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Opens the window on the box now in the buffer. It is meant for the first opening of a box, as
  // OpenDetailWindow returns null when it only brings an open window forward.
  BoxDetails& Open() {
    forms::Form* window = app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<BoxDetails&>(*window);
  }
};

TEST_F(BoxDetailsTest, ShowsTheBoxOfTheBufferWithItsMovementAndHandsItOn) {
  Start().Show();
  ReadBox("BX00001");
  // The space is kept before the window opens, since later reads may change the buffer.
  const std::string space = core::TrimRight(core::FieldText(core::BOX_space_no));
  BoxDetails& window = Open();
  EXPECT_EQ(window.Caption(), core::BoxCaptions[0] + " BX00001  (GENERAL )");
  EXPECT_EQ(window.BoxType->Text(), "STD - Standard carton");
  EXPECT_THAT(window.KeyContact->Text(), StartsWith("AO002 - "));
  EXPECT_THAT(window.BoxNowAt->Text(), StartsWith(" " + core::SpaceCaptions[1] + " "));
  EXPECT_THAT(window.BoxNowAt->Text(), ::testing::HasSubstr("(" + space + ") since "));
  EXPECT_EQ(window.BoxNowAt->Text().back(), ' ');
  EXPECT_EQ(window.available->Caption(), "Available");
  EXPECT_FALSE(window.available->Visible());
  EXPECT_FALSE(window.cmbRelated->Enabled()) << "no related boxes";
  // Only the seven characters of the number are compared, so any padding behind them does not
  // matter.
  EXPECT_EQ(Value("DFAULT-BOX-NO").value_or("").substr(0, 7), "BX00001");
  // The state of the contents command is checked once the window has been activated.
  h_.Activate(window);
  EXPECT_TRUE(window.ContCommand->Enabled()) << "the contents window is registered";
  // The same box again brings this window forward.
  ReadBox("BX00001");
  EXPECT_EQ(app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection), nullptr);
  window.Window()->grab().save(QString::fromStdString((previous_dir_ / "boxview_profile.png").string()));
  window.tabBox->SetSelectedTab(1);
  h_.Process();
  window.Window()->grab().save(QString::fromStdString((previous_dir_ / "boxview_other.png").string()));
  // Set to 1 beforehand, so that the 0 found after the click must come from the cancel command.
  core::DialogOkFlag = 1;
  h_.Click(window, "cancel");
  EXPECT_EQ(core::DialogOkFlag, 0);
}

TEST_F(BoxDetailsTest, StoredOddsRelatedItemsAndTheInternalNumberSwitch) {
  Start().Show();
  // Related boxes: only the third and seventh texts.
  ReadBox("BX00002");
  // The extension record is tied to its box by type S and this internal number, so the box has to
  // be read before the record is added.
  int32_t internal_no = 0;
  core::GetField(core::BOX_internal_no, internal_no);
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_type, std::string("S"));
  core::SetField(core::EXT_internal_no, internal_no);
  // The gap between the third and the seventh text must not give empty rows: the list is expected
  // to hold two entries, with the first one chosen.
  core::SetField(core::EXT_text3, std::string("BX00009"));
  core::SetField(core::EXT_text7, std::string("BX00011"));
  core::db_io_add(kExt);
  ASSERT_EQ(core::db_io_erc, 0);
  // C00 with a small "y" hides the internal number.
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::CONF_show_internal_no, std::string("y"));
  core::db_io_rewrite(kConf);

  core::SetField(core::AO_no, std::string("AO002"));
  core::db_io_read(kAo, 0, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  // The name is blanked in the stored record and not just in the buffer, because the window looks
  // up the key contact itself.
  core::SetField(core::AO_name, std::string());
  core::db_io_rewrite(kAo);

  // The box is read again just before opening. The changes that follow are never rewritten, so
  // what the window shows of them can only come from the buffer.
  ReadBox("BX00002");
  core::SetField(core::BOX_box_type, std::string("NOPE"));           // box type not on file
  core::SetField(core::BOX_available, std::string("n"));             // unavailable, any case
  core::SetField(core::BOX_vital_record_type, std::string("NOPE"));  // vital type not on file
  core::SetField(core::BOX_key_contact, std::string("AO002"));       // key contact without a name
  // The tab is expected to appear as a blank.
  core::SetField(core::BOX_description, std::string("a\tb"));        // control character
  core::SetField(core::BOX_last_review, core::Date{2024, 5, 2});     // a Thursday
  BoxDetails& window = Open();
  EXPECT_EQ(window.BoxType->Text(), "NOPE");
  EXPECT_EQ(window.KeyContact->Text(), "AO002") << "a blank description shows the code alone";
  EXPECT_EQ(window.available->Caption(), "Unavailable");
  EXPECT_EQ(window.txtVitalRecordType->Text(), "");
  EXPECT_THAT(window.BoxDescr->Text(), StartsWith("a b"));
  EXPECT_FALSE(window.txtIntNo->Visible());
  ASSERT_EQ(window.cmbRelated->ListCount(), 2);
  EXPECT_EQ(core::TrimRight(window.cmbRelated->List(0)), "BX00009");
  EXPECT_EQ(window.cmbRelated->ListIndex(), 0);
  EXPECT_TRUE(window.cmbRelated->Enabled());
  EXPECT_EQ(window.dtLastReviewDate->Text(), core::DateToMaskText(core::Date{2024, 5, 2}));
  // No vital record cycle: the next review is the last one.
  EXPECT_EQ(window.dtNextReviewDate->Text(), core::DateToMaskText(core::Date{2024, 5, 2}));
}

TEST_F(BoxDetailsTest, ContentsOpensOnceRestoresAMinimisedWindowAndStopsOnAFailedRead) {
  Start().Show();
  // Takes the place of the real contents window and must come before the command is used.
  app::RegisterForm("BOXCNT", []() -> forms::Form& { return forms::Load<ContentsStandIn>(); });
  ContentsStandIn::loads = 0;
  ReadBox("BX00003");
  BoxDetails& window = Open();
  h_.Activate(window);
  h_.Process();
  ASSERT_TRUE(window.ContCommand->Enabled());
  // Another box in the buffer: the command reads its own box again.
  ReadBox("BX00004");
  h_.Click(window, "ContCommand");
  h_.Process();
  ASSERT_EQ(ContentsStandIn::loads, 1);
  forms::Form* contents = forms::Forms().FindByName("BOXCNT");
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->Caption(), "Contents of BX00003");
  // The second click has to restore this window to its normal state. The load count stays at 1,
  // which shows that no new one was made.
  contents->SetWindowState(forms::vbMinimized);
  h_.Click(window, "ContCommand");
  h_.Process();
  EXPECT_EQ(ContentsStandIn::loads, 1);
  EXPECT_EQ(contents->WindowState(), forms::vbNormal);

  // The box is gone: the message and no window.
  window.box_no->SetText("NO-SUCH-BOX");
  // The command looks the box up by the number in this field, so an unknown number makes the read
  // fail.
  h_.Click(window, "ContCommand");
  h_.Process();
  EXPECT_EQ(ContentsStandIn::loads, 1);
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(StartsWith("Box record was not found: Erc=")));
  // After the failed read the box window must still be usable.
  EXPECT_TRUE(window.Enabled());
}

}  // namespace
}  // namespace brev::details
