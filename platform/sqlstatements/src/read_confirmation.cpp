/*
 * Asks the server's catalogue in a single query whether the names a read uses mean what its text
 * took them for. ConfirmedPlainRead turns each list of names into array text, sends them with the
 * provider's function bodies as five parameters, and accepts no answer but "t". Each outer NOT
 * EXISTS in the query looks for one offending relation, function, operator or type, so an empty
 * list, or a name that matches nothing, raises no objection.
 */
#include "sqlstatements/read_confirmation.h"

#include <string_view>

namespace brev::sqlstatements {

// Every name is taken from the server's catalogue, schema-qualified and with
// its operators named in full, so that nothing of the database's own (a
// search path that puts another schema first included) answers in its place.
const char* const kPlainReadConfirmation =
    "WITH named AS ("
    "  SELECT c.oid, c.relkind, c.relnamespace, c.relrowsecurity, c.relhassubclass"
    "  FROM pg_catalog.unnest($1::pg_catalog.text[]) AS n(name)"
    "  JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) pg_catalog.to_regclass(n.name)::pg_catalog.oid),"
    " system AS ("
    "  SELECT oid FROM pg_catalog.pg_namespace"
    "  WHERE nspname OPERATOR(pg_catalog.=) ANY ('{pg_catalog,information_schema}'::pg_catalog.name[])),"
    " catalogue AS (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname OPERATOR(pg_catalog.=) 'pg_catalog'),"
    " public AS (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname OPERATOR(pg_catalog.=) 'public'),"
    " sql AS (SELECT oid FROM pg_catalog.pg_language WHERE lanname OPERATOR(pg_catalog.=) 'sql')"
    " SELECT NOT EXISTS ("
    "  SELECT 1 FROM named r"
    "  WHERE NOT r.relnamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM system)"
    "    AND (NOT r.relkind OPERATOR(pg_catalog.=) ANY ('{r,m,S}'::pg_catalog.\"char\"[])"
    "         OR r.relrowsecurity OR r.relhassubclass"
    "         OR EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a"
    "                    JOIN pg_catalog.pg_type t ON t.oid OPERATOR(pg_catalog.=) a.atttypid"
    "                    WHERE a.attrelid OPERATOR(pg_catalog.=) r.oid AND a.attnum OPERATOR(pg_catalog.>) 0"
    "                      AND NOT a.attisdropped"
    "                      AND NOT t.typnamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM catalogue))))"
    " AND NOT EXISTS ("
    "  SELECT 1 FROM pg_catalog.pg_proc p"
    "  WHERE p.proname OPERATOR(pg_catalog.=) ANY ($2::pg_catalog.name[])"
    "    AND NOT p.pronamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM catalogue)"
    "    AND NOT (p.pronamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM public)"
    "             AND p.prolang OPERATOR(pg_catalog.=) ANY (SELECT oid FROM sql)"
    "             AND p.proconfig IS NULL AND NOT p.prosecdef"
    "             AND p.prosrc OPERATOR(pg_catalog.=) ANY ($5::pg_catalog.text[])))"
    " AND NOT EXISTS ("
    "  SELECT 1 FROM pg_catalog.pg_operator o"
    "  WHERE o.oprname OPERATOR(pg_catalog.=) ANY ($3::pg_catalog.name[])"
    "    AND NOT o.oprnamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM catalogue))"
    " AND NOT EXISTS ("
    "  SELECT 1 FROM pg_catalog.pg_type t"
    "  WHERE t.typname OPERATOR(pg_catalog.=) ANY ($4::pg_catalog.name[])"
    "    AND NOT t.typnamespace OPERATOR(pg_catalog.=) ANY (SELECT oid FROM catalogue))";

// Every element is quoted, so that a comma, a brace or the word NULL inside a name stays plain
// text, and quotes and backslashes are escaped. The names t and "My Table", the second written
// with its quotes, give {"t","\"My Table\""}; no names give {}.
std::string ArrayText(const std::vector<std::string>& values) {
  std::string text = "{";
  for (const std::string& value : values) {
    if (text.size() > 1) text += ',';
    text += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text + "}";
}

std::vector<std::string> ProviderFunctionBodies() {
  std::vector<std::string> bodies;
  // The query compares these with prosrc character for character, so a public function of a used
  // name whose stored body differs even by a blank turns the answer to no.
  for (const ProviderFunction& function : kProviderFunctions) bodies.emplace_back(function.body);
  return bodies;
}

bool ConfirmedPlainRead(PGconn* conn, const ReadNames& names) {
  // Built once, on the first call, as the list of provider functions is constant.
  static const std::string bodies = ArrayText(ProviderFunctionBodies());
  const std::string relations = ArrayText(names.relations), functions = ArrayText(names.functions),
                    operators = ArrayText(names.operators), types = ArrayText(names.types);
  // The order must match $1 to $5 in the query. The pointers borrow from the strings above, which
  // have to outlive the call.
  const char* values[] = {relations.c_str(), functions.c_str(), operators.c_str(), types.c_str(), bodies.c_str()};
  // With no parameter types given, the casts in the query settle them. The final 0 asks for the
  // result as text, which makes a true boolean "t".
  PGresult* answer = PQexecParams(conn, kPlainReadConfirmation, 5, nullptr, values, nullptr, nullptr, 0);
  // The status is tested first, so a value is read just when there is a row; a failed query or a
  // lost connection gives false.
  const bool plain = PQresultStatus(answer) == PGRES_TUPLES_OK && PQntuples(answer) == 1 &&
                     std::string_view(PQgetvalue(answer, 0, 0)) == "t";
  // The value compared above lives inside answer, so it must not be used after this.
  PQclear(answer);
  return plain;
}

}  // namespace brev::sqlstatements
