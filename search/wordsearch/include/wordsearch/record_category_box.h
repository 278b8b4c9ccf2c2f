// The record category criterion of the document and file folder word
// searches: a read-only box whose text shows the chosen category and whose
// Tag carries what the result list restricts by: "*ALL" for every record,
// the category's ID, or empty after the user cleared the box (records
// without a category). The category is chosen in the record category
// picker; without the picker the button stays disabled.
#pragma once

#include <string>

#include "forms/button_controls.h"
#include "forms/text_controls.h"

namespace brev::wordsearch {

// The picker of record categories and thesaurus terms.
inline constexpr char kTermPicker[] = "kwl0";

// Loads the term picker at the main window's top right corner and shows it
// modally; true when the user confirmed a term (it is then in PickedValue).
bool PickTerm();

class RecordCategoryBox {
 public:
  RecordCategoryBox(forms::TextBox& text, forms::CommandButton& button);

  // Every category: the all-codes line and "*ALL".
  void Reset();
  std::string Tag() const { return text_.Tag(); }

  // cmdRecordCategory_Click
  void Choose();

 private:
  void KeyUp(int key);

  forms::TextBox& text_;
  forms::CommandButton& button_;
};

}  // namespace brev::wordsearch
