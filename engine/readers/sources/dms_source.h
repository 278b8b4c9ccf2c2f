// Documents of a document-management system, named "DMS: " + item, reached
// through the DMS bridge library TARQDMS.DLL, which alone reads the index's
// TARQ.DMS. An item is read from the local file the bridge gives for it.
#pragma once

#include "engine/readers/frame/scan_members.h"

#include <string>

namespace brev::engine {

bool Bind_DMS_Module(const std::string& index_folder);
void Unload_DMS_Module();
void Scan_DMS_Items(Scan_Members& members);

// Called once at engine start-up. Lets document open fetch DMS items.
void Install_DMS_Source();

}  // namespace brev::engine
