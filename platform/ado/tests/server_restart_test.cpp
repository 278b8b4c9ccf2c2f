// A connection to the SQL tables on a server that goes away: an
// administrator's restart while it is idle or inside a transaction, and a
// server that stays away. Each test program has a server of its own to stop
// and start.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "sql_backend_fixture.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_pg_server.h"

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
