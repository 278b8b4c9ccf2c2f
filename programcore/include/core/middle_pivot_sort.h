// The quicksort that the list tables and the parallel arrays share: the pivot
// is a copy of the middle element ((first + last) / 2 rounded half to even),
// the scans stay inside first..last, and equal elements may change places.
#pragma once

#include <utility>

namespace brev::core {

// pivot_at(m) copies the pivot; before(i, pivot) says element i goes before
// it; after(pivot, j) says the pivot goes before element j; swap(i, j).
template <typename PivotAt, typename Before, typename After, typename Swap>
void MiddlePivotSort(int first, int last, PivotAt pivot_at, Before before, After after, Swap swap) {
  while (first < last) {
    const int sum = first + last;
    int middle = sum / 2;
    if (sum % 2 != 0 && middle % 2 != 0) ++middle;
    const auto pivot = pivot_at(middle);
    int i = first, j = last;
    while (i <= j) {
      while (i < last && before(i, pivot)) ++i;
      while (j > first && after(pivot, j)) --j;
      if (i <= j) {
        swap(i, j);
        ++i;
        --j;
      }
    }
    // The smaller part recursively, the larger one in this loop.
    if (j - first < last - i) {
      if (first < j) MiddlePivotSort(first, j, pivot_at, before, after, swap);
      first = i;
    } else {
      if (i < last) MiddlePivotSort(i, last, pivot_at, before, after, swap);
      last = j;
    }
  }
}

}  // namespace brev::core
