// The documents of one folder part: those attached to it (DOCS key 0) and,
// when it is the folder's latest part, the loose documents filed with the
// folder (DOCS key 4), in that order, through the record layer's current
// selection.
#pragma once

#include <functional>
#include <string>

namespace brev::details {

// Calls `visit` with each document in the DOCS buffer until it answers
// false. Nothing is visited when the folder part is not on file.
void ForEachFolderDocument(const std::string& file_no, const std::string& part_no,
                           const std::function<bool()>& visit);

}  // namespace brev::details
