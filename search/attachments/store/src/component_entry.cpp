/*
 * Checks that a stored component name is digits, one backslash, digits, one dot and a short
 * extension, and brings original names into the upper-case, right-trimmed form in which they are
 * looked up.
 */
#include "attachments/component_entry.h"

#include "codepage/codepage.h"
#include "core/texts.h"

namespace brev::attachments {

bool IsValidStoredName(const std::string& name) {
  auto digits = [&](size_t from, size_t to) {
    // An empty run counts as no number, so "\1.TIF" is refused while "00000001\00010001.TIF"
    // passes.
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
  };
  const size_t slash = name.find('\\');
  const size_t dot = name.find('.');
  if (slash == std::string::npos || dot == std::string::npos || dot < slash) return false;
  if (name.find('\\', slash + 1) != std::string::npos || name.find('.', dot + 1) != std::string::npos) return false;
  const size_t extension = name.size() - dot - 1;
  // One to nine characters, ASCII letters and digits only.
  if (extension < 1 || extension > 9) return false;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return digits(0, slash) && digits(slash + 1, dot);
}

std::string StoredOriginalName(const std::string& original_name) {
  return core::TrimRight(codepage::ToUpper1252(original_name));
}

}  // namespace brev::attachments
