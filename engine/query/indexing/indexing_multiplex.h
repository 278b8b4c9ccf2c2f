// The multiplex codes of scanning and indexing.
#pragma once

namespace brev::engine {

// Called once at engine start-up.
void Register_Indexing_Codes();

}  // namespace brev::engine
