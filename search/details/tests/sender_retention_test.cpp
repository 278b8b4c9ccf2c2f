// The sender and retention windows of a document, each loaded on the
// document its opener left in the DOCS record buffer.
#include <QPixmap>

#include "app/available_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "details/register_details.h"
#include "details/retention_details.h"
#include "details/sender_details.h"
#include "sample_records.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AddRecord;
using app::testing::AppFixture;

// Checks the sender and retention windows against a document prepared in the DOCS record buffer.
// DocumentInBuffer reads sample document D000001 and applies a case's changes without writing them
// back, then Load creates the window, which fills itself from that buffer. The order matters: a
// change made after Load would come too late for the window's first display. Table-driven cases
// vary the on-file flag, the numbers and the dates, and the tests also cover the connection a
// window returns to and the flags that hide fields.
class DocumentSideWindowTest : public AppFixture {
 protected:
  DocumentSideWindowTest() { RegisterDetailWindows(); }
  ~DocumentSideWindowTest() override {
    for (const char* name : {"BOXVIEW", "BOXCNT", "SpaceForm", "FileDocList", "FIC0", "DocFrm", "ADV0", "LDA1",
                             "Retention"})
      app::UnregisterForm(name);
  }
  // Sample document D000001 (filed in its folder's first part), changed in
  // the buffer only.
  template <class Change>
  static void DocumentInBuffer(Change change) {
    // The change runs after a successful read, so it overrides the sample's values and leaves the
    // other fields as stored. If the read fails, the ASSERT leaves this helper before the change,
    // but the calling test goes on.
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_registration, std::string("D000001"));
    core::db_io_read(kDocs, 2, 0);
    ASSERT_EQ(core::db_io_erc, 0);
    change();
  }
  template <class Window>
  Window& Load(const char* name) {
    // The hand-over object lives until Load returns, so creating, showing and first processing of
    // the window all happen within its scope.
    app::ConnectionHandOver hand_over(core::MainConnection);
    // The cast is to a reference, so a name registered for another window type throws here instead
    // of giving a null pointer.
    auto& window = dynamic_cast<Window&>(app::NewForm(name));
    window.Show();
    h_.Process();
    return window;
  }
};

TEST_F(DocumentSideWindowTest, SenderOfFiledLooseAndUnnumberedDocuments) {
  Start().Show();
  DocumentInBuffer([] {});
  // The expected folder number and author are taken from the unchanged document, before the cases
  // overwrite the buffer.
  const std::string file_no = core::TrimRight(core::FieldText(core::DOCS_file_no));
  const std::string author = core::FieldText(core::DOCS_author);
  // The sample's sender of D000001 (internal number 1).
  struct Case {
    const char* what;
    std::string on_file, registration;
    int32_t internal_no;
    bool filed;
    std::string file_box, sender, caption_end;
  };
  // Internal number 1 has a sender record and 99999 has none. In the third case the window
  // therefore falls back to the document's author, and flag "N" makes it show "2019/00077" from
  // the on-file number instead of the folder number. An empty registration number turns the end of
  // the caption into "<blank>".
  const Case cases[] = {
      {"filed, with a sender", "Y", "D000001", 1, true, file_no, "Harbour Board", ": D000001"},
      {"blank flag counts as filed", " ", "D000001", 1, true, file_no, "Harbour Board", ": D000001"},
      {"loose, without a sender", "N", "D000001", 99999, false, "2019/00077", core::TrimRight(author), ": D000001"},
      {"no registration number", "N", "", 99999, false, "2019/00077", core::TrimRight(author), ": <blank>"},
  };
  for (const Case& c : cases) {
    DocumentInBuffer([&] {
      core::SetField(core::DOCS_on_file, c.on_file);
      core::SetField(core::DOCS_registration, c.registration);
      core::SetField(core::DOCS_internal_no, c.internal_no);
      // Set in the filed cases too, so that they prove the window ignores this number when the
      // document counts as filed.
      core::SetField(core::DOCS_on_file_no, std::string("2019/00077"));
    });
    auto& sender = Load<SenderDetails>("LDA1");
    EXPECT_EQ(sender.Caption(), "Sender detail - " + core::DocumentCaptions[1] + c.caption_end) << c.what;
    EXPECT_EQ(sender.file_no->Text(), c.file_box) << c.what;
    EXPECT_EQ(sender.Part_no->Visible(), c.filed) << c.what;
    EXPECT_EQ(sender.Label10->Visible(), c.filed) << c.what;
    if (c.filed) {
      EXPECT_EQ(sender.Part_no->Text(), "1") << c.what;
      EXPECT_EQ(sender.Doc_no->Text(), "0001") << c.what;
    }
    EXPECT_EQ(sender.sname->Text(), c.sender) << c.what;
    EXPECT_EQ(sender.saddr[1]->Text(), c.internal_no == 1 ? "Kingsbridge" : "") << c.what;
    EXPECT_EQ(sender.saddr[2]->Text(), "") << c.what;
    EXPECT_EQ(sender.txtEmail->Text(), c.internal_no == 1 ? "office@harbour.example" : "") << c.what;
    EXPECT_EQ(sender.txtSalutation->Text(), c.internal_no == 1 ? "Sirs" : "") << c.what;
    EXPECT_TRUE(sender.sname->Locked()) << c.what;
    // The blank-flag case is filed as well but is not "Y", so the picture is saved once.
    if (c.internal_no == 1 && c.on_file == "Y")
      sender.Window()->grab().save(QString::fromStdString((previous_dir_ / "lda1.png").string()));
    // Each case creates a window of the same name, so this one is unloaded before the next is
    // loaded.
    sender.Unload();
  }

  // Another database selected meanwhile: activation takes the window's own back.
  DocumentInBuffer([] {});
  // The first of two sender windows is kept by reference, and it is activated after the second one
  // has been loaded.
  auto& sender = Load<SenderDetails>("LDA1");
  DocumentInBuffer([] {});
  Load<SenderDetails>("LDA1");
  int16_t other = -1;
  core::db_io_connect(1, other);
  ASSERT_EQ(core::db_io_erc, 0);
  h_.Activate(sender);
  int16_t selected = 0;
  core::db_io_get_connection(selected);
  EXPECT_EQ(selected, core::MainConnection);
  core::db_io_disconnect(1, other);
}

TEST_F(DocumentSideWindowTest, RetentionOfFiledAndLooseDocumentsWithTheirFlags) {
  Start().Show();
  DocumentInBuffer([] {});
  const std::string file_no = core::FieldText(core::DOCS_file_no), part_no = core::FieldText(core::DOCS_file_part_no);
  // The two box records differ in how they are found, one by folder and part, the other by
  // registration number. The box number shown therefore tells which lookup the window used.
  AddRecord(kBxct, {{core::BXCT_box_no, std::string("BX-FOLDER")},
                    {core::BXCT_file_no, file_no},
                    {core::BXCT_part_no, part_no},
                    {core::BXCT_database, std::string("GENERAL")}});
  AddRecord(kBxct, {{core::BXCT_box_no, std::string("BX-LOOSE")},
                    {core::BXCT_registration, std::string("D000001")},
                    {core::BXCT_database, std::string("GENERAL")}});

  struct Case {
    const char* what;
    std::string on_file, disposal;
    core::FieldValue active_until;
    std::string box, shown_disposal;
    bool active_shown;
  };
  // A blank flag leads to the box found by registration number here, whereas the sender window
  // treats it as filed. A disposal code on file gets its description added, as in "R7Y - Retain
  // seven years"; an unknown one such as "NOPE" is shown as it stands.
  const Case cases[] = {
      {"filed, code on file", "Y", "R7Y", core::Date{2030, 6, 30}, "BX-FOLDER", "R7Y - Retain seven years", true},
      {"loose, code not on file", "N", "NOPE", std::string(" "), "BX-LOOSE", "NOPE", false},
      {"blank flag is found by number", " ", "", std::string(" "), "BX-LOOSE", "", false},
  };
  for (const Case& c : cases) {
    DocumentInBuffer([&] {
      core::SetField(core::DOCS_on_file, c.on_file);
      core::SetField(core::DOCS_retention, c.disposal);
      core::SetField(core::DOCS_retention_status, std::string("ARCHIVED"));
      core::SetField(core::DOCS_active_until, c.active_until);
      core::SetField(core::DOCS_date_archived, core::Date{2031, 1, 2});
    });
    auto& retention = Load<RetentionDetails>("Retention");
    EXPECT_EQ(core::TrimRight(retention.box_no->Text()), c.box) << c.what;
    EXPECT_EQ(retention.disposal->Text(), c.shown_disposal) << c.what;
    EXPECT_EQ(retention.status->Text(), "ARCHIVED") << c.what;
    // A blank date may still show the characters of the mask, so the check is only that no digit
    // appears.
    if (c.active_shown)
      EXPECT_EQ(retention.Active_D->Text(), core::DateToMaskText(c.active_until)) << c.what;
    else
      EXPECT_THAT(retention.Active_D->Text(), ::testing::Not(::testing::ContainsRegex("[0-9]"))) << c.what;
    EXPECT_EQ(retention.Archive_D->Text(), core::DateToMaskText(core::Date{2031, 1, 2})) << c.what;
    // Accepts widths from 7985 to 8015.
    EXPECT_NEAR(retention.Width(), 8000, 15) << c.what;
    if (c.on_file == "Y")
      retention.Window()->grab().save(QString::fromStdString((previous_dir_ / "retention.png").string()));
    // Cleared first, because a 1 left by the previous case would let the check pass without Cancel
    // having set it.
    core::DialogOkFlag = 0;
    h_.Click(retention, "Cancel");
    EXPECT_EQ(core::DialogOkFlag, 1) << c.what;
    h_.Process();
  }

  // Flags 16 and 17 ("y" counts) hide the active-until date and the disposal.
  core::DocumentHideFlags[16] = "y";
  core::DocumentHideFlags[17] = "Y";
  DocumentInBuffer([] {});
  auto& retention = Load<RetentionDetails>("Retention");
  EXPECT_FALSE(retention.Active_D->Visible());
  EXPECT_FALSE(retention.Label20->Visible());
  EXPECT_FALSE(retention.disposal->Visible());
  EXPECT_FALSE(retention.Label26->Visible());
  // The archive date must stay, which shows that the two flags hide only their own fields and
  // labels.
  EXPECT_TRUE(retention.Archive_D->Visible());
}

}  // namespace
}  // namespace brev::details
