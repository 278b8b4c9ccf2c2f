// Writing work area 0 back to COMP, ATTS and VERS and to the component
// store. Each pass walks its table in entry order and acts by EntryState;
// the states stay as they are (the caller resets them after a good pass).
#pragma once

#include <cstdint>

namespace brev::attachments {

// False after a record-layer stop (db_io_erc holds the status) or another
// failure; the entries from the failing one on are then in state 5.
bool SaveComponents();
bool SaveAttachments();
bool SaveVersions();

// SaveComponents copies the files it stores under hidden names and gives
// them their stored names at its end (a failed pass leaves none).

// A check-in's writes: components, attachments, then versions, in one
// record-layer transaction that is undone whole when any of them fails; the
// attachments' counts are then counted from their stored versions. Its new
// files take their stored names only once the commit went through, and the
// files they replace go after them.
bool SaveCheckIn();

// Reads the version's VERS record into the record buffer, locked when asked;
// db_io_erc holds the status.
void ReadVersionRecord(int32_t document, int16_t attachment, int16_t version, bool lock);
// The highest version number of the attachment in VERS (0 when none).
int16_t HighestStoredVersion(int32_t document, int16_t attachment);

}  // namespace brev::attachments
