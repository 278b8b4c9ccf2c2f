/*
 * Turns a connection's settings into libcurl options, runs the transfer and translates its outcome
 * into WinInet errors. ApplyEndpoint prepares a handle and hooks up the reply capture, FtpUrl
 * makes the address, and Perform runs the handle, during which KeepReplyLine collects the server's
 * replies. Perform then has ErrorOfTransfer pick the error and stores the last full reply as the
 * last response. The CA file, time limits and size limits are shared by the whole process and
 * guarded by one lock.
 */
#include "curl_transfer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "wininet/wininet_settings.h"

namespace brev::wininet {

namespace {

std::mutex settings_lock;
std::string ca_file;
Timeouts timeouts;
Limits limits;

// libcurl hands over one header line per call, which for FTP is a line of the server's reply.
// "230-Welcome" waits in `pending` until "230 Done" arrives, and then both become `last`.
// Returning any other count than the one received would make libcurl abort the transfer.
size_t KeepReplyLine(char* data, size_t size, size_t count, void* user) {
  auto* replies = static_cast<ReplyCapture*>(user);
  std::string line(data, size * count);
  replies->pending += line;
  // "123 text" ends a reply; "123-text" and other lines continue it.
  const bool final_line = line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          std::isdigit(static_cast<unsigned char>(line[1])) &&
                          std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ';
  if (final_line) {
    replies->last = std::move(replies->pending);
    // A moved-from string may hold anything, so it is emptied before the next reply is gathered.
    replies->pending.clear();
    while (!replies->last.empty() && (replies->last.back() == '\n' || replies->last.back() == '\r')) {
      replies->last.pop_back();
    }
  }
  return size * count;
}

// Codes that stem from what the server answered rather than from the network or this side.
// ErrorOfTransfer asks only after its own cases, and a yes becomes ERROR_INTERNET_EXTENDED_ERROR.
bool ServerRefused(CURLcode code) {
  switch (code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_PRET_FAILED:
    case CURLE_WEIRD_SERVER_REPLY:
      return true;
    default:
      return false;
  }
}

// The settings are read and written whole under one lock.
template <typename T>
T Read(const T& setting) {
  // The copy to be returned is made before the guard lets go, so a caller never sees a
  // half-written setting.
  std::lock_guard guard(settings_lock);
  return setting;
}
template <typename T>
void Write(T& setting, const T& value) {
  std::lock_guard guard(settings_lock);
  setting = value;
}

}  // namespace

void SetCaFile(const std::string& path) { Write(ca_file, path); }
std::string CaFile() { return Read(ca_file); }
void SetTimeouts(const Timeouts& value) { Write(timeouts, value); }
Timeouts CurrentTimeouts() { return Read(timeouts); }
void SetLimits(const Limits& value) { Write(limits, value); }
Limits CurrentLimits() { return Read(limits); }

void ApplyEndpoint(CURL* curl, const Endpoint& endpoint, ReplyCapture* replies) {
  // The limits are taken when the handle is prepared; a later SetTimeouts does not touch a
  // transfer already set up.
  const Timeouts time = CurrentTimeouts();
  // Keeps libcurl from using signals for its timeouts, which does not go well with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, time.connect_seconds);
  // Together with the next option: a transfer slower than 1 byte a second for `stall_seconds` is
  // given up. The response timeout then covers the wait for a reply to an FTP command.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, time.stall_seconds);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, time.stall_seconds);
  // A server that keeps a byte moving now and then passes the stall limit:
  // the whole call has a deadline too.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, time.transfer_seconds);
  if (!endpoint.user.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, endpoint.user.c_str());
  if (!endpoint.password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, endpoint.password.c_str());
  if (!endpoint.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, endpoint.agent.c_str());
  // When neither branch applies, the proxy option stays unset and libcurl looks in the environment
  // for one.
  if (endpoint.access_type == INTERNET_OPEN_TYPE_DIRECT) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not even the environment's
  } else if (endpoint.access_type == INTERNET_OPEN_TYPE_PROXY && !endpoint.proxy.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXY, endpoint.proxy.c_str());
  }
  // libcurl is passive by default; "-" switches to active mode with the address this machine
  // already uses for the connection.
  if (!endpoint.passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  // Demands TLS for both the control and the data connection: if the server won't have it, the
  // transfer fails instead of going on in the clear.
  if (endpoint.secure) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string trusted = CaFile();
  if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
  if (replies) {
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepReplyLine);
    // libcurl copies its string options but keeps this pointer as it is, so the capture must live
    // until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, replies);
  }
}

// The path "\in\a b.txt" on port 0 ends up as ":21/%2Fin/a%20b.txt" after the host. Without a
// leading separator the path stays relative to the login folder. A host with a colon is taken for
// an IPv6 address and put in brackets.
std::string FtpUrl(const Endpoint& endpoint, std::string_view path) {
  std::string url = "ftp://";
  if (endpoint.host.find(':') != std::string::npos) {
    url += "[" + endpoint.host + "]";
  } else {
    url += endpoint.host;
  }
  url += ":" + std::to_string(endpoint.port == 0 ? INTERNET_DEFAULT_FTP_PORT : endpoint.port) + "/";
  std::string clean(path);
  for (char& c : clean) {
    if (c == '\\') c = '/';
  }
  size_t start = 0;
  if (!clean.empty() && clean[0] == '/') {
    url += "%2F";  // the server's root, not the login folder
    start = 1;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = start; i < clean.size(); ++i) {
    // Unsigned, because isalnum is undefined for negative values and the shifts below need 0 to
    // 255. Characters such as "#", "?" and "%" are coded so that they stay part of the file name.
    const auto c = static_cast<unsigned char>(clean[i]);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

DWORD ErrorOfTransfer(CURL* curl, CURLcode code, const char* error_text) {
  switch (code) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_LOGIN_DENIED:
      return ERROR_INTERNET_INCORRECT_PASSWORD;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    // The verify result tells a wrong name from a bad chain: 0, 62 or 64 gives the CN error, while
    // 10, an expired certificate, gives ERROR_INTERNET_INVALID_CA unless the error text speaks of
    // the subject name.
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verify = 0;
      curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify);
      // A chain that checks out but fails here names another host.
      constexpr long kHostMismatch = 62, kAddressMismatch = 64;  // X509_V_ERR_HOSTNAME/IP_ADDRESS_MISMATCH
      // A trusted chain made out to another host: libcurl says so in its error text.
      const bool other_host = verify == 0 || verify == kHostMismatch || verify == kAddressMismatch ||
                              std::strstr(error_text, "subject name") != nullptr;
      return other_host ? ERROR_INTERNET_SEC_CERT_CN_INVALID : ERROR_INTERNET_INVALID_CA;
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
      return ERROR_ACCESS_DENIED;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FILESIZE_EXCEEDED:  // more than the layer keeps
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ServerRefused(code) ? ERROR_INTERNET_EXTENDED_ERROR : ERROR_INTERNET_INTERNAL_ERROR;
  }
}

BOOL Perform(CURL* curl, ReplyCapture& replies) {
  char error_text[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  const CURLcode code = curl_easy_perform(curl);
  // The buffer lives on this stack frame, so the handle must let go of it before the function
  // returns.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  const DWORD error = ErrorOfTransfer(curl, code, error_text);
  // A refused login is the server's answer as well: its reply is kept too.
  if (!replies.last.empty()) SetLastResponse(replies.last);
  if (error == ERROR_SUCCESS) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  return Fail(error);
}

}  // namespace brev::wininet
