// Opening and closing an index database: its files, the database-level
// TARQ.CFG keywords, chained databases (INCLUDE and comma lists), TARQ.NET,
// automatic backups before an update and the creation of empty index files.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/database_state.h"

extern "C" {
void Open_Database(const char* database, int16_t exclusive, char* message_buffer);
void Close_Database(char* message_buffer);
void Get_Database_Name(const char* database, char* result, char* message_buffer);
}

namespace brev::engine {

void Open_Database_Worker(const std::string& database, bool exclusive);
void Close_Database_Worker();
std::string Get_Database_Name_Worker(const std::string& database);

void Open_Database_Files(bool update, FileAccessMode mode);
void Close_Database_Files();
void Add_Chain_Link(std::string folder);
void Add_Included_Links(const std::string& cfg_path);
bool Read_Include_Lines(const std::string& cfg_path);
bool Chain_Has_Folder(const std::string& folder);
void Switch_Chain_Link(int n);
int Find_Chain_Link(std::int32_t document_number);
void Read_Net_File();
void Reopen_Index_Files();
void Create_Index_Files();
void Auto_Index_Backup(int count);
std::string Resolve_Database_Name(std::string folder);

// Catalogue records across the chain, with the stored names rewritten.
void Read_Document_Record(TDocumentRecord& record, std::int32_t n);
void Write_Document_Record(const TDocumentRecord& record, std::int32_t n);

}  // namespace brev::engine
