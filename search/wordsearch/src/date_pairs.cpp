/*
 * Runs the pairs of from and to date boxes on a search form: their masks, captions and visibility,
 * and the checks of what is typed. The constructor connects the checks made on leaving a box;
 * CheckBoxes judges each box alone, and ReadRanges compares the two of a pair and collects the
 * labels for the result. Both return false with the focus already on the box to correct, so the
 * caller has only to stop.
 */
#include "wordsearch/date_pairs.h"

#include <variant>

#include "core/form_helpers.h"
#include "core/raw_date.h"
#include "core/show_message.h"
#include "forms/ui_services.h"

namespace brev::wordsearch {

namespace {

constexpr int16_t kEmptyAllowedCallerFocuses = 3;

// Null when the value holds anything but a date, which is how the callers tell an empty bound from
// a filled one.
const core::Date* AsDate(const core::FieldValue& value) { return std::get_if<core::Date>(&value); }

std::string LabelText(const core::FieldValue& value) {
  const core::Date* date = AsDate(value);
  return date != nullptr ? core::FormatShortDate(*date) : " ";
}

}  // namespace

DatePairs::DatePairs(std::vector<DatePair> pairs) : pairs_(std::move(pairs)) {
  for (DatePair& pair : pairs_) {
    for (forms::MaskEdBox* box : {pair.from, pair.to}) {
      // The handler copies the pointer, since the loop variable is gone when the event comes; the
      // box must live as long as its handlers.
      box->GotFocus.Connect([box] {
        core::ControlDateBox date_box(*box);
        core::SelectMaskedText(date_box);
      });
      if (!pair.spec.checked_on_leave) continue;
      box->Validate.Connect([box](int& Cancel) {
        core::ControlDateBox date_box(*box);
        // Only an acceptance lets the focus go: a check that gives no verdict
        // (a two-digit year that is no number) keeps it as a refusal does.
        if (core::MaskTextToDate(date_box) != true) Cancel = -1;
      });
    }
  }
}

void DatePairs::SetMasks() {
  for (DatePair& pair : pairs_) {
    for (forms::MaskEdBox* box : {pair.from, pair.to}) {
      core::ControlDateBox date_box(*box);
      core::SetDateMask(date_box);
    }
  }
  masks_order_ = core::CurrentDateOrder();
  masks_set_ = true;
}

void DatePairs::RenewMasksIfOrderChanged() {
  if (!masks_set_ || core::CurrentDateOrder() != masks_order_) SetMasks();
}

void DatePairs::SetCaptions(const std::vector<std::string>& captions, forms::Form& form) {
  for (DatePair& pair : pairs_) {
    if (pair.spec.caption_entry < 0) continue;
    const size_t entry = static_cast<size_t>(pair.spec.caption_entry);
    const std::string caption = entry < captions.size() ? captions[entry] : std::string();
    core::SizeControlToCaption(caption + " from", *pair.caption, form);
  }
}

void DatePairs::ShowForStage(bool restriction_stage) {
  for (DatePair& pair : pairs_) {
    for (forms::Control* control : std::initializer_list<forms::Control*>{pair.caption, pair.from, pair.to_caption, pair.to}) {
      control->SetVisible(restriction_stage);
      control->SetEnabled(restriction_stage);
    }
  }
}

bool DatePairs::CheckBoxes() {
  std::vector<size_t> order = check_order_;
  // Pairs beyond the length of check_order_ follow in their own order: {1, 0} with three pairs
  // gives 1, 0, 2. The order must therefore name just the first pairs, each once, or some are
  // checked twice and others not at all.
  for (size_t i = order.size(); i < pairs_.size(); ++i) order.push_back(i);
  for (size_t index : order) {
    DatePair& pair = pairs_.at(index);
    for (auto [box, field] : {std::pair{pair.from, pair.spec.from_field}, std::pair{pair.to, pair.spec.to_field}}) {
      core::ControlDateBox date_box(*box);
      if (core::ValidateDateControl(date_box, kEmptyAllowedCallerFocuses, field) == core::kDateInvalid) {
        box->SetFocus();
        return false;
      }
    }
  }
  return true;
}

bool DatePairs::ReadRanges(bool& restricted, std::vector<app::ResultLabel>& labels) {
  for (DatePair& pair : pairs_) {
    core::FieldValue from = core::SafeDateValue(pair.from->Text());
    core::FieldValue to = core::SafeDateValue(pair.to->Text());
    // One bound alone is a range of that one day.
    if (AsDate(to) == nullptr && AsDate(from) != nullptr) {
      pair.to->SetText(pair.from->Text());
    } else if (AsDate(from) == nullptr && AsDate(to) != nullptr) {
      pair.from->SetText(pair.to->Text());
    }
    // Read again because a lone bound was just copied into the other box; the comparison and the
    // labels need the completed pair.
    from = core::SafeDateValue(pair.from->Text());
    to = core::SafeDateValue(pair.to->Text());
    if (AsDate(from) != nullptr && AsDate(to) != nullptr && *AsDate(to) < *AsDate(from)) {
      // The labels of earlier pairs are already in the vector, so it is partly filled when this
      // returns false.
      core::ShowMessage(pair.spec.range_message, forms::vbOKOnly + pair.spec.range_icon, "");
      pair.from->SetFocus();
      return false;
    }
    if (AsDate(from) != nullptr || AsDate(to) != nullptr) restricted = true;
    labels.push_back({pair.spec.from_label, LabelText(from), {}});
    labels.push_back({pair.spec.to_label, LabelText(to), {}});
  }
  return true;
}

}  // namespace brev::wordsearch
