// Running the searches' statements on an ADO connection of their own
// (BuildConnectionString, opened and released per search) and handing the
// internal numbers found to the result lists.
//
// Only stored numbers are counted: a row whose first column is no number
// above 0 counts in neither the stored nor the found count, so the count
// handed over always equals the entries stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "extmeta/bound_statement.h"

namespace brev::extmeta {

// Program-wide hand-over lists, entry 0 unused: 8-character internal
// numbers (digits, blank-padded). Each search replaces its own list; an
// open result list works on the copy it took when it loaded.
extern std::vector<std::string> ExtendedMatchNumbers;
extern std::vector<std::string> MatchedDocumentNumbers;

// The most numbers the extended search hands over: the core's SortLimit
// (500 when "C00" cannot be read, never 0). The addressee search keeps 500.
int16_t ResultListLimit();
inline constexpr int16_t kAddresseeLimit = 500;

struct SearchRun {
  bool ok = false;
  int16_t stored = 0;  // m: entries stored (at most the limit)
  int32_t found = 0;   // c: every number above 0 the query answered
  std::string error;   // the back end's message when !ok
};

// Runs the statement and fills `numbers` (reset first) with at most `limit`
// entries. The statement's text is traced, never its values.
SearchRun RunExtendedSearch(const BoundStatement& statement);
SearchRun RunAddresseeQuery(const BoundStatement& statement);

// The walk of one statement on an open connection (its dialect tells how
// the first column is read): `count_beyond` counts the numbers past the
// limit, else the walk stops there.
SearchRun RunStatementOn(ado::Connection& connection, const BoundStatement& statement,
                         std::vector<std::string>& numbers, int16_t limit, bool count_beyond);

// How many statements the searches have sent to a connection (tests tell by
// it that a refused input ran none).
int64_t SearchStatementsRun();

// "The search could not be run: " + the back end's message.
std::string SearchFailureMessage(const SearchRun& run);

}  // namespace brev::extmeta
