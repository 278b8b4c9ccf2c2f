// The program-wide values through which the openers of the attachment and
// version windows tell those windows what to show, and the windows tell
// their openers how they ended.
#pragma once

#include <cstdint>

#include "attachments/version_control.h"

namespace brev::attachments {

// The attachment being worked on; an opener fills it before it opens the
// Version List (the attachment-name list sets only its number).
extern AttachmentEntry CurrentAttachment;
// True after a check-in of the Version List; cleared when it is activated.
extern bool VersionsCheckedIn;
// The calling context of the attachment and version windows: 3 and 4 ask for
// their viewing use (every opener of this program sets 4).
extern int16_t AttachmentContext;
inline constexpr int16_t kContextViewList = 3, kContextView = 4;
// True when the imaging viewer found at the Version List's load is the older
// one of the two the outside viewer launcher knows.
extern bool UseKodakViewer;

}  // namespace brev::attachments
