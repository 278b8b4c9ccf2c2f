// The user's runtime folder: where the programs keep what lives only while
// the user's programs run (the session folders), in a place that nobody else
// may enter, nor name before the user's first program does.
//
// - $XDG_RUNTIME_DIR when set: the login manager made it the user's alone.
// - Otherwise a folder in $TMPDIR (or /tmp), where every user may make names:
//   "brevwin-run-<uid>" while that is the user's own private folder. Where
//   another user made that name first, or a link stands there, a folder of a
//   random name beside it stands in for it ("brevwin-run-<uid>-XXXXXX"), and
//   every program of the user finds it through a link in the user's cache
//   folder, ${XDG_CACHE_HOME:-~/.cache}/brevwin/runtime-<host> (one per
//   machine: each machine has a /tmp of its own). The link is followed first,
//   so that every program of the user agrees on one folder; once the folder
//   it names is gone or no longer the user's (a new boot), the fixed name is
//   tried again, and a new stand-in replaces the link only under a lock, so
//   that two programs doing it at once agree too.
#pragma once

#include <string>

namespace brev::paths {

// The runtime folder, checked as it is returned (a folder, not a link, this
// user's, closed to others; $XDG_RUNTIME_DIR is taken as the system set it);
// "" when none can be had (no usable temporary folder, or the fixed name
// taken and no cache folder to keep the stand-in's link in).
std::string UserRuntimeFolder();

}  // namespace brev::paths
