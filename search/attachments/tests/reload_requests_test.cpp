// Reload requests on the sample's record files: the request in the standard
// database's RELD file, the mark on the component's COMP record.
#include "attachments/reload_requests.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "store_program_fixture.h"

namespace brev::attachments {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test adds a COMP record, puts a document into the DOCS buffer and calls
// RequestComponentReload, which takes the document from that buffer and the component from the
// entry. The request is then looked up by key in RELD and the mark read back from COMP. RELD
// belongs to the standard database and COMP to the current one, so the record layer's directory
// has to be switched between them and back.
class ReloadRequests : public testing::StoreProgramFixture {
 protected:
  void SetUp() override {
    Start();
    // A fatal failure inside Start() returns only from Start(), so SetUp has to stop by itself.
    if (HasFatalFailure()) return;
    // The request file of the standard database exists from here on.
    std::string standard = "data";
    core::CheckDovranePath(standard);
    // From here until the directory is set back, files are opened in the standard database, so
    // RELD is made there. It is closed again before the switch back.
    core::db_io_setDirectory(core::MainConnection, standard, "std");
    OpenOrMake(kReld);
    core::db_io_close(kReld);
    core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
    OpenOrMake(kComp);
  }
  static void OpenOrMake(RecordFile file) {
    // Closing first makes the open use the directory set last. Any failing open leads to a create,
    // and only the status of the final step is checked.
    core::db_io_close(file);
    core::db_io_open(file, "");
    if (core::db_io_erc != 0) core::db_io_create(file, "");
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // A document in the DOCS buffer: internal number 9001, on a file folder or loose.
  static void DocumentInBuffer(bool on_file) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_file_no, std::string("F/2001/17"));
    core::SetField(core::DOCS_internal_no, 9001);
    core::SetField(core::DOCS_registration, std::string("R-123"));
    // The lower-case "y" is deliberate: the flag has to count as set whatever its case.
    core::SetField(core::DOCS_on_file, std::string(on_file ? "y" : "N"));
  }
  // A COMP record of document 9001; component number 0 is stored as blanks.
  static void AddComponent(int16_t attachment, int16_t version, int16_t component, const std::string& status) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, 9001);
    core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
    if (component == 0) {
      // Four blanks fill the whole width of the key field, where component 1 is stored as "0001".
      core::SetField(core::COMP_no, std::string(4, ' '));
    } else {
      core::SetField(core::COMP_no, static_cast<int32_t>(component));
    }
    core::SetField(core::COMP_filename, std::string("00000001\\00000002.TIF"));
    core::SetField(core::COMP_archive_location, std::string("SHELF-7"));
    core::SetField(core::COMP_reload_state, status);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Takes the component number as text, exactly as it is stored, so that "0001" and four blanks
  // can both be looked up. The call replaces the COMP buffer.
  static std::string CompStatus(int16_t attachment, int16_t version, const std::string& component) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, 9001);
    core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
    core::SetField(core::COMP_no, component);
    core::db_io_read(kComp, 0, 0);
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns a string.
    EXPECT_EQ(core::db_io_erc, 0);
    return core::FieldText(core::COMP_reload_state);
  }
  // Matches the record AddComponent writes: same stored name and archive location, with status "U"
  // as before a request.
  static ComponentEntry Entry(int16_t attachment, int16_t version, int16_t component) {
    ComponentEntry entry;
    entry.attachment_no = attachment;
    entry.version_no = version;
    entry.component_no = component;
    entry.stored_name = "00000001\\00000002.TIF";
    entry.archive_location = "SHELF-7";
    entry.reload_status = "U";
    return entry;
  }
  // Fills only the fields that identify a request; FindReloadRequest supplies the others when it
  // finds one. The database name is the one current at the time of the call.
  static ReloadRequest Key(int16_t attachment, int16_t version, int16_t component) {
    ReloadRequest key;
    key.database_name = core::DatabaseName;
    key.document_no = 9001;
    key.attachment_no = attachment;
    key.version_no = version;
    key.component_no = component;
    return key;
  }
};

TEST_F(ReloadRequests, ALooseDocumentsRequestIsStoredAndItsComponentMarked) {
  AddComponent(1, 1, 1, "U");
  DocumentInBuffer(false);
  ComponentEntry entry = Entry(1, 1, 1);
  RequestComponentReload(entry);
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
  // The caller's entry is changed too: its status becomes "R" and its stored name is extended to
  // the full path, which is also the path kept in the request.
  EXPECT_EQ(entry.reload_status, "R");
  EXPECT_EQ(entry.stored_name, core::ComponentStoreDir + "00000001\\00000002.TIF");
  EXPECT_EQ(CompStatus(1, 1, "0001"), "R");

  ReloadRequest stored = Key(1, 1, 1);
  ASSERT_TRUE(FindReloadRequest(kReld, stored));
  EXPECT_EQ(stored.file_no, "Loose");
  EXPECT_EQ(stored.registration, "R-123");
  EXPECT_EQ(stored.requested_by, "ADMIN");
  EXPECT_EQ(stored.archive_location, "SHELF-7");
  EXPECT_EQ(stored.component_path, entry.stored_name);
  // Hours and minutes without a separator.
  EXPECT_EQ(stored.request_time.size(), 4u);
  EXPECT_LE(stored.random_number, 9);
  ReloadRequest other = Key(1, 1, 2);
  EXPECT_FALSE(FindReloadRequest(kReld, other)) << "another component";
  // The record layer is on the current database again.
  std::string directory, prefix;
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  EXPECT_EQ(directory, core::DatabaseDir);
}

TEST_F(ReloadRequests, ARequestMadeAlreadyIsShownAndLeavesTheComponentRecord) {
  AddComponent(2, 1, 1, "U");
  DocumentInBuffer(true);
  ComponentEntry first = Entry(2, 1, 1);
  RequestComponentReload(first);
  ReloadRequest stored = Key(2, 1, 1);
  ASSERT_TRUE(FindReloadRequest(kReld, stored));
  EXPECT_EQ(stored.file_no, "F/2001/17") << "on-file flag compared in capitals";

  // Someone else put the component back meanwhile; a second request is the same key.
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, 9001);
  core::SetField(core::COMP_att_no, 2);
  core::SetField(core::COMP_ver_no, 1);
  core::SetField(core::COMP_no, 1);
  // Read with a lock for the rewrite. The component goes back to "U" while the request stays in
  // RELD, so a second request meets an existing key.
  core::db_io_read(kComp, 0, 1);
  core::SetField(core::COMP_reload_state, std::string("U"));
  core::db_io_rewrite(kComp);
  DocumentInBuffer(true);
  ComponentEntry second = Entry(2, 1, 1);
  RequestComponentReload(second);
  const std::string time = stored.request_time;
  // Exactly one prompt, so the first request showed none. The time is split for display: "0942"
  // would appear as "09:42".
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("This Component has been reloaded by ADMIN on " + stored.request_date + " at " +
                          time.substr(0, 2) + ":" + time.substr(2, 2)));
  // The mask 0x70 keeps the icon bits of the message box flags and drops the button bits;
  // vbInformation is 0x40.
  EXPECT_EQ(h_.Ui().MessageBoxes()[0].buttons & 0x70, forms::vbInformation);
  EXPECT_EQ(CompStatus(2, 1, "0001"), "U");
}

TEST_F(ReloadRequests, ComponentNumberZeroIsKeyedWithBlanks) {
  AddComponent(3, 2, 0, "U");
  DocumentInBuffer(false);
  ComponentEntry entry = Entry(3, 2, 0);
  RequestComponentReload(entry);
  // The record is found under four blanks; "0000" would be a different key.
  EXPECT_EQ(CompStatus(3, 2, "    "), "R");
  ReloadRequest stored = Key(3, 2, 0);
  EXPECT_TRUE(FindReloadRequest(kReld, stored));
}

TEST_F(ReloadRequests, AFailedAddIsShownAndMarksNothing) {
  AddComponent(4, 1, 1, "U");
  DocumentInBuffer(false);
  // The request file cannot be opened (a status other than 5).
  core::RecordCalls calls;
  // Only RELD gets status 84. Other files go on to io_open, so the COMP record stays reachable.
  // The file code is taken as exactly four characters.
  calls.open = [](FileControlBlock* block, const char* name) -> short {
    return std::string(block->file_code, 4) == "RELD" ? 84 : io_open(block, name);
  };
  core::SetRecordCalls(calls);
  ComponentEntry entry = Entry(4, 1, 1);
  RequestComponentReload(entry);
  ASSERT_EQ(h_.Ui().Prompts().size(), 1u);
  EXPECT_EQ(h_.Ui().Prompts()[0], "Can't store the reload request. Erc = 84");
  // The normal record calls are back before CompStatus reads the component.
  core::SetRecordCalls({});
  EXPECT_EQ(entry.reload_status, "U");
  EXPECT_EQ(entry.stored_name, "00000001\\00000002.TIF");
  EXPECT_EQ(CompStatus(4, 1, "0001"), "U");
}

TEST_F(ReloadRequests, TheStandardDatabaseLooksUpItsOwnRequestFile) {
  AddComponent(5, 1, 1, "U");
  DocumentInBuffer(false);
  ComponentEntry entry = Entry(5, 1, 1);
  RequestComponentReload(entry);
  const std::string general = core::DatabaseName;
  std::string standard = "data";
  core::CheckDovranePath(standard);
  // The globals and the record layer's directory are all switched, as if the standard database
  // were the current one. They are put back at the end of the test.
  core::DatabaseName = "standard  ";
  const std::string saved_dir = core::DatabaseDir, saved_prefix = core::DbPrefix;
  core::DatabaseDir = standard;
  core::DbPrefix = "std";
  core::db_io_setDirectory(core::MainConnection, standard, "std");
  ReloadRequest key = Key(5, 1, 1);
  // Key() took the name just set, but the request was stored under the database that was current
  // when it was made.
  key.database_name = general;
  EXPECT_TRUE(FindReloadRequest(kReld, key));
  EXPECT_EQ(key.requested_by, "ADMIN");
  core::DatabaseDir = saved_dir;
  core::DbPrefix = saved_prefix;
  core::DatabaseName = general;
  core::db_io_setDirectory(core::MainConnection, saved_dir, saved_prefix);
}

}  // namespace
}  // namespace brev::attachments
