// The pages of the old series number list: visible FILE records in the
// order of key 5 (old series number; folders sharing one come in record
// number order), folders without an old series number never listed. Row
// columns: 0 the record number, 1 the old series number as stored (30
// characters), 2 the four title levels joined by " - ". Because numbers
// repeat, a page move starts from a row's record number, not from its key.
#pragma once

#include <cstdint>
#include <string>

#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

inline constexpr int16_t kOldSeriesLastColumn = 2;

// `record` 0: from the key itself (included); else after that record.
PageFill FillOldSeriesForward(PageTable& page, const std::string& key, int32_t record, int count, int rows_per_page);
// Before the key, or before that record; a page filled backward holds up to
// `capacity` rows. `buffer_old_series` gets the old series number of the
// record the fill leaves in the FILE buffer.
PageFill FillOldSeriesBackward(PageTable& page, const std::string& key, int32_t record, int count, int capacity,
                               std::string& buffer_old_series);

// OK's read: the folder of that record number, when the user may see it;
// it is left in the FILE buffer.
bool ReadVisibleFolderAt(int32_t record);

}  // namespace brev::lookups
