// The attachment list on a copy of the sample installation: its buttons by
// context and rights, its lines, the Version List round trip (with a
// stand-in Version List window), and Move on the record files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/available_forms.h"
#include "attachments/attachment_list.h"
#include "attachments/current_attachment.h"
#include "attachments/register_attachments.h"
#include "attachments/version_control.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "lookups/lookup_forms.h"
#include "version_windows_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

// Must stay wider than the description column: the line test expects it to be cut and compares
// what is left with the start of this text.
const std::string kLong = "A description that is very much wider than its column of the list: it is cut";

// The Version List window as a stand-in: its script changes the window's
// version area as a user of the real window would.
class VersionListStandIn : public forms::Form {
 public:
  VersionListStandIn() : Form("frmVer") {}
  // Static because the registered factory creates the window, so a test has no instance to set it
  // on beforehand. UseVersionList fills it and TearDown clears it, since the scripts capture
  // locals of a test that has ended by then.
  static inline std::function<void()> on_load;

 protected:
  void Form_Load() override {
    if (on_load) on_load();
  }
};

// Prepares two documents with known attachments, versions and components, and gives the tests
// helpers that write and read the record files directly. The helpers share one record buffer per
// file with the code under test, so a helper that reads a record also changes what that code finds
// in the buffer.
class AttachmentListTest : public testing::VersionWindowsFixture {
 protected:
  void SetUp() override {
    VersionWindowsFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this check keeps
    // the rest from running on a half-made installation.
    if (HasFatalFailure()) return;
    RegisterAttachmentForms();
    lookups::RegisterLookupForms();
    // Two readable documents of the sample: the source and the target.
    for (int32_t internal = 1; internal < 100 && target_ == 0; ++internal) {
      if (!ReadDocument(internal)) continue;
      if (core::FieldText(core::DOCS_registration) == "ZD003") continue;  // withheld
      (source_ == 0 ? source_ : target_) = internal;
    }
    // Checking the target is enough: it is filled after the source, so a non-zero target means
    // both were found.
    ASSERT_NE(target_, 0);
    // The source: attachment 1 (two versions, stored, with addressees) and 2
    // (the long description); the target: attachments 1 and 3.
    AddAttachment(source_, 1, "Lease", 2);
    // Comes after AddAttachment, because the addressee row is keyed by the bookmark of the
    // attachment's record.
    AddAddressees(source_, 1, "Anna Berg", "Records Office");
    AddVersion(source_, 1, 1);
    AddVersion(source_, 1, 2);
    AddComponent(source_, 1, 1, "00000001\\00080001.TIF", "c:\\scans\\lease.tif");
    // The lower case and the trailing blank are deliberate input: the move test expects this name
    // to arrive as C:\SCANS\LEASE V2.PDF.
    AddComponent(source_, 1, 2, "00000001\\00080002.PDF", "c:\\scans\\lease v2.pdf ");
    AddAttachment(source_, 2, kLong, 1);
    AddVersion(source_, 2, 1);
    AddAttachment(target_, 1, "Other one", 0);
    // Number 2 is left free, so the move test can tell "highest plus one" (4) from "first gap"
    // (2).
    AddAttachment(target_, 3, "Other three", 0);
    // Matches the two ATTS records just added; a successful move must raise it to 3, a refused one
    // must leave it at 2.
    SetAttachmentCount(target_, 2);
    core::UserLevel = "9";
    core::AttachmentAccessMode = 1;
  }
  void TearDown() override {
    VersionListStandIn::on_load = nullptr;
    app::UnregisterForm("frmVer");
  }

  // Finds a DOCS record by internal number and leaves it in the DOCS buffer, which callers often
  // want more than the result. With lock 1 the record stays locked against other programs until it
  // is released, as the probe test shows.
  static bool ReadDocument(int32_t internal, int16_t lock = 0) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, internal);
    core::db_io_read(kDocs, 1, lock);
    return core::db_io_erc == 0;
  }
  static void SetAttachmentCount(int32_t document, int32_t count) {
    // The whole record is read first, so the rewrite changes the count and keeps the other fields.
    // The assertions here return from this helper, not from the test that called it.
    ASSERT_TRUE(ReadDocument(document, 1));
    core::SetField(core::DOCS_attachment_count, count);
    core::db_io_rewrite(kDocs);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // The versions argument is just the count stored in the ATTS record. No VERS record comes with
  // it, so the caller adds matching ones: "Lease" is given 2 and gets two AddVersion calls.
  static void AddAttachment(int32_t document, int16_t number, const std::string& description, int16_t versions) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, static_cast<int32_t>(number));
    core::SetField(core::ATTS_description, description);
    core::SetField(core::ATTS_num_versions, static_cast<int32_t>(versions));
    core::SetField(core::ATTS_author, std::string("J. Miller"));
    core::db_io_add(kAtts);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Returns the record's bookmark, by which EXT rows refer to an attachment, or 0 when the
  // attachment can't be read. It overwrites the ATTS buffer.
  static int32_t AttachmentBookmark(int32_t document, int16_t number) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, static_cast<int32_t>(number));
    core::db_io_read(kAtts, 0, 0);
    if (core::db_io_erc != 0) return 0;
    int32_t bookmark = 0;
    core::db_io_get_bookmark(kAtts, bookmark);
    return bookmark;
  }
  static void AddAddressees(int32_t document, int16_t number, const std::string& to, const std::string& cc) {
    const int32_t bookmark = AttachmentBookmark(document, number);
    core::ClearRecordBuffer(kExt);
    core::SetField(core::EXT_type, std::string("T"));
    core::SetField(core::EXT_internal_no, bookmark);
    // The sample's own addressee rows name record numbers of its ATTS file,
    // which this test made anew.
    core::db_io_read(kExt, 0, 1);
    // A leftover row under the same bookmark would clash with the new one or be mistaken for it,
    // so it is read with a lock and deleted first.
    if (core::db_io_erc == 0) core::db_io_delete(kExt);
    // The read may have filled the buffer with the old row, so it is cleared and the key set again
    // before the add.
    core::ClearRecordBuffer(kExt);
    core::SetField(core::EXT_type, std::string("T"));
    core::SetField(core::EXT_internal_no, bookmark);
    core::SetField(core::EXT_memo1, to);
    core::SetField(core::EXT_memo2, cc);
    core::db_io_add(kExt);
    ASSERT_EQ(core::db_io_erc, 0) << "bookmark " << bookmark;
  }
  // Gives the first memo, the "to" names, for an attachment. An empty result can mean that there
  // is no row or that its memo is blank.
  static std::string Addressees(int32_t document, int16_t number) {
    core::ClearRecordBuffer(kExt);
    core::SetField(core::EXT_type, std::string("T"));
    core::SetField(core::EXT_internal_no, AttachmentBookmark(document, number));
    core::db_io_read(kExt, 0, 0);
    return core::db_io_erc == 0 ? core::Trim(core::FieldText(core::EXT_memo1)) : "";
  }
  static void AddVersion(int32_t document, int16_t attachment, int16_t version) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, document);
    core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::VERS_no, static_cast<int32_t>(version));
    core::SetField(core::VERS_description, "Version " + std::to_string(version));
    // The size tells versions apart after a copy: version 1 gets 1000 and version 2 gets 2000, the
    // value the move test looks for.
    core::SetField(core::VERS_size, int32_t{1000} * version);
    core::db_io_add(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void AddComponent(int32_t document, int16_t attachment, int16_t version, const std::string& stored,
                           const std::string& original) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document);
    core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
    // Each version made here has the single component 1, and Exists fills in the same number when
    // it looks in COMP.
    core::SetField(core::COMP_no, int32_t{1});
    core::SetField(core::COMP_filename, stored);
    core::SetField(core::COMP_original_name, original);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Looks a record up by its full key and, when found, leaves it in that file's buffer. The move
  // test relies on this: it calls Exists and then reads fields such as the author or the size from
  // the record found.
  static bool Exists(RecordFile file, const core::FieldDescriptor& document_field, int32_t document,
                     const core::FieldDescriptor& attachment_field, int16_t attachment,
                     const core::FieldDescriptor* version_field = nullptr, int16_t version = 0) {
    core::ClearRecordBuffer(file);
    core::SetField(document_field, document);
    core::SetField(attachment_field, static_cast<int32_t>(attachment));
    // ATTS keys have no version part, so callers checking attachments leave this field out.
    if (version_field) core::SetField(*version_field, static_cast<int32_t>(version));
    if (file == kComp) core::SetField(core::COMP_no, int32_t{1});
    core::db_io_read(file, 0, 0);
    return core::db_io_erc == 0;
  }

  // Loads the source document as its detail window does and opens the list
  // modelessly (activated as a modal showing would be).
  frmAttMaint& Open(bool view_only = false, const std::string& level = "9", int16_t context = 1) {
    core::UserLevel = level;
    core::AttachmentAccessMode = context;
    // Comes before the form is loaded, because the list shows what version control has read into
    // area 0.
    versions_.InitVersionControl(source_, view_only);
    EXPECT_TRUE(versions_.NumberedStoreFlag());
    // Puts the source in the DOCS buffer before the form loads; the registration number for the
    // caption is taken from that buffer on the next line.
    EXPECT_TRUE(ReadDocument(source_));
    core::AttachmentRegistrationNo = core::TrimRight(core::FieldText(core::DOCS_registration));
    auto& list = dynamic_cast<frmAttMaint&>(app::LoadForm("frmAttMaint"));
    list.Show();
    h_.Activate(list);
    h_.Process();
    return list;
  }
  // Pairs the caption of each visible button with its top position, so one comparison covers both
  // which buttons show and where they stand.
  static std::vector<std::pair<std::string, int>> VisibleButtons(frmAttMaint& list) {
    std::vector<std::pair<std::string, int>> shown;
    for (forms::CommandButton* b : {list.cmdOK, list.cmdCancel, list.cmdAdd, list.cmdModify, list.cmdDelete,
                                    list.cmdmov, list.cmdVersions, list.cmdHelp})
      if (b->Visible()) shown.emplace_back(b->Caption(), b->Top());
    // The array above is in no screen order for every case, so sorting by position gives the
    // top-to-bottom order the expected lists use.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return shown;
  }
  // Can be called again while the list is open: the new script replaces the old one and runs at
  // the next load of the window. A null script leaves a window that changes nothing.
  void UseVersionList(std::function<void()> on_load) {
    VersionListStandIn::on_load = std::move(on_load);
    app::RegisterForm("frmVer", []() -> forms::Form& { return forms::Load<VersionListStandIn>(); });
  }

  // Zero means "not found yet"; the search in SetUp depends on that start value.
  int32_t source_ = 0, target_ = 0;
};

TEST_F(AttachmentListTest, ButtonsFollowContextViewFlagAndRights) {
  using Shown = std::vector<std::pair<std::string, int>>;
  struct Case {
    bool view_only;
    const char* level;
    int16_t context;
    Shown buttons;
  };
  // Buttons stand 360 apart from 120, and a hidden one leaves no gap. At level 5 Delete and Move
  // are missing, so Versions moves up to 120 + 4 * 360 = 1560. Help keeps its place at 120 + 7 *
  // 360 = 2640, except in the view-only case, where it follows directly at 840. The level "x" is
  // not a number and gives the same buttons as 3.
  const Case cases[] = {
      {true, "9", 4, {{"&Cancel", 120}, {"&Versions", 480}, {"&Help", 840}, {"&Details", 1200}}},
      {false, "9", 4, {{"&Cancel", 120}, {"&Versions", 480}, {"&Help", 2640}}},
      {false, "9", 3, {{"&Cancel", 120}, {"&Versions", 480}, {"&Help", 2640}}},
      {false, "9", 1, {{"&OK", 120}, {"&Cancel", 480}, {"&Add", 840}, {"&Mod Desc", 1200}, {"&Delete", 1560},
                       {"Mo&ve", 1920}, {"&Versions", 2280}, {"&Help", 2640}}},
      {false, "5", 1, {{"&OK", 120}, {"&Cancel", 480}, {"&Add", 840}, {"&Mod Desc", 1200}, {"&Versions", 1560},
                       {"&Help", 2640}}},
      {false, "3", 1, {{"&OK", 120}, {"&Cancel", 480}, {"&Versions", 840}, {"&Help", 2640}}},
      {false, "x", 5, {{"&OK", 120}, {"&Cancel", 480}, {"&Versions", 840}, {"&Help", 2640}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " context " + std::to_string(c.context) + (c.view_only ? " view" : ""));
    frmAttMaint& list = Open(c.view_only, c.level, c.context);
    EXPECT_EQ(VisibleButtons(list), c.buttons);
    // Unloaded before the next case, so that the buttons are laid out afresh for its level and
    // context.
    list.Unload();
  }
  // Level 9 would otherwise allow a move, so the disabled button must come from the context.
  frmAttMaint& list = Open(false, "9", 5);
  EXPECT_FALSE(list.cmdmov->Enabled()) << "context 5 moves nothing";
}

TEST_F(AttachmentListTest, LinesShortenLongDescriptionsAndTheDeleteRuleFollowsTheLevel) {
  frmAttMaint& list = Open();
  EXPECT_EQ(list.Caption(), "Doc Reg No " + core::AttachmentRegistrationNo + ": Attachment List");
  EXPECT_EQ(list.txtTitle->Text(), "Description\tSecurity Code\tNo. Versions\t");
  ASSERT_EQ(list.lstAttList->ListCount(), 2);
  // The security code is empty, which leaves two tabs side by side between the description and the
  // version count.
  EXPECT_EQ(list.lstAttList->List(0), "Lease\t\t2");
  const std::string second = list.lstAttList->List(1);
  // The exact cut depends on text width, so the test asks for less: the text before the ".." must
  // be the beginning of the full description, and a tab must follow the dots.
  EXPECT_TRUE(second.find("..\t") != std::string::npos && kLong.starts_with(second.substr(0, second.find(".."))))
      << second;
  EXPECT_EQ(list.lstAttList->ListIndex(), 0);
  list.Unload();

  // Stored attachment 1, and a new one added to area 0.
  struct Case {
    const char* level;
    bool stored, added;
  };
  // A stored attachment can be deleted at level 9 alone. One added in this session can also be
  // deleted at 6, 4 and 3, while "x" allows neither.
  for (const Case& c : {Case{"9", true, true}, Case{"6", false, true}, Case{"4", false, true},
                        Case{"3", false, true}, Case{"x", false, false}}) {
    SCOPED_TRACE(c.level);
    core::UserLevel = c.level;
    versions_.InitVersionControl(source_, false);
    AttachmentEntry added;
    // Added before the form loads, so it appears as the third line, index 2, after the two stored
    // attachments.
    versions_.AddAttachmentEntry(0, added);
    auto& again = dynamic_cast<frmAttMaint&>(app::LoadForm("frmAttMaint"));
    again.Show();
    h_.Activate(again);
    EXPECT_EQ(again.cmdDelete->Enabled(), c.stored);
    again.lstAttList->SetListIndex(2);
    h_.Click(again, "lstAttList");
    EXPECT_EQ(again.lstAttList->ListIndex(), 2);
    again.lstAttList->SetListIndex(2);
    again.lstAttList->Click.Raise();
    EXPECT_EQ(again.cmdDelete->Enabled(), c.added);
    again.Unload();
  }
}

TEST_F(AttachmentListTest, VersionsRewriteTheLineOrRemoveItAndCancelDropsTheWindowsCopies) {
  UseVersionList(nullptr);
  frmAttMaint& list = Open();
  // The list works on areas of its own above area 0, so the scripts below must change the window's
  // area for their edits to show in its lines.
  const int16_t version_area = list.Area(kVersionTable);
  // The Version List window deletes one of the two versions and says OK.
  UseVersionList([&] {
    EXPECT_EQ(CurrentAttachment.attachment_no, 1);
    // The script runs while the window loads, so the area is already changed when the modal
    // handler closes it.
    versions_.DeleteVersionEntry(version_area, 1, 2);
    core::DialogOkFlag = 1;
  });
  // Set once, ahead of both clicks on Versions. It just unloads the window, since the script has
  // already set the flag the list reads.
  h_.OnModal("frmVer", [](forms::Form& form) { form.Unload(); });
  h_.Click(list, "cmdVersions");
  EXPECT_EQ(list.lstAttList->List(0), "Lease\t\t1");
  EXPECT_TRUE(list.cmdOK->Enabled());
  // The second deletes every version of the long one: its line goes, the
  // line before it is selected.
  list.lstAttList->SetListIndex(1);
  UseVersionList([&] {
    versions_.DeleteVersionEntry(version_area, 2, 1);
    // The flag says Cancel, yet the line must still go: an attachment with no versions left can't
    // stay in the list, however the window was closed.
    core::DialogOkFlag = 0;
  });
  h_.Click(list, "cmdVersions");
  ASSERT_EQ(list.lstAttList->ListCount(), 1);
  EXPECT_EQ(list.lstAttList->ListIndex(), 0);

  // A copy made while the window's area is on top goes with Cancel; area 0
  // stays as loaded.
  const fs::path copy = fs::path(image_folder_) / "own-copy.tmp";
  // A real file is needed, since the test checks that Cancel removes it from disk.
  std::ofstream(copy) << "copy";
  ComponentEntry component;
  component.attachment_no = 1;
  component.version_no = 1;
  component.local_copy = paths::ToWindows(copy.string());
  ASSERT_TRUE(versions_.AddComponentEntry(list.Area(kComponentTable), component));
  // Taken before the key press, because Escape unloads the form and the list reference must not be
  // used after that.
  const forms::testing::FormWatch watch(list);
  h_.Key(list, "lstAttList", Qt::Key_Escape);
  EXPECT_FALSE(watch.Loaded());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(core::DialogOkFlag, 0);
  // Both deletions were made in the window's area, so area 0 still counts the loaded two versions
  // of attachment 1 and one of attachment 2.
  EXPECT_EQ(versions_.CountVersions(0, 1), 2);
  EXPECT_EQ(versions_.CountVersions(0, 2), 1);
}

TEST_F(AttachmentListTest, OkCommitsTheWindowsAreasAndDeleteAsksFirst) {
  frmAttMaint& list = Open();
  // Answers are queued before the click, as the question is asked and answered inside it.
  h_.Ui().QueueAnswer(forms::vbNo);
  h_.Click(list, "cmdDelete");
  EXPECT_EQ(list.lstAttList->ListCount(), 2);
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(list, "cmdDelete");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Are you sure you want to delete the selected attachment?",
                                             "Are you sure you want to delete the selected attachment?"));
  ASSERT_EQ(list.lstAttList->ListCount(), 1);
  EXPECT_EQ(list.lstAttList->ListIndex(), 0);
  EXPECT_TRUE(list.cmdOK->Enabled());
  const forms::testing::FormWatch watch(list);
  h_.Key(list, "lstAttList", Qt::Key_Return);
  EXPECT_FALSE(watch.Loaded());
  EXPECT_EQ(core::DialogOkFlag, 1);
  EXPECT_EQ(versions_.FindAttachmentEntry(0, 1), -1) << "deleted in area 0";
  EXPECT_EQ(versions_.Attachments(0)[0].attachment_no, 1);
  // A deletion marks the entry instead of erasing it: it still stands first in area 0 in state
  // kDeleted, while the search above skips it and returns -1.
  EXPECT_EQ(versions_.Attachments(0)[0].state, kDeleted);
  // OK has also given up the window's own area, leaving area 0 current again.
  EXPECT_EQ(versions_.CurrentArea(kAttachmentTable), 0);
}

// Adds the steps the move tests share. Move works on the document in the DOCS buffer, so a test
// reads the source again after PickTarget and before clicking.
class AttachmentMoveTest : public AttachmentListTest {
 protected:
  // Picks the target in the registration number list the Move opens.
  void PickTarget(int32_t document) {
    ASSERT_TRUE(ReadDocument(document));
    const std::string number = core::TrimRight(core::FieldText(core::DOCS_registration));
    // The handler runs later, when Move opens the list, so the number is captured by value; a
    // reference would outlive this function's local.
    h_.OnModal("DocNumberList", [this, number](forms::Form& form) {
      h_.Type(form, "regno", number);
      h_.Click(form, "ok");
    });
  }
  std::string SourceNumber() {
    ReadDocument(source_);
    return core::TrimRight(core::FieldText(core::DOCS_registration));
  }
};

TEST_F(AttachmentMoveTest, MovesRecordsUnderTheTargetsNextFreeNumber) {
  frmAttMaint& list = Open();
  const std::string source_number = SourceNumber();
  ReadDocument(source_);
  PickTarget(target_);
  ReadDocument(source_);
  // Reading the target's number replaces the DOCS buffer, so the source is read back before the
  // lambda returns.
  const std::string target_number = [&] {
    ReadDocument(target_);
    const std::string n = core::TrimRight(core::FieldText(core::DOCS_registration));
    ReadDocument(source_);
    return n;
  }();
  h_.Click(list, "cmdmov");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Attachment Lease has been moved from " + source_number + " to " +
                                             target_number));
  // Target numbers 1 and 3: the copy is 4, with both versions, both
  // components (original names upper-cased) and the addressees.
  EXPECT_TRUE(Exists(kAtts, core::ATTS_docintno, target_, core::ATTS_no, 4));
  // Reads the record Exists has just found, so this shows that the copy kept its fields and not
  // just its key.
  EXPECT_EQ(core::Trim(core::FieldText(core::ATTS_author)), "J. Miller");
  EXPECT_TRUE(Exists(kVers, core::VERS_docintno, target_, core::VERS_att_no, 4, &core::VERS_no, 2));
  // Version 2 was made with 1000 * 2, so 2000 shows that the right version was copied under the
  // right number.
  EXPECT_EQ(core::FieldNumber(core::VERS_size), 2000);
  EXPECT_TRUE(Exists(kComp, core::COMP_docintno, target_, core::COMP_att_no, 4, &core::COMP_ver_no, 2));
  EXPECT_EQ(core::TrimRight(core::FieldText(core::COMP_filename)), "00000001\\00080002.PDF");
  EXPECT_EQ(core::FieldText(core::COMP_original_name), "C:\\SCANS\\LEASE V2.PDF");
  // The copy has a new ATTS record and so a new bookmark; finding the names here means the move
  // wrote an addressee row for that bookmark.
  EXPECT_EQ(Addressees(target_, 4), "Anna Berg");
  ASSERT_TRUE(ReadDocument(target_));
  EXPECT_EQ(core::FieldNumber(core::DOCS_attachment_count), 3);
  // The source stays until area 0 is written back; its entries go, keeping
  // the stored files; the DOCS buffer holds the source again.
  EXPECT_TRUE(Exists(kAtts, core::ATTS_docintno, source_, core::ATTS_no, 1));
  ASSERT_EQ(list.lstAttList->ListCount(), 1);
  const int16_t area = list.Area(kComponentTable);
  // The target's COMP records now name the same stored files as the source's. Both source entries
  // must therefore carry the keep mark, one for each version, or the count falls below 2.
  int kept = 0;
  for (const ComponentEntry& component : versions_.Components(area))
    kept += component.attachment_no == 1 && component.keep_stored_file != 0;
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(list.cmdOK->Enabled());
}

// Another program (not a fork, which would share this process's locks) that
// tries to lock DOCS records: the exit status and the status of each record.
std::pair<int, std::string> LockFromAnotherProgram(const fs::path& output, const std::vector<int32_t>& documents) {
  // The probe takes the database directory, the file prefix and then the document numbers, after
  // its own path as the first argument.
  std::vector<std::string> args{DOCS_LOCK_PROBE, core::DatabaseDir, core::DbPrefix};
  for (const int32_t document : documents) args.push_back(std::to_string(document));
  // These pointers lead into the strings of args, so args must be complete before they are taken
  // and must live until the spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard output to the file. O_TRUNC lets a test use the same file for
  // several probes without reading old lines.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, DOCS_LOCK_PROBE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number and leaves no child to wait for, so this path gives -1 and
  // no text.
  if (spawned != 0) return {-1, ""};
  int status = -1;
  // Waiting first ensures that the child has written its output before the file is read.
  waitpid(child, &status, 0);
  std::ifstream in(output);
  std::string lines((std::istreambuf_iterator<char>(in)), {});
  // A child ended by a signal has no exit status, so it is reported as -1 too.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, lines};
}

TEST_F(AttachmentMoveTest, AfterAMoveAnotherProgramCanLockBothDocuments) {
  const fs::path output = dir_.path() / "probe.txt";
  // The probe sees a lock this program holds.
  ASSERT_TRUE(ReadDocument(target_, 1));
  // Shows first that the probe can detect a lock: it exits with 1 and prints the locked status for
  // the one record. Without this, the zeros at the end would prove little.
  EXPECT_EQ(LockFromAnotherProgram(output, {target_}), std::make_pair(1, std::to_string(IO_LOCKED) + "\n"));
  // Released before the move, so that a lock seen afterwards can't be this one.
  core::db_io_unlock(kDocs);

  frmAttMaint& list = Open();
  PickTarget(target_);
  ReadDocument(source_);
  h_.Click(list, "cmdmov");
  // Makes sure the move took place; a refused move could leave both records free as well.
  ASSERT_TRUE(Exists(kAtts, core::ATTS_docintno, target_, core::ATTS_no, 4));
  // One line per document in the order given, so "0" twice means that source and target could both
  // be locked.
  EXPECT_EQ(LockFromAnotherProgram(output, {source_, target_}), std::make_pair(0, std::string("0\n0\n")));
}

TEST_F(AttachmentMoveTest, RefusalsChangeNothing) {
  frmAttMaint& list = Open();
  // The same document.
  PickTarget(source_);
  ReadDocument(source_);
  h_.Click(list, "cmdmov");
  // A list closed without a pick.
  h_.OnModal("DocNumberList", [this](forms::Form& form) { h_.Click(form, "cancel"); });
  ReadDocument(source_);
  // Closing the list without a pick ends the move silently, which is why four clicks give three
  // prompts below.
  h_.Click(list, "cmdmov");
  // A version added in the window and not saved yet.
  VersionEntry pending;
  // The pending version belongs to attachment 2 while the selected line is attachment 1, so an
  // unsaved change to another attachment blocks the move too.
  pending.attachment_no = 2;
  versions_.AddVersionEntry(list.Area(kVersionTable), pending);
  PickTarget(target_);
  ReadDocument(source_);
  h_.Click(list, "cmdmov");
  // Takes the pending version out again before the last attempt, which is about the record files
  // and not about unsaved changes.
  versions_.DeleteVersionEntry(list.Area(kVersionTable), 2, pending.version_no);
  // A failure at the COMP copy (its key is taken) undoes the ATTS, VERS and
  // DOCS writes.
  AddComponent(target_, 4, 1, "00000001\\00089999.TIF", "taken");
  PickTarget(target_);
  ReadDocument(source_);
  // Attachments 1 and 3 exist in the target, so the move uses 4 and its component for version 1
  // meets the COMP record just added under that key.
  h_.Click(list, "cmdmov");
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("You cannot move an attachment to the same document profile",
                          "Cannot move 'Lease'.\nPlease save your changes and try again.",
                          "Cannot move 'Lease'.\nPlease save your changes and try again."));
  // ATTS and VERS come before COMP in the move, so their absence here shows that completed writes
  // were taken back.
  EXPECT_FALSE(Exists(kAtts, core::ATTS_docintno, target_, core::ATTS_no, 4));
  EXPECT_FALSE(Exists(kVers, core::VERS_docintno, target_, core::VERS_att_no, 4, &core::VERS_no, 1));
  ASSERT_TRUE(ReadDocument(target_));
  // Still the count from SetUp, neither raised by the failed move nor lowered by undoing it.
  EXPECT_EQ(core::FieldNumber(core::DOCS_attachment_count), 2);
  EXPECT_EQ(list.lstAttList->ListCount(), 2);
  ASSERT_TRUE(ReadDocument(source_));
  EXPECT_EQ(core::FieldNumber(core::DOCS_internal_no), source_);
  // No refusal leaves a DOCS record locked.
  EXPECT_EQ(LockFromAnotherProgram(dir_.path() / "probe.txt", {source_, target_}).first, 0);
}

}  // namespace
}  // namespace brev::attachments
