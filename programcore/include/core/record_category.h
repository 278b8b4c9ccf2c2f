// The record category of a thesaurus term, read from KWTH of the current
// database by the term (key 1, no lock). Both look-ups leave the term's
// record, or the cleared buffer, in KWTH.
#pragma once

#include <string>

namespace brev::core {

// The record category ID of the term, right-trimmed; "" when the term is
// not on file.
std::string GetRecordCategoryId(const std::string& term);
// The category's code as the attachment search shows it beside the term: the
// same KWTH field as the ID (a term's category is known by one code).
std::string GetRecordCategoryCode(const std::string& term);
// The category's description: its five description lines, each trimmed,
// joined by one blank (empty lines left out); "" when the term is not on file.
std::string GetRecordCategoryDesc(const std::string& term);

}  // namespace brev::core
