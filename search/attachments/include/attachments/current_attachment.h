// The program-wide values the attachment and version windows share with
// their openers: the attachment being worked on, the context the opener
// called them in, and the component the internal viewer shows. Openers set
// them before a window loads; the windows read them while they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "attachments/version_control.h"

namespace brev::attachments {

// The attachment worked on: filled by the opener from a work area, or only
// its attachment number set (the other fields keep what they last held).
extern AttachmentEntry CurrentAttachment;
// The calling context of the attachment and version windows; 3 and 4 mean
// viewing, and every opener of this program sets 4.
extern int16_t AttachmentContext;
inline constexpr int16_t kViewingContext = 4;

// The component being viewed or added, filled by the opener before the
// internal viewer loads.
extern ComponentEntry CurrentComponent;
// The page files of the multi-page image being viewed or scanned, one
// single-page image file a page, numbered from 1 (index 0 is page 1).
extern std::vector<std::string> PageFiles;
// The page count of the multi-page image handed to the viewer.
extern int16_t PageCounter;

}  // namespace brev::attachments
