// Which statements a server session may send again after its session was cut
// under them: only reads that cannot have an effect.
#include <gtest/gtest.h>

#include "statement_role.h"

namespace brev::ado {
namespace {

// A statement counts as a Read only when nothing in it can have an effect, so the doubtful cases
// come out as Change: a function that is not known, a quoted function name, a locking clause, an
// empty text. A name inside a literal is no call, and a lone trailing semicolon does not make a
// second statement.
TEST(StatementRole, OnlyASelectWithoutEffectsIsARead) {
  const struct {
    const char* sql;
    StatementRole role;
  } cases[] = {
      {"SELECT abc_docs_docname FROM abc_docs WHERE abc_docs_key = $1", StatementRole::Read},
      {"select count(*), max(x) from t where y in (1, 2) and exists (select 1 from u)", StatementRole::Read},
      {"SELECT public.hextochar(a), upper(b) FROM t ORDER BY coalesce(c, '')", StatementRole::Read},
      {"SELECT 'nextval(x)' FROM t; ", StatementRole::Read},
      {"SELECT nextval('tickets')", StatementRole::Change},
      {"SELECT a, pg_catalog.setval('tickets', 9) FROM t", StatementRole::Change},
      {"SELECT \"nextval\"('tickets')", StatementRole::Change},
      {"SELECT pg_advisory_lock(7)", StatementRole::Change},
      {"SELECT archive_old_records()", StatementRole::Change},
      {"SELECT * INTO copy FROM t", StatementRole::Change},
      {"SELECT * FROM t WHERE k = 1 FOR UPDATE", StatementRole::Change},
      {"SELECT * FROM t FOR SHARE", StatementRole::Change},
      {"SELECT 1; DELETE FROM t", StatementRole::Change},
      {"WITH gone AS (DELETE FROM t RETURNING *) SELECT count(*) FROM gone", StatementRole::Change},
      {"UPDATE t SET a = 1", StatementRole::Change},
      {"", StatementRole::Change},
      {"COMMIT", StatementRole::Commit},
      {"end", StatementRole::Commit},
      {"ROLLBACK", StatementRole::RollBack},
      {"ROLLBACK TO SAVEPOINT s", StatementRole::Change},
  };
  // ROLLBACK TO SAVEPOINT is expected to be a Change because it leaves the transaction open, while
  // a plain ROLLBACK ends it. The statement text is printed on failure, since all cases share this
  // one line.
  for (const auto& c : cases) EXPECT_EQ(RoleOf(c.sql), c.role) << c.sql;
}

}  // namespace
}  // namespace brev::ado
