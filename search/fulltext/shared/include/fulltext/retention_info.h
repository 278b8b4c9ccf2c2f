// Whether the document in the DOCS record buffer has anything the retention
// window would show: a status, a box holding it, a disposal code, an
// active-until date or an archive/destroy date.
#pragma once

namespace brev::fulltext {

// Reads the DOCS buffer the caller filled; consults the box contents (and
// leaves their buffers changed). Errors reach the caller.
bool HasRetentionInfo();

}  // namespace brev::fulltext
