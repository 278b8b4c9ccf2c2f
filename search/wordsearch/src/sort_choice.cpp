/*
 * Holds a form's sort field and direction, and saves and restores them under the form's number.
 * The list position itself is what is saved and what SortField returns, with 0 for "None". Fill
 * must run before Restore, which checks the saved position against the lines present.
 */
#include "wordsearch/sort_choice.h"

#include "core/grid_layouts.h"

namespace brev::wordsearch {

namespace {
constexpr int16_t kAscending = 1, kDescending = 2;
}

SortChoice::SortChoice(int16_t form_number, forms::ComboBox& list, forms::OptionButton& ascending,
                       forms::OptionButton& descending)
    : form_number_(form_number), list_(list), ascending_(ascending), descending_(descending) {}

void SortChoice::Fill(const std::vector<std::string>& captions, const std::vector<int>& caption_entries) {
  list_.Clear();
  list_.AddItem("None");
  // An entry beyond the captions still adds an empty line, so the positions after it do not shift.
  for (int entry : caption_entries)
    list_.AddItem(static_cast<size_t>(entry) < captions.size() ? captions[static_cast<size_t>(entry)] : std::string());
  list_.SetListIndex(1);
}

void SortChoice::Restore() {
  int16_t position = 0, direction = 0;
  if (!core::LoadSearchFormSettings(form_number_, position, direction)) return;
  // With four lines a saved 3 is kept, while 4 falls back to 1.
  list_.SetListIndex(position >= 0 && position < list_.ListCount() ? position : 1);
  if (direction != kAscending)
    descending_.SetValue(true);
  else
    ascending_.SetValue(true);
}

void SortChoice::Save() {
  core::SaveSearchFormSettings(form_number_, static_cast<int16_t>(list_.ListIndex()),
                               ascending_.Value() ? kAscending : kDescending);
}

std::string SortChoice::SortField() const { return std::to_string(list_.ListIndex()); }
std::string SortChoice::AscendingFlag() const { return ascending_.Value() ? "-1" : "0"; }

}  // namespace brev::wordsearch
