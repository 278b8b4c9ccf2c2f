// The answers of the test control window, read from the loaded forms and the
// program's windows on the user-interface thread.
#pragma once

#include <string>
#include <vector>

namespace brev::formcontrol {

// The command's fields ("|"-separated, the first the command); an unknown
// command answers nothing.
std::string Answer(const std::vector<std::string>& fields);

}  // namespace brev::formcontrol
