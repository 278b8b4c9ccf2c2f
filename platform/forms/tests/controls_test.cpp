// Controls as form code uses them: list semantics of combo and list boxes,
// masked and multi-line text, option groups, list view and grid, timers,
// menus, the common dialog, window handles, and errors that no handler traps.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../src/file_dialog.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/desktop_ui_services.h"
#include "forms/list_controls.h"
#include "forms/scroll_bar.h"
#include "forms/testing/harness.h"
#include "forms/testing/layout_check.h"
#include "forms/text_controls.h"
#include "forms/text1252.h"
#include "forms/view_controls.h"
#include "forms/window_handle.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace brev::forms {
namespace {

using testing::Harness;

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.Number();
  }
  return 0;
}

// A bare form that tests fill with controls.
class Bench : public Form {
 public:
  Bench() : Form("frmBench") { Move(0, 0, 9000, 6000); }
  template <class T>
  T* Make(std::string name, Placement where = {}) {
    return Add<T>(std::move(name), where);
  }
  Menu* MakeMenu(std::string name, const std::string& caption, Menu* parent = nullptr) {
    return AddMenu(std::move(name), caption, parent);
  }
};

TEST(ListControls, EntriesIndexesSortingAndClicks) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* combo = form.Make<ComboBox>("cboType");
  combo->SetStyle(vbComboDropdownList);
  int clicks = 0;
  combo->Click.Connect([&] { ++clicks; });
  combo->SetSorted(true);
  for (const char* text : {"delta", "Alpha", "charlie", "bravo"}) {
    combo->AddItem(text);
    combo->SetItemData(combo->NewIndex(), text[0]);
  }
  EXPECT_EQ(combo->ListIndex(), -1);  // filling selects nothing
  EXPECT_EQ(clicks, 0);
  std::vector<std::string> order;
  for (int i = 0; i < combo->ListCount(); ++i) order.push_back(combo->List(i));
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(combo->ItemData(2), 'c');
  combo->SetListIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo->Text(), "bravo");
  EXPECT_EQ(ErrorOf([&] { combo->SetText("x"); }), 383);
  EXPECT_EQ(ErrorOf([&] { combo->SetListIndex(4); }), kErrInvalidProperty);
  EXPECT_EQ(combo->List(9), "");  // past the end reads empty

  // A locked combo box does not open its list.
  int drops = 0;
  combo->DropDown.Connect([&] { ++drops; });
  combo->SetLocked(true);
  combo->ShowDropDown();
  EXPECT_EQ(drops, 0);
  EXPECT_FALSE(static_cast<QComboBox*>(combo->Widget())->view()->isVisible());

  auto* list = form.Make<ListBox>("lstCodes");
  int list_clicks = 0;
  list->Click.Connect([&] { ++list_clicks; });
  list->AddItem("one");
  list->AddItem("two");
  list->AddItem("zero", 0);
  list->SetListIndex(2);
  EXPECT_EQ(list->Text(), "two");
  list->RemoveItem(2);
  list->Clear();
  EXPECT_EQ(list_clicks, 1);  // removing and clearing are no clicks
  EXPECT_EQ(list->ListIndex(), -1);
  EXPECT_EQ(ErrorOf([&] { list->RemoveItem(0); }), kErrInvalidCall);
}

// An editable combo box too narrow for its text shows the text's start:
// a choice from its list and a text set by code leave the cursor at 0.
TEST(ListControls, AnEditableComboShowsTheStartOfItsText) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* combo = form.Make<ComboBox>("cboMarkings");
  combo->Move(120, 120, 900, 315);
  combo->AddItem("*ALL           SELECT ALL");
  combo->AddItem("CONF           CONFIDENTIAL");
  h.Activate(form);
  auto* edit = static_cast<QComboBox*>(combo->Widget())->lineEdit();
  combo->SetListIndex(0);
  EXPECT_EQ(edit->cursorPosition(), 0) << "a choice of the list";
  combo->SetText("A TEXT MUCH WIDER THAN THE BOX");
  EXPECT_EQ(combo->SelStart(), 0) << "a text set by code";
  // Typing keeps the cursor where the user leaves it.
  h.Type(form, "cboMarkings", "XY");
  ASSERT_TRUE(edit->text().contains("XY")) << edit->text().toStdString();
  EXPECT_EQ(edit->cursorPosition(), edit->text().indexOf("XY") + 2);
}

// A mouse click on another entry raises Click once, with that entry
// already the selected one (Qt makes the row current before it selects it);
// Up and Down, and setting ListIndex, raise it alike.
TEST(ListControls, AClickOnAnEntryRaisesClickWithTheEntrySelected) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* list = form.Make<ListBox>("lstVersions");
  list->AddItems({"three", "two", "one"});
  list->SetListIndex(0);
  h.Activate(form);
  std::vector<std::string> seen;
  list->Click.Connect([&] {
    const int row = list->ListIndex();
    seen.push_back(std::to_string(row) + (row >= 0 && list->Selected(row) ? " selected" : " not selected"));
  });
  auto* widget = static_cast<QListWidget*>(list->Widget());
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(2)).center());
  QTest::keyClick(widget, Qt::Key_Up);
  list->SetListIndex(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"2 selected", "1 selected", "0 selected"}));
}

// Entries added together end as entries added one by one: texts, order,
// ItemData 0, NewIndex, no selection and no click; in list and combo boxes,
// sorted or not, after entries already there.
TEST(ListControls, EntriesAddedTogetherMatchEntriesAddedOneByOne) {
  Harness h;
  auto& form = h.Load<Bench>();
  const std::vector<std::string> texts = {"delta", "Alpha", "charlie", "bravo"};
  int made = 0;
  auto make = [&](bool combo, bool sorted) -> ListEntries* {
    const std::string name = "ctlEntries" + std::to_string(++made);
    ListEntries* entries = nullptr;
    if (combo) {
      auto* box = form.Make<ComboBox>(name);
      box->SetStyle(vbComboDropdownList);
      entries = box;
    } else {
      entries = form.Make<ListBox>(name);
    }
    entries->SetSorted(sorted);
    entries->AddItem("echo");
    return entries;
  };
  auto state = [](ListEntries& entries) {
    std::vector<std::string> rows;
    for (int i = 0; i < entries.ListCount(); ++i)
      rows.push_back(entries.List(i) + "=" + std::to_string(entries.ItemData(i)));
    rows.push_back("new " + std::to_string(entries.NewIndex()));
    return rows;
  };
  for (const bool combo : {false, true})
    for (const bool sorted : {false, true}) {
      ListEntries* one_by_one = make(combo, sorted);
      for (const std::string& text : texts) one_by_one->AddItem(text);
      ListEntries* together = make(combo, sorted);
      auto* control = dynamic_cast<Control*>(together);
      int clicks = 0;
      if (combo) static_cast<ComboBox*>(control)->Click.Connect([&] { ++clicks; });
      else static_cast<ListBox*>(control)->Click.Connect([&] { ++clicks; });
      together->AddItems(texts);
      together->AddItems({});
      EXPECT_EQ(state(*together), state(*one_by_one)) << "combo " << combo << ", sorted " << sorted;
      EXPECT_EQ(together->ListCount(), 5);
      EXPECT_EQ(clicks, 0);
      EXPECT_EQ(combo ? static_cast<ComboBox*>(control)->ListIndex() : static_cast<ListBox*>(control)->ListIndex(), -1);
    }
}

TEST(TextControls, MaskedBoxShowsPromptsAndClipTextHoldsWhatWasTyped) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* date = form.Make<MaskEdBox>("mskDate");
  date->SetMask("##/##/####");
  EXPECT_EQ(date->Text(), "__/__/____");
  EXPECT_EQ(date->ClipText(), "");
  h.Type(form, "mskDate", "1205");
  EXPECT_EQ(date->Text(), "12/05/____");
  EXPECT_EQ(date->ClipText(), "1205");
  date->SetText("31/12/2024");
  EXPECT_EQ(date->Text(), "31/12/2024");
  EXPECT_EQ(date->ClipText(), "31122024");
  date->SetText("");
  EXPECT_EQ(date->Text(), "__/__/____");
}

TEST(TextControls, MultiLineBoxKeepsLineBreaksAndCountsThemInSelections) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* memo = form.Make<MultiLineTextBox>("txtNotes");
  memo->Move(0, 0, 1500, 1200);
  memo->SetText("one\r\ntwo");
  EXPECT_EQ(memo->Text(), "one\r\ntwo");
  memo->SetSelStart(5);
  memo->SetSelLength(3);
  EXPECT_EQ(memo->SelText(), "two");
  memo->SetMaxLength(6);
  h.Type(form, "txtNotes", "xyz");
  EXPECT_LE(memo->Text().size(), 6u);

  // Soft line breaks: the wrapped lines joined again give the text back.
  memo->SetMaxLength(0);
  form.Show();
  std::string words = "alpha beta gamma delta epsilon zeta eta theta";
  memo->SetText(words);
  std::string shown = memo->TextWithSoftBreaks();
  ASSERT_NE(shown.find("\r\r\n"), std::string::npos);
  std::string joined;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown.compare(i, 3, "\r\r\n") == 0) {
      i += 2;
      continue;
    }
    joined += shown[i];
  }
  EXPECT_EQ(joined, words);

  auto* single = form.Make<TextBox>("txtCode");
  single->SetMaxLength(3);
  h.Type(form, "txtCode", "abcdef");
  EXPECT_EQ(single->Text(), "abc");

  // Tabbing into a text box leaves its text unselected.
  auto* next = form.Make<TextBox>("txtNext");
  next->SetText("keep");
  h.Focus(form, "txtCode");
  h.Key(form, "txtCode", Qt::Key_Tab);
  ASSERT_TRUE(next->Widget()->hasFocus());
  EXPECT_EQ(next->SelLength(), 0);
}

TEST(ButtonControls, OptionButtonsExcludeEachOtherPerContainer) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* frame = form.Make<Frame>("fraKind");
  auto* a = form.Make<OptionButton>("optA", In(*frame));
  auto* b = form.Make<OptionButton>("optB", In(*frame));
  auto* outside = form.Make<OptionButton>("optC");
  int b_clicks = 0;
  b->Click.Connect([&] { ++b_clicks; });
  a->SetValue(true);
  outside->SetValue(true);
  b->SetValue(true);
  EXPECT_FALSE(a->Value());
  EXPECT_TRUE(outside->Value());  // another container
  EXPECT_EQ(b_clicks, 1);
  b->SetValue(false);  // code may clear the selected one
  EXPECT_FALSE(b->Value());

  auto* check = form.Make<CheckBox>("chkAll");
  check->SetValue(vbChecked);
  EXPECT_EQ(check->Value(), vbChecked);
  EXPECT_EQ(ErrorOf([&] { check->SetValue(3); }), kErrInvalidProperty);
}

// A container's colours are its own: the boxes and buttons inside a coloured
// frame, panel or picture keep theirs, as they look on screen.
TEST(ContainerControls, ColoursOfAContainerStayOffTheControlsInside) {
  Harness h;
  auto& form = h.Load<Bench>();
  const Colour teal = Rgb(0, 128, 128), maroon = Rgb(128, 0, 0);
  auto* frame = form.Make<Frame>("fraCriteria");
  auto* panel = form.Make<SSPanel>("pnlStatus");
  auto* picture = form.Make<PictureBox>("picLogo");
  for (Container* in : std::initializer_list<Container*>{frame, panel, picture}) {
    auto* box = form.Make<TextBox>("txtInside", In(*in));
    box->Move(120, 240, 1200, 315);
    auto* button = form.Make<CommandButton>("cmdInside", In(*in));
    auto& outer = dynamic_cast<Control&>(*in);
    outer.Move(120, 120, 3000, 1200);
    outer.SetBackColor(teal);
    outer.SetForeColor(maroon);
    SCOPED_TRACE(outer.Name());
    const QPalette box_colours = box->Widget()->palette();
    EXPECT_EQ(box_colours.color(QPalette::Base), ToQColor(kColourWindowBackground));
    EXPECT_EQ(box_colours.color(QPalette::Text), ToQColor(kColourWindowText));
    EXPECT_EQ(button->Widget()->palette().color(QPalette::Button), ToQColor(kColourButtonFace));
    EXPECT_EQ(outer.Widget()->palette().color(QPalette::Window), QColor(0, 128, 128));
  }
}

// Lists, views, grids and multi-line boxes show their colours in the item
// area; their headings and scroll bars keep the desktop's, also in a
// coloured frame.
TEST(ContainerControls, ListsAndViewsColourTheirItemAreaOnly) {
  Harness h;
  auto& form = h.Load<Bench>();
  const Colour yellow = Rgb(255, 255, 192);
  auto* frame = form.Make<Frame>("fraLists");
  frame->SetBackColor(Rgb(0, 128, 128));
  std::initializer_list<Control*> lists = {
      form.Make<ListBox>("lstCodes", In(*frame)), form.Make<ListView>("lvwResults", In(*frame)),
      form.Make<TreeView>("tvwTree", In(*frame)), form.Make<MSFlexGrid>("grdGrid", In(*frame)),
      form.Make<MultiLineTextBox>("txtNotes", In(*frame))};
  for (Control* list : lists) {
    SCOPED_TRACE(list->Name());
    list->SetBackColor(yellow);
    const QPalette colours = list->Widget()->palette();
    const QPalette desktop = QApplication::palette(list->Widget());
    EXPECT_EQ(colours.color(QPalette::Base), ToQColor(yellow));
    EXPECT_EQ(colours.color(QPalette::Button), desktop.color(QPalette::Button));
    EXPECT_EQ(colours.color(QPalette::Window), desktop.color(QPalette::Window));
  }
}

// A control's own colours show whether its window is active or not; a
// disabled one is drawn as the desktop draws a disabled control, its text in
// the desktop's grey on its own ground.
TEST(ButtonControls, ADisabledControlShowsItsTextInTheDesktopsGrey) {
  Harness h;
  auto& form = h.Load<Bench>();
  const Colour maroon = Rgb(128, 0, 0), cream = Rgb(255, 250, 230);
  auto* button = form.Make<CommandButton>("cmdSearch");
  auto* check = form.Make<CheckBox>("chkAll");
  auto* option = form.Make<OptionButton>("optWords");
  auto* label = form.Make<Label>("lblWords");
  auto* box = form.Make<TextBox>("txtWords");
  auto* list = form.Make<ListBox>("lstWords");
  button->SetCaption("&Search");
  check->SetCaption("All databases");
  option->SetCaption("Words");
  label->SetCaption("Words");
  box->SetText("harbour");
  list->AddItem("harbour");
  const std::initializer_list<std::pair<Control*, QPalette::ColorRole>> controls = {
      {button, QPalette::ButtonText}, {check, QPalette::WindowText}, {option, QPalette::WindowText},
      {label, QPalette::WindowText},  {box, QPalette::Text},         {list, QPalette::Text}};
  int top = 120;
  for (const auto& [control, text_role] : controls) {
    control->Move(120, top, 2400, 315);
    top += 420;
    control->SetForeColor(maroon);
    control->SetBackColor(cream);
  }
  h.Activate(form);
  // Text is drawn smoothed: its strokes come near its colour.
  const auto has_pixel_of = [](QWidget& widget, const QColor& colour) {
    const QImage shown = widget.grab().toImage();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QColor pixel = shown.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                std::abs(pixel.blue() - colour.blue()) <= 80)
          return true;
      }
    return false;
  };
  for (const auto& [control, text_role] : controls) {
    SCOPED_TRACE(control->Name());
    QWidget& widget = *control->Widget();
    const QColor grey = QApplication::palette(&widget).color(QPalette::Disabled, text_role);
    ASSERT_NE(grey, ToQColor(maroon));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      EXPECT_EQ(widget.palette().color(group, text_role), ToQColor(maroon)) << group;
      EXPECT_EQ(widget.palette().color(group, QPalette::Base), ToQColor(cream)) << group;
    }
    EXPECT_TRUE(has_pixel_of(widget, ToQColor(maroon))) << "enabled, its text is in its own colour";

    control->SetEnabled(false);
    EXPECT_EQ(widget.palette().color(QPalette::Disabled, text_role), grey);
    EXPECT_EQ(widget.palette().color(QPalette::Disabled, QPalette::Base), ToQColor(cream));
    EXPECT_FALSE(has_pixel_of(widget, ToQColor(maroon))) << "disabled, nothing is drawn in its own text colour";
    EXPECT_TRUE(has_pixel_of(widget, grey)) << "disabled, its text is in the desktop's grey";
    // Its colours set again while it is disabled keep it so.
    control->SetForeColor(maroon);
    EXPECT_EQ(widget.palette().color(QPalette::Disabled, text_role), grey);
  }
}

TEST(ContainerControls, TabPagesHoldControlsAndSelectingATabClicks) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* tabs = form.Make<SSActiveTabs>("tabPages");
  int clicks = 0;
  tabs->Click.Connect([&] { ++clicks; });
  EXPECT_EQ(tabs->AddTab("Active"), 0);
  EXPECT_EQ(tabs->AddTab("Workflow"), 1);
  auto* box = form.Make<TextBox>("txtOnPage", In(tabs->Page(1)));
  EXPECT_EQ(box->Widget()->parentWidget(), tabs->Page(1).Surface());
  EXPECT_EQ(form.Controls().back(), box);  // the form lists what its pages hold
  tabs->SetSelectedTab(1);
  EXPECT_EQ(tabs->SelectedTab(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ErrorOf([&] { tabs->Page(2); }), kErrSubscript);
  EXPECT_EQ(ErrorOf([&] { tabs->SetSelectedTab(-1); }), kErrInvalidProperty);
}

TEST(ViewControls, ListViewColumnsItemsSortingAndKeys) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* lv = form.Make<ListView>("lvwFiles");
  lv->AddColumn("Number", 1500);
  lv->AddColumn("Title", 3000);
  lv->AddColumn("Date", 1200);
  EXPECT_EQ(lv->ColumnWidth(2), 3000);
  lv->SetColumnPosition(3, 1);
  EXPECT_EQ(lv->ColumnPosition(3), 1);
  EXPECT_EQ(lv->ColumnPosition(1), 2);

  for (auto [number, title] : {std::pair{"F-3", "leases"}, {"F-1", "Accounts"}, {"F-2", "budget"}}) {
    int item = lv->AddItem(number, std::string("K") + number);
    lv->SetSubItem(item, 1, title);
  }
  lv->SetSortKey(1);
  lv->SetSorted(true);
  std::vector<std::string> titles;
  for (int i = 1; i <= lv->ItemCount(); ++i) titles.push_back(lv->SubItem(i, 1));
  EXPECT_EQ(titles, (std::vector<std::string>{"Accounts", "budget", "leases"}));
  lv->SetSortOrder(lvwDescending);
  EXPECT_EQ(lv->SubItem(1, 1), "leases");
  EXPECT_EQ(lv->FindItem("KF-1"), 3);
  // A sorted list takes a new item in its place by the sort column.
  lv->SetSortKey(0);
  EXPECT_EQ(lv->AddItem("F-25"), 2);  // descending: F-3, F-25, F-2, F-1
  EXPECT_EQ(ErrorOf([&] { lv->AddItem("F-9", "KF-1"); }), 35602);
  EXPECT_EQ(ErrorOf([&] { lv->ItemText(5); }), 35600);
}

TEST(ViewControls, FlexGridCellsFixedHeadingsAndWidths) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* grid = form.Make<MSFlexGrid>("grdCriteria");
  grid->SetCols(3);
  grid->SetRows(4);
  grid->SetTextMatrix(0, 1, "Field");
  grid->SetTextMatrix(3, 2, "value");
  grid->SetColWidth(1, 1800);
  EXPECT_EQ(grid->TextMatrix(3, 2), "value");
  EXPECT_EQ(grid->ColWidth(1), 1800);
  auto* table = static_cast<QTableWidget*>(grid->Widget());
  EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsSelectable);  // heading row
  EXPECT_TRUE(table->item(1, 1)->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(ErrorOf([&] { grid->TextMatrix(4, 0); }), 381);
  grid->SetRow(2);
  grid->SetCol(2);
  grid->SetText("x");
  EXPECT_EQ(grid->TextMatrix(2, 2), "x");
  EXPECT_EQ(grid->RowSel(), 2);
  EXPECT_EQ(grid->ColSel(), 2) << "moving the current cell moves the selection's corner";
  grid->SetColSel(0);  // the whole row, from the current cell back to column 0
  EXPECT_EQ(table->selectedItems().size(), 2) << "the fixed column is not selectable";
  for (QTableWidgetItem* item : table->selectedItems()) EXPECT_EQ(item->row(), 2);
  EXPECT_EQ(ErrorOf([&] { grid->SetRowSel(9); }), 381);
  grid->SetColWidth(2, 20000);  // wider than the grid
  grid->SetCol(2);
  grid->SetLeftCol(1);  // the first column after the fixed one
  EXPECT_EQ(grid->LeftCol(), 1);
}

TEST(ContainerControls, PictureBoxKeepsWhatPaintDrawsRunAfterRun) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* box = form.Make<PictureBox>("PBRender");
  box->Move(0, 0, 3000, 1500);
  box->SetForeColor(0);
  int paints = 0;
  box->Paint.Connect([&] {
    ++paints;
    box->SetCurrentY(box->TextHeight("X"));
    box->Print("abc");
    box->SetFontBold(true);
    box->SetFontUnderline(true);
    box->SetForeColor(Rgb(255, 0, 0));
    box->Print("hit");
    box->SetFontBold(false);
    box->SetFontUnderline(false);
    box->SetForeColor(0);
  });
  box->Repaint();
  EXPECT_EQ(paints, 1);
  const int height = box->TextHeight("X");
  ASSERT_GT(height, 0);
  const std::vector<DrawnText> drawn = box->Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], (DrawnText{0, height, "abc", false, false, false, 0}));
  EXPECT_EQ(drawn[1].x, box->TextWidth("abc")) << "a run starts where the one before ended";
  EXPECT_EQ(drawn[1], (DrawnText{drawn[1].x, height, "hit", true, false, true, Rgb(255, 0, 0)}));
  EXPECT_FALSE(box->Widget()->grab().isNull());
  box->Cls();
  EXPECT_TRUE(box->Drawn().empty());
  EXPECT_EQ(box->CurrentX(), 0);
}

TEST(ViewControls, ScrollBarRefusesValuesOutsideItsRange) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* bar = form.Make<VScrollBar>("BVScroll1");
  int changes = 0;
  bar->Change.Connect([&] { ++changes; });
  bar->SetMin(0);
  bar->SetMax(40000);  // beyond 16 bits
  bar->SetLargeChange(12);
  bar->SetValue(39999);
  EXPECT_EQ(bar->Value(), 39999);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ErrorOf([&] { bar->SetValue(40001); }), 380);
  EXPECT_EQ(ErrorOf([&] { bar->SetValue(-1); }), 380);
  EXPECT_EQ(bar->Value(), 39999);
  EXPECT_EQ(bar->LargeChange(), 12);
}

TEST(Components, TimerMenuAndCommonDialog) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* timer = form.Make<Timer>("tmrPoll");
  int ticks = 0;
  timer->Elapsed.Connect([&] { ++ticks; });
  timer->SetInterval(10);
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    h.Process();
    return ticks >= 1;
  }, std::chrono::seconds(5)));
  timer->SetEnabled(false);
  const int stopped_at = ticks;
  // A timer of the same interval that ticks a few times shows that the
  // stopped one had its chances to tick.
  QTimer reference;
  int reference_ticks = 0;
  QObject::connect(&reference, &QTimer::timeout, [&] { ++reference_ticks; });
  reference.start(10);
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    h.Process();
    return reference_ticks >= 4;
  }, std::chrono::seconds(5)));
  EXPECT_EQ(ticks, stopped_at);
  EXPECT_FALSE(timer->hWnd().has_value());

  Menu* file = form.MakeMenu("mnuFile", "&File");
  Menu* exit = form.MakeMenu("mnuExit", "E&xit", file);
  int exits = 0;
  exit->Click.Connect([&] { ++exits; });
  h.Click(form, "mnuExit");
  exit->SetEnabled(false);
  h.Click(form, "mnuExit");
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(exit->Caption(), "E&xit");
  EXPECT_EQ(form.Controls().back(), exit);
  // A separator draws its line and no text beside it.
  Menu* line = form.MakeMenu("mnuSep", "-", file);
  EXPECT_TRUE(line->Action()->isSeparator());
  EXPECT_TRUE(line->Action()->text().isEmpty());
  EXPECT_EQ(line->Caption(), "-");

  auto* dialog = form.Make<CommonDialog>("cdlFile");
  dialog->Filter = "Text (*.txt)|*.txt";
  h.Ui().QueueFile("/tmp/list.txt");
  EXPECT_TRUE(dialog->ShowSave());
  EXPECT_EQ(dialog->FileName, "/tmp/list.txt");
  dialog->CancelError = true;
  EXPECT_EQ(ErrorOf([&] { dialog->ShowOpen(); }), kErrCancelled);  // unscripted: cancelled
  ASSERT_EQ(h.Ui().FileDialogs().size(), 2u);
  EXPECT_TRUE(h.Ui().FileDialogs()[0].save);
  EXPECT_EQ(h.Ui().FileDialogs()[0].request.filter, "Text (*.txt)|*.txt");

  // Several files: every path comes back whole, blanks included; the first
  // is FileName. A dialog of one file never takes a list.
  dialog->CancelError = false;
  dialog->Flags = cdlOFNAllowMultiselect;
  h.Ui().QueueFiles({"/tmp/a b.txt", "/tmp/c.txt"});
  EXPECT_TRUE(dialog->ShowOpen());
  EXPECT_EQ(dialog->FileNames, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c.txt"}));
  EXPECT_EQ(dialog->FileName, "/tmp/a b.txt");
  EXPECT_TRUE(h.Ui().FileDialogs().back().multiple);
  h.Ui().QueueFiles({});
  EXPECT_FALSE(dialog->ShowOpen());
  dialog->Flags = 0;
  h.Ui().QueueFile("/tmp/one.txt");
  EXPECT_TRUE(dialog->ShowOpen());
  EXPECT_EQ(dialog->FileNames, std::vector<std::string>{"/tmp/one.txt"});
  h.Ui().QueueFiles({"/tmp/a.txt", "/tmp/b.txt"});
  EXPECT_THROW(dialog->ShowOpen(), std::logic_error);
}

// The flags alone decide whether the name must exist and what is asked: the
// flags of print-to-file (none), check-in, check-out and several files.
TEST(FileDialogs, TheFlagsDecideWhetherTheNameMustExistAndWhatIsAsked) {
  testing::EnsureApplication();
  struct Case {
    const char* what;
    int flags;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    bool asks_overwrite, asks_create;
  };
  const Case cases[] = {
      {"no flags: any name", 0, QFileDialog::AnyFile, QFileDialog::AcceptSave, false, false},
      {"file must exist", cdlOFNFileMustExist | cdlOFNHideReadOnly, QFileDialog::ExistingFile,
       QFileDialog::AcceptOpen, false, false},
      {"overwrite and create questions", cdlOFNOverwritePrompt | cdlOFNCreatePrompt, QFileDialog::AnyFile,
       QFileDialog::AcceptSave, true, true},
      {"create question beats must exist", cdlOFNFileMustExist | cdlOFNCreatePrompt, QFileDialog::AnyFile,
       QFileDialog::AcceptSave, false, true},
      {"several files", cdlOFNAllowMultiselect, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileNameRules rules = FileNameRulesOf(c.flags);
    QFileDialog dialog;
    SetUpFileDialog(dialog, {"Print to", "Text (*.txt)|*.txt|All (*.*)|*.*", 2, "/tmp", "*.*", c.flags}, rules);
    EXPECT_EQ(dialog.fileMode(), c.mode);
    EXPECT_EQ(dialog.acceptMode(), c.accept);
    EXPECT_EQ(!dialog.testOption(QFileDialog::DontConfirmOverwrite), c.asks_overwrite);
    EXPECT_EQ(rules.ask_create, c.asks_create);
    EXPECT_TRUE(dialog.selectedNameFilter().startsWith(QStringLiteral("All"))) << FromQt(dialog.selectedNameFilter());
  }
}

// Each filter shows its patterns once: a description that shows them already
// stands as it is.
TEST(FileDialogs, ShowEachFiltersPatternsOnce) {
  EXPECT_EQ(QtNameFilters("Text (*.txt)|*.txt|Temporary (*.tmp)|*.tmp|All (*.*)|*.*"),
            "Text (*.txt);;Temporary (*.tmp);;All (*.*)");
  EXPECT_EQ(QtNameFilters("(*.TXT)|*.TXT||"), "(*.TXT)") << "the check-in's, ended by \"||\"";
  EXPECT_EQ(QtNameFilters("Pictures|*.bmp;*.jpg|Text (*.txt)|*.txt;*.asc"),
            "Pictures (*.bmp *.jpg);;Text (*.txt) (*.txt *.asc)")
      << "a description that shows other patterns keeps the filter's own";
}

// The programs' file dialogs over a folder of long names: each widens for
// them as far as its screen allows, and stays wholly on the screen, though
// it grows from where it was placed.
TEST(FileDialogs, ADialogWidenedForLongNamesStaysOnItsScreen) {
  testing::EnsureApplication();
  testsupport::TempDir dir;
  for (const char* type : {".txt", ".ZIP"})
    std::ofstream(dir / ("Minutes of the harbour board's meeting on the east pier, the mooring fees and the "
                         "winter storms, as sent to the council" + std::string(type)));
  const struct {
    const char* title;
    const char* filter;
    int flags;
    bool save;
  } dialogs[] = {
      {"Select the files that belong to this version", "All Files (*.*)|*.*||", 20996, false},
      {"Select a new version of this file", "(*.txt)|*.txt||", 20492, false},
      {"Checked out to ", "All Files (*.*)|*.*||", 20492, false},
      {"Check Out file to", "*.txt", 16390, true},
      {"Select file", "(*.ZIP)|*.ZIP|(*.*)|*.*", cdlOFNHideReadOnly, false},
      {"Save As", "All Files (*.*)|*.*|(*.txt)|*.txt|", 34818, true},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.title);
    QRect frame, area;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->screen() == nullptr) return ADD_FAILURE() << "no dialog on a screen";
      area = dialog->screen()->availableGeometry();
      EXPECT_TRUE(testsupport::WaitUntil(
          [&] {
            QCoreApplication::processEvents();
            return dialog->frameGeometry().width() >= area.width();
          },
          std::chrono::seconds(20)))
          << "widened to " << dialog->frameGeometry().width();
      frame = dialog->frameGeometry();
      dialog->reject();
    });
    RunFileDialog(nullptr, {d.title, d.filter, 1, dir.path().string(), "", d.flags}, d.save);
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                      << " on " << area.width() << "x" << area.height();
  }
}

// The dialog as the user meets it: a new name typed in is taken unless the
// flags want a file that is there.
TEST(FileDialogs, ANewNameIsTakenUnlessTheFileMustExist) {
  testing::EnsureApplication();
  const std::string folder = ::testing::TempDir();
  // The user types the new name and presses Save; a refusal shows a box,
  // which the user closes before giving up.
  std::vector<std::string> boxes;
  auto choose = [&](int flags) {
    bool typed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back(FromQt(box->text()));
        const std::vector<std::string> offences = testing::WindowOffences(*box);
        boxes.insert(boxes.end(), offences.begin(), offences.end());
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))  // the create question
          QTimer::singleShot(0, yes, &QAbstractButton::click);
        else
          QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && !typed) {
        typed = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("new-report.txt"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // the Save button
      } else if (dialog != nullptr) {
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
      }
    });
    user.start(10);
    return RunFileDialog(nullptr, {"Print the list of documents to a file", "", 1, folder, "", flags}, false);
  };
  std::optional<QStringList> chosen = choose(0);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(FromQt(chosen->front()), (std::filesystem::path(folder) / "new-report.txt").string());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(choose(cdlOFNFileMustExist).has_value());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("File not found"), std::string::npos) << boxes[0];
  // The create question, as wide as its title (the dialog's).
  boxes.clear();
  chosen = choose(cdlOFNCreatePrompt);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(boxes, (std::vector<std::string>{"new-report.txt\nThis file does not exist.\nCreate the file?"}));
}

// A folder in the programs' path form starts the dialog in that folder of
// this machine (the dialog would start in the program folder, its working
// folder, otherwise); a dialog without a title of its own says what it does.
TEST(FileDialogs, StartInAFolderOfTheProgramsPathFormUnderTheirOwnTitle) {
  testing::EnsureApplication();
  testsupport::TempDir folder;
  std::filesystem::create_directories(folder / "out");
  paths::DriveMap map;
  map.drives['P'] = {folder.path().string(), ""};
  paths::SetDriveMap(map);
  // An open dialog that takes a new name saves it, as its button says.
  const struct {
    bool save;
    int flags;
    const char* title;
  } kDialogs[] = {{false, cdlOFNFileMustExist, "Open"}, {false, 0, "Save As"}, {true, 0, "Save As"}};
  for (const auto& [save, flags, expected_title] : kDialogs) {
    QString shown_folder, title;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown_folder = dialog->directory().absolutePath();
      title = dialog->windowTitle();
      dialog->reject();
    });
    EXPECT_FALSE(RunFileDialog(nullptr, {"", "", 1, "P:\\OUT\\", "", flags}, save).has_value());
    EXPECT_EQ(FromQt(shown_folder), (folder / "out").string());
    EXPECT_EQ(FromQt(title), expected_title) << "save " << save << ", flags " << flags;
  }
  paths::ReloadDriveMap();
}

// The dialog's folder in detail shows each entry's name, size, type and date
// whole, every column in view without the user scrolling, however narrow its
// columns were (a state the desktop kept): they are fitted as each folder's
// entries are read, the name taking what the others leave.
TEST(FileDialogs, ShowEachFilesNameSizeTypeAndDateWholeInView) {
  testing::EnsureApplication();
  testsupport::TempDir folder;
  std::filesystem::create_directories(folder / "out" / "reports");
  std::ofstream(folder / "out" / "records of the harbour board.txt") << std::string(123456, 'x');
  std::ofstream(folder / "out" / "reports" / "tides.txt") << "neap";
  std::vector<std::string> narrow, shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* files = dialog->findChild<QTreeView*>("treeView");
    const auto listed = [&](int rows) {
      return testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return files->model()->rowCount(files->rootIndex()) == rows;
      }, std::chrono::seconds(5));
    };
    if (files != nullptr && listed(2)) {
      for (int column = 1; column < files->header()->count(); ++column) files->header()->resizeSection(column, 30);
      narrow = testing::WindowOffences(*dialog);
      dialog->setDirectory(QString::fromStdString((folder / "out" / "reports").string()));
      if (listed(1)) shown = testing::WindowOffences(*dialog);
    }
    dialog->reject();
  });
  RunFileDialog(nullptr, {"", "", 1, (folder / "out").string(), "", 0}, true);
  EXPECT_FALSE(narrow.empty()) << "narrowed, the columns cut what they show";
  EXPECT_EQ(shown, std::vector<std::string>{});
}

TEST(Labels, ShowTheCaptionWithoutAccessKeyMarksAndKeepItByteForByte) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* label = form.Make<Label>("lblA");
  auto* widget = static_cast<QLabel*>(label->Widget());
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  struct Case {
    std::string caption;
    QString shown;
  };
  const Case cases[] = {
      {"", ""},
      {"&Next Page", "Next Page"},
      {"Fish && Chips &", "Fish & Chips &"},  // "&&" is one "&"; a last "&" stays
      {"caf\xE9 \x80 5", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5")},
      {every_byte, ToQt(every_byte).remove(QChar('&'))},  // its one "&" marks the next byte
  };
  for (const Case& c : cases) {
    label->SetCaption(c.caption);
    EXPECT_EQ(label->Caption(), c.caption);
    EXPECT_EQ(label->Text(), c.caption);
    EXPECT_EQ(widget->text(), c.shown) << c.caption;
  }
}

TEST(WindowHandles, OnePerWindowedControlAndDrawingFreezesOneWindow) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* list = form.Make<ListBox>("lstA");
  auto* text = form.Make<TextBox>("txtB");
  auto* label = form.Make<Label>("lblC");
  ASSERT_TRUE(list->hWnd() && text->hWnd());
  EXPECT_NE(*list->hWnd(), *text->hWnd());
  EXPECT_NE(*list->hWnd(), form.hWnd());
  EXPECT_FALSE(label->hWnd().has_value());
  EXPECT_EQ(WidgetOfHandle(*list->hWnd()), list->Widget());

  EXPECT_EQ(LockWindowUpdate(*list->hWnd()), -1);
  EXPECT_FALSE(list->Widget()->updatesEnabled());
  EXPECT_EQ(LockWindowUpdate(*text->hWnd()), 0);  // one window at a time
  EXPECT_EQ(LockWindowUpdate(0), -1);
  EXPECT_TRUE(list->Widget()->updatesEnabled());
  EXPECT_EQ(LockWindowUpdate(12345), 0);
}

TEST(Dialogs, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* name = form.Make<TextBox>("txtName");
  auto* ok = form.Make<CommandButton>("cmdOK");
  auto* cancel = form.Make<CommandButton>("cmdCancel");
  ok->SetDefault(true);
  cancel->SetCancel(true);
  std::vector<std::string> clicked;
  ok->Click.Connect([&] { clicked.push_back("ok"); });
  cancel->Click.Connect([&] { clicked.push_back("cancel"); });
  name->SetText("x");
  h.Key(form, "txtName", Qt::Key_Return);
  h.Key(form, "txtName", Qt::Key_Escape);
  EXPECT_EQ(clicked, (std::vector<std::string>{"ok", "cancel"}));
}

TEST(Printing, ScriptedPrintJobsKeepTheirPages) {
  Harness h;
  auto job = Ui().StartPrintJob("File list");
  job->PrintLine("first");
  job->NewPage();
  job->PrintLine("second");
  job->EndDoc();
  ASSERT_EQ(h.Ui().Printed().size(), 1u);
  const PrintedDocument& doc = h.Ui().Printed()[0];
  EXPECT_EQ(doc.pages, (std::vector<std::vector<std::string>>{{"first"}, {"second"}}));
  EXPECT_TRUE(doc.ended);
}

}  // namespace
}  // namespace brev::forms
