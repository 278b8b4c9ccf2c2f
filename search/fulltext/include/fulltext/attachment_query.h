// The attachment search by file name: the query over the attachments, their
// versions and documents of one records database (the latest version of each
// attachment whose file name matches, ordered by registration number, file
// folder, part and attachment), and the rows it answers as the results list
// keeps them. Dialect "S" reads the columns as texts; dialect "O" reads them
// as the hexadecimal digits of their bytes.
//
// The pattern is the user's text made into a literal of the dialect (quotes
// doubled, or every byte written as digits), so no typed character can leave
// the literal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/ado.h"

namespace brev::fulltext {

struct AttachmentSearchRow {
  std::string doc_internal_no;
  std::string doc_registration;
  std::string doc_file_no;
  std::string doc_file_part_no;
  std::string atts_no;
  std::string atts_description;
  std::string vers_filename;
  std::string atts_num_versions;
  std::string atts_sec;
  std::string atts_record_category;
};

// The LIKE pattern of the typed file name: upper case, trailing blanks
// removed, "%" a percent sign ("[%]"), "*" any text; "S" also makes "?" one
// character and doubles quotes; "O" appends "%".
std::string AttachmentNamePattern(char dialect, const std::string& search_text);

// The whole query of the dialect on the tables of `prefix`, with the
// additional conditions ("" or "AND ... ") before its ORDER BY. The
// extended metadata table joins only when the conditions use it.
std::string BuildAttachmentQuery(char dialect, const std::string& prefix, const std::string& search_text,
                                 const std::string& additional);

// Runs a query of BuildAttachmentQuery (its columns are read by their place
// in its select list) and appends its rows, leaving out those whose security
// code the user may not see. A NULL column reads as empty. Throws ado::Error.
void ReadAttachmentRows(ado::Connection& connection, const std::string& query,
                        std::vector<AttachmentSearchRow>& rows);

// Whether the user may see an attachment with that security column ("0",
// empty or a SEC bookmark).
bool AttachmentVisible(const std::string& atts_sec);

}  // namespace brev::fulltext
