// Finding and starting a program named by a command line.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "paths/paths.h"
#include "process/process.h"
#include "start_program.h"

namespace brev::process {
namespace {

std::mutex g_allow_list_mutex;
std::vector<std::string> g_allow_list;

// "TELLURN.EXE", "tellurn.exe" and "Tellurn" all name the program "tellurn".
std::string_view WithoutExe(std::string_view name) {
  if (name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0) name.remove_suffix(4);
  return name;
}

bool EndsWithExe(std::string_view name) { return WithoutExe(name).size() != name.size(); }

bool CarriesFolder(std::string_view program) { return program.find_first_of("\\/:") != std::string_view::npos; }

bool SameProgram(std::string_view a, std::string_view b) {
  a = WithoutExe(a);
  b = WithoutExe(b);
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program of `folder` named `name`; the first in name order when several
// differ only in case. Empty when none.
std::string FindInFolder(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (SameProgram(entry->d_name, name)) matches.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    std::string path = folder + "/" + match;
    if (IsExecutableFile(path)) return path;
  }
  return {};
}

bool IsOnAllowList(std::string_view name) {
  std::lock_guard lock(g_allow_list_mutex);
  return std::any_of(g_allow_list.begin(), g_allow_list.end(),
                     [&](const std::string& allowed) { return SameProgram(allowed, name); });
}

std::string FindOnSearchPath(std::string_view name) {
  for (const std::string& folder : SearchPathFolders()) {
    std::string path = FindInFolder(folder, name);
    if (!path.empty()) return path;
  }
  return {};
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program file that `program` names, or an error code.
struct Resolved {
  std::string path;
  uint32_t error = kFileNotFound;
};

Resolved Resolve(std::string_view program) {
  std::size_t separator = program.find_last_of("\\/:");
  if (separator == std::string_view::npos) {
    if (!IsOnAllowList(program)) return {};
    return {FindOnSearchPath(program)};
  }
  std::string_view name = program.substr(separator + 1);
  if (name.empty()) return {};
  std::string folder = paths::ToPosix(program.substr(0, separator + 1));
  if (folder.empty() || !IsDirectory(folder)) return {"", kPathNotFound};
  return {FindInFolder(folder, name)};
}

}  // namespace

void SetSearchPathAllowList(std::vector<std::string> program_names) {
  std::lock_guard lock(g_allow_list_mutex);
  g_allow_list = std::move(program_names);
}

uint32_t StartProgram(std::string_view program, std::vector<std::string> arguments) {
  Resolved resolved = Resolve(program);
  if (resolved.path.empty()) return resolved.error;
  arguments.insert(arguments.begin(), resolved.path);
  return Spawn(resolved.path, arguments);
}

uint32_t StartProgramInItsFolder(std::string_view program, int /*show*/, int32_t* pid) {
  Resolved resolved = Resolve(program);
  if (resolved.path.empty()) return resolved.error;
  std::string folder = resolved.path.substr(0, resolved.path.find_last_of('/') + 1);
  return Spawn(resolved.path, {resolved.path}, pid, folder);
}

uint32_t WinExec(std::string_view command_line, int /*show*/) {
  std::size_t begin = command_line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return kFileNotFound;
  command_line.remove_prefix(begin);

  std::vector<std::string> words = SplitCommandLine(command_line);
  if (command_line[0] != '"') {
    // An unquoted program path may hold blanks ("C:\Program Files\..."): the
    // longest run of words that names a program is the program, so a shorter
    // one ("C:\Program") never stands in for it. A shorter run that names a
    // folder must end in ".EXE": when the program of "C:\Program Files\X.EXE"
    // is missing, whatever another user put at "C:\Program" is never run.
    Resolved longest_failure;
    for (std::size_t count = words.size(); count >= 1; --count) {
      std::string program = words[0];
      for (std::size_t i = 1; i < count; ++i) program += " " + words[i];
      if (count < words.size() && CarriesFolder(program) && !EndsWithExe(program)) continue;
      Resolved resolved = Resolve(program);
      if (count == words.size()) longest_failure = resolved;
      if (!resolved.path.empty()) {
        words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(count));
        words.insert(words.begin(), resolved.path);
        return Spawn(resolved.path, words);
      }
    }
    return longest_failure.error;
  }
  const std::string program = words[0];
  words.erase(words.begin());
  return StartProgram(program, std::move(words));
}

}  // namespace brev::process
