// Which statements a server session may send again after its session was cut
// under them: only reads that cannot have an effect, their text lexed as the
// server lexes it, and ends of a transaction sent as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sqlstatements/read_confirmation.h"
#include "sqlstatements/sql_tokens.h"
#include "sqlstatements/statement_role.h"

namespace brev::sqlstatements {
namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(StatementRole, OnlyASelectWithoutEffectsIsARead) {
  const struct {
    const char* sql;
    StatementRole role;
  } cases[] = {
      {"SELECT abc_docs_docname FROM abc_docs WHERE abc_docs_key = $1", StatementRole::Read},
      {"select count(*), max(x) from t where y in (1, 2) and exists (select 1 from u)", StatementRole::Read},
      {"SELECT hextochar(a), upper(b) FROM t ORDER BY coalesce(c, '')", StatementRole::Read},
      {"SELECT pg_catalog.upper(a), CAST(b AS TEXT), c::integer, a*-1 FROM t", StatementRole::Read},
      {"SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = $1", StatementRole::Read},
      {"SELECT 'nextval(x)' FROM t; ", StatementRole::Read},
      {"SELECT a -- nextval('t')\n FROM t /* setval('t', 1) */", StatementRole::Read},
      {"SELECT 1 /* nested /* nextval('t') */ still a comment */", StatementRole::Read},
      {"SELECT substring(a FROM 2 FOR 3) FROM t", StatementRole::Read},
      {"SELECT $$nextval('t')$$, E'it\\'s', \"nextval('t')\" FROM t", StatementRole::Read},
      {"SELECT nextval('tickets')", StatementRole::Change},
      {"SELECT a, pg_catalog.setval('tickets', 9) FROM t", StatementRole::Change},
      {"SELECT \"nextval\"('tickets')", StatementRole::Change},
      {"SELECT pg_advisory_lock(7)", StatementRole::Change},
      {"SELECT archive_old_records()", StatementRole::Change},
      {"SELECT * INTO copy FROM t", StatementRole::Change},
      {"SELECT * FROM t WHERE k = 1 FOR UPDATE", StatementRole::Change},
      {"SELECT * FROM t FOR SHARE", StatementRole::Change},
      {"SELECT * FROM t FOR NO KEY UPDATE", StatementRole::Change},
      {"SELECT 1; DELETE FROM t", StatementRole::Change},
      {"WITH gone AS (DELETE FROM t RETURNING *) SELECT count(*) FROM gone", StatementRole::Change},
      {"UPDATE t SET a = 1", StatementRole::Change},
      {"", StatementRole::Change},
      // What a lexer that knows no comments, dollar quotes, escape strings
      // or quoted names takes for a literal, the server runs.
      {"SELECT /* ' */ nextval('tick') /* ' */", StatementRole::Change},
      {"SELECT $$'$$, nextval('tick'), $$'$$", StatementRole::Change},
      {"SELECT $q$'$q$, nextval('tick'), $q$'$q$", StatementRole::Change},
      {"SELECT 1 /* /* */ ' */, nextval('tick') --'", StatementRole::Change},
      {"SELECT E'a\\'', nextval('tick') --'", StatementRole::Change},
      {"SELECT E'a'\n'\\'', nextval('tick') --'", StatementRole::Change},
      {"SELECT \"it's\", nextval('tick'), \"'\"", StatementRole::Change},
      {"SELECT * /*'*/ INTO t_copy /*'*/ FROM t", StatementRole::Change},
      {"SELECT * FROM t FOR/**/UPDATE", StatementRole::Change},
      {"SELECT * FROM t FOR -- '\nUPDATE", StatementRole::Change},
      // A function of a schema of its own, the provider's own under its
      // schema, and operators that are not the plain built-in ones.
      {"SELECT evil.upper('x')", StatementRole::Change},
      {"SELECT public.count(n) FROM numbers", StatementRole::Change},
      {"SELECT public.hextochar(a) FROM t", StatementRole::Change},
      {"SELECT pg_catalog.hextochar(a) FROM t", StatementRole::Change},
      {"SELECT 1 ### 2", StatementRole::Change},
      {"SELECT a#b FROM t", StatementRole::Change},
      {"SELECT * FROM t WHERE a @> b", StatementRole::Change},
      {"SELECT * FROM t WHERE a ~~ 'x'", StatementRole::Change},
      {"SELECT 'x'::public.checked, CAST('y' AS evil.checked)", StatementRole::Change},
      {"SELECT public.checked 'x'", StatementRole::Change},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoleOf(c.sql), c.role) << c.sql;
    EXPECT_EQ(Join(Tokenize(c.sql)), c.sql) << "the text put back together unchanged";
  }
}

// What the text cannot tell is left to the server's catalogue: each name
// that may be a relation, the plain functions called without a schema (the
// server may find a database's own of the same name first), the operators
// written and those the keywords stand for, and the types converted to.
TEST(StatementRole, AReadNamesWhatTheCatalogueMustConfirm) {
  const StatementReading view = ReadingOf("SELECT * FROM ticking");
  EXPECT_EQ(view.role, StatementRole::Read);
  EXPECT_TRUE(Holds(view.names.relations, "ticking"));

  const StatementReading count = ReadingOf("SELECT count(n) FROM numbers");
  EXPECT_EQ(count.role, StatementRole::Read);
  EXPECT_TRUE(Holds(count.names.functions, "count"));
  EXPECT_TRUE(Holds(count.names.relations, "numbers"));

  const StatementReading read = ReadingOf(
      "SELECT n.words, \"My Table\".x, (n).size FROM public.notes n, \"My Table\" "
      "WHERE n.id IN (1, 2) AND w LIKE 'a%' AND k BETWEEN 1 AND 2 AND d = date '2024-01-31' AND v::checked = 'x'");
  ASSERT_EQ(read.role, StatementRole::Read);
  for (const char* relation : {"public", "public.notes", "n", "n.words", "\"My Table\"", "w", "k", "d", "v"})
    EXPECT_TRUE(Holds(read.names.relations, relation)) << relation;
  for (const char* reserved : {"select", "from", "where", "and", "in", "like", "between"})
    EXPECT_FALSE(Holds(read.names.relations, reserved)) << reserved;
  // "t.f" and "(t).f" are calls of f(t) where t has no column f.
  for (const char* function : {"words", "x", "size", "id"})
    EXPECT_TRUE(Holds(read.names.functions, function)) << function;
  for (const char* op : {"=", "<>", "~~", "!~~", "<=", ">="})
    EXPECT_TRUE(Holds(read.names.operators, op)) << op;
  for (const char* type : {"date", "checked"}) EXPECT_TRUE(Holds(read.names.types, type)) << type;

  // The provider's functions call plain ones, which are confirmed too.
  const StatementReading provider = ReadingOf("SELECT numfield(a, 4), hextochar(b) FROM t");
  ASSERT_EQ(provider.role, StatementRole::Read);
  for (const char* function : {"numfield", "hextochar", "lpad", "greatest", "convert_from", "decode"})
    EXPECT_TRUE(Holds(provider.names.functions, function)) << function;
  for (const ProviderFunction& function : kProviderFunctions)
    EXPECT_EQ(RoleOf(std::string("SELECT ") + function.name + "(a) FROM t"), StatementRole::Read) << function.name;
}

TEST(StatementRole, TheEndOfATransactionIsSentAsWrittenAndOnlyThatEndsIt) {
  const struct {
    const char* sql;
    StatementRole role;
    bool chain;
  } cases[] = {
      {"COMMIT", StatementRole::Commit, false},
      {"end", StatementRole::Commit, false},
      {"COMMIT WORK;", StatementRole::Commit, false},
      {"COMMIT AND CHAIN", StatementRole::Commit, true},
      {"END TRANSACTION AND NO CHAIN", StatementRole::Commit, false},
      {"ROLLBACK", StatementRole::RollBack, false},
      {"ABORT WORK", StatementRole::RollBack, false},
      {"ROLLBACK AND CHAIN", StatementRole::RollBack, true},
      {"ROLLBACK TO SAVEPOINT s", StatementRole::Change, false},
      {"ROLLBACK WORK TO s", StatementRole::Change, false},
      {"COMMIT PREPARED 'x'", StatementRole::Change, false},
      {"ROLLBACK PREPARED 'x'", StatementRole::Change, false},
      {"PREPARE TRANSACTION 'x'", StatementRole::Change, false},
      {"COMMIT; DELETE FROM t", StatementRole::Change, false},
  };
  for (const auto& c : cases) {
    const StatementReading reading = ReadingOf(c.sql);
    EXPECT_EQ(reading.role, c.role) << c.sql;
    EXPECT_EQ(reading.chain, c.chain) << c.sql;
  }
}

// A "?" in a comment or a literal is no placeholder, to the server and to
// the statement's numbering alike.
TEST(StatementRole, PlaceholdersAreNumberedOutsideCommentsAndLiterals) {
  const NumberedStatement numbered = NumberPlaceholders("SELECT a FROM t /* b = ? */ WHERE c = ? AND d = $$?$$ -- ?");
  EXPECT_EQ(numbered.count, 1u);
  EXPECT_EQ(numbered.sql, "SELECT a FROM t /* b = ? */ WHERE c = $1 AND d = $$?$$ -- ?");
}

TEST(StatementRole, NamesTravelToTheServerAsAnArray) {
  EXPECT_EQ(ArrayText({}), "{}");
  EXPECT_EQ(ArrayText({"notes", "\"My \\ Table\""}), "{\"notes\",\"\\\"My \\\\ Table\\\"\"}");
}

}  // namespace
}  // namespace brev::sqlstatements
