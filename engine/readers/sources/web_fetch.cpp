// The web fetch over the WinInet calls: settings, the optional POST, the GET
// into a work file, and its time stamp from Last-Modified or the checksum.
#include "engine/readers/sources/web_fetch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/sources/ftp_source.h"
#include "engine/readers/sources/source_folders.h"
#include "wininet/wininet.h"

namespace brev::engine {
namespace {

// The most bytes asked for in one read. Without an ignored region the checksum does not depend on
// how the page falls into pieces.
constexpr DWORD kPieceSize = 32000;

// WinInet's internet handle lives as long as the process and is reopened
// only when the proxy changes.
struct WinInetState {
  // Null while no handle is open, which makes the next fetch open one.
  HINTERNET internet = nullptr;
  // The proxy the open handle was made with, compared with the settings at each fetch.
  std::string proxy;
};

WinInetState& Web() {
  static WinInetState web;
  return web;
}

void Close_HTTP_At_Exit() {
  WinInetState& web = Web();
  if (web.internet != nullptr) InternetCloseHandle(web.internet);
  web.internet = nullptr;
  web.proxy.clear();
}

// The calls are linked in, so the load always succeeds; the handle is
// closed when the process ends.
bool Load_WinInet_For_HTTP() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(Close_HTTP_At_Exit); });
  return true;
}

extern "C" {
using Initialize_Spd_Function = void (*)(const char* index_folder);
using OpenSpdHttp_Function = std::int32_t (*)(const char* address, std::int32_t value, const char** data,
                                              std::int32_t* time_stamp, std::int32_t* size);
using CloseSpdHttp_Function = void (*)(std::int32_t handle);
using Finalize_Spd_Function = void (*)();
}

// The fetch library TARQPDR.DLL, kept from its first use to Close_Instance.
struct FetchModuleState : StatePart<FetchModuleState> {
  // Set last when binding, so a library here means that all four entries below are usable.
  std::shared_ptr<Outside_Library> library;
  Initialize_Spd_Function initialize = nullptr;
  OpenSpdHttp_Function open = nullptr;
  CloseSpdHttp_Function close = nullptr;
  Finalize_Spd_Function finalize = nullptr;
};

FetchModuleState& Fetch_Module() { return State().Part<FetchModuleState>(); }

// Loads the library once and finds its four entries. Later calls return at once while it stays
// bound.
bool Bind_Fetch_Module(FetchModuleState& m) {
  if (m.library) return true;
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load("TARQPDR.DLL")) return false;
  m.initialize = library->Entry_As<Initialize_Spd_Function>("Initialize_Spd");
  m.open = library->Entry_As<OpenSpdHttp_Function>("OpenSpdHttp");
  m.close = library->Entry_As<CloseSpdHttp_Function>("CloseSpdHttp");
  m.finalize = library->Entry_As<Finalize_Spd_Function>("Finalize_Spd");
  // A library lacking even one entry counts as absent. The pointers already found are cleared, as
  // they would lead into a library that is not kept.
  if (!m.initialize || !m.open || !m.close || !m.finalize) {
    m = FetchModuleState{};
    return false;
  }
  m.library = std::move(library);
  return true;
}

// The library's page data written to a work file dated by its time stamp.
bool Fetch_Through_Fetch_Module(std::string& name, std::int32_t& time_stamp) {
  FetchModuleState& m = Fetch_Module();
  if (!Bind_Fetch_Module(m)) return false;
  // Called before every open, so the library is told the current index folder each time.
  m.initialize(Index_Folder().c_str());
  const char* data = nullptr;
  std::int32_t stamp = 0, size = 0;
  const std::int32_t handle = m.open(name.c_str(), 60, &data, &stamp, &size);
  if (handle < 0) return false;
  const std::string work = Temp_File_Name();
  bool written = false;
  // A size of zero is accepted and gives an empty work file; no data or a negative size counts as
  // failure.
  if (data != nullptr && size >= 0) {
    Output_File out = Open_Output_File(Host_Path(work), std::ios::binary | std::ios::trunc);
    out.write(data, size);
    written = static_cast<bool>(out);
  }
  // Closed only after the data is written out, since the data pointer came from the library with
  // this handle. It is closed on a failed write too.
  m.close(handle);
  if (!written) {
    Remove_Own_File(Host_Path(work));
    return false;
  }
  // A file that cannot be reopened stays undated, but the fetch still succeeds and the caller gets
  // the stamp.
  RecordFile file;
  if (file.file.Open(Host_Path(work), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk)
    Set_File_Time(file, stamp);
  // Both results are set only here, so after a failure the caller still has the name it passed in.
  name = work;
  time_stamp = stamp;
  return true;
}

// Accepts "1" and "true" in any case. Everything else is false, including "yes" and a value with a
// blank after it.
bool Is_True(const std::string& value) { return value == "1" || Upper_Case_String(value) == "TRUE"; }

// The pieces of a URL that the WinInet calls take separately; path includes the query.
struct Url_Parts {
  std::string host, path;
  INTERNET_PORT port = 0;
  bool secure = false;
};

// Returns false for a URL that WinInet cannot split, that does not fit the buffers or that has no
// host. The parts are then left untouched.
bool Split_Url(const std::string& url, Url_Parts& parts) {
  char host[256] = {}, path[2048] = {}, extra[2048] = {};
  URL_COMPONENTSA c{};
  c.dwStructSize = sizeof c;
  c.lpszHostName = host;
  c.dwHostNameLength = sizeof host;
  c.lpszUrlPath = path;
  c.dwUrlPathLength = sizeof path;
  c.lpszExtraInfo = extra;
  c.dwExtraInfoLength = sizeof extra;
  if (!InternetCrackUrlA(url.c_str(), 0, 0, &c) || host[0] == '\0') return false;
  parts.host = host;
  parts.path = std::string(path) + extra;
  if (parts.path.empty()) parts.path = "/";
  parts.port = c.nPort;
  parts.secure = c.nPort == INTERNET_DEFAULT_HTTPS_PORT || Upper_Case_String(url.substr(0, 6)) == "HTTPS:";
  return true;
}

// "SHTTP:" names are the secure form; WinInet knows the scheme "https".
std::string Url_Of_Name(const std::string& name) {
  if (Upper_Case_String(name.substr(0, 6)) == "SHTTP:") return "https:" + name.substr(6);
  return name;
}

// Takes in an answer whose text is not needed. A read that succeeds with zero bytes marks the end,
// and a failed read stops the loop as well.
void Read_To_End(HINTERNET request) {
  char piece[4096];
  DWORD got = 0;
  while (InternetReadFile(request, piece, sizeof piece, &got) && got > 0) {
  }
}

// Reads the settings, opens or reuses the internet handle, sends the optional POST and then the
// GET, and copies the answer to a work file while summing it. The file is then dated, and name and
// time_stamp are set last. Each return after the connection is made must close the connection and
// any open request, while the internet handle stays open for the next fetch.
bool Fetch_Through_WinInet(std::string& name, std::int32_t& time_stamp) {
  const std::string settings_file = Index_Folder() + "TARQPDR.CFG";
  // Read at every fetch, so an edited file counts from the next one; without a file the defaults
  // hold.
  const Web_Fetch_Settings settings =
      File_Exists(settings_file) ? Read_Web_Fetch_Settings(settings_file) : Web_Fetch_Settings{};
  if (!Load_WinInet_For_HTTP()) return false;
  WinInetState& web = Web();
  // A handle keeps the proxy it was opened with, so a changed proxy needs a new handle. Setting it
  // to null leads into the block below.
  if (web.internet != nullptr && web.proxy != settings.proxy) {
    InternetCloseHandle(web.internet);
    web.internet = nullptr;
  }
  if (web.internet == nullptr) {
    web.internet = settings.proxy.empty()
                       ? InternetOpenA(settings.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)
                       : InternetOpenA(settings.agent.c_str(), INTERNET_OPEN_TYPE_PROXY, settings.proxy.c_str(),
                                       nullptr, 0);
    if (web.internet == nullptr) {
      Raise_Error(kErrorInterrupted, "Failed to initialize WININET.DLL");
      return false;
    }
    // Noted only after the open succeeded, so it describes the handle in use.
    web.proxy = settings.proxy;
  }
  Url_Parts parts;
  if (!Split_Url(Url_Of_Name(name), parts)) return false;
  // Certificates and host names are always checked (the platform layer
  // refuses the ignore flags).
  const DWORD secure = parts.secure ? INTERNET_FLAG_SECURE : 0;
  // Without a user name no password is passed either, even if the settings hold one.
  HINTERNET connection = InternetConnectA(web.internet, parts.host.c_str(), parts.port,
                                          settings.user.empty() ? nullptr : settings.user.c_str(),
                                          settings.user.empty() ? nullptr : settings.password.c_str(),
                                          INTERNET_SERVICE_HTTP, secure, 0);
  if (connection == nullptr) return false;
  // The reload flag asks the server for the page instead of taking a cached copy, which could hide
  // a change. Without permission for cookies they are neither sent nor stored.
  const DWORD flags = secure | INTERNET_FLAG_RELOAD | (settings.cookies ? 0 : INTERNET_FLAG_NO_COOKIES);
  // The form goes first so that a cookie from its answer can travel with the GET. It uses the
  // connection to the page's own server, so only the path and query of POST URL count. A POST that
  // fails does not stop the GET.
  if (!settings.post_data.empty()) {
    Url_Parts post;
    if (Split_Url(settings.post_url, post)) {
      if (HINTERNET request = HttpOpenRequestA(connection, "POST", post.path.c_str(), nullptr, nullptr, nullptr, flags, 0)) {
        static const char kForm[] = "Content-Type: application/x-www-form-urlencoded";
        std::string data = settings.post_data;
        if (HttpSendRequestA(request, kForm, static_cast<DWORD>(std::strlen(kForm)), data.data(),
                             static_cast<DWORD>(data.size())))
          Read_To_End(request);
        InternetCloseHandle(request);
      }
    }
  }
  HINTERNET request = HttpOpenRequestA(connection, "GET", parts.path.c_str(), nullptr, nullptr, nullptr, flags, 0);
  if (request == nullptr || !HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
    if (request != nullptr) InternetCloseHandle(request);
    InternetCloseHandle(connection);
    return false;
  }
  // The number flag has the status returned as an integer. An error page such as a 404 must not be
  // taken for the document, so 400 and above fail before a work file is made.
  DWORD status = 0, status_size = sizeof status;
  if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &status_size, nullptr) &&
      status >= 400) {
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    return false;
  }
  const std::string work = Temp_File_Name_With_Ext(Work_File_Extension(parts.path));
  Output_File out = Open_Output_File(Host_Path(work), std::ios::binary | std::ios::trunc);
  Page_Checksum checksum;
  std::string piece(kPieceSize, '\0');
  DWORD got = 0;
  bool read_ok = true;
  // The loop ends both at the end of the page and at a failed read; read_ok tells them apart, so
  // that a broken transfer is not kept as a whole page.
  while ((read_ok = InternetReadFile(request, piece.data(), kPieceSize, &got) != FALSE) && got > 0) {
    out.write(piece.data(), got);
    // Cut to the bytes just read, because the rest of the buffer may still hold those of an
    // earlier read.
    Add_To_Page_Checksum(checksum, piece.substr(0, got), settings);
  }
  // Closed before the stream is tested below, so that a failure in writing the last bytes is
  // noticed, and before the file is reopened for its date.
  out.close();
  SYSTEMTIME modified{};
  DWORD modified_size = sizeof modified;
  std::int32_t dos = 0;
  // Must be asked while the request is open. With ALWAYS USE CHECKSUM the header is not looked at.
  const bool dated = !settings.always_checksum &&
                     HttpQueryInfoA(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified,
                                    &modified_size, nullptr);
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  if (!read_ok || !out) {
    Remove_Own_File(Host_Path(work));
    return false;
  }
  if (dated) {
    // A date outside these years leaves the stamp at 0; the checksum is not used in its place.
    if (modified.wYear >= 1980 && modified.wYear <= 2099) {
      DateTimeRecord t;
      t.year = modified.wYear;
      t.month = modified.wMonth;
      t.day = modified.wDay;
      t.hour = modified.wHour;
      t.minute = modified.wMinute;
      t.second = modified.wSecond;
      Pack_Time(t, dos);
    }
  } else {
    dos = checksum.sum & 0xFFFF;  // the page's 16-bit checksum stands for its date
  }
  RecordFile file;
  if (file.file.Open(Host_Path(work), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk)
    Set_File_Time(file, dos);
  name = work;
  time_stamp = dos;
  return true;
}

// The reader frame's fetch of a web name (after the FTP sources had theirs).
bool Fetch_Remote_Step(ReaderState& r, std::string& name) {
  // True here means there is nothing to fetch, and the name goes on to the open unchanged.
  if (!Is_URL_Document_Name(name)) return true;
  // A copy, so that a failed fetch leaves the caller's name as it was.
  std::string fetched = name;
  std::int32_t time_stamp = 0;
  if (!Fetch_Web_Document(fetched, time_stamp)) return false;
  name = fetched;
  r.document_name = fetched;
  // Marks the file for removal when the reader is closed.
  r.document_is_work_file = true;
  // Makes the reader report the page's stamp as the document's.
  r.time_stamp_override = time_stamp;
  return true;
}

}  // namespace

void Install_Web_Fetch() {
  Document_Source_Steps().fetch_remote = [](ReaderState& r, std::string& name) {
    // The FTP step may change the name before the web step sees it, and its failure ends the open
    // without trying the web.
    return Fetch_FTP_Document(r, name) && Fetch_Remote_Step(r, name);
  };
  Register_Multiplex_Code(118, [](std::intptr_t* p1, std::intptr_t* p2) {
    // Both parameters point to integers holding addresses: the URL's in the first, the result
    // buffer's in the second. If either is missing, nothing is done.
    if (p1 == nullptr || p2 == nullptr || *p1 == 0 || *p2 == 0) return;
    // Reads no more than 255 characters, even if no terminator comes before that.
    std::string name(reinterpret_cast<const char*>(*p1), strnlen(reinterpret_cast<const char*>(*p1), 255));
    std::int32_t time_stamp = 0;
    // The caller's buffer must have room for the work file's name and its terminator. After a
    // failed fetch it is left as it was, which is the only sign of failure.
    if (Fetch_Web_Document(name, time_stamp)) std::strcpy(reinterpret_cast<char*>(*p2), name.c_str());
  });
}

// Goes through the file line by line; a key given twice keeps its last value, and unknown keys are
// ignored.
Web_Fetch_Settings Read_Web_Fetch_Settings(const std::string& settings_file) {
  Web_Fetch_Settings s;
  // Read as every file the engine takes instructions from (control_files.h).
  std::istringstream in(Control_File::Read(settings_file).Text());
  std::string line;
  // Held apart until the end, because the two proxy lines may come in either order.
  bool proxy_enabled = false;
  std::string proxy;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Split at the first equals sign, so a value may contain more of them, as form data does.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Upper_Case_String(Trim_Blanks(line.substr(0, equals)));
    std::string value = line.substr(equals + 1);
    value.erase(0, value.find_first_not_of(' '));
    // This cut comes first, so no value exceeds 99 characters, whatever larger limit its key has
    // below.
    value = value.substr(0, 99);
    std::int32_t number = 0;
    // A password is decoded before it is cut to 60 characters. When a numeric key has a value that
    // is not a number, no later branch matches and the default stays.
    if (key == "USERNAME") s.user = value.substr(0, 60);
    else if (key == "PASSWORD") s.password = Mime_Decode_Text(value).substr(0, 60);
    else if (key == "PROXY SERVER") proxy = value.substr(0, 60);
    else if (key == "PROXY ENABLED" && Str_To_Long(value, number)) proxy_enabled = number != 0;
    else if (key == "ALWAYS USE CHECKSUM") s.always_checksum = Is_True(value);
    else if (key == "IGNORE CHECKSUM REGION") s.ignore_region = Is_True(value);
    else if (key == "IGNORE CHECKSUM START") s.ignore_start = value;
    else if (key == "IGNORE CHECKSUM END") s.ignore_end = value;
    else if (key == "POST DATA") s.post_data = value;
    else if (key == "POST URL") s.post_url = value;
    else if (key == "USERAGENT") s.agent = value.substr(0, 128);
    else if (key == "COOKIES ALLOWED" && Str_To_Long(value, number)) s.cookies = number != 0;
  }
  if (proxy_enabled) s.proxy = proxy;
  return s;
}

// Adds one piece to the running sum. Pieces must come in page order, since the counter sets each
// byte's shift.
void Add_To_Page_Checksum(Page_Checksum& checksum, const std::string& piece, const Web_Fetch_Settings& settings) {
  const std::string& start = settings.ignore_start;
  const std::string& end = settings.ignore_end;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (settings.ignore_region && !start.empty() && piece.compare(i, start.size(), start) == 0) {
      // An opening mark with no closing mark in the same piece is summed as ordinary text.
      const std::size_t close = end.empty() ? std::string::npos : piece.find(end, i + start.size() - 1);
      if (close != std::string::npos) {
        // Stops on the last byte of the closing mark, and the loop's own step moves past it. Both
        // marks are left out of the sum and of the counter.
        i = close + end.size() - 1;
        continue;
      }
    }
    // Counted before use, so the shifts run 4, 8, 12, 16, 20, 0 and repeat. For "ab" the sum is 97
    // * 16 + 98 * 256 = 26640.
    ++checksum.counter;
    // Unsigned arithmetic lets a long page wrap around, where signed overflow would be undefined.
    // The cast to eight bits keeps bytes above 127 from counting as negative.
    checksum.sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(checksum.sum) +
                                             (static_cast<std::uint32_t>(static_cast<std::uint8_t>(piece[i]))
                                              << (4 * (checksum.counter % 6))));
  }
}

bool Fetch_Web_Document(std::string& name, std::int32_t& time_stamp) {
  // The library is preferred whenever it is bound or its file is present. If it then fails, the
  // fetch fails; WinInet is not tried in its place.
  if (Fetch_Module().library || File_Exists(Windows_Path(Outside_Library_File("TARQPDR.DLL"))))
    return Fetch_Through_Fetch_Module(name, time_stamp);
  return Fetch_Through_WinInet(name, time_stamp);
}

void Unload_HTTP_Fetch_Module() {
  FetchModuleState& m = Fetch_Module();
  // Finalized while the library is still held, since the entry lies inside it. The reset then
  // drops the library and its pointers, and the next fetch looks for the file again.
  if (m.library) m.finalize();
  m = FetchModuleState{};
}

}  // namespace brev::engine
