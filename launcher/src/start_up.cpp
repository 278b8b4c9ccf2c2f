/*
 * Main prepares the shared launcher state, the command line switches, the dictionary and the
 * database connection, and answers false once a failure has been told. RunSignOnPath, called later
 * from the splash timer, first tries a user given on the command line or the operating-system user
 * and falls back to LoginForm. The result travels in SignedOn, and other values are handed on
 * through WriteValue. Each record lookup clears the buffer, sets the key field, reads and then
 * looks at the outcome, in that order.
 */
#include "launcher/start_up.h"

#include <filesystem>

#include "codepage/codepage.h"
#include "core/colours.h"
#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "files/files.h"
#include "forms/font_files.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/command_line.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/password_rules.h"
#include "launcher/passwords.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "paths/paths.h"
#include "profile/profile.h"

namespace brev::launcher {

using core::db_io_erc;

// Answers whether BREVWIN.INI names a StandardDataDir, and does so for database types 0, 1 and 4
// alone; other types give false. The folder found is traced but not handed back.
bool CheckStdPath() {
  core::TraceMsg("CheckStdPath Entry");
  bool configured = false;
  const int16_t type = core::db_io_db_type();
  if (type == 1 || type == 0 || type == 4) {
    // The query launcher runs one folder below the INI file, hence the step up.
    const std::string ini = ProgramPath + (QueryLauncherMode ? "..\\BREVWIN.INI" : "BREVWIN.INI");
    char value[200] = {};
    GetPrivateProfileString("DATABASE", "StandardDataDir", "", value, sizeof value, ini.c_str());
    if (value[0] != '\0') {
      core::TraceMsg(std::string("CheckStdPath changed to ") + value);
      configured = true;
    }
  }
  core::TraceMsg("CheckStdPath Exit");
  return configured;
}

std::string ChooseHelpFile() {
  const std::string file = ProgramPath + (RunsUnderLauncherName() ? "ZIREDAR.OVA" : "BREVWINHL5.HLP");
  WriteValue("HELPFILE", file);
  return file;
}

// Makes the folder above the launcher's own the current one. ProgramPath is cut just before the
// first "\" followed by the launcher's name, and is itself left unchanged. If the name isn't
// found, or the folder can't be entered, STD_PATH_CHANGE is not written.
void MoveToStandardPathFolder() {
  if (!RunsUnderLauncherName() || !CheckStdPath()) return;
  const std::string marker = std::string("\\") + kLauncherProgramName;
  const auto position = ProgramPath.find(marker);
  if (position == std::string::npos) return;
  std::error_code error;
  std::filesystem::current_path(paths::ToPosix(ProgramPath.substr(0, position)), error);
  // Both programs now reach the standard database as "data" from here.
  if (!error) WriteValue("STD_PATH_CHANGE", "Y");
}

void RegisterFontFiles() {
  // Asked for afresh, because Main registers the fonts before it sets ProgramPath.
  const std::string folder = core::GetProgramPath();
  for (const char* name : {"3of9.ttf", "andalemo.ttf"}) {
    if (!files::IsFile(folder + name)) {
      core::TraceMsg(std::string("Font file not found: ") + name);
      continue;
    }
    // A file that is no font is passed over, as the start-up ignores it.
    if (forms::AddFontFile(paths::ToPosix(folder + name)).empty()) core::TraceMsg(std::string("Font file not registered: ") + name);
  }
}

// The number after "Line:" is the step Main had reached, not a source line: an exception while the
// command line is parsed shows "Line:8".
void ReportStartUpError(const std::exception& error, int step) {
  forms::Screen::SetMousePointer(forms::vbDefault);
  core::ShowMessage(std::string(error.what()) + "\nLine:" + std::to_string(step), forms::vbOKOnly, "");
}

bool Main(const std::string& command_line) {
  MainWindowLoaded = false;
  RegisterFontFiles();
  // Raised ahead of each stage, so that the handler below can tell which one threw. New stages
  // need their own number to keep that true.
  int step = 3;
  try {
    step = 4;
    forms::Screen::SetMousePointer(forms::vbHourglass);
    ConnectionHandle = -1;
    step = 5;
    InitIpcValues();
    step = 6;
    SessionOpen = false;
    FilesOpen = false;
    // Has to be set before ChooseHelpFile and MoveToStandardPathFolder, which build on it.
    ProgramPath = core::TrimRight(core::GetProgramPath());
    UserFilesOpen = false;
    QueryLauncherMode = RunsUnderLauncherName();
    step = 7;
    // F1 on a window with a help topic opens the same file.
    forms::SetAppHelpFile(ChooseHelpFile());
    step = 8;
    CommandLineSwitches.trace_menu = false;
    ParseCommandLine(command_line);
    step = 9;
    if (CommandLineSwitches.trace) {
      core::db_io_trace_on();
      WriteValue("BREVWIN_TRACE", "Y");
    } else {
      WriteValue("BREVWIN_TRACE", "N");
    }
    step = 10;
    WriteValue("BREVWIN_PATH", core::Trim(ProgramPath));
    step = 11;
    core::InitFileCodes();
    core::InitDataDictionary();
    step = 12;
    MoveToStandardPathFolder();
    step = 13;
    core::TraceMsg("Before db_io_connect");
    core::db_io_connect(0, ConnectionHandle);
    if (db_io_erc != 0) {
      core::ShowMessage("Can't connect to database server", forms::vbOKOnly, "");
      return false;
    }
    core::TraceMsg("After db_io_connect");
  } catch (const std::exception& error) {
    ReportStartUpError(error, step);
    return false;
  }
  return true;
}

// False means that this user was not signed on, and RunSignOnPath then shows LoginForm. An unknown
// user is turned away at the read, before a form is shown.
bool SignOnAsGivenUser() {
  SignedOnUserId = CommandLineSwitches.user;
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 0);
  if (db_io_erc != 0) return false;
  // Without a password only the operating-system user, or any user when the
  // administrator allows it in BREVWIN.INI.
  const bool own_user = core::SameText(core::Trim(SignedOnUserId), OperatingSystemUser());
  // A missing entry counts as 0, so the exception has to be switched on expressly.
  const bool allowed = GetPrivateProfileInt("LOGIN", "AllowGivenUserWithoutPassword", 0, "BREVWIN.INI") != 0;
  if (!own_user && !allowed) return false;
  // Reset first, so that a 1 left from earlier can't pass for a choice made in the form.
  SignedOn = 0;
  try {
    ShowModal<DatabaseSelectForm>();
  } catch (const std::exception&) {
  }
  return SignedOn == 1;
}

// Looks up the record named by the -t and -r switches and leaves its numbers as defaults for later
// windows. It needs open files and both switches. Another kind, or a record that can't be read,
// writes nothing.
void HandOnStartRecord() {
  const auto& s = CommandLineSwitches;
  if (!FilesOpen || !s.kind_given || !s.number_given) return;
  // Text that doesn't start with a number gives 0.
  long number = std::atol(core::Trim(s.number).c_str());
  if (core::SameText(s.kind, "FILE")) {
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_internal_no, static_cast<int32_t>(number));
    core::db_io_read(kFile, 2, 0);
    if (db_io_erc == 0) {
      WriteValue("DFAULT-FILE-NO", core::PadToLength(core::FieldText(core::FILE_no), 20));
      WriteValue("DFAULT-PART-NO", core::PadToLength(core::FieldText(core::FILE_part_no), 4));
    }
  } else if (core::SameText(s.kind, "DOC")) {
    // Document numbers may come with 10000000 added: 10000123 is looked up as 123, and 123 stays
    // as it is.
    if (number > 10000000) number -= 10000000;
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, static_cast<int32_t>(number));
    core::db_io_read(kDocs, 1, 0);
    if (db_io_erc == 0) {
      std::string registration;
      core::GetField(core::DOCS_registration, registration);
      WriteValue("DFAULT-REGNO", core::PadToLength(registration, 10));
    }
  }
}

// True takes a readable user record, at least one granted database, a choice in the form, a
// password still within its life and one that is long enough. A false result can leave SignedOn at
// 1, so the caller has to reset it.
bool LogAsNetWorkUser() {
  core::TraceMsg("LogAsNetWorkUser Start");
  bool result = false;
  SignedOnUserId = OperatingSystemUser();
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 0);
  // A user or grant that cannot be read is no answer: the failure goes up
  // to the splash, rather than on to the login form, which would read the
  // same records.
  if (core::RecordFound(kUid) && !UserDatabases(SignedOnUserId, true).empty()) {
    SignedOn = 0;
    try {
      ShowModal<DatabaseSelectForm>();
    } catch (const std::exception&) {
    }
    if (SignedOn == 1) {
      // The password rules stand in kConf of the standard database, so that one is selected for a
      // while after the user has chosen another.
      SelectStandardDatabase(false);
      core::db_io_open(kConf, "");
      if (CheckPasswordLife()) {
        const int16_t minimum = GetMinPasswordLength();
        core::db_io_close(kConf);
        std::string directory, prefix;
        core::ipcReadString("DATABASEDIR", directory);
        core::ipcReadString("DB_PREFIX", prefix);
        // Goes back to the chosen database, whose folder and prefix are kept in the IPC values.
        SelectDatabase(directory, prefix);
        // -1 means the minimum could not be read and refuses the sign-on; 0 means there is none.
        // With a minimum of 6, a length of 5 is refused and 6 passes.
        if (minimum == -1) {
          core::ShowMessage("Error reading minimum password length.", forms::vbExclamation, "");
        } else if (minimum == 0 || SignedOnPasswordLength >= minimum) {
          result = true;
        } else {
          std::string title = "Log-on as Network User";
          std::string name;
          if (core::ipcReadString("DATABASENAME", name)) title += std::string(10, ' ') + "(DATABASE: " + name + " )";
          core::ShowMessage(std::string(kShortPasswordText) + "\r\n" +
                                "Please contact your Brevant System Administrator to obtain a new Password, or log "
                                "in as a different user.",
                            forms::vbCritical, title);
        }
      }
    }
  }
  core::TraceMsg("LogAsNetWorkUser End");
  return result;
}

// Leaves its result in SignedOn. Exceptions from the record reads are not caught here but go up to
// the splash.
void RunSignOnPath() {
  if (CommandLineSwitches.user_given) {
    GivenUserSignOn = true;
    if (SignOnAsGivenUser()) SignedOn = 1;
    else ShowModal<LoginForm>();
    // A start record is handed on in this branch alone, so -t and -r take effect together with -u.
    if (SignedOn == 1) HandOnStartRecord();
  } else {
    GivenUserSignOn = false;
    if (CommandLineSwitches.no_network_sign_on) {
      core::TraceMsg("Network logging disabled");
      ShowModal<LoginForm>();
    } else {
      const bool signed_on = LogAsNetWorkUser();
      core::TraceMsg("COPNEW:Timer: After LogAsNetworkUser 1");
      if (signed_on) {
        core::TraceMsg("COPNEW:Timer: After LogAsNetworkUser 2");
        SignedOn = 1;
      } else {
        // LogAsNetWorkUser may have got as far as 1 before the password was refused, and LoginForm
        // must start from 0.
        SignedOn = 0;
        ShowModal<LoginForm>();
      }
    }
  }
}

}  // namespace brev::launcher
