// Contacts of the contact manager's databases as documents of format 61.
// TARQ.ACT in the index folder names the databases (one section each, the
// section name the database's path) with the user, the scrambled password
// and the fields to show. A contact's document name is the section, four
// blanks and the contact's id in brackets; its time stamp is the checksum
// of its rendered text.
#pragma once

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

#include <cstdint>
#include <string>

namespace brev::engine {

// Error text empty on success; the open database is kept for the next call
// with the same section and credentials.
void Open_ACT_Database(const std::string& section, std::string& error);
void Close_ACT_Database();
// Closes the database and unloads the object library (Close_Instance).
void Unload_ACT_Object();
// The current contact as text, and its title; false when the object fails.
bool Render_ACT_Contact(std::string& text, std::string& title);
void Scan_ACT_Databases(Scan_Members& members);
std::string ACT_History_Type_Name(std::int32_t number);
// Empty for empty values; dates as "mmm dd yyyy hh:mm:ss am/pm".
std::string Format_ACT_Value(std::int32_t kind, const std::string& text);

// The contact format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat ACT_Contact_Reader_Format();

}  // namespace brev::engine
