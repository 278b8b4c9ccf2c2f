// Writing work area 0 back to COMP, ATTS and VERS and to the component
// store. Each pass walks its table in entry order and acts by EntryState;
// the states stay as they are (the caller resets them after a good pass).
#pragma once

namespace brev::attachments {

// False after a record-layer stop (db_io_erc holds the status) or another
// failure; the entries from the failing one on are then in state 5.
bool SaveComponents();
bool SaveAttachments();
bool SaveVersions();

// A check-in's writes: components, attachments, then versions, in one
// record-layer transaction that is undone whole, with the files it stored,
// when any of them fails.
bool SaveCheckIn();

}  // namespace brev::attachments
