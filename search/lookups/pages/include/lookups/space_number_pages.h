// The pages of the space number list: every SPCE record in the order of key
// 0 (space number), one row per space with the number (column 1), box type
// (2), records centre code (3), capacity (4) and space left (5), the numbers
// in decimal without leading zeros. The fills read no record beyond their
// rows: the ends come from the record layer's position tests.
#pragma once

#include <string>

#include "core/data_dictionary.h"
#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

inline constexpr int16_t kSpaceNumberLastColumn = 5;

// Reads at most `count` spaces after the key (from it, with `include_start`)
// onto the bottom of the page.
PageFill FillSpacesForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                           bool include_start);
// Reads at most `count` spaces before the key onto the top.
PageFill FillSpacesBackward(PageTable& page, const std::string& start, int count, int rows_per_page);

// A number field of the SPCE buffer (capacity, space left) as the lists
// show it: a 16-bit value in decimal.
std::string SpaceFigure(const core::FieldDescriptor& field);

// OK's read: the space of that number, left in the SPCE buffer.
bool FindSpace(const std::string& number);

}  // namespace brev::lookups
