// Document names as the reader frame takes them apart before an open: the
// full path of a relative name, the container file and member of a
// composite name, message attachments extracted into work files.
#pragma once

#include <string>
#include <string_view>

#include "engine/frame/names.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

std::string Make_Document_Path(const std::string& name, std::uint8_t format);
// A document file missing at `name` (not a UNC name) is looked for under the
// open database's TARQ.NET roots: the first root whose prefix starts the
// name (compared in upper case) and under which the file exists takes the
// prefix's place.
void Try_Alternate_Roots(std::string& name);
// The file and the member of a composite name (Document_Name_Parts_Of,
// document_files.h); the name itself when it is no local file.
std::string Get_Container_File_Name(const std::string& name, std::uint8_t format = 0);
std::string Get_Member_Name(const std::string& name);
bool Document_File_Exists(const std::string& name);
// The attachment of a message file named "file (attachment)   [storage]" as
// a work file; true also for names of other forms.
bool Extract_Message_Attachment(ReaderState& r, std::string& name);
void Delete_Document_Work_File(ReaderState& r);
// The extension a work file takes from a name found in data: its letters and
// digits only, at most 9 of them, so that no name from a document shapes a path.
std::string Work_File_Extension(std::string_view name);

}  // namespace brev::engine
