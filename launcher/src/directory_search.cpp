/*
 * Tells whether a path names an existing regular file, and fills a combo box with the sorted
 * subfolders of a folder.
 */
#include "launcher/directory_search.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "codepage/codepage.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/ui_services.h"
#include "core/show_message.h"
#include "forms/list_controls.h"
#include "paths/paths.h"

namespace brev::launcher {

namespace fs = std::filesystem;

bool DirFilename(const std::string& path) {
  core::TraceMsg("Filename: {" + path + "}");
  if (path.empty() || path.back() == '\\' || path.back() == '/') return false;
  // A name the drive map cannot place is an invalid file name: no answer, no message.
  const std::string posix = paths::ToPosix(path);
  if (posix.empty()) return false;
  std::error_code error;
  const bool found_file = fs::is_regular_file(posix, error);
  // A missing file, or a path that runs through something that is not a folder, is an ordinary
  // "no" without a message; other errors are shown.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
    core::ShowMessage("Error " + std::to_string(error.value()) + ": " + error.message(), forms::vbCritical, "");
    return false;
  }
  const std::string found = found_file ? fs::path(posix).filename().string() : std::string();
  core::TraceMsg("DirFilename: {" + found + "}");
  // The length check keeps the subtraction below from wrapping. For "C:\DOCS\A.TXT" and a found
  // name "a.txt" the last five characters are compared without regard to case, which gives true.
  if (found.empty() || found.size() > path.size()) return false;
  return codepage::EqualsNoCase1252(path.substr(path.size() - found.size()), found);
}

void FillDirectoryList(forms::ComboBox& list, const std::string& folder) {
  list.Clear();
  std::vector<std::string> names = files::Dir(folder, files::Entries::Folders);
  // Sorts without regard to case, so "beta" comes before "Gamma", which a plain byte comparison
  // would turn round.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return codepage::ToUpper1252(a) < codepage::ToUpper1252(b);
  });
  for (const std::string& name : names) list.AddItem(name);
}

}  // namespace brev::launcher
