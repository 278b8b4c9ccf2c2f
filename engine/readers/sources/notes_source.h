// Notes of Notes databases as documents of format 63, reached through the
// Notes bridge tarqln.dll, which needs the Notes client libraries in the
// Notes folder the machine registry names. The databases to index are
// listed in the index's TARQ.NOT; a note is named by a "notes://" address.
#pragma once

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

#include <cstdint>
#include <string>

namespace brev::engine {

struct Notes_Document_Address {
  std::string server, port, file, id, title_field;
};

bool Bind_Lotus_Notes_Bridge();
void Unload_Lotus_Notes_Bridge();
// The Notes folder with a trailing "\", empty when the registry names none.
std::string Find_Notes_Folder();
std::string Make_Notes_Document_Name(bool with_unids, std::int32_t database, std::int32_t note_id,
                                     const std::string& server, const std::string& port, const std::string& file,
                                     const std::string& title_field);
Notes_Document_Address Parse_Notes_Document_Name(const std::string& name);
void Scan_Notes_Databases(Scan_Members& members);

// The Notes format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat Notes_Reader_Format();

}  // namespace brev::engine
