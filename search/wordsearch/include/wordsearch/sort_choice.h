// The sort list of a search form's restriction stage and the user's stored
// choice of it: "None", then profile captions; the position travels to the
// result list. The position and direction live on in the user's settings
// under the form's number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/list_controls.h"

namespace brev::wordsearch {

class SortChoice {
 public:
  SortChoice(int16_t form_number, forms::ComboBox& list, forms::OptionButton& ascending,
             forms::OptionButton& descending);

  // FillSortList: "None" and the captions at `caption_entries`, position 1 selected.
  void Fill(const std::vector<std::string>& captions, const std::vector<int>& caption_entries);
  // The stored choice, when the user has one; a position outside the list selects entry 1.
  void Restore();
  // Position and 1 (ascending) or 2 (descending) into the user's settings.
  void Save();
  // The position as the result list reads it, and "-1" ascending or "0" descending.
  std::string SortField() const;
  std::string AscendingFlag() const;

 private:
  int16_t form_number_;
  forms::ComboBox& list_;
  forms::OptionButton& ascending_;
  forms::OptionButton& descending_;
};

}  // namespace brev::wordsearch
