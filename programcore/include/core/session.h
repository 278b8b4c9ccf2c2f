// The search program's session state: who signed on, which database is
// current and where its directories lie. Start-up fills it from the session
// values the launcher wrote; every part of the program reads it afterwards.
//
// Directories keep the programs' Windows form ("C:\BREVWIN\PROGRAM\"); only
// the path boundary turns them into folders of this machine.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

// -- Session state ------------------------------------------------------------
extern int16_t MainConnection;     // connection of the current database; -1 after terminate
extern int16_t StartupComplete;    // -1 when not busy (the answer to a close request)
extern int32_t LauncherWindow;     // hWndBREVWIN
extern char DbEngineLetter;        // DB_ENGINE as read at start-up ('\0' when missing)
extern std::string UserId;
extern std::string UserLevel;      // 10 characters, blank-padded
extern std::string UserAoNo;       // 10 characters, blank-padded
extern std::string DbPrefix;
extern std::string DatabaseName;   // 10 characters, blank-padded
extern std::string ComponentDatabaseName;
extern std::string DatabaseDir;
extern std::string OpenFilesDatabase;
extern std::string ProgramDir;     // ends with "\"
extern std::string ImageDir;       // ends with "\"
extern std::string ImageDirAsRead;
extern std::string ImageDirFull;
extern std::string ComponentStoreDir;
extern std::string TempDir;
extern std::string LineBreak;      // CR LF
extern int16_t SortLimit;          // 500 - 5000
extern int16_t RelationalBackEnd;  // -1 for the SQL back ends (types 2 and 3)
// The image folder that holds the attachment versions; the version control
// of the attachment forms sets it.
extern std::string VersionImageDir;

extern std::string HelpFile;       // the program's help file, chosen by ChooseHelpFile

// -- Session values -------------------------------------------------------------
// The whole value of `name` (untrimmed) into `value`: -1 when present, 0 when
// missing (value then empty).
int16_t ipcReadString(const std::string& name, std::string& value);

// BREVWIN_PATH, else the folder of the program file; always ends with "\".
std::string GetProgramPath();
// DB_ENGINE upper-cased and trimmed; a missing value is stored as one NUL.
std::string GetDbEngine();

// The launcher's workspace (WORKSPACE_TOP, _LEFT, _WIDTH, _HEIGHT as numbers
// in texts): -1 only when all four exist and read as numbers.
int16_t ReadWorkspace(int32_t& top, int32_t& left, int32_t& width, int32_t& height);
// The help file beside the program, kept in HelpFile and written as HELPFILE.
void ChooseHelpFile();

// -- Directories ------------------------------------------------------------------
// [DATABASE] StandardDataDir of BREVWIN.INI in `folder` (a Windows-form folder
// ending in "\"), right-trimmed; empty when missing.
std::string ReadStandardDataDir(const std::string& folder);
// The standard database's image, temporary and data directories from
// BREVWIN.INI: -1 when set, 0 when the INI names none (nothing changes).
int16_t GetStandardDirs();
// Prefixes a relative path with "..\" on the record back end, unless the
// session says the standard path has been changed (STD_PATH_CHANGE).
void CheckDovranePath(std::string& path);
// The path made absolute against the standard data directory or the program
// directory's parent; ends with "\" unless blank. A relative path that would
// climb out of that directory gives a blank path.
void ConstructFullPath(const std::string& path, std::string& full);
// RelationalBackEnd from the record library's back-end type (2 or 3: -1).
void IsRelationalBackEnd(int16_t backend_type);
// SortLimit from the C00 limit text: 500 when missing, not a number or
// outside 500-5000.
int16_t SortLimitFromText(const std::string& limit);

}  // namespace brev::core
