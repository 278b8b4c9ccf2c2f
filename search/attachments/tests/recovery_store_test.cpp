// Recovery on a records database whose components live in the secure store:
// every file the dump gives back is put into the store (and its local copy
// removed), before the dump marks are cleared; a file the store refuses
// stays in the image folder.
#include <filesystem>

#include "attachments/secure_store.h"
#include "attachments/recovery_connection.h"
#include "attachments/profile_recovery.h"
#include "core/detail_window_values.h"
#include "core/pick_values.h"
#include "dump_archive_fixture.h"
#include "store_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class RecoveryIntoTheStore : public testing::StoreFixture {};

TEST_F(RecoveryIntoTheStore, EveryRestoredFileIsPutIntoTheStore) {
  Start();
  StartServer();
  SetStoreFields("127.0.0.1", std::to_string(server_->port()), "store");
  ASSERT_EQ(LoadSecureComponentSettings(), -1);
  SetSecureComponentsLoaded(-1);
  ASSERT_TRUE(RecoveryConnection().IsOpen());

  // The first document, with two components whose files were dumped.
  core::ClearRecordBuffer(kDocs);
  core::db_io_start(kDocs, 1, 0, 1);
  core::db_io_next(kDocs, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  const int32_t document = core::FieldNumber(core::DOCS_internal_no);
  core::db_io_endstart(kDocs);
  const fs::path images = fs::canonical(paths::ToPosix(core::ComponentStoreDir));
  std::string stored_root = fs::relative(images, fs::canonical(paths::ToPosix(core::GetProgramPath()))).string();
  std::replace(stored_root.begin(), stored_root.end(), '/', '\\');
  // A file stands where the store's second folder would be made: the third
  // file cannot go there.
  WriteFileBytes(store_root_ / "store" / "00000002", "not a folder");
  const std::vector<std::pair<std::string, std::string>> components{{"00000001\\00090001.TIF", "first page"},
                                                                    {"00000001\\00090002.PDF", "second file"},
                                                                    {"00000002\\00090003.PDF", "refused"}};
  attachments::testing::DumpFiles dumped;
  int32_t version = 0;
  for (const auto& [stored, bytes] : components) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document);
    core::SetField(core::COMP_att_no, int32_t{9});
    core::SetField(core::COMP_ver_no, ++version);
    core::SetField(core::COMP_no, int32_t{1});
    core::SetField(core::COMP_filename, stored);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
    dumped.emplace_back(stored_root + "\\" + stored, bytes);
  }
  const fs::path dump_file = dir_.path() / "data" / "dump.zip";
  attachments::testing::WriteDumpFile(dump_file, dumped);
  const std::string dump = paths::ToWindows(dump_file.string());
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document);
  core::db_io_read(kDocs, 1, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::DOCS_dump_file_name, dump);
  core::SetField(core::DOCS_dump_file_count, int32_t{3});
  core::db_io_rewrite(kDocs);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_unlock(kDocs);

  core::RecoveryDumpFile = dump;
  core::RecoveryViewOnly = 0;
  h_.Ui().QueueAnswer(forms::vbNo);  // the current profile only
  RecoverDocumentProfiles(2);
  EXPECT_EQ(core::RecoveryFailed, 0);
  for (const auto& [stored, bytes] : components) {
    const fs::path remote = store_root_ / "store" / stored.substr(0, 8) / stored.substr(9);
    const fs::path local = images / stored.substr(0, 8) / stored.substr(9);
    if (bytes == "refused") {
      EXPECT_FALSE(fs::exists(remote));
      EXPECT_EQ(ReadFileBytes(local), bytes) << "kept where the store refused it";
    } else {
      EXPECT_EQ(ReadFileBytes(remote), bytes) << stored;
      EXPECT_FALSE(fs::exists(local)) << "the local copy is removed";
    }
  }
  ASSERT_EQ(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
  EXPECT_THAT(Prompts()[1], ::testing::StartsWith("The component 00000002\\00090003.PDF could not be stored"));
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document);
  core::db_io_read(kDocs, 1, 0);
  EXPECT_EQ(core::Trim(core::FieldText(core::DOCS_dump_file_name)), "");
}

}  // namespace
}  // namespace brev::attachments
