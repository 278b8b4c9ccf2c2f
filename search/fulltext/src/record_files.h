// The component field that both the hit list and the viewer read.
#pragma once

#include "core/field_at.h"

namespace brev::fulltext {

inline const core::FieldDescriptor kCompFileName = core::FieldAt(kComp, 20, 256);

}  // namespace brev::fulltext
