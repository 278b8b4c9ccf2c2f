// List boxes and combo boxes: entries are texts, each with a 32-bit ItemData;
// positions count from 0 and ListIndex -1 means no selection.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "forms/control.h"

class QComboBox;
class QListWidget;

namespace brev::forms {

// The entry list that list boxes and combo boxes share.
class ListEntries {
 public:
  virtual ~ListEntries() = default;
  // Appends, or inserts at `index`; a sorted list puts the entry in its place.
  void AddItem(const std::string& text, std::optional<int> index = {});
  // AddItem of each text in turn; an unsorted list takes them in one insertion.
  void AddItems(const std::vector<std::string>& texts);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return RowCount(); }
  std::string List(int index) const;
  void SetList(int index, const std::string& text);
  int32_t ItemData(int index) const;
  void SetItemData(int index, int32_t data);
  // Position of the entry added last.
  int NewIndex() const { return new_index_; }
  bool Sorted() const { return sorted_; }
  // Sorted lists keep their entries in text order without regard to case.
  void SetSorted(bool sorted);

 protected:
  virtual int RowCount() const = 0;
  virtual QString RowText(int row) const = 0;
  virtual void SetRowText(int row, const QString& text) = 0;
  // A new entry at `row` with its ItemData, in one insertion.
  virtual void InsertRow(int row, const QString& text, int32_t data) = 0;
  // New entries from `row` on, their ItemData 0; one at a time unless the control does better.
  virtual void InsertRows(int row, const QStringList& texts);
  virtual void RemoveRow(int row) = 0;
  virtual void ClearRows() = 0;
  virtual int32_t RowData(int row) const = 0;
  virtual void SetRowData(int row, int32_t data) = 0;
  void CheckIndex(int index) const;

 private:
  bool sorted_ = false;
  int new_index_ = -1;
};

class ListBox : public Control, public ListEntries {
 public:
  ListBox(Container& in, std::string name, std::optional<int> index);

  bool HasText() const override { return true; }
  // The selected entry's text ("" when none).
  std::string Text() const override;
  void SetText(const std::string& text) override;
  int ListIndex() const;
  // A change raises Click.
  void SetListIndex(int index);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  // 0 single, 1 simple, 2 extended selection.
  void SetMultiSelect(int mode);
  int SelCount() const;
  int TopIndex() const;
  void SetTopIndex(int index);
  // Tab stops in dialog units (a quarter of the font's average character width).
  void SetTabStops(const std::vector<int>& dialog_units);

 protected:
  ListBox(Container& in, std::string name, std::optional<int> index, ControlKind kind);
  int RowCount() const override;
  QString RowText(int row) const override;
  void SetRowText(int row, const QString& text) override;
  void InsertRow(int row, const QString& text, int32_t data) override;
  void InsertRows(int row, const QStringList& texts) override;
  void RemoveRow(int row) override;
  void ClearRows() override;
  int32_t RowData(int row) const override;
  void SetRowData(int row, int32_t data) override;

 private:
  QListWidget* list_;
  bool click_awaits_selection_ = false;
};

inline constexpr int vbComboDropdown = 0;
inline constexpr int vbComboSimple = 1;
inline constexpr int vbComboDropdownList = 2;

class ComboBox : public Control, public ListEntries {
 public:
  ComboBox(Container& in, std::string name, std::optional<int> index);

  bool HasText() const override { return true; }
  std::string Text() const override;
  // Error 383 on a drop-down list (its text is read-only).
  void SetText(const std::string& text) override;
  // vbComboDropdown (0), vbComboSimple (1) or vbComboDropdownList (2).
  int Style() const { return style_; }
  void SetStyle(int style);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  int ListIndex() const;
  // A change raises Click.
  void SetListIndex(int index);
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  // Opens the list as the user would (raises DropDown first).
  void ShowDropDown();

  // Raised when the list is about to open.
  Event<> DropDown;

 protected:
  ComboBox(Container& in, std::string name, std::optional<int> index, ControlKind kind);
  int RowCount() const override;
  QString RowText(int row) const override;
  void SetRowText(int row, const QString& text) override;
  void InsertRow(int row, const QString& text, int32_t data) override;
  void RemoveRow(int row) override;
  void ClearRows() override;
  int32_t RowData(int row) const override;
  void SetRowData(int row, int32_t data) override;

 private:
  QComboBox* combo_;
  int style_ = vbComboDropdown;
  bool locked_ = false;
};

}  // namespace brev::forms
