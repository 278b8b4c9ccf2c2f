// Sessions, connections, closing and the server's last reply.
#include <cstdlib>
#include <cstring>

#include "curl_transfer.h"
#include "internet_objects.h"

using namespace brev::wininet;

namespace {

// Null becomes an empty string, because building a std::string from a null pointer is undefined
// and callers may leave out the agent, proxy, user or password.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

void InitialiseCurlOnce() {
  // The function-local static runs the lambda at the first call only, and threads that arrive
  // meanwhile wait for it, so no session goes on before curl_global_init has returned.
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

// An FTP connection logs in at once, as WinInet's does, so that a wrong
// server, password or certificate is told by InternetConnectA.
HINTERNET ConnectFtp(std::shared_ptr<FtpConnection> connection, HINTERNET internet) {
  connection->curl = curl_easy_init();
  if (!connection->curl) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Handed over by address, so it must stay in scope until Perform has returned.
  ReplyCapture replies;
  ApplyEndpoint(connection->curl, connection->endpoint, &replies);
  const std::string root = FtpUrl(connection->endpoint, "");
  curl_easy_setopt(connection->curl, CURLOPT_URL, root.c_str());
  // With no body asked for, libcurl connects and logs in but fetches no listing of the root.
  curl_easy_setopt(connection->curl, CURLOPT_NOBODY, 1L);
  // The connection enters the table only after a successful login, so a failed one never has a
  // handle.
  if (!Perform(connection->curl, replies)) return nullptr;
  return AddObject(std::move(connection), reinterpret_cast<uintptr_t>(internet));
}

}  // namespace

extern "C" HINTERNET InternetOpenA(const char* agent, DWORD access_type, const char* proxy, const char*, DWORD) {
  InitialiseCurlOnce();
  if (access_type != INTERNET_OPEN_TYPE_PRECONFIG && access_type != INTERNET_OPEN_TYPE_DIRECT &&
      access_type != INTERNET_OPEN_TYPE_PROXY) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  session->agent = Text(agent);
  session->access_type = access_type;
  // A proxy name given with another access type is dropped.
  if (access_type == INTERNET_OPEN_TYPE_PROXY) session->proxy = Text(proxy);
  SetLastError(ERROR_SUCCESS);
  return AddObject(std::move(session), 0);
}

extern "C" HINTERNET InternetConnectA(HINTERNET internet, const char* server, INTERNET_PORT port, const char* user,
                                      const char* password, DWORD service, DWORD flags, DWORD_PTR) {
  // The kind check in Find is what makes its cast to Session valid.
  auto session = Find<Session>(internet, {Kind::kSession});
  if (!session) return nullptr;
  if (!server || !*server) {
    Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);
    return nullptr;
  }
  Endpoint endpoint;
  endpoint.host = server;
  endpoint.user = Text(user);
  endpoint.password = Text(password);
  endpoint.secure = (flags & INTERNET_FLAG_SECURE) != 0;
  endpoint.passive = (flags & INTERNET_FLAG_PASSIVE) != 0;
  endpoint.access_type = session->access_type;
  endpoint.proxy = session->proxy;
  endpoint.agent = session->agent;
  // The jar is shared, not copied: connections of one session use the same jar, and it lives as
  // long as one of them holds it.
  endpoint.cookies = session->cookies;
  if (service == INTERNET_SERVICE_FTP) {
    // The port must be settled before the endpoint is moved away. FTP has one default, with or
    // without INTERNET_FLAG_SECURE.
    endpoint.port = port == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : port;
    auto connection = std::make_shared<FtpConnection>();
    connection->endpoint = std::move(endpoint);
    return ConnectFtp(std::move(connection), internet);
  }
  if (service == INTERNET_SERVICE_HTTP) {
    // HTTP connects per request, as WinInet's does.
    endpoint.port = port != INTERNET_INVALID_PORT_NUMBER ? port
                    : endpoint.secure                    ? INTERNET_DEFAULT_HTTPS_PORT
                                                         : INTERNET_DEFAULT_HTTP_PORT;
    auto connection = std::make_shared<HttpConnection>();
    connection->endpoint = std::move(endpoint);
    SetLastError(ERROR_SUCCESS);
    return AddObject(std::move(connection), reinterpret_cast<uintptr_t>(internet));
  }
  Fail(ERROR_INVALID_PARAMETER);
  return nullptr;
}

extern "C" BOOL InternetCloseHandle(HINTERNET handle) {
  if (!RemoveObject(handle)) return Fail(ERROR_INVALID_HANDLE);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* buffer_length) {
  if (!buffer_length) return Fail(ERROR_INVALID_PARAMETER);
  const std::string& reply = LastResponse();
  // A reply such as "550 No such file" gives 550; one shorter than three characters gives 0.
  if (error) *error = reply.size() >= 3 ? static_cast<DWORD>(std::atoi(reply.substr(0, 3).c_str())) : 0;
  // An equal length is too small as well, since the terminator needs one more byte: a reply of 20
  // characters needs 21. A null buffer fails even for an empty reply, which lets a caller ask for
  // the length first.
  if (!buffer || *buffer_length <= reply.size()) {
    *buffer_length = static_cast<DWORD>(reply.size());
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, reply.data(), reply.size());
  buffer[reply.size()] = '\0';
  *buffer_length = static_cast<DWORD>(reply.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
