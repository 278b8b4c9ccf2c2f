// Named points inside long runs at which a test can stop the process dead,
// as a power loss or a kill would: when the environment variable
// OMBREL_TEST_STOP_POINT names the point, reaching it ends the process with
// SIGKILL. Unset (the normal case) a point costs one lookup.
#pragma once

#include <string_view>

namespace brev::engine {

inline constexpr char kTestStopPointVariable[] = "OMBREL_TEST_STOP_POINT";
inline constexpr char kStopMidAddressPass[] = "ADDRESS_PASS";
inline constexpr char kStopBetweenRenames[] = "BETWEEN_RENAMES";

void Test_Stop_Point(std::string_view name);

}  // namespace brev::engine
