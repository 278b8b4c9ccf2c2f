// The result stack of a workspace: one vector per search line, combined in
// postfix order by the set operations.
#pragma once

#include "frame.h"

namespace brev::indexlib {

void push_vector(Workspace& ws, const TermVector& v);
// 1 when a vector was removed (copied to destination first); 0 when the
// stack was empty (destination, if any, gets all zeros).
int pop_vector(Workspace& ws, TermVector* destination);
void clear_vector_stack(Workspace& ws);

}  // namespace brev::indexlib
