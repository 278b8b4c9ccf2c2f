// The exports that answer a host's questions about indexed and open
// documents: identifiers, folders and names, catalogue records by name,
// format names and attributes, key-name translation, the hit context of an
// external access module and the viewer window of a document slot.
#pragma once

#include <cstdint>

#include "engine/frame/doc_catalogue.h"

extern "C" {
void Translate_Keynames(char* text, char* message_buffer);
void Translate_Filenames(char* text, char* message_buffer);
void Get_Base_Dir_For_Document_Record(int32_t n, char* folder, char* message_buffer);
void Get_Document_Id(int32_t n, char* folder, int32_t* document_number, char* message_buffer);
int32_t Direct_IXC_Read(const char* name, brev::engine::TDocumentRecord* record, char* message_buffer);
int16_t Direct_IXC_Write(const char* name, const brev::engine::TDocumentRecord* record, char* message_buffer);
int16_t Rename_Indexed_Document(const char* old_name, const char* new_name, char* message_buffer);
void FormatOrdinalToName(uint8_t ordinal, char* name, char* message_buffer);
void Get_Format_Attribute(int16_t ordinal, int16_t kind, char* text, char* message_buffer);
int16_t Get_Document_Line_Page_No(int32_t handle, int32_t line, char* message_buffer);
void Find_Document_For_Annotation(char* name, char* message_buffer);
void Get_EAM_Context_Info_For_Hit(int32_t handle, int32_t n, int32_t* context, char* message_buffer);
void Get_Document_Fully_Qualified_FileName(int32_t n, char* name, char* message_buffer);
void Get_Document_Long_FileName(int32_t n, char* name, char* message_buffer);
void Convert_Sfn_To_Lfn(char* name, char* message_buffer);
void Convert_Lfn_To_Sfn(char* name, char* message_buffer);
void WYSIWYG_Multiplex(int32_t handle, int16_t code, int32_t* value, char* message_buffer);
}
