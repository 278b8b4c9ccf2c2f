// The restriction criteria of a matched-records list held against the
// record current in the list's file buffer (DOCS, FILE or BOX; for a
// document also its folder, made current by ReadParentFile).
//
// The first failing test ends the check; a test whose label restricts
// nothing reads no field. A date label that names no date raises
// forms::RunTimeError 13 for the caller's handler.
#pragma once

#include <cstdint>

#include "results/list_labels.h"

namespace brev::results {

// 1 when every criterion label holds its no-restriction value, else 0.
int16_t NoRestrictionCriteria(ListKind kind, const ListLabels& labels);
// 0 when the current record passes, -1 when it fails.
int16_t CheckRestrictions(ListKind kind, const ListLabels& labels);
// The same for labels known to restrict (NoRestrictionCriteria 0): a walk
// asks NoRestrictionCriteria once for its labels, not once a record.
int16_t CheckRestrictionCriteria(ListKind kind, const ListLabels& labels);

}  // namespace brev::results
