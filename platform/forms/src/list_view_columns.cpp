// Column headers of the list view by key: inserting a column in front of
// others and removing one. Qt's tree widget only appends and truncates
// columns, so the columns behind the place are copied one step along,
// header and item texts alike.
#include <QHeaderView>
#include <QTreeWidget>

#include "column_alignment.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "forms/view_controls.h"
#include "list_view_widget.h"

namespace brev::forms {

namespace {

constexpr int kColumnKeyRole = Qt::UserRole;

}  // namespace

// Logical columns from 0.
void ListView::CopyColumn(int from, int to) {
  QTreeWidgetItem* header = view_->headerItem();
  header->setText(to, header->text(from));
  header->setTextAlignment(to, Qt::Alignment(header->textAlignment(from)));
  header->setData(to, kColumnKeyRole, header->data(from, kColumnKeyRole));
  view_->setColumnWidth(to, view_->columnWidth(from));
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = view_->topLevelItem(i);
    item->setText(to, item->text(from));
    item->setTextAlignment(to, Qt::Alignment(item->textAlignment(from)));
  }
}

int ListView::InsertColumn(int column, const std::string& key, const std::string& text, int width_twips,
                           int alignment) {
  const int count = ColumnCount();
  if (column < 1 || column > count + 1) throw RunTimeError(35600, "Index out of bounds");
  if (!key.empty() && FindColumn(key) != 0) throw RunTimeError(35602, "Key is not unique in collection");
  view_->setColumnCount(count + 1);
  for (int c = count; c >= column; --c) CopyColumn(c - 1, c);
  QTreeWidgetItem* header = view_->headerItem();
  header->setText(column - 1, ToQt(text));
  header->setTextAlignment(column - 1, AlignmentOf(alignment));
  header->setData(column - 1, kColumnKeyRole, ToQt(key));
  view_->setColumnWidth(column - 1, Screen::PixelsFromTwipsX(width_twips));
  for (int i = 0; i < view_->topLevelItemCount(); ++i) view_->topLevelItem(i)->setText(column - 1, QString());
  return column;
}

std::string ListView::ColumnKey(int column) const {
  CheckColumn(column);
  return FromQt(view_->headerItem()->data(column - 1, kColumnKeyRole).toString());
}

int ListView::FindColumn(const std::string& key) const {
  const QString wanted = ToQt(key);
  for (int c = 0; c < ColumnCount(); ++c)
    if (view_->headerItem()->data(c, kColumnKeyRole).toString() == wanted) return c + 1;
  return 0;
}

void ListView::RemoveColumn(int column) {
  CheckColumn(column);
  const int count = ColumnCount();
  for (int c = column; c < count; ++c) CopyColumn(c, c - 1);
  view_->setColumnCount(count - 1);
}

}  // namespace brev::forms
