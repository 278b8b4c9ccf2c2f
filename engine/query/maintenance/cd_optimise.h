// CD optimisation: a freshly rebuilt index turned into its read-only form for
// slow media. TARQ.IXB holds the header, then every block n as a 2-byte
// length and its bytes at address(n) = 3,327 + 2n + the stored lengths of
// blocks 0..n-1, with every block number inside the index replaced by its
// address; TARQ.IXA keeps its record 0 only; catalogue records lose their
// word-hash set (484 bytes). With COMPRESS, reference blocks, tree pages and
// checkpoint blocks are Huffman-coded (their 2-byte length is then a bit count)
// and the three decode trees follow the last block.
//
// It works on the complete side files of the rebuild, which stay side files
// until the rebuild swaps them in: a stop or a failure leaves the old index.
#pragma once

#include <string>

#include "engine/query/maintenance/index_rebuild.h"

namespace brev::engine {

// Converts the side index `side_base` ("<folder>TARQNEW") whose blocks lie in
// `ranges`; false (with the error raised) when it did not complete.
bool CD_Optimise_Index(const std::string& side_base, const Rebuild_Block_Ranges& ranges, bool compress);

}  // namespace brev::engine
