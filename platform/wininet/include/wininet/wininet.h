// The WinInet calls the programs and the engine bind, under their own names and
// argument orders, over libcurl.
//
// - Handles are numbers from one checked table: a handle that was never given
//   out, was closed, or is of the wrong kind answers ERROR_INVALID_HANDLE.
//   Closing a handle closes the handles opened under it.
// - Credentials travel as libcurl options, never inside a URL; nothing here
//   traces, and error and reply texts never hold a password.
// - INTERNET_FLAG_SECURE on an FTP connection asks for explicit TLS (AUTH TLS,
//   protected data channel); on HTTP for HTTPS. Certificate and host name are
//   checked against the CA file of brev::wininet::SetCaFile (the system's
//   store when none is set), whatever the caller's IGNORE flags say.
// - INTERNET_OPEN_TYPE_PROXY without a proxy name and INTERNET_OPEN_TYPE_PRECONFIG
//   take the environment's proxy; INTERNET_OPEN_TYPE_DIRECT takes none.
// - A backslash in an FTP path is a folder separator, as Windows FTP servers
//   take it.
// - Every call sets the thread's last error (GetLastError); a failure that the
//   server answered sets ERROR_INTERNET_EXTENDED_ERROR and keeps the server's
//   last reply for InternetGetLastResponseInfoA.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void* HINTERNET;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef uint16_t WORD;
typedef uint16_t INTERNET_PORT;
typedef uintptr_t DWORD_PTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Access types of InternetOpenA.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// Services of InternetConnectA.
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// Flags.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;

// File attributes of find data and FtpGetFileA.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Errors.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_FTP_TRANSFER_IN_PROGRESS = 12110;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;

// HttpQueryInfoA levels and modifiers.
constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;

// Schemes of URL_COMPONENTSA.
constexpr int INTERNET_SCHEME_UNKNOWN = -1;
constexpr int INTERNET_SCHEME_FTP = 1;
constexpr int INTERNET_SCHEME_HTTP = 3;
constexpr int INTERNET_SCHEME_HTTPS = 4;
constexpr int INTERNET_SCHEME_FILE = 5;

struct [[gnu::packed]] FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// The find data record as Windows lays it out (320 bytes with its tail).
struct [[gnu::packed]] WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[260];
  char cAlternateFileName[14];
  char tail_[2];
};

struct [[gnu::packed]] SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
static_assert(offsetof(WIN32_FIND_DATAA, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAA, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAA, cAlternateFileName) == 304);
static_assert(sizeof(SYSTEMTIME) == 16);

// The parts of a URL (pointers into the caller's buffers or into the URL).
struct URL_COMPONENTSA {
  DWORD dwStructSize;
  char* lpszScheme;
  DWORD dwSchemeLength;
  int nScheme;
  char* lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  char* lpszUserName;
  DWORD dwUserNameLength;
  char* lpszPassword;
  DWORD dwPasswordLength;
  char* lpszUrlPath;
  DWORD dwUrlPathLength;
  char* lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

DWORD GetLastError();
void SetLastError(DWORD error);

HINTERNET InternetOpenA(const char* agent, DWORD access_type, const char* proxy, const char* proxy_bypass, DWORD flags);
HINTERNET InternetConnectA(HINTERNET internet, const char* server, INTERNET_PORT port, const char* user,
                           const char* password, DWORD service, DWORD flags, DWORD_PTR context);
BOOL InternetCloseHandle(HINTERNET handle);
BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* buffer_length);

BOOL FtpGetFileA(HINTERNET connection, const char* remote_file, const char* local_file, BOOL fail_if_exists,
                 DWORD attributes, DWORD flags, DWORD_PTR context);
BOOL FtpPutFileA(HINTERNET connection, const char* local_file, const char* remote_file, DWORD flags,
                 DWORD_PTR context);
BOOL FtpDeleteFileA(HINTERNET connection, const char* remote_file);
BOOL FtpCreateDirectoryA(HINTERNET connection, const char* remote_directory);
HINTERNET FtpFindFirstFileA(HINTERNET connection, const char* search_file, WIN32_FIND_DATAA* find_data, DWORD flags,
                            DWORD_PTR context);
BOOL InternetFindNextFileA(HINTERNET find, void* find_data);

HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers, DWORD headers_length, DWORD flags,
                           DWORD_PTR context);
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytes_to_read, DWORD* bytes_read);
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* object_name, const char* version,
                           const char* referrer, const char** accept_types, DWORD flags, DWORD_PTR context);
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headers_length, void* optional,
                      DWORD optional_length);
BOOL HttpQueryInfoA(HINTERNET request, DWORD info_level, void* buffer, DWORD* buffer_length, DWORD* index);
BOOL InternetCrackUrlA(const char* url, DWORD url_length, DWORD flags, URL_COMPONENTSA* components);
BOOL InternetCombineUrlA(const char* base_url, const char* relative_url, char* buffer, DWORD* buffer_length,
                         DWORD flags);

}  // extern "C"
