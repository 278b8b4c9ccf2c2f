// What the box word and box phrase searches share. Boxes live in the
// standard database, so outside it the forms move the word index files
// MATR and WORD there while any box search or box list is open, and the
// file folder and document searches are closed to the menu meanwhile. The
// restriction stage holds seven date rows, five code lists read from the
// standard database and the permanent record choice, and hands them to the
// box result list BCL0.
#pragma once

#include <string>
#include <vector>

#include "layouts/record_file.h"
#include "wordsearch/word_search_form.h"

namespace brev::wordsearch {

// How the two box forms' lists and date boxes differ.
struct BoxCriteria {
  CodeSource disposition;
  CodeSource officers;
  bool officers_in_standard;  // the current location list reads the standard database (guarded)
  const char* contents_from_captions[2];
  const char* contents_to_captions[2];
  const char* box_type_label;
};

class BoxSearchForm : public WordSearchForm {
 public:
  using WordSearchForm::WordSearchForm;

 protected:
  static constexpr int kLineLength = 65;  // characters of a search line

  // Frame2 with the restriction rows at `top`, and the sort frame below it.
  void AddBoxRestrictions(int top, const BoxCriteria& criteria, int16_t form_number);
  // Load: outside the standard database, the index files moved there and
  // the index opened on them, unless another box form did so. False after
  // the message when the index cannot be opened (the files are back then).
  bool MoveIndexToStandard();
  // Unload: the index files back in the current database when no other box
  // form or list needs them, and Global when no search form is left.
  void GiveBackIndex();
  // The configured captions of the rows.
  void SetBoxCaptions();
  // OK of the restriction stage.
  void HandOffBoxes(forms::CommandButton& ok, const char* module, const char* parent, const char* caption,
                    std::vector<app::ResultLabel> echo);

  forms::Frame* Frame2 = nullptr;
  forms::Label *Label5 = nullptr, *Label6 = nullptr, *box_type_label_ = nullptr;

 private:
  void ReadInStandard(CodeListBox& list, RecordFile file);
  void ReadInStandardGuarded(CodeListBox& list, RecordFile file);
};

}  // namespace brev::wordsearch
