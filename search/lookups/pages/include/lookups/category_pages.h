// The pages of the record category list and what the details window reads:
// the terms of the keyword thesaurus in key order, a page at a time, under
// one term type or all, passing over scope-note continuation records and the
// terms the user may not see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::lookups {

// "KW", "DE", "FT"; any other type shows as its own letter.
std::string CategoryTypeCode(const std::string& type);

struct CategoryLine {
  std::string type;  // the type letter as read
  std::string id;    // record category ID, right-trimmed
  std::string term;  // right-trimmed
  int32_t record = 0;
  // Type code, a tab, ID, a tab, term.
  std::string Text() const;
};

// Where a page move starts: a listed line (its term and record), or a typed
// term with no record.
struct CategoryStart {
  std::string term;
  int32_t record = 0;
};

struct CategoryPage {
  std::vector<CategoryLine> lines;  // top to bottom
  bool previous = false;            // visible terms lie before the top line
  bool next = false;                // and after the bottom line
};

// One page of at most `lines` terms of type `filter` (blank: all types)
// from `start`: forward lists the start line's successors (the start term
// itself too when `include` or when the start has no record), backward its
// predecessors.
// A typed start beyond the last term lists the last term.
CategoryPage FillCategoryPage(char filter, bool forward, bool include, const CategoryStart& start, int lines);

// The outcome of choosing a forbidden term.
struct ForbiddenTermCheck {
  bool term_found = false;  // the forbidden term could be read back
  bool use_found = false;   // and its use term exists and may be seen
  std::string use_term;     // right-trimmed
};
ForbiddenTermCheck CheckForbiddenTerm(const std::string& term);

// Reads the term of type `type` into the KWTH buffer by key 0; true when found.
bool ReadCategoryTerm(const std::string& type, const std::string& term);

// What the details window shows of the term in the KWTH buffer.
struct TermDetails {
  std::string type, term, source, id, series, retention;
  std::string scope_notes;
  int32_t number = 0;
  std::string use_line;  // forbidden terms: type code, a blank, the use term (50 wide)
  std::vector<std::string> related, broader, narrower;  // relation lines, sorted
};
// Relation line: the term padded to 50, four blanks, its type code, right-trimmed.
std::string RelationLine(const std::string& term, const std::string& type);
// Fills `details` from the buffer and the reads it makes; the relation lists
// the type uses (K: R and N; D: R, B and N; F: the use term). Related terms
// and use terms the user may not see are left out.
TermDetails ReadTermDetails();

}  // namespace brev::lookups
