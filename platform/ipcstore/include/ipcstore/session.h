// The session: one folder per launcher run, shared by every program it starts.
//
// The launcher calls BeginSession() before it starts any program; the new id
// travels to the started programs in the environment variable BREVWIN_SESSION.
// A program started without it joins the user's default session.
#pragma once

#include <string>

namespace brev::ipcstore {

inline constexpr const char* kSessionEnvironmentVariable = "BREVWIN_SESSION";

// Makes a fresh random session id, sets it in this process's environment (so
// that every program started from here inherits it) and makes its folder.
// Returns the id, or an empty string when the folder can't be made.
std::string BeginSession();

// Removes the folder of the session this process began, with everything in
// it, when the launcher ends; nothing when this process began none.
void EndSession();

// The id of the session this process belongs to; empty when the environment
// names an id that is not a plain word of letters, digits, '-' and '_'.
std::string SessionId();

// The session folder, made on first use with mode 0700 and checked on every
// call (a directory, not a link, owned by this user, closed to others).
// Empty when it can't be made or fails the check.
std::string SessionFolder();

}  // namespace brev::ipcstore
