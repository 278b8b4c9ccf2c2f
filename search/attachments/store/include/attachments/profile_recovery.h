// Recovery of dumped document profiles: the component files of a dump file
// (core::RecoveryDumpFile) go back into the image folder of the current
// database, and the profiles' dump marks are cleared on the program's global
// SQL connection unless core::RecoveryViewOnly keeps them.
//
// An entry is extracted only into an eight-digit folder directly inside the
// image folder (made when missing, never through a link), and only under a
// bare file name; any other entry to be extracted ends the recovery with
// "Unsafe archive entry: " before a byte is written.
#pragma once

#include <cstdint>
#include <string>

#include "attachments/profile_dump_archive.h"

namespace brev::attachments {

// Error number of a refused entry ("Path/File access error").
inline constexpr int kErrUnsafeEntry = 75;

// Restores the dumped files of the document in the DOCS record buffer, or of
// every profile of the dump file when the user says so. Sets
// core::RecoveryFailed (-1) after showing "Error in RecoverFiles" with the
// error's number and description.
void RecoverDocumentProfiles(int32_t dump_file_count);

// The POSIX folder that a dump entry belongs in; throws forms::RunTimeError
// kErrUnsafeEntry when the entry may not be extracted. Makes nothing.
std::string RecoveryTargetFolder(const DumpEntry& entry);

// The statements of a recovery on the records database's prefix, in the
// Oracle dialect or SQL Server's, each with one bound value: the component
// files of a profile (by its internal number), and the dump marks cleared
// from every profile of a dump file (by its name) or from one profile.
enum class RecoveryStatement { ComponentsOfProfile, MarksOfDumpFile, MarksOfProfile };
std::string RecoveryStatementText(RecoveryStatement statement, bool oracle, const std::string& prefix);

}  // namespace brev::attachments
