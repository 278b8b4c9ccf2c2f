// Routines of other subsystems that the document windows' commands call.
// Each is set by the subsystem that builds it when the program starts;
// until then the command that needs it stays disabled.
#pragma once

#include <cstdint>
#include <functional>

namespace brev::details {

// Prepares the version-control work areas of a document (internal number,
// view only) before the attachment list shows.
extern std::function<void(int32_t internal_no, bool view_only)> InitVersionControl;
// Puts the version-control work tables back to their initial sizes after
// the attachment list closed.
extern std::function<void()> ResetVersionControlTables;
// Restores the dumped components of RecoveryDumpFile (dump file count).
extern std::function<void(int32_t dump_count)> RecoverDocumentProfiles;

}  // namespace brev::details
