// What every keyed pick list hands its number box and shows: the value
// alone, never the blanks that pad it to its field's width; and a row shown
// highlighted only while OK takes it.
#include <QtCore/Qt>

#include "core/texts.h"
#include "lookup_windows_fixture.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::lookups::testing {
namespace {

class PickValuesTest : public LookupWindows {
 protected:
  PickValuesTest() {
    using namespace core;
    for (const auto& [number, old_series] : {std::pair{"ZY/1", "ZOS-1"}, {"ZY/2", "ZOS-2"}}) {
      AddFolder(number, "0001", 0);
      SetField(FILE_old_series_no, std::string(old_series));
      db_io_rewrite(kFile);
    }
    for (const char* number : {"ZB01", "ZB02"}) {
      ClearRecordBuffer(kBox);
      SetField(BOX_no, std::string(number));
      SetField(BOX_internal_no, ++internal_no_);
      db_io_add(kBox);
      EXPECT_EQ(db_io_erc, 0) << number;
    }
    for (const char* number : {"ZS01", "ZS02"}) {
      ClearRecordBuffer(kSpce);
      SetField(SPCE_no, std::string(number));
      db_io_add(kSpce);
      EXPECT_EQ(db_io_erc, 0) << number;
    }
  }

  // One list of the search menu: its window, page, number box, and the session values the launcher holds for it,
  // padded as the hand-back writes them.
  struct PickList {
    const char *item, *form, *page, *box;
    std::vector<const char*> details;  // the windows its OK may open
    std::vector<std::pair<const char*, std::string>> session;
    const char* boxed;  // the number box as the list opens on those values
  };
  static std::vector<PickList> Lists() {
    using core::PadToLength;
    return {
        {"FileNo", "FileNumberList", "lsvTable", "file_no", {"FIC0"},
         {{"DFAULT-FILE-NO", PadToLength("ZZ/02", 20)}, {"DFAULT-PART-NO", "0001"}}, "ZZ/02"},
        {"OldSerNo", "FileOldSerList", "Table1", "file_no", {"FIC0"},
         {{"DFAULT-FILE-NO", PadToLength("ZY/1", 20)}, {"DFAULT-PART-NO", "0001"}}, "ZOS-1"},
        {"regno", "DocNumberList", "lsvTable", "regno", {"DocFrm", "ADV0"}, {{"DFAULT-REGNO", PadToLength("ZD001", 10)}},
         "ZD001"},
        {"fileBoxNumber", "BoxNumberList", "lsvTable", "boxno", {"BOXVIEW"},
         {{"DFAULT-BOX-NO", PadToLength("ZB01", 20)}}, "ZB01"},
        {"SpaceNumber", "SpaceList", "Table1", "SpaceNo", {"SpaceForm"},
         {{"DFAULT-SPACENO", PadToLength("ZS01", 20)}}, "ZS01"},
    };
  }
  forms::Form& Open(const PickList& list) {
    main_->Item(list.item).PerformClick();
    h_.Process();
    forms::Form* form = app::LoadedForm(list.form);
    EXPECT_NE(form, nullptr);
    h_.Activate(*form);
    return *form;
  }
  static forms::ListView& Page(forms::Form& form, const PickList& list) {
    return static_cast<forms::ListView&>(*form.FindControl(list.page));
  }
  static std::string Box(forms::Form& form, const PickList& list) { return form.FindControl(list.box)->Text(); }
};

TEST_F(PickValuesTest, EveryListHandsItsBoxAndShowsItsRowsTheValueAlone) {
  for (const PickList& list : Lists()) {
    SCOPED_TRACE(list.form);
    for (const auto& [name, value] : list.session) Set(name, value);
    forms::Form& form = Open(list);
    EXPECT_EQ(Box(form, list), list.boxed) << "the launcher's value, without the blanks that pad it";
    forms::ListView& page = Page(form, list);
    ASSERT_GE(page.ItemCount(), 2);
    for (int item = 1; item <= page.ItemCount(); ++item)
      EXPECT_EQ(page.ItemText(item), core::TrimRight(page.ItemText(item))) << "row " << item << " shows no padding";

    page.SetSelectedItem(2);
    page.Click.Raise();
    EXPECT_EQ(Box(form, list), core::TrimRight(page.ItemText(2))) << "a row clicked gives the box its number alone";
    form.Unload();
  }
}

// With an empty box OK takes no row, and none is highlighted; the first
// arrow key highlights the top row and puts it into the box, and OK then
// opens that very record.
TEST_F(PickValuesTest, NoRowIsHighlightedWhileTheBoxIsEmpty) {
  for (const PickList& list : Lists()) {
    SCOPED_TRACE(list.form);
    for (const auto& [name, value] : list.session) Remove(name);
    forms::Form& form = Open(list);
    forms::ListView& page = Page(form, list);
    ASSERT_EQ(Box(form, list), "");
    ASSERT_GE(page.ItemCount(), 1);
    EXPECT_EQ(page.SelectedItem(), 0);

    h_.Key(form, list.page, Qt::Key_Down);
    EXPECT_EQ(page.SelectedItem(), 1);
    EXPECT_EQ(Box(form, list), page.ItemText(1));
    h_.Ui().ClearRecords();
    h_.Click(form, form.FindControl("OK") != nullptr ? "OK" : "ok");
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    size_t opened = 0;
    for (const char* detail : list.details) {
      opened += Opened(detail).size();
      for (DetailDouble* window : Opened(detail)) window->Unload();
    }
    EXPECT_EQ(opened, 1u);
    form.Unload();
  }
}

// The down arrow on the bottom row moves the page on by one row, and the
// row moved in stays highlighted: it is the one in the box, which OK opens
// (the move itself writes the page's first row into these two lists' boxes).
TEST_F(PickValuesTest, TheRowTheDownArrowMovesInIsTheOneOkOpens) {
  for (const PickList& list : {Lists()[2], Lists()[3]}) {
    SCOPED_TRACE(list.form);
    for (const auto& [name, value] : list.session) Remove(name);
    forms::Form& form = Open(list);
    forms::ListView& page = Page(form, list);
    ASSERT_TRUE(form.FindControl("down")->Enabled()) << "more rows after the page";
    const int bottom = page.ItemCount();
    page.SetSelectedItem(bottom);
    page.Click.Raise();
    const std::string before = page.ItemText(1);

    h_.Key(form, list.page, Qt::Key_Down);
    ASSERT_NE(page.ItemText(1), before) << "the page moved on";
    EXPECT_EQ(page.SelectedItem(), bottom);
    const std::string moved_in = page.ItemText(bottom);
    EXPECT_EQ(Box(form, list), moved_in);
    h_.Ui().ClearRecords();
    h_.Click(form, form.FindControl("OK") != nullptr ? "OK" : "ok");
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    std::vector<std::string> opened;
    for (const char* detail : list.details)
      for (DetailDouble* window : Opened(detail)) {
        opened.push_back(list.box == std::string("regno") ? window->registration : window->box_no);
        window->Unload();
      }
    EXPECT_EQ(opened, std::vector<std::string>{moved_in});
    form.Unload();
  }
}

}  // namespace
}  // namespace brev::lookups::testing
