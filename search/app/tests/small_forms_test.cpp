// The selection-limit message and the hidden list of selected file folders.
#include <QImage>

#include "app/child_forms.h"
#include "app/available_forms.h"
#include "app/small_forms.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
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
  const forms::testing::FormWatch watch(message);
  h_.Click(message, "cmdOK");
  EXPECT_FALSE(watch.Loaded());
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

// A chosen folder is kept once, in its sorted place, up to the limit: the
// folder that fills the list shows the message, and each one beyond it
// shows it again and is not kept.
TEST_F(SmallFormsTest, ChosenFoldersAreKeptOnceUpToTheLimitThatTheMessageTells) {
  const auto folder = [](int n) { return core::PadToLength("F-" + std::to_string(10000 + n), 20) + "0001"; };
  for (int n = 1; n < kMaxSelected; ++n) ASSERT_TRUE(KeepSelectedFolder(folder(n)));

  // The limit reached without the message's icon: its load fails to the caller.
  EXPECT_THROW(KeepSelectedFolder(folder(kMaxSelected)), forms::RunTimeError);
  EXPECT_EQ(LoadedForm("frmMsgNbMax"), nullptr) << "no half-made message is left behind";
  auto* selected = dynamic_cast<frmFilesSelected*>(LoadedForm("frmFilesSelected"));
  ASSERT_NE(selected, nullptr);
  ASSERT_EQ(selected->lstFilesSelected->ListCount(), kMaxSelected) << "the folder was kept before the message";
  selected->lstFilesSelected->RemoveItem(kMaxSelected - 1);

  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::yellow);
  ASSERT_TRUE(icon.save("EXCLMTN.ICO", "PNG"));
  std::vector<std::string> told;
  h_.OnModal("frmMsgNbMax", [&](forms::Form& form) {
    told.push_back(dynamic_cast<frmMsgNbMax&>(form).Label1->Caption());
    h_.Click(form, "cmdOK");
  });
  struct Case {
    int folder;
    bool kept;
    size_t told;
    int count;
  } cases[] = {
      {7, true, 0, kMaxSelected - 1},              // chosen before: kept once
      {kMaxSelected, true, 1, kMaxSelected},       // the one that fills the list
      {kMaxSelected + 1, false, 2, kMaxSelected},  // beyond the limit
      {0, false, 3, kMaxSelected},                 // sorts first, beyond the limit all the same
      {kMaxSelected, true, 3, kMaxSelected},       // chosen before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(KeepSelectedFolder(folder(c.folder)), c.kept);
    EXPECT_EQ(told.size(), c.told);
    EXPECT_EQ(selected->lstFilesSelected->ListCount(), c.count);
  }
  EXPECT_EQ(told.back(), "Only up to  1000 files or documents  can be selected.");
  EXPECT_EQ(selected->lstFilesSelected->List(0), folder(1)) << "sorted";
  EXPECT_EQ(selected->lstFilesSelected->List(kMaxSelected - 1), folder(kMaxSelected));
  EXPECT_FALSE(selected->Visible());
  EXPECT_TRUE(h_.UnansweredModals().empty());
}

}  // namespace
}  // namespace brev::app::testing
