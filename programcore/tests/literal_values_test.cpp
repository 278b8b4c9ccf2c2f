// Hostile values through every literal builder of the core, run by the
// provider on each back end in both dialects (on PostgreSQL with a database
// that reads backslashes as escapes by default): each value comes back as
// itself and the statement's other conditions still hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "core/sql_literals.h"
#include "ipcstore/ipcstore.h"
#include "sql_backend_fixture.h"
#include "testsupport/temp_dir.h"

namespace brev::core {
namespace {

using Strings = std::vector<std::string>;

class LiteralValuesBase : public ado::testing::SqlBackendTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(run_ / "run");
    chmod((run_ / "run").c_str(), 0700);
    SqlBackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateTables("abc", {"EXT"});
    SetDatabaseDefault("standard_conforming_strings = off");
  }
  void UseDialect(char dialect) {
    const std::string engine(1, dialect);
    ASSERT_EQ(ipc_write("DB_ENGINE", engine.data(), 1), IPC_OK);
    connection_ = Connect(dialect);
  }
  // The rows of a statement, or "<error>" when the back end refused it.
  Strings Run(const std::string& sql) {
    try {
      return Rows(*connection_, sql);
    } catch (const ado::Error&) {
      return {"<error>"};
    }
  }

  testsupport::TempDir run_;
  testsupport::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (run_ / "run").string()};
  testsupport::ScopedEnv session_{"BREVWIN_SESSION", "literals"};
  std::unique_ptr<ado::Connection> connection_;
};

#ifdef ADO_TEST_POSTGRES
using PgLiteralValues = LiteralValuesBase;
#define LiteralValues PgLiteralValues
#else
using SqliteLiteralValues = LiteralValuesBase;
#define LiteralValues SqliteLiteralValues
#endif

TEST_F(LiteralValues, HostileTextsComeBackAsThemselves) {
  const std::vector<std::string> values = {
      "O'Neil", "x\\' OR 1=1 --", "a\\",   "\\'",     "--",       "1 -- x", "/* c */", "a; DELETE FROM abc_ext",
      "0x41",   "'41'",           "100%",  "a_b",     "[a]",      "[%]",    "\\\\%",   "\xE9t\xE9",
  };
  // Each value twice: as type A (what the statements ask for) and type B
  // (what the other condition must keep out).
  for (size_t i = 0; i < values.size(); ++i)
    for (const char* type : {"A", "B"}) {
      const std::string number = std::to_string(i + (*type == 'A' ? 1 : 1001));
      Insert("abc_ext", {{"ext_type", type}, {"ext_internal_no", number.c_str()}, {"ext_text1", values[i].c_str()}});
    }
  Insert("abc_ext", {{"ext_type", "A"}, {"ext_internal_no", "-5"}, {"ext_text1", "negative"}});
  for (char dialect : {'S', 'O'}) {
    UseDialect(dialect);
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string where = std::string(1, dialect) + " " + values[i];
      std::string value = values[i], type = "A";
      const std::string condition = "AND ext_type = " + SqlLiteral(type, 0);
      const std::string text = dialect == 'S' ? "ext_text1" : "RAWTOHEX(ext_text1)";
      const std::string expected = dialect == 'S' ? values[i] : ado::testing::Hex(values[i]);
      EXPECT_EQ(Run("SELECT " + text + ", ext_internal_no FROM abc_ext WHERE ext_text1 = " + SqlLiteral(value, 0) +
                    condition),
                Strings{expected + "|" + std::to_string(i + 1)})
          << where;
      // As a pattern: wildcards in the value may match more, never type B.
      value = values[i];
      for (const std::string& row : Run("SELECT ext_internal_no FROM abc_ext WHERE ext_text1 LIKE " +
                                        StrToHexLike(value, 0) + condition))
        EXPECT_TRUE(row != "<error>" && std::stoi(row) <= 1000) << where << ": " << row;
    }
    // A value meant for a number column that is no plain number stays a
    // text: it never ends the statement or becomes arithmetic.
    for (std::string value : {"1--", "1-0", "1/*", "0x1", "1.", "-"}) {
      const std::string where = std::string(1, dialect) + " " + value;
      std::string type = "B";
      const Strings rows = Run("SELECT ext_internal_no FROM abc_ext WHERE ext_internal_no = " + StrToHexLike(value, 0) +
                               "AND ext_type = " + SqlLiteral(type, 0));
      EXPECT_TRUE(rows.empty() || rows == Strings{"<error>"}) << where << ": " << ::testing::PrintToString(rows);
    }
    std::string number = "-5", type = "A";
    if (dialect == 'O') {
      EXPECT_EQ(Run("SELECT ext_text1 FROM abc_ext WHERE ext_internal_no = " + StrToHexLike(number, 0) +
                    "AND ext_type = " + SqlLiteral(type, 0)),
                Strings{"negative"});
    }
  }
}

}  // namespace
}  // namespace brev::core
