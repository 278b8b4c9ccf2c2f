// File helpers of the engine's user stores (annotations, synonyms, saved
// criteria, field definitions, agents): a store file is replaced whole, by a
// temporary file beside it and a rename, so a failed write leaves the old
// file as it was; and a store's folder is made with its missing parents.
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

// Writes bytes as the whole new content of the file (a Windows-form path);
// false when any step failed, the old file then unchanged.
bool Replace_File_Contents(const std::string& path, std::string_view bytes);
// The whole content of a file; false when it cannot be read.
bool Read_File_Contents(const std::string& path, std::string& bytes);
// Creates the folder (one trailing "\" dropped) and its missing parents;
// error 200 "Cannot create directory " + path when that fails. The
// Abort_Flag is cleared at the end, so the caller's work goes on.
bool Ensure_Directory_Path(const std::string& path);

}  // namespace brev::engine
