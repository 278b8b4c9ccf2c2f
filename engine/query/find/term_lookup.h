// One query term as a reference list: the vocabulary entry of the term, its
// posting chain read under every restriction of the find, and the expansion
// of wildcard, stem, prefix, substring and range terms over the vocabulary.
#pragma once

#include <cstdint>
#include <string>

#include "engine/query/find/rlist.h"

namespace brev::engine {

inline constexpr std::int32_t kExpansionBatchLimit = 1536;

// A caller that keeps only the references of documents another list holds
// (it ANDs or phrase-joins the term with that list) lets the reader leave
// the others out where that is cheaper. The term's find line still counts
// the whole chain: `whole_hit_runs` gets its hit runs when references were
// left out (else it stays -1).
struct Term_Narrowing {
  const Rlist* documents_of = nullptr;
  std::int32_t whole_hit_runs = -1;
  // The caller searches the term's list for its matches (a phrase join
  // gallops over it) rather than passing over all of it: kept references
  // shared whole cost it less than a narrowed copy, which is then made only
  // where they cannot be shared.
  bool searched = false;
};

// Exact lookup of one term.
void Lookup_Term(const std::string& term, Rlist& result, Term_Narrowing* narrowing = nullptr);
// Reads the posting chain whose newest block is first_block into result. A
// damaged chain is error 2029 with a detail naming the term.
void Read_Term_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                     Term_Narrowing* narrowing = nullptr);
// Expansion in mode '*' (prefix, suffix or substring wildcard, or a range
// between the bounds when lower is not empty) or '~' (same stem).
void Expand_Term(const std::string& term, char mode, Rlist& result, const std::string& upper, const std::string& lower,
                 bool remove_duplicates, Rlist& batch, Rlist& overflow);
void Finish_Expansion(Rlist& result, Rlist& batch, Rlist& overflow, bool remove_duplicates);
// Expand_Term and then Finish_Expansion, the last batch merged with the
// others at once.
void Evaluate_Expansion(const std::string& term, char mode, Rlist& result, const std::string& upper,
                        const std::string& lower, bool remove_duplicates);
void Evaluate_Range(const std::string& lower, const std::string& upper, Rlist& result);
void Evaluate_Prefixed_Term(const std::string& term, Rlist& result);
void All_Documents(Rlist& result);
bool Term_Is_Common(const std::string& term);
// "#" and the number of a canonical number key for the find messages.
std::string Format_Number_For_Message(const std::string& key);

}  // namespace brev::engine
