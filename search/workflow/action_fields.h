// Fields of the action file and of the documents file that the action table,
// the to-do list and the workflow status read.
#pragma once

#include "core/field_at.h"

namespace brev::workflow {


inline const core::FieldDescriptor kFileNo = core::FieldAt(kFact, 0, 20), kDocNo = core::FieldAt(kFact, 20, 4),
                                   kDue = core::FieldAt(kFact, 24, 4, core::kFieldDate),
                                   kCompleted = core::FieldAt(kFact, 28, 4, core::kFieldDate),
                                   kRequired = core::FieldAt(kFact, 33, 70), kOfficer = core::FieldAt(kFact, 133, 10),
                                   kPartNo = core::FieldAt(kFact, 147, 4), kType = core::FieldAt(kFact, 151, 10),
                                   kBudgeted = core::FieldAt(kFact, 161, 3, core::kFieldNumber),
                                   kUsed = core::FieldAt(kFact, 164, 3, core::kFieldNumber);

inline const core::FieldDescriptor kDocsFileNo = core::FieldAt(kDocs, 0, 20), kDocsDocNo = core::FieldAt(kDocs, 20, 4),
                                   kDocsRegNo = core::FieldAt(kDocs, 588, 10),
                                   kDocsPartNo = core::FieldAt(kDocs, 615, 4);

}  // namespace brev::workflow
