// The date-pair boxes of a search form's restriction stage: a caption label,
// a From box, a "to" label and a To box per date of the record. Each box
// carries the user's short-date mask, selects its whole text on entry and
// keeps the focus while it holds no date. When the user confirms the stage,
// every box is checked, a pair with one bound becomes a one-day range, a
// reversed pair is refused, and each pair gives its two result labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/result_handoff.h"
#include "core/dates.h"
#include "forms/text_controls.h"

namespace brev::wordsearch {

struct DatePairSpec {
  int caption_entry;       // the profile caption the row's label shows (+ " from"); -1 keeps the designed one
  const char* from_field;  // names in the box check's message
  const char* to_field;
  const char* range_message;  // shown when To lies before From
  int range_icon;             // message box icon flag (0: plain)
  const char* from_label;     // the result list's labels
  const char* to_label;
  bool checked_on_leave = true;  // leaving a box checks its date
};

struct DatePair {
  DatePairSpec spec;
  forms::Label* caption;
  forms::MaskEdBox* from;
  forms::Label* to_caption;
  forms::MaskEdBox* to;
};

class DatePairs {
 public:
  // Connects the boxes' focus and Validate events.
  explicit DatePairs(std::vector<DatePair> pairs);

  // The masks of the user's short-date order now (a mask set empties its box).
  void SetMasks();
  // The masks again only when the user's date order changed since they were set.
  void RenewMasksIfOrderChanged();
  // Each row's caption from the profile captions, cut to its label.
  void SetCaptions(const std::vector<std::string>& captions, forms::Form& form);
  // Stage 2 shows and enables the boxes and their labels, stage 1 hides them.
  void ShowForStage(bool restriction_stage);

  // Checks every box in order; false (focus on the box, after the message)
  // at the first box that holds no valid date.
  bool CheckBoxes();
  // The pairs' order for CheckBoxes when it differs from the order of the ranges.
  void SetCheckOrder(std::vector<size_t> order) { check_order_ = std::move(order); }
  // Completes single bounds, refuses reversed pairs (false: message shown,
  // focus on the pair's From box) and appends each pair's two labels: the
  // dates in the user's short-date form, or " " for an empty pair.
  // `restricted` is set when any pair holds a date.
  bool ReadRanges(bool& restricted, std::vector<app::ResultLabel>& labels);

  const std::vector<DatePair>& Pairs() const { return pairs_; }

 private:
  std::vector<DatePair> pairs_;
  std::vector<size_t> check_order_;
  core::DateOrder masks_order_ = core::DateOrder::Unknown;
  bool masks_set_ = false;
};

}  // namespace brev::wordsearch
