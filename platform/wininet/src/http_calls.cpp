// HTTP(S) and URL reads: a request is sent whole when it is sent, and its
// answer is then read from memory by InternetReadFile.
#include <cstring>
#include <ctime>
#include <string_view>

#include "curl_transfer.h"
#include "internet_objects.h"
#include "wininet/wininet_settings.h"

using namespace brev::wininet;

namespace {

// The body as it arrives, up to the layer's limit (an answer past it stops
// the transfer).
struct BodySink {
  ResponseData* response;
  unsigned long long limit;
  bool too_large = false;
};

// libcurl takes a count other than the one it passed as a write error and stops the transfer. The
// check comes before the append, so the body never grows past the limit. With a limit of 100 and
// 90 bytes kept, a piece of 10 is taken, while a piece of 11 sets too_large and returns 0.
size_t KeepBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->response->body.size() + bytes > sink->limit) {
    sink->too_large = true;
    return 0;
  }
  sink->response->body.append(data, bytes);
  return bytes;
}

// libcurl hands over one whole header line per call. The status line is kept as the first entry,
// and the blank line that ends the headers is dropped.
size_t KeepHeader(char* data, size_t size, size_t count, void* response) {
  auto* target = static_cast<ResponseData*>(response);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A status line starts a new answer, so the lines of the one before go and a query sees only the
  // headers of the final answer.
  if (line.rfind("HTTP/", 0) == 0) target->header_lines.clear();  // a later answer after a redirect
  if (!line.empty()) target->header_lines.push_back(std::move(line));
  return size * count;
}

// Header lines given as one text of CR LF separated lines.
curl_slist* HeaderList(const char* headers, DWORD length) {
  if (!headers) return nullptr;
  // A length of 0 or -1 means the text ends at its terminator; any other length is taken as given.
  const std::string all = length == static_cast<DWORD>(-1) || length == 0 ? std::string(headers)
                                                                          : std::string(headers, length);
  curl_slist* list = nullptr;
  size_t start = 0;
  while (start < all.size()) {
    // Breaking at either character makes CR LF yield an empty piece, which is skipped. In "A:
    // 1\r\nB: 2" the first line ends at 4, the LF at 5 gives nothing, and the second line starts
    // at 6.
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    if (end > start) list = curl_slist_append(list, all.substr(start, end - start).c_str());
    start = end + 1;
  }
  return list;
}

// Runs a read of the answer into the response object; the answer is kept
// whatever its HTTP status, as WinInet keeps it.
BOOL Fetch(CURL* curl, ResponseData& response, const Endpoint& endpoint, const std::string& url, DWORD flags) {
  // No reply capture is passed because KeepHeader takes the header lines here. The endpoint's
  // options go in first, so an option set again below has the value given below.
  ApplyEndpoint(curl, endpoint, nullptr);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // The first address may be FTP, but a redirect may lead only to HTTP or HTTPS.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With this setting libcurl asks the server which login methods it offers and picks one, which
  // can cost an extra round trip.
  if (!endpoint.user.empty()) curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  if (!(flags & INTERNET_FLAG_NO_COOKIES)) {
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    // Both callers make a new CURL handle for one transfer, so cookies last from one call to the
    // next only through the session's shared jar.
    if (endpoint.cookies) curl_easy_setopt(curl, CURLOPT_SHARE, endpoint.cookies->share());
  }
  // libcurl is given the address of this local, so no further transfer may run on the handle once
  // Fetch has returned. Both callers clean the handle up right after.
  BodySink body{&response, CurrentLimits().body_bytes};
  // A told length past the limit fails before the body comes.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body.limit));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
  // A request handle can be sent again, so the old answer and the reading position go before new
  // data arrives.
  response.body.clear();
  response.header_lines.clear();
  response.read_position = 0;
  ReplyCapture no_replies;
  if (!Perform(curl, no_replies)) {
    // Nothing of a failed answer stays to be read.
    std::string().swap(response.body);
    response.header_lines.clear();
    // Perform has already set an error for the stopped transfer. The sink's flag tells a body over
    // the limit from other failures and replaces that error.
    return body.too_large ? Fail(ERROR_NOT_ENOUGH_MEMORY) : FALSE;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // InternetReadFile refuses the handle until this is set.
  response.sent = true;
  return TRUE;
}

const std::string* HeaderValue(const ResponseData& response, std::string_view name, std::string& value) {
  for (const std::string& line : response.header_lines) {
    const size_t colon = line.find(':');
    // The colon must stand right after as many characters as the name has, so comparing that many
    // is a full match: "Content-Type" has 12 and needs its colon at index 12. A line without a
    // colon, such as the status line, never matches. The first match wins.
    if (colon != name.size() || strncasecmp(line.c_str(), name.data(), name.size()) != 0) continue;
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    value = line.substr(start);
    return &value;
  }
  return nullptr;
}

// The length goes in as the buffer's size and comes out without the terminator on success, but
// with it on failure. For "12345" a buffer of 5 fails and reports 6; a buffer of 6 succeeds and
// reports 5.
BOOL CopyText(const std::string& text, void* buffer, DWORD* length) {
  if (!buffer || *length <= text.size()) {
    *length = static_cast<DWORD>(text.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

extern "C" HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers, DWORD headers_length,
                                      DWORD flags, DWORD_PTR) {
  auto session = Find<Session>(internet, {Kind::kSession});
  if (!session) return nullptr;
  if (!url || !*url) {
    Fail(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  // Only the session's settings are filled in, since the URL itself names the host and port.
  Endpoint endpoint;
  endpoint.access_type = session->access_type;
  endpoint.proxy = session->proxy;
  endpoint.agent = session->agent;
  endpoint.cookies = session->cookies;
  auto response = std::make_shared<ResponseData>(Kind::kUrlFile);
  CURL* curl = curl_easy_init();
  curl_slist* list = HeaderList(headers, headers_length);
  if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  const BOOL done = Fetch(curl, *response, endpoint, url, flags);
  // libcurl does not copy the header list, so the list must outlive the transfer and is freed
  // after the handle.
  curl_easy_cleanup(curl);
  curl_slist_free_all(list);
  if (!done) return nullptr;
  SetLastError(ERROR_SUCCESS);
  // The session is the parent, so closing it closes this answer too.
  return AddObject(std::move(response), reinterpret_cast<uintptr_t>(internet));
}

extern "C" HINTERNET HttpOpenRequestA(HINTERNET connection_handle, const char* verb, const char* object_name,
                                      const char*, const char*, const char**, DWORD flags, DWORD_PTR) {
  auto connection = Find<HttpConnection>(connection_handle, {Kind::kHttpConnection});
  if (!connection) return nullptr;
  auto request = std::make_shared<HttpRequest>();
  request->endpoint = connection->endpoint;
  // The flag can only turn TLS on; without it the connection's own setting stays.
  if (flags & INTERNET_FLAG_SECURE) request->endpoint.secure = true;
  request->verb = verb && *verb ? verb : "GET";
  request->object_name = object_name && *object_name ? object_name : "/";
  if (request->object_name[0] != '/') request->object_name = "/" + request->object_name;
  // Both texts go into the request line, where a space ends a part and a line break ends the line,
  // so neither may hold one.
  if (request->object_name.find_first_of(" \r\n") != std::string::npos ||
      request->verb.find_first_of(" \r\n") != std::string::npos) {
    Fail(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  request->flags = flags;
  SetLastError(ERROR_SUCCESS);
  return AddObject(std::move(request), reinterpret_cast<uintptr_t>(connection_handle));
}

extern "C" BOOL HttpSendRequestA(HINTERNET handle, const char* headers, DWORD headers_length, void* optional,
                                 DWORD optional_length) {
  auto request = Find<HttpRequest>(handle, {Kind::kHttpRequest});
  if (!request) return FALSE;
  // Held for the whole transfer, because Fetch clears and refills the request's own body and
  // headers.
  std::lock_guard busy(request->busy);
  const Endpoint& endpoint = request->endpoint;
  // A host with a colon is an IPv6 address and needs brackets to set it apart from the port: "::1"
  // with port 8080 becomes "[::1]:8080".
  std::string host = endpoint.host.find(':') != std::string::npos ? "[" + endpoint.host + "]" : endpoint.host;
  const std::string url = std::string(endpoint.secure ? "https://" : "http://") + host + ":" +
                          std::to_string(endpoint.port) + request->object_name;
  CURL* curl = curl_easy_init();
  if (!curl) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  curl_slist* list = HeaderList(headers, headers_length);
  if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (optional && optional_length > 0) {
    // The size must be set before the copy. libcurl then copies exactly that many bytes, zeros
    // included, where it would otherwise stop at a terminator.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(optional_length));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, static_cast<const char*>(optional));
  }
  if (request->verb == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request->verb != "GET" && request->verb != "POST") {
    // This replaces only the method word; a PUT with data is still sent the way libcurl sends a
    // POST body.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
  } else if (request->verb == "POST" && !(optional && optional_length > 0)) {
    // Without post fields libcurl would send a GET, so a POST with no data needs a body of size 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  }
  const BOOL done = Fetch(curl, *request, endpoint, url, request->flags);
  curl_easy_cleanup(curl);
  curl_slist_free_all(list);
  if (done) SetLastError(ERROR_SUCCESS);
  return done;
}

extern "C" BOOL InternetReadFile(HINTERNET handle, void* buffer, DWORD bytes_to_read, DWORD* bytes_read) {
  auto response = Find<ResponseData>(handle, {Kind::kUrlFile, Kind::kHttpRequest});
  if (!response) return FALSE;
  if (!bytes_read || (!buffer && bytes_to_read > 0)) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard busy(response->busy);
  if (!response->sent) return Fail(ERROR_INVALID_HANDLE);
  // A body of 10 bytes read through a buffer of 4 gives 4, 4 and 2, then TRUE with 0 bytes, which
  // is how the caller learns of the end.
  const size_t left = response->body.size() - response->read_position;
  const size_t count = std::min<size_t>(left, bytes_to_read);
  std::memcpy(buffer, response->body.data() + response->read_position, count);
  response->read_position += count;
  *bytes_read = static_cast<DWORD>(count);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL HttpQueryInfoA(HINTERNET handle, DWORD info_level, void* buffer, DWORD* buffer_length, DWORD*) {
  auto response = Find<ResponseData>(handle, {Kind::kUrlFile, Kind::kHttpRequest});
  if (!response) return FALSE;
  if (!buffer_length) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard busy(response->busy);
  // The low 16 bits choose the value and the high bits the form it is returned in.
  const DWORD level = info_level & 0xFFFF;
  std::string value;
  if (level == HTTP_QUERY_STATUS_CODE) {
    value = std::to_string(response->status);
  } else {
    std::string_view name = level == HTTP_QUERY_LAST_MODIFIED ? "Last-Modified"
                            : level == 1                      ? "Content-Type"
                            : level == 5                      ? "Content-Length"
                                                              : "";
    if (name.empty() || !HeaderValue(*response, name, value)) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  // The date form is tested first, so it wins when both form flags are given.
  if (info_level & HTTP_QUERY_FLAG_SYSTEMTIME) {
    const time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    if (!buffer || *buffer_length < sizeof(SYSTEMTIME)) {
      *buffer_length = sizeof(SYSTEMTIME);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // tm counts years from 1900 and months from 0, so January 2024 arrives as 124 and 0 and leaves
    // as 2024 and 1. The weekday counts from Sunday as 0 in both structures.
    std::tm parts{};
    gmtime_r(&when, &parts);
    const SYSTEMTIME time{static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
                          static_cast<WORD>(parts.tm_wday),          static_cast<WORD>(parts.tm_mday),
                          static_cast<WORD>(parts.tm_hour),          static_cast<WORD>(parts.tm_min),
                          static_cast<WORD>(parts.tm_sec),           0};
    std::memcpy(buffer, &time, sizeof(time));
    *buffer_length = sizeof(SYSTEMTIME);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (info_level & HTTP_QUERY_FLAG_NUMBER) {
    if (!buffer || *buffer_length < sizeof(DWORD)) {
      *buffer_length = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // Reading stops at the first character that is no digit, and text that starts with no number
    // gives 0.
    const DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    std::memcpy(buffer, &number, sizeof(number));
    *buffer_length = sizeof(DWORD);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  return CopyText(value, buffer, buffer_length);
}
