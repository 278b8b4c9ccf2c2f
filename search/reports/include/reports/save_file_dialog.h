// The save dialog through which a list or a viewer saves a copy of a file
// under a name the user chooses.
#pragma once

#include <string>

#include "forms/component_controls.h"

namespace brev::reports {

// The folder that the last save or check-out dialog of this run saved into
// (Windows form, ending in "\"); empty until one did.
extern std::string LastSaveFolder;

// Shows `dialog` as a save dialog (flags &H6006, filter "*." + extension,
// started in LastSaveFolder, else in DocumentsFolder()) proposing
// `file_name`: "*." + extension for an empty name, an existing file as it
// stands, any other name by its part after the last backslash. The chosen
// name gets "." + extension unless it ends in it; the file is copied there
// from `source_path` when that holds a ".", else from `working_file` (the
// current component's working file) when not empty, else from `file_name`.
// True after the copy, with `source_path` the chosen name. False when the
// dialog was cancelled or left empty, on another dialog error (shown as
// "Save File Dialog error:" and its number) and when the copy failed (shown).
bool ShowSaveFileDialog(forms::CommonDialog& dialog, std::string& source_path, const std::string& file_name,
                        const std::string& extension, const std::string& working_file);

}  // namespace brev::reports
