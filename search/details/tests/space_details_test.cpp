// The space window on a copy of the sample installation, opened as its
// openers open it.
#include <QApplication>
#include <QPixmap>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "details/box_details.h"
#include "details/register_details.h"
#include "details/space_details.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using core::FieldAt;
using ::testing::ElementsAre;

// Covers the space window, the text of its box rows and the lookup of a box's content line. The
// window tests first call ReadSpaceOf, which goes from a box to its space and leaves that space in
// the SPCE buffer, and then Open, which shows the window on it. Changes a test needs in the space
// are made in the buffer between these two calls. The remaining tests call their functions
// directly, without a window.
TEST(BoxRowText, DescriptionAndContentLineWhicheverArePresent) {
  EXPECT_EQ(BoxRowText("", "plans"), "plans");
  EXPECT_EQ(BoxRowText("Letters", "plans"), "Letters - plans");
  EXPECT_EQ(BoxRowText("Letters", ""), "Letters");
  EXPECT_EQ(BoxRowText("", ""), "");
}

class SpaceDetailsTest : public AppFixture {
 protected:
  SpaceDetailsTest() { RegisterDetailWindows(); }
  ~SpaceDetailsTest() override {
    app::UnregisterForm("SpaceForm");
    app::UnregisterForm("BOXVIEW");
  }
  // The space that holds the box, read into the SPCE buffer.
  static std::string ReadSpaceOf(const std::string& box) {
    core::SetField(core::BOX_no, box);
    core::db_io_read(kBox, 0, 0);
    // EXPECT is used because the function returns a value, and the ASSERT macros work only in
    // functions returning void. A failed read is reported, but the steps below still run.
    EXPECT_EQ(core::db_io_erc, 0);
    const std::string space = core::FieldText(core::BOX_space_no);
    core::ClearRecordBuffer(kSpce);
    core::SetField(core::SPCE_no, space);
    core::db_io_read(kSpce, 0, 0);
    EXPECT_EQ(core::db_io_erc, 0);
    return core::TrimRight(space);
  }
  SpaceDetails& Open() {
    forms::Form* window = app::OpenDetailWindow("Space", "SpaceForm", core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<SpaceDetails&>(*window);
  }
  static int OpenWindows(const std::string& name) {
    int count = 0;
    for (forms::Form* form : forms::Forms()) count += form->IsLoaded() && form->Name() == name;
    return count;
  }
};

TEST_F(SpaceDetailsTest, ListsTheBoxesOfTheSpaceAndOpensTheirWindowsOnce) {
  Start().Show();
  const std::string space = ReadSpaceOf("BX00001");
  SpaceDetails& window = Open();
  EXPECT_EQ(window.Caption(), core::SpaceCaptions[0] + " " + space);
  // Only as many characters as the trimmed number has are compared, so blanks after the stored
  // value do not matter. A missing entry becomes "" and fails the check.
  EXPECT_EQ(Value("DFAULT-SPACENO").value_or("").substr(0, space.size()), space);
  EXPECT_EQ(window.BoxType->Text(), "STD");
  ASSERT_EQ(window.Table1->ItemCount(), 2) << "the list ends at the next space";
  EXPECT_EQ(window.Table1->ItemText(1), "BX00001");
  EXPECT_EQ(window.Table1->ItemKey(1), "BoxNo1");
  EXPECT_FALSE(window.Table1->SubItem(1, 1).empty());
  EXPECT_TRUE(window.Details->Enabled());
  window.Window()->grab().save(QString::fromStdString((previous_dir_ / "spaceform.png").string()));

  // Nothing selected: the message.
  window.Table1->SetSelectedItem(0);
  h_.Click(window, "Details");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Please select User Box to display."));
  // The second Details brings the same box window forward.
  window.Table1->SetSelectedItem(2);
  h_.Click(window, "Details");
  h_.Process();
  ASSERT_EQ(OpenWindows("BOXVIEW"), 1);
  forms::Form* box = forms::Forms().FindByName("BOXVIEW");
  EXPECT_EQ(dynamic_cast<BoxDetails&>(*box).box_no->Text(), "BX00002");
  h_.Click(window, "Details");
  h_.Process();
  EXPECT_EQ(OpenWindows("BOXVIEW"), 1);
  // Cancel closes it.
  h_.Click(window, "Cancel");
  h_.Process();
  EXPECT_EQ(OpenWindows("SpaceForm"), 0);
}

TEST_F(SpaceDetailsTest, CapacityBelowTheBoxesPresentWarnsAndReturnsTheFocusOnce) {
  Start().Show();
  ReadSpaceOf("BX00003");
  // Set after the read and before Open, so the window starts with a capacity of 10 and 12 boxes
  // present.
  core::SetField(FieldAt(kSpce, 200, 4), std::string("10"));
  core::SetField(FieldAt(kSpce, 208, 4), std::string("12"));
  SpaceDetails& window = Open();
  // The capacity is checked when the focus leaves its box, so the focus has to enter it first and
  // then move on.
  h_.Focus(window, "capacity");
  h_.Focus(window, "Cancel");
  h_.Process();
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Capacity is less than number of boxes present"));
  // The difference of 10 and 12 would be -2, but the space left is shown as 0.
  EXPECT_EQ(window.space_left->Text(), "0");
  EXPECT_EQ(QApplication::focusWidget(), window.capacity->Widget());
  // Leaving a second time with the same numbers warns again, which makes two prompts, but now the
  // focus stays on Cancel.
  h_.Focus(window, "Cancel");
  h_.Process();
  EXPECT_EQ(h_.Ui().Prompts().size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), window.Cancel->Widget()) << "the focus is not trapped";

  // With the numbers the other way round, 12 less 10 leaves 2. The new texts are followed by
  // another trip through the capacity box to have this worked out.
  window.capacity->SetText("12");
  window.bx_present->SetText("10");
  h_.Focus(window, "capacity");
  h_.Focus(window, "Cancel");
  h_.Process();
  EXPECT_EQ(window.space_left->Text(), "2");
}

TEST_F(SpaceDetailsTest, ContentTextIsTheFirstLineOfTheBoxCutToTheLength) {
  Start().Show();
  core::ClearRecordBuffer(kCont);
  core::SetField(core::CONT_internal_no, int32_t{77});
  core::SetField(FieldAt(kCont, 8, 3), std::string("001"));
  core::SetField(core::CONT_text, std::string("Plans and photographs"));
  core::db_io_add(kCont);
  ASSERT_EQ(core::db_io_erc, 0);
  // An arbitrary status, set so that the check below can tell whether the lookup puts back what it
  // found.
  core::db_io_erc = 5;
  std::string text;
  // The internal number is given as text, and "00000077" and "77" find the same record, so leading
  // zeros do not count.
  EXPECT_TRUE(core::GetBoxContentText("00000077", 5, text));
  EXPECT_EQ(text, "Plans");
  EXPECT_EQ(core::db_io_erc, 5) << "the caller's status is kept";
  // A length of 0 means no cut, while 5 above kept only "Plans".
  EXPECT_TRUE(core::GetBoxContentText("77", 0, text));
  EXPECT_EQ(text, "Plans and photographs");
  // A box without content still returns true, and the text left by the previous call is emptied.
  EXPECT_TRUE(core::GetBoxContentText("78", 200, text));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace brev::details
