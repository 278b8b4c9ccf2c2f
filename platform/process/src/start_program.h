// Starting a program from its POSIX path, and what the start's failures mean
// to the callers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::process {

// Starts `path` with `arguments` (arguments[0] is the program's own name) and
// this process's environment, the session id included. The child is reaped
// when it ends. kStarted or an error code.
// With `pid`, the child's process id is stored there; with a working folder
// (a POSIX path) the child starts in it. With `caller_waits` the caller reaps
// the child itself (waitpid, or ReapWhenDone). With `own_process_group` the
// child leads a process group of its own, which whatever it starts joins, so
// that the group can be ended whole.
uint32_t Spawn(const std::string& path, const std::vector<std::string>& arguments, int32_t* pid = nullptr,
               const std::string& working_folder = {}, bool caller_waits = false, bool own_process_group = false);

// Reaps the child in the background once it ends.
void ReapWhenDone(int32_t pid);

// The absolute folders of PATH, in order: a relative one would make whatever
// the current folder happens to hold runnable.
std::vector<std::string> SearchPathFolders();

// The error code for an errno of a failed start.
uint32_t ErrorCodeOf(int error_number);

}  // namespace brev::process
