// Reading one attachment's versions and components afresh from VERS and
// COMP. The work areas hold the document as it was when it was loaded;
// another workstation may have checked a version out or in since, so a
// window that lists versions reads them again when it opens and before it
// writes a check-out, a cancel or a check-in.
#pragma once

#include <cstdint>

#include "attachments/version_control.h"

namespace brev::attachments {

// Brings the attachment's versions and components in every work area up to
// what VERS and COMP of the loaded document hold now: stored rows another
// workstation added are appended, rows it deleted go, and changed rows are
// taken over. Nothing changes while some area holds a change of the
// attachment's versions or components not yet written back, when the
// records cannot be read, or when the attachment was never written back.
// True when a version or component as a window lists it changed. When the
// records could not be read, `unread` (when given) takes the status of the
// read that failed, else 0.
bool RefreshAttachmentRows(int16_t attachment_no, int16_t* unread = nullptr);

// Whether a version shows the same in a list as the stored one: its line's
// texts and its check-out.
bool ListedAlike(const VersionEntry& listed, const VersionEntry& stored);

// Whether two entries show the same check-out: both free, or both checked
// out by the same user.
bool SameCheckOut(const VersionEntry& a, const VersionEntry& b);

}  // namespace brev::attachments
