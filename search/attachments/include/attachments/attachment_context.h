// What the Version List tells its openers beside the shared attachment and
// context of current_attachment.h.
#pragma once

#include <cstdint>

#include "attachments/current_attachment.h"

namespace brev::attachments {

// True after a check-in of the Version List; cleared when it is activated.
extern bool VersionsCheckedIn;
// The viewing context of the attachment list (kViewingContext is the other).
inline constexpr int16_t kContextViewList = 3;
// True when the imaging viewer found at the Version List's load is the older
// one of the two the outside viewer launcher knows.
extern bool UseKodakViewer;

}  // namespace brev::attachments
