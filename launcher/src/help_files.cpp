/*
 * Reads a list of help files, parses it into entries, builds the path of an entry and runs it.
 * ReadHelpFilesList returns raw lines, ParseHelpFiles splits them into entries, and HelpFilePath
 * joins an entry's directory and name into the text RunHelpFile takes. Failures are mostly shown
 * in message boxes.
 */
#include "launcher/help_files.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>

#include "codepage/codepage.h"
#include "core/session_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "process/process.h"

namespace brev::launcher {

namespace {

constexpr char kHelpFilesList[] = "HLPFILES.DAT";

std::string WithClosingSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

}  // namespace

bool FindFile(const std::string& file_name, std::string directory) {
  if (core::Trim(file_name).empty()) {
    core::ShowMessage("File name is empty. FindFile function", forms::vbOKOnly, "");
    return false;
  }
  return files::IsFile(WithClosingSeparator(directory) + file_name);
}

// An absent list gives nullopt without a message, one that can't be opened gives nullopt after a
// message, and an empty one gives an empty vector.
std::optional<std::vector<std::string>> ReadHelpFilesList(const std::string& folder) {
  if (!FindFile(kHelpFilesList, folder)) return std::nullopt;
  std::ifstream in(paths::ToPosix(WithClosingSeparator(folder) + kHelpFilesList), std::ios::binary);
  if (!in) {
    core::ShowMessage(std::string("Error trying to open the file for Input.") + std::strerror(errno), forms::vbOKOnly,
                      "");
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Drops the carriage return of a CRLF line, which would otherwise end up in the line's last
    // field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Line ends count as field separators: "A;a.hlp;X" and "B;b.txt;Y" join to "A;a.hlp;X;B;b.txt;Y",
// which gives two entries. The line count, capped at kMaxHelpFileEntries, fixes the number of
// entries, so those not reached before a break keep a blank caption and an empty file name.
std::vector<HelpFileEntry> ParseHelpFiles(const std::vector<std::string>& lines) {
  std::vector<HelpFileEntry> entries(std::min(lines.size(), kMaxHelpFileEntries),
                                     HelpFileEntry{std::string(kHelpCaptionLength, ' '), {}, {}});
  // The lines as one text, each ended by ";" but the last.
  std::string text;
  for (const std::string& line : lines) text += line + ";";
  if (!text.empty()) text.pop_back();

  size_t p = 0;
  for (HelpFileEntry& entry : entries) {
    const size_t caption_end = text.find(';', p);
    if (caption_end == std::string::npos) {
      core::ShowMessage("Error loading fields. Part of them Missing.", forms::vbOKOnly, "");
      break;
    }
    entry.caption = text.substr(p, caption_end - p);
    // Pads a short caption with blanks and cuts a long one.
    entry.caption.resize(kHelpCaptionLength, ' ');
    const size_t name_end = text.find(';', caption_end + 1);
    if (name_end == std::string::npos) {
      core::ShowMessage("Only two of the three needed fields were in the file. Abort", forms::vbOKOnly, "");
      break;
    }
    entry.file_name = text.substr(caption_end + 1, name_end - caption_end - 1);
    const size_t directory_end = text.find(';', name_end + 1);
    entry.directory = text.substr(name_end + 1, directory_end == std::string::npos ? std::string::npos
                                                                                   : directory_end - name_end - 1);
    if (directory_end == std::string::npos) break;
    p = directory_end + 1;
  }
  return entries;
}

std::string HelpFilePath(const HelpFileEntry& entry) {
  const std::string name = core::Trim(entry.file_name);
  if (name.empty()) return {};
  return WithClosingSeparator(core::Trim(entry.directory)) + name;
}

void RunHelpFile(const std::string& path) {
  try {
    // The size test must come first, because size() - 3 would wrap round for a shorter path.
    // "guide.hlp" gives "HLP" and is shown as help; other endings are started as programs.
    if (path.size() >= 3 && codepage::ToUpper1252(path.substr(path.size() - 3)) == "HLP") {
      core::ShowHelpFile(path, forms::HELP_CONTENTS, "");
      return;
    }
    process::StartProgram(path, {});
  } catch (const std::exception&) {
    core::ShowMessage("An error occurred when trying to run\nyour application. Please ensure that the path is correct"
                      "  and\nall the required files are present.",
                      forms::vbOKOnly, "");
  }
}

}  // namespace brev::launcher
