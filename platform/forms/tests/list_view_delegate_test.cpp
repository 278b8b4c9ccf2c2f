// The list view's cells drawn by its own delegate, held pixel for pixel
// against the same list drawn by Qt's styled delegate: plain, empty, elided
// and multi-line texts, texts at the edge of eliding, right-to-left and
// combined characters, selection with and without the focus, several rows
// selected, alignments, colours, fonts, a disabled list, grid lines, a
// right-to-left list, under both styles whose item drawing the delegate
// does itself.
#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "../src/cell_text_layouts.h"
#include "../src/list_view_delegate.h"
#include "different_pixels.h"
#include "forms/button_controls.h"
#include "forms/testing/harness.h"
#include "forms/view_controls.h"

namespace brev::forms {
namespace {

using testing::Harness;

class OneList : public Form {
 public:
  OneList() : Form("frmOneList") {
    Move(0, 0, 9000, 6000);
    list = Add<ListView>("lvwList");
    list->Move(0, 0, 8000, 4000);
    list->AddColumn("Number", 1300);
    list->AddColumn("Title", 2600);
    list->AddColumn("Date", 1200);
    other = Add<CommandButton>("cmdOther");
    other->Move(0, 4500, 1200, 400);
  }
  ListView* list;
  CommandButton* other;
};

class OtherWindow : public Form {
 public:
  OtherWindow() : Form("frmOtherWindow") { Move(0, 0, 3000, 2000); }
};

QTreeWidget& TreeOf(ListView& list) { return *static_cast<QTreeWidget*>(list.Widget()); }

void AddRows(ListView& list, const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    const int item = list.AddItem(row[0]);
    for (size_t sub = 1; sub < row.size(); ++sub) list.SetSubItem(item, static_cast<int>(sub), row[sub]);
  }
}

// The list form shown, the focus on its other control, its tree under the
// Fusion style (put back when done) and the tree's own cell delegate.
struct FusionList {
  explicit FusionList(Harness& h) : form(h.Load<OneList>()) {
    h.Activate(form);
    h.Focus(form, "cmdOther");
    tree.setStyle(fusion.get());
  }
  ~FusionList() { tree.setStyle(nullptr); }
  OneList& form;
  QTreeWidget& tree = TreeOf(*form.list);
  std::unique_ptr<QStyle> fusion{QStyleFactory::create("Fusion")};
  ListCellDelegate* own = dynamic_cast<ListCellDelegate*>(tree.itemDelegate());
};

// The list drawn as it is now, once with `delegate` in place of its own.
QImage DrawnWith(QTreeWidget& tree, QAbstractItemDelegate* delegate) {
  QAbstractItemDelegate* own = tree.itemDelegate();
  if (delegate != nullptr) tree.setItemDelegate(delegate);
  QImage image = tree.grab().toImage();
  tree.setItemDelegate(own);
  return image;
}

struct Case {
  const char* what;
  std::function<void(Harness&, OneList&)> set_up;
  bool drawn_in_one_layout;  // some cells take the delegate's own way
};

const std::vector<std::vector<std::string>> kPage = {
    {"00012345", "Minutes of the board", "01/02/2024"},
    {"00012346", "Letter to Smith S", "15/11/2023"},
    {"00012347", "", "31/12/1999"},
    {"F-1", "Quarterly report, second half", ""},
};

const Case kCases[] = {
    {"a plain page", [](Harness&, OneList& f) { AddRows(*f.list, kPage); }, true},
    {"long texts elided and texts on two lines",
     [](Harness&, OneList& f) {
       AddRows(*f.list, kPage);
       AddRows(*f.list, {{"00099999", "A title far too long for the title column of this list, elided at its end", "x"},
                         {"two\nlines", "tab\there", "cr\rhere"}});
     },
     true},
    {"texts at the edge of eliding",
     [](Harness&, OneList& f) {
       for (int n = 1; n <= 22; ++n) AddRows(*f.list, {{std::string(static_cast<size_t>(n), 'W'), std::string(static_cast<size_t>(2 * n), 'i')}});
     },
     true},
    {"right-to-left and combined characters",
     [](Harness&, OneList& f) {
       auto& tree = TreeOf(*f.list);
       AddRows(*f.list, kPage);
       tree.topLevelItem(0)->setText(1, QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd 123 abc"));
       tree.topLevelItem(1)->setText(1, QString::fromUtf8("e\u0301te\u0301 \u0627\u0644\u0633\u0644\u0627\u0645"));
     },
     true},
    {"a row chosen, the list without the focus",
     [](Harness& h, OneList& f) {
       AddRows(*f.list, kPage);
       f.list->SetSelectedItem(2);
       h.Focus(f, "cmdOther");
     },
     true},
    {"a row chosen, the list with the focus",
     [](Harness& h, OneList& f) {
       AddRows(*f.list, kPage);
       h.Focus(f, "lvwList");
       f.list->SetSelectedItem(3);
     },
     true},
    {"several rows selected",
     [](Harness& h, OneList& f) {
       AddRows(*f.list, kPage);
       f.list->SetMultiSelect(true);
       h.Focus(f, "lvwList");
       f.list->SetSelected(1, true);
       f.list->SetSelected(4, true);
     },
     true},
    {"cells aligned right and centred",
     [](Harness&, OneList& f) {
       AddRows(*f.list, kPage);
       auto& tree = TreeOf(*f.list);
       for (int i = 0; i < tree.topLevelItemCount(); ++i) {
         tree.topLevelItem(i)->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
         tree.topLevelItem(i)->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignBottom);
       }
     },
     true},
    {"colours of its own",
     [](Harness&, OneList& f) {
       f.list->SetBackColor(0x00C0FFFF);
       f.list->SetForeColor(0x00800000);
       AddRows(*f.list, kPage);
       f.list->SetSelectedItem(1);
     },
     true},
    {"a bold larger font",
     [](Harness&, OneList& f) {
       f.list->SetFontBold(true);
       f.list->SetFontSize(12);
       AddRows(*f.list, kPage);
     },
     true},
    {"a disabled list",
     [](Harness&, OneList& f) {
       AddRows(*f.list, kPage);
       f.list->SetSelectedItem(2);
       f.list->SetEnabled(false);
     },
     true},
    {"a right-to-left list",
     [](Harness&, OneList& f) {
       TreeOf(*f.list).setLayoutDirection(Qt::RightToLeft);
       AddRows(*f.list, kPage);
       f.list->SetSelectedItem(2);
     },
     true},
    {"a window not active, with inactive colours of its own",
     [](Harness& h, OneList& f) {
       auto& tree = TreeOf(*f.list);
       QPalette palette = tree.palette();
       palette.setColor(QPalette::Inactive, QPalette::Text, Qt::darkGreen);
       palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::yellow);
       palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkBlue);
       tree.setPalette(palette);
       AddRows(*f.list, kPage);
       f.list->SetSelectedItem(2);
       h.Activate(h.Load<OtherWindow>());
     },
     true},
    {"grid lines (a style sheet: the style draws)",
     [](Harness&, OneList& f) {
       f.list->SetGridLines(true);
       AddRows(*f.list, kPage);
     },
     false},
};

TEST(ListViewCells, DrawnAsTheStyleDrawsThem) {
  Harness h;
  QStyledItemDelegate styled;
  for (const char* style_name : {"Fusion", "Windows"}) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(style_name));
    ASSERT_NE(style, nullptr) << style_name;
    for (const Case& c : kCases) {
      auto& form = h.Load<OneList>();
      h.Activate(form);
      QTreeWidget& tree = TreeOf(*form.list);
      tree.setStyle(style.get());
      c.set_up(h, form);
      h.Process();
      auto* own = dynamic_cast<ListCellDelegate*>(tree.itemDelegate());
      ASSERT_NE(own, nullptr);
      const long long before = own->OneLayoutCells();
      const QImage drawn = DrawnWith(tree, nullptr);
      const long long one_layout = own->OneLayoutCells() - before;
      const QImage by_style = DrawnWith(tree, &styled);
      EXPECT_EQ(DifferentPixels(drawn, by_style), 0) << style_name << ", " << c.what;
      if (c.drawn_in_one_layout)
        EXPECT_GT(one_layout, 0) << style_name << ", " << c.what;
      else
        EXPECT_EQ(one_layout, 0) << style_name << ", " << c.what;
      tree.setStyle(nullptr);
      form.Unload();
      if (Form* other = Forms().FindByName("frmOtherWindow")) other->Unload();
    }
  }
}

// Cells drawn again from the layouts kept for them, held against the style
// after each change the kept layout must not outlive: the same texts in a
// narrower or wider column, aligned otherwise, in another font, a text
// changed in place.
TEST(ListViewCells, KeptLayoutsFollowWhatTheCellDrawsWith) {
  Harness h;
  FusionList list(h);
  auto& form = list.form;
  QTreeWidget& tree = list.tree;
  ListCellDelegate* own = list.own;
  ASSERT_NE(own, nullptr);
  QStyledItemDelegate styled;
  AddRows(*form.list, kPage);
  h.Process();
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"nothing changed", [] {}},
      {"the title column narrower", [&] { form.list->SetColumnWidth(2, 1500); }},
      {"the title column wider again", [&] { form.list->SetColumnWidth(2, 2600); }},
      {"numbers aligned right",
       [&] {
         for (int i = 0; i < tree.topLevelItemCount(); ++i)
           tree.topLevelItem(i)->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
       }},
      {"a bold font", [&] { form.list->SetFontBold(true); }},
      {"a title changed in place", [&] { tree.topLevelItem(0)->setText(1, "Minutes of the boards"); }},
  };
  for (const auto& c : changes) {
    c.change();
    h.Process();
    const QImage by_style = DrawnWith(tree, &styled);
    EXPECT_EQ(DifferentPixels(DrawnWith(tree, nullptr), by_style), 0) << c.what << ", first drawn";
    const long long kept_before = own->Layouts().Kept();
    EXPECT_EQ(DifferentPixels(DrawnWith(tree, nullptr), by_style), 0) << c.what << ", drawn again";
    EXPECT_GT(own->Layouts().Kept(), kept_before) << c.what;
  }
}

// The kept layouts across their generations: each answer is the layout of
// the text asked for, one used lately is kept, one unused for two
// generations is made again.
TEST(CellTextLayouts, KeepsTheLayoutsUsedLately) {
  Harness h;
  CellTextLayouts layouts(2);
  const QFont font;
  QTextOption option;
  option.setAlignment(Qt::AlignLeft);
  const char* asked[] = {"A", "B", "A", "C", "A", "D", "E", "B"};
  const bool made[] = {true, true, false, true, false, true, true, true};
  for (size_t i = 0; i < std::size(asked); ++i) {
    const long long made_before = layouts.Made();
    const QTextLayout* layout = layouts.OneLine(asked[i], font, 400, option);
    ASSERT_NE(layout, nullptr) << i;
    EXPECT_EQ(layout->text(), QString(asked[i])) << i;
    EXPECT_EQ(layouts.Made() - made_before, made[i] ? 1 : 0) << i << ": " << asked[i];
  }
  EXPECT_EQ(layouts.OneLine("too wide for ten pixels", font, 10, option), nullptr);
  EXPECT_EQ(layouts.OneLine("too wide for ten pixels", font, 10, option), nullptr);
}

// The cells the delegate leaves to the style: texts too long for their
// cell, on several lines, with control characters; and none of a page that
// fits.
TEST(ListViewCells, ElidedAndMultiLineCellsAreLeftToTheStyle) {
  Harness h;
  FusionList list(h);
  auto& form = list.form;
  QTreeWidget& tree = list.tree;
  ListCellDelegate* own = list.own;
  ASSERT_NE(own, nullptr);
  auto cells_in_one_layout = [&](const std::vector<std::vector<std::string>>& rows) {
    form.list->ClearItems();
    AddRows(*form.list, rows);
    const long long before = own->OneLayoutCells();
    (void)tree.grab();
    return own->OneLayoutCells() - before;
  };
  EXPECT_EQ(cells_in_one_layout({{"1", "short", "x"}}), 3);
  EXPECT_EQ(cells_in_one_layout({{"1", std::string(200, 'W'), "x"}}), 2);
  EXPECT_EQ(cells_in_one_layout({{"1", "two\nlines", "tab\there"}}), 1);
}

// Sizes as the styled delegate measures them, the first time and from those
// kept: texts of one line, several lines and other scripts, another font,
// another style, a row selected.
TEST(ListViewCells, SizedAsTheStyleMeasuresThem) {
  Harness h;
  auto& form = h.Load<OneList>();
  h.Activate(form);
  QTreeWidget& tree = TreeOf(*form.list);
  auto* own = dynamic_cast<ListCellDelegate*>(tree.itemDelegate());
  ASSERT_NE(own, nullptr);
  QStyledItemDelegate styled;
  AddRows(*form.list, kPage);
  AddRows(*form.list, {{"two\nlines", "tab\there", ""}, {"", "", ""}});
  tree.topLevelItem(1)->setText(1, QString::fromUtf8("\u6587\u66f8 \u05e9\u05dc\u05d5\u05dd W"));
  std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
  auto sizes_of_every_cell = [&](QAbstractItemDelegate& delegate) {
    std::vector<QSize> sizes;
    for (int row = 0; row < tree.topLevelItemCount(); ++row)
      for (int column = 0; column < tree.columnCount(); ++column) {
        const QModelIndex index = tree.model()->index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.widget = &tree;
        option.font = tree.font();
        option.fontMetrics = tree.fontMetrics();
        if (row == 2) option.state |= QStyle::State_Selected;
        sizes.push_back(delegate.sizeHint(option, index));
      }
    return sizes;
  };
  for (const char* look : {"as made", "bold and larger", "another style"}) {
    if (std::string(look) == "bold and larger") {
      form.list->SetFontBold(true);
      form.list->SetFontSize(14);
    }
    if (std::string(look) == "another style") tree.setStyle(windows.get());
    const std::vector<QSize> by_style = sizes_of_every_cell(styled);
    const long long kept_before = own->SizesKept();
    EXPECT_EQ(sizes_of_every_cell(*own), by_style) << look << ": measured";
    EXPECT_EQ(sizes_of_every_cell(*own), by_style) << look << ": kept";
    EXPECT_GT(own->SizesKept() - kept_before, 0) << look;
  }
  tree.setStyle(nullptr);
}

}  // namespace
}  // namespace brev::forms
