/*
 * Implements the list box and the combo box over QListWidget and QComboBox. ListEntries keeps the
 * rules both share (index checks, sorted insertion, the index of the newest entry) and reaches the
 * widget through the row methods that each control supplies. An entry's ItemData is stored with
 * its item in the widget, so it moves with the entry. Qt's signals become the Click, DblClick,
 * DropDown and Change events; several row methods block the signals while they work, so that
 * changes made by code do not pass for the user's.
 */
#include "forms/list_controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <algorithm>
#include <functional>
#include <utility>

#include "forms/event_dispatch.h"
#include "forms/run_time_error.h"
#include "forms/text1252.h"
#include "dialog_units.h"

namespace brev::forms {

namespace {

[[noreturn]] void BadPropertyIndex() { throw RunTimeError(381, "Invalid property array index"); }

// A combo box that tells before its list opens, and may refuse to open it.
// Its list is never narrower than its widest entry: an entry is read whole
// there, whatever the box shows of it.
class DropDownCombo : public QComboBox {
 public:
  // These signals come from the model, so the list's width is kept up even while InsertRow and
  // ClearRows block the combo box's own signals.
  DropDownCombo() {
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { WidenListFor(first, last); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { FitListToEntries(); });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { FitListToEntries(); });
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { FitListToEntries(); });
  }

  std::function<bool()> before_popup;
  // ShowDropDown comes through here too, so the hook decides for code as it does for the user.
  void showPopup() override {
    if (before_popup && !before_popup()) return;
    QComboBox::showPopup();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitListToEntries();
  }

 private:
  void FitListToEntries() {
    // The widest entry may have been removed or shortened, so the measuring starts again from 0.
    // With no entries the range is 0 to -1, the loop does nothing and the frame alone sets the
    // minimum.
    widest_entry_ = 0;
    WidenListFor(0, count() - 1);
  }
  // Entries are mostly added at the end, one or a batch at a time: only the
  // new ones are measured.
  void WidenListFor(int first, int last) {
    // The minimum is the widest entry, the frame on both sides and, when there are more entries
    // than fit, the scroll bar. With an entry of 200 pixels, a frame of 1 and a scroll bar of 16
    // that is 218, or 202 without scrolling.
    const QAbstractItemView& list = *view();
    for (int i = first; i <= last; ++i)
      widest_entry_ = std::max(widest_entry_, list.sizeHintForIndex(model()->index(i, modelColumn())).width());
    const bool scrolls = count() > maxVisibleItems();
    const QStyle& style = *list.style();
    view()->setMinimumWidth(widest_entry_ + 2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &list) +
                            (scrolls ? style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) : 0));
  }

  int widest_entry_ = 0;
};

// Draws list entries with their tab characters expanded to the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  QList<qreal> stops;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is taken out of the option so that the style draws just the rest of the item, such
    // as its selection background. The text is drawn afterwards with the tab stops; left in, it
    // would appear twice.
    QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QTextOption text_option;
    text_option.setTabArray(stops);
    text_option.setWrapMode(QTextOption::NoWrap);
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(QRectF(opt.rect.adjusted(2, 0, -2, 0)), text, text_option);
    painter->restore();
  }
};

}  // namespace

// ---- ListEntries ----

void ListEntries::CheckIndex(int index) const {
  if (index < 0 || index >= RowCount()) BadPropertyIndex();
}

// An index given by the caller wins over sorting, and one equal to the row count appends.
// Otherwise a sorted list takes the entry after those that are equal without regard to case: "b"
// added to "A", "B", "c" goes to row 2.
void ListEntries::AddItem(const std::string& text, std::optional<int> index) {
  QString q = ToQt(text);
  int row = RowCount();
  if (index) {
    if (*index < 0 || *index > RowCount()) throw RunTimeError(kErrInvalidCall, "Invalid procedure call or argument");
    row = *index;
  } else if (sorted_) {
    row = 0;
    while (row < RowCount() && QString::compare(RowText(row), q, Qt::CaseInsensitive) <= 0) ++row;
  }
  InsertRow(row, q, 0);
  new_index_ = row;
}

// In a sorted list each text has to find its own place, so they are added singly. Otherwise they
// go in at the end as one batch, and the newest index is that of the last: two texts added to
// three entries give 3 + 2 - 1 = 4.
void ListEntries::AddItems(const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  if (sorted_) {
    for (const std::string& text : texts) AddItem(text);
    return;
  }
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) rows.append(ToQt(text));
  const int first = RowCount();
  InsertRows(first, rows);
  new_index_ = first + static_cast<int>(rows.size()) - 1;
}

// Inserts row by row; ListBox has its own version that hands Qt the whole batch in one call.
void ListEntries::InsertRows(int row, const QStringList& texts) {
  for (const QString& text : texts) InsertRow(row++, text, 0);
}

void ListEntries::RemoveItem(int index) {
  if (index < 0 || index >= RowCount()) throw RunTimeError(kErrInvalidCall, "Invalid procedure call or argument");
  RemoveRow(index);
}

void ListEntries::Clear() {
  ClearRows();
  new_index_ = -1;
}

std::string ListEntries::List(int index) const {
  // Reading past the end gives an empty text, as the list controls do.
  if (index < 0) BadPropertyIndex();
  if (index >= RowCount()) return {};
  return FromQt(RowText(index));
}

void ListEntries::SetList(int index, const std::string& text) {
  CheckIndex(index);
  SetRowText(index, ToQt(text));
}

int32_t ListEntries::ItemData(int index) const {
  CheckIndex(index);
  return RowData(index);
}

void ListEntries::SetItemData(int index, int32_t data) {
  CheckIndex(index);
  SetRowData(index, data);
}

void ListEntries::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (!sorted) return;
  // Re-insert what is there in order (entries keep their ItemData).
  std::vector<std::pair<QString, int32_t>> rows;
  // Texts and data are copied out before ClearRows destroys the items that hold them. The stable
  // sort leaves entries that differ in case alone in the order they had.
  for (int i = 0; i < RowCount(); ++i) rows.emplace_back(RowText(i), RowData(i));
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  ClearRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    InsertRow(static_cast<int>(i), rows[i].first, rows[i].second);
  }
}

// ---- ListBox ----

ListBox::ListBox(Container& in, std::string name, std::optional<int> index)
    : ListBox(in, std::move(name), index, ControlKind::ListBox) {}

ListBox::ListBox(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new QListWidget, true),
      list_(static_cast<QListWidget*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  // A mouse press makes the row current before it selects it: in a list of
  // one selection the click waits for the selection, so that its handlers
  // find the entry selected.
  QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
    // With several selections allowed, Click goes out at once. When code sets the row in a list of
    // one selection, Qt selects the entry before it reports the new row, so there is nothing to
    // wait for.
    click_awaits_selection_ = row >= 0 && list_->selectionMode() == QAbstractItemView::SingleSelection &&
                              !list_->item(row)->isSelected();
    if (!click_awaits_selection_) Dispatch(*this, "Click", Click);
  });
  QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
    // The flag is cleared before the event goes out: a handler that changes the selection again
    // does not get a second Click from the same wait. Selection changes that no Click waits for
    // raise none.
    if (std::exchange(click_awaits_selection_, false)) Dispatch(*this, "Click", Click);
  });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, [this] { Dispatch(*this, "DblClick", DblClick); });
}

int ListBox::RowCount() const { return list_->count(); }
QString ListBox::RowText(int row) const { return list_->item(row)->text(); }
void ListBox::SetRowText(int row, const QString& text) { list_->item(row)->setText(text); }
void ListBox::InsertRow(int row, const QString& text, int32_t data) {
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, data);
  list_->insertItem(row, item);
}
// Items made with no ItemData read it as 0.
void ListBox::InsertRows(int row, const QStringList& texts) { list_->insertItems(row, texts); }
// Removing entries is no click on the list.
void ListBox::RemoveRow(int row) {
  list_->blockSignals(true);
  // takeItem gives the item's ownership back to the caller, so it has to be deleted here.
  delete list_->takeItem(row);
  list_->blockSignals(false);
}

void ListBox::ClearRows() {
  list_->blockSignals(true);
  list_->clear();
  list_->blockSignals(false);
}
int32_t ListBox::RowData(int row) const { return list_->item(row)->data(Qt::UserRole).toInt(); }
void ListBox::SetRowData(int row, int32_t data) { list_->item(row)->setData(Qt::UserRole, data); }

std::string ListBox::Text() const {
  int row = ListIndex();
  return row < 0 ? std::string() : List(row);
}

// Chooses the first entry equal to the text without regard to case. When there is none, the
// current entry stays as it is.
void ListBox::SetText(const std::string& text) {
  QString q = ToQt(text);
  for (int i = 0; i < RowCount(); ++i)
    if (QString::compare(RowText(i), q, Qt::CaseInsensitive) == 0) return SetListIndex(i);
}

int ListBox::ListIndex() const { return list_->currentRow(); }

// An index of -1 means no entry. Qt keeps the current row and the selection apart, so the
// selection is cleared explicitly for it.
void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= RowCount()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  list_->setCurrentRow(index);
  if (index < 0) list_->clearSelection();
}

bool ListBox::Selected(int index) const {
  CheckIndex(index);
  return list_->item(index)->isSelected();
}

// Changes the entry's selection and leaves ListIndex, the current row, where it is.
void ListBox::SetSelected(int index, bool selected) {
  CheckIndex(index);
  list_->item(index)->setSelected(selected);
}

// Any mode other than 1 or 2 gives single selection.
void ListBox::SetMultiSelect(int mode) {
  list_->setSelectionMode(mode == 1   ? QAbstractItemView::MultiSelection
                          : mode == 2 ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

int ListBox::SelCount() const { return static_cast<int>(list_->selectedItems().size()); }

// Looks up the item one pixel inside the viewport's top left corner; an empty list has none there
// and gives 0.
int ListBox::TopIndex() const {
  QListWidgetItem* top = list_->itemAt(1, 1);
  return top == nullptr ? 0 : list_->row(top);
}

// The list scrolls no further than its end, so for one of the last entries TopIndex can afterwards
// be smaller than the index set here.
void ListBox::SetTopIndex(int index) {
  CheckIndex(index);
  list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::SetTabStops(const std::vector<int>& dialog_units) {
  // A view does not take ownership of its delegate, so the list is made its parent. The stops are
  // worked out in pixels from the font the list has at this call.
  auto* delegate = new TabStopDelegate(list_);
  delegate->stops = TabStopPixels(list_->font(), dialog_units);
  list_->setItemDelegate(delegate);
  list_->viewport()->update();
}

// ---- ComboBox ----

ComboBox::ComboBox(Container& in, std::string name, std::optional<int> index)
    : ComboBox(in, std::move(name), index, ControlKind::ComboBox) {}

ComboBox::ComboBox(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new DropDownCombo, true),
      combo_(static_cast<QComboBox*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  // DropDown goes out before the list opens, so its handler can still fill the list. A locked box
  // stays closed and raises no event.
  static_cast<DropDownCombo*>(combo_)->before_popup = [this] {
    if (locked_) return false;
    Dispatch(*this, "DropDown", DropDown);
    return true;
  };
  // Set before the signals are connected below, so that making the line edit raises no events.
  SetStyle(vbComboDropdown);
  QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int) {
    // A choice from the list is shown from its start, as a text set by code is.
    if (combo_->lineEdit() != nullptr) combo_->lineEdit()->home(false);
    if (!combo_->signalsBlocked()) Dispatch(*this, "Click", Click);
  });
  QObject::connect(combo_, &QComboBox::editTextChanged, [this] { Dispatch(*this, "Change", Change); });
}

// Qt makes a line edit when the box becomes editable and deletes it when it stops being so; the
// read-only state therefore has to be set again here. In the vbComboDropdownList style there is no
// line edit, which is why other methods test for null.
void ComboBox::SetStyle(int style) {
  style_ = style;
  combo_->setEditable(style != vbComboDropdownList);
  if (combo_->lineEdit() != nullptr) combo_->lineEdit()->setReadOnly(locked_);
  // By default Qt adds a typed text to the entries on Enter; this keeps the entries to those that
  // code adds.
  combo_->setInsertPolicy(QComboBox::NoInsert);
}

// This stops the typing; the before_popup hook reads the same flag to keep the list closed.
void ComboBox::SetLocked(bool locked) {
  locked_ = locked;
  if (combo_->lineEdit() != nullptr) combo_->lineEdit()->setReadOnly(locked);
}

int ComboBox::RowCount() const { return combo_->count(); }
QString ComboBox::RowText(int row) const { return combo_->itemText(row); }
void ComboBox::SetRowText(int row, const QString& text) { combo_->setItemText(row, text); }

void ComboBox::InsertRow(int row, const QString& text, int32_t data) {
  // The Qt list selects its first entry by itself; a new list keeps ListIndex -1.
  const int before = combo_->currentIndex();
  // Saved before the insertion, because both Qt's choice of the first entry and the return to
  // index -1 overwrite the edit text. A text typed into an empty box thus survives the filling of
  // its list.
  const QString edit_text = combo_->currentText();
  combo_->blockSignals(true);
  combo_->insertItem(row, text, data);
  if (before < 0) {
    combo_->setCurrentIndex(-1);
    if (combo_->isEditable()) combo_->setEditText(edit_text);
  }
  combo_->blockSignals(false);
}

void ComboBox::RemoveRow(int row) { combo_->removeItem(row); }

// Qt's clear empties the line edit along with the entries, so the text is saved and put back:
// clearing the list leaves what the user typed.
void ComboBox::ClearRows() {
  const QString edit_text = combo_->currentText();
  combo_->blockSignals(true);
  combo_->clear();
  if (combo_->isEditable()) combo_->setEditText(edit_text);
  combo_->blockSignals(false);
}

int32_t ComboBox::RowData(int row) const { return combo_->itemData(row).toInt(); }
void ComboBox::SetRowData(int row, int32_t data) { combo_->setItemData(row, data); }

std::string ComboBox::Text() const { return FromQt(combo_->currentText()); }

void ComboBox::SetText(const std::string& text) {
  // This test also protects the lines below, since a box of this style has no line edit to use.
  if (style_ == vbComboDropdownList) throw RunTimeError(383, "'Text' property is read-only");
  combo_->setEditText(ToQt(text));
  // The line edit leaves its cursor at the end, and a text wider than the
  // box would show only its end.
  combo_->lineEdit()->home(false);
}

int ComboBox::ListIndex() const { return combo_->currentIndex(); }

// A changed index raises Click through currentIndexChanged, as a choice by the user does; setting
// the index it already has raises nothing.
void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= RowCount()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  combo_->setCurrentIndex(index);
}

int ComboBox::SelStart() const {
  QLineEdit* edit = combo_->lineEdit();
  if (edit == nullptr) throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
  // With a selection the cursor may stand at either end of it, so the selection's own start is
  // used: characters 2 to 5 selected with the cursor at 5 give 2.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void ComboBox::SetSelStart(int start) {
  QLineEdit* edit = combo_->lineEdit();
  if (edit == nullptr) throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
  // Setting the start drops the selection, so a caller sets SelStart first and SelLength after it.
  edit->deselect();
  edit->setCursorPosition(start);
}

int ComboBox::SelLength() const {
  QLineEdit* edit = combo_->lineEdit();
  if (edit == nullptr) throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
  return static_cast<int>(edit->selectedText().size());
}

void ComboBox::SetSelLength(int length) {
  QLineEdit* edit = combo_->lineEdit();
  if (edit == nullptr) throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
  // The selection runs from the present start, and the cursor ends up behind it: start 2 and
  // length 3 put the cursor at 5, while SelStart still gives 2.
  edit->setSelection(SelStart(), length);
}

void ComboBox::ShowDropDown() { combo_->showPopup(); }

}  // namespace brev::forms
