// Sorting the To Do form's action table by its fixed key sequence, with dates
// compared as dates and replies kept behind the other actions.
#pragma once

#include <cstdint>

#include "core/grid_table.h"

namespace brev::core {

// 1 when row a goes before row b in ascending order, -1 after, 0 undecided.
// `view` picks the key columns: 0 -> 3,2,1,5 (action type in 5); 1 ->
// 3,2,1,4,7 (action type in 7); other -> 3,2,1,7 (no action type).
int16_t CompareTableRows(int16_t a, int16_t b, const GFTableStorage& table, const GFColumnTypes& kinds,
                         int16_t view);

// Reorders rows lo to hi (whole rows, columns 0 to LastColumn). `ascending`
// non-zero sorts ascending; descending inverts every key.
void SortTable(int16_t lo, int16_t hi, GFTableStorage& table, const GFTable& descriptor,
               const GFColumnTypes& kinds, int16_t view, int16_t ascending);

}  // namespace brev::core
