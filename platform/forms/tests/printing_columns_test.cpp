// Column headers by key, the printer dialog's print-to-file answer and a
// print job on Qt's print support read back from its PDF.
#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <filesystem>
#include <memory>

#include "forms/component_controls.h"
#include "forms/qt_print_job.h"
#include "forms/testing/harness.h"
#include "forms/view_controls.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

using testing::Harness;

// A form with a list view and a common dialog, the two controls these tests drive. The list and
// dialog tests each load their own through a Harness, so columns, items and flags start fresh; the
// print job test needs no form and checks its output by reading the PDF back with poppler.
class Bench : public Form {
 public:
  Bench() : Form("frmBench") {
    lvw = Add<ListView>("lvw");
    PrintDialog1 = Add<CommonDialog>("PrintDialog1");
  }
  ListView* lvw;
  CommonDialog* PrintDialog1;
};

// Items count from 1, and the first column holds the item's own text. Sub item c stands under
// column c + 1, so with four columns the loop reads sub items 1 to 3.
std::vector<std::string> Row(const ListView& lv, int item) {
  std::vector<std::string> row{lv.ItemText(item)};
  for (int c = 1; c < lv.ColumnCount(); ++c) row.push_back(lv.SubItem(item, c));
  return row;
}

TEST(ListViewColumns, InsertFindAndRemoveByKeyKeepItemTexts) {
  Harness h;
  auto& form = h.Load<Bench>();
  ListView& lv = *form.lvw;
  lv.AddColumn("Number", 1500);
  lv.AddColumn("Title", 3000);
  lv.AddColumn("Date", 1200);
  int item = lv.AddItem("F-1", "K1");
  lv.SetSubItem(item, 1, "Accounts");
  lv.SetSubItem(item, 2, "01/02/2024");

  // Title and Date move to columns 3 and 4, and the texts under them must move too: "Accounts"
  // goes from sub item 1 to 2, leaving the new cell empty.
  EXPECT_EQ(lv.InsertColumn(2, "RC ID", "RC ID", 850), 2);
  EXPECT_EQ(lv.ColumnCount(), 4);
  EXPECT_EQ(lv.ColumnText(2), "RC ID");
  EXPECT_EQ(lv.ColumnText(3), "Title");
  EXPECT_EQ(lv.ColumnWidth(3), 3000) << "widths move with their columns";
  EXPECT_EQ(lv.FindColumn("RC ID"), 2);
  // Columns count from 1, so 0 can stand for no match.
  EXPECT_EQ(lv.FindColumn("none"), 0);
  EXPECT_EQ(Row(lv, 1), (std::vector<std::string>{"F-1", "", "Accounts", "01/02/2024"}));
  EXPECT_EQ(lv.ItemKey(1), "K1");
  // Filling the new cell lets the removal below show that this text goes and "Accounts" returns to
  // sub item 1.
  lv.SetSubItem(1, 1, "FIN");

  lv.RemoveColumn(lv.FindColumn("RC ID"));
  EXPECT_EQ(lv.ColumnCount(), 3);
  EXPECT_EQ(lv.ColumnText(2), "Title");
  EXPECT_EQ(lv.ColumnKey(2), "");
  EXPECT_EQ(Row(lv, 1), (std::vector<std::string>{"F-1", "Accounts", "01/02/2024"}));

  lv.InsertColumn(4, "end", "End", 500);
  EXPECT_EQ(lv.ColumnKey(4), "end");
  // There are four columns now, so 5 would still append and 6 is out of range.
  EXPECT_THROW(lv.InsertColumn(6, "", "x", 1), RunTimeError);
  EXPECT_THROW(lv.InsertColumn(1, "end", "again", 1), RunTimeError) << "keys are unique";
  EXPECT_THROW(lv.RemoveColumn(9), RunTimeError);
}

TEST(ListViewItems, AnIndexedAddGoesBeforeThatItem) {
  Harness h;
  auto& form = h.Load<Bench>();
  ListView& lv = *form.lvw;
  lv.AddColumn("Number", 1500);
  lv.AddItem("2");
  lv.AddItem("3");
  EXPECT_EQ(lv.AddItem("1", "", 1), 1);
  EXPECT_EQ(lv.AddItem("4", "", 4), 4) << "one past the last appends";
  std::vector<std::string> texts;
  for (int i = 1; i <= lv.ItemCount(); ++i) texts.push_back(lv.ItemText(i));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
  // With four items, 5 would append; 6 is refused and must leave the count alone.
  EXPECT_THROW(lv.AddItem("x", "", 6), RunTimeError);
  EXPECT_EQ(lv.ItemCount(), 4);
}

TEST(PrinterDialog, PrintToFileAnswerSetsAndClearsTheFlag) {
  Harness h;
  auto& form = h.Load<Bench>();
  CommonDialog& dialog = *form.PrintDialog1;
  // A bit set beforehand shows that the answer touches the print-to-file bit alone.
  dialog.Flags = 0x4;
  h.Ui().QueuePrinter(true, true);
  EXPECT_TRUE(dialog.ShowPrinter());
  EXPECT_EQ(dialog.Flags, 0x4 | cdlPDPrintToFile);
  h.Ui().QueuePrinter(true, false);
  EXPECT_TRUE(dialog.ShowPrinter());
  EXPECT_EQ(dialog.Flags, 0x4);
  // Cancelled with print to file ticked: the tick must not reach Flags.
  h.Ui().QueuePrinter(false, true);
  EXPECT_FALSE(dialog.ShowPrinter());
  EXPECT_EQ(dialog.Flags, 0x4) << "a cancelled dialog changes nothing";
}

TEST(QtPrintJob, LinesAndPagesReachThePdf) {
  Harness h;
  testsupport::TempDir dir;
  const std::string pdf = (dir.path() / "report.pdf").string();
  {
    // The block destroys the job before the PDF is opened for reading.
    std::unique_ptr<PrintJob> job = StartQtPrintJob("Report", pdf);
    job->SetFont("Times New Roman", 12, false);
    job->PrintLine("SELECTED FILE LIST");
    job->PrintLine("Caf\xe9 accounts");  // Windows-1252 e acute
    job->NewPage();
    job->PrintLine("second page");
    job->EndDoc();
  }
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->pages(), 2);
  // Poppler counts pages from 0, and the caller owns each page it creates.
  std::unique_ptr<poppler::page> first(document->create_page(0)), second(document->create_page(1));
  poppler::byte_array text = first->text().to_utf8();
  std::string first_text(text.begin(), text.end());
  EXPECT_NE(first_text.find("SELECTED FILE LIST"), std::string::npos) << first_text;
  // The single byte E9 comes back as the two UTF-8 bytes C3 A9.
  EXPECT_NE(first_text.find("Caf\xc3\xa9 accounts"), std::string::npos) << first_text;
  text = second->text().to_utf8();
  EXPECT_NE(std::string(text.begin(), text.end()).find("second page"), std::string::npos);
}

}  // namespace
}  // namespace brev::forms
