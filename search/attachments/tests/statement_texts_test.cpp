// The SQL of the profile recovery and of the secure store's version times,
// against the texts each dialect must give byte for byte.
#include <gtest/gtest.h>

#include "attachments/profile_recovery.h"
#include "attachments/secure_store.h"

namespace brev::attachments {
namespace {

// Compares the SQL built by RecoveryStatementText and VersionTimesQuery with fixed strings, one
// for each value of their flag, without running it on a database. The table prefix "abc" is passed
// in and has to appear in front of the table names. Since the match is exact, even a changed blank
// in a builder fails here and the expected text has to change with it.
TEST(RecoveryStatements, EachDialectByteForByte) {
  struct Case {
    RecoveryStatement statement;
    bool oracle;
    std::string text;
  };
  const Case cases[] = {
      {RecoveryStatement::ComponentsOfProfile, true,
       "select HEXTOCHAR(RAWTOHEX(comp_filename)) as comp_filename from abc_comp where comp_docintno = "
       "HEXTORAW(RAWTOHEX(?))"},
      {RecoveryStatement::ComponentsOfProfile, false, "select comp_filename from abc_comp where comp_docintno = ?"},
      {RecoveryStatement::MarksOfDumpFile, true,
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = '' where doc_dump_file_name = HEXTORAW(?)"},
      {RecoveryStatement::MarksOfDumpFile, false,
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = 0 where doc_dump_file_name = ?"},
      {RecoveryStatement::MarksOfProfile, true,
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = '' where doc_internal_no = "
       "HEXTORAW(RAWTOHEX(?))"},
      {RecoveryStatement::MarksOfProfile, false,
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = 0 where convert(char, doc_internal_no) = ?"},
  };
  // The message prints the statement's number and the flag side by side, so a final 1 means the
  // Oracle text and a final 0 the other.
  for (const Case& c : cases)
    EXPECT_EQ(RecoveryStatementText(c.statement, c.oracle, "abc"), c.text) << static_cast<int>(c.statement) << c.oracle;
}

TEST(VersionTimesStatement, EachDialectByteForByte) {
  // Both forms share this tail and differ only in the column list and in how the file name
  // parameter is wrapped.
  const std::string from =
      "from abc_vers, abc_comp where abc_vers.vers_docintno = abc_comp.comp_docintno and abc_vers.vers_att_no = "
      "abc_comp.comp_att_no and abc_vers.vers_no = abc_comp.comp_ver_no and abc_comp.comp_filename = ";
  // The true form selects two columns; the false form selects three, with vers_no first, so the
  // date and time stand one position later there.
  EXPECT_EQ(VersionTimesQuery(true, "abc"), "select vers_date, vers_time " + from + "?");
  EXPECT_EQ(VersionTimesQuery(false, "abc"),
            "select vers_no, vers_date , HEXTOCHAR(RAWTOHEX(vers_time)) as vers_time " + from + "HEXTORAW(?)");
}

}  // namespace
}  // namespace brev::attachments
