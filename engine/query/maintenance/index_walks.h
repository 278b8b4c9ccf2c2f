// Walks over an open index for the checker and the support reports: the
// vocabulary in key order and the catalogue's records (and, from the chain
// unit, a word's reference chain as stored). Every walk stops when the command
// is aborted.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/frame/database_state.h"
#include "engine/query/chain/stored_chain_walk.h"

namespace brev::engine {

// Every vocabulary entry in key order.
void For_Each_Word(IndexStore& store, const std::function<void(const TreeNextResult&)>& visit);

// Every catalogue record from the first, named or not, with its number.
void For_Each_Document(IndexStore& store, const std::function<void(std::int32_t, const TDocumentRecord&)>& visit);

}  // namespace brev::engine
