// The part of the layout check that reads what a control shows now, beside
// its design: the values in a list's columns, a combo box's text and the
// entries of its list, the row a list marks as selected, a button's picture.
// Each adds its offences as "name: what is wrong".
#pragma once

#include <string>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QTreeView;

namespace brev::forms::testing {

// Every column of a list shows its heading whole, and every value of it at
// least its first word whole (a cut value shows its start and an ellipsis):
// a number, a date or a code whole, free text from its start. With
// `whole_values` (a dialog's list of files: names, sizes, types and dates)
// every value shows whole.
void CheckViewColumns(const std::string& name, const QTreeView& view, std::vector<std::string>& offences,
                      bool whole_values = false);

// Every column of a list lies in its view, from its left edge to its right:
// none is seen only once the user scrolls (a dialog's list of files, whose
// size, type and date stand beside the name).
void CheckColumnsInView(const std::string& name, const QTreeView& view, std::vector<std::string>& offences);

// The text in the box fits its field, and every entry fits the list the box
// opens.
void CheckComboTexts(const std::string& name, const QComboBox& combo, std::vector<std::string>& offences);

// The current row, when selected, shows its text: the text stands out from
// the row's ground.
void CheckSelectedRowReadable(const std::string& name, const QAbstractItemView& view,
                              std::vector<std::string>& offences);

// A button's own picture shows whole inside the button, with its caption
// below it.
void CheckButtonPicture(const std::string& name, const QAbstractButton& button, std::vector<std::string>& offences);

}  // namespace brev::forms::testing
