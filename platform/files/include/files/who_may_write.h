// Whether anyone besides the one running (its effective user) and root may
// write a file or folder: change what a file holds, or add, remove and rename
// the names in a folder. One answer for every program that asks: the engine
// before it obeys a file it takes instructions from, the layout before it
// gives a group what lies in a folder, the index command before it takes an
// index for its runner's alone.
//
// The owner may always change the modes, so a file of another account's is
// that account's to write. Beyond the owner: the others' right; the group's,
// unless the group holds the runner alone (a private group of one, as useradd
// makes it); and every entry of the access control list under its mask. A
// list that cannot be read whole, or a file that cannot be examined, counts
// as one others may write.
#pragma once

#include <sys/types.h>

namespace brev::files {

// Whether an account other than the runner and root may write the file or
// folder open as `fd` (O_PATH too).
bool OthersMayWrite(int fd);

// Whether the group has the runner as its one member: the group file's list
// and every account whose own group it is, as the account database lists
// them. (A network account database that does not list its accounts could
// hide one whose own group this is; a private group of one is made for its
// one account.) An answer is kept for a few seconds: a run asks it of every
// file it judges.
bool GroupOfRunnerAlone(gid_t group);

}  // namespace brev::files
