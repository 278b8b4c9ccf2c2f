/*
 * Reads and changes strings that nest three levels of elements: attributes, values within them and
 * sub-values within those, each level divided by its own mark character. Elements count from 1,
 * and a change returns a new string. Extraction narrows the text level by level with mvbField,
 * while changes below the top level take the enclosing element out, alter it and put it back
 * through StepOneLevel. The output conversion also records what it is doing in a global context,
 * which the error messages read.
 */
#include "extmeta/multivalue.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "codepage/codepage.h"

namespace brev::extmeta {

// One line per conversion under way, divided by attribute marks, newest first.
std::string mvbContext;
// At 0 an unsupported conversion returns its error code without a message; at 1 the "Item not
// found" message is also held back unless a question is asked.
int16_t mvbMessageSwitch = 0;
int16_t mvbSavedPointer = 0;
std::string mvbCurrentErrorDescription;

namespace {

// Non-overlapping occurrences of the delimiter.
std::vector<size_t> Delimiters(const std::string& text, const std::string& delimiter) {
  std::vector<size_t> at;
  // An empty delimiter would match without moving the search forward, and the loop below would not
  // end.
  if (delimiter.empty()) return at;
  for (size_t p = text.find(delimiter); p != std::string::npos; p = text.find(delimiter, p + delimiter.size()))
    at.push_back(p);
  return at;
}

// Replaces or inserts element p of one level (p below 0 appends).
std::string StepOneLevel(const std::string& s, char mark, int p, const std::string& v, bool insert) {
  if (p < 0) return s.empty() ? v : s + mark + v;
  if (p <= 1) {
    if (insert) return s.empty() ? v : v + mark + s;
    const size_t first = s.find(mark);
    return first == std::string::npos ? v : v + s.substr(first);
  }
  size_t b = std::string::npos, from = 0;
  int found = 0;
  while (found < p - 1) {
    const size_t at = s.find(mark, from);
    if (at == std::string::npos) break;
    ++found;
    b = at;
    from = at + 1;
  }
  // Missing elements are filled in as empty ones: element 5 set in "a^b" finds one mark of the
  // four needed, adds three and gives "a^b^^^x".
  if (found < p - 1) return s + std::string(static_cast<size_t>(p - 1 - found), mark) + v;
  const size_t keep = b + 1;  // the first b characters (1-based) end with the mark
  if (insert) return s.substr(0, keep) + v + mark + s.substr(keep);
  const size_t e = s.find(mark, keep);
  return e == std::string::npos ? s.substr(0, keep) + v : s.substr(0, keep) + v + s.substr(e);
}

int LocateIn(const std::string& x, const std::string& list, char mark, const std::string& order, int16_t& element) {
  int k = 1;
  if (order.empty()) {
    // Marks around both the list and the sought text make only whole elements match, the first and
    // last included. For "bc" in "a^bc^d" the match is at 2, so the element is 2 and the character
    // position returned is 3.
    const std::string framed = mark + list + mark;
    const size_t at = framed.find(mark + x + mark);
    if (at == std::string::npos) {
      // When nothing matches, the element is the one after the last, where the text could be
      // appended.
      element = static_cast<int16_t>(mvbDCount(list, std::string(1, mark)) + 1);
      return 0;
    }
    element = static_cast<int16_t>(std::count(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at), mark) + 1);
    return static_cast<int>(at) + 1;
  }
  const bool ascending = order == "AL" || order == "AR";
  const bool right = order == "AR" || order == "DR";
  if (!ascending && order != "DL" && order != "DR") {
    element = 1;
    return 0;
  }
  int result = 0;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find(mark, start), list.size());
    const std::string e = list.substr(start, end - start);
    int comparison;  // below 0: e counts and the walk goes on
    // Right-justified orders compare lengths first, so "9" comes before "10"; equal lengths are
    // compared as text.
    if (right && e.size() != x.size())
      comparison = (e.size() < x.size()) == ascending ? -1 : 1;
    else
      comparison = e == x ? 0 : ((e < x) == ascending ? -1 : 1);
    if (comparison == 0) {
      result = static_cast<int>(start) + 1;
      break;
    }
    // The list must already be in the given order, since the walk ends at the first element beyond
    // x. Looking for "9" under "AR" in "2^10^30" stops at "10" and returns 0 with element 2, the
    // place to insert it.
    if (comparison > 0) break;
    ++k;
    start = end + 1;
  }
  element = static_cast<int16_t>(k);
  return result;
}

}  // namespace

std::string mvbField(const std::string& text, const std::string& delimiter, int n) {
  if (n < 1) return {};
  const std::vector<size_t> at = Delimiters(text, delimiter);
  if (static_cast<int>(at.size()) < n - 1) return {};
  // For element 2 of "a*b*c" the delimiters are at 1 and 3, so the text runs from 2 up to 3 and
  // gives "b". A number past the last element has already returned empty text.
  const size_t start = n == 1 ? 0 : at[static_cast<size_t>(n - 2)] + delimiter.size();
  const size_t end = static_cast<int>(at.size()) >= n ? at[static_cast<size_t>(n - 1)] : text.size();
  return text.substr(start, end - start);
}

// Returns the 1-based position of delimiter n, or 0 if there are fewer. The count in found is of
// the delimiters before it: for "a*b", n = 1 gives position 2 and found 0, n = 2 gives 0 and found
// 1.
int mvbDelimiterPosition(const std::string& text, const std::string& delimiter, int n, int16_t& found) {
  found = 0;
  if (n < 1) return 0;
  const std::vector<size_t> at = Delimiters(text, delimiter);
  if (static_cast<int>(at.size()) < n - 1) {
    found = static_cast<int16_t>(at.size());
    return 0;
  }
  found = static_cast<int16_t>(n - 1);
  return static_cast<int>(at.size()) >= n ? static_cast<int>(at[static_cast<size_t>(n - 1)]) + 1 : 0;
}

int mvbDelimiterCount(const std::string& text, const std::string& delimiter) {
  return text.empty() ? 0 : static_cast<int>(Delimiters(text, delimiter).size());
}

int mvbDCount(const std::string& text, const std::string& delimiter) {
  // Empty text has no elements, whereas text without a delimiter has one.
  return text.empty() ? 0 : mvbDelimiterCount(text, delimiter) + 1;
}

// A level of 0 ends the descent, so a sub-value counts only when a value is given too.
std::string mvbExtract(const std::string& array, int attribute, int value, int sub_value) {
  if (attribute <= 0) return array;
  std::string result = mvbField(array, kAM, attribute);
  if (value > 0) {
    result = mvbField(result, kVM, value);
    if (sub_value > 0) result = mvbField(result, kSVM, sub_value);
  }
  return result;
}

std::string mvbReplaceOrInsert(const std::string& array, int attribute, int value, int sub_value,
                               const std::string& text, bool insert) {
  if (attribute == 0) return text;
  // Insertion applies only to the deepest level named. The levels around it are put back by
  // replacement, otherwise the old element would remain beside the changed one.
  if (value == 0) return StepOneLevel(array, kAttributeMark, attribute, text, insert);
  if (sub_value == 0) {
    const std::string changed = StepOneLevel(mvbExtract(array, attribute), kValueMark, value, text, insert);
    return StepOneLevel(array, kAttributeMark, attribute, changed, false);
  }
  const std::string value_text =
      StepOneLevel(mvbExtract(array, attribute, value), kSubValueMark, sub_value, text, insert);
  const std::string attribute_text = StepOneLevel(mvbExtract(array, attribute), kValueMark, value, value_text, false);
  return StepOneLevel(array, kAttributeMark, attribute, attribute_text, false);
}

std::string mvbReplace(const std::string& array, int attribute, const std::string& text) {
  return mvbReplaceOrInsert(array, attribute, 0, 0, text, false);
}
std::string mvbReplace(const std::string& array, int attribute, int value, const std::string& text) {
  return mvbReplaceOrInsert(array, attribute, value, 0, text, false);
}
std::string mvbReplace(const std::string& array, int attribute, int value, int sub_value, const std::string& text) {
  return mvbReplaceOrInsert(array, attribute, value, sub_value, text, false);
}

namespace {

// Removes element n of a level with one delimiter of its own; nullopt when
// it does not exist.
std::optional<std::string> DeleteAt(const std::string& s, char mark, int n) {
  const int count = s.empty() ? 0 : mvbDCount(s, std::string(1, mark));
  // No result means there was no such element, which differs from an empty result, where the only
  // element was removed.
  if (n < 1 || n > count) return std::nullopt;
  std::vector<size_t> at;
  for (size_t p = s.find(mark); p != std::string::npos; p = s.find(mark, p + 1)) at.push_back(p);
  const size_t start = n == 1 ? 0 : at[static_cast<size_t>(n - 2)] + 1;
  const size_t end = static_cast<size_t>(n) <= at.size() ? at[static_cast<size_t>(n - 1)] : s.size();
  // Has to come before the n == 1 case: with no mark after the element, end + 1 would lie past the
  // end of the string and substr would throw.
  if (count == 1) return std::string();
  if (n == 1) return s.substr(end + 1);
  // The mark before the element goes with it: deleting element 2 of "a^b^c" joins "a" and "^c".
  return s.substr(0, start - 1) + s.substr(end);
}

}  // namespace

std::string mvbDelete(const std::string& array, int attribute, int value, int sub_value) {
  if (attribute <= 0) return array;
  if (value <= 0) return DeleteAt(array, kAttributeMark, attribute).value_or(array);
  const std::string attribute_text = mvbExtract(array, attribute);
  if (attribute > mvbDCount(array, kAM)) return array;
  std::optional<std::string> changed;
  if (sub_value <= 0) {
    changed = DeleteAt(attribute_text, kValueMark, value);
  } else {
    if (value > mvbDCount(attribute_text, kVM)) return array;
    const std::optional<std::string> value_text = DeleteAt(mvbExtract(array, attribute, value), kSubValueMark, sub_value);
    if (value_text) changed = StepOneLevel(attribute_text, kValueMark, value, *value_text, false);
  }
  // Deleting an attribute's only value leaves the attribute empty but in place, so the later
  // attributes keep their numbers. A missing element leaves the array unchanged.
  return changed ? StepOneLevel(array, kAttributeMark, attribute, *changed, false) : array;
}

int mvbLocate(const std::string& x, const std::string& array, int16_t& element) {
  return LocateIn(x, array, kAttributeMark, "", element);
}
int mvbLocate(const std::string& x, const std::string& array, const std::string& order, int16_t& element) {
  return LocateIn(x, array, kAttributeMark, order, element);
}
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t& element) {
  return LocateIn(x, mvbExtract(array, attribute), kValueMark, "", element);
}
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, const std::string& order,
              int16_t& element) {
  return LocateIn(x, mvbExtract(array, attribute), kValueMark, order, element);
}
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t value, int16_t& element) {
  return LocateIn(x, mvbExtract(array, attribute, value), kSubValueMark, "", element);
}
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t value,
              const std::string& order, int16_t& element) {
  return LocateIn(x, mvbExtract(array, attribute, value), kSubValueMark, order, element);
}

std::string mvbOConv(const std::string& value, const std::string& code) {
  // The new line goes in front, so the deletion after the conversion removes it again and the
  // lines of outer work stay.
  mvbContext = "Performing '" + code + "' output conversion on '" + value + "'" + kAM + mvbContext;
  const std::string upper = codepage::ToUpper1252(code);
  std::string result;
  if (upper == "MCU")
    result = codepage::ToUpper1252(value);
  else if (upper == "MCL")
    result = codepage::ToLower1252(value);
  else
    result = mvbMessageSwitch != 0 ? std::to_string(mvbErrorMessage(-163)) : "-163";
  mvbContext = mvbDelete(mvbContext, 1);
  return result;
}

}  // namespace brev::extmeta
