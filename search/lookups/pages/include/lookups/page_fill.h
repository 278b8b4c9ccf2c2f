// What a fill of a paged list found out besides its rows: whether visible
// records lie before row 1 and after the last row. Each list computes these
// by its own rule (look-back and look-ahead reads, or the record layer's
// position tests); the window turns them into its paging buttons.
#pragma once

namespace brev::lookups {

struct PageFill {
  int added = 0;            // rows the fill put on the page
  bool more_before = true;  // "&PrvPage" and "&<" may find rows
  bool more_after = true;   // "&NxtPage" and "&>" may find rows
};

}  // namespace brev::lookups
