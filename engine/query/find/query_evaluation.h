// Query evaluation: a query text into the current result list, by recursive
// descent over its tokens. Operators are applied as their operands are read
// (left-associative at each level); every term becomes a list from the index.
//
// Pass 0 only parses (syntax errors come before any index access); pass 1
// evaluates, once per chained index, ORing the results.
#pragma once

#include <string>

#include "engine/query/find/rlist.h"

namespace brev::engine {

bool Evaluate_Query(int pass, const std::string& text);
// One term of a query (synonym marks and auto-stem applied) into result;
// used by the English find too.
void Evaluate_Term_Text(const std::string& term, Rlist& result);

}  // namespace brev::engine
