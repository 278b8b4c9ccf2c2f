// The keyword search of one records database for the global search: the
// database selected, its options, noise and important words loaded, one or
// two lines of words searched in the index and the sets joined on the index
// library's result stack.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brev::app {

// Set by the global search form before it calls SearchDatabase_New.
extern std::string GlobalWords1;
extern std::string GlobalWords2;
extern std::string GlobalOperator;          // "1" Or, "2" And, "3" But not
extern std::array<int16_t, 5> GlobalTargets;  // entries 1-4: folders, authors, abstracts, boxes

// kind: 0 file folders, 1 documents, 2 boxes; row: the DatabaseList row (0-based).
// -1: the set is on the result stack, `estimate` its size, the searched
// database selected with its files open. 0: failed (after its messages),
// the program's own database selected again.
int16_t SearchDatabase_New(const std::string& directory, const std::string& prefix, int16_t& kind, int32_t& estimate,
                           int16_t& row);
int16_t CombineIndexSets(const std::string& op, int16_t& row);

}  // namespace brev::app
