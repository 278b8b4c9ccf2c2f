// The list view filled a page at a time: a batch of rows takes the place of
// every item. Cleared and filled again one item at a time, Qt's tree widget
// resets its model, lays every row out again and repaints the whole view,
// header included; here the items already there take the new texts, so a
// page in place of another only repaints the cells whose text changed.
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

#include "forms/text1252.h"
#include "forms/view_controls.h"
#include "list_view_widget.h"

namespace brev::forms {

void ListView::ReplaceItems(const std::vector<ItemRow>& rows) {
  const int columns = std::max(ColumnCount(), 1);
  std::unordered_set<std::string> keys;
  for (const ItemRow& row : rows) {
    if (row.sub_items.size() >= static_cast<size_t>(columns)) ThrowBadItemIndex();
    if (!row.key.empty() && !keys.insert(row.key).second) ThrowDuplicateItemKey();
  }
  std::vector<QStringList> texts;  // each row's cells, every column
  texts.reserve(rows.size());
  for (const ItemRow& row : rows) {
    QStringList cells;
    cells.reserve(columns);
    cells.append(ToQt(row.text));
    for (const std::string& sub_item : row.sub_items) cells.append(ToQt(sub_item));
    while (cells.size() < columns) cells.append(QString());
    texts.push_back(std::move(cells));
  }
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (sorted_) {
    // Equal texts keep the order of the rows, as the view's own sort keeps them.
    const auto sort_text = [&](size_t row) { return sort_key_ < columns ? texts[row][sort_key_] : QString(); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const int c = CompareItemTexts(sort_text(a), sort_text(b));
      return sort_order_ == lvwAscending ? c < 0 : c > 0;
    });
  }

  view_->clearSelection();
  view_->setCurrentItem(nullptr);
  view_->FirstRowCurrentOnFocus(true);
  const int count = static_cast<int>(rows.size());
  while (ItemCount() > count) delete view_->takeTopLevelItem(ItemCount() - 1);
  const int kept = ItemCount();
  view_->BeginTextBatch();
  QList<QTreeWidgetItem*> added;
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = i < kept ? view_->topLevelItem(i) : added.emplace_back(new ListViewItem);
    const size_t row = order[static_cast<size_t>(i)];
    const QStringList& cells = texts[row];
    for (int c = 0; c < columns; ++c)
      if (item->text(c) != cells[c]) item->setText(c, cells[c]);
    const QString key = ToQt(rows[row].key);
    if (item->data(0, kItemKeyRole).toString() != key) item->setData(0, kItemKeyRole, key);
    if (item->data(0, kItemTagRole).isValid()) item->setData(0, kItemTagRole, QVariant());
  }
  view_->EndTextBatch();
  view_->addTopLevelItems(added);
  view_->scrollToTop();
  keys_ = std::move(keys);
}

}  // namespace brev::forms
