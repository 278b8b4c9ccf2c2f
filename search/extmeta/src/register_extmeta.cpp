/*
 * Registers the extended metadata search, result list and detail windows in one call, needed
 * before any is opened by name.
 */
#include "extmeta/register_extmeta.h"

#include "extmeta/addressee_search_form.h"
#include "extmeta/extended_form.h"
#include "extmeta/extended_search_form.h"
#include "extmeta/matched_list.h"

namespace brev::extmeta {

void RegisterExtendedMetadataForms() {
  RegisterExtendedSearch();
  RegisterMatchedLists();
  RegisterAddresseeSearch();
  RegisterExtendedForm();
}

}  // namespace brev::extmeta
