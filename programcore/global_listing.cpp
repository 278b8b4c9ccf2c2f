/*
 * Defines the program-wide listing values, each starting at zero or empty.
 */
#include "core/global_listing.h"

namespace brev::core {

int16_t GlobalSearchOpen = 0;
std::string ListDbDir;
std::string ListDbPrefix;
std::string ListDbName;
int32_t LastGlobalEstimate = 0;

}  // namespace brev::core
