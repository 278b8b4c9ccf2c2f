// A records database on the secure component store's back end, from the
// program's start to a component viewed and its reload requested.
#include <sys/stat.h>

#include "app/program_state.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "attachments/current_attachment.h"
#include "attachments/internal_viewer.h"
#include "attachments/register_attachments.h"
#include "attachments/reload_requests.h"
#include "forms/forms_collection.h"
#include "imaging/image_files.h"
#include "store_fixture.h"
#include "core/dictionary_fields.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
class EndToEnd : public testing::SecureStoreFixture<app::testing::AppFixture> {
 protected:
  ~EndToEnd() override { app::UnregisterForm("frmViewer"); }
};

TEST_F(EndToEnd, StartUpLoadsTheStoreAComponentIsFetchedViewedAndItsReloadRequested) {
  // The DB record names the TLS server; start-up runs as the program does.
  Start();
  StartServer();
  SetStoreFields("127.0.0.1", std::to_string(server_->port()), "store");
  forms::Forms().UnloadAll();
  app::terminate();
  RegisterAttachmentForms();
  SetSecureComponentsLoaded(0);
  app::QuitProgram();  // Main returns after start-up instead of running the event loop
  ASSERT_EQ(app::Main(), 0);
  ASSERT_TRUE(SecureComponentsEnabled());

  // A picture stored only on the server, fetched as the version list fetches it.
  const std::string name = "00000001\\00000007.TIF";
  imaging::Picture picture;
  picture.image = QImage(60, 30, QImage::Format_RGB32);
  picture.image.fill(Qt::darkGreen);
  ASSERT_TRUE(imaging::WriteTiffPage((store_root_ / "store" / "00000001" / "00000007.TIF").string(), picture, false));
  AddStoredComponent(3, 1, name, {2020, 6, 15}, "093000");
  ASSERT_TRUE(SecureComponentTransfer(name, -1));
  struct stat status {};
  ASSERT_EQ(stat(LocalCopy(name).c_str(), &status), 0);
  std::tm parts{};
  localtime_r(&status.st_mtime, &parts);
  EXPECT_EQ(parts.tm_year + 1900, 2020);
  EXPECT_EQ(parts.tm_hour, 9);

  CurrentComponent = ComponentEntry{};
  CurrentComponent.attachment_no = 3;
  CurrentComponent.version_no = 1;
  CurrentComponent.component_no = 1;
  CurrentComponent.stored_name = name;
  CurrentComponent.original_name = "C:\\SCANS\\LETTER.TIF";
  CurrentComponent.file_type = kTypeNotViewable;
  auto& viewer = dynamic_cast<InternalViewer&>(app::LoadForm("frmViewer"));
  h_.Activate(viewer);
  h_.Process();
  EXPECT_EQ(CurrentComponent.file_type, kTypePicture);
  EXPECT_EQ(viewer.ImageMan1->ImageWidth(), 60);
  EXPECT_EQ(viewer.Caption(), "Internal Viewer - C:\\SCANS\\LETTER.TIF");
  h_.Click(viewer, "cmdClose");
  ASSERT_TRUE(SecureComponentTransfer(name, 1));
  EXPECT_FALSE(fs::exists(LocalCopy(name))) << "the window that used it closed";
  EXPECT_TRUE(fs::exists(store_root_ / "store" / "00000001" / "00000007.TIF"));

  // The component moved to archive storage: a reload is requested and is then on file.
  std::string standard = "data";
  core::CheckDovranePath(standard);
  core::db_io_setDirectory(core::MainConnection, standard, "std");
  OpenOrMake(kReld);
  core::db_io_close(kReld);
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, 9001);
  CurrentComponent.reload_status = "U";
  RequestComponentReload(CurrentComponent);
  EXPECT_EQ(CurrentComponent.reload_status, "R");
  ReloadRequest request;
  request.database_name = core::DatabaseName;
  request.document_no = 9001;
  request.attachment_no = 3;
  request.version_no = 1;
  request.component_no = 1;
  ASSERT_TRUE(FindReloadRequest(kReld, request));
  EXPECT_EQ(request.requested_by, "ADMIN");
  EXPECT_EQ(request.file_no, "Loose");
  EXPECT_TRUE(h_.Ui().Prompts().empty()) << ::testing::PrintToString(h_.Ui().Prompts());
}

}  // namespace
}  // namespace brev::attachments
