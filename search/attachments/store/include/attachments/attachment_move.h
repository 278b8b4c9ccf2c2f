// Moving an attachment's records to another document profile: a copy of its
// ATTS record under the target's next free attachment number, the target's
// attachment count raised by one, copies of its VERS and COMP records and of
// its addressee texts (EXT "T"), all in one record-layer transaction. The
// source records stay; they go when the attachment list's deletion is saved.
#pragma once

#include <cstdint>
#include <optional>

namespace brev::attachments {

// The new attachment number, or nullopt after the transaction was rolled
// back (db_io_erc holds the failing status; 4 when the source ATTS record is
// not there). Every record lock taken is released on every path.
std::optional<int16_t> MoveAttachmentRecords(int32_t source_document, int16_t attachment_no,
                                             int32_t target_bookmark);

}  // namespace brev::attachments
