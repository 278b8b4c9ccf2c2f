/*
 * Asks the user for a file name, copies a source file there and reports the new path back through
 * source_path. The answer is brought to the program's path form, given the extension if it lacks
 * it, and only then compared with the source and copied. Nothing is remembered until the copy has
 * succeeded, so a cancel or a failure leaves source_path and LastSaveFolder as they were.
 */
#include "reports/save_file_dialog.h"

#include "core/texts.h"
#include "files/files.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "reports/documents_folder.h"

namespace brev::reports {

// Empty until a first save succeeds; after that it ends in a backslash, such as "C:\out\".
std::string LastSaveFolder;

namespace {

constexpr int kSaveDialogFlags = 0x6006;

// The chosen name in the programs' path form: the desktop's dialog answers
// with a path of this machine.
std::string ProgramPath(const std::string& chosen) {
  if (chosen.empty() || chosen[0] != '/') return chosen;
  const std::string windows = paths::ToWindows(chosen);
  return windows.empty() ? chosen : windows;
}

bool EndsWithExtension(const std::string& name, const std::string& extension) {
  // The dot is part of the tail, so "copytif" does not count as ending in "TIF", while "copy.tif"
  // does. The size test must come first, or the subtraction would wrap for a short name.
  const std::string tail = "." + extension;
  return name.size() >= tail.size() && core::SameText(name.substr(name.size() - tail.size()), tail);
}

}  // namespace

bool ShowSaveFileDialog(forms::CommonDialog& dialog, std::string& source_path, const std::string& file_name,
                        const std::string& extension, const std::string& working_file) {
  dialog.Flags = kSaveDialogFlags;
  dialog.FilterIndex = 1;
  dialog.CancelError = true;
  dialog.InitDir = LastSaveFolder.empty() ? DocumentsFolder() : LastSaveFolder;
  if (file_name.empty()) {
    dialog.FileName = "*." + extension;
  } else if (files::IsFile(file_name)) {
    dialog.FileName = file_name;
  } else {
    const size_t slash = file_name.rfind('\\');
    dialog.FileName = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  }
  dialog.Filter = "*." + extension + "|*." + extension;
  try {
    if (!dialog.ShowSave()) return false;
  } catch (const forms::RunTimeError& error) {
    // With CancelError set, a cancel can arrive as this error; it ends the call without a message.
    if (error.Number() != forms::kErrCancelled) {
      forms::MsgBox("Save File Dialog error:" + std::to_string(error.Number()), forms::vbOKOnly, "");
    }
    return false;
  }
  std::string chosen = ProgramPath(dialog.FileName);
  if (core::IsBlank(chosen)) return false;
  if (!EndsWithExtension(chosen, extension)) chosen += "." + extension;

  // A source path without a dot is not taken as a file: the working file stands in, or else the
  // proposed name.
  const std::string from = source_path.find('.') != std::string::npos ? source_path
                           : !working_file.empty()                     ? working_file
                                                                       : file_name;
  std::error_code failed;
  // A file saved onto itself is already where it should be.
  const std::string source_file = paths::ToPosix(from);
  // An empty converted path proves nothing about the two names, so it goes on to the copy.
  const bool same_file = !source_file.empty() && source_file == paths::ToPosix(chosen);
  if (!same_file && !files::FileCopy(from, chosen, &failed)) {
    forms::MsgBox("Can't save " + from + " as " + chosen + ": " + failed.message(), forms::vbCritical, "");
    return false;
  }
  const size_t slash = chosen.rfind('\\');
  if (slash != std::string::npos) LastSaveFolder = chosen.substr(0, slash + 1);
  source_path = chosen;
  return true;
}

}  // namespace brev::reports
