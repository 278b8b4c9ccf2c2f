// Compiled help files: every page (.HTM, .HTML) is a document of its own,
// named by the help file's path and the page's path in parentheses,
// "C:\HELP\GUIDE.CHM (html/intro.htm)". A page is read through a work file
// that holds it with its links pointed into the help file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/files.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// Splits a page's document name into its help file and page as every
// composite name is taken apart (Document_Name_Parts_Of, document_files.h);
// false for a name that is no page of a .CHM file.
bool Split_CHM_Page_Name(const std::string& name, std::string& help_file, std::string& page);

// The paths of every stream of a help file; empty when it does not open.
std::vector<std::string> List_CHM_Stream_Paths(const std::string& help_file);

// Adds the document names of the help file's pages; the list's count.
int List_CHM_Pages(const std::string& help_file, std::vector<std::string>& pages);

// A page's size and the help file's DOS date-time; false when the page
// cannot be found.
bool Get_CHM_Page_Info(const std::string& name, std::int32_t& time, std::int32_t& size);

// Writes the named page, its links rewritten, to a new work file dated as
// the help file; the work file's name, or empty when the page does not open
// (missing, unreadable or empty).
std::string Open_CHM_Page(const std::string& name);

// The scanner's branch for help files: one entry per page.
void Scan_CHM_Pages(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                    Scan_Members& members);

// Puts the page extraction beside the other container members' and the
// scanner branch in place.
void Install_CHM_Pages();

}  // namespace brev::engine
