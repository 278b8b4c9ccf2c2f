// Reading one attachment's versions and components afresh from VERS and
// COMP. The work areas hold the document as it was when it was loaded;
// another workstation may have checked a version out or in since, so a
// window that lists versions reads them again when it opens and before it
// writes a check-out, a cancel or a check-in
// (VersionControl::RefreshAttachmentRows, version_control.h). What the
// refresh compares by:
#pragma once

#include "attachments/work_area_entries.h"

namespace brev::attachments {

// Whether a version shows the same in a list as the stored one: its line's
// texts and its check-out.
bool ListedAlike(const VersionEntry& listed, const VersionEntry& stored);

// Whether two entries show the same check-out: both free, or both checked
// out by the same user.
bool SameCheckOut(const VersionEntry& a, const VersionEntry& b);

}  // namespace brev::attachments
