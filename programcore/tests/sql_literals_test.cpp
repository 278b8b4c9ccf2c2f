/*
 * Checks how text becomes SQL literals in two dialects and how connection strings are built from
 * the settings file. The DB_ENGINE session value picks the dialect: S gives quoted text with
 * apostrophes doubled, while O or an empty value gives hexadecimal digits. A change of engine
 * takes effect on the next call, so UseEngine has to come before the call it is meant for.
 */
#include "core/sql_literals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "session_fixture.h"

namespace {

using namespace brev::core;

// The program folder is C:\PROG\; its settings file is C:\PROG\data.
class SqlLiteralsTest : public testkit::SessionFixture {
 protected:
  void SetUp() override { UseEngine("S"); }
  void UseEngine(const std::string& engine) { SetValue("DB_ENGINE", engine); }
  void WriteSettings(const std::string& text, mode_t mode = 0600) {
    const std::string path = (dir_ / "c" / "PROG" / "data").string();
    std::ofstream(path, std::ios::binary) << text;
    // The mode of a newly created file depends on the umask, so it is set explicitly;
    // BuildConnectionString refuses a file that others may read.
    chmod(path.c_str(), mode);
  }
};

TEST_F(SqlLiteralsTest, LiteralsOfBothDialects) {
  struct Case {
    const char* engine;
    std::string text;
    int16_t width;
    std::string literal;
    std::string padded;  // the caller's text afterwards
  };
  // A width pads the text with blanks and the padding is written back to the caller: "5" at width
  // 3 becomes "5  ", hence 352020. In hexadecimal, % stays a plain character, so "A%" gives '41%'
  // and the wildcard survives. Each literal ends with a blank after the closing quote.
  const Case cases[] = {
      {"S", "O'Neil", 0, "'O''Neil' ", "O'Neil"},
      {"O", "O'Neil", 0, "'4F274E65696C' ", "O'Neil"},
      {"S", "", 0, "'' ", ""},
      {"O", "", 0, "'' ", ""},
      {"S", "5%_x", 0, "'5%_x' ", "5%_x"},
      {"O", "A%", 0, "'41%' ", "A%"},
      {"S", "ab", 4, "'ab  ' ", "ab  "},
      {"O", "D", 1, "'44' ", "D"},
      {"O", "5", 3, "'352020' ", "5  "},
      {"O", "\xE9\n", 0, "'E90A' ", "\xE9\n"},
      {"", "x'", 0, "'7827' ", "x'"},  // a missing engine letter is the hexadecimal dialect
  };
  for (const Case& c : cases) {
    UseEngine(c.engine);
    std::string text = c.text;
    EXPECT_EQ(SqlLiteral(text, c.width), c.literal) << c.engine << " " << c.text;
    EXPECT_EQ(text, c.padded) << c.engine << " " << c.text;
  }
}

TEST_F(SqlLiteralsTest, HexFormsAndPadding) {
  std::string text = "AB%";
  EXPECT_EQ(StrToHexLike(text, 0), "0x4142% ");
  UseEngine("O");
  EXPECT_EQ(StrToHexLike(text, 0), "'4142%' ");
  text = "A";
  // StrToHex returns bare digits, without the quotes or 0x that StrToHexLike adds.
  EXPECT_EQ(StrToHex(text, 3), "412020");
  EXPECT_EQ(text, "A  ");
  // Padding does not cut a longer text, and a negative width changes nothing.
  EXPECT_EQ(PadToWidth("longer", 3), "longer");
  EXPECT_EQ(PadToWidth("x", -2), "x");
}

TEST_F(SqlLiteralsTest, HexToStrDecodesPairsAndRejectsWhatIsNoHex) {
  EXPECT_EQ(HexToStr("4A4B"), "JK");
  // Lower case digits are accepted, and an odd last digit forms a byte of its own: 4a4 gives 4A
  // and 04.
  EXPECT_EQ(HexToStr("4a4"), std::string("J\x04", 2));
  EXPECT_EQ(HexToStr("E900"), std::string("\xE9\0", 2));
  EXPECT_EQ(HexToStr(""), "");
  EXPECT_EQ(HexToStr(std::nullopt), "");
  EXPECT_THROW(HexToStr("4G"), std::invalid_argument);
  EXPECT_THROW(HexToStr("Z1"), std::invalid_argument);
}

TEST_F(SqlLiteralsTest, TextsBeyondSixteenBitLengthsOverflow) {
  // One character more than a signed 16-bit length can hold.
  std::string text(32768, 'a');
  EXPECT_THROW(SqlLiteral(text, 0), std::overflow_error);
  EXPECT_THROW(HexToStr(std::string(32768, '4')), std::overflow_error);
  std::string fits(32767, 'a');
  // The limit applies to the input, not the result: 32767 characters may grow to 65534 digits.
  EXPECT_EQ(StrToHex(fits, 0).size(), 65534u);
}

TEST_F(SqlLiteralsTest, ConnectionStringsTakeThePasswordFromTheSettings) {
  WriteSettings("[Installation]\nDatabasePassword=  pw42  \nFallbackPassword=voziredu\n");
  // Blanks around the stored password are dropped, and the fallback is ignored because a password
  // is present. S selects the provider form, O the DSN form.
  EXPECT_EQ(BuildConnectionString(),
            "Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw42;Data Source=xewcpbd7");
  UseEngine("O");
  EXPECT_EQ(BuildConnectionString(), "DSN=xewcpbd7;UID=brevant;PWD=pw42");
}

TEST_F(SqlLiteralsTest, ConnectionStringPasswordSources) {
  struct Case {
    std::string settings;
    mode_t mode;
    std::string expected;
  };
  // A value containing a semicolon or brace is wrapped in braces, and a closing brace inside it is
  // doubled so that it does not end the value early.
  const Case cases[] = {
      // Blanks only: an empty password, no fallback.
      {"[Installation]\nDatabasePassword=   \nFallbackPassword=voziredu\n", 0600, "DSN=xewcpbd7;UID=brevant;PWD="},
      // No password in the record: the fallback setting.
      {"[Installation]\nFallbackPassword=voziredu\n", 0600, "DSN=xewcpbd7;UID=brevant;PWD=voziredu"},
      // A password that would add a keyword stays one quoted value.
      {"[Installation]\nDatabasePassword=a;UID=sa\n", 0600, "DSN=xewcpbd7;UID=brevant;PWD={a;UID=sa}"},
      {"[Installation]\nDatabasePassword=x}y{\n", 0600, "DSN=xewcpbd7;UID=brevant;PWD={x}}y{}"},
      // A settings file others may read is refused, fallback included.
      {"[Installation]\nDatabasePassword=pw\nFallbackPassword=voziredu\n", 0644, ""},
  };
  UseEngine("O");
  for (const Case& c : cases) {
    WriteSettings(c.settings, c.mode);
    EXPECT_EQ(BuildConnectionString(), c.expected) << c.settings;
  }
}

TEST_F(SqlLiteralsTest, NoSettingsFileGivesNoConnectionString) {
  // A missing file gives the same empty string as a refused one, so callers cannot tell them apart
  // by the result.
  EXPECT_EQ(BuildConnectionString(), "");
}

}  // namespace
