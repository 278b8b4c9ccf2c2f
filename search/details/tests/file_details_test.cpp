// The file folder window on a copy of the sample installation, opened as
// its openers open it.
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "details/file_details.h"
#include "details/register_details.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using core::FieldAt;

constexpr int kFile = 13;

class FileDetailsTest : public AppFixture {
 protected:
  FileDetailsTest() { RegisterDetailWindows(); }
  ~FileDetailsTest() override { app::UnregisterForm("FIC0"); }

  // Reads the folder part with that internal number into the FILE buffer.
  static void ReadFolder(int32_t internal_no) {
    core::ClearRecordBuffer(kFile);
    core::SetField(FieldAt(kFile, 84, 8, core::kFieldNumber), internal_no);
    core::db_io_read(kFile, 2, 0);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  FileDetails& Open() {
    forms::Form* window = app::OpenDetailWindow("File", "FIC0", core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<FileDetails&>(*window);
  }
};

TEST_F(FileDetailsTest, ShowsTheFolderPartOfTheBufferAndHandsItToTheLauncher) {
  app::SearchMenu& main = Start();
  main.Show();
  ReadFolder(1);
  const std::string number = core::FieldText(FieldAt(kFile, 0, 20));
  FileDetails& window = Open();
  EXPECT_EQ(window.file_no->Text(), number);
  EXPECT_EQ(window.part_no->Text(), "1") << "stored as 0001";
  EXPECT_EQ(window.Caption(), core::FileCaptions[0] + " " + number + " " + core::FileCaptions[1] + " 1  (GENERAL )");
  EXPECT_EQ(Value("DFAULT-FILE-NO").value_or("").substr(0, number.size()), number);
  EXPECT_THAT(window.series->Text(), ::testing::StartsWith("CORR - "));
  EXPECT_FALSE(window.Title->Text().empty());
}

}  // namespace
}  // namespace brev::details
