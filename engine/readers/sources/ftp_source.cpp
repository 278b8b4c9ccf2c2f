// FTP sources over the WinInet calls: the rules file, the kept connection,
// the fetch of one document and the scan stage.
#include "engine/readers/sources/ftp_source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/password.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/source_folders.h"
#include "inifile/ini_document.h"
#include "wininet/wininet.h"

namespace brev::engine {
namespace {

// Turns files on FTP servers into local work files that the ordinary readers can open, and lists
// those servers' files for the scan. The rules file gives the sources, which are addressed by a
// number counted from 1; a document name carries the site name, from which that number is found
// again. Transfers and listings share one connection kept in FtpState, so a fetch may find it gone
// stale and open it anew once. The scan loads the rules, walks each server folder by folder and
// frees the sources at its end; a later fetch reloads them when the list is empty.
constexpr char kNotConnected[] = "not connected";
constexpr char kAgent[] = "Ombrel FTP";
constexpr std::size_t kMaxSources = 50;
constexpr std::size_t kMaxPath = 255;

struct FtpState : StatePart<FtpState> {
  bool wininet_loaded = false;
  std::vector<FTP_Source> sources;
  std::string rules_folder;
  std::string proxy;  // from the rules file
  HINTERNET internet = nullptr;
  // Starts as a text that is not a proxy setting. An empty proxy means a direct connection, so an
  // empty start value would look like a session already opened.
  std::string opened_proxy = kNotConnected;
  HINTERNET connection = nullptr;
  std::string host, user, password;
  // True when the last connect was served by the kept connection. Only then is a failed call worth
  // repeating on a new one, as the server may have dropped the old one meanwhile.
  bool reused = false;
};

FtpState& Ftp() { return State().Part<FtpState>(); }

// A value of the rules as the profile calls read it (at most 255 characters).
std::string Profile_Text(const inifile::IniDocument& rules, const std::string& section, const std::string& key,
                         std::size_t limit, const char* default_value = "") {
  return rules.Get(section, key).value_or(default_value).substr(0, std::min<std::size_t>(limit, 255));
}

// Windows FILETIME (100 ns since 1601) as a DOS date-time.
std::int32_t Dos_Time_Of_File_Time(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ULL;
  // Times before 1970 give 0; the subtraction below is unsigned and would wrap to a huge value. A
  // time 600,000,000 ticks after the epoch becomes 60 seconds.
  if (ticks < kUnixEpoch) return 0;
  return Dos_Time_Of(static_cast<std::time_t>((ticks - kUnixEpoch) / 10000000ULL));
}

// Sets the caller's handle to null, so closing it a second time does nothing.
void Close_Handle(HINTERNET& handle) {
  if (handle != nullptr) InternetCloseHandle(handle);
  handle = nullptr;
}

// A name a server lists that could leave its folder or break a line.
bool Is_Unsafe_Entry_Name(const char* name) {
  // cFileName holds 260 characters, so a length of 260 means that no terminator was found; such a
  // name is refused like an empty one.
  const std::string text(name, strnlen(name, 260));
  return text.empty() || text.find_first_of("/\\\r\n") != std::string::npos || text.size() == 260;
}

// Puts exactly one "/" after a root that lacks it: root "pub" and path "docs/a.txt" give
// "pub/docs/a.txt", and an empty root gives "/docs/a.txt".
std::string Root_Joined(const FTP_Source& source, const std::string& path) {
  std::string remote = source.root;
  if (remote.empty() || remote.back() != '/') remote += '/';
  return remote + path;
}

bool Connect(const FTP_Source& source) {
  return Connect_FTP_Source(source.domain, source.user, source.password, source.port);
}

}  // namespace

// True covers both "fetched" and "not ours"; in the second case name and r are unchanged.
bool Fetch_FTP_Document(ReaderState& r, std::string& name) {
  if (Upper_Case_String(name.substr(0, 6)) != "FTP://") return true;
  FtpState& ftp = Ftp();
  // The scan and database close both empty the source list, so the rules are read again on demand.
  // Without this no site name would be recognised after a scan.
  if (ftp.sources.empty() && File_Exists(Index_Folder() + "TARQ.FTP")) Load_FTP_Rules(Index_Folder() + "TARQ.FTP");
  const int source = FTP_Source_Of_Name(name);
  if (source == 0) return true;
  // Time stamp 0 makes the download ask the server for the file's date.
  if (!Download_FTP_Document(name, kMaxPath, source, 0)) return false;
  r.document_name = name;
  r.document_is_work_file = true;
  return true;
}

void Install_FTP_Source() {
  Store_Neighbours().Free_Ftp_Sources = Free_FTP_Sources;
}

bool Load_WinInet_For_FTP() {
  // The calls are linked in: the library is always there. The connection
  // is closed when the process ends.
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(Close_FTP_At_Exit); });
  Ftp().wininet_loaded = true;
  return true;
}

void Close_FTP_At_Exit() { Disconnect_FTP(); }

const std::vector<FTP_Source>& FTP_Sources() { return Ftp().sources; }

void Free_FTP_Sources() { Ftp().sources.clear(); }

// Replaces the whole source list. Sections are read from "Source 1" upwards and the first one
// without a Site Name ends the list: with sections 1, 2 and 4, only 1 and 2 are loaded. Rules
// follow the same pattern from "Rule 01".
void Load_FTP_Rules(const std::string& rules_file) {
  FtpState& ftp = Ftp();
  ftp.sources.clear();
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name
  // leaves the folder empty.
  ftp.rules_folder = rules_file.substr(0, rules_file.find_last_of('\\') + 1);
  // Read as every file the engine takes instructions from (control_files.h).
  const inifile::IniDocument rules = inifile::IniDocument::Parse(Control_File::Read(rules_file).Text());
  ftp.proxy = Profile_Text(rules, "Proxy", "Name", 50);
  for (std::size_t n = 1; n <= kMaxSources; ++n) {
    const std::string section = "Source " + std::to_string(n);
    FTP_Source source;
    source.site_name = Profile_Text(rules, section, "Site Name", 50);
    if (source.site_name.empty()) break;
    source.domain = Profile_Text(rules, section, "Domain", 50);
    source.user = Profile_Text(rules, section, "UserID", 20);
    // The order matters: the stored text is decoded first, then unscrambled, and only the
    // resulting password is cut to 20 characters.
    source.password =
        Unscramble_Password(Mime_Decode_Text(Profile_Text(rules, section, "Password", 255))).substr(0, 20);
    source.root = Profile_Text(rules, section, "Root Directory", 50);
    std::int32_t port = 21;
    // Text that is not a number, or a number outside 1 to 65535, falls back to port 21; "70000" is
    // treated so.
    if (!Str_To_Long(Profile_Text(rules, section, "Port", 10, "21"), port) || port <= 0 || port > 65535) port = 21;
    source.port = static_cast<std::uint16_t>(port);
    for (int rule = 1; rule <= 99; ++rule) {
      char key[10];
      std::snprintf(key, sizeof key, "Rule %02d", rule);
      const std::string line = Profile_Text(rules, section, key, 255);
      if (line.empty()) break;
      source.rules.push_back(line);
    }
    ftp.sources.push_back(std::move(source));
  }
}

// Works in two layers. A changed proxy, user or password drops both the session and the
// connection; a changed host alone replaces only the connection and keeps the session.
// Load_WinInet_For_FTP must have run, or the call returns false.
bool Connect_FTP_Source(const std::string& host, const std::string& user, const std::string& password,
                        std::uint16_t port) {
  FtpState& ftp = Ftp();
  if (!ftp.wininet_loaded) return false;
  ftp.reused = true;
  if (ftp.proxy != ftp.opened_proxy || user != ftp.user || password != ftp.password) {
    Close_Handle(ftp.connection);
    Close_Handle(ftp.internet);
    if (ftp.proxy.empty())
      ftp.internet = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    else if (Upper_Case_String(ftp.proxy) == "AUTO")
      ftp.internet = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0);
    else
      ftp.internet = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PROXY, ftp.proxy.c_str(), nullptr, 0);
    ftp.opened_proxy = ftp.proxy;
    ftp.host.clear();
    ftp.reused = false;
    if (ftp.internet == nullptr) {
      // Puts the start value back, so the next call tries to open a session again instead of
      // taking this one as opened.
      ftp.opened_proxy = kNotConnected;
      return false;
    }
  }
  if (ftp.connection != nullptr && host == ftp.host && user == ftp.user && password == ftp.password) return true;
  Close_Handle(ftp.connection);
  ftp.connection = InternetConnectA(ftp.internet, host.c_str(), port, user.c_str(), password.c_str(),
                                    INTERNET_SERVICE_FTP, 0, 0);
  if (ftp.connection == nullptr) {
    // Without a stored host the next call cannot match the kept values and connects afresh.
    ftp.host.clear();
    return false;
  }
  ftp.host = host;
  ftp.user = user;
  ftp.password = password;
  ftp.reused = false;
  return true;
}

// Closes the connection before the session it was made from, and forgets host, user, password and
// proxy so that the next connect builds both again.
void Disconnect_FTP() {
  FtpState& ftp = Ftp();
  Close_Handle(ftp.connection);
  Close_Handle(ftp.internet);
  ftp.host.clear();
  ftp.user.clear();
  ftp.password.clear();
  ftp.opened_proxy = kNotConnected;
}

void* FTP_Connection_Handle() { return Ftp().connection; }

int FTP_Source_Of_Name(const std::string& name) {
  if (Upper_Case_String(name.substr(0, 6)) != "FTP://") return 0;
  const std::size_t slash = name.find('/', 6);
  if (slash == std::string::npos) return 0;
  const std::string site = Upper_Case_String(name.substr(6, slash - 6));
  int found = 0;
  const std::vector<FTP_Source>& sources = Ftp().sources;
  for (std::size_t n = 0; n < sources.size(); ++n)
    if (Upper_Case_String(sources[n].site_name) == site) found = static_cast<int>(n + 1);
  return found;
}

bool Download_FTP_Document(std::string& name, std::size_t maximum, int source_number, std::int32_t time_stamp) {
  FtpState& ftp = Ftp();
  if (!ftp.wininet_loaded) Load_WinInet_For_FTP();
  if (source_number < 1 || static_cast<std::size_t>(source_number) > ftp.sources.size()) return false;
  const FTP_Source source = ftp.sources[static_cast<std::size_t>(source_number - 1)];
  if (!Connect(source)) return false;
  const std::string rest = name.substr(std::min<std::size_t>(6, name.size()));
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return false;
  const std::string path = rest.substr(slash + 1, maximum);
  const std::string remote = Root_Joined(source, path);
  if (time_stamp == 0) {
    WIN32_FIND_DATAA found{};
    HINTERNET find = FtpFindFirstFileA(ftp.connection, remote.c_str(), &found, INTERNET_FLAG_RELOAD, 0);
    // One second attempt, and only if the connection was an old one; a failure on a new connection
    // is taken as final.
    if (find == nullptr && ftp.reused) {
      Disconnect_FTP();
      if (Connect(source)) find = FtpFindFirstFileA(ftp.connection, remote.c_str(), &found, INTERNET_FLAG_RELOAD, 0);
    }
    if (find == nullptr) return false;
    time_stamp = Dos_Time_Of_File_Time(found.ftLastWriteTime);
    // WinInet allows one open file search per FTP connection, so it is closed before the transfer
    // begins.
    InternetCloseHandle(find);
  }
  // The work file is created exclusively and the transfer writes into it.
  const std::string work = Temp_File_Name_With_Ext(Work_File_Extension(path)).substr(0, maximum);
  if (work.empty()) return false;
  // The WinInet calls take local names in the Windows form.
  const std::string& local = work;
  const DWORD flags = FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_NO_CACHE_WRITE;
  // The FALSE lets the transfer overwrite an existing file, which it must, because the work file
  // was already created.
  BOOL got = FtpGetFileA(ftp.connection, remote.c_str(), local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL, flags, 0);
  // No reconnect while a scan runs: the scan is stepping through a listing on this same
  // connection, and closing the connection would end that listing too.
  if (!got && ftp.reused && !Scanning().running) {
    Disconnect_FTP();
    if (Connect(source))
      got = FtpGetFileA(ftp.connection, remote.c_str(), local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL, flags, 0);
  }
  if (!got) {
    // The work file exists even when nothing was transferred, so a failed fetch has to delete it.
    Remove_Own_File(Host_Path(work));
    return false;
  }
  RecordFile file;
  // Gives the copy the server's date in place of the time of transfer. If the file cannot be
  // opened here, the download still counts as done.
  if (file.file.Open(Host_Path(work), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk)
    Set_File_Time(file, time_stamp);
  name = work;
  return true;
}

std::string Get_FTP_Last_Response() {
  DWORD error = 0;
  char text[256] = {};
  DWORD length = sizeof text;
  // A response that does not fit into the buffer makes the call fail, and the result is then
  // empty.
  if (!InternetGetLastResponseInfoA(&error, text, &length)) return {};
  return std::string(text, strnlen(text, sizeof text));
}

void Scan_FTP_Sources(Scan_Members& members) {
  const std::string rules_file = Index_Folder() + "TARQ.FTP";
  if (!File_Exists(rules_file)) return;
  // An abort left over from before would otherwise end the loops below before the first server.
  Set_Abort_Flag(0);
  if (!Load_WinInet_For_FTP()) {
    Send_Message_Line("Could not load WININET.DLL - FTP entries not processed");
    return;
  }
  Load_FTP_Rules(rules_file);
  FtpState& ftp = Ftp();
  const std::vector<FTP_Source> sources = ftp.sources;
  for (std::size_t n = 0; n < sources.size() && !Aborted(); ++n) {
    FTP_Source source = sources[n];
    if (source.rules.empty()) continue;
    // Folder names in the walk begin with "/", so a closing slash on the root would be doubled. A
    // root of "/" becomes empty.
    if (!source.root.empty() && source.root.back() == '/') source.root.pop_back();
    std::vector<std::string> folders;
    if (Connect(source)) {
      folders.push_back("/");
      Send_Message_Line("FTP  " + source.domain);
    } else {
      // The folder list stays empty here, so the walk below is skipped and the scan goes on to the
      // next server.
      Send_Message_Line("Failed to open ftp to " + source.domain + Get_FTP_Last_Response());
    }
    IndexConfig& config = Config();
    // Config() is the engine's shared configuration. It is emptied for each server so that the
    // rules of the one before do not apply to this one.
    Free_Config(config);
    config.current_area = kAreaZ;
    for (std::string line : source.rules) {
      // Rules are matched against names written with backslashes; the local names below are
      // converted in the same way.
      std::replace(line.begin(), line.end(), '/', '\\');
      if (auto rule = Parse_Config_Line(config, line)) Insert_Rule(config, 0, std::move(*rule));
    }
    // Folders wait in a list instead of being entered at once, so one listing is closed before the
    // next is opened on the connection. The folder found last is read first.
    while (!folders.empty() && !Aborted()) {
      std::string folder = folders.back();
      folders.pop_back();
      if (!folder.empty() && folder.back() != '/') folder += '/';
      const std::string pattern = source.root + folder + "*.*";
      WIN32_FIND_DATAA found{};
      HINTERNET find = FtpFindFirstFileA(ftp.connection, pattern.c_str(), &found, INTERNET_FLAG_RELOAD, 0);
      members.Bump_Counter(1, 1);
      std::int32_t count = 0;
      for (bool more = find != nullptr; more && !Aborted();
           more = InternetFindNextFileA(find, &found) != FALSE) {
        if (Is_Unsafe_Entry_Name(found.cFileName)) continue;
        const std::string entry(found.cFileName);
        std::string local = folder + entry;
        std::replace(local.begin(), local.end(), '/', '\\');
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          // "." and ".." must be left out, or the walk would circle or climb above the root. The
          // length limit matches the one used for document names in a fetch.
          if (entry != "." && entry != ".." && (folder + entry).size() <= kMaxPath &&
              Directory_Is_Indexable(config, local, Engine_Folder()))
            folders.push_back(folder + entry);
          continue;
        }
        members.Bump_Counter(2, 1);
        Send_Busy_Beat();
        Poll_Timer();
        // Counted before the format is settled, so the folder's line includes files that are then
        // bypassed.
        ++count;
        const std::string site = ("ftp://" + source.site_name).substr(0, 56);
        const std::string document = site + folder + entry;
        std::uint8_t format = Format_From_Rules(config, local);
        DosSearchRecord record;
        record.time = Dos_Time_Of_File_Time(found.ftLastWriteTime);
        if (format == format::kAuto && Upper_Case_String(File_Extension(entry)) != "ZIP") {
          // A copy of the name, because the download overwrites its argument with the work file's
          // name.
          std::string work = document;
          format = format::kUnknown;
          // Passing the date from the listing, when it is not 0, spares the download its own
          // FtpFindFirstFileA, which WinInet does not allow while this listing is open.
          if (Download_FTP_Document(work, kMaxPath, static_cast<int>(n + 1), record.time)) {
            format = Detect_File_Format(work, "");
            Remove_Own_File(Host_Path(work));
          }
          // A file that could not be fetched or recognised is bypassed. ZIP files do not come this
          // way and are added with the automatic format.
          if (format == format::kUnknown || format == format::kAuto) format = format::kBypass;
        }
        if (format == format::kBypass) continue;
        // Sizes above the signed 32-bit range are held at its top: 3,000,000,000 is recorded as
        // 2,147,483,647.
        record.size = static_cast<std::int32_t>(std::min<std::uint32_t>(found.nFileSizeLow, INT32_MAX));
        members.Rule().format = format;
        members.Rule().flags = config.rule_flags;
        members.Rule().parameter = config.rule_ident;
        members.Add(document, record, document);
      }
      if (find != nullptr) InternetCloseHandle(find);
      members.Count_Line("    " + folder, count);
    }
  }
  Free_FTP_Sources();
}

}  // namespace brev::engine
