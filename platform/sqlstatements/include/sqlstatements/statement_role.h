// How a server session must treat a statement it was handed: one that ends a
// transaction, one known to only read, which may be sent again when its
// session was cut under it, or any other, which never runs twice.
//
// The rule errs on the safe side: a statement is a read only when nothing in
// it can have an effect. Its text is lexed as the server lexes it
// (sql_tokens.h: comments, dollar quotes, E'' strings, quoted names), and
// what the text alone cannot tell (whether a name is a table or a view over
// nextval, whether a plain function's or operator's name has a definition
// of the database's own that the server would choose instead) the server's
// catalogue answers on the new session, before the read is sent again
// (read_confirmation.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brev::sqlstatements {

enum class StatementRole { Commit, RollBack, Read, Change };

// What a read's text names that only the server's catalogue can vouch for.
struct ReadNames {
  // Every name that may be a relation, as written ("notes", "s.t",
  // "\"My Table\""): a relation among them must be the system's own or an
  // ordinary table (a sequence, a materialized view) without row security,
  // without tables that inherit from it and without a column of a type of
  // the database's own.
  std::vector<std::string> relations;
  // Functions called without a schema (and the last part of a qualified
  // name, which the server may take for a call, "t.f" as f(t)), operators
  // (those written and those the keywords stand for: IN is "=", LIKE
  // "~~") and type names used: none may have a definition outside
  // pg_catalog but the SQL access layer's own functions in the public
  // schema, with the bodies that layer gives them.
  std::vector<std::string> functions, operators, types;
};

struct StatementReading {
  StatementRole role = StatementRole::Change;
  // A transaction's end that begins the next one at once (AND CHAIN).
  bool chain = false;
  // For a Read: what the catalogue must confirm before it is sent again.
  ReadNames names;
};

// A SELECT is a read only when nothing in it can have an effect: it is the
// text's one statement, makes no table (INTO), takes no row locks (FOR
// UPDATE, FOR SHARE, FOR NO KEY UPDATE, FOR KEY SHARE), calls only the plain
// functions the system's statements use (without a schema, or in
// pg_catalog; a sequence's nextval, a lock or any function of a database's
// own may change something), uses only the plain built-in operators and
// converts only to built-in types. COMMIT, END, ROLLBACK and ABORT (WORK or
// TRANSACTION, AND [NO] CHAIN) end the transaction and are sent as written;
// COMMIT PREPARED, ROLLBACK PREPARED and ROLLBACK TO a savepoint are
// changes, as is everything else.
StatementReading ReadingOf(std::string_view sql);
inline StatementRole RoleOf(std::string_view sql) { return ReadingOf(sql).role; }

// The SQL access layer's own functions, made in the database's public schema
// (pg_backend.cpp makes them from this list): plain, and called by their
// names alone.
struct ProviderFunction {
  const char* name;
  const char* arguments;
  const char* result;
  const char* body;  // a SELECT, as the function's SQL body
};
extern const std::vector<ProviderFunction> kProviderFunctions;

}  // namespace brev::sqlstatements
