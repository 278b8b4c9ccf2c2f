// Decoded term vectors of this process, keyed by the stored bytes they were
// decoded from.
//
// Invariants: an entry is the exact decoding of its key, so a lookup that
// matches the stored bytes just read gives what decoding them would give. A
// vector rewritten on disk (by another process, or another database opened)
// has other stored bytes and misses: the cache never answers from stale data
// and needs no notice of changes. Only successful decodings are entered, so
// damaged data is a failed read every time. The accounted size (keys,
// vectors and bookkeeping) never passes the limit; the least recently used
// entries leave first. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vectors.h"

namespace brev::indexlib {

inline constexpr size_t kVectorCacheLimit = size_t(64) << 20;

// True and `out` filled when the decoding of these stored bytes is cached.
bool find_cached_vector(const uint8_t* stored, int length, TermVector& out);
// Enters the decoding of these stored bytes.
void cache_vector(const uint8_t* stored, int length, const TermVector& decoded);

// Test and benchmark seams: the limit in bytes (0 switches the cache off and
// empties it), the accounted size, and the number of entries.
void set_vector_cache_limit(size_t bytes);
size_t vector_cache_bytes();
size_t vector_cache_entries();
void clear_vector_cache();

}  // namespace brev::indexlib
