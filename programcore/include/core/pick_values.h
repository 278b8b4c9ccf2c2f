// What a pick list or a modal dialog tells the window that opened it. The
// opener clears the values before it shows the window and reads them after.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

// 1 and the chosen value after a pick list's OK; 0 and an empty text after
// its Cancel.
extern int16_t PickMade;
extern std::string PickedValue;
// 1 when a modal dialog ended with OK, 0 when it was cancelled or closed.
extern int16_t DialogOkFlag;

}  // namespace brev::core
