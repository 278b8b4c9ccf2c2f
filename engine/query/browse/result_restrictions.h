// Restrictions on the result of a find before its documents are listed: a
// maximum number of documents and the per-document check of the outside
// authorisation library (TARQauth.dll). Both keep whole documents.
#pragma once

#include <cstdint>

#include "engine/query/find/rlist.h"

namespace brev::engine {

// Keeps the first `maximum` documents in list order (0: no limit).
void Limit_Result_Documents(Rlist& list, std::int32_t maximum);
// Keeps the documents the authorisation library lets the user open. With
// ENFORCESECURITYVISIBILITY on and no check bound, no document passes.
void Authorise_Result_Documents(Rlist& list);
void Unload_Authorisation_Module();

void Set_Maximum_Found_Documents_Worker(std::int32_t limit);

// Called once at engine start-up. Lets the finds restrict their results.
void Install_Result_Restrictions();

}  // namespace brev::engine
