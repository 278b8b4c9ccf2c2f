/*
 * Opens and closes the engine's instance and its database, and works out the folders both need.
 * Init_Paths fills the path globals, then the instance is opened before the database, and closing
 * runs the other way round. After an engine call CheckTarqError turns the shared message block
 * into TarqErrorFlag and blanks it; the open flags change only when that flag is clear.
 */
#include "fulltext/tarq_session.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "fulltext/engine_calls.h"
#include "fulltext/tarq_text.h"

namespace brev::fulltext {

std::array<char, kMessageBlockSize> TarqMessageBlock{};
int16_t TarqErrorFlag = 0;
int16_t TarqInstanceOpen = 0;
int16_t TarqDatabaseOpen = 0;
std::string ProgramDirPath;
std::string TarqEngineDir;
std::string TarqDatabaseDir;
std::string TarqTempDir;
std::string TarqDrive;
std::string TarqDatabaseName;
TInstanceInfo InstanceInfo{};

namespace {

std::string BlockText() { return std::string(TarqMessageBlock.data(), TarqMessageBlock.size()); }

// The program folder one level up when the launcher started the program:
// "..\" in front of an absolute folder would name nothing, so its parent.
std::string LauncherProgramFolder(const std::string& program) {
  const bool absolute = program.find(":\\") != std::string::npos || program.rfind("\\\\", 0) == 0;
  if (!absolute) return "..\\" + program;
  std::string folder = program;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // "C:\Apps\Search\" has lost its last backslash by now and is cut after the one before "Search",
  // giving "C:\Apps\".
  const std::size_t cut = folder.rfind('\\');
  return cut == std::string::npos ? program : folder.substr(0, cut + 1);
}

}  // namespace

// A blank message counts as success. The block is wiped on both paths, so a message can be checked
// once and is not taken for a later call's.
void CheckTarqError(const std::string& label) {
  const std::string message = core::Trim(CutAtNul(BlockText()));
  if (message.empty()) {
    TarqErrorFlag = 0;
  } else {
    forms::MsgBox("Tarq: " + message + ", in procedure " + label, forms::vbOKOnly, "");
    TarqErrorFlag = 1;
  }
  TarqMessageBlock.fill('\0');
}

void ShowProcError(const std::string& description) {
  forms::MsgBox(" " + description, forms::vbInformation, kProgramTitle);
}

// Returns the record layer's code, 0 when the DB record was read. On other codes TarqDatabaseDir
// keeps its former value, while the program, engine and TMP folders are set all the same.
int16_t Init_Paths() {
  std::string program = core::GetProgramPath();
  if (core::LauncherWindow != 0) program = LauncherProgramFolder(program);
  CheckPath(program, "", kPathFolder, -1);
  ProgramDirPath = core::Trim(program);
  TarqDrive = DriveOfPath(ProgramDirPath);
  TarqEngineDir = ProgramDirPath + "TARQ\\";

  core::ClearRecordBuffer(kDb);
  core::SetField(core::DB_name, core::Trim(TarqDatabaseName));
  core::db_io_find(kDb, 0);
  if (core::db_io_erc == 0) core::db_io_read(kDb, 0, 0);
  const int16_t read = core::db_io_erc;
  if (read == 0) {
    std::string image = core::FieldText(core::DB_image_directory);
    CheckPath(image, "", kPathFolder, -1);
    core::ConstructFullPath(image, TarqDatabaseDir);
    if (core::RelationalBackEnd) {
      // CheckPath edits its argument, so TarqEngineDir loses its trailing backslash here. If that
      // folder is missing, the directory built from the record stands.
      if (CheckPath(TarqEngineDir, "", kPathFolder, 0))
        TarqDatabaseDir = ProgramDirPath + "MISC\\TARQ\\" + core::Trim(TarqDatabaseName);
    } else {
      TarqDatabaseDir = core::Trim(TarqDatabaseDir) + "TARQ";
    }
    CheckPath(TarqDatabaseDir, "", kPathFolder, -1);
  }
  TarqTempDir = ProgramDirPath + "TMP\\";
  return read;
}

// Returns -1 only when this call opened the instance; one already open gives 0, as a failure does.
int16_t OpenTarqInstance(int32_t callback_window, const std::string& engine_folder) {
  if (TarqInstanceOpen) return 0;
  int16_t opened = 0;
  std::string folder = ToCString(engine_folder);
  InstanceInfo = TInstanceInfo{};
  int16_t instance = 0;
  Engine().Init_Instance(callback_window, folder.c_str(), &InstanceInfo, &instance, MessageBlock());
  CheckTarqError("main.main");
  if (TarqErrorFlag == 0) {
    TarqInstanceOpen = -1;
    opened = -1;
  }
  folder = FromCString(folder);
  TarqDrive = DriveOfPath(folder);
  if (CheckPath(folder, "", kPathFolder, 0)) SetLocation(TarqDrive, folder);
  return opened;
}

// The caller's folder is changed: NUL-terminated for the engine, then turned back into a trimmed
// string.
int16_t OpenTarqDatabase(std::string& folder, int16_t exclusive) {
  if (TarqDatabaseOpen) return 0;
  int16_t opened = 0;
  folder = ToCString(folder);
  Engine().Open_Database(folder.c_str(), exclusive, MessageBlock());
  CheckTarqError("main.main");
  if (TarqErrorFlag == 0) {
    TarqDatabaseOpen = -1;
    opened = -1;
  }
  folder = FromCString(folder);
  TarqDrive = DriveOfPath(folder);
  SetLocation(TarqDrive, folder);
  return opened;
}

// Already closed counts as success. After an engine error the open flag stays set, so the close
// can be tried again.
int16_t CloseTarqDatabase() {
  if (!TarqDatabaseOpen) return -1;
  Engine().Close_Database(MessageBlock());
  CheckTarqError("main.Terminate");
  if (TarqErrorFlag) {
    forms::MsgBox("Tarq Database not closed correctly,", forms::vbInformation, kProgramTitle);
    return 0;
  }
  TarqDatabaseOpen = 0;
  return -1;
}

int16_t CloseTarqInstance() {
  if (!TarqInstanceOpen) return -1;
  Engine().Close_Instance(MessageBlock());
  CheckTarqError("main.Terminate");
  if (TarqErrorFlag) {
    forms::MsgBox("Tarq instance not closed correctly", forms::vbExclamation, kProgramTitle);
    return 0;
  }
  TarqInstanceOpen = 0;
  return -1;
}

}  // namespace brev::fulltext
