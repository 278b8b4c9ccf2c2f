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

struct ReaderState;
// The document open's fetch of a DMS item: the name becomes the item's
// local file; other names are left alone. False when the fetch fails.
bool Fetch_DMS_Item(ReaderState& r, std::string& name);

// Called once at engine start-up.
void Install_DMS_Source();

}  // namespace brev::engine
