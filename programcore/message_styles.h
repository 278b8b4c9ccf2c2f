// Message box styles for ShowMessage: the values the form runtime's message
// boxes read, spelled out here because the core does not link that runtime.
#pragma once

namespace brev::core {

inline constexpr int kMsgOkOnly = 0;
inline constexpr int kMsgCritical = 16;

}  // namespace brev::core
