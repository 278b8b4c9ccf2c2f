// The selection-limit message and the hidden list of selected file folders.
#include <QImage>

#include "app/child_forms.h"
#include "app/small_forms.h"
#include "app_fixture.h"

namespace brev::app::testing {
namespace {

using SmallFormsTest = AppFixture;

TEST_F(SmallFormsTest, LimitMessageNeedsItsIconInTheCurrentFolderAndClosesOnOk) {
  EXPECT_THROW(forms::Load<frmMsgNbMax>(), forms::RunTimeError) << "no EXCLMTN.ICO here";
  h_.Process();

  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::yellow);
  ASSERT_TRUE(icon.save("EXCLMTN.ICO", "PNG"));
  frmMsgNbMax& message = forms::Load<frmMsgNbMax>();
  EXPECT_EQ(message.Label1->Caption(), "Only up to  1000 files or documents  can be selected.");
  EXPECT_EQ(message.Label2->Caption(), "No more files will be selected.");
  EXPECT_TRUE(message.Picture1->HasPicture());
  EXPECT_EQ(message.Caption(), "Brevant for Windows");
  h_.Click(message, "cmdOK");
  EXPECT_FALSE(message.IsLoaded());
}

TEST_F(SmallFormsTest, SelectedFoldersStaySortedInTheHiddenList) {
  frmFilesSelected& selected = forms::Load<frmFilesSelected>();
  for (const char* number : {"F-20", "A-1", "f-10"}) selected.lstFilesSelected->AddItem(number);
  EXPECT_EQ(selected.lstFilesSelected->List(0), "A-1");
  EXPECT_EQ(selected.lstFilesSelected->List(2), "F-20");
  EXPECT_FALSE(selected.Visible());
  UnloadChildForms();
  EXPECT_FALSE(selected.IsLoaded()) << "hidden forms go with the children";
}

}  // namespace
}  // namespace brev::app::testing
