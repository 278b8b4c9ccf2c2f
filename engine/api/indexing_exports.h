// Exports that build and maintain an index document by document, create a
// new index, detect a file's format, checksum bytes, switch the foreign file
// system and write the audit line of an activation.
#pragma once

#include <cstdint>

extern "C" {
void Start_Concording_Run(char* message_buffer);
int32_t Concord_From_File(const char* name, int32_t value1, int32_t value2, uint8_t type, char* message_buffer);
void Set_Concord_From_File_Option(int16_t code, const char* option, char* message_buffer);
int32_t DeConcord_From_File(const char* name, char* message_buffer);
void Complete_DeConcording(char* message_buffer);
void Close_Concording_Run(char* message_buffer);
void Create_Database(char* message_buffer);
int32_t Auto_Determine_File_Format(const char* file_name, char* message_buffer);
uint8_t EXT_Foreign_File_System(int32_t value);
void Audit_Activate(const char* text, char* message_buffer);
void CheckSum(int32_t* result, const uint8_t* data, int32_t length);
}
