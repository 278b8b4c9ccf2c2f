// Whether a file or folder is the runner's own to decide: the rule the most
// trusted tools apply to their own control files. A file that another
// account may write (or replace, through its folder) holds what that account
// wrote, so what it says is data for the one who reads it, never an
// instruction.
#pragma once

namespace brev::engine {

// True when no account but the one running (its effective user) or root may
// write the file or folder open as `fd` (O_PATH too): it belongs to one of
// them; others may not write it; its group may not, unless that group holds
// the runner alone (a private group of one, as useradd makes it); and no
// entry of an access control list gives another user or group the right.
bool Only_Runner_May_Write(int fd);

}  // namespace brev::engine
