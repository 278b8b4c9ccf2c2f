// The document windows on a copy of the sample installation, opened as their
// openers open them, with stand-ins for the windows their commands open.
#include <QPixmap>

#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/detail_window_values.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "details/detail_hooks.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/register_details.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using app::testing::DoubleForm;
using core::FieldAt;
using ::testing::ElementsAre;

constexpr int kDocs = 10;

class DocumentDetailsTest : public AppFixture {
 protected:
  DocumentDetailsTest() { RegisterDetailWindows(); }
  ~DocumentDetailsTest() override {
    for (const char* name : {"FIC0", "DocFrm", "ADV0", "LDA1", "WFS0", "ACV0", "Retention"}) app::UnregisterForm(name);
  }

  // Reads the first document whose on-file flag is (or is not) "Y".
  static int32_t ReadDocument(bool attached) {
    for (int32_t internal = 1; internal < 400; ++internal) {
      core::ClearRecordBuffer(kDocs);
      core::SetField(FieldAt(kDocs, 24, 8, core::kFieldNumber), internal);
      core::db_io_read(kDocs, 1, 0);
      if (core::db_io_erc == 0 && (core::FieldText(FieldAt(kDocs, 598, 1)) == "Y") == attached) return internal;
    }
    ADD_FAILURE() << "no such document in the sample";
    return 0;
  }
  DocumentDetails& Open(bool attached) {
    forms::Form* window =
        app::OpenDetailWindow(attached ? "Attached Document" : "Loose Document", attached ? "ADV0" : "DocFrm",
                              core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<DocumentDetails&>(*window);
  }
  void Look(forms::Form& window, const std::string& name) {
    window.Window()->grab().save(QString::fromStdString((previous_dir_ / name).string()));
  }
};

TEST_F(DocumentDetailsTest, LooseAndAttachedDocumentsShowTheirProfileAndFolder) {
  app::SearchMenu& main = Start();
  main.Show();
  main.Move(0, 0, 12000, 8000);
  ReadDocument(false);
  const std::string loose_regno = core::FieldText(FieldAt(kDocs, 588, 10));
  DocumentDetails& loose = Open(false);
  EXPECT_EQ(loose.Caption(), "Loose Document - " + core::DocumentCaptions[1] + ": " + loose_regno + "  (GENERAL )");
  EXPECT_EQ(loose.regno->Text(), loose_regno);
  EXPECT_EQ(core::CurrentDocRegNo, loose_regno);
  EXPECT_EQ(Value("DFAULT-REGNO").value_or(""), core::PadToLength(loose_regno, 10));
  EXPECT_THAT(loose.Doc_type->Text(), ::testing::HasSubstr(" - "));
  EXPECT_FALSE(loose.location->Text().empty());
  Look(loose, "docfrm_profile.png");
  loose.tabDocument->SetSelectedTab(1);
  h_.Process();
  Look(loose, "docfrm_other.png");

  ReadDocument(true);
  const std::string folder = core::FieldText(FieldAt(kDocs, 0, 20));
  DocumentDetails& attached = Open(true);
  EXPECT_EQ(attached.file_no->Text(), folder);
  EXPECT_EQ(attached.part_no->Text(), std::to_string(std::stoi(core::FieldText(FieldAt(kDocs, 615, 4)))));
  EXPECT_TRUE(attached.Caption().starts_with("Attached Document - "));
  EXPECT_EQ(Value("DFAULT-FILE-NO").value_or("").substr(0, folder.size()), folder);
  Look(attached, "adv0_profile.png");
  attached.tabDocument->SetSelectedTab(1);
  h_.Process();
  Look(attached, "adv0_other.png");
  EXPECT_THAT(h_.Ui().Prompts(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace brev::details
