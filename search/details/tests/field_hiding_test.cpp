// Hiding the configured fields and closing the gaps, against the positions
// of the designs: one table for the file folder window, one for the document
// windows, whose flags come from the configuration records.
#include <QTabWidget>

#include <algorithm>
#include <map>

#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/register_details.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;

// Checks where controls land when configured fields are hidden, in twips measured against the
// window designs. The tests first write the flags into the CONF record, for document windows also
// load them with ReadConfFields, then read a folder or document into its buffer, and only then
// make the window. That order matters, since a window takes flags and record as it finds them.
// TabShown asks the underlying Qt widget about page 1, which is the second tab because Qt counts
// from 0.
bool TabShown(forms::SSActiveTabs& tabs) { return static_cast<QTabWidget*>(tabs.Widget())->isTabVisible(1); }

class FieldHiding : public AppFixture {
 protected:
  FieldHiding() { RegisterDetailWindows(); }
  ~FieldHiding() override {
    for (const char* name : {"FIC0", "DocFrm", "ADV0"}) app::UnregisterForm(name);
  }
  // Writes the hide flags of CONF "C04" or "C05" (the others blank).
  static void WriteFlags(const char* key, const core::FieldDescriptor& flags_field, int count,
                         const std::map<int, std::string>& flags) {
    // The record is read before it is changed, so the rewrite keeps its other fields. An ASSERT
    // that fails in here leaves only this helper, not the test that called it.
    core::SetField(core::CONF_key, std::string(key));
    core::db_io_read(kConf, 0, -1);
    ASSERT_EQ(core::db_io_erc, 0) << key;
    // Starts from blanks for the whole array, so flags of an earlier case are wiped. With flags 2
    // and 10 given for C04, the other 19 of the 21 are written empty.
    std::vector<core::FieldValue> values(static_cast<size_t>(flags_field.repeat_count), std::string());
    for (const auto& [index, flag] : flags) values.at(static_cast<size_t>(index)) = flag;
    // Ties the test's flag numbers to the record layout: a field with another repeat count stops
    // here. A flag number beyond the array already throws in at().
    ASSERT_EQ(static_cast<int>(values.size()), count);
    core::SetFieldArray(flags_field, values);
    core::db_io_rewrite(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void ReadFirst(RecordFile file, const core::FieldDescriptor& internal_no, int16_t key) {
    core::ClearRecordBuffer(file);
    core::SetField(internal_no, int32_t{1});
    core::db_io_read(file, key, 0);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(FieldHiding, FileFolderWindowMovesRowsBalancesColumnsAndShortensItself) {
  Start().Show();
  struct Case {
    const char* what;
    std::map<int, std::string> flags;
    int description_top;
    int height_cut;  // against the height the first activation sets
    int box_left;
  };
  // Hiding file type and series lifts the description by 280, from 4215 to 3935, and shortens the
  // window by 230. Two more left rows take off another 230 each time: 3705 and 460. The security
  // flag moves only the title, and hiding fields on the right alone changes none of these
  // positions.
  const Case cases[] = {
      {"nothing hidden", {}, 4215, 0, 8310},
      {"security alone: title up 300, description stays", {{14, "Y"}}, 4215, 0, 8310},
      {"file type and series", {{2, "Y"}, {10, "Y"}}, 3935, 230, 1950},
      {"the same flags written y", {{2, "y"}, {10, "y"}}, 3935, 230, 1950},
      {"four left rows", {{2, "Y"}, {10, "Y"}, {3, "Y"}, {4, "Y"}}, 3705, 460, 1950},
      {"right column only", {{6, "Y"}, {7, "Y"}}, 4215, 0, 8310},
  };
  for (const Case& c : cases) {
    WriteFlags("C04", core::CONF_file_hide_flags, 21, c.flags);
    ReadFirst(kFile, core::FILE_internal_no, 2);
    auto* window = dynamic_cast<FileDetails*>(app::OpenDetailWindow("File", "FIC0", core::MainConnection));
    ASSERT_NE(window, nullptr) << c.what;
    h_.Activate(*window);
    h_.Process();
    // The window is 255 taller when the internal number label is shown, so the base height is
    // picked from the label's state.
    const int designed = window->lblIntNo->Visible() ? 6375 : 6120;
    EXPECT_EQ(window->Description->Top(), c.description_top) << c.what;
    // The label stays four rows of 230 below the description. Unmoved it sits 30 lower still: 4215
    // + 920 + 30 = 5165, against 3935 + 920 = 4855 once rows are hidden.
    EXPECT_EQ(window->Label3[4]->Top(), c.description_top + 4 * 230 + (c.description_top == 4215 ? 30 : 0))
        << c.what;
    // Window sizes round to whole pixels (15 twips).
    EXPECT_NEAR(window->Height(), designed - c.height_cut, 14) << c.what;
    EXPECT_EQ(window->Box->Left(), c.box_left) << c.what;
    if (c.flags.count(14) != 0) {
      EXPECT_EQ(window->Title->Top(), 675) << c.what;
    }
    // The next case opens the same folder part, and the opener makes no second window while one
    // with that caption is open.
    window->Unload();
  }
}

TEST_F(FieldHiding, FileFolderSecondTabMovesTheRightColumnOverOrDisappears) {
  Start().Show();
  WriteFlags("C04", core::CONF_file_hide_flags, 21, {{17, "Y"}, {11, "Y"}, {12, "Y"}, {13, "Y"}});
  ReadFirst(kFile, core::FILE_internal_no, 2);
  auto* window = dynamic_cast<FileDetails*>(app::OpenDetailWindow("File", "FIC0", core::MainConnection));
  ASSERT_NE(window, nullptr);
  h_.Activate(*window);
  h_.Process();
  // The distance between the two columns, 7290. Taking it off moves a right-hand box from 9135 to
  // 1845, the left column's edge, and the supplemental button from 9000 to 1830 with its extra
  // 120.
  const int t = 9135 - 1845, h = window->freezeReason->Height();
  EXPECT_EQ(window->dtLastReviewDate->Left(), 9135 - t);
  EXPECT_EQ(window->dtLastReviewDate->Top(), 465 + h);
  EXPECT_EQ(window->cmdSupplemental->Left(), 9000 - t + 120);
  window->Unload();

  // Three more flags hide the rest of the right column; the permanent record check box has no flag
  // among them and keeps the tab alive.
  WriteFlags("C04", core::CONF_file_hide_flags, 21,
             {{17, "Y"}, {11, "Y"}, {12, "Y"}, {13, "Y"}, {18, "Y"}, {19, "Y"}, {20, "Y"}});
  ReadFirst(kFile, core::FILE_internal_no, 2);
  forms::Form& made = app::NewForm("FIC0");
  made.Show();
  h_.Process();
  window = dynamic_cast<FileDetails*>(&made);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window->tabFile)) << "the permanent record check box is still there";
  // Hidden by hand to reach the case of an empty tab, then the layout is run again. It must also
  // select the first tab, as the second one goes away.
  window->chkPermanent->SetVisible(false);
  window->CascadeOtherTab();
  EXPECT_EQ(window->tabFile->SelectedTab(), 0);
  EXPECT_FALSE(TabShown(*window->tabFile));
}

TEST_F(FieldHiding, DocumentWindowsMoveTheAbstractAndStackTheSecondTab) {
  Start().Show();
  struct Case {
    const char* what;
    bool attached;
    std::map<int, std::string> flags;
    int abstract_top;
    int height_cut;
  };
  // One left row lifts the abstract by 300 and cuts the height by 250; five rows lift it by 600
  // and cut 500. Event dates alone, or three of the four routing flags, free no row and move
  // nothing.
  const Case cases[] = {
      {"loose, nothing hidden", false, {}, 3840, 0},
      {"loose, one left row", false, {{6, "Y"}}, 3540, 250},
      {"loose, event dates only", false, {{13, "Y"}, {14, "Y"}}, 3840, 0},
      {"loose, three of the four routing flags", false, {{9, "Y"}, {10, "Y"}, {11, "Y"}}, 3840, 0},
      {"attached, five left rows", true, {{6, "Y"}, {7, "Y"}, {0, "Y"}, {2, "Y"}, {3, "Y"}}, 3240, 500},
  };
  for (const Case& c : cases) {
    WriteFlags("C05", core::CONF_doc_hide_flags, 31, c.flags);
    // The document windows take their flags from the loaded configuration, so rewriting the record
    // is not enough without this call.
    core::ReadConfFields();
    ReadFirst(kDocs, core::DOCS_internal_no, 1);
    auto& window = dynamic_cast<DocumentDetails&>(app::NewForm(c.attached ? "ADV0" : "DocFrm"));
    window.Show();  // the inside follows the frame's size once shown
    h_.Process();
    // The designed height, grown where this desktop's frame leaves the tab
    // control's foot outside the inside.
    const int tab_foot = window.tabDocument->Top() * 2 + 5040;
    // Takes the larger of the two heights. With a tab control at 60 and a frame of 400, the foot
    // needs 60 * 2 + 5040 + 400 = 5560, which wins over the designed 5445.
    const int designed = std::max(c.attached ? 5415 : 5445, tab_foot + window.Height() - window.ScaleHeight());
    EXPECT_EQ(window.Abstract->Top(), c.abstract_top) << c.what;
    // The caption sits 50 above the abstract and moves with it: 3790 for 3840, 3490 for 3540, and
    // 3190 for the attached case at 3240.
    EXPECT_EQ(window.cap_abstract[0]->Top(), c.abstract_top - 50 + (c.abstract_top == 3840 && c.attached ? -45 : 0))
        << c.what;
    EXPECT_NEAR(window.Height(), designed - c.height_cut, 14) << c.what;
    window.Unload();
  }

  // Every second-tab flag set: the tab goes; written "y" the pairs still show.
  std::map<int, std::string> second_tab;
  for (int flag = 18; flag <= 30; ++flag) second_tab[flag] = "Y";
  WriteFlags("C05", core::CONF_doc_hide_flags, 31, second_tab);
  core::ReadConfFields();
  ReadFirst(kDocs, core::DOCS_internal_no, 1);
  auto& hidden = dynamic_cast<DocumentDetails&>(app::NewForm("DocFrm"));
  EXPECT_EQ(hidden.tabDocument->SelectedTab(), 0);
  EXPECT_FALSE(TabShown(*hidden.tabDocument));
  hidden.Unload();
  // Only the values change, the same flags stay listed. Unlike the folder window's rows, these
  // fields take a small y as not hidden, so the tab and the media type box remain.
  for (auto& [flag, value] : second_tab) value = "y";
  WriteFlags("C05", core::CONF_doc_hide_flags, 31, second_tab);
  core::ReadConfFields();
  ReadFirst(kDocs, core::DOCS_internal_no, 1);
  auto& shown = dynamic_cast<DocumentDetails&>(app::NewForm("DocFrm"));
  EXPECT_TRUE(TabShown(*shown.tabDocument));
  EXPECT_TRUE(shown.txtMediaType->Visible());
  EXPECT_EQ(shown.txtVitalRecordType->Top(), 400) << "stacked from the top boundary";
}

}  // namespace
}  // namespace brev::details
