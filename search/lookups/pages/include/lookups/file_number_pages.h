// The pages of the file folder number list: visible FILE records in the
// order of key 0 (number, then part), one row per record with the number
// (column 1), the part as stored (2) and the four title levels joined by
// " - " (3). Forward fills look back one visible record before their start
// key and ahead one after their last row; backward fills look back one more.
#pragma once

#include <string>

#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

inline constexpr int16_t kFileNumberLastColumn = 3;

// A part as the key takes it: 1 to 4 digits zero-padded to 4, any other
// text unchanged.
std::string PartKey(const std::string& part);

// Reads at most `count` visible records after the key (from it, with
// `include_start`) onto the bottom of the page.
PageFill FillFileNumbersForward(PageTable& page, const std::string& number, const std::string& part, int count,
                                int rows_per_page, bool include_start);
// Reads at most `count` visible records before the key onto the top.
PageFill FillFileNumbersBackward(PageTable& page, const std::string& number, const std::string& part, int count,
                                 int rows_per_page);

// OK's lookups; each leaves the folder found in the FILE buffer.
// The latest visible part of a number: the part as stored, or nothing.
bool FindLatestVisiblePart(const std::string& number, std::string& part);
// A typed part: 1 to 4 digits, read on key 0; false for any other text, a
// missing folder or a withheld one.
bool FindVisibleFolder(const std::string& number, const std::string& part);

// The title column of a FILE record in the buffer.
std::string JoinedTitle();

}  // namespace brev::lookups
