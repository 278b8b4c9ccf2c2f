// The program scanner's source selection: the sources listed by name, the
// current one selected. OK (or a double click) takes the selected source,
// Cancel keeps the current one.
#pragma once

#include <string>
#include <vector>

namespace brev::scanner {

// The index of the chosen source, or -1 when the user cancelled.
int ChooseSourceInDialog(const std::vector<std::string>& sources, const std::string& current);

}  // namespace brev::scanner
