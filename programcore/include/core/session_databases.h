// The databases the signed-on user may search in this run: their folders,
// prefixes and image folders, their connections and whether their numbered
// files are open. Built once at start-up from the user's grants (UDB) and
// the database records (DB) of the standard database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brev::core {

struct DatabaseRow {
  std::string Name;  // the grant's database name and one blank
  std::string DataDir;
  std::string Prefix;
  std::string DbImageDir;
  std::string Description;
  std::string AoNo;
  int16_t FilesOpen = 0;
  int16_t Connection = -1;
  int16_t Selected = 0;
};

extern std::vector<DatabaseRow> DatabaseList;  // rows 1..DatabaseCount are elements 0..count-1
extern int16_t DatabaseCount;
// The kind of search the menu started (6: the global search) and, while the
// global search runs, the row it is at (0-based; -1 none). Both belong to the
// main window and the global search.
extern int16_t SearchKind;
extern int GlobalSearchRow;
// -1 while the numbered files of the standard database are open for a box
// search of the global search that has no row for it (the user holds no
// grant there); GlobalCloseFiles closes them too.
extern int16_t ExtraStandardFilesOpen;

// Walks the grants of `user_id` in UDB of the standard database (as selected
// and opened by the caller) in key order: a grant with a blank database name
// is skipped, a grant whose DB record is missing ends the walk. For each,
// `on_database` sees the grant's database name and officer number with the
// DB record current; it answers false to stop.
void ScanUserDatabases(const std::string& user_id,
                       const std::function<bool(const std::string& name, const std::string& ao_no)>& on_database);

int16_t ReadDbNames();
int16_t ConnectGlobal();
void DisconnectGlobal();
void GlobalCloseFiles();
int16_t OpenDatabaseFiles();
int16_t FindDbName(int16_t connection, std::string& name);
int16_t FindDbNumber(const std::string& name);
int16_t IsKnownDatabaseName(const std::string& name);
std::string GetCurrentDatabaseDir(int16_t connection);

// The file sets of the program, each -1 when every file of the set opened
// (or closed). open_files opens the database files in the directory and
// prefix selected now; open_box_files the box files of the standard
// database, selecting the current database again afterwards.
int16_t open_files();
int16_t open_box_files();
int16_t close_box_files();

}  // namespace brev::core
