// Whether a process and the processes it started are doing anything: what
// the desktop opener's verdict is read from.
#pragma once

#include <sys/types.h>

namespace brev::process {

// True while `root` or any process descended from it has a thread on the
// processor, waiting for it, or waiting on the disk; false once all of them
// wait on something else (input, a timer, a child of theirs). A process that
// is only being looked up or loaded is busy however slow the machine is; a
// program that has opened its file and waits for its user is not.
bool ProcessTreeBusy(pid_t root);

}  // namespace brev::process
