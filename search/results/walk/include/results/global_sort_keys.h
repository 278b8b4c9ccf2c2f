// Sort records of the global search's prints: the record's sort value cut
// or padded to the code's width w, then its internal number as "00000000",
// so that equal values order by record number. File folder and document
// dates go in as their 4 stored bytes, box dates as "yyyymmdd".
#pragma once

#include <cstdint>
#include <string>

#include "results/list_labels.h"

namespace brev::results {

// The width of the sort value of a sort code; 0 for a code outside the
// kind's table (the record then holds the number alone).
int GlobalSortWidth(ListKind kind, int sort_code);
// The sort record of the hit; w + 8 blanks when its record cannot be read.
std::string MakeGlobalSortKey(ListKind kind, int sort_code, int32_t number);

inline std::string MakeFileSortKey(int sort_code, int32_t number) {
  return MakeGlobalSortKey(ListKind::Folders, sort_code, number);
}
inline std::string MakeDocSortKey(int sort_code, int32_t number) {
  return MakeGlobalSortKey(ListKind::Documents, sort_code, number);
}
inline std::string MakeBoxSortKey(int sort_code, int32_t number) {
  return MakeGlobalSortKey(ListKind::Boxes, sort_code, number);
}

}  // namespace brev::results
