// Inside the runtime: the desktop's file dialog as the common dialog's flags
// ask for it. Whether the chosen name must exist, and which questions the
// user is asked about it, follow the flags alone, in open and save dialogs
// alike: print-to-file asks with an open dialog whose file need not exist.
#pragma once

#include <QStringList>

#include <optional>
#include <string>

#include "forms/ui_services.h"

class QFileDialog;
class QWidget;

namespace brev::forms {

// What the flags of a file dialog ask of the name the user chooses.
struct FileNameRules {
  bool must_exist = false;      // an open dialog that refuses a name that is not there
  bool ask_overwrite = false;   // "replace it?" for a name that is there
  bool ask_create = false;      // "create it?" for a name that is not there
  bool several = false;         // several files may be chosen
};

FileNameRules FileNameRulesOf(int flags);

// Sets up `dialog` for `request`: a save-style dialog wherever the name need
// not exist, the starting folder and name, the filters and the chosen one.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, const FileNameRules& rules);

// The dialog's list of files in detail shows each size, type and date whole
// and every column in view, the name taking what the others leave (the
// dialog widened, within its screen, where the names need it), fitted again
// whenever a folder's entries are read or the list changes its width.
void ShowDetailColumnsWhole(QFileDialog& dialog);

// Shows the dialog until the user chooses a name the rules accept (asking
// the create question where they want it) or cancels: the chosen paths.
std::optional<QStringList> RunFileDialog(QWidget* parent, const FileDialogRequest& request, bool save);

}  // namespace brev::forms
