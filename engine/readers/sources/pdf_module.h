// The PDF module: the document-access module that reads PDF documents
// (format 51) and serves the engine's PDF viewer exports. It is loaded on
// first use ("pemrick.dll", else "pemrick3.dll"), kept until the instance
// closes or a database is created, and loaded again on the next use.
//
// Every entry of the table is callable at any time: an entry the module
// lacks, and every entry while no module could be loaded, is a replacement
// that reports error 2000 "PEMRICK3.DLL (or PEMRICK.DLL) could not be
// located" and answers -1. Ext_Initialize and Ext_Finalize are optional and
// stay null when missing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/ext_module.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

inline constexpr const char* kPdfModuleMissing = "PEMRICK3.DLL (or PEMRICK.DLL) could not be located";

struct PdfModuleEntries : ext::Document_Access_Entries {
  ext::PDF_Multiplex_Function PDF_Multiplex;
  ext::Ext_Get_Document_Meta_Function Ext_Get_Document_Meta;
  ext::Ext_Initialize_Function Ext_Initialize;
  ext::Ext_Finalize_Function Ext_Finalize;
  ext::PDF_Create_Viewer_Function PDF_Create_Viewer;
  ext::PDF_Show_Document_Function PDF_Show_Document;
  ext::PDF_Show_Unfound_Document_Function PDF_Show_Unfound_Document;
  ext::PDF_Nav_Next_Hit_Function PDF_Nav_Next_Hit;
  ext::PDF_Nav_Prev_Hit_Function PDF_Nav_Prev_Hit;
  ext::PDF_Exec_Command_Function PDF_Exec_Command;
  ext::PDF_Destroy_Viewer_Function PDF_Destroy_Viewer;
  ext::PDF_Get_Highlight_XML_Function PDF_Get_Highlight_XML;
  ext::PDF_Get_Acrobat_Path_Function PDF_Get_Acrobat_Path;
  ext::PDF_Install_Acrobat_PlugIn_Function PDF_Install_Acrobat_PlugIn;
};

// Loads and binds the module on first use; nothing when it is loaded.
void Bind_PDF_Module();
bool PDF_Module_Loaded();
// The current instance's entries (replacements until a module is bound).
const PdfModuleEntries& PDF_Module();
void Unload_PDF_Module();

// Settings sent to the module.
bool PDF_Module_Owns_Document(const std::string& name);
void Set_PDF_Metadata_Page(bool on);
void Set_PDF_Language(std::uint8_t language);
std::string Get_PDF_Title();
void Set_PDF_Open_Failure_Callback(std::intptr_t callback);

// The format 51 steps of the reader frame.
std::int16_t Open_PDF_Document(ReaderState& r);
void Read_PDF_Character(ReaderState& r);

// The PDF format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat PDF_Reader_Format();
// Called once at engine start-up. Multiplex code 46.
void Install_PDF_Module();

}  // namespace brev::engine
