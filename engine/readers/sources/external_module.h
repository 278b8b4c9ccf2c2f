// The external access module: the document-access library named by the
// index's LOAD keyword (TARQEX32.DLL by default) that opens, reads and
// lists the documents of format 38.
//
// The module is bound at Init_Instance with the default name and again
// whenever a configuration names another; the old one is finalised first.
// Until a module is bound, and for required functions a loaded module lacks,
// the calls report error 2000 "External access module DLL could not be
// located".
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/ext_module.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

inline constexpr const char* kExternalModuleMissing = "External access module DLL could not be located";

struct ExternalModuleEntries : ext::Document_Access_Entries {
  ext::Ext_Scan_First_Directory_Function Ext_Scan_First_Directory;
  ext::Ext_Scan_Next_Directory_Function Ext_Scan_Next_Directory;
  ext::Ext_Prepare_For_WEP_Function Ext_Prepare_For_WEP;
  ext::Ext_Get_Names_Function Ext_Get_Names;
  ext::Ext_Request_Document_Function Ext_Request_Document;
  ext::Ext_Release_Document_Function Ext_Release_Document;
  ext::Ext_Initialize_Function Ext_Initialize;
  ext::Ext_Finalize_Function Ext_Finalize;
  ext::Ext_Auto_Format_Function Ext_Auto_Format;
};

// Binds the module of that name ("NAME.DLL"); nothing when it is bound now.
void Bind_External_Access_Module(const std::string& dll_name);
void Unload_External_Access_Module();
bool External_Module_Loaded();
const ExternalModuleEntries& External_Module();

// The scanner's stage for format 38.
void Scan_External_Module(Scan_Members& members);

// The external format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat External_Module_Reader_Format();
// Called once at engine start-up. The external format's steps in document
// open and detection; the index configuration binds the module.
void Install_External_Module();

}  // namespace brev::engine
