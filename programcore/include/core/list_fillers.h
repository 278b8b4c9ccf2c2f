// Pick lists filled from the code files (box types, retention codes,
// repositories, security codes, code-table entries by type letter), leaving
// out what the user may not see, and the small list routines the same forms
// use. A list control is a list box or a combo box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/field_value.h"

namespace brev::forms {
class ComboBox;
class Control;
class Form;
class ListBox;
class TextBox;
}  // namespace brev::forms

namespace brev::core {

// A list whose records could not be read says so and is left without the
// entries read before the failure: the box type and repository lists answer
// false then.
bool LoadBoxTypeList(forms::Control& list);
void LoadRetentionList(forms::Control& list);
bool LoadRepositoryList(forms::Control& list);
void LoadUserSecurityList(forms::Control& list);
void LoadSecurityList(forms::Control& list);
void LoadCodeList(forms::Control& list, const std::string& type, int16_t length);

// The first matching entry, or -1; made the selection when `select` is non-zero.
int16_t FindListEntry(forms::Control& list, int16_t mode, const std::string& text, int16_t select, int16_t length);
// Sorts keys[first..last] ascending (numbers by value, texts by text),
// moving values[i] with keys[i].
void SortParallelArrays(std::vector<FieldValue>& keys, std::vector<FieldValue>& values, int first, int last);
void ReplaceLineBreaks(std::string& text);
bool SelectComboEntry(forms::ComboBox& combo, const std::string& text);
bool SelectComboByText(forms::ComboBox& combo, int16_t length);
void CleanTabbedText(forms::Control& target, const forms::Control& source);
// Tab stops of a multi-column list box and its heading box, from sample
// texts of each column; headings are cut to their column.
void SetListTabStops(forms::Form& form, forms::TextBox& headings_box, forms::ListBox& list,
                     const std::vector<std::string>& samples, std::vector<std::string>& headings, int16_t count);
void ShowScrollBarIfNeeded(forms::TextBox& box, forms::Form& form);

}  // namespace brev::core
