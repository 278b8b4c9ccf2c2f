// The PDF text library's eight calls, bound by name when the module is
// loaded; each is null when the library or the name is missing.
#pragma once

#include <string>

#include "vendral/vendral.h"

namespace brev::pdfmodule {

struct PDF_Text_Library_Functions {
  PDF_SetTextEncoding_Function PDF_SetTextEncoding = nullptr;
  PDF_OpenDocument_Function PDF_OpenDocument = nullptr;
  PDF_GetMetaData_Function PDF_GetMetaData = nullptr;
  PDF_GetNumPages_Function PDF_GetNumPages = nullptr;
  PDF_GetPageText_Function PDF_GetPageText = nullptr;
  PDF_GetPageOffset_Function PDF_GetPageOffset = nullptr;
  PDF_FreePageOffsets_Function PDF_FreePageOffsets = nullptr;
  PDF_CloseDocument_Function PDF_CloseDocument = nullptr;
};

const PDF_Text_Library_Functions& Text_Library();

// Loads libvendral.so from `folder` (replacing any library loaded before)
// and binds the calls it has.
void Load_PDF_Text_Library(const std::string& folder);
void Unload_PDF_Text_Library();

// The folder of the shared object that holds this code, without a final "/".
std::string Own_Folder();

}  // namespace brev::pdfmodule
