// The drive list and the folder list over the drive map of platform/paths.
// Drives are the map's letters, shown and set as "c:"; folders are shown and
// set in their Windows form ("C:\DATA\LETTERS"). A change of drive or folder
// raises Change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/list_controls.h"

namespace brev::forms {

class DriveListBox : public ComboBox {
 public:
  DriveListBox(Container& in, std::string name, std::optional<int> index);
  // The selected drive, "c:".
  std::string Drive() const;
  // Selects the drive of a letter or a path; run-time error 68 ("Device
  // unavailable") for a drive the map does not know.
  void SetDrive(const std::string& drive);
  // Reads the map's drives again.
  void Refresh();
};

class DirListBox : public ListBox {
 public:
  DirListBox(Container& in, std::string name, std::optional<int> index);
  // The folder shown, Windows form, without a final backslash but for a
  // drive's root ("C:\").
  const std::string& Path() const { return path_; }
  // Shows the folder: its parents from the root down, then its subfolders
  // (indented) in name order; run-time error 76 ("Path not found") for a
  // folder that is not there or not on a drive. A double click opens the
  // entry.
  void SetPath(const std::string& path);

 private:
  std::string path_;
  std::vector<std::string> entry_paths_;  // the Windows path of each line
};

}  // namespace brev::forms
