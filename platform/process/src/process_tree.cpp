#include "process_tree.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace brev::process {
namespace {

// The numbered entries of a /proc folder: processes, or a process's threads.
std::vector<pid_t> NumberedEntries(const std::string& folder) {
  std::vector<pid_t> numbers;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return numbers;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    if (number > 0 && *end == '\0') numbers.push_back(static_cast<pid_t>(number));
  }
  closedir(dir);
  return numbers;
}

// The fields of a stat file after "pid (command) ": the command may hold
// spaces and brackets, so they start after its last ')'.
std::string StatFieldsAfterCommand(const std::string& stat_path) {
  std::ifstream file(stat_path);
  std::string line;
  if (!std::getline(file, line)) return {};
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 > line.size() ? std::string() : line.substr(close + 2);
}

// Running or runnable, or in an uninterruptible (disk) wait.
bool Working(const std::string& fields) { return !fields.empty() && (fields[0] == 'R' || fields[0] == 'D'); }

// The children of `pid`, as each of its threads lists those it started; from
// the parents of every process where the kernel keeps no such lists.
std::vector<pid_t> ChildrenOf(pid_t pid, const std::vector<pid_t>& threads) {
  std::vector<pid_t> children;
  bool listed = false;
  for (pid_t thread : threads) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/children");
    listed = listed || file.is_open();
    for (pid_t child; file >> child;) children.push_back(child);
  }
  if (listed) return children;
  for (pid_t candidate : NumberedEntries("/proc")) {
    const std::string fields = StatFieldsAfterCommand("/proc/" + std::to_string(candidate) + "/stat");
    if (!fields.empty() && std::atol(fields.c_str() + 1) == pid) children.push_back(candidate);
  }
  return children;
}

}  // namespace

bool ProcessTreeBusy(pid_t root) {
  // Each process's threads are read before its children, so that a child
  // started meanwhile is seen, or its parent was seen working.
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    const std::vector<pid_t> threads = NumberedEntries(tasks);
    for (pid_t thread : threads)
      if (Working(StatFieldsAfterCommand(tasks + std::to_string(thread) + "/stat"))) return true;
    const std::vector<pid_t> children = ChildrenOf(pid, threads);
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return false;
}

}  // namespace brev::process
