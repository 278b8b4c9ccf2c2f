// The query operators as merges of two reference lists, the precedence class
// of a query token and the grammar of the proximity tokens.
//
// Every merge builds a fresh list in descending order, gives it the sum of
// both counters, exchanges it into the left operand and freezes it; the
// right operand is left to the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/query/find/rlist.h"

namespace brev::engine {

enum Token_Class : int {
  kClassOpen = 0,
  kClassClose = 1,
  kClassOperator = 2,      // AND OR NOT XOR ... ..
  kClassParagraphNear = 3, // backslash forms
  kClassWordNear = 4,      // EXCEPT IN TO and slash forms
  kClassLabel = 5,
  kClassTerm = 6,
  kClassAborted = 7,
};

int Classify_Query_Token(const std::string& token);
// The class of a token as Classify_Query_Token gives it outside an interrupt.
int Query_Token_Class(const std::string& token);
// True when the token is a well-formed proximity form of the mark ('/' or
// '\\'); errors 315 and 316 otherwise.
bool Parse_Proximity_Token(const std::string& token, char mark, std::int32_t& lower, std::int32_t& upper);
// Combines left and right by the operator token into left. An operator
// outside the vocabulary: internal error "HrMan20" unless `from_host`, where
// it does nothing.
void Apply_Rlist_Operator(const std::string& token, Rlist& left, Rlist& right, bool from_host = false);

void Or_Rlists(Rlist& left, Rlist& right);
// The same merge carried to its end whatever the interrupt says (for merges
// the caller owes in full: their lists were gathered before the interrupt).
void Or_Rlists_Whole(Rlist& left, Rlist& right);
// The union of the lists into the first (the others are removed) by
// Or_Rlists two at a time from the two shortest (the cost of a merge is the
// length of both, so a long list is merged a few times, not once for every
// other list); an interrupt stops it between merges.
void Or_Rlists_Shortest_First(std::vector<Rlist>& lists);
// The same union: descending lists are merged in one pass, with the answer
// of Or_Rlists merging them in any order (each reference as often as the
// list holding it most often holds it, the counters of the lists holding
// references added up, a fresh header when two or more hold references);
// lists out of order, a curfew, or fewer than two lists holding references
// take Or_Rlists_Shortest_First.
void Or_Many_Rlists(std::vector<Rlist>& lists);
// True when no reference of the list is greater than the one before it.
bool References_Descending(const Rlist& list);
bool References_Descending(std::span<const Hit_Reference> references);
void And_Rlists(Rlist& left, Rlist& right);
void Not_Rlists(Rlist& left, Rlist& right);
void Xor_Rlists(Rlist& left, Rlist& right);
void Except_Rlists(Rlist& left, Rlist& right);
void Paragraph_Proximity(Rlist& left, Rlist& right, std::int32_t lower, std::int32_t upper);
void Word_Proximity(Rlist& left, Rlist& right, std::int32_t lower, bool join, std::int32_t upper);
void Followed_By_Nearest(Rlist& left, Rlist& right);
void Ordered_In_Document(Rlist& left, Rlist& right);
void Between_Labels(Rlist& start, Rlist& term, Rlist& end);
// Sorts references from `first` to the end into descending order.
void Sort_Rlist_Tail(Rlist& list, std::int32_t first);

}  // namespace brev::engine
