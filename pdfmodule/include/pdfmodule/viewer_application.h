// The PDF viewer application of the machine: finding it through the
// file-type table, starting it, and installing the viewer plug-in into its
// plug-in folder.
#pragma once

#include <cstdint>
#include <string>

namespace brev::pdfmodule {

// The program that opens ".PDF" files (a Windows path), looked up once and
// kept after a success; empty when there is none.
std::string Find_Viewer_Application();
// Its folder with the final "\"; empty without a viewer.
std::string Viewer_Folder();
// This module's own folder (a POSIX path with the final "/"), once.
std::string Module_Folder();
// Forgets the cached paths (module unload; tests).
void Clear_Viewer_Paths();
// Tests: the folder that stands for the module's own.
void Use_Module_Folder(std::string posix_folder);

// True when the viewer application runs, or was started and registered its
// first window in time.
bool Start_Viewer_Application();

// The file version of the file's fixed version record (most significant
// half high); 0 without a version block or a record of 52 bytes.
std::uint64_t File_Version(const std::string& posix_path);

// Copies the module's "fennick.api" into the viewer's "plug_ins" folder when
// the installed one is older (or missing): through a fresh file there that
// replaces the old one by rename, so a viewer that has it mapped keeps its
// copy. True when nothing needed copying or the copy succeeded.
bool Install_Viewer_PlugIn();

}  // namespace brev::pdfmodule
