/*
 * Checks that connection strings of several shapes are split into dialect, data source, user and
 * password, and that other shapes give an empty result.
 */
#include "connection_string.h"

#include <gtest/gtest.h>

namespace {

using brev::ado::ParseConnectionString;

TEST(ConnectionString, TheFourFormsTheSystemBuilds) {
  struct Case {
    const char* text;
    const char* user;
    const char* password;
    char dialect;
    const char* data_source;
    const char* expected_user;
    const char* expected_password;
  };
  // Only the MSDASQL.1 provider expects dialect S. The bare name takes user and password from the
  // separate arguments. Inside braces a semicolon is plain text and a doubled closing brace stands
  // for one, so {b}}c} gives b}c.
  const Case cases[] = {
      {"Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw;Data Source=xewcpbd7", "", "", 'S',
       "xewcpbd7", "brevant", "pw"},
      {"Provider=MSDAORA.1;Password=pw;User ID=brevant;Data Source=xewcpbd7", "", "", 'O', "xewcpbd7", "brevant", "pw"},
      {"DSN=xewcpbd7;UID=brevant;PWD=", "", "", 'O', "xewcpbd7", "brevant", ""},
      {"xewcpbd7", "brevant", "pw", 'O', "xewcpbd7", "brevant", "pw"},
      // Quoted values keep what would otherwise end them.
      {"DSN=xewcpbd7;UID=brevant;PWD={a;UID=sa}", "", "", 'O', "xewcpbd7", "brevant", "a;UID=sa"},
      {"dsn=x;uid=u;pwd={b}}c}", "", "", 'O', "x", "u", "b}c"},
  };
  for (const Case& c : cases) {
    const auto target = ParseConnectionString(c.text, c.user, c.password);
    ASSERT_TRUE(target) << c.text;
    EXPECT_EQ(target->dialect, c.dialect) << c.text;
    EXPECT_EQ(target->data_source, c.data_source) << c.text;
    EXPECT_EQ(target->user, c.expected_user) << c.text;
    EXPECT_EQ(target->password, c.expected_password) << c.text;
  }
}

// Covers empty text, an unaccepted provider, an empty data source, a brace left open and parts
// without an equals sign.
TEST(ConnectionString, OtherShapesAreRefused) {
  for (const char* text : {"", "Provider=SQLOLEDB;Data Source=x", "DSN=;UID=u", "DSN=x;PWD={open", "a;b"})
    EXPECT_FALSE(ParseConnectionString(text, "", "")) << text;
}

}  // namespace
