/*
 * Runs a search statement and collects the record numbers in its first column. Run opens a
 * connection and passes it to RunStatementOn, which filters, counts and stores the rows. Failures
 * come back as text in the SearchRun instead of as exceptions. Each run replaces the whole list it
 * fills, so a caller that needs the earlier numbers must copy them first.
 */
#include "extmeta/search_runs.h"

#include <exception>
#include <optional>

#include "ado/ado.h"
#include "core/session.h"
#include "core/sql_literals.h"
#include "core/texts.h"

namespace brev::extmeta {

// Entry 0 is an empty placeholder, so the first number found is at index 1.
std::vector<std::string> ExtendedMatchNumbers{""};
std::vector<std::string> MatchedDocumentNumbers{""};

namespace {

int64_t statements_run = 0;

// The internal number of a row's first column: the digits of a number above
// 0 (at most 8 of them), else nothing.
std::optional<std::string> StoredNumber(const std::optional<std::string>& column, bool sql_server) {
  if (!column) return std::nullopt;
  // Only SQL Server gives the column as plain text; for other dialects it is decoded from
  // hexadecimal first.
  std::string digits = core::Trim(sql_server ? *column : core::HexToStr(*column));
  if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  if (digits.find_first_not_of('0') == std::string::npos) return std::nullopt;
  return core::PadToLength(digits, 8);
}

SearchRun Run(const BoundStatement& statement, std::vector<std::string>& numbers, int16_t limit, bool count_beyond) {
  // Cleared before connecting, so a failed connection cannot leave the numbers of an earlier
  // search behind.
  numbers.assign(1, "");
  try {
    ado::Connection connection;
    connection.Open(core::BuildConnectionString(), "", "");
    return RunStatementOn(connection, statement, numbers, limit, count_beyond);
  } catch (const std::exception& error) {
    SearchRun run;
    run.error = error.what();
    return run;
  }
}

}  // namespace

SearchRun RunStatementOn(ado::Connection& connection, const BoundStatement& statement,
                         std::vector<std::string>& numbers, int16_t limit, bool count_beyond) {
  SearchRun run;
  numbers.assign(1, "");
  try {
    core::TraceMsg(statement.text);
    ado::Recordset records;
    // Counted before the statement is opened, so one that fails counts too.
    ++statements_run;
    records.Open(statement.text, connection, statement.values);
    const bool sql_server = connection.Dialect() == 'S';
    for (; !records.Bof() && !records.Eof(); records.MoveNext()) {
      const std::optional<std::string> number = StoredNumber(records.Field(0), sql_server);
      if (!number) continue;
      // With a limit of 100 and 130 usable rows, counting beyond gives found 130 and stored 100;
      // otherwise reading stops with both at 100.
      if (run.stored >= limit && !count_beyond) break;
      ++run.found;
      if (run.stored < limit) {
        ++run.stored;
        numbers.push_back(*number);
      }
    }
    records.Close();
    run.ok = true;
  } catch (const std::exception& error) {
    // A failure partway discards the numbers already stored, so a partial list is not taken for a
    // result.
    numbers.assign(1, "");
    run = SearchRun{};
    run.error = error.what();
  }
  return run;
}

int16_t ResultListLimit() { return core::SortLimit; }

SearchRun RunExtendedSearch(const BoundStatement& statement) {
  return Run(statement, ExtendedMatchNumbers, ResultListLimit(), true);
}

SearchRun RunAddresseeQuery(const BoundStatement& statement) {
  return Run(statement, MatchedDocumentNumbers, kAddresseeLimit, false);
}

int64_t SearchStatementsRun() { return statements_run; }

std::string SearchFailureMessage(const SearchRun& run) { return "The search could not be run: " + run.error; }

}  // namespace brev::extmeta
