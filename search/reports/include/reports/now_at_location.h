// The "now at" location of a document, as the document window and the
// document blocks of the reports show it.
#pragma once

#include <string>

namespace brev::reports {

// The location sentence of the document in the DOCS buffer (the internal
// number names it for the caller; the buffer must hold it), with " since "
// and the date. The box files are read on the session's connection and the
// record layer's connection is given back.
void GetNowAtLocation(const std::string& internal_no, std::string& text, const std::string& database_name);

}  // namespace brev::reports
