// What the layout check reads of a shown form besides its design: a list's
// values and its selected row, a combo box's text and entries, a button's
// picture, a child window's inside. Each case is a small form that shows the
// thing once as the runtime draws it (no offence) or once cut (the offence).
#include "forms/testing/layout_check.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>

#include <functional>

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/screen.h"
#include "forms/text_controls.h"
#include "forms/testing/harness.h"
#include "forms/view_controls.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

using testing::Harness;

// A form that its case fills with controls.
struct CaseForm : Form {
  CaseForm() : Form("frmCase") { Move(0, 0, 6000, 3000); }
  using Form::Add;
};

// A 32 x 32 picture with a transparent edge, as the launcher's buttons have.
std::string PictureFile(const testsupport::TempDir& folder) {
  QImage picture(32, 32, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.fillRect(2, 2, 28, 28, QColor(0x2E, 0x7D, 0x32));
  painter.fillRect(8, 8, 16, 16, Qt::white);
  painter.end();
  const std::string path = (folder / "picture.png").string();
  picture.save(QString::fromStdString(path));
  return path;
}

ListView& ListWithRows(CaseForm& form, const std::vector<std::pair<std::string, int>>& columns,
                       const std::vector<std::vector<std::string>>& rows) {
  auto* list = form.Add<ListView>("lsvTable");
  list->Move(120, 120, 5000, 1500);
  for (const auto& [heading, width] : columns) list->AddColumn(heading, width);
  for (const auto& row : rows) {
    const int item = list->AddItem(row.at(0));
    for (size_t column = 1; column < row.size(); ++column) list->SetSubItem(item, static_cast<int>(column), row[column]);
  }
  return *list;
}

// A module button of the launcher's kind: 885 twips wide, "Search" below its picture.
void ButtonWithPicture(CaseForm& form, const std::string& picture, int height) {
  auto* button = form.Add<CommandButton>("Toolbar");
  button->Move(0, 0, 885, height);
  button->SetCaption("Search");
  button->SetPicture(picture);
}

TEST(LayoutCheck, SeesWhatTheControlsShow) {
  Harness h;
  testsupport::TempDir folder;
  const std::string picture = PictureFile(folder);
  const struct {
    const char* what;
    std::function<void(CaseForm&)> build;
    std::string offence;  // empty: none
  } cases[] = {
      {"a selected row of a list with grid lines shows its text",
       [](CaseForm& form) {
         ListView& list = ListWithRows(form, {{"Reg No", 1500}, {"Description", 3000}},
                                       {{"D000121", "Lease agreement"}, {"D000122", "Site plan"}});
         list.SetGridLines(true);
         list.SetFullRowSelect(true);
         list.SetSelectedItem(2);
       },
       ""},
      {"a value of one word wider than its column",
       [](CaseForm& form) { ListWithRows(form, {{"Doc#", 300}, {"Dated", 1500}}, {{"0001", "09/07/2022"}}); },
       "frmCase.lsvTable: column 1 \"Doc#\" has 20 px, its value \"0001\" needs"},
      {"free text is cut after its first word",
       [](CaseForm& form) { ListWithRows(form, {{"Abstract", 1500}}, {{"Request lodged by the community association"}}); },
       ""},
      {"a combo box's entries are read whole in its open list",
       [](CaseForm& form) {
         auto* combo = form.Add<ComboBox>("ReposCode");
         combo->Move(120, 120, 1500, 315);
         combo->AddItem("QUAYSIDE  Unit 4, Quayside Industrial Estate");
         combo->AddItem("NORTH");
       },
       ""},
      {"a combo box's text wider than its field",
       [](CaseForm& form) {
         auto* combo = form.Add<ComboBox>("Combo1");
         combo->Move(120, 120, 1500, 315);
         combo->SetText("GENERAL - General correspondence");
       },
       "frmCase.Combo1: text \"GENERAL - General correspondence\" needs"},
      {"a button shows its picture whole, its caption below",
       [&picture](CaseForm& form) { ButtonWithPicture(form, picture, 780); }, ""},
      {"a button too low for its picture and caption",
       [&picture](CaseForm& form) { ButtonWithPicture(form, picture, 500); },
       "frmCase.Toolbar: picture (32x32) and caption \"Search\" need"},
      {"a caption the program cut to fit its label",
       [](CaseForm& form) {
         auto* label = form.Add<Label>("Label3");
         label->Move(120, 120, 600, 255);
         label->SetText("Security");
         label->SetCutCaption("Security Code");
       },
       "frmCase.Label3: caption \"Security Code\" is cut to fit, needs"},
      {"a label of a stage the window has not shown yet",
       [](CaseForm& form) {
         auto* stage = form.Add<Frame>("Frame3");
         stage->Move(120, 120, 5000, 1500);
         auto* label = form.Add<Label>("Label26", In(*stage));
         label->Move(120, 240, 900, 255);
         label->SetText("Supplemental Markings");
         stage->SetVisible(false);
       },
       "frmCase.Label26: text \"Supplemental Markings\" needs"},
  };
  for (const auto& c : cases) {
    auto& form = h.Load<CaseForm>();
    c.build(form);
    form.Show();
    h.Process();
    std::string offences;
    for (const std::string& offence : testing::LayoutOffences(form)) offences += offence + "\n";
    if (c.offence.empty())
      EXPECT_EQ(offences, "") << c.what;
    else
      EXPECT_NE(offences.find(c.offence), std::string::npos) << c.what << "\n" << offences;
    form.Unload();
    h.Process();
  }
}

// A child window's inside fills its frame's room: larger, its controls are
// cut at the frame's edges; smaller, an empty band shows between them.
TEST(LayoutCheck, SeesAChildWindowsInsideFillItsFrame) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : Form {
    Child() : Form("frmChild") {
      SetMdiChild(true);
      SetBorderStyle(vbFixedSingle);
      Move(0, 0, 6000, 3000);
    }
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  const struct {
    int taller_by;
    const char* offence;
  } cases[] = {{40, "runs past its window's frame"}, {-40, "leaves an empty band in its window's frame"}};
  for (const auto& c : cases) {
    auto& child = h.Load<Child>();
    child.Show();
    h.Process();
    EXPECT_EQ(testing::LayoutOffences(child), std::vector<std::string>{});
    child.setFixedSize(child.size() + QSize(0, c.taller_by));
    h.Process();
    const std::vector<std::string> offences = testing::LayoutOffences(child);
    ASSERT_EQ(offences.size(), 1u) << c.offence;
    EXPECT_TRUE(offences[0].starts_with("frmChild: its inside (")) << offences[0];
    EXPECT_NE(offences[0].find(c.offence), std::string::npos) << offences[0];
    child.Unload();
    h.Process();
  }
}

// A dialog that is no form (a file dialog) shows its lists' headings and
// values whole too: a file's date as much as its name.
TEST(LayoutCheck, SeesADialogsListColumnsCut) {
  Harness h;
  QDialog dialog;
  dialog.setWindowTitle("Save As");
  auto* list = new QTreeWidget(&dialog);
  list->setObjectName("listView");
  list->setHeaderLabels({"Name", "Dated", "Type"});
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{"records.txt", "21/05/2024 10:23", "txt File"}));
  list->setGeometry(0, 0, 400, 200);
  dialog.resize(400, 200);
  dialog.show();
  h.Process();
  list->grab();
  list->setColumnWidth(0, 150);
  // The date's width as the list draws it, once it has drawn.
  const int date = QFontMetrics(list->font()).horizontalAdvance("21/05/2024");
  ASSERT_GT(date, 40);
  const struct {
    int width;
    std::vector<std::string> offences;  // what each says, in order
  } cases[] = {
      {150, {}},
      {date + 12, {"window 'Save As' listView: column 2 \"Dated\" has "}},  // the date whole, not its time
      {20, {"window 'Save As' listView: heading \"Dated\" needs", "its value \"21/05/2024 10:23\" needs"}},
  };
  for (const auto& c : cases) {
    list->setColumnWidth(1, c.width);
    const std::vector<std::string> offences = testing::WindowOffences(dialog);
    ASSERT_EQ(offences.size(), c.offences.size()) << c.width << ": " << ::testing::PrintToString(offences);
    for (std::size_t i = 0; i < offences.size(); ++i)
      EXPECT_NE(offences[i].find(c.offences[i]), std::string::npos) << c.width << ": " << offences[i];
  }
}

// A window of its own whose frame runs past the screen's edge is cut there.
TEST(LayoutCheck, SeesAWindowsFrameRunPastTheScreen) {
  Harness h;
  auto& form = h.Load<CaseForm>();
  form.Show();
  h.Process();
  EXPECT_EQ(testing::LayoutOffences(form), std::vector<std::string>{});
  const QRect screen = form.screen()->geometry();
  form.Move(0, Screen::TwipsFromPixelsY(screen.height() - 100), 6000, 3000);
  h.Process();
  const std::vector<std::string> offences = testing::LayoutOffences(form);
  ASSERT_EQ(offences.size(), 1u);
  EXPECT_TRUE(offences[0].starts_with("frmCase: its frame (")) << offences[0];
  EXPECT_NE(offences[0].find(") runs past the screen (0,0 "), std::string::npos) << offences[0];
}

}  // namespace
}  // namespace brev::forms
