// The attachment profile, addressee and supplemental windows on a copy of
// the sample installation.
#include <QApplication>

#include "app_fixture.h"
#include "attachments/addressee_windows.h"
#include "attachments/attachment_profile.h"
#include "attachments/current_attachment.h"
#include "attachments/register_attachments.h"
#include "attachments/supplemental_form.h"
#include "core/dates.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"

namespace brev::attachments {
namespace {


// Opens the real windows against a started application and compares what their controls show with
// the global state they were given. The fixture fills CurrentAttachment, and a profile takes its
// values from there as it opens, so a test changes the global before OpenProfile and earlier
// profiles keep what they had. The Addressee window is shared between profiles, while the
// supplemental window is fed from the global SupplementalMarkings. Modal windows are checked
// inside a handler that must be registered before the call that shows them.
class AttachmentProfileTest : public app::testing::AppFixture {
 protected:
  // Start comes before the forms are registered and before any window is made. Resetting
  // CurrentAttachment to an empty value keeps fields set by an earlier test out of this one. No
  // received date is given, and the first test relies on that when it expects a mask without
  // digits.
  AttachmentProfileTest() {
    Start();
    RegisterAttachmentForms();
    CurrentAttachment = {};
    CurrentAttachment.attachment_no = 2;
    CurrentAttachment.document_no = 1234;
    CurrentAttachment.description = "Lease agreement";
    CurrentAttachment.author = "J. Miller";
    CurrentAttachment.record_category = "PROPERTY";
    CurrentAttachment.date_created = core::DateToMaskText(core::Date{2023, 2, 1});
    CurrentAttachment.addressees = "Anna Berg;\r\nTom Hale";
    CurrentAttachment.other_addresses = "Records Office";
  }
  // Changes the switch in the configuration record keyed C00. Call it before OpenProfile, as the
  // tests do, so the new profile sees the value. A failed ASSERT here leaves this helper but not
  // the calling test, which goes on with the failure recorded.
  static void SetInternalNumberSwitch(const std::string& value) {
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C00"));
    // The read fills the whole record buffer, so the rewrite changes one field and puts the others
    // back as they were.
    core::db_io_read(kConf, 0, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(core::CONF_show_internal_no, value);
    core::db_io_rewrite(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // NewForm makes a further instance on each call, so two profiles can be open side by side.
  // Process lets pending events run, so callers see the window after its opening work.
  frmAttachment& OpenProfile() {
    auto& profile = dynamic_cast<frmAttachment&>(app::NewForm("frmAttachment"));
    profile.Show();
    h_.Process();
    return profile;
  }
  // Dereferences the result of LoadedForm, so the window must be loaded already; in these tests an
  // opened profile has seen to that.
  frmAddressee& Addressee() { return dynamic_cast<frmAddressee&>(*app::LoadedForm("frmAddressee")); }
};

TEST_F(AttachmentProfileTest, ShowsTheEntryLockedWithItsCodesAndInternalId) {
  SetInternalNumberSwitch("Y");
  // The records database's thesaurus gets the term the entry names.
  core::ClearRecordBuffer(kKwth);
  // The category code reaches the profile through this term: the entry holds PROPERTY, and the
  // profile shows PRO in its ID box. Without the record the box would stay blank, as the second
  // half of the test shows with an unknown title.
  core::SetField(core::KWTH_kind, std::string("K"));
  core::SetField(core::KWTH_term, std::string("PROPERTY"));
  core::SetField(core::KWTH_category_code, std::string("PRO"));
  core::db_io_add(kKwth);
  ASSERT_EQ(core::db_io_erc, 0);
  frmAttachment& profile = OpenProfile();
  EXPECT_EQ(profile.Caption(), "View Attachment Details");
  EXPECT_EQ(profile.txtDescription->Text(), "Lease agreement");
  EXPECT_EQ(profile.txtAuthor->Text(), "J. Miller");
  EXPECT_EQ(profile.lblRecordCategory->Text(), "PROPERTY");
  EXPECT_EQ(profile.txtRecordCategoryID->Text(), "PRO");
  EXPECT_EQ(profile.dtCreated->Text(), core::DateToMaskText(core::Date{2023, 2, 1}));
  // A date not set: the empty mask, no digits.
  EXPECT_FALSE(profile.dtReceived->Text().empty());
  EXPECT_EQ(profile.dtReceived->Text().find_first_of("0123456789"), std::string::npos);
  // The four code lists start with a selected blank entry.
  for (forms::ComboBox* list : {profile.cboDisposal, profile.cboMediaType, profile.cboFormat,
                                profile.cboOriginatingOrganisation}) {
    // The blank entry is ten spaces, not an empty string, so a comparison with "" would fail.
    EXPECT_EQ(list->List(0), std::string(10, ' '));
    EXPECT_EQ(list->ListIndex(), 0) << list->Name();
  }
  // A blank security code keeps what the list loader selected.
  EXPECT_NE(profile.cmbseccodes->ListIndex(), -1);
  EXPECT_TRUE(profile.txtDescription->Locked());
  EXPECT_TRUE(profile.txtIntID->Visible());
  // Document 1234 padded to eight digits, a slash, then attachment 2 padded to four.
  EXPECT_EQ(profile.txtIntID->Text(), "00001234/0002");
  // The dates pass the focus on to Close.
  profile.dtCreated->SetFocus();
  h_.Process();
  EXPECT_EQ(QApplication::focusWidget(), profile.cmdClose->Widget());

  // The first profile stays open while the global changes. The second one must show neither an ID
  // for the unknown term nor the internal number, now that the switch is N.
  CurrentAttachment.record_category = "NO SUCH TITLE";
  SetInternalNumberSwitch("N");
  frmAttachment& other = OpenProfile();
  EXPECT_EQ(other.txtRecordCategoryID->Text(), "");
  EXPECT_FALSE(other.txtIntID->Visible());
  // The streamed front() is evaluated only if the expectation fails, that is when there is a
  // prompt, so it is not called on an empty list.
  EXPECT_TRUE(h_.Ui().Prompts().empty()) << h_.Ui().Prompts().front();
}

TEST_F(AttachmentProfileTest, EachProfileHandsItsOwnAddresseesToAReadOnlyAddresseeWindow) {
  // The first profile is opened with the fixture's addressees and the second with others. The
  // shared window then holds the second's text, so the click on the first one's button has to
  // bring the first one's text back.
  frmAttachment& first = OpenProfile();
  CurrentAttachment.addressees = "Second only";
  CurrentAttachment.other_addresses = "";
  frmAttachment& second = OpenProfile();
  EXPECT_EQ(Addressee().box.txtAddress[0]->Text(), "Second only");

  bool checked = false;
  // The click below runs the modal window, so the handler does its checks while the window is up
  // and closes it at the end to let the click return. The flag checked proves that the handler ran
  // at all.
  h_.OnModal("frmAddressee", [&](forms::Form& form) {
    auto& window = dynamic_cast<frmAddressee&>(form);
    h_.Activate(window);
    EXPECT_EQ(window.box.txtAddress[0]->Text(), "Anna Berg;\r\nTom Hale");
    EXPECT_EQ(window.box.txtAddress[1]->Text(), "Records Office");
    EXPECT_FALSE(window.cmdOK->Visible());
    EXPECT_EQ(window.cmdCancel->Caption(), "C&lose");
    // With OK hidden the Close button sits at 840; after the window is closed it must be back at
    // 1280, below a visible OK.
    EXPECT_EQ(window.cmdCancel->Top(), 840);
    EXPECT_EQ(QApplication::focusWidget(), window.cmdCancel->Widget());
    EXPECT_TRUE(window.box.txtAddress[0]->Locked());
    // Enter inside a box does not close the window.
    h_.Key(window, "txtAddress", Qt::Key_Return, 0, 0);
    EXPECT_TRUE(window.Visible());
    checked = true;
    h_.Click(window, "cmdCancel");
  });
  h_.Click(first, "cmdAddressee");
  EXPECT_TRUE(checked);
  EXPECT_EQ(second.Addressees(), "Second only");
  // Back from the profile window the Addressee window is editable again.
  EXPECT_TRUE(Addressee().cmdOK->Visible());
  EXPECT_EQ(Addressee().cmdCancel->Caption(), "Cance&l");
  EXPECT_EQ(Addressee().cmdCancel->Top(), 1280);
  EXPECT_FALSE(Addressee().box.txtAddress[1]->Locked());
}

TEST_F(AttachmentProfileTest, SupplementalMarkingsAndDocumentAddressees) {
  // The array counts from 0 and the labels from 1, so index 9 carries both the label "10." and the
  // text "Marking 10".
  for (size_t i = 0; i < 10; ++i) core::SupplementalMarkings[i] = "Marking " + std::to_string(i + 1);
  bool shown = false;
  h_.OnModal("SupplementalForm", [&](forms::Form& form) {
    auto& window = dynamic_cast<SupplementalForm&>(form);
    EXPECT_EQ(window.lblNumber[9]->Caption(), "10.");
    EXPECT_EQ(window.txtSupplemental[0]->Text(), "Marking 1");
    EXPECT_EQ(window.txtSupplemental[9]->Text(), "Marking 10");
    EXPECT_TRUE(window.txtSupplemental[4]->Locked());
    shown = true;
    // Set to 1 just before closing, so the 0 expected afterwards cannot be a value left from
    // earlier.
    core::DialogOkFlag = 1;
    h_.Click(window, "cmdClose");
  });
  app::LoadForm("SupplementalForm").Show(forms::vbModal);
  EXPECT_TRUE(shown);
  EXPECT_EQ(core::DialogOkFlag, 0);
  // Closing unloads this window, unlike the Addressee window, which the previous test still finds
  // loaded after its Close.
  EXPECT_EQ(app::LoadedForm("SupplementalForm"), nullptr);

  auto& view = dynamic_cast<frmAddresseeView&>(app::NewForm("frmAddresseeView"));
  view.box.txtAddress[1]->SetText("Finance Department");
  view.Show();
  h_.Process();
  EXPECT_TRUE(view.box.txtAddress[1]->Locked());
  EXPECT_EQ(view.box.tabs->SelectedTab(), 0);
  // The watch is made before the click because closing may destroy the form, and the reference
  // view must not be used after that. The watch can still tell whether it is loaded.
  const forms::testing::FormWatch watch(view);
  h_.Click(view, "cmdClose");
  EXPECT_FALSE(watch.Loaded());
}

}  // namespace
}  // namespace brev::attachments
