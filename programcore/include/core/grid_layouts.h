// Each user's column layout of every list view and the sort settings of the
// word and phrase search forms, kept in UCFG under the user's id and the grid
// or form number. A missing record leaves the designed layout in place.
#pragma once

#include <cstdint>

namespace brev::forms {
class ListView;
}

namespace brev::core {

void LoadGridLayout(forms::ListView& list, int16_t grid);
// Writes only when the layout differs from the stored one.
void SaveGridLayout(forms::ListView& list, int16_t grid);
bool LoadSearchFormSettings(int16_t form, int16_t& sort_choice, int16_t& sort_order);
void SaveSearchFormSettings(int16_t form, int16_t sort_choice, int16_t sort_order);
// The last column header takes the list view's own width.
void FitLastColumn(forms::ListView& list);
int16_t GFRowsPerPage(forms::ListView& list);

}  // namespace brev::core
