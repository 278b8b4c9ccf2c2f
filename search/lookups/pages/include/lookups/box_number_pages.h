// The pages of the box number list: visible BOX records in the order of key
// 0 (box number), one row per box with the number (column 1) and its
// description joined with the first line of its other content (column 2).
// The fills read no record beyond their rows: the ends come from the record
// layer's position tests. A box whose content cannot be read is listed with
// its description; `contents` keeps the failure for the window to tell once.
#pragma once

#include <string>

#include "core/locations.h"
#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

inline constexpr int16_t kBoxNumberLastColumn = 2;

// Reads at most `count` visible boxes after the key (from it, with
// `include_start`) onto the bottom of the page.
PageFill FillBoxesForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                          bool include_start, core::BoxContentTexts& contents);
// Reads at most `count` visible boxes before the key onto the top.
PageFill FillBoxesBackward(PageTable& page, const std::string& start, int count, int rows_per_page,
                           core::BoxContentTexts& contents);

// Column 2 of the box in the BOX buffer: the description (control
// characters as blanks), " - " and the other content cut to 100 characters;
// the other content alone when there is no description.
std::string BoxDisplayText(core::BoxContentTexts& contents);

// OK's read: the box of that number, visible, left in the BOX buffer.
bool FindVisibleBox(const std::string& number);

}  // namespace brev::lookups
