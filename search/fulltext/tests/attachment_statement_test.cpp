// The attachment search's statement, against the text each dialect must give
// byte for byte (the search itself runs on both back ends in
// attachment_query_test.cpp).
#include <gtest/gtest.h>

#include "fulltext/attachment_query.h"

namespace brev::fulltext {
namespace {

// Pins the complete SELECT that BuildAttachmentQuery returns for the prefix "abc" and the pattern
// "report*". The four cases cross the two dialects with an empty and a filled additional
// condition, and the loop compares whole strings. A changed blank or column order in the builder
// therefore fails here even when the database would give the same rows.
TEST(AttachmentQueryText, EachDialectByteForByte) {
  struct Case {
    char dialect;
    // A condition on the metadata changes the statement in two places: "abc_ext" joins the FROM
    // list, and the text itself goes in unchanged between the version subselect and ORDER BY. Its
    // own trailing blank separates it from ORDER BY.
    std::string additional;
    // The expected statement, not the text searched for; that one is fixed in the loop.
    std::string text;
  };
  // The pattern is put in upper case in both dialects. 'S' turns the star into one percent sign,
  // giving 'REPORT%'. 'O' writes the letters as hexadecimal codes, R as 52, E as 45 and so on to
  // 5245504F5254, and has two percent signs, one for the star and one that the dialect appends.
  // The double blanks and the blank before a comma in the 'O' texts belong to the expected bytes,
  // so they must survive reformatting.
  const Case cases[] = {
      {'S', "",
       "SELECT CONVERT(char(10), doc_internal_no) doc_internal_no, CONVERT(char(10), doc_registration) "
       "doc_registration, CONVERT(char(20), doc_file_no) doc_file_no, CONVERT(char(4), doc_file_part_no) "
       "doc_file_part_no, atts_description, vers_filename, atts_num_versions, CONVERT(char(6),atts_sec) "
       "atts_sec, CONVERT(char(4), atts_no) atts_no, atts_record_category FROM abc_atts, abc_vers, abc_doc "
       "WHERE vers_filename LIKE 'REPORT%' AND atts_docintno = doc_internal_no AND vers_docintno = "
       "doc_internal_no AND vers_att_no = atts_no AND vers_no = (SELECT MAX(vers_no) FROM abc_vers WHERE "
       "vers_docintno = doc_internal_no AND vers_att_no = atts_no) ORDER BY doc_registration, doc_file_no, "
       "doc_file_part_no, atts_no"},
      {'O', "",
       "SELECT RAWTOHEX(doc_internal_no) doc_internal_no, RAWTOHEX(doc_registration) doc_registration, "
       "RAWTOHEX(doc_file_no) doc_file_no, RAWTOHEX(doc_file_part_no) doc_file_part_no, "
       "RAWTOHEX(atts_description) atts_description, RAWTOHEX(vers_filename) vers_filename , "
       "RAWTOHEX(atts_num_versions) atts_num_versions,  RAWTOHEX(atts_sec) atts_sec, RAWTOHEX(atts_no) "
       "atts_no, RAWTOHEX(atts_record_category), atts_record_category FROM abc_atts, abc_vers, abc_doc "
       "WHERE vers_filename LIKE '5245504F5254%%'  AND atts_docintno = doc_internal_no AND vers_docintno = "
       "doc_internal_no AND vers_att_no = atts_no AND vers_no = (SELECT MAX(vers_no) FROM abc_vers WHERE "
       "vers_docintno = doc_internal_no AND vers_att_no = atts_no) ORDER BY doc_registration, doc_file_no, "
       "doc_file_part_no, atts_no"},
      {'S', "AND ext_type = 'T' ",
       "SELECT CONVERT(char(10), doc_internal_no) doc_internal_no, CONVERT(char(10), doc_registration) "
       "doc_registration, CONVERT(char(20), doc_file_no) doc_file_no, CONVERT(char(4), doc_file_part_no) "
       "doc_file_part_no, atts_description, vers_filename, atts_num_versions, CONVERT(char(6),atts_sec) "
       "atts_sec, CONVERT(char(4), atts_no) atts_no, atts_record_category FROM abc_atts, abc_vers, abc_doc "
       ", abc_ext WHERE vers_filename LIKE 'REPORT%' AND atts_docintno = doc_internal_no AND vers_docintno "
       "= doc_internal_no AND vers_att_no = atts_no AND vers_no = (SELECT MAX(vers_no) FROM abc_vers WHERE "
       "vers_docintno = doc_internal_no AND vers_att_no = atts_no) AND ext_type = 'T' ORDER BY "
       "doc_registration, doc_file_no, doc_file_part_no, atts_no"},
      {'O', "AND ext_type = 'T' ",
       "SELECT RAWTOHEX(doc_internal_no) doc_internal_no, RAWTOHEX(doc_registration) doc_registration, "
       "RAWTOHEX(doc_file_no) doc_file_no, RAWTOHEX(doc_file_part_no) doc_file_part_no, "
       "RAWTOHEX(atts_description) atts_description, RAWTOHEX(vers_filename) vers_filename , "
       "RAWTOHEX(atts_num_versions) atts_num_versions,  RAWTOHEX(atts_sec) atts_sec, RAWTOHEX(atts_no) "
       "atts_no, RAWTOHEX(atts_record_category), atts_record_category FROM abc_atts, abc_vers, abc_doc , "
       "abc_ext WHERE vers_filename LIKE '5245504F5254%%'  AND atts_docintno = doc_internal_no AND "
       "vers_docintno = doc_internal_no AND vers_att_no = atts_no AND vers_no = (SELECT MAX(vers_no) FROM "
       "abc_vers WHERE vers_docintno = doc_internal_no AND vers_att_no = atts_no) AND ext_type = 'T' ORDER "
       "BY doc_registration, doc_file_no, doc_file_part_no, atts_no"},
  };
  // The message gives dialect and additional condition, which together tell the four cases apart.
  for (const Case& c : cases)
    EXPECT_EQ(BuildAttachmentQuery(c.dialect, "abc", "report*", c.additional), c.text) << c.dialect << c.additional;
}

}  // namespace
}  // namespace brev::fulltext
