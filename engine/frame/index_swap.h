// Replacing an index's files as one step. A rebuild writes the new files
// under side names in the index folder; once they are complete and on disk a
// swap record names them, each is renamed over its old name and the record is
// removed. A run that stops before the record leaves the old index whole (the
// side files are strays); one that stops after it is finished by the next
// open or rebuild.
#pragma once

#include <string>

namespace brev::engine {

// The base name of the side files ("TARQNEW" + ".IXA", ".IXB", ".IXC").
inline constexpr char kSideIndexBase[] = "TARQNEW";
inline constexpr char kSwapRecordName[] = "TARQ.SWP";
// Files a conversion of the side index writes before they replace side files
// (the CD block file and catalogue); strays like the side files.
inline constexpr char kSideBlockWorkExtension[] = ".IX2";
inline constexpr char kSideCatalogueWorkExtension[] = ".IC2";

// Forces a file's data to disk; false when it cannot be opened or synced.
bool Sync_Host_File(const std::string& engine_path);
// Writes the swap record of `folder` (ends in "\"), then performs it.
// False when the record cannot be written (the old files are untouched) or a
// rename failed (the record stays for the next open to finish).
bool Swap_In_Side_Files(const std::string& folder);
// Completes a swap a stopped run left; true when no record remains.
bool Finish_Index_Swap(const std::string& folder);
// Removes side files no record names (an earlier run that stopped early).
void Remove_Stray_Side_Files(const std::string& folder);

}  // namespace brev::engine
