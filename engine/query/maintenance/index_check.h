// The index checker: walks every structure of an open index (the header, the
// catalogue, both trees, each word's reference chain and the block file's
// directory and free spaces) and reports each place where they disagree as a
// message line. It reads and reports; it never repairs.
//
// What a sound index holds:
// - The header's counts equal what the structures hold: the common words (the
//   vocabulary's entries under \x01 without a chain), the total and indexed
//   words (sums over the named catalogue records), and the entries of the
//   vocabulary and of the names tree (the latter also the number of named
//   records). The header's document count is compared as well, but a
//   difference there is shown, not failed.
// - Each names-tree entry points at the catalogue record of that name.
// - Each word's chain runs from its newest block to its first without a loop
//   or an unreadable block. Each block holds more than two nybbles, is exactly
//   as long as its nybbles and its header need, and holds whole numbers. The
//   references, read newest first, descend by document, paragraph and word;
//   their count is the vocabulary entry's count, and the counts of all words
//   add up to the header's indexed words.
// - No byte of the block file is claimed twice (by two blocks, a block and a
//   free space, or two free spaces) and every block and free space lies
//   inside the file. An index optimised for CD has no directory or free space
//   and skips this rule.
// A failed count or chain rule is followed by "DATABASE FAILS INTEGRITY
// CHECK". The light check stops after the counts.
#pragma once

#include <functional>
#include <string>

#include "engine/frame/database_state.h"
#include "engine/query/maintenance/index_walks.h"

namespace brev::engine {

// Checks the open index; `lite` checks only the header's counts.
void Check_Database(IndexStore& store, bool lite);

// The shape rules of one chain block (enough nybbles, the length they need),
// each broken rule a line given to `send`; other reports share them.
void Report_Block_Shape(const std::string& key, const ChainBlock& b,
                        const std::function<void(const std::string&)>& send);

}  // namespace brev::engine
