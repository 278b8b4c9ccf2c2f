/*
 * Holds the scanner's shared activity flag and builds the names container members are stored
 * under.
 */
#include "engine/readers/frame/scan_members.h"

#include <algorithm>

#include "engine/frame/short_strings.h"

namespace brev::engine {

Scan_Activity& Scanning() { return State().Part<Scan_Activity>(); }

std::string Make_Container_Member_Name(const std::string& container, const std::string& member) {
  if (container.empty() || container.back() != ']') return container + " (" + member + ")";
  const std::size_t bracket = container.rfind('[');
  const std::string before = Trim_Blanks(container.substr(0, bracket));
  const std::string key = container.substr(bracket);
  // Name, key and member share 247 characters: a 10-character member and a 5-character key leave a
  // name width of 232.
  const int width = 247 - static_cast<int>(member.size()) - static_cast<int>(key.size());
  return Pad_Right(before, std::max(width, 0)) + key + " (" + member + ")";
}

}  // namespace brev::engine
