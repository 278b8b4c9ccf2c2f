// The alignment numbers of labels, text boxes, list view columns and grid
// columns (0 left, 1 right, 2 centre) as Qt alignments.
#pragma once

#include <Qt>

namespace brev::forms {

inline Qt::Alignment AlignmentOf(int alignment) {
  switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace brev::forms
