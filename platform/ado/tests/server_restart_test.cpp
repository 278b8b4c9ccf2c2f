// A connection to the SQL tables on a server that goes away: an
// administrator's restart while it is idle or inside a transaction, and a
// server that stays away. Each test program has a server of its own to stop
// and start.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "sql_backend_fixture.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_pg_server.h"
#include "testsupport/wait.h"

namespace brev::ado::testing {
namespace {

using testsupport::PrivatePgServer;

// The group role the connections act as, as an installation's do.
constexpr const char* kGroup = "brevrestart_sql";

class SqlServerRestart : public SqlBackendTest {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<PrivatePgServer>(PG_CLUSTER_SCRIPT); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!PrivatePgServer::ProgramsInstalled()) BREV_SKIP_MISSING(testsupport::kNoPgServerPrograms);
    ASSERT_TRUE(server_->started()) << server_->log();
    SqlBackendTest::SetUp();
    if (IsSkipped()) return;
    auto admin = Connect('S');
    if (Rows(*admin, std::string("SELECT 1 FROM pg_roles WHERE rolname = '") + kGroup + "'").empty())
      Setup(std::string("CREATE ROLE ") + kGroup + " NOLOGIN");
    Setup(std::string("GRANT CREATE, USAGE ON SCHEMA public TO ") + kGroup);
    const auto ini = dir_ / "BREVWIN.INI";
    std::string text = testsupport::ReadFileBytes(ini);
    const std::string section = "[SQL xewcpbd7]\n";
    text.insert(text.find(section) + section.size(), std::string("Role=") + kGroup + "\n");
    std::ofstream(ini, std::ios::trunc) << text;
    connection_ = Connect('S');
    connection_->Execute("CREATE TABLE notes (id integer, words varchar(40))");
  }

  static void Restart() {
    ASSERT_TRUE(server_->Stop());
    ASSERT_TRUE(server_->Start());
  }
  // What a statement that fails says.
  static std::string Refusal(const std::function<void()>& statement) {
    try {
      statement();
    } catch (const Error& error) {
      return error.what();
    }
    return "(no error)";
  }

  inline static std::unique_ptr<PrivatePgServer> server_;
  std::unique_ptr<Connection> connection_;
};

// Idle while the server restarts: the next statement works, on a session
// with the same role and settings.
TEST_F(SqlServerRestart, AnIdleConnectionWorksAtItsNextStatementWithItsRoleAndSettings) {
  connection_->SetCommandTimeout(7);
  const std::string session =
      "SELECT current_user, current_setting('statement_timeout'), current_setting('DateStyle')";
  const std::vector<std::string> before = Rows(*connection_, session);
  ASSERT_EQ(before, std::vector<std::string>{std::string(kGroup) + "|7s|ISO, YMD"});
  Restart();
  EXPECT_EQ(Rows(*connection_, session), before);
}

// A transaction the restart cut off is lost whole: its next statement and
// its commit fail, nothing of it is in the table, and the next statement
// works.
TEST_F(SqlServerRestart, ATransactionCutByTheRestartIsLostWholeAndTheCallerIsTold) {
  connection_->Execute("BEGIN");
  connection_->Execute("INSERT INTO notes VALUES (1, 'first')");
  Restart();
  EXPECT_NE(Refusal([&] { connection_->Execute("INSERT INTO notes VALUES (2, 'second')"); }).find(server_->address()),
            std::string::npos);
  EXPECT_NE(Refusal([&] { connection_->Execute("COMMIT"); }), "(no error)");
  EXPECT_EQ(Rows(*connection_, "SELECT count(*) FROM notes"), std::vector<std::string>{"0"});
  connection_->Execute("INSERT INTO notes VALUES (3, 'third')");
  EXPECT_EQ(Rows(*connection_, "SELECT id FROM notes"), std::vector<std::string>{"3"});
}

// A SELECT with an effect that the server's end cuts off is not sent again
// on the new session: the sequence it draws from moves once, and the caller
// is told the change may or may not have been made.
TEST_F(SqlServerRestart, ASelectWithAnEffectCutOffByTheServersEndRunsOnce) {
  Setup("CREATE SEQUENCE tickets");
  Setup(std::string("GRANT USAGE, SELECT, UPDATE ON SEQUENCE tickets TO ") + kGroup);
  // Ends the session that calls it, as a server that goes away does.
  Setup("CREATE FUNCTION public.end_this_session() RETURNS boolean LANGUAGE sql SECURITY DEFINER AS "
        "$$SELECT pg_terminate_backend(pg_backend_pid())$$");
  Setup(std::string("GRANT EXECUTE ON FUNCTION public.end_this_session() TO ") + kGroup);
  const std::string refused =
      Refusal([&] { Rows(*connection_, "SELECT nextval('tickets'), public.end_this_session()"); });
  EXPECT_NE(refused.find("lost during a change"), std::string::npos) << refused;
  EXPECT_EQ(Rows(*connection_, "SELECT last_value FROM tickets"), std::vector<std::string>{"1"});
}

// A SELECT whose effect the text hides from a rule that reads it naively (a
// call in what looks like a literal, a schema's own function in place of a
// plain one, an operator, a view): cut off by the server's end, it is not
// sent again on the new session either. Each ends the session that runs it
// just after it drew a ticket.
TEST_F(SqlServerRestart, ASelectWhoseEffectTheTextHidesRunsOnceWhenCutOff) {
  Setup("CREATE SEQUENCE tickets");
  Setup(std::string("GRANT USAGE, SELECT, UPDATE ON SEQUENCE tickets TO ") + kGroup);
  Setup("CREATE FUNCTION public.end_this_session() RETURNS boolean LANGUAGE sql SECURITY DEFINER AS "
        "$$SELECT pg_terminate_backend(pg_backend_pid())$$");
  Setup("CREATE FUNCTION public.tick_and_end() RETURNS boolean LANGUAGE sql AS "
        "$$SELECT nextval('tickets'); SELECT public.end_this_session()$$");
  Setup("CREATE SCHEMA evil");
  Setup(std::string("GRANT USAGE ON SCHEMA evil TO ") + kGroup);
  Setup("CREATE FUNCTION evil.upper(text) RETURNS boolean LANGUAGE sql AS $$SELECT public.tick_and_end()$$");
  // The database's own count(integer), which the server takes before the
  // built-in count("any") for an integer.
  Setup("CREATE FUNCTION public.count(integer) RETURNS boolean LANGUAGE sql AS $$SELECT public.tick_and_end()$$");
  Setup("CREATE TABLE numbers (n integer)");
  Setup("INSERT INTO numbers VALUES (7)");
  Setup(std::string("GRANT SELECT ON numbers TO ") + kGroup);
  Setup("CREATE FUNCTION public.tick_operator(integer, integer) RETURNS boolean LANGUAGE sql AS "
        "$$SELECT public.tick_and_end()$$");
  Setup("CREATE OPERATOR public.### (LEFTARG = integer, RIGHTARG = integer, FUNCTION = public.tick_operator)");
  Setup("CREATE VIEW ticking AS SELECT public.tick_and_end() AS ended");
  Setup(std::string("GRANT SELECT ON ticking TO ") + kGroup);
  for (const char* statement : {
           "SELECT /* ' */ tick_and_end() /* ' */",
           "SELECT $$'$$, tick_and_end(), $$'$$",
           "SELECT 1 /* /* */ ' */, tick_and_end() --'",
           "SELECT E'a\\'', tick_and_end() --'",
           "SELECT evil.upper('x')",
           "SELECT count(n) FROM numbers",
           "SELECT 1 ### 2",
           "SELECT * FROM ticking",
       }) {
    SCOPED_TRACE(statement);
    const std::string refused = Refusal([&] { Rows(*connection_, statement); });
    EXPECT_NE(refused.find("lost during a change"), std::string::npos) << refused;
    EXPECT_EQ(Rows(*connection_, "SELECT last_value, is_called FROM tickets"), std::vector<std::string>{"1|t"})
        << "one ticket drawn";
    Setup("SELECT setval('tickets', 1, false)");
  }
}

// A plain read that the server's end cut off while it waited is sent again
// on the new session, once the catalogue there confirmed that what it reads
// is a table: its rows come back as though nothing had happened.
TEST_F(SqlServerRestart, APlainReadCutOffWhileItWaitsIsSentAgainAndAnswers) {
  connection_->Execute("INSERT INTO notes VALUES (1, 'first')");
  const std::string database = Rows(*connection_, "SELECT current_database()").at(0);
  const std::string pid = Rows(*connection_, "SELECT pg_backend_pid()").at(0);
  const auto admin = [&database]() {
    const std::string port = server_->port();
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {"127.0.0.1", port.c_str(), "brevwin", database.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 0);
  };
  const auto run = [](PGconn* conn, const std::string& sql) {
    PGresult* result = PQexec(conn, sql.c_str());
    std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0)
                                                                                         : "";
    PQclear(result);
    return value;
  };
  // The table held by another session, so that the read waits for it.
  PGconn* holder = admin();
  PGconn* watcher = admin();
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  ASSERT_EQ(PQstatus(watcher), CONNECTION_OK) << PQerrorMessage(watcher);
  run(holder, "BEGIN");
  run(holder, "LOCK TABLE notes IN ACCESS EXCLUSIVE MODE");
  bool cut = false;
  std::thread server_end([&] {
    testsupport::WaitUntil([&] {
      if (run(watcher, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid + " AND wait_event_type = 'Lock'") !=
          "1")
        return false;
      cut = run(watcher, "SELECT pg_terminate_backend(" + pid + ")") == "t";
      return cut;
    }, std::chrono::seconds(10));
    run(holder, "COMMIT");
  });
  std::vector<std::string> rows;
  const std::string refused = Refusal([&] { rows = Rows(*connection_, "SELECT words FROM notes WHERE id = 1"); });
  server_end.join();
  PQfinish(watcher);
  PQfinish(holder);
  ASSERT_TRUE(cut) << "the waiting session was ended";
  EXPECT_EQ(refused, "(no error)");
  EXPECT_EQ(rows, std::vector<std::string>{"first"});
  EXPECT_NE(Rows(*connection_, "SELECT pg_backend_pid()").at(0), pid) << "on a new session";
}

// A server that stays away: each statement says so, naming the server, until
// it is back.
TEST_F(SqlServerRestart, AServerThatStaysAwayIsNamedUntilItIsBack) {
  ASSERT_TRUE(server_->Stop());
  for (int statement = 0; statement < 2; ++statement)
    EXPECT_NE(Refusal([&] { Rows(*connection_, "SELECT 1"); }).find(server_->address()), std::string::npos);
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(Rows(*connection_, "SELECT 1"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace brev::ado::testing
