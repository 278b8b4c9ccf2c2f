/*
 * Passes the request to the core location code, which fills in the text.
 */
#include "reports/now_at_location.h"

#include "core/locations.h"

namespace brev::reports {

void GetNowAtLocation(const std::string& /*internal_no*/, std::string& text, const std::string& database_name) {
  core::GetDocumentNowAtText(database_name, text);
}

}  // namespace brev::reports
