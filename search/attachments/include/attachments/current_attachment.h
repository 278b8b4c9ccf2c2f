// The program-wide values the attachment and version windows share with
// their openers: the attachment being worked on and the context the opener
// called them in. Openers set them before a window loads; the windows read
// them while they run.
#pragma once

#include <cstdint>

#include "attachments/version_control.h"

namespace brev::attachments {

// The attachment worked on: filled by the opener from a work area, or only
// its attachment number set (the other fields keep what they last held).
extern AttachmentEntry CurrentAttachment;
// The calling context of the attachment and version windows; 3 and 4 mean
// viewing, and every opener of this program sets 4.
extern int16_t AttachmentContext;
inline constexpr int16_t kViewingContext = 4;

}  // namespace brev::attachments
