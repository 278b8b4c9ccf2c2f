/*
 * Ends the process by SIGKILL, so no handler, destructor or buffer flush runs first.
 */
#include "engine/frame/test_stop_points.h"

#include <csignal>
#include <cstdlib>

namespace brev::engine {

void Test_Stop_Point(std::string_view name) {
  const char* wanted = std::getenv(kTestStopPointVariable);
  if (wanted != nullptr && name == wanted) std::raise(SIGKILL);
}

}  // namespace brev::engine
