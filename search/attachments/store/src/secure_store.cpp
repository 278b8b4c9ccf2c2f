// The secure component store. Each transfer opens and closes its own session,
// connection and (for a get) SQL connection, on the user-interface thread.
// Invariants: only a name that passes IsValidStoredName becomes a path; the
// local copy of a component whose put failed in this run is its only copy
// and is never deleted by this unit.
#include "attachments/secure_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>

#include "ado/ado.h"
#include "attachments/component_entry.h"
#include "attachments/component_files.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "files/held_folder.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "layouts/column_names.h"
#include "paths/paths.h"
#include "profile/profile.h"
#include "wininet/wininet_settings.h"

namespace brev::attachments {

namespace {

// What start-up read of the store (LoadSecureComponentSettings) and whether
// the program uses it.
SecureStoreSettings g_settings;
std::string g_remote_folder;
int16_t g_loaded = 0;

constexpr const char* kAgent = "Tellurn secure component store";
constexpr DWORD kWriteThrough = 0x80000000;

// Components whose put failed in this run: their local file is the only copy.
std::set<std::string>& UnstoredComponents() {
  static std::set<std::string> names;
  return names;
}

std::string StoreSetting(const char* key) {
  char buffer[512] = {};
  const std::string ini = core::GetProgramPath() + "BREVWIN.INI";
  GetPrivateProfileString("SecureComponentStore", key, "", buffer, sizeof buffer, ini.c_str());
  return core::Trim(buffer);
}

// The server's last reply, asked for as the store always asked: its length
// first, then the text.
std::string ServerReply() {
  DWORD code = 0, length = 0;
  InternetGetLastResponseInfoA(&code, nullptr, &length);
  std::string text(length + 1, '\0');
  DWORD capacity = length + 1;
  if (!InternetGetLastResponseInfoA(&code, text.data(), &capacity)) return "";
  text.resize(capacity);
  return text;
}

// The numbered folder of a valid stored name ("00000001\\00000002.TXT", or
// a shorter "1\\2.TXT") in the image folder, held with no link followed
// (made when `make`), and the file's name in it; not open when it cannot be
// had.
files::HeldFolder ComponentFolder(const std::string& stored_name, bool make, std::string& name) {
  const std::size_t separator = stored_name.find_first_of("\\/");
  name = separator == std::string::npos ? stored_name : stored_name.substr(separator + 1);
  const std::string block = separator == std::string::npos ? "." : stored_name.substr(0, separator);
  const files::HeldFolder images = files::HeldFolder::OpenNamed(paths::ToPosix(core::ComponentStoreDir));
  if (!images.IsOpen()) return {};
  return make ? images.OpenOrMakeFolder(block) : images.OpenFolder(block);
}

void DeleteLocalCopy(const std::string& stored_name) {
  std::string name;
  const files::HeldFolder folder = ComponentFolder(stored_name, false, name);
  struct stat found {};
  if (folder.IsOpen() && fstatat(folder.fd(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(found.st_mode))
    folder.RemoveName(name);
}

// "yyyy-mm-dd" as the SQL back ends give a date; otherwise the user's form.
core::Date VersionDate(const std::string& text) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) == 3) return {year, month, day};
  if (const auto date = core::ReadDateText(text)) return *date;
  throw std::runtime_error("Type mismatch: version date \"" + text + "\"");
}

// The local file (`file_name` of `folder`, at `local_path`) takes the date
// and time of the version that holds the component, read by SQL over the
// version and component tables; without a row it keeps the times of the
// transfer.
void SetTimesFromVersion(const files::HeldFolder& folder, const std::string& file_name,
                         const std::string& local_path) {
  const std::string connection_string = core::BuildConnectionString();
  if (connection_string.empty()) throw std::runtime_error("no SQL data source is set up");
  ado::Connection connection;
  connection.Open(connection_string);
  const bool sql_server = core::SameText(core::GetDbEngine(), "S");
  const std::string sql = VersionTimesQuery(sql_server, core::TrimRight(core::DbPrefix));
  std::string name = local_path.size() > 21 ? local_path.substr(local_path.size() - 21) : local_path;
  const std::vector<std::string> parameters = {sql_server ? name : core::StrToHex(name, 255)};
  ado::Recordset rows;
  rows.Open(sql, connection, parameters);
  if (rows.Eof()) return;
  const std::string date_text = rows.Field(layouts::columns::vers_date).value_or("").substr(0, 10);
  const std::string time_text = rows.Field(layouts::columns::vers_time).value_or("").substr(0, 6);
  if (time_text.size() != 6 || time_text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("Type mismatch: version time \"" + time_text + "\"");
  }
  const core::Date date = VersionDate(date_text);
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = std::stoi(time_text.substr(0, 2));
  local.tm_min = std::stoi(time_text.substr(2, 2));
  local.tm_sec = std::stoi(time_text.substr(4, 2));
  local.tm_isdst = -1;  // the version's wall-clock time, in or out of summer time
  const time_t when = std::mktime(&local);
  if (when == static_cast<time_t>(-1)) throw std::runtime_error("Invalid procedure call: version time");
  const timespec times[2] = {{when, 0}, {when, 0}};
  const int file = folder.OpenFile(file_name, O_RDONLY | O_NONBLOCK);
  const bool set = file >= 0 && futimens(file, times) == 0;
  const int error = errno;
  if (file >= 0) close(file);
  if (!set) throw std::runtime_error("Path/File access error: " + std::string(std::strerror(error)));
}

// The name under which the transfer calls reach what is open on `fd` (with
// `below`, a name in the folder open on it), never the path another account
// may have pointed elsewhere meanwhile.
std::string ThroughDescriptor(int fd, const std::string& below = "") {
  return paths::ToWindows("/proc/self/fd/" + std::to_string(fd) + below);
}

// Traces why the image folder could not take the file fetched to `local`.
bool NotTaken(const std::string& local) {
  core::TraceMsg("The image folder cannot take " + local + ": " + std::strerror(errno));
  return false;
}

bool Get(HINTERNET connection, const std::string& file_name, const std::string& remote, const std::string& local) {
  // The image folder only stages the store's files: the component's numbered
  // folder may not exist on this workstation yet.
  std::string name;
  const files::HeldFolder folder = ComponentFolder(file_name, true, name);
  if (!folder.IsOpen()) return NotTaken(local);
  // The file arrives in a folder of this account's own made in the numbered
  // folder, reached through its descriptor: never by the image folder's path
  // again, which another account may have pointed elsewhere meanwhile. Whole,
  // it then takes its name in the folder held; a link at the name is refused.
  std::string arrival_name;
  const files::HeldFolder arrival = folder.MakeFreshFolder(".get.", arrival_name);
  if (!arrival.IsOpen()) return NotTaken(local);
  const core::ScopeExit remove_arrival([&] { folder.RemoveTree(arrival_name); });
  const std::string arriving = ThroughDescriptor(arrival.fd(), "/" + name);
  if (!FtpGetFileA(connection, remote.c_str(), arriving.c_str(), FALSE, kWriteThrough, FTP_TRANSFER_TYPE_BINARY,
                   0)) {
    core::TraceMsg("FtpGetFile Win32 Error Code = " + std::to_string(GetLastError()));
    return false;
  }
  if (!arrival.Move(name, folder, name)) return NotTaken(local);
  SetTimesFromVersion(folder, name, local);
  return true;
}

// A block folder of the store is made on the server when its first file
// goes up. The server refuses a folder that is there already; whether the
// folder can take the file is then the put's own answer.
void MakeBlockFolder(HINTERNET connection, const std::string& name) {
  const std::string folder = g_remote_folder + name.substr(0, name.find('\\'));
  if (FtpCreateDirectoryA(connection, folder.c_str())) return;
  const DWORD error = GetLastError();
  core::TraceMsg("FtpCreateDirectory " + folder + ": " +
                 (error == ERROR_INTERNET_EXTENDED_ERROR ? ServerReply() : "Error = " + std::to_string(error)));
}

// Keeps the local file of a component that could not be stored, and says so.
bool NotStored(const std::string& name, const std::string& local, const std::string& reason) {
  UnstoredComponents().insert(name);
  core::ShowMessage("The component " + name + " could not be stored on the FTP server; the local file " + local +
                        " is kept." + "\n" + reason,
                    forms::vbCritical, "FtpPutFile");
  return false;
}

bool Put(HINTERNET connection, const std::string& name, const std::string& remote, const std::string& local) {
  // The local file is read at the numbered folder's descriptor, a plain file
  // with no link followed: what another account put at its name in the
  // image folder is never sent (a link stays, refused, for the administrator).
  std::string file_name;
  const files::HeldFolder folder = ComponentFolder(name, false, file_name);
  const int file = folder.IsOpen() ? folder.OpenPlainFile(file_name) : -1;
  if (file < 0) {
    const int error = errno;
    core::TraceMsg("FtpPutFile cannot read " + local + ": " + std::strerror(error));
    return NotStored(name, local, std::strerror(error));
  }
  const core::ScopeExit close_file([&] { close(file); });
  MakeBlockFolder(connection, name);
  if (FtpPutFileA(connection, ThroughDescriptor(file).c_str(), remote.c_str(), FTP_TRANSFER_TYPE_BINARY, 0)) {
    UnstoredComponents().erase(name);
    // Only the very file that was sent goes.
    folder.RemoveMade(file_name, file);
    return true;
  }
  const DWORD error = GetLastError();
  core::TraceMsg("FtpPutFile Win32 Error Code = " + std::to_string(error));
  return NotStored(name, local,
                   error == ERROR_INTERNET_EXTENDED_ERROR ? ServerReply() : "Error = " + std::to_string(error));
}

void DeleteLocal(const std::string& name, const std::string& local) {
  if (UnstoredComponents().count(name)) {
    core::TraceMsg("Local copy kept, the component was not stored: " + local);
    return;
  }
  DeleteLocalCopy(name);
}

bool DeleteRemote(HINTERNET connection, const std::string& remote) {
  if (FtpDeleteFileA(connection, remote.c_str())) return true;
  core::TraceMsg("FtpDeleteFile Win32 Error Code = " + std::to_string(GetLastError()));
  return false;
}

}  // namespace

std::string VersionTimesQuery(bool sql_server, const std::string& prefix) {
  using namespace layouts::columns;
  const std::string versions = layouts::PrefixedTable(prefix, kVers);
  const std::string components = layouts::PrefixedTable(prefix, kComp);
  const std::string from = "from " + versions + ", " + components + " where " + versions + "." + vers_docintno +
                           " = " + components + "." + comp_docintno + " and " + versions + "." + vers_att_no +
                           " = " + components + "." + comp_att_no + " and " + versions + "." + vers_no + " = " +
                           components + "." + comp_ver_no + " and " + components + "." + comp_filename + " = ";
  if (sql_server) return "select " + vers_date + ", " + vers_time + " " + from + "?";
  return "select " + vers_no + ", " + vers_date + " , HEXTOCHAR(RAWTOHEX(" + vers_time + ")) as " + vers_time + " " +
         from + "HEXTORAW(?)";
}

INTERNET_PORT FtpPortNumber(const std::string& port) {
  const std::string digits = core::Trim(port);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long value = std::stol(digits);
  return value >= 1 && value <= 65535 ? static_cast<INTERNET_PORT>(value) : 0;
}

int16_t LoadSecureComponentSettings() {
  int16_t loaded = 0;
  try {
    std::string standard = "data";
    core::CheckDovranePath(standard);
    core::db_io_setDirectory(core::MainConnection, standard, "std");
    core::db_io_open(kDb, "");
    if (core::db_io_erc != 0) {
      core::ShowMessage("Can't open DB file", forms::vbOKOnly, "");
    } else {
      core::ClearRecordBuffer(kDb);
      core::SetField(core::DB_name, core::Trim(core::DatabaseName));
      core::db_io_find(kDb, 0);
      if (core::db_io_erc != 0) {
        core::ShowMessage("Error reading Database file", forms::vbOKOnly, "");
      } else {
        core::db_io_read(kDb, 0, 0);
        SecureStoreSettings settings;
        core::GetField(core::DB_ftp_server, settings.Server);
        core::GetField(core::DB_ftp_port, settings.Port);
        core::GetField(core::DB_ftp_remote_path, settings.Folder);
        core::GetField(core::DB_ftp_user, settings.UserName);
        core::GetField(core::DB_ftp_password, settings.Password);
        g_settings = settings;
        g_remote_folder.clear();
        if (!core::IsBlank(settings.Server)) {
          if (!core::IsBlank(settings.Folder)) {
            g_remote_folder = settings.Folder.back() == '\\' ? settings.Folder : settings.Folder + "\\";
          }
          loaded = -1;
        }
      }
    }
  } catch (const std::exception& error) {
    core::TraceMsg(std::string("LoadSecureComponentSettings: ") + error.what());
    loaded = 0;
  }
  core::db_io_close(kDb);
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  return loaded;
}

const SecureStoreSettings& SecureComponentSettings() { return g_settings; }
const std::string& RemoteFolder() { return g_remote_folder; }
void SetSecureComponentsLoaded(int16_t loaded) { g_loaded = loaded; }
bool SecureComponentsEnabled() { return g_loaded != 0; }

HINTERNET OpenFtpSession() {
  const std::string ca_file = StoreSetting("CaFile");
  wininet::SetCaFile(ca_file.empty() ? std::string() : paths::ToPosix(ca_file));
  HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (session) return session;
  const DWORD error = GetLastError();
  if (error == ERROR_INTERNET_EXTENDED_ERROR) {
    core::ShowMessage(ServerReply(), forms::vbCritical, "InternetOpen");
  } else {
    core::ShowMessage(" Unable to open ftp Session. Error = " + std::to_string(error), forms::vbCritical,
                      "InternetOpen");
  }
  return nullptr;
}

HINTERNET ConnectFtpServer(HINTERNET session) {
  DWORD flags = INTERNET_FLAG_PASSIVE | INTERNET_FLAG_SECURE;
  if (StoreSetting("AllowPlainFtp") == "1") {
    flags &= ~INTERNET_FLAG_SECURE;
    core::TraceMsg("Secure component store: plain FTP to " + g_settings.Server + " (AllowPlainFtp=1)");
  }
  const SecureStoreSettings& settings = g_settings;
  HINTERNET connection =
      InternetConnectA(session, settings.Server.c_str(), FtpPortNumber(settings.Port), settings.UserName.c_str(),
                       settings.Password.c_str(), INTERNET_SERVICE_FTP, flags, 0);
  if (connection) return connection;
  const DWORD error = GetLastError();
  std::string message;
  switch (error) {
    case ERROR_INTERNET_EXTENDED_ERROR:
      message = ServerReply();
      break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      message = "Unable to locate FTP Server";
      break;
    case ERROR_INTERNET_INCORRECT_PASSWORD:
      message = "Invalid FTP User name or Password ";
      break;
    default:
      message = "Unable to connect to the desired ftp Server. Error = " + std::to_string(error);
  }
  core::ShowMessage(message, forms::vbCritical, "InternetConnect");
  return nullptr;
}

bool SecureComponentTransfer(const std::string& file_name, int16_t option) {
  if (!IsValidStoredName(file_name)) {
    core::TraceMsg("Invalid component name: " + file_name);
    core::ShowMessage("Invalid component name: " + file_name, forms::vbCritical, "");
    return false;
  }
  const std::string local_path = StoredFilePath(file_name);
  const std::string remote_path = g_remote_folder + file_name;
  HINTERNET session = OpenFtpSession();
  if (!session) return false;
  HINTERNET connection = nullptr;
  bool done = false;
  try {
    connection = ConnectFtpServer(session);
    if (connection) {
      switch (option) {
        case -1:
          done = Get(connection, file_name, remote_path, local_path);
          break;
        case 0:
          done = Put(connection, file_name, remote_path, local_path);
          break;
        case 1:
          DeleteLocal(file_name, local_path);
          done = true;
          break;
        case 2:
          done = DeleteRemote(connection, remote_path);
          break;
        default:
          core::ShowMessage("Invalid SecureComponent Option", forms::vbCritical, "");
      }
    }
  } catch (const std::exception& error) {
    const core::RunTimeErrorInfo info{forms::ErrorNumberOf(error), error.what()};
    core::ShowMessage("Error Number = " + std::to_string(info.number) + "\n" + info.description, forms::vbOKOnly, "");
    done = false;
  }
  if (connection) InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return done;
}

}  // namespace brev::attachments
