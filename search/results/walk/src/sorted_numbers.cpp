/*
 * Steps through a finished list of record numbers: from the current number to the one after it,
 * from 0 to the first, and to 0 past the end.
 */
#include "results/sorted_numbers.h"

#include "codepage/codepage.h"
#include "core/texts.h"
#include "results/list_labels.h"

namespace brev::results {

namespace {

// What two entries equal by SameText have in common.
std::string ComparisonForm(std::string_view entry) { return codepage::ToUpper1252(core::TrimTrailingBlanks(entry)); }

}  // namespace

SortedNumbers::SortedNumbers(std::vector<std::string> numbers) : numbers_(std::move(numbers)) {
  // try_emplace keeps the earliest place of a duplicate, so stepping on from it continues there.
  for (size_t place = 0; place < numbers_.size(); ++place) first_place_.try_emplace(ComparisonForm(numbers_[place]), place);
}

int32_t SortedNumbers::Next(int32_t current) const {
  if (current == 0) return numbers_.empty() ? 0 : NumberOf(numbers_.front());
  // Entries are matched in eight-digit form: 42 is looked up as 00000042.
  const auto found = first_place_.find(ComparisonForm(core::ZeroPadded(current, 8)));
  if (found == first_place_.end() || found->second + 1 >= numbers_.size()) return 0;
  return NumberOf(numbers_[found->second + 1]);
}

}  // namespace brev::results
