// Word hashing, conflation and important words.
//
// The hash must give exactly the vector numbers the index builder used, so
// every table and every floating-point step is fixed; this unit is compiled
// without contraction of multiply-add.
#pragma once

#include <cstdint>
#include <string>

#include "search_token.h"

namespace brev::indexlib {

inline constexpr int kHashedVectors = 6163;

// Strips common English suffixes by the fixed rule table (upper-case word).
void conflate_word(std::string& word);

double word_seed(const SearchToken& token);
double sound_seed(const SearchToken& token);
double code_seed(const SearchToken& token);

// out[0..2] receive vector numbers 1 to 6,163; out[3] is 0.
void hash_vector_numbers(int16_t out[4], int field_group, int32_t kind, double first_seed,
                         double second_seed);
void token_vector_numbers(const SearchToken& token, int16_t out[4], int field_group,
                          bool conflate, bool sound_alike);

// Vector number of important word k (1 to 30) in a field group.
inline int important_vector_number(int field_group, int k) { return kHashedVectors + 30 * field_group + k; }

}  // namespace brev::indexlib
