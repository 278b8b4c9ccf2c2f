// The launcher's database files: the user files of the standard database,
// the files it keeps open for the selected database, the user's values in
// the selected database and the repair of the internal-number counters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "layouts/record_file.h"

namespace brev::launcher {

// The standard database: data directory "data", prefix "std".
inline constexpr char kStandardDirectory[] = "data";
inline constexpr char kStandardPrefix[] = "std";

// A relative directory gets "..\" in front while the launcher runs under its
// own name and the start-up has not moved to the standard path's folder
// (STD_PATH_CHANGE absent).
void CheckDovranePath(std::string& path);
// Selects the standard database on the connection ("data" passed through
// CheckDovranePath when `adjusted`).
void SelectStandardDatabase(bool adjusted = true);
void SelectDatabase(const std::string& directory, const std::string& prefix);

// The text of a field of a record buffer, right-trimmed.
std::string FieldText(layouts::RecordFile file, int offset, int length);
// Reads configuration record "C00" of the selected database's CONF (lock 0
// none, 1 or 2 for update); the status is in db_io_erc.
void ReadConfigurationRecord(int16_t lock);

bool open_files();
void Close_Files();
void OpenUserFiles();
void close_uid();
void OpenStandardBoxFiles();
void RepairInternalNo(const std::string& database_name);
void LoadUserSecurityValues(const std::string& database_name);
void WriteImageDir(const std::string& database_name);
bool AnyFunctionSwitchSet();
// Any of the switches 1 to 27 (the picking-list lock applies).
bool AnyModuleSwitchBeyondSearch();
// Reads the signed-on user's (USER_ID) record of UID in the standard
// database, applies `change` to the buffer and rewrites it; true when stored.
// UID is left open in the standard database, the selected database as it was.
bool RewriteUserRecord(const std::function<void()>& change);
bool SaveUserColours();

}  // namespace brev::launcher
