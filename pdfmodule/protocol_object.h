// The protocol object the browser talks to, one per browser request.
#pragma once

#include "urlmoniker/urlmoniker.h"

namespace brev::pdfmodule {

// A new protocol object with one reference, answering `iid` in *object;
// E_NOINTERFACE (and no object) when it has no such interface.
urlmoniker::HRESULT NewProtocolObject(const urlmoniker::IID& iid, void** object);

}  // namespace brev::pdfmodule
