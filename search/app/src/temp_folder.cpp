/*
 * Sets the program's temporary folder from a private one, leaving it empty when there is none or
 * its path exceeds 512 characters.
 */
#include "app/temp_folder.h"

#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "paths/private_folder.h"

namespace brev::app {

namespace {

void TellNoPrivateFolder() {
  // Stays set for the life of the process, so later failures still clear TempDir but show no
  // second box.
  static bool told = false;
  if (told) return;
  told = true;
  core::ShowMessage("No private temporary folder could be made for you (" + paths::UserTempFolderPlace() +
                        " is not yours alone, and no other could be made beside it). Attachments are not copied "
                        "for viewing or editing until this is put right.",
                    forms::vbExclamation, "");
}

}  // namespace

void SetTempDir(const std::string& private_folder) {
  std::string text = private_folder.empty() ? "" : paths::ToWindows(private_folder);
  if (text.empty() || text.size() > 512) {
    core::TempDir.clear();
    TellNoPrivateFolder();
    return;
  }
  // The stored path ends in a backslash whichever way the folder was given.
  if (text.back() != '\\') text += '\\';
  core::ReplaceNonPrintable(text, " ");
  core::TempDir = core::Trim(text);
}

}  // namespace brev::app
