// What the global search shares with the result lists it opens: whether its
// window is loaded, the database a list walks for it, and the estimate of
// the target and database row it listed last.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

extern int16_t GlobalSearchOpen;    // -1 while the global search window is loaded
extern std::string ListDbDir;       // folder of the database being listed or printed
extern std::string ListDbPrefix;    // its 3-character file prefix
extern std::string ListDbName;      // its name in report headers ("STANDARD" for boxes)
extern int32_t LastGlobalEstimate;  // 0 until a row was listed; the documents list reads and clears it

}  // namespace brev::core
