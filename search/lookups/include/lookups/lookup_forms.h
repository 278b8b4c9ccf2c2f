// Makes the lookup windows available to the search program's menu.
#pragma once

namespace brev::lookups {

void RegisterLookupForms();

}  // namespace brev::lookups
