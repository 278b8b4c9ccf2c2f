// Review dates of vital records: a review never falls on a weekend.
#pragma once

#include <cstdint>

#include "core/field_value.h"

namespace brev::core {

// The date plus the days, moved on to the Monday when that is a Saturday
// (+2) or a Sunday (+1). A value that is no date (the blank " ") stays " ".
core::FieldValue AddDaysSkippingWeekend(const core::FieldValue& date, int16_t days);

}  // namespace brev::core
