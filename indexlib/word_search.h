// Query tokens and word search: the cleaner and tokenizer shared by queries
// and record texts, and the reading of one term's vector.
#pragma once

#include <cstddef>
#include <vector>

#include "frame.h"
#include "search_token.h"
#include "vectors.h"

namespace brev::indexlib {

// Removes and blanks punctuation of an upper-case text in place.
void clean_query_text(char* text);

// Upper-cases and cleans a text as a tokenizer's first call does. Every
// token is then a piece of the text (at most its first 60 characters).
void prepare_token_text(char* text);

// Where a tokenizer stands in its text. A fresh cursor upper-cases and
// cleans the text on the first call; a started one reads a text that
// prepare_token_text has made ready.
struct TokenCursor {
  bool started = false;
  bool ended = false;  // the previous token ran to the end of the text
  size_t pos = 0;
};

// 1 with a token; 0 at the end (the token's kind is then kTokenEnd). The text
// is changed in place: token ends become zero bytes. Without `classify` the
// token's class and important-word number are left ordinary (the re-check
// compares texts only).
int next_search_token(char* text, SearchToken& token, int min_word_length, bool prefix,
                      TokenCursor& cursor, bool classify = true);

// The term vector of one token in a field group; 0 or the negative result of
// read_term_vector.
int load_term_vector(TermVector& out, const SearchToken& token, int field_group, Workspace& ws);

// Appends a term (phrase) or finds it (word line); null when out of memory.
QueryTerm* add_search_term(std::vector<QueryTerm>& terms, const char* text, int32_t kind,
                           int16_t important, bool phrase);

}  // namespace brev::indexlib
