// Commands that the file folder and document windows share: the record
// category details and the supplemental markings, both the program's single
// instances shown modal.
#pragma once

#include <array>
#include <string>

namespace brev::details {

// "Invalid Record Category" for a blank identifier; otherwise reads KWTH by
// the identifier (key 4) and shows KwdDetail when found.
void ShowRecordCategory(const std::string& category_id);
// Hands the codes to SupplementalForm through SupplementalMarkings.
void ShowSupplementalMarkings(const std::array<std::string, 10>& codes, const std::string& caption);

}  // namespace brev::details
