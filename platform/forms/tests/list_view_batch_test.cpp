// A page of rows put in place of a list view's items in one batch, held
// against the same rows cleared and added one item at a time: texts, keys,
// tags, order of a sorted list, selection, the row made current when the
// list gets the focus, scrolling, and the errors that change nothing.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeWidget>

#include "forms/button_controls.h"
#include "forms/testing/harness.h"
#include "forms/view_controls.h"

namespace brev::forms {
namespace {

using testing::Harness;
using Rows = std::vector<ListView::ItemRow>;

// Holds a batch replacement of a list view's rows against filling the list row by row. The form
// carries two lists with the same columns, and a button that can take the focus away from them.
// The first test puts both lists in the same starting state, fills one through FillOneByOne and
// the other through ReplaceItems, then compares the snapshots ShownBy takes of them. The later
// tests work on the batch list alone and state the expected result outright.
class Lists : public Form {
 public:
  Lists() : Form("frmLists") {
    Move(0, 0, 9000, 6000);
    // Looping over the addresses of the two members gives both lists the same size and columns, so
    // a difference seen later comes from how they were filled.
    for (ListView** list : {&one_by_one, &batch}) {
      *list = Add<ListView>(list == &one_by_one ? "lvwOneByOne" : "lvwBatch");
      (*list)->Move(0, list == &one_by_one ? 0 : 2500, 8000, 2000);
      (*list)->AddColumn("Number", 1500);
      (*list)->AddColumn("Title", 3000);
      (*list)->AddColumn("Date", 1200);
    }
    other = Add<CommandButton>("cmdOther");
    other->Move(0, 5000, 1200, 400);
  }
  ListView* one_by_one;
  ListView* batch;
  CommandButton* other;
};

// ClearItems, then AddItem and SetSubItem per row, as lists were filled.
void FillOneByOne(ListView& list, const Rows& rows) {
  list.ClearItems();
  for (const ListView::ItemRow& row : rows) {
    // The index AddItem returns is used, not a loop count, since in a sorted list the new row need
    // not be the last.
    const int item = list.AddItem(row.text, row.key);
    // Sub-items count from 1 and the vector from 0: sub_items[0] goes to sub-item 1, the Title
    // column.
    for (size_t sub = 0; sub < row.sub_items.size(); ++sub)
      list.SetSubItem(item, static_cast<int>(sub) + 1, row.sub_items[sub]);
  }
}

struct Shown {
  // Each row ends with one more string after the tag: "selected" or empty.
  std::vector<std::vector<std::string>> cells;  // text, sub-items, key, tag
  int selected;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(const ListView& list) {
  Shown shown{{}, list.SelectedItem()};
  for (int item = 1; item <= list.ItemCount(); ++item) {
    std::vector<std::string> row{list.ItemText(item)};
    // Three columns give sub-items 1 and 2. They are read even where a row was given fewer, so a
    // text left over from an earlier row would show up.
    for (int sub = 1; sub < list.ColumnCount(); ++sub) row.push_back(list.SubItem(item, sub));
    row.push_back(list.ItemKey(item));
    row.push_back(list.ItemTag(item));
    row.push_back(list.Selected(item) ? "selected" : "");
    shown.cells.push_back(row);
  }
  return shown;
}

// The height of the list's rows on screen (they are of one height), 0 without rows.
int RowHeight(const ListView& list) {
  auto* tree = static_cast<QTreeWidget*>(list.Widget());
  // An empty tree has no top-level item to measure, hence the test for none first.
  return tree->topLevelItemCount() == 0 ? 0 : tree->visualItemRect(tree->topLevelItem(0)).height();
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Shown.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "selected " << shown.selected << ": " << ::testing::PrintToString(shown.cells);
}

// "A" becomes text "A", key "kA" and sub-items "Title A" and "01/02/2024". "F-1" and "f-1" get
// keys that differ only in case.
Rows Page(std::initializer_list<const char*> numbers, const std::string& key_prefix = "k") {
  Rows rows;
  for (const char* number : numbers)
    rows.push_back({number, key_prefix + number, {std::string("Title ") + number, "01/02/2024"}});
  return rows;
}

TEST(ListViewBatch, APageInPlaceOfAnotherShowsWhatAddingItOneByOneShows) {
  Harness h;
  auto& form = h.Load<Lists>();
  h.Activate(form);
  struct Case {
    const char* what;
    Rows before, page;
    bool sorted;
    int order;
  };
  const Case cases[] = {
      {"into an empty list", {}, Page({"F-2", "F-1", "f-1"}), false, lvwAscending},
      {"as many rows", Page({"A", "B", "C"}), Page({"A", "X", "C"}), false, lvwAscending},
      {"fewer rows", Page({"A", "B", "C", "D", "E"}), Page({"B", "Q"}), false, lvwAscending},
      {"more rows", Page({"A"}), Page({"C", "B", "D", "A"}), false, lvwAscending},
      {"no rows", Page({"A", "B"}), {}, false, lvwAscending},
      {"a short row leaves its cells empty", Page({"A", "B"}), {{"A", "kA", {"only a title"}}, {"Z", "", {}}},
       false, lvwAscending},
      {"a first row of two lines", Page({"A", "B"}), {{"A", "kA", {"two\nlines"}}, {"B", "kB", {}}}, false, lvwAscending},
      {"and of one line again", {{"A", "kA", {"two\nlines"}}}, Page({"C", "B"}), false, lvwAscending},
      {"sorted, equal texts in row order", Page({"b", "a"}), {{"B", "k1", {"1"}}, {"a", "k2", {"2"}}, {"b", "k3", {"3"}}},
       true, lvwAscending},
      {"sorted the other way", Page({"b", "a"}), {{"B", "k1", {"1"}}, {"a", "k2", {"2"}}, {"b", "k3", {"3"}}, {"c", "k4", {"4"}}},
       true, lvwDescending},
  };
  for (const Case& c : cases) {
    for (ListView* list : {form.one_by_one, form.batch}) {
      // The lists are reused from case to case. Sorting left on by the case before would reorder
      // the starting rows, and row 2, tagged and selected below, would be another one.
      list->SetSorted(false);
      FillOneByOne(*list, c.before);
      if (list->ItemCount() > 1) {
        list->SetItemTag(2, "tagged");
        list->SetSelectedItem(2);  // chosen: the list's own choice of a current row is off
      }
      list->SetSortOrder(c.order);
      list->SetSorted(c.sorted);
    }
    FillOneByOne(*form.one_by_one, c.page);
    form.batch->ReplaceItems(c.page);
    EXPECT_EQ(ShownBy(*form.batch), ShownBy(*form.one_by_one)) << c.what;
    // Pending events run first, so that both trees are laid out before their heights are compared.
    h.Process();
    EXPECT_EQ(RowHeight(*form.batch), RowHeight(*form.one_by_one)) << c.what;
    for (const ListView::ItemRow& row : c.page) {
      if (row.key.empty()) continue;
      EXPECT_EQ(form.batch->ItemText(form.batch->FindItem(row.key)), row.text) << c.what;
    }
    // In "as many rows", B gives way to X, so "kB" must be as unknown to the batch list as to the
    // other.
    EXPECT_EQ(form.batch->FindItem("kB"), form.one_by_one->FindItem("kB")) << c.what << ": keys of the rows gone";

    // Focus from elsewhere, not by the mouse: both lists make the first row current, or none.
    for (ListView* list : {form.one_by_one, form.batch}) {
      // The button takes the focus first, as a list that already has it would not receive it anew.
      h.Focus(form, "cmdOther");
      h.Focus(form, list->Name());
    }
    // Row 2 was chosen before the page came in; that choice must not outlive its rows, or the
    // first row would not become current here.
    EXPECT_EQ(form.batch->SelectedItem(), c.page.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(ShownBy(*form.batch), ShownBy(*form.one_by_one)) << c.what;
  }
}

TEST(ListViewBatch, AChosenRowStaysAndNoneChosenStaysNone) {
  Harness h;
  auto& form = h.Load<Lists>();
  h.Activate(form);
  ListView& list = *form.batch;
  list.ReplaceItems(Page({"A", "B", "C"}));
  list.SetSelectedItem(3);
  h.Focus(form, "cmdOther");
  h.Focus(form, "lvwBatch");
  EXPECT_EQ(list.SelectedItem(), 3);
  // Choosing 0 clears the selection, and the focus must not then pick row 1.
  list.SetSelectedItem(0);
  h.Focus(form, "cmdOther");
  h.Focus(form, "lvwBatch");
  EXPECT_EQ(list.SelectedItem(), 0) << "no row chosen is a choice too";
}

TEST(ListViewBatch, ASortedListSortsTheBatchByItsSortColumn) {
  Harness h;
  auto& form = h.Load<Lists>();
  ListView& list = *form.batch;
  // Sorts by the fruit names in sub-item 1; by row text the order would be 1234.
  list.SetSortKey(1);
  list.SetSorted(true);
  const Rows rows{{"1", "", {"pear"}}, {"2", "", {"Apple"}}, {"3", "", {"apple"}}, {"4", "", {"fig"}}};
  auto numbers = [&] {
    std::string order;
    for (int item = 1; item <= list.ItemCount(); ++item) order += list.ItemText(item);
    return order;
  };
  list.ReplaceItems(rows);
  EXPECT_EQ(numbers(), "2341");
  list.SetSortOrder(lvwDescending);
  list.ReplaceItems(rows);
  // Descending gives pear, fig, then "Apple" and "apple" as equals in row order, 2 before 3. A
  // comparison that minds case would give 1432.
  EXPECT_EQ(numbers(), "1423");
}

TEST(ListViewBatch, ALongListIsShownFromItsTop) {
  Harness h;
  auto& form = h.Load<Lists>();
  h.Activate(form);
  Rows many;
  for (int n = 1; n <= 60; ++n) many.push_back({std::to_string(n), "", {}});
  form.batch->ReplaceItems(many);
  auto* tree = static_cast<QTreeWidget*>(form.batch->Widget());
  // The scroll bar's range follows the layout, so events run before its maximum is read.
  h.Process();
  tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
  // Without this the final check could pass on a list that never scrolled.
  ASSERT_GT(tree->verticalScrollBar()->value(), 0);
  form.batch->ReplaceItems(many);
  EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

TEST(ListViewBatch, ADuplicateKeyOrTooManySubItemsChangesNothing) {
  Harness h;
  auto& form = h.Load<Lists>();
  ListView& list = *form.batch;
  list.ReplaceItems(Page({"A", "B"}));
  const Shown before = ShownBy(list);
  // Gives the number of the error raised, or 0 if the rows were accepted.
  auto error_of = [&](const Rows& rows) {
    try {
      list.ReplaceItems(rows);
    } catch (const RunTimeError& error) {
      return error.Number();
    }
    return 0;
  };
  EXPECT_EQ(error_of({{"X", "same", {}}, {"Y", "same", {}}}), 35602);
  // Three columns leave room for two sub-items beside the row's text.
  EXPECT_EQ(error_of({{"X", "", {"1", "2", "one too many"}}}), 35600);
  EXPECT_EQ(ShownBy(list), before);
  EXPECT_THROW(list.AddItem("Z", "kA"), RunTimeError) << "the keys in use are the batch's";
  EXPECT_EQ(error_of({{"X", "", {}}, {"Y", "", {}}}), 0) << "rows without keys";
  // The same key was refused two steps earlier; X and Y have since replaced its row, so Z becomes
  // the third.
  EXPECT_EQ(list.AddItem("Z", "kA"), 3) << "and the keys of the rows gone are free";
}

}  // namespace
}  // namespace brev::forms
