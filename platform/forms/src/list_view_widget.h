// The list view's Qt pieces: its widget, its items (where an item keeps its
// key and tag, how items compare when the list is sorted) and the errors of
// item indexes and keys.
#pragma once

#include <QFocusEvent>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "forms/run_time_error.h"

namespace brev::forms {

inline constexpr int kItemKeyRole = Qt::UserRole;
inline constexpr int kItemTagRole = Qt::UserRole + 1;

[[noreturn]] inline void ThrowBadItemIndex() { throw RunTimeError(35600, "Index out of bounds"); }
[[noreturn]] inline void ThrowDuplicateItemKey() { throw RunTimeError(35602, "Key is not unique in collection"); }

// The list view's texts compare without regard to case.
inline int CompareItemTexts(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// List items compare by the sort column's text.
class ListViewItem : public QTreeWidgetItem {
 public:
  bool operator<(const QTreeWidgetItem& other) const override {
    int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return CompareItemTexts(text(column), other.text(column)) < 0;
  }
};

// The list view's widget. Items replaced in a batch leave the list as
// clearing and filling it would (the tree widget resets then): until a row
// is made current, the first row becomes current, not selected, when the
// list gets the focus other than by the mouse.
//
// Texts changed in a batch measure the first row once: the rows are of one
// height, which the tree view measures again from the first row's cells
// (every column's text laid out) at each change of a cell in that row.
class ListTreeWidget : public QTreeWidget {
 public:
  void FirstRowCurrentOnFocus(bool on) { first_row_on_focus_ = on; }

  void BeginTextBatch() { in_batch_ = true; }
  void EndTextBatch() {
    in_batch_ = false;
    bool measured = false;
    for (const auto& [column, roles] : first_row_changes_) {
      const QModelIndex cell = model()->index(0, column);
      if (!cell.isValid()) continue;
      if (measured) {
        QAbstractItemView::dataChanged(cell, cell, roles);  // repainted, not measured again
      } else {
        QTreeView::dataChanged(cell, cell, roles);
        measured = true;
      }
    }
    first_row_changes_.clear();
  }

 protected:
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right, const QList<int>& roles) override {
    if (in_batch_ && top_left == bottom_right && top_left.row() == 0 && !top_left.parent().isValid()) {
      first_row_changes_.push_back({top_left.column(), roles});
      return;
    }
    QTreeWidget::dataChanged(top_left, bottom_right, roles);
  }

  void focusInEvent(QFocusEvent* event) override {
    if (first_row_on_focus_ && !currentIndex().isValid() && event->reason() != Qt::MouseFocusReason) {
      const QModelIndex first = moveCursor(MoveNext, Qt::NoModifier);
      if (first.isValid() && (model()->flags(first) & Qt::ItemIsEnabled))
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    QTreeWidget::focusInEvent(event);
  }

 private:
  bool first_row_on_focus_ = false;
  bool in_batch_ = false;
  std::vector<std::pair<int, QList<int>>> first_row_changes_;
};

}  // namespace brev::forms
