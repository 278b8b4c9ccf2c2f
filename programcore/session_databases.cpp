/*
 * Keeps the list of databases a user may open, with their connections and open files. ReadDbNames
 * fills DatabaseList from the standard database, ConnectGlobal gives the selected rows a
 * connection, and OpenDatabaseFiles then opens their files; GlobalCloseFiles and DisconnectGlobal
 * undo these steps. Each row carries its own state: Connection is -1 while unconnected, and
 * Selected and FilesOpen use -1 for yes and 0 for no. Files are opened in the directory selected
 * last, so the order of selecting and opening matters.
 */
#include "core/session_databases.h"

#include <optional>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "message_styles.h"
#include "core/record_files.h"

namespace brev::core {

std::vector<DatabaseRow> DatabaseList;
int16_t DatabaseCount = 0;
int16_t SearchKind = 0;
int GlobalSearchRow = -1;
int16_t ExtraStandardFilesOpen = 0;

namespace {

// Database files after MATR, in opening order, and all of them in closing order.
constexpr RecordFile kOpenOrder[] = {kWord, kThes, kFile, kFact, kCal, kSact, kAo, kCode, kConf, kDept, kDomv, kDocs,
                                     kDwfl, kKwth, kLocn, kMove, kSndr, kBup, kUcfg, kOrg, kKrel, kStop, kAtts, kVers,
                                     kComp, kAsec, kSsec, kExt, kNote, kAud, kAut};
constexpr RecordFile kCloseOrder[] = {kMatr, kWord, kThes, kFile, kFact, kSact, kCal, kAo, kCode, kConf, kDept, kDomv,
                                      kDocs, kDwfl, kKwth, kKrel, kLocn, kMove, kSndr, kBup, kUcfg, kOrg, kStop,
                                      kAtts, kVers, kComp, kAsec, kSsec, kExt, kNote, kAud, kAut};
constexpr RecordFile kBoxOpenOrder[] = {kBox, kSec, kBoxt, kBxct, kCont, kBxmv, kSpce, kRpst, kSers, kConf};
// kConf is left out because open_box_files closes it itself once the captions are loaded.
constexpr RecordFile kBoxCloseOrder[] = {kBox, kBoxt, kBxct, kCont, kBxmv, kSpce, kRpst, kSec};


void SelectStandardDatabase() {
  std::string standard = "data";
  CheckDovranePath(standard);
  db_io_setDirectory(MainConnection, standard, "std");
}

void SelectCurrentDatabase() { db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix); }

}  // namespace

// Needs kUdb and kDb open. on_database is called while the DB buffer holds the record of that
// name, so it may read further DB fields; returning false ends the scan.
void ScanUserDatabases(const std::string& user_id,
                       const std::function<bool(const std::string&, const std::string&)>& on_database) {
  ClearRecordBuffer(kUdb);
  SetField(UDB_user_id, user_id);
  // The empty database name makes the scan start ahead of the user's first entry; the loop ends at
  // the first record of another user.
  SetField(UDB_database, std::string());
  db_io_start(kUdb, 0, 0, 1025);
  for (db_io_next(kUdb, 0); db_io_erc == 0 && SameText(FieldText(UDB_user_id), user_id); db_io_next(kUdb, 0)) {
    const std::string name = FieldText(UDB_database);
    if (IsBlank(name)) continue;
    const std::string officer = FieldText(UDB_ao_no);
    SetField(DB_name, name);
    db_io_read(kDb, 0, 0);
    // A name without a readable DB record ends the whole scan, not just this entry; databases
    // after it are not reported.
    if (db_io_erc != 0 || !on_database(name, officer)) break;
  }
  db_io_endstart(kUdb);
}

int16_t ReadDbNames() {
  TraceMsg("ReadDbNames Start");
  SelectStandardDatabase();
  TraceMsg("Before open UID");
  db_io_open(kUid, "");
  if (db_io_erc != 0)
    ShowMessage("Can't open UID file. Err=" + std::to_string(db_io_erc), kMsgCritical, "");
  else
    db_io_open(kDb, "");
  db_io_open(kUdb, "");
  if (db_io_erc != 0) ShowMessage("Can't open UDB table, Err=" + std::to_string(db_io_erc), kMsgCritical, "");

  // Clearing the list also drops the connection handles and open marks of the old rows, so
  // GlobalCloseFiles and DisconnectGlobal have to come before a second call.
  DatabaseList.clear();
  ScanUserDatabases(UserId, [](const std::string& name, const std::string& ao_no) {
    DatabaseRow row;
    row.Name = name + " ";
    row.DataDir = TrimRight(FieldText(DB_directory));
    if (!row.DataDir.empty() && row.DataDir.back() == '\\') row.DataDir.pop_back();
    row.Prefix = FieldText(DB_prefix);
    row.Description = FieldText(DB_description);
    row.DbImageDir = FieldText(DB_image_directory);
    row.AoNo = ao_no;
    DatabaseList.push_back(std::move(row));
    return true;
  });
  DatabaseCount = static_cast<int16_t>(DatabaseList.size());
  db_io_close(kUdb);
  SelectCurrentDatabase();
  TraceMsg("ReadDbNames End");
  return -1;
}

int16_t ConnectGlobal() {
  TraceMsg("ConnectGlobal Start");
  for (auto& row : DatabaseList) {
    // Rows already connected are passed over. After a failure the earlier rows keep their
    // connections, so a repeated call goes on with the rest and DisconnectGlobal can release them.
    if (row.Selected == 0 || IsBlank(row.Name) || row.Connection != -1) continue;
    int16_t handle = -1;
    db_io_connect(1, handle);
    if (db_io_erc == 0) db_io_setup(handle);
    if (db_io_erc != 0) {
      ShowMessage("Can't connect to database " + row.Name, 0, "");
      return 0;
    }
    row.Connection = handle;
  }
  TraceMsg("ConnectGlobal End");
  return -1;
}

void DisconnectGlobal() {
  TraceMsg("DisconnectGlobal Start");
  db_io_erc = 0;
  for (auto& row : DatabaseList) {
    if (row.Connection == -1) continue;
    db_io_disconnect(1, row.Connection);
    row.Connection = -1;
  }
  TraceMsg("DisconnectGlobal End");
}

void GlobalCloseFiles() {
  TraceMsg("GlobalCloseFiles Start");
  OpenFilesDatabase = std::string(OpenFilesDatabase.size(), ' ');
  for (auto& row : DatabaseList) {
    if (row.FilesOpen != -1) continue;
    db_io_setDirectory(MainConnection, row.DataDir, row.Prefix);
    for (RecordFile file : kCloseOrder) db_io_close(file);
    row.FilesOpen = 0;
  }
  if (ExtraStandardFilesOpen == -1) {
    db_io_setDirectory(MainConnection, "data", "std");
    for (RecordFile file : kCloseOrder) db_io_close(file);
    ExtraStandardFilesOpen = 0;
  }
  TraceMsg("GlobalCloseFiles End");
}

// Works in the directory the caller has selected. It stops at the first file that fails and leaves
// the earlier ones open; OpenFilesDatabase takes DatabaseName either way, so only the result tells
// whether all files opened.
int16_t open_files() {
  db_io_suppress_on(84);
  db_io_suppress_on(46);
  db_io_suppress_on(94);
  db_io_open(kMatr, "");
  const int16_t matr_status = db_io_erc;
  db_io_suppress_off(84);
  db_io_suppress_off(46);
  db_io_suppress_off(94);
  // MATR is judged by its own open, not by the restores after it; the
  // silenced codes count as opened (the launcher may hold MATR open).
  db_io_erc = matr_status == 84 || matr_status == 46 || matr_status == 94 ? 0 : matr_status;
  int16_t result = 0;
  if (db_io_erc == 0) {
    OpenFilesDatabase = std::string(OpenFilesDatabase.size(), ' ');
    result = -1;
    for (RecordFile file : kOpenOrder) {
      db_io_open(file, "");
      if (db_io_erc != 0) {
        result = 0;
        break;
      }
    }
  }
  OpenFilesDatabase = DatabaseName;
  TraceMsg("open_files End");
  return result;
}

int16_t open_box_files() {
  TraceMsg("open_box_files Start");
  SelectStandardDatabase();
  int16_t result = 0;
  if (db_io_erc == 0) {
    result = -1;
    for (RecordFile file : kBoxOpenOrder) {
      db_io_open(file, "");
      if (db_io_erc != 0) {
        result = 0;
        break;
      }
    }
    if (result == -1) {
      LoadBoxSpaceCaptions();
      db_io_close(kConf);
    }
  }
  // Reached after a failure too, so that later record calls do not run against the standard
  // database.
  SelectCurrentDatabase();
  TraceMsg("open_box_files End");
  return result;
}

int16_t close_box_files() {
  TraceMsg("close_box_files Start");
  db_io_set_connection(MainConnection);
  int16_t result = -1;
  for (RecordFile file : kBoxCloseOrder) {
    db_io_close(file);
    if (db_io_erc != 0) {
      result = 0;
      break;
    }
  }
  TraceMsg("close_box_files End");
  return result;
}

int16_t OpenDatabaseFiles() {
  for (auto& row : DatabaseList) {
    if (row.Selected != -1 || row.FilesOpen != 0) continue;
    // ConnectGlobal must have run, since the row's own connection is used here. FilesOpen is set
    // only once open_files succeeds, and a later call passes over such rows.
    db_io_set_connection(row.Connection);
    db_io_setDirectory(row.Connection, row.DataDir, row.Prefix);
    if (open_files() == 0) {
      ShowMessage("Database " + row.Name + " is in exclusive use.", 0, "");
      SelectCurrentDatabase();
      return 0;
    }
    row.FilesOpen = -1;
  }
  SelectCurrentDatabase();
  return -1;
}

int16_t FindDbName(int16_t connection, std::string& name) {
  if (SearchKind == 6 && GlobalSearchRow >= 0 && GlobalSearchRow < static_cast<int>(DatabaseList.size())) {
    name = DatabaseList[GlobalSearchRow].Name;
    return -1;
  }
  name.clear();
  int16_t found = 0;
  for (const auto& row : DatabaseList)
    if (row.Connection == connection) {
      // No break here, so the last match wins. Unconnected rows all hold -1, so asking for
      // connection -1 gives the last unconnected row.
      name = row.Name;
      found = -1;
    }
  return found;
}

int16_t FindDbNumber(const std::string& name) {
  for (const auto& row : DatabaseList)
    if (SameText(row.Name, name)) return row.Connection;
  // An unknown name falls back to the main connection, whereas a listed but unconnected one
  // returns -1; IsKnownDatabaseName tells whether a name is listed.
  return MainConnection;
}

int16_t IsKnownDatabaseName(const std::string& name) {
  for (const auto& row : DatabaseList)
    if (SameText(row.Name, name)) return -1;
  return 0;
}

std::string GetCurrentDatabaseDir(int16_t connection) {
  // The optional keeps two cases apart: no matching row falls back to ImageDirFull, a matching row
  // with an empty directory does not.
  std::optional<std::string> dir;
  if (SearchKind == 6 && GlobalSearchRow >= 0 && GlobalSearchRow < static_cast<int>(DatabaseList.size())) {
    dir = DatabaseList[GlobalSearchRow].DbImageDir;
  } else {
    for (const auto& row : DatabaseList)
      if (row.Connection == connection) dir = row.DbImageDir;
  }
  if (!dir) return ImageDirFull;
  if (dir->empty() || dir->back() != '\\') *dir += '\\';
  return *dir;
}

}  // namespace brev::core
