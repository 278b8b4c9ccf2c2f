// The VERS reads the write-back and the check-outs decide on. Writing work
// area 0 back to COMP, ATTS and VERS and to the component store is the
// version control's (VersionControl::SaveComponents and its sisters,
// version_control.h).
#pragma once

#include <cstdint>

namespace brev::attachments {

// Reads the version's VERS record into the record buffer, locked when asked;
// db_io_erc holds the status.
void ReadVersionRecord(int32_t document, int16_t attachment, int16_t version, bool lock);
// The highest version number of the attachment in VERS (0 when none).
int16_t HighestStoredVersion(int32_t document, int16_t attachment);

}  // namespace brev::attachments
