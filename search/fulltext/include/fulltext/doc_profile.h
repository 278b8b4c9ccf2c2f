// Opening the detail window of a found document by its registration number.
#pragma once

#include <string>

namespace brev::fulltext {

// Shows "Loose Document Detail" or "Document attached to a file" for the
// document, or tells why not (no such document, or one the user may not see).
void ViewDocProfile(const std::string& registration);

}  // namespace brev::fulltext
