// The catalogue's word on a read that a server session would send again on a
// new session, after the one it ran on was cut under it: whether every name
// the read's text uses (statement_role.h, ReadNames) is what the text took it
// for. The SQL data source and the record store ask it alike, on the new
// session, before either sends a read again.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "sqlstatements/statement_role.h"

namespace brev::sqlstatements {

// Asks the server on `conn`; false when it says no or does not answer, and
// the read then counts as a change.
bool ConfirmedPlainRead(PGconn* conn, const ReadNames& names);

// The question: one row, one column, "t" when every name is what the text
// took it for. Its parameters, text arrays in the server's array form
// (ArrayText): $1 the relations, $2 the functions, $3 the operators, $4 the
// types, $5 the bodies of the provider's functions.
extern const char* const kPlainReadConfirmation;
std::string ArrayText(const std::vector<std::string>& values);
std::vector<std::string> ProviderFunctionBodies();

}  // namespace brev::sqlstatements
