// The objects behind WinInet handles and the one table that gives them out.
// Invariants: a handle is a table key, never an address; keys are never reused,
// so a closed handle stays invalid; an object lives while the table or a call
// in progress holds it; every call reports through SetLastError.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wininet/wininet.h"

namespace brev::wininet {

enum class Kind { kSession, kFtpConnection, kHttpConnection, kFind, kUrlFile, kHttpRequest };

struct InternetObject {
  explicit InternetObject(Kind k) : kind(k) {}
  virtual ~InternetObject() = default;
  Kind kind;
  uintptr_t parent = 0;
  std::mutex busy;  // one call at a time per object
};

// The cookies of one internet session: what a server sets in one request
// goes with the session's later requests (unless a request refuses cookies).
class CookieJar {
 public:
  CookieJar();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;
  CURLSH* share() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data, curl_lock_access, void* jar);
  static void Unlock(CURL*, curl_lock_data, void* jar);
  CURLSH* share_;
  std::mutex mutex_;
};

struct Session : InternetObject {
  Session() : InternetObject(Kind::kSession) {}
  std::string agent;
  DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;  // named proxy of INTERNET_OPEN_TYPE_PROXY
  std::shared_ptr<CookieJar> cookies = std::make_shared<CookieJar>();
};

// What every transfer of a connection needs to set on its libcurl handle.
struct Endpoint {
  std::string host;
  INTERNET_PORT port = 0;
  std::string user;
  std::string password;
  bool secure = false;
  bool passive = true;
  DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string agent;
  std::shared_ptr<CookieJar> cookies;  // the session's
};

struct FtpConnection : InternetObject {
  FtpConnection() : InternetObject(Kind::kFtpConnection) {}
  ~FtpConnection() override;
  Endpoint endpoint;
  CURL* curl = nullptr;  // keeps the logged-in control connection between calls
};

struct HttpConnection : InternetObject {
  HttpConnection() : InternetObject(Kind::kHttpConnection) {}
  Endpoint endpoint;
};

struct FindResult : InternetObject {
  FindResult() : InternetObject(Kind::kFind) {}
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// A response read by InternetReadFile: from InternetOpenUrlA or a sent request.
struct ResponseData : InternetObject {
  explicit ResponseData(Kind k) : InternetObject(k) {}
  std::string body;
  size_t read_position = 0;
  std::vector<std::string> header_lines;
  long status = 0;
  bool sent = false;
};

struct HttpRequest : ResponseData {
  HttpRequest() : ResponseData(Kind::kHttpRequest) {}
  Endpoint endpoint;
  std::string verb;
  std::string object_name;
  DWORD flags = 0;
};

// The table of handles.
HINTERNET AddObject(std::shared_ptr<InternetObject> object, uintptr_t parent);
// The live object of a handle when it is one of the kinds (else sets
// ERROR_INVALID_HANDLE and answers null).
std::shared_ptr<InternetObject> FindObject(HINTERNET handle, std::initializer_list<Kind> kinds);
template <typename T>
std::shared_ptr<T> Find(HINTERNET handle, std::initializer_list<Kind> kinds) {
  return std::static_pointer_cast<T>(FindObject(handle, kinds));
}
// Removes the handle and every handle opened under it; false when unknown.
bool RemoveObject(HINTERNET handle);

// The thread's last reply of a server, kept for InternetGetLastResponseInfoA.
void SetLastResponse(std::string reply);
const std::string& LastResponse();

// Fails the call with the error: sets it and answers FALSE / null.
BOOL Fail(DWORD error);

}  // namespace brev::wininet
