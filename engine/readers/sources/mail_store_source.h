// Messages and attachments of mail stores, reached through the mail-store
// bridge TARQU632.DLL, which alone reads the index's TARQ.MAL. A message
// (format 53) is read from memory as the bridge gives its characters; an
// attachment is read from the local file the bridge saves it to.
#pragma once

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

#include <string>

namespace brev::engine {

void Bind_Mail_Store_Module();
void Unload_Mail_Store_Module();
bool Mail_Store_Module_Loaded();
// Saves the attachment `item` to a local file; false when the bridge cannot.
bool Open_Mail_Store_Item(const std::string& item, std::string& local_path, int maximum_length);
void Scan_Mail_Stores(Scan_Members& members);

// The mail store format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat Mail_Store_Reader_Format();
// Called once at engine start-up. The mail store's fetch in document open.
void Install_Mail_Store_Source();

}  // namespace brev::engine
