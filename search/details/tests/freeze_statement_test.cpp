// The two statements of the freeze reason, against the texts each dialect
// must give byte for byte.
#include <gtest/gtest.h>

#include "details/freeze_reason.h"

namespace brev::details {
namespace {

// Builds both freeze statements for Oracle and for the other dialect and compares each whole text,
// with "abc" as the table prefix.
TEST(FreezeStatements, EachDialectByteForByte) {
  struct Case {
    FreezeStatement statement;
    bool oracle;
    std::string text;
  };
  // Adjacent literals join without a separator, so the blanks at their ends are part of the
  // expected text. The Oracle part statement ends in a blank, while its counterpart does not.
  const Case cases[] = {
      {FreezeStatement::PartInternalNumber, true,
       "select HEXTOCHAR(RAWTOHEX(file_internal_no)) as file_internal_no from abc_file where file_no = HEXTORAW(?) "
       "and file_part_no = HEXTORAW(?) "},
      {FreezeStatement::PartInternalNumber, false,
       "select convert(char, file_internal_no) as file_internal_no from abc_file where convert(char, file_no) = ? and "
       "convert(char, file_part_no) = ?"},
      {FreezeStatement::LatestFreeze, true,
       "select HEXTOCHAR(RAWTOHEX(frz_reason)) as frz_reason, HEXTOCHAR(RAWTOHEX(frz_type)) as frz_type From abc_frz "
       "where HEXTOCHAR(RAWTOHEX(frz_internal_no)) = ? order by frz_date desc"},
      {FreezeStatement::LatestFreeze, false,
       "select top 1 convert(char, frz_reason) as frz_reason, convert(char, frz_type) as frz_type From abc_frz where "
       "convert(char, frz_internal_no) = ? order by frz_date desc"},
  };
  // The statement's number and the dialect flag are added to the failure message, because all four
  // cases share this one line.
  for (const Case& c : cases)
    EXPECT_EQ(FreezeStatementText(c.statement, c.oracle, "abc"), c.text) << static_cast<int>(c.statement) << c.oracle;
}

}  // namespace
}  // namespace brev::details
