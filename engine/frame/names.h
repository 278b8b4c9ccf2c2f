// Document names and the parts of Windows-form paths.
//
// Composite names: archive members follow the archive's name in parentheses,
// mail parts follow the message's name in square brackets; document-management
// and mail-store items carry a source tag before ": ".
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

// The member and attachment forms are recognised as Document_Name_Parts_Of
// (document_files.h) takes the name apart: where a reader splits it.
// A web or FTP address ("HTTP:", "SHTTP:", "HTTPS:", "FTP:" first, in any case).
bool Is_URL_Document_Name(std::string_view name);
bool Is_Zip_Member_Name(std::string_view name);
bool Is_Chm_Member_Name(std::string_view name);
bool Is_Binder_Member_Name(std::string_view name);
bool Is_Dms_Name(std::string_view name);
bool Is_Mail_Store_Name(std::string_view name);
bool Is_Msg_Member_Name(std::string_view name);
bool Is_Eml_Member_Name(std::string_view name);
// An attachment of an e-mail file or a web archive (.EML, .MHT).
bool Is_Mail_Attachment_Name(std::string_view name);
// An attachment of any message file (.MSG, .EML, .MHT).
bool Is_Message_Attachment_Name(std::string_view name);

std::string File_Name_Part(std::string_view path);
std::string Directory_Part(std::string_view path);
std::string File_Extension(std::string_view path);
std::string Extension_Sort_Key(std::string_view path);

// The readable form of a composite document name for lists.
std::string Display_Document_Name(std::string_view name);

}  // namespace brev::engine
