// The site's extra Help-menu entries: "HLPFILES.DAT" in the launcher's
// folder, one entry a line as caption;file name;directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brev::launcher {

inline constexpr size_t kMaxHelpFileEntries = 5;
inline constexpr size_t kHelpCaptionLength = 25;

struct HelpFileEntry {
  std::string caption;  // always 25 characters, blank-filled
  std::string file_name;
  std::string directory;
};

// True when `file_name` exists in `directory` (a Windows folder; a closing
// "\" is added when missing). A blank name is told "File name is empty.
// FindFile function" and gives false.
bool FindFile(const std::string& file_name, std::string directory);

// The lines of HLPFILES.DAT in the folder; nothing when there is no such
// file, or when it can't be read (told "Error trying to open the file for
// Input." with the system's text).
std::optional<std::vector<std::string>> ReadHelpFilesList(const std::string& folder);

// The entries of the lines, one for each of the first five lines; an entry
// short of fields is told once and leaves it and the later ones blank.
std::vector<HelpFileEntry> ParseHelpFiles(const std::vector<std::string>& lines);

// The path an entry opens: trimmed directory with its closing "\", then the
// trimmed file name; empty for an entry without a file name.
std::string HelpFilePath(const HelpFileEntry& entry);

// A help file (".HLP", any case) opens at its contents in the help engine;
// anything else starts as one program path, never through a shell.
void RunHelpFile(const std::string& path);

}  // namespace brev::launcher
