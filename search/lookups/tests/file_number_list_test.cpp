// The file folder number list in the search program: opened from the menu,
// re-keyed by typing, paged by keys, and OK handing the folder to the
// launcher and to its detail window.
#include "lookups/file_number_list.h"

#include <chrono>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include "app/small_forms.h"
#include "core/configuration.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "lookup_windows_fixture.h"
#include "lookups/file_number_pages.h"
#include "testsupport/wait.h"

namespace brev::lookups::testing {
namespace {

class FileNumberListTest : public LookupWindows {
 protected:
  // Goes through the menu item as a user does, and Process lets the opening finish before the form
  // is looked up by name. Calling it again chooses the menu item again and gives back the window
  // already open.
  FileNumberList& Open() {
    main_->Item("FileNo").PerformClick();
    h_.Process();
    auto* list = dynamic_cast<FileNumberList*>(app::LoadedForm("FileNumberList"));
    EXPECT_NE(list, nullptr);
    return *list;
  }
  // Joins the page into one string, rows counted from 1, with a blank between rows. The number may
  // hold a slash itself: "ZZ/02/0001" is number ZZ/02, part 0001.
  static std::string Rows(const FileNumberList& list) {
    std::string out;
    for (int r = 1; r <= list.Page().Rows(); ++r)
      out += (r > 1 ? " " : "") + list.Page().Cell(r, 1) + "/" + list.Page().Cell(r, 2);
    return out;
  }
};

TEST_F(FileNumberListTest, MenuOpensTheListAtTheLaunchersFolder) {
  // The launcher's folder must be in place before Open, because the list takes its starting folder
  // from there.
  Set("DFAULT-FILE-NO", "ZZ/02");
  Set("DFAULT-PART-NO", "0001");
  EXPECT_TRUE(main_->Item("FileNo").Enabled());
  FileNumberList& list = Open();
  EXPECT_EQ(list.Caption(), "Select / Enter " + core::FileCaptions[0]);
  EXPECT_EQ(Rows(list), "ZZ/02/0001 ZZ/04/0001");  // ZZ/03 is withheld
  EXPECT_EQ(list.file_no->Text(), "ZZ/02") << "the number alone";
  // The box drops the leading zeros of part 0001, while the page cell keeps all four digits.
  EXPECT_EQ(list.file_part_no->Text(), "1");
  // ZZ/04 is the last visible folder, so there is nothing to page to; the parts of ZZ/01 lie
  // before the page and keep Prv on.
  EXPECT_FALSE(list.Nxt->Enabled());
  EXPECT_TRUE(list.Prv->Enabled());
  EXPECT_EQ(core::SearchKind, 1);
  // Chosen again: the same window, its page unchanged.
  main_->Item("FileNo").PerformClick();
  // Addresses are compared, so a second window showing the same page would fail here.
  EXPECT_EQ(&Open(), &list);
  EXPECT_EQ(Rows(list), "ZZ/02/0001 ZZ/04/0001");
}

TEST_F(FileNumberListTest, TypingReKeysTheListAfterAPause) {
  FileNumberList& list = Open();
  // The part is filled first so that typing the number has something to empty.
  list.file_part_no->SetText("7");
  list.file_no->SetText("ZZ/01");
  EXPECT_EQ(list.file_part_no->Text(), "") << "typing a number empties the part";
  EXPECT_TRUE(list.Timer1->Enabled());
  // The real timer: nothing before the pause, the page after it.
  const auto start = std::chrono::steady_clock::now();
  // The timer needs events to be processed, so the wait runs Process on each poll. It ends when
  // the re-key has switched the timer off, or gives up after three seconds.
  testsupport::WaitUntil([&] {
    h_.Process();
    return !list.Timer1->Enabled();
  }, std::chrono::seconds(3), std::chrono::milliseconds(20));
  // The clock starts after the text was set, so the measured time can come out slightly shorter
  // than the timer's own interval. Only the lower bound is checked here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(650));
  // Two rows of ten characters and the blank between them make 21; the rest of the page is left
  // unchecked.
  EXPECT_EQ(Rows(list).substr(0, 21), "ZZ/01/0001 ZZ/01/0002");
  EXPECT_EQ(list.file_no->Text(), "ZZ/01") << "the boxes keep what was typed";

  struct Case {
    const char* number;
    const char* part;
    const char* rows;
    bool next;
  } cases[] = {
      {"ZZ/015", "", "ZZ/02/0001 ZZ/04/0001", false},  // not on file: from the next number
      {"ZZ/9", "", "ZZ/04/0001", false},                // after the last: the last visible alone
      {"ZZ/01", "2", "ZZ/01/0002 ZZ/02/0001 ZZ/04/0001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Number before part: typing a number empties the part box, so in the other order the "2" of
    // the last case would be lost.
    list.file_no->SetText(c.number);
    list.file_part_no->SetText(c.part);
    // Raises the timer's event by hand, which spares the cases the real pause.
    list.Timer1->Elapsed.Raise();
    EXPECT_EQ(Rows(list), c.rows);
    EXPECT_EQ(list.file_no->Text(), c.number);
    EXPECT_EQ(list.Nxt->Enabled(), c.next);
    EXPECT_FALSE(list.Timer1->Enabled()) << "one re-key per pause";
  }
}

TEST_F(FileNumberListTest, OkHandsTheFolderBackAndOpensItsDetailWindow) {
  FileNumberList& list = Open();
  struct Case {
    const char* number;
    const char* part;
    const char* message;    // nullptr: found
    // What the part box shows after OK, as against opened_part, the four-digit key handed to the
    // detail window: "2" and "0002" for the same part.
    const char* part_shown;
    const char* opened_part;
  } cases[] = {
      {"ZZ/01", "", nullptr, "2", "0002"},  // latest visible part
      {"ZZ/01", "1", nullptr, "1", "0001"},
      {"ZZ/01", "3", "Record not found", "3", nullptr},  // withheld
      {"ZZ/03", "", "Record not found", "", nullptr},    // only withheld parts
      {"ZZ/01", "abc", "Record not found", "abc", nullptr},
      {"ZZ/01", "12345", "Record not found", "12345", nullptr},  // never cut to part 1234
      {"ZZ/0123456789ABCDEFGH", "1", "Record not found", "1", nullptr},  // longer than a number
      {"", "", "No record selected", "", nullptr},
      {"", "1", "Record not found", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "/" + c.part);
    // Clears what the case before left behind. PickMade starts at -1, which is neither the 1 of OK
    // nor the 0 of Cancel, and the launcher's number is removed so that a refused OK can be seen
    // to write nothing.
    h_.Ui().ClearRecords();
    for (DetailDouble* window : Opened("FIC0")) window->Unload();
    core::PickMade = -1;
    Remove("DFAULT-FILE-NO");
    list.file_no->SetText(c.number);
    list.file_part_no->SetText(c.part);
    // Stops the re-key that the typing started, so that the click is tested by itself.
    list.Timer1->SetEnabled(false);
    h_.Click(list, "OK");
    EXPECT_EQ(list.file_part_no->Text(), c.part_shown);
    if (c.message != nullptr) {
      EXPECT_EQ(Prompts(), std::vector<std::string>{c.message});
      EXPECT_TRUE(Opened("FIC0").empty());
      EXPECT_FALSE(Value("DFAULT-FILE-NO"));
      continue;
    }
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(core::PickMade, 1);
    // The picked value has fixed widths: ZZ/01 is filled with 15 blanks to 20 characters, then
    // 0002 follows, 24 characters in all.
    EXPECT_EQ(core::PickedValue, core::PadToLength(c.number, 20) + c.opened_part);
    EXPECT_EQ(Value("DFAULT-FILE-NO"), core::PadToLength(c.number, 20));
    // The launcher gets the part as the box shows it, filled with blanks: "2" and three blanks,
    // not 0002.
    EXPECT_EQ(Value("DFAULT-PART-NO"), core::PadToLength(c.part_shown, 4));
    ASSERT_EQ(Opened("FIC0").size(), 1u);
    EXPECT_EQ(Opened("FIC0")[0]->file_no, c.number);
    EXPECT_EQ(Opened("FIC0")[0]->part_no, c.opened_part);
    EXPECT_EQ(Opened("FIC0")[0]->connection, core::MainConnection);
  }
  EXPECT_TRUE(list.IsLoaded()) << "the list stays open";

  // The same folder again: its window comes to the front, no second one.
  list.file_no->SetText("ZZ/01");
  // The last cases of the loop found no folder and their windows were unloaded, so the count of
  // detail windows starts from none.
  list.file_part_no->SetText("1");
  h_.Click(list, "OK");
  h_.Click(list, "OK");
  EXPECT_EQ(Opened("FIC0").size(), 1u);
  // Another part of the same number is another folder and gets its own window.
  list.file_part_no->SetText("2");
  h_.Click(list, "OK");
  EXPECT_EQ(Opened("FIC0").size(), 2u);

  // Cancel also takes back the pick that the OK clicks before it left in PickMade and PickedValue.
  h_.Click(list, "CANCEL");
  EXPECT_EQ(core::PickMade, 0);
  EXPECT_EQ(core::PickedValue, "");
  EXPECT_FALSE(app::LoadedForm("FileNumberList"));
}

// Each folder OK finds is kept once in the hidden list of chosen folders;
// the one that fills it shows the limit's message over its detail window.
TEST_F(FileNumberListTest, OkKeepsEachChosenFolderUpToTheLimit) {
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::yellow);
  // Written to the working directory as PNG data, whatever the name's ending says; the test stops
  // here if that fails.
  ASSERT_TRUE(icon.save("EXCLMTN.ICO", "PNG"));
  int told = 0;
  // Answers the limit's message by its own button, and counts how often it came up.
  h_.OnModal("frmMsgNbMax", [&](forms::Form& form) {
    ++told;
    h_.Click(form, "cmdOK");
  });
  FileNumberList& list = Open();
  // Same order as a typed choice needs: number, then part, then the timer stopped before the
  // click.
  const auto choose = [&](const char* number, const char* part) {
    list.file_no->SetText(number);
    list.file_part_no->SetText(part);
    list.Timer1->SetEnabled(false);
    h_.Click(list, "OK");
  };
  choose("ZZ/02", "1");
  choose("ZZ/01", "");   // the latest visible part, 0002
  choose("ZZ/03", "1");  // withheld: not found, not kept
  choose("ZZ/02", "1");
  auto* selected = dynamic_cast<app::frmFilesSelected*>(app::LoadedForm("frmFilesSelected"));
  ASSERT_NE(selected, nullptr);
  EXPECT_FALSE(selected->Visible());
  const forms::ListBox& kept = *selected->lstFilesSelected;
  // Four choices leave two entries: ZZ/03 was not found and ZZ/02 was chosen twice. ZZ/01 stands
  // first although it was chosen later, so the entries are in key order, not in order of choice.
  ASSERT_EQ(kept.ListCount(), 2);
  EXPECT_EQ(kept.List(0), core::PadToLength("ZZ/01", 20) + "0002");
  EXPECT_EQ(kept.List(1), core::PadToLength("ZZ/02", 20) + "0001");
  EXPECT_EQ(told, 0);

  // Tops the list up to one below the limit with entries that differ from one another, so that the
  // next folder is the one that fills it. The reference kept sees these additions.
  for (int n = kept.ListCount(); n < app::kMaxSelected - 1; ++n)
    selected->lstFilesSelected->AddItem("A" + std::to_string(10000 + n));
  // Closes the windows of the earlier choices, so that the count below is that of ZZ/04 alone.
  for (DetailDouble* window : Opened("FIC0")) window->Unload();
  choose("ZZ/04", "1");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(kept.ListCount(), app::kMaxSelected);
  ASSERT_EQ(Opened("FIC0").size(), 1u) << "the folder's window opens all the same";
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZZ/04");
  EXPECT_TRUE(h_.UnansweredModals().empty());
}

// OK clicked just as the pause after typing ends: the click comes in while
// the re-key fills the page, and the folder opens once the re-key is done.
TEST_F(FileNumberListTest, OkClickedWhileTheReKeyFillsOpensTheFolderAfterIt) {
  FileNumberList& list = Open();
  list.file_no->SetText("ZZ/01");
  list.file_part_no->SetText("1");
  // The click waits in the queue until the fill lets events through.
  QMetaObject::invokeMethod(qApp, [&] { h_.Click(list, "OK"); }, Qt::QueuedConnection);
  // The posted click has not run yet, as nothing has processed events since it was queued; the
  // re-key therefore starts first.
  list.Timer1->Elapsed.Raise();
  h_.Process();
  EXPECT_TRUE(Prompts().empty());
  ASSERT_EQ(Opened("FIC0").size(), 1u);
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZZ/01");
  EXPECT_EQ(Opened("FIC0")[0]->part_no, "0001");
  EXPECT_EQ(Rows(list).substr(0, 21), "ZZ/01/0001 ZZ/01/0002") << "the re-key ended too";
}

TEST_F(FileNumberListTest, MaximisedOkOpensTheChosenFolderInANormalWindow) {
  FileNumberList& list = Open();
  list.SetWindowState(forms::vbMaximized);
  h_.Process();
  h_.Process();
  EXPECT_EQ(list.WindowState(), forms::vbNormal) << "a maximised list fills the main window instead";
  EXPECT_EQ(list.Left(), 0);
  // Maximised again, this time without processing events before the typing, so that OK meets the
  // list before it has settled.
  list.SetWindowState(forms::vbMaximized);
  list.file_no->SetText("ZZ/01");
  list.file_part_no->SetText("1");
  list.Timer1->SetEnabled(false);
  h_.Click(list, "OK");
  ASSERT_EQ(Opened("FIC0").size(), 1u);
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZZ/01");
  EXPECT_EQ(Opened("FIC0")[0]->part_no, "0001");
}

TEST_F(FileNumberListTest, PageKeysInTheListMoveThePageOnce) {
  // Set before Open, as the first page is filled while the list opens.
  core::SecurityUnrestricted = true;
  FileNumberList& list = Open();  // from the first folder of the sample
  ASSERT_TRUE(list.Nxt->Enabled());
  const int rows = list.Page().Rows();
  const std::string last = list.Page().Cell(rows, 1), last_part = list.Page().Cell(rows, 2);
  PageTable expected;
  expected.Reset(kFileNumberLastColumn);
  // The expected page starts after the last row shown, that row left out. A key handled twice
  // would move the list further and its first row would differ.
  FillFileNumbersForward(expected, last, last_part, rows, rows, false);
  h_.Key(list, "lsvTable", Qt::Key_PageDown);
  EXPECT_EQ(list.Page().Cell(1, 1) + list.Page().Cell(1, 2), expected.Cell(1, 1) + expected.Cell(1, 2));
  h_.Key(list, "lsvTable", Qt::Key_PageUp);
  EXPECT_EQ(list.Page().Cell(rows, 1) + list.Page().Cell(rows, 2), last + last_part);
}

TEST_F(FileNumberListTest, AScannedBarcodeOpensItsFolderAtOnce) {
  FileNumberList& list = Open();
  // The text is BAR, the number ZZ/02, the part 0001 and a closing mark. The folder opens within
  // SetText: there is no OK click and no wait for the timer.
  list.file_no->SetText("BARZZ/020001[%]");
  EXPECT_EQ(core::TrimRight(list.file_no->Text()), "ZZ/02");
  ASSERT_EQ(Opened("FIC0").size(), 1u);
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZZ/02");
  EXPECT_EQ(Value("DFAULT-FILE-NO"), core::PadToLength("ZZ/02", 20));

  list.file_no->SetText("BARZZ/030001[%]");  // a withheld folder's barcode
  EXPECT_EQ(Prompts(), std::vector<std::string>{"You are not permitted this file."});
  EXPECT_EQ(list.file_no->Text(), "");
  // Still the one window from the first scan.
  EXPECT_EQ(Opened("FIC0").size(), 1u);
}

TEST_F(FileNumberListTest, CtrlRightClickNamesTheForm) {
  FileNumberList& list = Open();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                    Qt::ControlModifier);
  // sendEvent delivers the press before it returns, so the prompt can be checked at once. The name
  // it shows is not the one the form is looked up by.
  QCoreApplication::sendEvent(&list, &press);
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Form name: FNUMLIST"});
}

}  // namespace
}  // namespace brev::lookups::testing
