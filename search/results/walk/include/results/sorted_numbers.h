// The record numbers of a list's sorted view, in sorted order, and the walk's
// step from one of them to the next.
//
// The step answers as a scan from the first entry would: the entry after the
// first one equal to the number (right-trimmed, letter case ignored), and
// none when that first equal entry is the last. Where each distinct entry
// first stands is kept once, so a step costs no scan of up to the sort's
// limit of entries for every record a page walks.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace brev::results {

class SortedNumbers {
 public:
  SortedNumbers() = default;
  explicit SortedNumbers(std::vector<std::string> numbers);

  bool empty() const { return numbers_.empty(); }
  // The number after `current` (0: the first entry); 0 at the end and for a
  // number the view does not hold.
  int32_t Next(int32_t current) const;

 private:
  std::vector<std::string> numbers_;
  std::unordered_map<std::string, size_t> first_place_;  // by the entry's comparison form
};

}  // namespace brev::results
