// The restriction stage the two phrase search forms share: the date rows,
// the code-list rows, the vital and permanent record choices, the sort
// frame, and the OK that checks them and hands everything to a result list.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/result_handoff.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "wordsearch/code_list_box.h"
#include "wordsearch/date_pairs.h"
#include "wordsearch/sort_choice.h"
#include "wordsearch/two_stage_form.h"

namespace brev::wordsearch {

// The fixed-pitch face of the code and sort lists, in which padded codes form a column.
inline constexpr char kListFont[] = "Andale Mono";
inline constexpr double kListFontSize = 8.25;

class PhraseSearchForm : public TwoStageForm {
 public:
  using TwoStageForm::TwoStageForm;

  const DatePairs& Dates() const { return *dates_; }
  CodeListBox& CodeList(size_t position) { return *code_lists_.at(position).box; }

 protected:
  struct DateRowNames {
    const char* caption;
    const char* from;
    const char* to_caption;
    const char* to;
    std::optional<int> to_index = {};  // the "to" label as a member of a control array
  };
  // One row of date boxes at `top` inside `in`; the rows become the form's pairs by FinishDateRows.
  void AddDateRow(forms::Container& in, int top, DateRowNames names, DatePairSpec spec);
  void FinishDateRows();
  // A caption label, the shown list and its hidden code list (none when
  // `codes` is null); `result_label` names the hand-off label.
  forms::Label* AddCodeRow(forms::Container& in, int top, const char* label, const char* shown, const char* codes,
                           CodeSource source, const char* result_label);
  // The vital and permanent record frames ("All" selected in each); no
  // vital frame when `vital_no` is null.
  void AddRecordChoices(forms::Container& in, int left, int top, const char* vital_no);
  // Frame4 with SortCombo and the Ascending and Descending options.
  void AddSortFrame(int left, int top, int16_t form_number);

  void ResetCodeLists();
  void ShowCodeListsForStage(bool restriction_stage);

  // The OK of the restriction stage: `ok` takes the focus (the box being
  // left makes its own check), every box and pair is checked, and the list
  // gets DoRestriction, the sort, the dates, the codes, the vital and
  // permanent choices (in that order, or permanent first), `texts` and
  // parent "P". A run-time error of the hand-off is reported for `module`.
  void HandOff(forms::CommandButton& ok, const char* module, const char* list, const char* caption,
               bool permanent_first, const std::vector<std::pair<const char*, std::string>>& texts);
  // What differs between the forms' hand-offs.
  struct HandOffSpec {
    HandOffSpec(const char* form_code, const char* result_list, const char* list_caption)
        : module(form_code), list(result_list), caption(list_caption) {}
    const char* module;
    const char* list;
    const char* caption;
    const char* procedure = "LISTCLICK";  // the error report's words
    const char* parent = "P";              // the search mode letter
    bool vital_restricts = true;           // a vital record choice counts as a restriction
    bool permanent_first = false;          // the permanent choice before the vital one
    std::vector<app::ResultLabel> criteria;  // after the code lists
    std::vector<app::ResultLabel> echo;      // the search lines and options
    std::function<void()> before_load;       // runs just before the list is loaded
  };
  void HandOff(forms::CommandButton& ok, const HandOffSpec& spec);

  std::unique_ptr<DatePairs> dates_;
  std::unique_ptr<SortChoice> sort_;
  forms::Frame* frmVital = nullptr;
  forms::OptionButton *OptVitalAll = nullptr, *OptVitalYes = nullptr, *OptVitalNo = nullptr;
  forms::Frame* fraPermanent = nullptr;
  forms::OptionButton *optPermAll = nullptr, *optPermYes = nullptr, *optPermNo = nullptr;
  forms::Frame* Frame4 = nullptr;
  forms::ComboBox* SortCombo = nullptr;
  forms::OptionButton *Ascending = nullptr, *Descending = nullptr;

 private:
  struct CodeRow {
    forms::Label* caption;
    forms::ComboBox* shown;
    std::unique_ptr<CodeListBox> box;
    const char* result_label;
  };
  std::vector<DatePair> date_rows_;
  std::vector<CodeRow> code_lists_;
  bool box_refused_ = false;
};

}  // namespace brev::wordsearch
