// What hosts ask about indexed and found documents beyond their lines: their
// position and format in the found-document list, folders, identifiers and
// names, the catalogue record by name (read, write, rename), the names and
// attributes of formats, the key-name and keystroke translation of templates
// and the annotation file's document.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/frame/doc_catalogue.h"

namespace brev::engine {

// Position (from 1) of a document number in the found-document list, 0 when absent.
std::int32_t Found_Document_Position(std::int32_t document);
// Format ordinal of found document n (format 50 answers the caller's source format when set).
std::int32_t Found_Document_Format(std::int32_t n);

// The engine's current document file name (set by Base_Dir_For_Document).
const std::string& Current_Document_File_Name();
// The index folder of found document n (0: the front page); empty for a
// document of a foreign file system.
std::string Base_Dir_For_Document(std::int32_t n);

struct Document_Id {
  std::string folder;
  std::int32_t number = 0;  // within its index of the chain
};
// Found document n's index folder and number; error 2000 "Invalid document number" when none.
Document_Id Get_Document_Id_Worker(std::int32_t n);

// Catalogue record of an indexed name: 0, or -1 when not indexed.
std::int32_t Direct_IXC_Read_Worker(const std::string& name, TDocumentRecord& record);
// 0, -1 when not indexed, -2 when the index is not open for update.
std::int16_t Direct_IXC_Write_Worker(const std::string& name, const TDocumentRecord& record);
// 0, 1 old name not indexed, 2 new name already indexed, 3 not open for update.
std::int16_t Rename_Indexed_Document_Worker(const std::string& old_name, const std::string& new_name);

std::string Format_Attribute(std::int16_t ordinal, std::int16_t kind);

// The key-name templates of Translate_Filenames ({PATH}, {QUERY} ...)
// expanded (key_names.h).
std::string Translate_Filenames_Worker(const std::string& text);
// Templates expanded, then key names as keystrokes: {ALT-F4} is %{F4}, a lone + is {+}.
std::string Translate_Keynames_Worker(const std::string& text);

// Found document n's name in its readable form with as many folder levels
// as it was given (n = 0: the front page).
std::string Document_Long_File_Name(std::int32_t n);
// Found document n's full path; empty when there is none.
std::string Document_Fully_Qualified_Name(std::int32_t n);

// The indexed document whose annotation file is name, or empty.
std::string Find_Document_For_Annotation_Worker(const std::string& name);

// Multiplex code 124: the context adjustment of Get_EAM_Context_Info_For_Hit.
void Set_Context_Adjust(bool on);
bool Context_Adjust();

}  // namespace brev::engine
