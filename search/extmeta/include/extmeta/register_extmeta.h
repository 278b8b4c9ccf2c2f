// The windows of the extended metadata and addressee searches, made
// available to the search menu, the result lists and the detail windows'
// Extend buttons when the program starts.
#pragma once

namespace brev::extmeta {

void RegisterExtendedMetadataForms();

}  // namespace brev::extmeta
