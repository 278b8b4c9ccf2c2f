// The search program's side of its one engine session: the folders given to
// the engine, the message block that travels with every engine call, whether
// an instance and a database are open, and the reports of engine messages
// and of failures in the full-text windows.
//
// Invariants: at most one instance and one database are open, and only while
// the text search window exists; an open is a no-op while its flag is set and
// a failed close leaves its flag set, so a later close tries again. The
// message block is all NULs between checks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/frame/ombrel.h"

namespace brev::fulltext {

inline constexpr std::size_t kMessageBlockSize = 240;
inline constexpr char kProgramTitle[] = "TELLUR.EXE";

extern std::array<char, kMessageBlockSize> TarqMessageBlock;
extern int16_t TarqErrorFlag;     // 1 when the last check showed a message
extern int16_t TarqInstanceOpen;  // -1 / 0
extern int16_t TarqDatabaseOpen;  // -1 / 0
extern std::string ProgramDirPath;   // ends with "\"
extern std::string TarqEngineDir;
extern std::string TarqDatabaseDir;
extern std::string TarqTempDir;
extern std::string TarqDrive;
extern std::string TarqDatabaseName;
extern TInstanceInfo InstanceInfo;

// The block as the engine calls take it.
inline char* MessageBlock() { return TarqMessageBlock.data(); }

// Shows the message the last engine call left in the block as "Tarq: " +
// message + ", in procedure " + label; sets TarqErrorFlag; clears the block.
void CheckTarqError(const std::string& label);
// The report of a failure caught in a full-text procedure: " " + description.
void ShowProcError(const std::string& description);

// The program, engine, engine database and temporary folders of the current
// database (TarqDatabaseName read before the call); DB (file 26) open.
// The status of reading the database's DB record: unless 0, the engine
// database's folder is left as it was.
int16_t Init_Paths();
// Starts the engine instance whose host window is `callback_window`.
int16_t OpenTarqInstance(int32_t callback_window, const std::string& engine_folder);
// Opens the engine database of `folder` (trimmed in place).
int16_t OpenTarqDatabase(std::string& folder, int16_t exclusive);
int16_t CloseTarqDatabase();
int16_t CloseTarqInstance();

}  // namespace brev::fulltext
