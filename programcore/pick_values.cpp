/*
 * Defines the shared pick and dialog variables, initially zero or empty.
 */
#include "core/pick_values.h"

namespace brev::core {

int16_t PickMade = 0;
std::string PickedValue;
int16_t DialogOkFlag = 0;

}  // namespace brev::core
