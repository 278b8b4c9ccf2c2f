// The field definitions of the open database (TARQ.FLD): per definition a
// name line, a start-label line and an end-label line, then an empty line.
#pragma once

#include <string>

namespace brev::engine {

// Reads the file (else TARQ.FLD found by Search_File); nothing when neither
// exists; error 2026 when it cannot be read.
void Load_Field_File(const std::string& file_name);
void Save_Field_File();
void Free_Field_Table();

// Called once at engine start-up. Gives the finds and database open their reach into the field definitions.
void Install_Field_Store_Operations();

}  // namespace brev::engine
