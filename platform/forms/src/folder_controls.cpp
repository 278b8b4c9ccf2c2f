/*
 * Fills list boxes with the mapped drives and with a folder's ancestors and subfolders,
 * translating between the programs' path form and the machine's own. A drive choice reaches Change
 * by way of Click. A double-click on a folder line goes through the same path setter as the
 * program's code, which rebuilds the list and raises Change only if the folder differs.
 */
#include "forms/folder_controls.h"

#include <algorithm>
#include <filesystem>

#include "codepage/codepage.h"
#include "forms/run_time_error.h"
#include "paths/paths.h"

namespace brev::forms {

namespace {

constexpr int kErrDeviceUnavailable = 68;
constexpr int kErrPathNotFound = 76;

// "C:\A\B" -> {"C:\", "C:\A", "C:\A\B"}.
std::vector<std::string> Chain(const std::string& path) {
  // Needs a path of at least three characters without a trailing backslash, except for a bare
  // root: "C:\A\" would add both "C:\A" and "C:\A\".
  std::vector<std::string> chain{path.substr(0, 3)};
  for (size_t at = path.find('\\', 3); chain.back().size() < path.size(); at = path.find('\\', at + 1))
    chain.push_back(path.substr(0, at == std::string::npos ? path.size() : at));
  return chain;
}

std::string LastName(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  // A root such as "C:\" has nothing after its backslash and is returned whole.
  return slash == std::string::npos || slash + 1 >= path.size() ? path : path.substr(slash + 1);
}

}  // namespace

DriveListBox::DriveListBox(Container& in, std::string name, std::optional<int> index)
    : ComboBox(in, std::move(name), index, ControlKind::DriveListBox) {
  SetStyle(vbComboDropdownList);
  Refresh();
  // Connected after the first Refresh, so that filling the list cannot raise Change.
  Click.Connect([this] { Dispatch(*this, "Change", Change); });
}

void DriveListBox::Refresh() {
  Clear();
  for (const char letter : paths::MappedDrives()) AddItem(std::string(1, codepage::ToLower1252(letter)) + ":");
}

std::string DriveListBox::Drive() const { return ListIndex() < 0 ? std::string() : List(ListIndex()); }

// Only the first letter counts: "C:\TEMP" selects "c:". An empty string matches no entry and ends
// in the error, and naming the drive already selected does nothing.
void DriveListBox::SetDrive(const std::string& drive) {
  const std::string wanted = drive.empty() ? std::string() : std::string(1, codepage::ToLower1252(drive[0])) + ":";
  for (int i = 0; i < ListCount(); ++i)
    if (List(i) == wanted) {
      if (ListIndex() != i) SetListIndex(i);
      return;
    }
  throw RunTimeError(kErrDeviceUnavailable, "Device unavailable");
}

DirListBox::DirListBox(Container& in, std::string name, std::optional<int> index)
    : ListBox(in, std::move(name), index) {
  DblClick.Connect([this] {
    const int line = ListIndex();
    if (line >= 0 && line < static_cast<int>(entry_paths_.size())) SetPath(entry_paths_[static_cast<size_t>(line)]);
  });
}

// A double-click passes a reference into entry_paths_, which is cleared below, so path is copied
// first and must not be read after that.
void DirListBox::SetPath(const std::string& path) {
  std::string windows = path;
  if (windows.size() == 2 && windows[1] == ':') windows += '\\';
  const std::string posix = paths::ToPosix(windows);
  std::error_code error;
  if (posix.empty() || !std::filesystem::is_directory(posix, error)) throw RunTimeError(kErrPathNotFound, "Path not found");
  // The Windows form of what was found, in the case it has on disk.
  std::string shown = paths::ToWindows(posix);
  if (shown.size() < 3 || shown[1] != ':') throw RunTimeError(kErrPathNotFound, "Path not found");
  while (shown.size() > 3 && shown.back() == '\\') shown.pop_back();

  std::vector<std::string> folders;
  // Links to folders are left out; a folder that cannot be opened simply yields no subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(posix, error))
    if (entry.is_directory(error) && !entry.is_symlink(error)) folders.push_back(paths::ToWindows(entry.path().string()));
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return codepage::ToUpper1252(a) < codepage::ToUpper1252(b);
  });

  // The path checks throw before this point, so a refused path leaves the old list and path_ in
  // place.
  Clear();
  entry_paths_.clear();
  const std::vector<std::string> chain = Chain(shown);
  // Each AddItem is paired with a push_back, since a double-click uses the line number as the
  // index into entry_paths_. For "C:\A\B" the chain is indented 0, 2 and 4 spaces and the
  // subfolders 6.
  for (size_t depth = 0; depth < chain.size(); ++depth) {
    AddItem(std::string(depth * 2, ' ') + (depth == 0 ? chain[0] : LastName(chain[depth])));
    entry_paths_.push_back(chain[depth]);
  }
  for (const std::string& folder : folders) {
    AddItem(std::string(chain.size() * 2, ' ') + LastName(folder));
    entry_paths_.push_back(folder);
  }
  const bool changed = shown != path_;
  // Stored before Change is raised, so that a handler finds the new path.
  path_ = shown;
  if (changed) Change.Raise();
}

}  // namespace brev::forms
