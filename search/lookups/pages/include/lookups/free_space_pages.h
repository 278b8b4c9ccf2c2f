// The scan of the free space search: the spaces of one box type in one
// records centre, most space left first (SPCE key 3: box type, records
// centre code, space left), read backward from space left 9999 until the
// box type changes. Every space is listed (no access test). A screen page
// re-scans the selection from its start and passes over the spaces before
// the page's first one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lookups/page_table.h"

namespace brev::lookups {

// Page rows: space number (1), capacity (2), space left (3).
inline constexpr int16_t kFreeSpaceLastColumn = 3;

// The codes a selection takes from its drop-down entries: the box type is
// the entry's first 10 characters, the records centre code its first 25
// (the padded code column) right-trimmed.
std::string BoxTypeOfEntry(const std::string& entry);
std::string CentreOfEntry(const std::string& entry);

// Calls `take` with each space of the selection in the SPCE buffer, in scan
// order, until it answers false; returns the number of spaces passed to it.
int32_t ScanFreeSpaces(const std::string& box_type, const std::string& centre, const std::function<bool()>& take);

struct FreeSpacePage {
  int32_t taken = 0;
  std::string first_space;    // the page's first space number
  std::string next_page_key;  // the space that begins the next page, "" when none
};

// One screen page of at most `page_size` - 1 spaces: from the selection's
// first space when `start` is empty and `new_selection`, otherwise from the
// space numbered `start` (none when no space has that number).
FreeSpacePage FillFreeSpacePage(PageTable& page, const std::string& box_type, const std::string& centre,
                                const std::string& start, bool new_selection, int page_size);

}  // namespace brev::lookups
